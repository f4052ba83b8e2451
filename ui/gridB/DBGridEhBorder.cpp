// The flat data grid's border: with 3D controls a flat grid has no client
// edge but a one-pixel sunken line in its non-client area.
#include "gridB/DBGridEh.h"

void TCustomDBGridEh::FlatStyleChanged() {
  // The window's frame depends on the flat look.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomDBGridEh::WMNCCalcSizeEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  if (!r || FFlatBorderWidth <= 0) return;
  InflateRect(r, -FFlatBorderWidth, -FFlatBorderWidth);
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

void TCustomDBGridEh::WMNCPaintEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  PaintFlatBorder();
}

void TCustomDBGridEh::PaintFlatBorder() {
  if (!Flat() || BorderStyle() != bsSingle || !Ctl3D() || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  RECT r{0, 0, Width(), Height()};
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  ReleaseDC(Handle(), dc);
}
