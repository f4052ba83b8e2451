/*
 * Draws a skin over the platform's combo box: the base class handles a paint or erase message
 * first, then PaintSkin covers its edge and button. SetUIStyle turns the style or the file theme
 * into the border, button and arrow colours, so calling it or SetFileTheme replaces colours that
 * were set one by one. The drawing itself sits in two free functions that get the control, the
 * colours and an arrow routine as arguments and keep no state, which lets other combo boxes use
 * them.
 */
#include "SUIComboBox.h"

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TsuiCustomComboBox,
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("ArrowColor", &Self::ArrowColor, &Self::SetArrowColor).Idents(TColorTypeInfo()),
  Property("ButtonColor", &Self::ButtonColor, &Self::SetButtonColor).Idents(TColorTypeInfo()))

QUILLA_PUBLISHED(TsuiComboBox,
  Property("AutoComplete", &Self::AutoComplete, &Self::SetAutoComplete).Default(true),
  Property("AutoDropDown", &Self::AutoDropDown, &Self::SetAutoDropDown).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(csDropDown),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8),
  Property("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(16),
  Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("Sorted", &Self::Sorted, &Self::SetSorted).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::Text, &Self::SetText),
  Property("OnChange", &Self::OnChange),
  Property("OnDrawItem", &Self::OnDrawItem),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnMeasureItem", &Self::OnMeasureItem),
  Property("OnSelect", &Self::OnSelect),
  Property("Items", &Self::Items, &Self::SetItems))

TsuiCustomComboBox::TsuiCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // Tells the library that the control fills its whole rectangle, so the parent need not paint
  // behind it.
  FControlStyle.Include(csOpaque);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

// FUIStyle keeps the style as requested, while the built-in colours are looked up with effective,
// the style UsesFileTheme settles on.
void TsuiCustomComboBox::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle effective = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, effective)) {
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    FButtonColor = FFileTheme->GetColor(SKIN2_CONTROLCOLOR);
  } else {
    FBorderColor = GetThemeColor(effective, SUI_THEME_CONTROL_BORDER_COLOR);
    FButtonColor = GetThemeColor(effective, SUI_THEME_FORM_BACKGROUND_COLOR);
  }
  // The arrow has no theme colour, so each style change sets it back to black.
  FArrowColor = clBlack;
  Invalidate();
}

// The old theme is unregistered before the pointer is overwritten, since it cannot be reached
// afterwards. The unchanged style is then applied again to read the colours from the new source.
void TsuiCustomComboBox::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiCustomComboBox::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiCustomComboBox::SetArrowColor(TColor Value) {
  FArrowColor = Value;
  Invalidate();
}

void TsuiCustomComboBox::SetButtonColor(TColor Value) {
  FButtonColor = Value;
  Invalidate();
}

void TsuiCustomComboBox::SetEnabled(bool Value) {
  TCustomComboBox::SetEnabled(Value);
  Invalidate();
}

void TsuiCustomComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  // The pointer is cleared before SetUIStyle runs, so the colours are not read from a theme that
  // is being destroyed. The control then falls back to DeepBlue.
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomComboBox::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

// The outline drawn around the list is outside the combo box: the parent
// repaints to remove it.
void TsuiCustomComboBox::CloseUp() {
  TCustomComboBox::CloseUp();
  if (Parent()) Parent()->Invalidate();
}

void TsuiCustomComboBox::WMPaint(TMessage& Message) {
  // The qualified call goes straight to the base class. A plain Dispatch would be virtual, come
  // back to this handler and never end.
  TCustomComboBox::Dispatch(Message);
  PaintSkin();
}

void TsuiCustomComboBox::WMEraseBkgnd(TMessage& Message) {
  TCustomComboBox::Dispatch(Message);
  PaintSkin();
}

void TsuiCustomComboBox::DrawArrow(TCanvas* ACanvas, int X, int Y) {
  SuiDrawComboArrow(ACanvas, X, Y, Enabled(), FArrowColor);
}

void TsuiCustomComboBox::PaintSkin() {
  // A simple combo box has no drop-down button to cover.
  if (Style() == csSimple) return;
  // The lambda leads back to the virtual DrawArrow, so an override in a derived class is used.
  SuiPaintComboFrame(this, EffectiveUIStyle(FFileTheme, FUIStyle), FBorderColor, FButtonColor,
                     [this](TCanvas* c, int x, int y) { DrawArrow(c, x, y); });
}

