// A base grid that draws "column,row" in its cells and keeps editor texts in
// a map, and a shown form to put it on.
#pragma once

#include <map>
#include <utility>

#include "../../platform/vcl/StdCtrlsTestUtil.h"
#include "gridB/GridsEh.h"

class TTestGridEh : public TCustomGridEh {
  QUILLA_CLASS(TTestGridEh, TCustomGridEh)
 public:
  explicit TTestGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {}
  using TCustomGridEh::ResizeSizeArray;

  int Drawn = 0;
  bool DrawText = true;
  std::map<std::pair<int, int>, String> Texts;
  // Cells of this column refuse anything but digits; cells of ReadOnlyCol
  // may not be changed at all.
  int DigitsCol = -1;
  int ReadOnlyCol = -1;
  std::vector<std::pair<int, int>> Moves;  // (from, to) of columns

 protected:
  void DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState State) override {
    ++Drawn;
    if (!DefaultCellDrawing) {
      // Drawing everything itself: a plain marker colour.
      Canvas()->Brush()->SetColor(clYellow);
      Canvas()->FillRect(Rect);
    }
    if (!DrawText) return;
    TRect r = Rect;
    String text = std::to_string(Col) + "," + std::to_string(Row);
    auto it = Texts.find({Col, Row});
    if (it != Texts.end()) text = it->second;
    Canvas()->Brush()->SetStyle(bsClear);
    if (!State.Contains(gdSelected)) Canvas()->Font()->SetColor(clWindowText);
    Canvas()->TextRect(r, r.left + 2, r.top + 2, text);
    Canvas()->Brush()->SetStyle(bsSolid);
  }
  String GetCellEditText(int Col, int Row) override {
    auto it = Texts.find({Col, Row});
    return it == Texts.end() ? String() : it->second;
  }
  void SetCellEditText(int Col, int Row, const String& Text) override { Texts[{Col, Row}] = Text; }
  bool EditorAcceptsKey(char Ch) override { return CurrentCol() != DigitsCol || (Ch >= '0' && Ch <= '9'); }
  int GetCellEditLimit() override { return CurrentCol() == ReadOnlyCol ? -1 : 0; }
  void AfterColumnMove(int From, int To) override { Moves.emplace_back(From, To); }
};

class GridFormTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    form->SetBounds(40, 40, 460, 360);
  }
  TTestGridEh* MakeGrid(int w = 300, int h = 200) {
    auto* g = Make<TTestGridEh>(10, 10, w, h);
    PumpVcl();
    return g;
  }
  static void Press(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    PumpVcl();
  }
  static void Type(const String& text) {
    SimulateText(text);
    PumpVcl();
  }
  // A point of a grid's client area on screen.
  static POINT At(TControl* c, int x, int y) { return ScreenPoint(c, x, y); }
  static void Drag(TControl* c, int x1, int y1, int x2, int y2) {
    POINT a = At(c, x1, y1), b = At(c, x2, y2);
    SimulateDrag(a.x, a.y, b.x, b.y, 6);
    PumpVcl();
  }
  static COLORREF Pixel(TControl* c, int x, int y) {
    ComposeScreen();
    POINT p = At(c, x, y);
    return GetScreenPixel(p.x, p.y);
  }
};
