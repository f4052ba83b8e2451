// The common dialog components, the shared dialog form, the open and save
// dialogs, and InputQuery/InputBox. The print, printer-setup, font and
// colour dialogs are in CommDlgPrint.cpp and CommDlgFont.cpp.
#include "vcl/CommDlg.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "rtl/SysUtils.h"
#include "vcl/CommDlgForm.h"

namespace fs = std::filesystem;

QUILLA_PUBLISHED(TCommonDialog,
  Property("Ctl3D", &Self::Ctl3D, &Self::SetCtl3D).Default(true),
  Property("HelpContext", &Self::HelpContext, &Self::SetHelpContext).Default(0),
  Property("OnShow", &Self::OnShow),
  Property("OnClose", &Self::OnClose))

QUILLA_PUBLISHED(TOpenDialog,
  Property("DefaultExt", &Self::DefaultExt, &Self::SetDefaultExt),
  Property("FileName", &Self::FileName, &Self::SetFileName),
  Property("Filter", &Self::Filter, &Self::SetFilter),
  Property("FilterIndex", &Self::FilterIndex, &Self::SetFilterIndex).Default(1),
  Property("InitialDir", &Self::InitialDir, &Self::SetInitialDir),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("OnTypeChange", &Self::OnTypeChange),
  Property("OnFolderChange", &Self::OnFolderChange),
  Property("OnSelectionChange", &Self::OnSelectionChange))

QUILLA_PUBLISHED(TSaveDialog)

QUILLA_PUBLISHED(TSavePictureDialog)

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) {
  // The picture kinds the class library reads and writes.
  SetFilter("All (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg");
}

// FForm points at the running form only while this call lasts. OnShow fires before ShowModal, and
// OnClose fires after it has returned but while FForm is still set, so both handlers can reach the
// form. A result other than mrOk counts as cancelled.
bool TCommonDialog::RunForm(TForm* Form) {
  FForm = Form;
  // The guard holds a reference to FForm itself, so the pointer is cleared even when a handler or
  // ShowModal throws. Execute passes a form on its own stack, and a pointer left behind would
  // dangle.
  struct TReset {
    TForm*& Ref;
    ~TReset() { Ref = nullptr; }
  } reset{FForm};
  OnShow(this);
  const int result = Form->ShowModal();
  OnClose(this);
  return result == mrOk;
}

// ---------------------------------------------------------------------------
// The shared dialog form.

namespace commdlg {

TDialogForm::TDialogForm(const String& Caption, int ClientW, int ClientH) : TForm(nullptr) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  Font()->SetName(Chinese() ? "宋体" : "MS Sans Serif");
  Font()->SetSize(9);
  SetCaption(Caption);
  PutClientWidth(ClientW);
  PutClientHeight(ClientH);
}

// The label is constructed with the form as its owner, which frees it. A W of 0 or less leaves the
// label at its automatic size, and a positive W fixes the width.
TLabel* TDialogForm::AddLabel(const String& Caption, int X, int Y, int W) {
  auto* label = new TLabel(this);
  label->SetParent(this);
  label->SetCaption(Caption);
  label->SetLeft(X);
  label->SetTop(Y);
  if (W > 0) {
    label->SetAutoSize(false);
    label->SetWidth(W);
  }
  return label;
}

TEdit* TDialogForm::AddEdit(int X, int Y, int W, const String& Text) {
  auto* edit = new TEdit(this);
  edit->SetParent(this);
  edit->SetBounds(X, Y, W, 21);
  edit->SetText(Text);
  return edit;
}

// A button with a modal result closes the form by itself. The file dialog passes none for its OK
// button and sets the result at the end of Accept, so a failed check leaves the dialog open.
TButton* TDialogForm::AddButton(const String& Caption, int X, int Y, int W, int H, TModalResult Result) {
  auto* button = new TButton(this);
  button->SetParent(this);
  button->SetBounds(X, Y, W, H);
  button->SetCaption(Caption);
  button->SetModalResult(Result);
  return button;
}

TComboBox* TDialogForm::AddCombo(int X, int Y, int W, TComboBoxStyle Style) {
  auto* combo = new TComboBox(this);
  combo->SetParent(this);
  combo->SetStyle(Style);
  combo->SetBounds(X, Y, W, 21);
  return combo;
}

