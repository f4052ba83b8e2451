// The font and colour dialogs.
#include <algorithm>

#include "rtl/SysUtils.h"
#include "vcl/CommDlg.h"
#include "vcl/CommDlgForm.h"

using namespace commdlg;

// Runs two modal forms that work on their own copy of a font or a colour. Execute builds the form
// on the stack from the component's value, and takes the result only when RunForm reports OK, so
// Cancel changes nothing. In both forms the edits hold the choice: a click in a list or in the
// colour grid writes into them, and the OK handler reads them back. That handler checks the input
// and sets mrOk itself, so the form stays open until the values are valid.
QUILLA_PUBLISHED(TFontDialog,
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Device", &Self::Device, &Self::SetDevice).Default(fdScreen),
  Property("MinFontSize", &Self::MinFontSize, &Self::SetMinFontSize).Default(0),
  Property("MaxFontSize", &Self::MaxFontSize, &Self::SetMaxFontSize).Default(0),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TFontDialogOptions{fdEffects}))

QUILLA_PUBLISHED(TColorDialog,
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Default(clBlack),
  Property("CustomColors", &Self::CustomColors, &Self::SetCustomColors),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TColorDialogOptions{}))

namespace {

// A colour's position in kFontColors is also its item index in the colour box: the constructor
// fills the box in this order and ApplyTo indexes the table with the chosen item.
struct TNamedColor {
  TColor Color;
  const char* Chinese;
  const char* English;
};

// The colours of the font dialog's colour box.
constexpr TNamedColor kFontColors[] = {
    {clBlack, "黑色", "Black"},       {clMaroon, "褐红色", "Maroon"}, {clGreen, "绿色", "Green"},
    {clOlive, "橄榄色", "Olive"},     {clNavy, "深蓝色", "Navy"},     {clPurple, "紫色", "Purple"},
    {clTeal, "蓝绿色", "Teal"},       {clGray, "灰色", "Gray"},       {clSilver, "银色", "Silver"},
    {clRed, "红色", "Red"},           {clLime, "鲜绿色", "Lime"},     {clYellow, "黄色", "Yellow"},
    {clBlue, "蓝色", "Blue"},         {clFuchsia, "紫红色", "Fuchsia"}, {clAqua, "水绿色", "Aqua"},
    {clWhite, "白色", "White"},
};

// Sizes offered in the list, in points. Others can be typed, such as 13.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Style list order: regular, italic, bold, bold italic.
int StyleIndex(TFontStyles s) { return (s.Contains(fsBold) ? 2 : 0) + (s.Contains(fsItalic) ? 1 : 0); }

class TFontForm : public TDialogForm {
 public:
  // Without fdEffects the check boxes and the colour box are not created and their pointers stay
  // nullptr.
  explicit TFontForm(TFontDialog* Dialog) : TDialogForm(Tr("字体", "Font"), 430, 300), FDialog(Dialog) {
    TFont* font = Dialog->Font();
    const bool effects = Dialog->Options().Contains(fdEffects);
    AddLabel(Tr("字体(&F):", "&Font:"), 8, 8);
    NameEdit = AddEdit(8, 26, 170, font->Name());
    NameList = AddList(8, 50, 170, 120);
    AddLabel(Tr("字形(&Y):", "Font st&yle:"), 186, 8);
    StyleEdit = AddEdit(186, 26, 110);
    StyleList = AddList(186, 50, 110, 120);
    AddLabel(Tr("大小(&S):", "&Size:"), 304, 8);
    SizeEdit = AddEdit(304, 26, 40, IntToStr(font->Size()));
    SizeList = AddList(304, 50, 40, 120);
    AddOkCancel(352, 26);
    // With a modal result of its own the button would close the form before OkClick had checked
    // anything.
    OkButton->SetModalResult(mrNone);
    OkButton->OnClick = TNotifyEvent(this, &TFontForm::OkClick);
    CancelButton->SetLeft(352);
    CancelButton->SetTop(56);

    TStrings* fonts = Screen->Fonts();
    NameList->Items()->Assign(fonts);
    // A font that is not installed gives -1: nothing is selected, but its name stays in the edit.
    NameList->SetItemIndex(IndexOfText(NameList->Items(), font->Name()));
    // The order must match StyleIndex, and ApplyTo takes the index apart again: bit 1 is italic
    // and bit 2 is bold, so 3 is bold italic.
    const char* styles[][2] = {{"常规", "Regular"}, {"倾斜", "Italic"}, {"粗体", "Bold"}, {"粗偏斜体", "Bold Italic"}};
    for (auto& s : styles) StyleList->Items()->Add(Tr(s[0], s[1]));
    StyleList->SetItemIndex(StyleIndex(font->Style()));
    StyleEdit->SetText(StyleList->Items()->Strings(StyleList->ItemIndex()));
    for (int size : kFontSizes) {
      // A limit of 0 means no limit on that side. With 10 and 20 the list runs 10, 11, 12, 14, 16,
      // 18, 20.
      if (Dialog->Options().Contains(fdLimitSize) &&
          ((Dialog->MinFontSize() && size < Dialog->MinFontSize()) ||
           (Dialog->MaxFontSize() && size > Dialog->MaxFontSize())))
        continue;
      SizeList->Items()->Add(IntToStr(size));
    }
    SizeList->SetItemIndex(SizeList->Items()->IndexOf(IntToStr(font->Size())));
    NameList->OnClick = TNotifyEvent(this, &TFontForm::ListClick);
    StyleList->OnClick = TNotifyEvent(this, &TFontForm::ListClick);
    SizeList->OnClick = TNotifyEvent(this, &TFontForm::ListClick);

    if (effects) {
      AddLabel(Tr("效果", "Effects"), 8, 180);
      StrikeOut = AddCheck(Tr("删除线(&K)", "Stri&keout"), 16, 200, 120, font->Style().Contains(fsStrikeOut));
      Underline = AddCheck(Tr("下划线(&U)", "&Underline"), 16, 222, 120, font->Style().Contains(fsUnderline));
      AddLabel(Tr("颜色(&C):", "&Color:"), 16, 248);
      ColorCombo = AddCombo(16, 266, 120);
      int colorIndex = -1, i = 0;
      for (const TNamedColor& c : kFontColors) {
        ColorCombo->Items()->Add(Tr(c.Chinese, c.English));
        // Compared as RGB values, so a system colour matches the named colour it resolves to.
        if (ColorToRGB(c.Color) == ColorToRGB(font->Color())) colorIndex = i;
        ++i;
      }
      // A colour that is not in the box stays as it is unless another is chosen.
      ColorCombo->SetItemIndex(colorIndex);
    }
    AddLabel(Tr("示例", "Sample"), 186, 180);
    Sample = AddLabel(Tr("微软中文 AaBbYyZz", "AaBbYyZz"), 186, 200, 236);
    // The label keeps its 236 by 90 area however large the sample font gets.
    Sample->SetAutoSize(false);
    Sample->SetHeight(90);
    Sample->Font()->Assign(font);
    // Attached once Sample exists, because UpdateSample uses it without a test.
    if (effects) {
      StrikeOut->OnClick = TNotifyEvent(this, &TFontForm::UpdateSample);
      Underline->OnClick = TNotifyEvent(this, &TFontForm::UpdateSample);
      ColorCombo->OnSelect = TNotifyEvent(this, &TFontForm::UpdateSample);
    }
    SetActiveControl(NameEdit);
  }

