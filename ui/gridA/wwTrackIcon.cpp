/*
 * Builds the ruler's two marker pictures in memory as complete bitmap files and runs the control
 * that shows one and lets the user drag it sideways. Setting a bitmap name registers the pictures
 * first, then loads the named resource and takes over its size. A left press enters TrackDrag,
 * which runs its own message loop inside MouseDown until the form loses the mouse capture. During
 * that loop the control moves by changing Left, and OnEndDrag is called if the pointer moved.
 */
#include "wwTrackIcon.h"

#include <cstdint>
#include <vector>

#include "vcl/Forms.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TwwTrackIcon,
  Property("OnEndDrag", &Self::OnEndDrag),
  Property("BitmapName", &Self::BitmapName, &Self::SetBitmapName),
  Property("MinValue", &Self::MinValue).Default(0),
  Property("MaxValue", &Self::MaxValue).Default(0))

namespace {

// An 11 x 11 picture, 4 bits a pixel: '.' transparent (teal), '#' black
// outline, '-' light grey fill, '+' white light edge.
std::vector<std::uint8_t> MarkerBmp(const char* const Rows[11]) {
  const int w = 11, h = 11, stride = 8;  // 11 pixels of 4 bits, padded to 4 bytes
  const std::uint32_t palette[16] = {0x008080, 0x000000, 0xC0C0C0, 0xFFFFFF};
  // File header, info header and 16 palette entries take 14 + 40 + 64 = 118 bytes; the pixels
  // follow, 8 * 11 = 88, so the whole file has 206.
  std::vector<std::uint8_t> b(14 + 40 + 64 + stride * h, 0);
  auto put32 = [&b](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 14 + 40 + 64);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1, b[28] = 4;
  put32(34, stride * h);
  put32(46, 16);
  for (int i = 0; i < 16; ++i) put32(54 + 4 * i, palette[i]);
  for (int y = 0; y < h; ++y) {
    const char* row = Rows[h - 1 - y];  // bottom-up rows
    for (int x = 0; x < w; ++x) {
      const int index = row[x] == '#' ? 1 : row[x] == '-' ? 2 : row[x] == '+' ? 3 : 0;
      std::uint8_t& byte = b[118 + y * stride + x / 2];
      // Two pixels share a byte, the left one in the high half: x = 4 goes to the high half of
      // byte 2 of its row, x = 5 to the low half. The buffer starts zeroed, so OR is enough.
      byte |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
    }
  }
  return b;
}

}  // namespace

void RegisterRulerBitmaps() {
  static const bool done = [] {
    static const char* const up[11] = {"....#......", "...#+#.....", "..#+--#....", ".#+----#...", "#+------#..",
                                       "#+------#..", "#+------#..", "#+------#..", "#########..", "...........",
                                       "..........."};
    static const char* const down[11] = {"#########..", "#+------#..", "#+------#..", "#+------#..", "#+------#..",
                                         ".#+----#...", "..#+--#....", "...#+#.....", "....#......", "...........",
                                         "..........."};
    for (auto [name, rows] : {std::pair{"WWRULERUP", up}, std::pair{"WWRULERDOWN", down}}) {
      const std::vector<std::uint8_t> bmp = MarkerBmp(rows);
      RegisterBitmapResource(name, bmp.data(), bmp.size());
    }
    return true;
  }();
  (void)done;
}

TwwTrackIcon::TwwTrackIcon(TComponent* AOwner) : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TwwTrackIcon::~TwwTrackIcon() = default;

void TwwTrackIcon::SetBitmapName(const String& Value) {
  if (Value == FBitmapName) return;
  FBitmapName = Value;
  if (!Value.empty()) {
    RegisterRulerBitmaps();
    FBitmap->LoadFromResourceName(nullptr, Value);
    SetBounds(Left(), Top(), FBitmap->Width(), FBitmap->Height());
  }
  Invalidate();
}

void TwwTrackIcon::Paint() {
  if (FBitmap->Empty()) return;
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Lock();
  const TRect r = Rect(0, 0, FBitmap->Width(), FBitmap->Height());
  // The bottom-left pixel names the transparent colour, so a picture needs background there; both
  // marker pictures end in rows of dots for this.
  Canvas()->BrushCopy(r, FBitmap.get(), r, FBitmap->Canvas()->Pixels(0, FBitmap->Height() - 1));
  Canvas()->Unlock();
}

void TwwTrackIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) TrackDrag(X, Y);
}

void TwwTrackIcon::TrackDrag(int X, int Y) {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  HWND wnd = form->Handle();
  SetCapture(wnd);
  bool moving = false;
  while (GetCapture() == wnd) {
    MSG msg;
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // WM_QUIT was meant for the outer message loop, so it is posted again before this one ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // Where the pointer is with this move: the message's own position,
      // since one read while waiting for the message is the one before it.
      const TPoint at = ScreenToClient(TPoint{msg.pt.x, msg.pt.y});
      // A plain click must not count as a drag, so moving starts once the pointer leaves the press
      // point.
      if (!moving && (at.x != X || at.y != Y)) moving = true;
      if (moving) {
        // The position is relative to the control, which moves along. Pressed at X = 4 with Left =
        // 50, a pointer now at 10 gives 56, and the grabbed point is under the pointer again.
        int left = at.x + Left() - X;
        if (MinValue != 0 && left < MinValue)
          left = MinValue;
        else if (MaxValue != 0 && left > MaxValue)
          left = MaxValue;
        SetLeft(left);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      if (moving && OnEndDrag) OnEndDrag(this);
      ReleaseCapture();
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Leaving by break skips the button-up branch, so the capture may still be held here.
  if (GetCapture() == wnd) ReleaseCapture();
}
