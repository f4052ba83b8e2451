// A laid-out HTML page: the tree read from the page, its boxes placed for a
// width (text runs, fills, frames, rules, pictures), painting onto a device
// context and finding the link under a point. Text is measured and drawn
// through the device context, so Chinese and Latin text break into lines
// the way they are drawn: between any two Chinese characters and at spaces.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gdi/Gdi.h"
#include "web/Html.h"

struct TWebFont {
  String Face;
  int Size = 16;  // pixels
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator<(const TWebFont& o) const;
};

struct TWebBox {
  enum TKind { bkText, bkFill, bkFrame, bkRule, bkImage };
  TKind Kind = bkText;
  TRect Rect{};     // page coordinates
  String Text;      // bkText
  int Font = -1;    // bkText: index into the page's fonts
  COLORREF Color = 0;
  int Ascent = 0;   // bkText: the baseline below Rect.top
  int Link = -1;    // index into Links, or -1
  int Image = -1;   // bkImage: index into Images
  int Thickness = 1;  // bkFrame: the width of the lines
};

struct TWebLink {
  String Url;     // resolved against the page's address
  String Target;  // the target attribute as written
};

struct TWebImage {
  String Url;
  HBITMAP Bitmap = nullptr;  // owned by the page; null when it did not load
  int Width = 0, Height = 0; // the picture's own size
};

// Loads a picture for the page: a bitmap the page then owns, with its size.
// False when the picture is not available (it is then left out, or drawn
// as an empty frame when the page gives its size).
using TWebImageLoader = std::function<bool(const String& Url, HBITMAP& Bitmap, int& Width, int& Height)>;

class TWebPage {
 public:
  TWebPage();
  ~TWebPage();
  TWebPage(const TWebPage&) = delete;
  TWebPage& operator=(const TWebPage&) = delete;

  // Reads a page (UTF-8 text) found at BaseUrl; pictures load through the
  // loader, if one is set, at the next layout.
  void SetHtml(const String& Utf8, const String& BaseUrl);
  void Clear();
  void SetImageLoader(TWebImageLoader Loader) { FLoader = std::move(Loader); }

  const THtmlNode* Root() const { return FRoot.get(); }
  String Title() const { return FTitle; }
  String BaseUrl() const { return FBase; }
  COLORREF Background() const { return FBackground; }

  // Places the boxes for a page Width pixels wide, measuring on Dc.
  void Layout(HDC Dc, int Width);
  int LayoutWidth() const { return FWidth; }
  int ContentHeight() const { return FHeight; }

  // Draws the boxes that meet Clip (page coordinates) with the page's
  // point (0, 0) at (X, Y) of the device context. The background is the
  // caller's.
  void Paint(HDC Dc, int X, int Y, const TRect& Clip) const;

  // The link under a point of the page, or -1.
  int LinkAt(int X, int Y) const;

  const std::vector<TWebBox>& Boxes() const { return FBoxes; }
  const std::vector<TWebLink>& Links() const { return FLinks; }
  const std::vector<TWebImage>& Images() const { return FImages; }
  const std::vector<TWebFont>& Fonts() const { return FFonts; }

  // Internal to the layout: the font index of a description, its handle
  // and metrics.
  int FontIndex(const TWebFont& Font);
  HFONT FontHandle(int Index) const { return FFontHandles[Index]; }
  const TEXTMETRIC& FontMetrics(int Index) const { return FMetrics[Index]; }
  int ImageIndex(const String& Url);
  int AddLink(const TWebLink& Link);

 private:
  friend class TWebLayouter;
  void ReleaseImages();
  void ReleaseFonts();

  std::unique_ptr<THtmlNode> FRoot;
  String FTitle, FBase;
  COLORREF FBackground = RGB(255, 255, 255);
  TWebImageLoader FLoader;
  std::vector<TWebBox> FBoxes;
  std::vector<TWebLink> FLinks;
  std::vector<TWebImage> FImages;
  std::map<String, int> FImageByUrl;
  std::vector<TWebFont> FFonts;
  std::vector<HFONT> FFontHandles;
  std::vector<TEXTMETRIC> FMetrics;
  std::map<TWebFont, int> FFontByDesc;
  HDC FMeasureDc = nullptr;
  int FWidth = 0, FHeight = 0;
};

// Colour names and #rgb / #rrggbb / rgb(r, g, b) values; CLR_NONE when not
// understood.
COLORREF WebParseColor(const String& Text);
