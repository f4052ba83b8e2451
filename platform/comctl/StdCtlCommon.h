// Inside the control library: what the standard controls share. Each
// control keeps its state in a C++ object whose pointer sits in the first
// bytes of the window's extra memory; notifications go to the parent as
// WM_COMMAND; colours come from the parent through WM_CTLCOLOR*.
#pragma once

#include <string>

#include "comctl/StdCtrlsApi.h"
#include "rtl/Utf8.h"

namespace stdctl {

constexpr int kStateBytes = static_cast<int>(sizeof(LONG_PTR));

template <class T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}

template <class T>
void SetState(HWND hwnd, T* state) {
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

inline HBRUSH SysBrush(int index) { return GetSysColorBrush(index); }

inline HFONT FontOr(HFONT f) { return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

inline int CtlId(HWND hwnd) { return GetDlgCtrlID(hwnd); }

// The window that hears this control's notifications: its parent, or the
// owner of a pop-up.
inline HWND NotifyTarget(HWND hwnd) {
  HWND p = GetParent(hwnd);
  if (!p) p = GetWindow(hwnd, GW_OWNER);
  return p;
}

inline void NotifyParent(HWND hwnd, WORD code) {
  HWND p = NotifyTarget(hwnd);
  if (p) SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CtlId(hwnd)), code), reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the control's colours (WM_CTLCOLOREDIT and the like);
// a parent that does not answer gets the system's.
inline HBRUSH ControlColor(HWND hwnd, HDC dc, UINT msg) {
  HWND p = NotifyTarget(hwnd);
  HBRUSH b = nullptr;
  if (p) b = reinterpret_cast<HBRUSH>(SendMessage(p, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (b) return b;
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  return SysBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
}

// Text is measured on a memory context kept for the thread: what text
// measures depends on the font alone, and a context on the window would have
// its visible part worked out for nothing.
inline HDC MeasuringDC() {
  thread_local HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

// The measuring context with a window's font selected, restored on scope exit.
class FontDC {
 public:
  FontDC(HWND, HFONT font) : dc_(MeasuringDC()) { old_ = SelectObject(dc_, FontOr(font)); }
  ~FontDC() { SelectObject(dc_, old_); }
  FontDC(const FontDC&) = delete;
  FontDC& operator=(const FontDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

inline int LineHeightOf(HWND hwnd, HFONT font) {
  FontDC d(hwnd, font);
  TEXTMETRIC tm{};
  GetTextMetrics(d.dc(), &tm);
  return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
}

inline int TextWidth(HDC dc, const std::string& s) {
  if (s.empty()) return 0;
  SIZE sz{};
  GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

inline std::string Utf8Encode(UINT cp) { return ::Utf8Encode(static_cast<char32_t>(cp)); }

// Start of the character holding byte `pos` (pos itself when it already is one).
inline std::size_t CharStart(const std::string& s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

inline std::size_t NextChar(const std::string& s, std::size_t pos) {
  return pos >= s.size() ? s.size() : pos + Utf8CharSize(s, pos);
}

inline std::size_t PrevChar(const std::string& s, std::size_t pos) {
  if (pos == 0) return 0;
  return CharStart(s, pos - 1);
}

// Copies text into a caller's buffer of `size` bytes with a terminating NUL;
// returns the bytes copied.
inline LRESULT CopyOut(const std::string& s, char* buf, std::size_t size) {
  if (!buf || size == 0) return 0;
  std::size_t n = std::min(s.size(), size - 1);
  s.copy(buf, n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

inline bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Draws a text with its "&" prefixes, greyed with a highlight when disabled
// (the classic engraved look).
inline void DrawLabel(HDC dc, const std::string& text, RECT* r, UINT format, bool enabled, COLORREF color) {
  SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    SetTextColor(dc, color);
    DrawText(dc, text.c_str(), -1, r, format);
    return;
  }
  RECT r2 = *r;
  OffsetRect(&r2, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawText(dc, text.c_str(), -1, &r2, format);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), -1, r, format);
}

}  // namespace stdctl