TListBox* TDialogForm::AddList(int X, int Y, int W, int H) {
  auto* list = new TListBox(this);
  list->SetParent(this);
  list->SetBounds(X, Y, W, H);
  return list;
}

TCheckBox* TDialogForm::AddCheck(const String& Caption, int X, int Y, int W, bool Checked) {
  auto* check = new TCheckBox(this);
  check->SetParent(this);
  check->SetBounds(X, Y, W, 17);
  check->SetCaption(Caption);
  check->SetChecked(Checked);
  return check;
}

TRadioButton* TDialogForm::AddRadio(const String& Caption, int X, int Y, int W, bool Checked) {
  auto* radio = new TRadioButton(this);
  radio->SetParent(this);
  radio->SetBounds(X, Y, W, 17);
  radio->SetCaption(Caption);
  radio->SetChecked(Checked);
  return radio;
}

// Cancel starts 83 pixels right of OK, which is the button width of 75 plus a gap of 8. InputQuery
// passes X = 94 on a form 260 wide, so OK covers 94 to 169 and Cancel 177 to 252, leaving a margin
// of 8. An empty OkCaption gives the translated standard caption.
void TDialogForm::AddOkCancel(int X, int Y, const String& OkCaption) {
  OkButton = AddButton(OkCaption.empty() ? Tr("确定", "OK") : OkCaption, X, Y, 75, 23, mrOk);
  OkButton->SetDefault(true);
  CancelButton = AddButton(Tr("取消", "Cancel"), X + 83, Y, 75, 23, mrCancel);
  CancelButton->SetCancel(true);
}

void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0); }

}  // namespace commdlg

using namespace commdlg;

// ---------------------------------------------------------------------------
// Filters.

std::vector<TFileFilter> ParseFileFilter(const String& Filter) {
  // Splits at the bars, then pairs the pieces as description and patterns. Empty pieces are kept
  // while splitting, or the later pairs would shift by one.
  std::vector<TFileFilter> result;
  std::vector<String> parts;
  std::size_t start = 0;
  if (Filter.empty()) return result;
  while (true) {
    const std::size_t bar = Filter.find('|', start);
    parts.push_back(Filter.substr(start, bar == String::npos ? String::npos : bar - start));
    if (bar == String::npos) break;
    start = bar + 1;
  }
  // The test on i + 1 drops a description without a partner: "Text|*.txt|All" has three pieces and
  // gives one filter.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    String patterns = Trim(parts[i + 1]);
    // A blank pattern would match no file, since MatchesFilePatterns skips empty patterns, so it
    // becomes "*".
    if (patterns.empty()) patterns = "*";
    result.push_back({parts[i], patterns});
  }
  return result;
}

namespace {

// Folds ASCII only and ignores the locale. The bytes of multi-byte UTF-8 characters pass
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match over bytes: '*' any run, '?' one character (a whole UTF-8
// sequence), ASCII letters without regard to case.
bool WildMatch(const char* name, const char* pattern) {
  // These remember the last '*' and where its run ends in the name. On a mismatch the run grows by
  // one byte and matching resumes after the star. With "*.txt" and "a.b.txt", the first dot
  // matches but 'b' fails against 't', so the run grows until ".txt" meets the end of the name.
  // Earlier stars need no record, because the latest one can absorb whatever they could.
  const char* starName = nullptr;
  const char* starPattern = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
      continue;
    }
    if (*pattern == '?') {
      ++pattern;
      // The lead byte is stepped over here, then the continuation bytes (10xxxxxx) after it. The
      // terminating zero is not one of those, so the step cannot run past the end.
      ++name;
      while ((static_cast<unsigned char>(*name) & 0xC0) == 0x80) ++name;
      continue;
    }
    if (*pattern && Lower(*pattern) == Lower(*name)) {
      ++pattern;
      ++name;
      continue;
    }
    if (!starPattern) return false;
    pattern = starPattern;
    name = ++starName;
  }
  while (*pattern == '*') ++pattern;
  // The name is used up, so what remains of the pattern may only be stars, which match an empty
  // run. A leftover letter or '?' means no match.
  return *pattern == 0;
}

}  // namespace