  TEdit *NameEdit, *StyleEdit, *SizeEdit;
  TListBox *NameList, *StyleList, *SizeList;
  TCheckBox* StrikeOut = nullptr;
  TCheckBox* Underline = nullptr;
  TComboBox* ColorCombo = nullptr;
  TLabel* Sample = nullptr;
  // The size ApplyTo uses. It is 0 until OkClick has accepted the typed size, so ApplyTo gives a
  // proper result only after OK or from within UpdateSample.
  int SizeValue = 0;

  // The choice as a font (after OK).
  void ApplyTo(TFont* Font) const {
    Font->SetName(Trim(NameEdit->Text()));
    Font->SetSize(SizeValue);
    TFontStyles style;
    // The typed style name decides. When it is not one of the four names, the list's selection is
    // used, or regular if there is none.
    int s = StyleList->Items()->IndexOf(Trim(StyleEdit->Text()));
    if (s < 0) s = std::max(0, StyleList->ItemIndex());
    if (s & 1) style << fsItalic;
    if (s & 2) style << fsBold;
    if (Underline && Underline->Checked()) style << fsUnderline;
    if (StrikeOut && StrikeOut->Checked()) style << fsStrikeOut;
    Font->SetStyle(style);
    // With no colour chosen the font keeps the one it has.
    if (ColorCombo && ColorCombo->ItemIndex() >= 0)
      Font->SetColor(kFontColors[static_cast<std::size_t>(ColorCombo->ItemIndex())].Color);
  }