void SuiDrawComboArrow(TCanvas* ACanvas, int X, int Y, bool Enabled, TColor ArrowColor) {
  auto triangle = [ACanvas](int x, int y, TColor c) {
    ACanvas->Pen()->SetColor(c);
    ACanvas->Brush()->SetColor(c);
    ACanvas->Brush()->SetStyle(bsSolid);
    // A triangle six pixels wide that points down: with x = 10 and y = 5 its corners are (10, 5),
    // (16, 5) and (13, 8).
    TPoint p[3] = {TPoint{x, y}, TPoint{x + 6, y}, TPoint{x + 3, y + 3}};
    ACanvas->Polygon(p, 3);
  };
  if (!Enabled) {
    // The white copy goes first, one pixel down and right, so the grey one covers all but its
    // edge.
    triangle(X + 1, Y + 1, clWhite);
    triangle(X, Y, static_cast<TColor>(0x808080));
  } else {
    triangle(X, Y, ArrowColor);
  }
}

void SuiPaintComboFrame(TCustomComboBox* Combo, TsuiUIStyle Style, TColor BorderColor, TColor ButtonColor,
                        const std::function<void(TCanvas*, int, int)>& DrawArrow) {
  // Reading Handle would create the window, so a control without one is left alone.
  if (!Combo->HandleAllocated()) return;
  COMBOBOXINFO info{};
  // Windows checks the size field, so it must be set before the call.
  info.cbSize = sizeof(COMBOBOXINFO);
  if (!DynGetComboBoxInfo(Combo->Handle(), &info)) return;

  HDC dc = GetWindowDC(Combo->Handle());
  if (!dc) return;
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    TRect r = Combo->ClientRect();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(BorderColor);
    canvas.FrameRect(r);
    // The second frame lies one pixel further in and has the combo box's own colour. In a 100 by
    // 22 client area the frames run from (0, 0) to (100, 22) and from (1, 1) to (99, 21).
    InflateRect(&r, -1, -1);
    canvas.Brush()->SetColor(Combo->Color());
    canvas.FrameRect(r);

    TRect button = info.rcButton;
    TBitmap picture;
    bool pictured = false;
    // Only these two styles have a button picture. If it fails to load or is empty, the flat
    // button below is drawn.
    if (Style == MacOS || Style == WinXP) {
      RegisterSuiPictures();
      try {
        picture.LoadFromResourceName(nullptr, Style == MacOS ? "MACOS_COMBOBOX_BUTTON" : "WINXP_COMBOBOX_BUTTON");
        pictured = !picture.Empty();
      } catch (const Exception&) {
        pictured = false;
      }
    }
    if (pictured) {
      // The picture's corners are the library's transparent colour.
      canvas.Brush()->SetColor(ButtonColor);
      canvas.FillRect(button);
      picture.SetTransparentColor(SUI_TRANSPARENT_COLOR);
      picture.SetTransparent(true);
      canvas.StretchDraw(button, &picture);
    } else {
      canvas.Brush()->SetColor(ButtonColor);
      canvas.FillRect(button);
      canvas.Pen()->SetColor(BorderColor);
      canvas.MoveTo(button.left, button.top - 1);
      // LineTo leaves out its end point: for a button from 2 to 20, the line covers rows 1 to 20.
      canvas.LineTo(button.left, button.bottom + 1);
    }
    if (Style != WinXP)
      DrawArrow(&canvas, button.left + (button.right - button.left) / 2 - 3, (button.bottom - button.top) / 2);
    // Detaches the DC before the canvas is destroyed, as this function releases it itself just
    // below.
    canvas.SetHandle(nullptr);
  }
  ReleaseDC(Combo->Handle(), dc);

  // The drop-down list is a window of its own, so it needs its own DC and is outlined only while
  // it is open.
  if (info.hwndList && IsWindowVisible(info.hwndList) && Combo->DroppedDown()) {
    HDC listDc = GetWindowDC(info.hwndList);
    if (listDc) {
      RECT lr{};
      GetWindowRect(info.hwndList, &lr);
      // GetWindowRect gives screen coordinates, but a window DC starts at (0, 0): a list from
      // (200, 300) to (320, 400) becomes (0, 0) to (120, 100).
      OffsetRect(&lr, -lr.left, -lr.top);
      // GDI needs a plain RGB value, and BorderColor may be a system colour constant. The brush
      // must be deleted after use.
      HBRUSH brush = CreateSolidBrush(ColorToRGB(BorderColor));
      FrameRect(listDc, &lr, brush);
      DeleteObject(brush);
      ReleaseDC(info.hwndList, listDc);
    }
  }
}
