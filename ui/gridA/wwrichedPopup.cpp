// The rich edit's built-in popup menu and its links: the twenty items that
// offer editing, formats, dialogs and search, shown and enabled by the
// control's state when the menu opens; clicks on marked addresses.
#include <cstring>

#include "Wwcommon.h"
#include "Wwdbigrd.h"
#include "comctl/RichEditApi.h"
#include "shell/ShellApi.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "win/WinUser.h"
#include "wwriched.h"

namespace {

// The option of each item (-1: a separator), in menu order.
constexpr int kItemOption[TwwCustomRichEdit::kPopupItemCount] = {
    rpoPopupEdit,   -1, rpoPopupCut,   rpoPopupCopy,   rpoPopupPaste,     -1, rpoPopupBold,
    rpoPopupItalic, rpoPopupUnderline, -1,             rpoPopupFont,      rpoPopupBullet,
    rpoPopupParagraph, rpoPopupTabs,   -1,             rpoPopupFind,      rpoPopupReplace,
    -1,             rpoPopupInsertObject, rpoPopupMSWordSpellCheck};

enum Item {
  iEdit = 0, iSep1, iCut, iCopy, iPaste, iSep2, iBold, iItalic, iUnderline, iSep3, iFont, iBullet, iParagraph,
  iTabs, iSep4, iFind, iReplace, iSep5, iInsertObject, iSpellCheck
};

unsigned BitsOf(TwwRichEditPopupOptions Options) {
  unsigned bits = 0;
  for (int i = rpoPopupEdit; i <= rpoPopupMSWordSpellCheck; ++i)
    if (Options.Contains(static_cast<TwwRichEditPopupOption>(i))) bits |= 1u << i;
  return bits;
}

TwwRichEditPopupOptions OptionsOf(unsigned Bits) {
  TwwRichEditPopupOptions o;
  for (int i = rpoPopupEdit; i <= rpoPopupMSWordSpellCheck; ++i)
    if (Bits & (1u << i)) o << static_cast<TwwRichEditPopupOption>(i);
  return o;
}

}  // namespace

void TwwCustomRichEdit::CreatePopupItems() {
  FPopup = new TPopupMenu(this);
  for (int i = 0; i < kPopupItemCount; ++i) {
    auto* item = new TMenuItem(FPopup);
    item->Tag = i;
    if (kItemOption[i] < 0)
      item->SetCaption("-");
    else
      item->OnClick = TNotifyEvent(this, &TwwCustomRichEdit::PopupItemClick);
    FPopup->Items()->Add(item);
    FPopupItems[i] = item;
  }
  SetPopupCaptions();
  FPopup->OnPopup = TNotifyEvent(this, &TwwCustomRichEdit::PopupMenuPopup);
  if (!PopupMenu()) SetPopupMenu(FPopup);
}

void TwwCustomRichEdit::SetPopupCaptions() {
  if (!FPopup || !GlobalIntl) return;
  const TwwRichEditPopupMenuLabels* t = GlobalIntl->RichEdit()->PopupMenuLabels();
  const String captions[kPopupItemCount] = {
      t->EditCaption, "-", t->CutCaption, t->CopyCaption, t->PasteCaption, "-", t->BoldCaption, t->ItalicCaption,
      t->UnderlineCaption, "-", t->FontCaption, t->BulletStyleCaption, t->ParagraphCaption, t->TabsCaption, "-",
      t->FindCaption, t->ReplaceCaption, "-", t->InsertObjectCaption, t->SpellCheckCaption};
  for (int i = 0; i < kPopupItemCount; ++i) FPopupItems[i]->SetCaption(captions[i]);
}

void TwwCustomRichEdit::Loaded() {
  TCustomRichEdit::Loaded();
  if (!ComponentState().Contains(csDesigning)) SetPopupCaptions();
}