 private:
  // Position of the text with letter case ignored, or -1, so a font name typed in another case
  // still counts as present.
  static int IndexOfText(TStrings* items, const String& text) {
    for (int i = 0; i < items->Count(); ++i)
      if (AnsiSameText(items->Strings(i), text)) return i;
    return -1;
  }

  // Shared by the three lists; the sender tells which edit receives the text. The cast relies on
  // only list boxes being connected to it.
  void ListClick(TObject* Sender) {
    auto* list = static_cast<TListBox*>(Sender);
    const int i = list->ItemIndex();
    if (i < 0) return;
    TEdit* edit = list == NameList ? NameEdit : list == StyleList ? StyleEdit : SizeEdit;
    edit->SetText(list->Items()->Strings(i));
    UpdateSample(nullptr);
  }

  // The sample shows the choice as it stands.
  void UpdateSample(TObject*) {
    int size = 0;
    // An unusable size does not disturb the sample: it keeps the size it has and still takes the
    // other choices.
    if (!TryStrToInt(Trim(SizeEdit->Text()), size) || size <= 0 || size > 1638) size = Sample->Font()->Size();
    // ApplyTo reads its size from SizeValue, so the sample's size is lent to it for the call and
    // the old value put back.
    const int keep = SizeValue;
    SizeValue = size;
    ApplyTo(Sample->Font());
    SizeValue = keep;
  }

  // The checks run in the order name, size, limits. The first that fails shows its message, puts
  // the focus on the edit concerned and returns without a modal result, which leaves the form
  // open.
  void OkClick(TObject*) {
    const String name = Trim(NameEdit->Text());
    // An unknown font name is accepted unless fdForceFontExist is set; an empty one is refused
    // either way.
    if (name.empty() ||
        (FDialog->Options().Contains(fdForceFontExist) && IndexOfText(NameList->Items(), name) < 0)) {
      Warn(Tr("没有该名称的字体。\n请从字体列表中选择字体。",
              "There is no font with that name.\nChoose a font from the list of fonts."));
      NameEdit->SetFocus();
      return;
    }
    int size = 0;
    // The size must be from 1 to 1638, so "0" and "1639" are refused like text that is not a
    // number.
    if (!TryStrToInt(Trim(SizeEdit->Text()), size) || size <= 0 || size > 1638) {
      Warn(Tr("大小必须是数字。", "Size must be a number."));
      SizeEdit->SetFocus();
      SizeEdit->SelectAll();
      return;
    }
    if (FDialog->Options().Contains(fdLimitSize)) {
      const int low = FDialog->MinFontSize(), high = FDialog->MaxFontSize();
      if ((low && size < low) || (high && size > high)) {
        Warn(Tr("大小必须介于 ", "Size must be between ") + IntToStr(low) + Tr(" 和 ", " and ") + IntToStr(high) +
             Tr(" 磅之间。", " points."));
        SizeEdit->SetFocus();
        SizeEdit->SelectAll();
        return;
      }
    }
    // Stored before the form closes, since Execute calls ApplyTo after RunForm has returned.
    SizeValue = size;
    SetModalResult(mrOk);
  }

