// Inside the control library: laying out a formatted document into lines of
// a given width on a device context, and drawing them. The rich edit uses it
// for its window and for rendering ranges onto other DCs (printing).
#pragma once

#include <map>
#include <vector>

#include "RtfDocument.h"

struct RtfLine {
  int start = 0;  // first character
  int end = 0;    // one past the last, the CR or line break included
  int y = 0;      // top, in device units from the layout's top
  int height = 0;
  int ascent = 0;
  int left = 0;             // x of the first character
  std::vector<int> xs;      // x of each character's left edge, and one past the last
  bool paraStart = false;   // the first line of its paragraph (bullets draw here)
};

class RtfLayout {
 public:
  // dpiX/dpiY: device units per inch of the DC the lines are measured on.
  RtfLayout(HDC dc, int dpiX, int dpiY);
  ~RtfLayout();
  RtfLayout(const RtfLayout&) = delete;
  RtfLayout& operator=(const RtfLayout&) = delete;

  // Lays out the whole of the paragraphs in [from, to) (widened to
  // paragraph bounds) at `width` device units; line tops start at 0.
  // `height` receives the height of what was laid out, spacing included.
  std::vector<RtfLine> Lines(const RtfDocument& doc, int from, int to, int width, int* height = nullptr);
  // Draws lines with their tops offset by dy and left edges by dx. Characters
  // in [selFrom, selTo) draw highlighted. Lines of characters at or past
  // `stop` are cut there.
  void Draw(const RtfDocument& doc, const std::vector<RtfLine>& lines, int dx, int dy, int selFrom, int selTo,
            int stop = 0x7FFFFFFF);

  // The DC measured and drawn on (fonts are kept across DCs).
  void SetDC(HDC dc) { dc_ = dc; }
  HDC DC() const { return dc_; }
  HFONT Font(const RtfDocument& doc, std::uint16_t cf);
  int TwipsX(int t) const { return MulDiv(t, dpiX_, 1440); }
  int TwipsY(int t) const { return MulDiv(t, dpiY_, 1440); }

 private:
  struct Metrics {
    int ascent, descent;
  };
  Metrics FontMetrics(const RtfDocument& doc, std::uint16_t cf);
  void LayoutParagraph(const RtfDocument& doc, int ps, int pe, int width, int& y, std::vector<RtfLine>& out);

  HDC dc_;
  int dpiX_, dpiY_;
  std::vector<std::pair<RtfCharFormat, HFONT>> fonts_;
  std::vector<std::pair<RtfCharFormat, Metrics>> metrics_;
};