// Shows each item by its option and the control's state: a read-only
// control offers only viewing, copying and finding.
void TwwCustomRichEdit::PopupMenuPopup(TObject*) {
  const TwwRichEditPopupOptions saved = PopupOptions;
  // There is no word processor to check the spelling with.
  PopupOptions >> rpoPopupMSWordSpellCheck;
  const TwwRichEditPopupMenuLabels* t = GlobalIntl ? GlobalIntl->RichEdit()->PopupMenuLabels() : nullptr;
  const bool readOnly = ReadOnly();
  if (readOnly) PopupOptions = OptionsOf(BitsOf(PopupOptions) & 0x880F);
  if (t) FPopupItems[iEdit]->SetCaption(readOnly ? t->ViewCaption : t->EditCaption);
  const unsigned bits = BitsOf(PopupOptions);
  for (int i = 0; i < kPopupItemCount; ++i)
    if (kItemOption[i] >= 0) FPopupItems[i]->SetVisible((bits & (1u << kItemOption[i])) != 0);
  // Embedded objects do not exist here, so the object item never shows.
  const bool insertObject = false;
  FPopupItems[iInsertObject]->SetVisible(insertObject);
  FPopupItems[iSep1]->SetVisible(FPopupItems[iEdit]->Visible() && (bits & 0x7FFE));
  FPopupItems[iSep2]->SetVisible((bits & 0xE) && (bits & 0x7FF0));
  FPopupItems[iSep3]->SetVisible((bits & 0x70) && (bits & 0x7F80));
  FPopupItems[iSep4]->SetVisible((bits & 0x780) && ((bits & 0x1800) || insertObject || (bits & 0x4000)));
  FPopupItems[iSep5]->SetVisible(insertObject && (bits & 0x1800));
  const bool selected = HasSelection();
  FPopupItems[iCut]->SetEnabled(selected && !readOnly);
  FPopupItems[iCopy]->SetEnabled(selected);
  FPopupItems[iPaste]->SetEnabled(CanPaste() && !readOnly);
  PARAFORMAT2 pf;
  GetParaFormat(pf);
  FPopupItems[iBullet]->SetChecked(pf.wNumbering != 0);
  const TFontStyles style = SelAttributes()->Style();
  FPopupItems[iBold]->SetChecked(style.Contains(fsBold));
  FPopupItems[iItalic]->SetChecked(style.Contains(fsItalic));
  FPopupItems[iUnderline]->SetChecked(style.Contains(fsUnderline));
  PopupOptions = saved;
}