  TFontDialog* FDialog;
};

// The grid of basic colours: arrows move the choice, a click picks one.
class TColorGrid : public TCustomControl {
 public:
  // Eight columns of 22 pixels make the grid 176 wide, and the 48 colours fill six rows, 132 high.
  static constexpr int kColumns = 8;
  static constexpr int kCell = 22;

  explicit TColorGrid(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  // Selected cell counted row by row, or -1 when the current colour is not in the grid.
  int Index = -1;
  TNotifyEvent OnPick;

  // Out-of-range values stop at the ends: -5 becomes 0 and 53 becomes 47. OnPick is raised even
  // when the index stays the same, so picking the selected cell again puts its values back in the
  // edits.
  void SetIndex(int Value) {
    const int count = static_cast<int>(ColorDialogBasicColors().size());
    Index = std::clamp(Value, 0, count - 1);
    Invalidate();
    OnPick(this);
  }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    const auto& colors = ColorDialogBasicColors();
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
      // Cell 13 is in column 5 of row 1, so its corner is at 110, 22.
      const int x = (i % kColumns) * kCell, y = (i / kColumns) * kCell;
      c->Pen()->SetColor(i == Index ? clBlack : clGray);
      c->Brush()->SetColor(colors[static_cast<std::size_t>(i)]);
      c->Rectangle(x + 3, y + 3, x + kCell - 3, y + kCell - 3);
      if (i == Index) {
        // The outer frame is drawn with a clear brush, or it would paint over the colour just
        // filled in. The solid style is restored for the next cell.
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(x + 1, y + 1, x + kCell - 1, y + kCell - 1);
        c->Brush()->SetStyle(bsSolid);
      }
    }
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    // With nothing selected the arrows count from the first cell, so Right goes to cell 1.
    const int start = Index < 0 ? 0 : Index;
    switch (Key) {
      case VK_LEFT: SetIndex(start - 1); break;
      case VK_RIGHT: SetIndex(start + 1); break;
      case VK_UP: SetIndex(start - kColumns); break;
      case VK_DOWN: SetIndex(start + kColumns); break;
      default: TCustomControl::KeyDown(Key, Shift); return;
    }
    // Marks the key as handled. Other keys have already left through the inherited method.
    Key = 0;
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    // A click at 50, 30 falls in column 2 of row 1, which is cell 10.
    const int col = X / kCell, row = Y / kCell;
    if (col >= 0 && col < kColumns && row >= 0) SetIndex(row * kColumns + col);
  }
  void WndProc(TMessage& Message) override {
    // Claims the arrow keys for the grid; otherwise dialog navigation would use them to move the
    // focus and KeyDown would not see them.
    if (Message.Msg == WM_GETDLGCODE) {
      Message.Result = DLGC_WANTARROWS;
      return;
    }
    TCustomControl::WndProc(Message);
  }
};