// Tries the patterns between semicolons until one matches. The blanks around each are trimmed, so
// "*.bmp; *.jpg" works, and an empty Patterns matches nothing.
bool MatchesFilePatterns(const String& Name, const String& Patterns) {
  std::size_t start = 0;
  while (start <= Patterns.size()) {
    std::size_t semi = Patterns.find(';', start);
    if (semi == String::npos) semi = Patterns.size();
    const String pattern = Trim(Patterns.substr(start, semi - start));
    // "*.*" stands for all files, including names without a dot such as "Makefile", which
    // WildMatch would refuse for want of the dot.
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && WildMatch(Name.c_str(), pattern.c_str())) return true;
    start = semi + 1;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The open/save dialog form.

namespace {

// Works on the text alone, without touching the disk or resolving links: "/home/a/../b/" becomes
// "/home/b". The root keeps its slash, and an empty path becomes the root.
String NormalPath(const String& path) {
  String s = fs::path(path).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? String("/") : s;
}

// The root is its own parent, and a path with no parent part goes to the root. The loop in
// Navigate relies on this to reach "/" and stop.
String ParentOf(const String& folder) {
  if (folder == "/") return folder;
  const String parent = fs::path(folder).parent_path().string();
  return parent.empty() ? String("/") : parent;
}

bool LessNoCase(const String& a, const String& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

// One form serves both opening and saving. The rows of its three lists match its vectors by index:
// the folder combo FChain, the filter combo FFilters and the file list FEntries. Folder changes go
// through Navigate, list rebuilds through Refill, and the form closes with mrOk only through
// Accept.
class TFileDialogForm : public TDialogForm {
 public:
  struct TEntry {
    String Name;
    bool IsDir = false;
  };

  // The taller height of 276 makes room for the read-only check box at y = 250. Its condition must
  // stay the opposite of the one that creates the box further down.
  explicit TFileDialogForm(TOpenDialog* Dialog)
      : TDialogForm(Dialog->Title().empty()
                        ? (Dialog->IsSaveDialog() ? Tr("另存为", "Save As") : Tr("打开", "Open"))
                        : Dialog->Title(),
                    430, Dialog->Options().Contains(ofHideReadOnly) || Dialog->IsSaveDialog() ? 252 : 276),
        FDialog(Dialog) {
    const bool save = Dialog->IsSaveDialog();
    AddLabel(save ? Tr("保存在(&I):", "Save &in:") : Tr("查找范围(&I):", "Look &in:"), 8, 12, 72);
    FFolderCombo = AddCombo(84, 8, 262);
    FFolderCombo->OnSelect = TNotifyEvent(this, &TFileDialogForm::FolderSelect);
    FUpButton = AddButton(Tr("向上", "Up"), 352, 7, 70, 23);
    FUpButton->OnClick = TNotifyEvent(this, &TFileDialogForm::UpClick);
    FList = AddList(8, 38, 414, 142);
    FList->SetStyle(lbOwnerDrawFixed);
    FList->SetItemHeight(16);
    FList->OnDrawItem = TDrawItemEvent(this, &TFileDialogForm::DrawEntry);
    FList->OnClick = TNotifyEvent(this, &TFileDialogForm::ListClick);
    FList->OnDblClick = TNotifyEvent(this, &TFileDialogForm::ListDblClick);
    FList->OnKeyDown = TKeyEvent(this, &TFileDialogForm::ListKeyDown);
    FList->OnMouseUp = TMouseEvent(this, &TFileDialogForm::ListMouseUp);
    AddLabel(Tr("文件名(&N):", "File &name:"), 8, 193, 72);
    // Only the file name goes into the box; StartFolder uses the folder part of FileName.
    FNameEdit = AddEdit(84, 189, 252, ExtractFileName(Dialog->FileName()));
    // A name the program proposes is kept as if typed: a save must not take
    // the name of the first file listed instead.
    FNameTyped = !FNameEdit->Text().empty();
    FNameEdit->OnChange = TNotifyEvent(this, &TFileDialogForm::NameChange);
    OkButton = AddButton(save ? Tr("保存(&S)", "&Save") : Tr("打开(&O)", "&Open"), 346, 188, 76, 23);
    OkButton->SetDefault(true);
    OkButton->OnClick = TNotifyEvent(this, &TFileDialogForm::OkClick);
    AddLabel(Tr("文件类型(&T):", "Files of &type:"), 8, 222, 72);
    FFilterCombo = AddCombo(84, 218, 252);
    FFilterCombo->OnSelect = TNotifyEvent(this, &TFileDialogForm::FilterSelect);
    CancelButton = AddButton(Tr("取消", "Cancel"), 346, 217, 76, 23, mrCancel);
    CancelButton->SetCancel(true);
    // FReadOnly stays null when saving or when the option hides it, so the tab order loop and
    // Accept test it first.
    if (!save && !Dialog->Options().Contains(ofHideReadOnly))
      FReadOnly = AddCheck(Tr("以只读方式打开(&R)", "Open as &read-only"), 84, 250, 250,
                           Dialog->Options().Contains(ofReadOnly));

    FFilters = ParseFileFilter(Dialog->Filter());
    for (const TFileFilter& f : FFilters) FFilterCombo->Items()->Add(f.Description);
    // FilterIndex counts from 1 and the combo from 0. With three filters, an index of 0 selects
    // item 0 and an index of 9 selects item 2. The test for an empty list is needed because
    // std::clamp requires its lower bound not to exceed the upper.
    if (!FFilters.empty())
      FFilterCombo->SetItemIndex(std::clamp(Dialog->FilterIndex(), 1, static_cast<int>(FFilters.size())) - 1);
    // Tab order: folder, up, list, name, type, then the buttons.
    TWinControl* order[] = {FFolderCombo, FUpButton, FList, FNameEdit, FFilterCombo, OkButton, CancelButton, FReadOnly};
    int tab = 0;
    for (TWinControl* c : order)
      if (c) c->SetTabOrder(tab++);
    SetActiveControl(FNameEdit);
    // This comes last because Navigate uses the combos, the list and the name box, and reads the
    // filter just selected. It also fires OnFolderChange, and perhaps OnSelectionChange, before
    // RunForm has set FForm or called OnShow.
    Navigate(StartFolder());
  }

  // The three results are filled in by Accept and mean something only after the form has ended
  // with mrOk.
  String Chosen;
  int ChosenFilter = 1;
  bool ChosenReadOnly = false;

 private:
  // The folder of the proposed file name comes first, then InitialDir, then the current directory.
  // A candidate that does not exist is passed over.
  String StartFolder() const {
    const String dir = ExtractFileDir(FDialog->FileName());
    if (!dir.empty() && DirectoryExists(ExpandFileName(dir))) return ExpandFileName(dir);
    if (!FDialog->InitialDir().empty() && DirectoryExists(ExpandFileName(FDialog->InitialDir())))
      return ExpandFileName(FDialog->InitialDir());
    return GetCurrentDir();
  }

  // A typed mask takes precedence over the selected filter. It stays in force across folders until
  // the user picks a filter.
  String Patterns() const {
    if (!FMask.empty()) return FMask;
    const int i = FFilterCombo->ItemIndex();
    if (i >= 0 && i < static_cast<int>(FFilters.size())) return FFilters[static_cast<std::size_t>(i)].Patterns;
    return "*";
  }

  void Navigate(const String& Folder) {
    // This must precede the clearing of FChain: FolderSelect passes an element of that vector by
    // reference, so Folder is no longer valid afterwards.
    FFolder = NormalPath(Folder);
    // The folder combo: the chain from the root down to the folder.
    FChain.clear();
    // Walks upwards and inserts at the front, so "/home/a" gives "/", "/home", "/home/a". The last
    // item is then the current folder.
    for (String f = FFolder;; f = ParentOf(f)) {
      FChain.insert(FChain.begin(), f);
      if (f == "/") break;
    }
    FFolderCombo->Items()->Clear();
    for (const String& f : FChain) FFolderCombo->Items()->Add(f);
    FFolderCombo->SetItemIndex(static_cast<int>(FChain.size()) - 1);
    // The list is rebuilt before OnFolderChange, so the handler finds the new folder's entries.
    Refill();
    FDialog->OnFolderChange(FDialog);
  }

  void Refill() {
    std::vector<TEntry> dirs, files;
    const bool hidden = FDialog->Options().Contains(ofForceShowHidden);
    const String patterns = Patterns();
    // With an error code the iteration does not throw on a folder it cannot read. The loop ends
    // and the list shows what was gathered so far, possibly nothing.
    std::error_code ec;
    for (fs::directory_iterator it(FFolder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      const String name = it->path().filename().string();
      if (!hidden && !name.empty() && name[0] == '.') continue;
      // A separate error code keeps trouble with one entry from ending the whole loop. An entry
      // whose type cannot be told is treated as a file. Folders are listed whatever the patterns
      // say, and a link to a folder counts as one.
      std::error_code typeError;
      if (it->is_directory(typeError)) dirs.push_back({name, true});
      else if (MatchesFilePatterns(name, patterns)) files.push_back({name, false});
    }
    auto byName = [](const TEntry& a, const TEntry& b) { return LessNoCase(a.Name, b.Name); };
    std::sort(dirs.begin(), dirs.end(), byName);
    // By name, then in the program's order where it gives one: files the
    // program does not rank keep the order of their names.
    std::sort(files.begin(), files.end(), byName);
    if (FDialog->FileOrder)
      std::stable_sort(files.begin(), files.end(),
                       [this](const TEntry& a, const TEntry& b) { return FDialog->FileOrder(a.Name, b.Name); });
    // Folders come before files, and the list is filled in this same order, so a row number is
    // also an index into FEntries.
    FEntries = std::move(dirs);
    FEntries.insert(FEntries.end(), files.begin(), files.end());
    FList->Items()->BeginUpdate();
    FList->Items()->Clear();
    for (const TEntry& e : FEntries) FList->Items()->Add(e.Name);
    FList->Items()->EndUpdate();
    // The name box holds the highlighted entry. A name the user typed stays,
    // highlighted where the folder lists it and nothing highlighted where not.
    if (FNameTyped) {
      FList->SetItemIndex(IndexOfName(Trim(FNameEdit->Text())));
    } else {
      // The first row may be a folder, whose name then goes into the box. OK opens it, since
      // Accept looks for a folder of that name first.
      FList->SetItemIndex(FEntries.empty() ? -1 : 0);
      TakeHighlighted();
    }
  }

  // Compares exactly, with regard to case, unlike the sorting and the patterns.
  int IndexOfName(const String& Name) const {
    for (std::size_t i = 0; i < FEntries.size(); ++i)
      if (FEntries[i].Name == Name) return static_cast<int>(i);
    return -1;
  }

  // The highlighted entry into the name box, which no longer holds a typed name.
  void TakeHighlighted() {
    const TEntry* e = Selected();
    FNameTyped = false;
    // SetText triggers NameChange, which would take the new text for something typed. The flag
    // holds that off during the call.
    FSettingName = true;
    FNameEdit->SetText(e ? e->Name : String());
    FSettingName = false;
    FNameEdit->SelectAll();
    // Folders and an empty list do not raise the event.
    if (e && !e->IsDir) FDialog->OnSelectionChange(FDialog);
  }

  void NameChange(TObject*) {
    if (!FSettingName) FNameTyped = true;
  }

  // The pointer leads into FEntries and is valid only until the next Refill. A row outside the
  // vector, or no highlight, gives null.
  const TEntry* Selected() const {
    const int i = FList->ItemIndex();
    if (i < 0 || i >= static_cast<int>(FEntries.size())) return nullptr;
    return &FEntries[static_cast<std::size_t>(i)];
  }

  // The root already ends in a slash, so joining it the usual way would give "//name".
  String Join(const String& Name) const { return FFolder == "/" ? "/" + Name : FFolder + "/" + Name; }

  void DrawEntry(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
    TCanvas* c = FList->Canvas();
    // The background is painted before the index is checked, so a row without an entry is still
    // cleared.
    c->FillRect(Rect);
    if (Index < 0 || Index >= static_cast<int>(FEntries.size())) return;
    const TEntry& e = FEntries[static_cast<std::size_t>(Index)];
    const int x = Rect.left + 2, y = Rect.top + 2;
    // The list has set these colours for the row's state. The glyph changes the brush, so both are
    // put back before the name is drawn.
    const TColor textColor = c->Font()->Color();
    const TColor back = c->Brush()->Color();
    // A small folder or page glyph before the name.
    c->Pen()->SetColor(clBlack);
    if (e.IsDir) {
      c->Brush()->SetColor(static_cast<TColor>(0x00C0F0F8));
      c->Rectangle(x, y + 2, x + 14, y + 12);
      c->Rectangle(x, y, x + 6, y + 3);
    } else {
      c->Brush()->SetColor(clWhite);
      c->Rectangle(x + 2, y, x + 12, y + 12);
    }
    c->Brush()->SetColor(back);
    c->Font()->SetColor(textColor);
    SetBkMode(c->Handle(), TRANSPARENT);
    c->TextOut(x + 18, Rect.top + 1, e.Name);
  }

  // A new highlight, by mouse or key.
  void ListClick(TObject*) { TakeHighlighted(); }

  // A click on the row already highlighted takes it as well (the list
  // reports only changes of the highlight).
  void ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // The test for i >= 0 matters when nothing is highlighted: a click below the last row also
    // yields -1, and the two would compare equal.
    const int i = FList->ItemIndex();
    if (Button == mbLeft && i >= 0 && FList->ItemAtPos(TPoint{X, Y}, true) == i) TakeHighlighted();
  }

  void ListDblClick(TObject*) {
    const TEntry* e = Selected();
    if (!e) return;
    // Accept reads the name box, not the list, so the entry has to be put there first. This also
    // clears FNameTyped, so a folder opened next highlights its own first row.
    TakeHighlighted();
    if (e->IsDir) Navigate(Join(e->Name));
    else Accept();
  }

  void ListKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_BACK) {
      UpClick(nullptr);
      // A zero key marks the press as handled, so the list does not act on it as well.
      Key = 0;
    }
  }

  void UpClick(TObject*) {
    // FNameTyped is left alone, so a name the user typed survives the move to the parent folder.
    if (FFolder != "/") Navigate(ParentOf(FFolder));
  }

  void FolderSelect(TObject*) {
    const int i = FFolderCombo->ItemIndex();
    if (i >= 0 && i < static_cast<int>(FChain.size())) Navigate(FChain[static_cast<std::size_t>(i)]);
  }

  void FilterSelect(TObject*) {
    // The mask has to go before Refill, or Patterns would still return it instead of the chosen
    // filter.
    FMask.clear();
    Refill();
    // Written to the dialog at once, so that OnTypeChange sees the new index. Execute puts the old
    // one back if the user cancels.
    FDialog->SetFilterIndex(FFilterCombo->ItemIndex() + 1);
    FDialog->OnTypeChange(FDialog);
  }

  void OkClick(TObject*) {
    // With the focus in the list, OK on a folder opens the folder.
    const TEntry* e = Selected();
    if (ActiveControl() == FList && e && e->IsDir) {
      FNameTyped = false;
      Navigate(Join(e->Name));
      return;
    }
    Accept();
  }

  // Checks run from the name to the folder to the file, and each failed or declined one returns
  // with the dialog still open.
  void Accept() {
    const String text = Trim(FNameEdit->Text());
    const bool save = FDialog->IsSaveDialog();
    const TOpenOptions options = FDialog->Options();
    if (text.empty()) {
      const TEntry* e = Selected();
      if (e && e->IsDir) Navigate(Join(e->Name));
      return;
    }
    if (text.find_first_of("*?") != String::npos) {
      // A pattern typed as the name filters the list.
      FMask = text;
      // With the flag cleared, Refill replaces the pattern in the box with the first entry.
      // Otherwise it would search the list for an entry named like the pattern.
      FNameTyped = false;
      Refill();
      return;
    }
    // A name starting with a slash stands as it is, and others are taken from the current folder:
    // "../x.txt" in "/home/a" gives "/home/x.txt".
    String full = NormalPath(text[0] == '/' ? text : Join(text));
    // Tested before the default extension is added, so typing the name of a folder opens it.
    if (DirectoryExists(full)) {
      FNameTyped = false;
      Navigate(full);
      return;
    }
    if (ExtractFileExt(full).empty() && !FDialog->DefaultExt().empty()) {
      const String withExt = full + "." + FDialog->DefaultExt();
      // When saving, "report" with the extension "txt" becomes "report.txt". When opening, a file
      // that exists under the bare name is kept, and the extension is added only if there is none.
      if (save || !FileExists(full)) full = withExt;
    }
    const String name = ExtractFileName(full);
    const String dir = ExtractFileDir(full);
    if ((save || options.Contains(ofPathMustExist) || options.Contains(ofFileMustExist)) &&
        !DirectoryExists(dir.empty() ? String("/") : dir)) {
      Warn(dir + Tr("\n路径不存在。\n请检查路径是否正确。", "\nThe path does not exist.\nCheck the path and try again."));
      return;
    }
    if (!save && options.Contains(ofFileMustExist) && !FileExists(full)) {
      Warn(name + Tr("\n找不到文件。\n请检查文件名是否正确。", "\nFile not found.\nCheck the file name and try again."));
      return;
    }
    // A missing file gets this far only without ofFileMustExist, which has already refused it
    // above.
    if (!save && options.Contains(ofCreatePrompt) && !FileExists(full)) {
      if (MessageDlg(name + Tr(" 不存在。\n要创建该文件吗?", " does not exist.\nDo you want to create it?"),
                     mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    }
    // Uses the completed name, so typing "report" asks about "report.txt" when that is the file to
    // be written.
    if (save && options.Contains(ofOverwritePrompt) && FileExists(full)) {
      if (MessageDlg(name + Tr(" 已存在。\n要替换它吗?", " already exists.\nDo you want to replace it?"), mtWarning,
                     TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    }
    Chosen = full;
    // Counts from 1, like FilterIndex. Without a selected filter the item index is -1 and the
    // result is 0, which Execute ignores.
    ChosenFilter = FFilterCombo->ItemIndex() + 1;
    ChosenReadOnly = FReadOnly && FReadOnly->Checked();
    SetModalResult(mrOk);
  }

  // Not owned. Execute creates the form on its stack, so the dialog outlives it.
  TOpenDialog* FDialog;
  String FFolder;
  String FMask;
  std::vector<String> FChain;
  std::vector<TFileFilter> FFilters;
  std::vector<TEntry> FEntries;
  // True while the name box holds text that was proposed or typed, which Refill must not
  // overwrite.
  bool FNameTyped = false;
  bool FSettingName = false;
  TComboBox* FFolderCombo = nullptr;
  TButton* FUpButton = nullptr;
  TListBox* FList = nullptr;
  TEdit* FNameEdit = nullptr;
  TComboBox* FFilterCombo = nullptr;
  TCheckBox* FReadOnly = nullptr;
};

}  // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
  // FilterSelect changes the index while the form is open, so cancelling has to restore it.
  const int savedFilterIndex = FFilterIndex;
  TFileDialogForm form(this);
  if (!RunForm(&form)) {
    FFilterIndex = savedFilterIndex;
    return false;
  }
  FFileName = form.Chosen;
  FFiles->Clear();
  FFiles->Add(FFileName);
  if (form.ChosenFilter > 0) FFilterIndex = form.ChosenFilter;
  // The same condition that shows the check box. Where the box was not shown, ofReadOnly keeps the
  // value the program gave it.
  if (!IsSaveDialog() && !FOptions.Contains(ofHideReadOnly)) {
    if (form.ChosenReadOnly) FOptions << ofReadOnly;
    else FOptions >> ofReadOnly;
  }
  return true;
}

// ---------------------------------------------------------------------------
// A line of text.

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  // Value is written only after OK, so cancelling leaves the caller's string untouched.
  TDialogForm form(ACaption, 260, 96);
  form.AddLabel(APrompt, 8, 8, 244);
  TEdit* edit = form.AddEdit(8, 28, 244, Value);
  // With the text selected, the first key typed replaces the proposed value.
  edit->SelectAll();
  form.AddOkCancel(94, 64);
  form.SetActiveControl(edit);
  if (form.ShowModal() != mrOk) return false;
  Value = edit->Text();
  return true;
}

// Cancelling returns ADefault, so the caller cannot tell it from OK on an unchanged text.
// InputQuery reports the difference.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  String value = ADefault;
  InputQuery(ACaption, APrompt, value);
  return value;
}