void TwwCustomRichEdit::PopupItemClick(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  switch (item->Tag) {
    case iEdit: Execute(); break;
    case iCut: CutToClipboard(); break;
    case iCopy: CopyToClipboard(); break;
    case iPaste: PasteFromClipboard(); break;
    case iBold: SetSelectionBold(!item->Checked()); item->SetChecked(!item->Checked()); break;
    case iItalic: SetSelectionItalic(!item->Checked()); item->SetChecked(!item->Checked()); break;
    case iUnderline: SetSelectionUnderline(!item->Checked()); item->SetChecked(!item->Checked()); break;
    case iFont: FontDialog(); break;
    case iBullet: SetBullets(!item->Checked()); item->SetChecked(!item->Checked()); break;
    case iParagraph: ParagraphDialog(); break;
    case iTabs: TabDialog(); break;
    case iFind: FindDialog(); break;
    case iReplace: ReplaceDialog(); break;
    case iSpellCheck: SpellCheck(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Links

void TwwCustomRichEdit::SetAutoURLDetect(bool Value) {
  if (FAutoURLDetect == Value) return;
  FAutoURLDetect = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TwwCustomRichEdit::CreateWnd() {
  TCustomRichEdit::CreateWnd();
  if (FAutoURLDetect) {
    SendMessage(Handle(), EM_AUTOURLDETECT, TRUE, 0);
    const LRESULT mask = SendMessage(Handle(), EM_GETEVENTMASK, 0, 0);
    SendMessage(Handle(), EM_SETEVENTMASK, 0, mask | ENM_LINK);
  }
  const bool transparent = IsTransparent();
  if (transparent && Parent()) ClearClipChildren(Parent());
  UpdateFormatRect();
  if (!transparent && !PaintingInGrid(this) && FFrame->Enabled() && !FHasFocus && FFrame->NonFocusColor != clNone &&
      !ComponentState().Contains(csDesigning)) {
    if (FSavedColor == clNone) FSavedColor = Color();
    SetColor(FFrame->NonFocusColor);
  }
}

void TwwCustomRichEdit::DoURLOpen(const String& URLLink, bool& UseDefault) {
  if (OnURLOpen) OnURLOpen(this, URLLink, UseDefault);
}

// A press on a link makes a click pending; the release over the same link
// opens it. The notification goes no further.
void TwwCustomRichEdit::LinkNotify(TMessage& Message) {
  auto* link = reinterpret_cast<ENLINK*>(Message.LParam);
  Message.Result = 0;
  if (link->chrg.cpMax <= link->chrg.cpMin) return;
  if (link->msg == WM_LBUTTONDOWN && (link->wParam & MK_LBUTTON)) {
    POINT pt{GET_X_LPARAM(link->lParam), GET_Y_LPARAM(link->lParam)};
    const int at = static_cast<int>(SendMessage(Handle(), EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt)));
    FLinkClickPending = at >= link->chrg.cpMin && at <= link->chrg.cpMax;
  } else if (link->msg == WM_LBUTTONUP && FLinkClickPending) {
    FLinkClickPending = false;
    std::string text(static_cast<std::size_t>(link->chrg.cpMax - link->chrg.cpMin) * 4 + 1, '\0');
    TEXTRANGE range;
    range.chrg = link->chrg;
    range.lpstrText = text.data();
    SendMessage(Handle(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    const String url(text.c_str());
    bool useDefault = true;
    DoURLOpen(url, useDefault);
    if (useDefault) {
      Screen->SetCursor(crHourGlass);
      ShellExecute(Handle(), "OPEN", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      Screen->SetCursor(crDefault);
    }
    Message.Result = 1;
  }
}

void TwwCustomRichEdit::WndProc(TMessage& Message) {
  // While suspended (the editor window laying itself out) nothing is drawn;
  // the update region is still validated so that painting does not repeat.
  if (Message.Msg == WM_PAINT && PaintSuspended && !ControlState().Contains(csPaintCopy)) {
    PAINTSTRUCT ps;
    BeginPaint(Handle(), &ps);
    EndPaint(Handle(), &ps);
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_ERASEBKGND &&
      ((ControlState().Contains(csPaintCopy) && IsTransparent()) || PaintingInGrid(this) || FPainting)) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_PAINT && !ControlState().Contains(csPaintCopy)) {
    FPainting = true;
    try {
      TCustomRichEdit::WndProc(Message);
    } catch (...) {
      FPainting = false;
      throw;
    }
    FPainting = false;
    PaintFrameAfter();
    return;
  }
  if (Message.Msg == EM_FINDTEXT && !Switch(0)) Message.WParam |= FR_DOWN;
  if (Message.Msg == CM_SHOWINGCHANGED) {
    TCustomRichEdit::WndProc(Message);
    // An aligned parent that had no size when the control appeared lays its
    // controls out again.
    TWinControl* parent = Parent();
    if (Showing() && parent && parent->Align() != alNone && (parent->Height() == 0 || parent->Width() == 0) &&
        !Switch(2))
      RequestAlign();
    return;
  }
  if (Message.Msg == WM_SIZE) {
    TCustomRichEdit::WndProc(Message);
    if (!UsesPrinterWidth()) UpdateFormatRect();
    return;
  }
  // Tab and Enter in a grid's cell move the grid, except Enter (without
  // Ctrl) when the control wants returns; Tab only when the grid tabs
  // between its cells.
  if (Message.Msg == CN_KEYDOWN && ParentIsGrid(this) && !ComponentState().Contains(csDesigning)) {
    const WORD key = static_cast<WORD>(Message.WParam);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    TWinControl* grid = Parent();
    bool tabs = false;
    if (auto* ww = dynamic_cast<TwwCustomDBGrid*>(grid))
      tabs = ww->Options().Contains(wwgrid::dgTabs);
    else if (auto* plain = dynamic_cast<TCustomGrid*>(grid))
      tabs = plain->Options().Contains(goTabs);
    if ((key == VK_RETURN && !(WantReturns() && !ctrl)) || (key == VK_TAB && tabs)) {
      if (grid->CanFocus()) grid->SetFocus();
      if (grid->Focused()) grid->Perform(WM_KEYDOWN, key, Message.LParam);
      Message.Result = 1;
      return;
    }
  }
  // Scrolling a transparent control gives it the focus first, so that it
  // shows its text on its own background while it scrolls.
  if (Message.Msg == WM_VSCROLL && IsTransparent() && !Focused() && CanFocus()) SetFocus();
  // A Tab character never goes into the text of a grid's cell.
  if (Message.Msg == WM_CHAR && Message.WParam == '\t' && ParentIsGrid(this)) return;
  if (Message.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    if (hdr && hdr->code == EN_LINK) {
      LinkNotify(Message);
      return;
    }
  }
  if (Message.Msg == WM_LBUTTONUP) {
    TCustomRichEdit::WndProc(Message);
    FLinkClickPending = false;
    return;
  }
  // In a data grid's cell a second click soon after the one that put the
  // control there is a double click, and a double click edits the text in
  // the editor window.
  const bool inDataGrid = Parent() && ClassNameInherits(Parent(), "TwwDBGrid");
  if (Message.Msg == WM_LBUTTONDOWN && inDataGrid) {
    if (ActivationClickTime && GetMessageTime() - ActivationClickTime < GetDoubleClickTime())
      Message.Msg = WM_LBUTTONDBLCLK;
    ActivationClickTime = 0;
  }
  TCustomRichEdit::WndProc(Message);
  if (Message.Msg == WM_LBUTTONDBLCLK && inDataGrid && !FEditorForm) Execute();
}