class TColorForm : public TDialogForm {
 public:
  // The edits start with the initial colour's own parts, whether or not the grid contains it.
  explicit TColorForm(TColor Initial) : TDialogForm(Tr("颜色", "Color"), 196, 250) {
    AddLabel(Tr("基本颜色(&B):", "&Basic colors:"), 8, 8);
    Grid = new TColorGrid(this);
    Grid->SetParent(this);
    Grid->SetBounds(8, 26, TColorGrid::kColumns * TColorGrid::kCell, 6 * TColorGrid::kCell);
    const COLORREF rgb = ColorToRGB(Initial);
    const auto& colors = ColorDialogBasicColors();
    // The index is set directly, as SetIndex would raise OnPick before the edits exist. The last
    // match wins: RGB(64, 0, 64) stands at 38 and 46, and 46 is selected.
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (ColorToRGB(colors[i]) == rgb) Grid->Index = static_cast<int>(i);
    const char* names[][2] = {{"红(&R):", "&Red:"}, {"绿(&G):", "&Green:"}, {"蓝(&U):", "Bl&ue:"}};
    const BYTE parts[] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    for (int i = 0; i < 3; ++i) {
      AddLabel(Tr(names[i][0], names[i][1]), 8 + i * 62, 166);
      Parts[i] = AddEdit(8 + i * 62, 184, 50, IntToStr(parts[i]));
    }
    // Connected only now because Picked writes into all three edits.
    Grid->OnPick = TNotifyEvent(this, &TColorForm::Picked);
    AddOkCancel(30, 220);
    OkButton->SetModalResult(mrNone);
    OkButton->OnClick = TNotifyEvent(this, &TColorForm::OkClick);
    SetActiveControl(Grid);
  }

  TColorGrid* Grid;
  TEdit* Parts[3] = {};
  // The accepted colour, set by OkClick and meaningful only after OK.
  TColor Chosen = clBlack;

 private:
  // Index is in range here, since SetIndex clamps it before raising OnPick. The link runs one way:
  // typing in the edits does not move the grid's selection.
  void Picked(TObject*) {
    const COLORREF rgb = ColorToRGB(ColorDialogBasicColors()[static_cast<std::size_t>(Grid->Index)]);
    Parts[0]->SetText(IntToStr(GetRValue(rgb)));
    Parts[1]->SetText(IntToStr(GetGValue(rgb)));
    Parts[2]->SetText(IntToStr(GetBValue(rgb)));
  }

  void OkClick(TObject*) {
    int v[3] = {};
    for (int i = 0; i < 3; ++i) {
      // Each part must be a whole number from 0 to 255. The first bad one gets the focus with its
      // text selected, and the form stays open.
      if (!TryStrToInt(Trim(Parts[i]->Text()), v[i]) || v[i] < 0 || v[i] > 255) {
        Warn(Tr("请输入 0 到 255 之间的整数。", "Enter a whole number between 0 and 255."));
        Parts[i]->SetFocus();
        Parts[i]->SelectAll();
        return;
      }
    }
    // Red is the lowest byte: 255, 128, 0 gives 0x0080FF.
    Chosen = static_cast<TColor>(RGB(v[0], v[1], v[2]));
    SetModalResult(mrOk);
  }
};

}  // namespace

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

// The form must still exist when ApplyTo runs, because the choice is read from its controls. The
// component's own TFont object is changed in place, so pointers from Font() stay valid.
bool TFontDialog::Execute() {
  TFontForm form(this);
  if (!RunForm(&form)) return false;
  form.ApplyTo(FFont.get());
  return true;
}

const std::vector<TColor>& ColorDialogBasicColors() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference. The grid draws the colours in this order, eight to a row: entry 8, pure red, starts
  // the second row.
  static const std::vector<TColor> colors = [] {
    const COLORREF rgb[] = {
        RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
        RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
        RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
        RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
        RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
        RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
        RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
        RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
        RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
        RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
        RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
        RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
    };
    std::vector<TColor> out;
    for (COLORREF c : rgb) out.push_back(static_cast<TColor>(c));
    return out;
  }();
  return colors;
}

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

// FColor may be a system colour when the form opens; after OK it is a plain RGB value, even if the
// user changed nothing.
bool TColorDialog::Execute() {
  TColorForm form(FColor);
  if (!RunForm(&form)) return false;
  FColor = form.Chosen;
  return true;
}
