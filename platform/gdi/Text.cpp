// Text through Pango: fonts mapped to installed families, metrics, extents,
// TextOut/ExtTextOut and DrawText with its formatting flags.
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <mutex>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gdi/GdiInternal.h"

namespace gdi {
namespace {

constexpr const char* kSans = "DejaVu Sans,WenQuanYi Zen Hei";
constexpr const char* kSerif = "DejaVu Serif,WenQuanYi Zen Hei";
constexpr const char* kMono = "DejaVu Sans Mono,WenQuanYi Zen Hei Mono";
constexpr const char* kCjk = "WenQuanYi Zen Hei,DejaVu Sans";

String Lower(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Windows face names to installed families. Chinese faces and names nobody
// knows get the CJK family, as a Chinese system falls back.
const char* MapFamilyNew(const String& face, bool* mono);

// Fonts made afresh for each cell or item ask for the same few names.
const char* MapFamily(const String& face, bool* mono) {
  static std::unordered_map<String, std::pair<const char*, bool>> mapped;
  if (auto it = mapped.find(face); it != mapped.end()) {
    *mono = it->second.second;
    return it->second.first;
  }
  const char* family = MapFamilyNew(face, mono);
  if (mapped.size() < 256) mapped.emplace(face, std::make_pair(family, *mono));
  return family;
}

const char* MapFamilyNew(const String& face, bool* mono) {
  String f = Lower(face);
  *mono = false;
  if (f == "courier new" || f == "courier" || f == "fixedsys" || f == "terminal" || f == "lucida console" ||
      f == "consolas" || f == "system fixed" || f == "新宋体" || f == "nsimsun") {
    *mono = true;
    return f == "新宋体" || f == "nsimsun" ? "WenQuanYi Zen Hei Mono" : kMono;
  }
  if (f == "ms sans serif" || f == "microsoft sans serif" || f == "tahoma" || f == "arial" || f == "verdana" ||
      f == "system" || f == "ms shell dlg" || f == "ms shell dlg 2" || f == "segoe ui" || f == "helvetica" ||
      f == "small fonts" || f == "trebuchet ms" || f == "arial narrow" || f == "sans" || f == "sans-serif")
    return kSans;
  if (f == "times new roman" || f == "ms serif" || f == "times" || f == "georgia" || f == "serif") return kSerif;
  return kCjk;
}

}  // namespace

PangoContext* TextContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(opt, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(c, opt);
    cairo_font_options_destroy(opt);
    pango_context_set_round_glyph_positions(c, TRUE);
    pango_context_set_language(c, pango_language_from_string("zh-cn"));
    return c;
  }();
  return ctx;
}

void InvalidateFontCaches() {}

namespace {

PangoFontDescription* MakeDesc(const Font& f, int em) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.family.c_str());
  pango_font_description_set_absolute_size(d, std::max(em, 1) * static_cast<double>(PANGO_SCALE));
  int w = f.lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(f.lf.lfWeight, 100, 1000);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(w));
  pango_font_description_set_style(d, f.lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

int MeasureRaw(PangoFontDescription* desc, const char* text, int len) {
  PangoLayout* l = pango_layout_new(TextContext());
  pango_layout_set_font_description(l, desc);
  pango_layout_set_text(l, text, len);
  int w = 0, h = 0;
  pango_layout_get_size(l, &w, &h);
  g_object_unref(l);
  return PANGO_PIXELS_CEIL(w);
}

// Cell height over em size of a family, for positive font heights.
double CellRatio(const Font& f) {
  static std::map<std::pair<String, int>, double> cache;
  auto key = std::make_pair(f.family, static_cast<int>(f.lf.lfWeight) * 2 + (f.lf.lfItalic ? 1 : 0));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontDescription* d = MakeDesc(f, 100);
  PangoFontMetrics* m = pango_context_get_metrics(TextContext(), d, nullptr);
  double r = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / (100.0 * PANGO_SCALE);
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  if (r <= 0) r = 1.2;
  cache[key] = r;
  return r;
}

}  // namespace

// Faces are shared by every font of the same family, weight, slant and size,
// so that fonts made afresh for each cell cost nothing after the first.
FontFace& Font::Face(int em) {
  if (lastFace && lastEm == em) return *lastFace;
  if (family.empty()) family = MapFamily(lf.lfFaceName, &mono);
  struct Key {
    String family;
    int weight, em;
    bool italic;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<String>()(k.family) ^ (static_cast<size_t>(k.weight) << 20) ^ (static_cast<size_t>(k.em) << 4) ^
             static_cast<size_t>(k.italic);
    }
  };
  static std::unordered_map<Key, std::unique_ptr<FontFace>, KeyHash> shared;
  int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
  Key key{family, weight, em, lf.lfItalic != 0};
  lastEm = em;
  if (auto it = shared.find(key); it != shared.end()) return *(lastFace = it->second.get());
  static std::uint64_t nextId = 0;
  auto face = std::make_unique<FontFace>();
  face->id = ++nextId;
  face->desc = MakeDesc(*this, em);
  PangoFontMetrics* m = pango_context_get_metrics(TextContext(), face->desc, nullptr);
  face->ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  face->descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  face->height = face->ascent + face->descent;
  face->internalLeading = std::max(0, face->height - em);
  face->underlinePos = PANGO_PIXELS(-pango_font_metrics_get_underline_position(m));
  face->underlineThickness = std::max(1, PANGO_PIXELS(pango_font_metrics_get_underline_thickness(m)));
  face->strikePos = PANGO_PIXELS(pango_font_metrics_get_strikethrough_position(m));
  pango_font_metrics_unref(m);
  face->mono = mono;
  lastFace = face.get();
  shared.emplace(key, std::move(face));
  return *lastFace;
}

void FontFace::MeasureCharWidths() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int average = std::max(1, (MeasureRaw(desc, letters, 52) + 26) / 52);
  int widest = std::max(average, MeasureRaw(desc, "W", 1));
  if (!mono) widest = std::max(widest, MeasureRaw(desc, "\xE5\x9B\xBD", 3));
  maxCharWidth = widest;
  aveCharWidth = average;
}

namespace {

struct TextFont {
  Font* font = nullptr;
  FontFace* face = nullptr;
  double sx = 1, sy = 1;  // device pixels per logical unit
};

// Fonts, faces and the layout cache are shared: text calls take turns.
std::recursive_mutex& TextLock() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace

int FontFace::AveCharWidth() {
  std::lock_guard textLock(TextLock());
  if (!aveCharWidth) MeasureCharWidths();
  return aveCharWidth;
}

int FontFace::MaxCharWidth() {
  std::lock_guard textLock(TextLock());
  if (!aveCharWidth) MeasureCharWidths();
  return maxCharWidth;
}

namespace {

TextFont CurrentFont(HDC dc) {
  std::lock_guard textLock(TextLock());
  TextFont tf;
  tf.font = AsFont(dc->st.font);
  if (!tf.font) tf.font = AsFont(GetStockObject(SYSTEM_FONT));
  tf.sx = ScaleX(dc);
  tf.sy = ScaleY(dc);
  if (tf.sx <= 0) tf.sx = 1;
  if (tf.sy <= 0) tf.sy = 1;
  if (tf.font->family.empty()) tf.font->family = MapFamily(tf.font->lf.lfFaceName, &tf.font->mono);
  double h = tf.font->lf.lfHeight * tf.sy;
  int em;
  if (tf.font->lf.lfHeight == 0) em = static_cast<int>(std::lround(11 * tf.sy * dc->dpi / 96.0));
  else if (h < 0) em = static_cast<int>(std::lround(-h));
  else em = static_cast<int>(std::lround(h / CellRatio(*tf.font)));
  tf.face = &tf.font->Face(std::max(em, 1));
  return tf;
}

// A line of text ready for Pango: the text and where its mnemonic is.
struct TextLine {
  String text;
  int underline = -1;  // byte offset of the underlined character
  int underlineLen = 0;
};

int Utf8Len(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// A line of text ready to draw: for short plain texts the runs of glyphs
// Pango shaped it into, each in its font (what a layout would hold, without
// the layout's line breaking and line building); for other texts, and when a
// layout is asked for, a Pango layout of it.
struct GlyphRun {
  PangoFont* font;
  PangoGlyphString* glyphs;
  int yOffset;  // Pango units, upwards, as a layout line places the run
};
// What a laid-out line is cached by.
struct LayoutKey {
  std::uint64_t face;
  String text;
  int underline, underlineLen, charExtra, breakExtra, breakCount;
  bool fontUnderline, fontStrike;
  bool operator==(const LayoutKey&) const = default;
};
struct LayoutKeyHash {
  size_t operator()(const LayoutKey& k) const {
    size_t h = std::hash<String>()(k.text) ^ (k.face * 0x9E3779B97F4A7C15ull);
    return h ^ (static_cast<size_t>(k.underline) << 7) ^ (static_cast<size_t>(k.charExtra) << 17) ^
           (static_cast<size_t>(k.breakExtra) << 27);
  }
};
struct Picture;
struct ShapedLine {
  static std::uint64_t NextSerial() {
    static std::uint64_t last = 0;  // lines are made under the text lock
    return ++last;
  }
  TextLine line;
  std::vector<GlyphRun> runs;
  PangoLayout* layout = nullptr;
  int width = -1;  // device pixels, once worked out
  // The pixels the glyph runs can reach, relative to the top-left of the
  // line's cell, once worked out (inkKnown).
  RECT ink{};
  bool inkKnown = false;
  // Unique over the program's life: pictures of the line name it by this.
  const std::uint64_t serial = NextSerial();
  // While the line is in the cache of laid-out lines: its key there, the
  // key's hash, when it was last asked for and its place among the lines.
  LayoutKey cacheKey{};
  size_t cacheHash = 0;
  std::uint64_t cacheUsed = 0;
  size_t cacheOwner = 0;
  // The picture of the line last found in the picture cache, with the colour
  // and background it was taken for; good while the cache has dropped no
  // picture since (`pictureDrops`).
  Picture* picture = nullptr;
  COLORREF pictureColor = 0;
  std::uint32_t pictureBackground = 0;
  std::uint64_t pictureDrops = 0;
  // The pixels of that picture as last drawn from: fetched ahead of use.
  const void* pictureBlock = nullptr;
  size_t pictureBytes = 0;
  ShapedLine() = default;
  ShapedLine(const ShapedLine&) = delete;
  ShapedLine& operator=(const ShapedLine&) = delete;
  ~ShapedLine() {
    for (GlyphRun& r : runs) {
      g_object_unref(r.font);
      pango_glyph_string_free(r.glyphs);
    }
    if (layout) g_object_unref(layout);
  }
};
using ShapedPtr = std::shared_ptr<ShapedLine>;

// Lines of recently drawn or measured texts. Grids and trees repaint the
// same cell texts and labels over and over; a line of glyph runs takes a
// few hundred bytes, so the cache holds a large tree's labels. A tree draws
// thousands of labels once a pass each, and every block read on the way to
// a line is a wait: a line is found through one slot of an open table
// holding the key's hash and the line, which holds its key.
class LayoutCache {
 public:
  LayoutCache() : slots_(kSlots) {}
  ShapedPtr Find(const LayoutKey& k) {
    // A text is often measured and then drawn: the line used last is
    // compared first, without hashing the text.
    if (last_ && last_->cacheKey == k) return lines_[last_->cacheOwner];
    const size_t h = LayoutKeyHash()(k);
    for (size_t i = h & kMask;; i = (i + 1) & kMask) {
      ShapedLine* l = slots_[i].line;
      if (!l) return nullptr;
      if (slots_[i].hash == h && l->cacheKey == k) {
        l->cacheUsed = ++clock_;
        last_ = l;
        return lines_[l->cacheOwner];
      }
    }
  }
  void Add(const LayoutKey& k, ShapedPtr l) {
    const size_t h = LayoutKeyHash()(k);
    size_t i = h & kMask;
    while (slots_[i].line) {
      if (slots_[i].hash == h && slots_[i].line->cacheKey == k) {
        Remove(i);  // replaced by the new line; the probe starts again
        i = h & kMask;
        continue;
      }
      i = (i + 1) & kMask;
    }
    l->cacheKey = k;
    l->cacheHash = h;
    l->cacheUsed = ++clock_;
    l->cacheOwner = lines_.size();
    slots_[i] = {h, l.get()};
    last_ = l.get();
    lines_.push_back(std::move(l));
    if (lines_.size() > kCapacity) Evict();
  }
  PangoLayout* TakeSpare() { return std::exchange(spare_, nullptr); }

 private:
  struct Slot {
    size_t hash = 0;
    ShapedLine* line = nullptr;  // none: the slot is free
  };
  static constexpr size_t kCapacity = 16384;
  static constexpr size_t kSlots = 2 * kCapacity;  // a power of two
  static constexpr size_t kMask = kSlots - 1;

  // Frees slot `i`, moving back the lines after it that would no longer be
  // reached from their own slot.
  void Remove(size_t i) {
    ShapedLine* gone = slots_[i].line;
    slots_[i] = {};
    for (size_t j = (i + 1) & kMask; slots_[j].line; j = (j + 1) & kMask) {
      const size_t home = slots_[j].hash & kMask;
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      slots_[j] = {};
      i = j;
    }
    if (last_ == gone) last_ = nullptr;
    const size_t at = gone->cacheOwner;
    ShapedPtr held = std::move(lines_[at]);
    if (at + 1 != lines_.size()) {
      lines_[at] = std::move(lines_.back());
      lines_[at]->cacheOwner = at;
    }
    lines_.pop_back();
    // A layout held by nobody else is kept to be made into the next new
    // layout: making and freeing a layout costs about as much as laying
    // out a short text.
    PangoLayout*& layout = held->layout;
    if (!spare_ && layout && held.use_count() == 1 && G_OBJECT(layout)->ref_count == 1)
      spare_ = std::exchange(layout, nullptr);
  }
  // Past the capacity the least recently used eighth goes at once.
  void Evict() {
    std::vector<std::uint64_t> stamps;
    stamps.reserve(lines_.size());
    for (const ShapedPtr& l : lines_) stamps.push_back(l->cacheUsed);
    auto cut = stamps.begin() + static_cast<std::ptrdiff_t>(stamps.size() / 8);
    std::nth_element(stamps.begin(), cut, stamps.end());
    const std::uint64_t oldest = *cut;
    std::vector<ShapedLine*> old;
    for (const ShapedPtr& l : lines_)
      if (l->cacheUsed < oldest) old.push_back(l.get());
    for (ShapedLine* l : old) {
      size_t i = l->cacheHash & kMask;
      while (slots_[i].line != l) i = (i + 1) & kMask;
      Remove(i);
    }
  }

  PangoLayout* spare_ = nullptr;
  std::uint64_t clock_ = 0;
  std::vector<Slot> slots_;
  std::vector<ShapedPtr> lines_;  // the lines held, in no order
  ShapedLine* last_ = nullptr;
};

LayoutCache& Layouts() {
  static LayoutCache c;
  return c;
}

PangoLayout* NewLayout(HDC dc, const TextFont& tf, const TextLine& line);

// Characters whose glyphs stand side by side as shaped, left to right:
// printable Latin, general punctuation, and the CJK and full-width blocks.
// Marks, right-to-left scripts, controls and the like take the layout.
bool PlainChar(std::uint32_t c) {
  return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x2FF) || (c >= 0x2010 && c <= 0x2027) ||
         (c >= 0x2030 && c <= 0x205E) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF);
}

bool PlainText(const String& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int n = Utf8Len(c);
    if (i + static_cast<size_t>(n) > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (int k = 1; k < n; ++k) {
      auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if (!PlainChar(cp)) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

// A layout line moves a run in another font or script up or down from the
// baseline of its first run by an amount that depends on the two fonts and
// their scripts and languages only. The amounts are learnt from the layouts
// of the first texts that pair them.
struct RunKind {
  PangoFont* font;
  int script;
  PangoLanguage* language;
  auto operator<=>(const RunKind&) const = default;
};
RunKind KindOf(const PangoAnalysis& a) { return {a.font, static_cast<int>(a.script), a.language}; }

std::map<std::pair<RunKind, RunKind>, int>& RunShifts() {
  static std::map<std::pair<RunKind, RunKind>, int> shifts;  // holds a reference to each font in it
  return shifts;
}

void RememberShift(const RunKind& first, const RunKind& run, int yOffset) {
  auto [it, added] = RunShifts().emplace(std::make_pair(first, run), yOffset);
  if (added) {
    g_object_ref(first.font);
    g_object_ref(run.font);
  }
}

// Itemizes and shapes a plain text in the face, as a layout does for a
// single line, keeping only the glyph runs. False (and nothing kept) when
// the line is one the runs cannot draw as its layout would: then `out`
// holds the layout.
bool ShapeRuns(HDC dc, const TextFont& tf, ShapedLine& out) {
  const String& text = out.line.text;
  const int len = static_cast<int>(text.size());
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(tf.face->desc));
  GList* items = pango_itemize_with_base_dir(TextContext(), PANGO_DIRECTION_LTR, text.data(), 0, len, attrs, nullptr);
  pango_attr_list_unref(attrs);
  const PangoShapeFlags flags =
      pango_context_get_round_glyph_positions(TextContext()) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
  std::vector<RunKind> kinds;
  int width = 0;
  for (GList* i = items; i; i = i->next) {
    auto* item = static_cast<PangoItem*>(i->data);
    PangoGlyphString* glyphs = pango_glyph_string_new();
    pango_shape_with_flags(text.data() + item->offset, item->length, text.data(), len, &item->analysis, glyphs, flags);
    width += pango_glyph_string_get_width(glyphs);
    out.runs.push_back({PANGO_FONT(g_object_ref(item->analysis.font)), glyphs, 0});
    kinds.push_back(KindOf(item->analysis));
    pango_item_free(item);
  }
  g_list_free(items);
  out.width = PANGO_PIXELS_CEIL(width);
  // Runs after the first: their shifts, learnt from this line's layout the
  // first time a pair is met.
  bool unknown = false;
  for (size_t i = 1; i < kinds.size(); ++i)
    if (kinds[i] != kinds[0] && !RunShifts().count({kinds[0], kinds[i]})) unknown = true;
  bool drawable = true;
  if (unknown) {
    out.layout = NewLayout(dc, tf, out.line);
    PangoLayoutLine* line = pango_layout_get_line_readonly(out.layout, 0);
    size_t n = 0;
    for (GSList* r = line ? line->runs : nullptr; r; r = r->next, ++n) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      if (n >= kinds.size() || KindOf(run->item->analysis) != kinds[n] || run->start_x_offset || run->end_x_offset ||
          run->glyphs->num_glyphs != out.runs[n].glyphs->num_glyphs) {
        drawable = false;
        break;
      }
      if (n > 0) RememberShift(kinds[0], kinds[n], run->y_offset);
    }
    drawable = drawable && n == kinds.size();
  }
  for (size_t i = 1; i < kinds.size() && drawable; ++i) {
    if (kinds[i] == kinds[0]) continue;
    int shift = RunShifts().at({kinds[0], kinds[i]});
    // Drawn from a point held to 1/256 pixel: a shift that rounds to a
    // pixel differently there is left to the layout.
    double frac = std::abs(shift / static_cast<double>(PANGO_SCALE)) - std::floor(std::abs(shift) / PANGO_SCALE);
    if (std::abs(frac - 0.5) < 1.0 / 64) drawable = false;
    out.runs[i].yOffset = shift;
  }
  for (const GlyphRun& r : out.runs)
    for (int g = 0; g < r.glyphs->num_glyphs && drawable; ++g)
      if (r.glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) drawable = false;
  if (!drawable) {
    for (GlyphRun& r : out.runs) {
      g_object_unref(r.font);
      pango_glyph_string_free(r.glyphs);
    }
    out.runs.clear();
    if (!out.layout) out.layout = NewLayout(dc, tf, out.line);
    out.width = -1;
  }
  return drawable;
}

// A line of text, from the cache when the same text was laid out before in
// the same font.
ShapedPtr MakeLine(HDC dc, const TextFont& tf, const TextLine& line) {
  const bool plain = line.underline < 0 && !dc->st.charExtra && !(dc->st.breakExtra && dc->st.breakCount > 0) &&
                     !tf.font->lf.lfUnderline && !tf.font->lf.lfStrikeOut && !line.text.empty() &&
                     line.text.size() <= 256 && PlainText(line.text);
  auto make = [&] {
    auto l = std::make_shared<ShapedLine>();
    l->line = line;
    if (!plain || !ShapeRuns(dc, tf, *l)) {
      if (!l->layout) l->layout = NewLayout(dc, tf, line);
    }
    return l;
  };
  if (line.text.size() > 256) return make();
  LayoutKey k{tf.face->id, line.text, line.underline, line.underlineLen, dc->st.charExtra,
              dc->st.breakCount > 0 ? dc->st.breakExtra : 0, dc->st.breakCount,
              tf.font->lf.lfUnderline != 0, tf.font->lf.lfStrikeOut != 0};
  if (ShapedPtr l = Layouts().Find(k)) return l;
  ShapedPtr l = make();
  Layouts().Add(k, l);
  return l;
}

// The layout of a line (made the first time a line of glyph runs is asked
// for one: carets, and printing pages, which take the text with the glyphs).
PangoLayout* LayoutOf(HDC dc, const TextFont& tf, ShapedLine& l) {
  if (!l.layout) l.layout = NewLayout(dc, tf, l.line);
  return l.layout;
}

PangoLayout* NewLayout(HDC dc, const TextFont& tf, const TextLine& line) {
  // A spare layout was only ever given a font, a text and attributes, as
  // below; each is set again.
  PangoLayout* l = Layouts().TakeSpare();
  const bool reused = l != nullptr;
  if (!reused) l = pango_layout_new(TextContext());
  pango_layout_set_font_description(l, tf.face->desc);
  pango_layout_set_text(l, line.text.data(), static_cast<int>(line.text.size()));
  PangoAttrList* attrs = nullptr;
  auto add = [&](PangoAttribute* a) {
    if (!attrs) attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, a);
  };
  if (tf.font->lf.lfUnderline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (tf.font->lf.lfStrikeOut) add(pango_attr_strikethrough_new(TRUE));
  if (line.underline >= 0) {
    PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    a->start_index = static_cast<guint>(line.underline);
    a->end_index = static_cast<guint>(line.underline + line.underlineLen);
    add(a);
  }
  if (dc->st.charExtra) add(pango_attr_letter_spacing_new(static_cast<int>(dc->st.charExtra * tf.sx * PANGO_SCALE)));
  if (dc->st.breakExtra && dc->st.breakCount > 0) {
    int extra = static_cast<int>(dc->st.breakExtra * tf.sx * PANGO_SCALE / dc->st.breakCount);
    for (size_t i = 0; i < line.text.size(); ++i)
      if (line.text[i] == ' ') {
        PangoAttribute* a = pango_attr_letter_spacing_new(extra);
        a->start_index = static_cast<guint>(i);
        a->end_index = static_cast<guint>(i + 1);
        add(a);
      }
  }
  if (attrs) {
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
  } else if (reused) {
    pango_layout_set_attributes(l, nullptr);
  }
  return l;
}

// A line is not changed once made (cached ones are shared), so its width is
// worked out once and kept with it.
int LineWidth(ShapedLine& l) {
  if (l.width < 0) {
    int w = 0, h = 0;
    pango_layout_get_size(l.layout, &w, &h);
    l.width = PANGO_PIXELS_CEIL(w);
  }
  return l.width;
}

// Width in device pixels.
int Measure(HDC dc, const TextFont& tf, const String& s) {
  if (s.empty()) return 0;
  return LineWidth(*MakeLine(dc, tf, TextLine{s}));
}

// Draws laid-out lines onto the DC's pixels, clipped to `clipRect` (surface
// coordinates) when given. (x, y) is the top-left of the first line's cell.
struct Placed {
  ShapedPtr line;
  double x, y;  // top-left of the cell, surface pixels
};

// Draws a line's glyphs on a context whose origin is the top-left of the
// line's cell.
void ShowLine(cairo_t* cr, HDC dc, const TextFont& tf, ShapedLine& l, bool vector) {
  if (!l.runs.empty() && !vector) {
    // Runs side by side from the baseline's start, as a layout line draws
    // them (their widths are whole pixels).
    double x = 0;
    for (const GlyphRun& r : l.runs) {
      cairo_move_to(cr, x, tf.face->ascent - r.yOffset / static_cast<double>(PANGO_SCALE));
      pango_cairo_show_glyph_string(cr, r.font, r.glyphs);
      x += pango_glyph_string_get_width(r.glyphs) / static_cast<double>(PANGO_SCALE);
    }
  } else if (PangoLayoutLine* line = pango_layout_get_line_readonly(LayoutOf(dc, tf, l), 0)) {
    cairo_move_to(cr, 0, tf.face->ascent);
    pango_cairo_show_layout_line(cr, line);
  }
}

// The ink of a line of glyph runs relative to its cell, exactly, in
// pixels; false when nothing is inked.
bool RunsInk(const TextFont& tf, const ShapedLine& l, double& left, double& top, double& right, double& bottom) {
  double x = 0;
  bool any = false;
  for (const GlyphRun& r : l.runs) {
    PangoRectangle ink;
    pango_glyph_string_extents(r.glyphs, r.font, &ink, nullptr);
    if (ink.width > 0 && ink.height > 0) {
      double l0 = x + ink.x / static_cast<double>(PANGO_SCALE), r0 = l0 + ink.width / static_cast<double>(PANGO_SCALE);
      double base = tf.face->ascent - r.yOffset / static_cast<double>(PANGO_SCALE);
      double t0 = base + ink.y / static_cast<double>(PANGO_SCALE), b0 = t0 + ink.height / static_cast<double>(PANGO_SCALE);
      if (!any) left = l0, top = t0, right = r0, bottom = b0;
      left = std::min(left, l0), top = std::min(top, t0), right = std::max(right, r0), bottom = std::max(bottom, b0);
      any = true;
    }
    x += pango_glyph_string_get_width(r.glyphs) / static_cast<double>(PANGO_SCALE);
  }
  return any;
}

// The same with a pixel to spare on every side; empty when nothing is inked.
const RECT& InkOf(const TextFont& tf, ShapedLine& l) {
  if (l.inkKnown) return l.ink;
  double left = 0, top = 0, right = 0, bottom = 0;
  if (RunsInk(tf, l, left, top, right, bottom))
    l.ink = {static_cast<LONG>(std::floor(left)) - 1, static_cast<LONG>(std::floor(top)) - 1,
             static_cast<LONG>(std::ceil(right)) + 1, static_cast<LONG>(std::ceil(bottom)) + 1};
  l.inkKnown = true;
  return l.ink;
}

// Pictures of drawn lines. Lists, grids and trees draw the same labels in
// the same colours on the same plain background on every repaint; drawing a
// line's glyphs there gives the same pixels each time, so the pixels its ink
// box ends up with are kept and copied the next time the line is drawn on
// that background. A picture is taken on a scratch surface of the
// background colour and compared with what the glyphs really drew the first
// time it is used; one that differs is never used. A picture belongs to the
// one laid-out line it was taken of. Only lines of glyph runs
// at whole pixels on 24-bit surfaces are kept; anything else, and any
// background that is not one colour under the whole ink box, is drawn. The
// picture is taken the second time a line is drawn on a background, so that
// texts drawn once cost no more than they did.
struct PictureKey {
  std::uint64_t line;  // the serial of the line
  COLORREF color;
  std::uint32_t background;
  bool operator==(const PictureKey&) const = default;
};
struct PictureKeyHash {
  size_t operator()(const PictureKey& k) const {
    return (k.line * 0x9E3779B97F4A7C15ull) ^ (static_cast<size_t>(k.color) << 21) ^ (static_cast<size_t>(k.background) << 3);
  }
};
struct Picture {
  enum State { kSeen, kUnchecked, kChecked, kUnusable } state = kUnchecked;
  RECT box{};  // the ink box, relative to the cell
  // One block, read front to back as the picture is copied (a tree's worth
  // of pictures does not stay in the processor's caches, and each block
  // fetched costs a wait): the palette ([0] is the background); each row's
  // columns from the first to past the last not [0]; the box-sized indices
  // into the palette, row by row.
  std::unique_ptr<std::uint32_t[]> block;
  int colours = 0, rows = 0, columns = 0;
  const std::uint32_t* Palette() const { return block.get(); }
  const std::int32_t* Ink() const { return reinterpret_cast<const std::int32_t*>(block.get() + colours); }
  const std::uint8_t* Index() const { return reinterpret_cast<const std::uint8_t*>(block.get() + colours + 2 * rows); }
  size_t Bytes() const {
    return sizeof(Picture) + (static_cast<size_t>(colours) + 2 * static_cast<size_t>(rows)) * 4 +
           static_cast<size_t>(rows) * static_cast<size_t>(columns);
  }
};

class PictureCache {
 public:
  Picture* Find(const PictureKey& k) {
    auto it = map_.find(k);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }
  Picture* Add(const PictureKey& k, Picture p) {
    bytes_ += p.Bytes() + sizeof(PictureKey) * 3;
    order_.emplace_front(k, std::move(p));
    map_[k] = order_.begin();
    while (bytes_ > kBudget && order_.size() > 1) {
      auto& last = order_.back();
      bytes_ -= last.second.Bytes() + sizeof(PictureKey) * 3;
      map_.erase(last.first);
      order_.pop_back();
      ++drops_;
    }
    return &order_.front().second;
  }
  // How many pictures were dropped so far: a picture found before is still
  // kept while this stays the same.
  std::uint64_t Drops() const { return drops_; }

 private:
  static constexpr size_t kBudget = 32u << 20;  // a tree of tens of thousands of labels
  size_t bytes_ = 0;
  std::uint64_t drops_ = 0;
  std::list<std::pair<PictureKey, Picture>> order_;
  std::unordered_map<PictureKey, std::list<std::pair<PictureKey, Picture>>::iterator, PictureKeyHash> map_;
};

PictureCache& Pictures() {
  static PictureCache c;
  return c;
}

// Asks the processor for the picture a line was last drawn from while the
// drawing works out where it goes: a tree's pictures do not stay in the
// caches, and a label waiting for its picture row by row waits longest.
// Only an address is touched; a stale one costs nothing but the fetch.
void PrefetchPicture(const ShapedLine& l) {
  if (!l.pictureBlock || l.pictureDrops != Pictures().Drops()) return;
  __builtin_prefetch(l.picture);
  const char* p = static_cast<const char*>(l.pictureBlock);
  for (size_t at = 0; at < l.pictureBytes; at += 64) __builtin_prefetch(p + at);
}

// Takes the picture of a line drawn in `color` on `background`. The glyphs
// are drawn with a band of spare pixels round the ink box; a line that
// changes any of them has no usable picture.
Picture TakePicture(HDC dc, const TextFont& tf, ShapedLine& l, COLORREF color, std::uint32_t background) {
  constexpr int kSpare = 4;
  Picture pic;
  pic.box = InkOf(tf, l);
  RECT area = pic.box;
  InflateRect(&area, kSpare, kSpare);
  const int w = area.right - area.left, h = area.bottom - area.top;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    pic.state = Picture::kUnusable;
    return pic;
  }
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < h; ++y) std::fill(px + y * stride, px + y * stride + w, background);
  cairo_surface_mark_dirty(s);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_translate(cr, -area.left, -area.top);
  ShowLine(cr, dc, tf, l, false);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  for (int y = 0; y < h && pic.state != Picture::kUnusable; ++y)
    for (int x = 0; x < w; ++x) {
      const bool band = y < kSpare || y >= h - kSpare || x < kSpare || x >= w - kSpare;
      if (band && px[y * stride + x] != background) {
        pic.state = Picture::kUnusable;
        break;
      }
    }
  const int iw = w - 2 * kSpare, ih = h - 2 * kSpare;
  std::vector<std::uint32_t> palette{background};
  std::vector<std::uint8_t> index(static_cast<size_t>(iw) * static_cast<size_t>(ih));
  // Colours to palette places: an open table twice the palette's size.
  constexpr unsigned kSlots = 512;
  std::uint32_t slotColor[kSlots];
  int slotPlace[kSlots];
  std::fill(slotPlace, slotPlace + kSlots, -1);
  auto place = [&](std::uint32_t v) -> int {
    unsigned i = (v * 2654435761u) >> 23;
    while (slotPlace[i] >= 0 && slotColor[i] != v) i = (i + 1) % kSlots;
    if (slotPlace[i] < 0) {
      if (palette.size() == 256) return -1;
      slotColor[i] = v;
      slotPlace[i] = static_cast<int>(palette.size());
      palette.push_back(v);
    }
    return slotPlace[i];
  };
  place(background);
  for (int y = 0; y < ih && pic.state != Picture::kUnusable; ++y)
    for (int x = 0; x < iw; ++x) {
      const int at = place(px[(y + kSpare) * stride + x + kSpare]);
      if (at < 0) {
        pic.state = Picture::kUnusable;
        break;
      }
      index[static_cast<size_t>(y) * iw + x] = static_cast<std::uint8_t>(at);
    }
  cairo_surface_destroy(s);
  if (pic.state == Picture::kUnusable) return pic;
  pic.colours = static_cast<int>(palette.size());
  pic.rows = ih;
  pic.columns = iw;
  const size_t words = palette.size() + 2 * static_cast<size_t>(ih) + (index.size() + 3) / 4;
  pic.block = std::make_unique<std::uint32_t[]>(words);
  std::copy(palette.begin(), palette.end(), pic.block.get());
  auto* ink = reinterpret_cast<std::int32_t*>(pic.block.get() + palette.size());
  for (int y = 0; y < ih; ++y) {
    const std::uint8_t* row = index.data() + static_cast<size_t>(y) * iw;
    int lo = 0, hi = iw;
    while (lo < hi && !row[lo]) ++lo;
    while (hi > lo && !row[hi - 1]) --hi;
    ink[2 * y] = lo;
    ink[2 * y + 1] = hi;
  }
  std::memcpy(pic.block.get() + palette.size() + 2 * static_cast<size_t>(ih), index.data(), index.size());
  return pic;
}

// The parts of a rectangle (surface pixels) that show through the clip.
void VisibleParts(const Target& t, const std::vector<RECT>& shown, const RECT& r, std::vector<RECT>& parts) {
  parts.clear();
  RECT inSurface{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, t.width),
                 std::min<LONG>(r.bottom, t.height)};
  for (const RECT& c : shown) {
    RECT part;
    if (IntersectRect(&part, &inSurface, &c)) parts.push_back(part);
  }
}

// Whether `n` pixels from `px` on are all `v`.
bool AllPixelsAre(const std::uint32_t* px, int n, std::uint32_t v) {
  int x = 0;
#ifdef __SSE2__
  const __m128i want = _mm_set1_epi32(static_cast<int>(v));
  for (; x + 4 <= n; x += 4) {
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(got, want)) != 0xFFFF) return false;
  }
#endif
  for (; x < n; ++x)
    if (px[x] != v) return false;
  return true;
}

// What drawing a line from its picture came to.
enum class FromPicture { kDrawn, kDraw, kDrawAndCheck };

FromPicture DrawFromPicture(HDC dc, const Target& t, const TextFont& tf, ShapedLine& l, int x0, int y0, COLORREF color,
                            const std::vector<RECT>& shown, std::vector<RECT>& parts, Picture** checkLater) {
  const RECT& ink = InkOf(tf, l);
  if (IsRectEmpty(&ink)) return FromPicture::kDraw;
  RECT r = ink;
  OffsetRect(&r, x0, y0);
  // Glyph positions are rounded to pixels; on the picture's scratch surface
  // they are positive, and they round the same here only where they are too.
  if (x0 < 0 || y0 < 0 || r.left < 0 || r.top < 0) return FromPicture::kDraw;
  VisibleParts(t, shown, r, parts);
  if (parts.empty()) return FromPicture::kDrawn;  // nothing of it shows
  const std::uint32_t background = t.px[parts[0].top * t.stride + parts[0].left];
  for (const RECT& p : parts)
    for (int y = p.top; y < p.bottom; ++y)
      if (!AllPixelsAre(t.px + y * t.stride + p.left, p.right - p.left, background)) return FromPicture::kDraw;
  PictureKey key{l.serial, color, background};
  Picture* pic = nullptr;
  if (l.picture && l.pictureColor == color && l.pictureBackground == background && l.pictureDrops == Pictures().Drops()) {
    pic = l.picture;
  } else if ((pic = Pictures().Find(key))) {
    l.picture = pic;
    l.pictureColor = color;
    l.pictureBackground = background;
    l.pictureDrops = Pictures().Drops();
  }
  if (!pic) {
    Picture seen;
    seen.state = Picture::kSeen;
    Pictures().Add(key, std::move(seen));
    return FromPicture::kDraw;
  }
  if (pic->state == Picture::kSeen) *pic = TakePicture(dc, tf, l, color, background);
  if (pic->state == Picture::kUnusable) return FromPicture::kDraw;
  if (pic->state == Picture::kUnchecked) {
    *checkLater = pic;
    return FromPicture::kDrawAndCheck;
  }
  const int w = pic->box.right - pic->box.left;
  l.pictureBlock = pic->block.get();
  l.pictureBytes = pic->Bytes() - sizeof(Picture);
  const std::uint32_t* palette = pic->Palette();
  const std::int32_t* inks = pic->Ink();
  const std::uint8_t* indices = pic->Index();
  for (const RECT& p : parts)
    for (int y = p.top; y < p.bottom; ++y) {
      const int lo = inks[2 * (y - r.top)], hi = inks[2 * (y - r.top) + 1];
      std::uint32_t* row = t.px + y * t.stride;
      const std::uint8_t* index = indices + static_cast<size_t>(y - r.top) * w - r.left;
      const int from = std::max<int>(p.left, r.left + lo), to = std::min<int>(p.right, r.left + hi);
      // Four at a time, passing over four of the background at once ([0] is
      // what is there already).
      int x = from;
      for (; x + 4 <= to; x += 4) {
        std::uint32_t four;
        std::memcpy(&four, index + x, sizeof four);
        if (!four) continue;
        row[x] = palette[index[x]];
        row[x + 1] = palette[index[x + 1]];
        row[x + 2] = palette[index[x + 2]];
        row[x + 3] = palette[index[x + 3]];
      }
      for (; x < to; ++x) row[x] = palette[index[x]];
    }
  return FromPicture::kDrawn;
}

// After a line was drawn for the first time over its picture's background:
// whether the glyphs drew what the picture holds.
bool SameAsPicture(const Target& t, const Picture& pic, int x0, int y0, const std::vector<RECT>& parts) {
  const int w = pic.box.right - pic.box.left;
  for (const RECT& p : parts)
    for (int y = p.top; y < p.bottom; ++y) {
      const std::uint32_t* row = t.px + y * t.stride;
      const std::uint8_t* index = pic.Index() + static_cast<size_t>(y - y0 - pic.box.top) * w - (x0 + pic.box.left);
      for (int x = p.left; x < p.right; ++x)
        if (row[x] != pic.Palette()[index[x]]) return false;
    }
  return true;
}

// Whether the ink of every line, placed, lies inside `r` (surface pixels).
// Lines of glyph runs know their ink; others ask their layout.
bool InkInside(HDC dc, const TextFont& tf, const std::vector<Placed>& lines, const RECT& r) {
  if (tf.font->lf.lfEscapement != 0) return false;
  for (const Placed& p : lines) {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool inked = false;
    if (!p.line->runs.empty()) {
      inked = RunsInk(tf, *p.line, left, top, right, bottom);
    } else if (PangoLayoutLine* line = pango_layout_get_line_readonly(LayoutOf(dc, tf, *p.line), 0)) {
      PangoRectangle ink;
      pango_layout_line_get_extents(line, &ink, nullptr);
      inked = ink.width > 0 && ink.height > 0;
      const double unit = PANGO_SCALE;
      left = ink.x / unit, top = tf.face->ascent + ink.y / unit;
      right = (ink.x + ink.width) / unit, bottom = tf.face->ascent + (ink.y + ink.height) / unit;
    }
    // A glyph's bearing may reach into the device pixel around the
    // rectangle (the left stroke of many a Chinese character does), as it
    // would with the clip.
    if (inked && (p.x + left < r.left - 1 || p.y + top < r.top - 1 || p.x + right > r.right + 1 ||
                  p.y + bottom > r.bottom + 1))
      return false;
  }
  return true;
}

void Render(HDC dc, const TextFont& tf, const std::vector<Placed>& lines, const RECT* clipRect, const RECT* opaque,
            COLORREF opaqueColor) {
  Target t;
  if (!BeginDraw(dc, &t)) return;
  const auto& clip = EffectiveClip(dc);
  RECT touched{};
  if (opaque) {
    FillRectPx(t, clip, *opaque, ColorPaint(opaqueColor), R2_COPYPEN);
    touched = *opaque;
  }
  // Kept from one call to the next (labels are drawn one by one, many a
  // paint); text drawing never draws text again inside.
  thread_local std::vector<RECT> shown;
  thread_local std::vector<RECT> parts;
  shown.clear();
  for (const RECT& c : clip) {
    RECT r = c;
    if (clipRect && !IntersectRect(&r, &c, clipRect)) continue;
    shown.push_back(r);
  }
  COLORREF col = ResolveColor(dc->st.textColor);
  double angle = tf.font->lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
  const bool pictures = !t.vector && !t.mono && angle == 0 && t.px &&
                        cairo_image_surface_get_format(t.surface) == CAIRO_FORMAT_RGB24;
  // The context is made when a line is drawn with glyphs (a printing page
  // takes the glyphs themselves, so the text stays text).
  cairo_t* cr = nullptr;
  bool pixelsAhead = false;  // the context drew since the pixels were last read
  for (const Placed& p : lines) {
    const int w = LineWidth(*p.line);
    FromPicture how = FromPicture::kDraw;
    Picture* check = nullptr;
    const bool whole = p.x == std::floor(p.x) && p.y == std::floor(p.y) && std::abs(p.x) < 1e6 && std::abs(p.y) < 1e6;
    if (pictures && whole && !p.line->runs.empty()) {
      if (pixelsAhead) {
        cairo_surface_flush(t.surface);
        pixelsAhead = false;
      }
      how = DrawFromPicture(dc, t, tf, *p.line, static_cast<int>(p.x), static_cast<int>(p.y), col, shown, parts, &check);
      if (how == FromPicture::kDrawn) cairo_surface_mark_dirty(t.surface);
    }
    if (how != FromPicture::kDrawn) {
      if (!cr) {
        // On a page every clip is one more path in the document: lines whose
        // ink lies inside the rectangle are drawn under the DC's clip alone,
        // which cuts them the same.
        cr = !t.vector                                         ? cairo_create(t.surface)
             : clipRect && InkInside(dc, tf, lines, *clipRect) ? VectorContext(t, clip)
                                                               : VectorContext(t, shown);
        if (!t.vector) {
          for (const RECT& r : shown) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
          cairo_clip(cr);
        }
        cairo_set_source_rgb(cr, GetRValue(col) / 255.0, GetGValue(col) / 255.0, GetBValue(col) / 255.0);
      }
      cairo_save(cr);
      cairo_translate(cr, p.x, p.y);
      if (angle != 0) cairo_rotate(cr, -angle);
      ShowLine(cr, dc, tf, *p.line, t.vector);
      cairo_restore(cr);
      pixelsAhead = true;
      if (how == FromPicture::kDrawAndCheck) {
        cairo_surface_flush(t.surface);
        pixelsAhead = false;
        check->state = SameAsPicture(t, *check, static_cast<int>(p.x), static_cast<int>(p.y), parts)
                           ? Picture::kChecked
                           : Picture::kUnusable;
      }
    }
    RECT box{static_cast<LONG>(p.x) - 1, static_cast<LONG>(p.y) - 1, static_cast<LONG>(p.x) + w + 2,
             static_cast<LONG>(p.y) + tf.face->height + 2};
    if (how == FromPicture::kDrawn && !IsRectEmpty(&InkOf(tf, *p.line))) {
      // The picture's ink box may reach past the cell.
      RECT ink = InkOf(tf, *p.line), u;
      OffsetRect(&ink, static_cast<int>(p.x), static_cast<int>(p.y));
      UnionRect(&u, &box, &ink);
      box = u;
    }
    if (angle != 0) {
      int r = std::max(w, tf.face->height) + 2;
      box = {static_cast<LONG>(p.x) - r, static_cast<LONG>(p.y) - r, static_cast<LONG>(p.x) + r, static_cast<LONG>(p.y) + r};
    }
    RECT u;
    UnionRect(&u, &touched, &box);
    touched = u;
  }
  if (cr) cairo_destroy(cr);
  if (!t.vector) cairo_surface_flush(t.surface);
  if (clipRect) {
    RECT c;
    IntersectRect(&c, &touched, clipRect);
    if (!opaque) touched = c;
  }
  EndDraw(dc, t, touched);
}

String TakeText(const char* text, int count) {
  if (!text) return {};
  if (count < 0) return String(text);
  return String(text, static_cast<size_t>(count));
}

// Strips "&" mnemonics: "&&" is a literal "&", "&x" underlines x.
TextLine Prefix(const String& s, bool noPrefix, bool hidePrefix) {
  TextLine out;
  if (noPrefix) {
    out.text = s;
    return out;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      if (s[i + 1] == '&') {
        out.text += '&';
        ++i;
        continue;
      }
      if (!hidePrefix) {
        out.underline = static_cast<int>(out.text.size());
        out.underlineLen = Utf8Len(static_cast<unsigned char>(s[i + 1]));
      }
      continue;
    }
    if (s[i] == '&') continue;  // a trailing "&" shows nothing
    out.text += s[i];
  }
  return out;
}

// Expands tabs to stops every `tabPx` device pixels from the line start.
TextLine ExpandTabs(HDC dc, const TextFont& tf, const TextLine& line, int tabPx) {
  if (line.text.find('\t') == String::npos || tabPx <= 0) return line;
  TextLine out;
  String cur;
  int spaceW = std::max(1, Measure(dc, tf, " "));
  for (size_t i = 0; i < line.text.size(); ++i) {
    if (static_cast<int>(i) == line.underline) {
      out.underline = static_cast<int>(cur.size());
      out.underlineLen = line.underlineLen;
    }
    if (line.text[i] == '\t') {
      int w = Measure(dc, tf, cur);
      int next = (w / tabPx + 1) * tabPx;
      int spaces = std::max(1, (next - w + spaceW / 2) / spaceW);
      cur.append(static_cast<size_t>(spaces), ' ');
    } else {
      cur += line.text[i];
    }
  }
  out.text = cur;
  return out;
}

// The longest start of `s` that fits `maxW` with "..." after it.
TextLine EndEllipsis(HDC dc, const TextFont& tf, const TextLine& line, int maxW) {
  if (Measure(dc, tf, line.text) <= maxW) return line;
  std::vector<size_t> cuts{0};
  for (size_t i = 0; i < line.text.size(); i += Utf8Len(static_cast<unsigned char>(line.text[i]))) cuts.push_back(i);
  cuts.push_back(line.text.size());
  size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits; search the largest
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    if (Measure(dc, tf, line.text.substr(0, cuts[mid]) + "...") <= maxW) lo = mid;
    else hi = mid - 1;
  }
  TextLine out;
  out.text = line.text.substr(0, cuts[lo]) + "...";
  if (line.underline >= 0 && line.underline < static_cast<int>(cuts[lo])) {
    out.underline = line.underline;
    out.underlineLen = line.underlineLen;
  }
  if (Measure(dc, tf, out.text) > maxW) {
    // Not even the dots fit: as many dots as fit.
    out.text = "...";
    while (!out.text.empty() && Measure(dc, tf, out.text) > maxW) out.text.pop_back();
    out.underline = -1;
  }
  return out;
}

// Keeps the last path component whole and shortens the front.
TextLine PathEllipsis(HDC dc, const TextFont& tf, const TextLine& line, int maxW) {
  if (Measure(dc, tf, line.text) <= maxW) return line;
  size_t slash = line.text.find_last_of("/\\");
  if (slash == String::npos) return EndEllipsis(dc, tf, line, maxW);
  String tail = line.text.substr(slash);
  String head = line.text.substr(0, slash);
  std::vector<size_t> cuts{0};
  for (size_t i = 0; i < head.size(); i += Utf8Len(static_cast<unsigned char>(head[i]))) cuts.push_back(i);
  for (size_t k = cuts.size(); k-- > 0;) {
    String s = head.substr(0, cuts[k]) + "..." + tail;
    if (Measure(dc, tf, s) <= maxW || k == 0) return EndEllipsis(dc, tf, TextLine{s}, maxW);
  }
  return EndEllipsis(dc, tf, TextLine{"..." + tail}, maxW);
}

// Word-wraps one paragraph into lines no wider than maxW where words allow.
std::vector<TextLine> WrapNew(HDC dc, const TextFont& tf, const TextLine& para, int maxW, bool breakWords);

// Word-wrapped paragraphs of recent calls: buttons and labels wrap the same
// captions to the same widths on every repaint.
struct WrapKey {
  LayoutKey line;
  int maxW;
  bool breakWords;
  bool operator==(const WrapKey&) const = default;
};
struct WrapKeyHash {
  size_t operator()(const WrapKey& k) const {
    return LayoutKeyHash()(k.line) ^ (static_cast<size_t>(k.maxW) << 3) ^ static_cast<size_t>(k.breakWords);
  }
};

// Whether a text offers no place to break a line at a word: a line of it
// too wide for its width overflows whole (codes and numbers in a narrow
// column).
bool Unbreakable(const String& text) {
  const int chars = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  if (chars <= 1) return true;
  thread_local std::vector<PangoLogAttr> attrs;
  attrs.resize(static_cast<size_t>(chars) + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_from_string("zh-cn"), attrs.data(),
                      chars + 1);
  for (int i = 1; i < chars; ++i)
    if (attrs[static_cast<size_t>(i)].is_line_break) return false;
  return true;
}

std::vector<TextLine> Wrap(HDC dc, const TextFont& tf, const TextLine& para, int maxW, bool breakWords) {
  // A paragraph no wider than the width stays one line, as the wrap leaves
  // it; its shaped line is what draws it anyway, so this costs no shaping
  // (a printed list wraps every cell of every row this way).
  if (LineWidth(*MakeLine(dc, tf, para)) <= maxW || (!breakWords && Unbreakable(para.text))) return {para};
  static std::unordered_map<WrapKey, std::vector<TextLine>, WrapKeyHash> wrapped;
  // Spacing set on the DC scales with the DC: such texts are wrapped afresh.
  if (para.text.size() > 256 || dc->st.charExtra || (dc->st.breakExtra && dc->st.breakCount > 0))
    return WrapNew(dc, tf, para, maxW, breakWords);
  WrapKey k{{tf.face->id, para.text, para.underline, para.underlineLen, dc->st.charExtra,
             dc->st.breakCount > 0 ? dc->st.breakExtra : 0, dc->st.breakCount, tf.font->lf.lfUnderline != 0,
             tf.font->lf.lfStrikeOut != 0},
            maxW,
            breakWords};
  if (auto it = wrapped.find(k); it != wrapped.end()) return it->second;
  // Kept small: forgotten all at once when full.
  if (wrapped.size() >= 1024) wrapped.clear();
  return wrapped.emplace(std::move(k), WrapNew(dc, tf, para, maxW, breakWords)).first->second;
}

std::vector<TextLine> WrapNew(HDC dc, const TextFont& tf, const TextLine& para, int maxW, bool breakWords) {
  std::vector<TextLine> out;
  PangoLayout* l = NewLayout(dc, tf, para);
  pango_layout_set_width(l, std::max(maxW, 1) * PANGO_SCALE);
  pango_layout_set_wrap(l, breakWords ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
  int n = pango_layout_get_line_count(l);
  for (int i = 0; i < n; ++i) {
    PangoLayoutLine* pl = pango_layout_get_line_readonly(l, i);
    TextLine tl;
    tl.text = para.text.substr(static_cast<size_t>(pl->start_index), static_cast<size_t>(pl->length));
    // Spaces at a break are not drawn.
    while (!tl.text.empty() && tl.text.back() == ' ' && i + 1 < n) tl.text.pop_back();
    if (para.underline >= pl->start_index && para.underline < pl->start_index + pl->length) {
      tl.underline = para.underline - pl->start_index;
      tl.underlineLen = para.underlineLen;
    }
    out.push_back(tl);
  }
  g_object_unref(l);
  if (out.empty()) out.push_back({});
  return out;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc) || !tm) return FALSE;
  TextFont tf = CurrentFont(hdc);
  const FontFace& f = *tf.face;
  auto L = [&](int px) { return static_cast<LONG>(std::lround(px / tf.sy)); };
  auto LX = [&](int px) { return static_cast<LONG>(std::lround(px / tf.sx)); };
  *tm = TEXTMETRIC{};
  tm->tmHeight = L(f.height);
  tm->tmAscent = L(f.ascent);
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = L(f.internalLeading);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = LX(tf.face->AveCharWidth());
  tm->tmMaxCharWidth = LX(tf.face->MaxCharWidth());
  tm->tmWeight = tf.font->lf.lfWeight ? tf.font->lf.lfWeight : FW_NORMAL;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = hdc->dpi;
  tm->tmItalic = tf.font->lf.lfItalic;
  tm->tmUnderlined = tf.font->lf.lfUnderline;
  tm->tmStruckOut = tf.font->lf.lfStrikeOut;
  // The bit named "fixed pitch" is set for variable-pitch fonts.
  tm->tmPitchAndFamily = static_cast<BYTE>((tf.font->mono ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           (tf.font->mono ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = tf.font->lf.lfCharSet == DEFAULT_CHARSET ? GB2312_CHARSET : tf.font->lf.lfCharSet;
  return TRUE;
}

UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRIC* otm) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc)) return 0;
  if (!otm) return sizeof(OUTLINETEXTMETRIC);
  if (size < sizeof(OUTLINETEXTMETRIC)) return 0;
  TextFont tf = CurrentFont(hdc);
  *otm = OUTLINETEXTMETRIC{};
  GetTextMetrics(hdc, &otm->otmTextMetrics);
  const FontFace& f = *tf.face;
  otm->otmAscent = otm->otmTextMetrics.tmAscent;
  otm->otmDescent = -otm->otmTextMetrics.tmDescent;
  otm->otmMacAscent = otm->otmAscent;
  otm->otmMacDescent = otm->otmDescent;
  otm->otmEMSquare = 2048;
  otm->otmsCharSlopeRise = 1;
  otm->otmsCharSlopeRun = tf.font->lf.lfItalic ? 0 : 0;
  if (tf.font->lf.lfItalic) {
    otm->otmsCharSlopeRise = 5;
    otm->otmsCharSlopeRun = 1;
    otm->otmItalicAngle = -120;
  }
  otm->otmsUnderscoreSize = static_cast<int>(std::lround(f.underlineThickness / tf.sy));
  otm->otmsUnderscorePosition = -static_cast<int>(std::lround(f.underlinePos / tf.sy));
  otm->otmsStrikeoutSize = static_cast<UINT>(otm->otmsUnderscoreSize);
  otm->otmsStrikeoutPosition = static_cast<int>(std::lround(f.strikePos / tf.sy));
  otm->otmrcFontBox = {0, otm->otmAscent, otm->otmTextMetrics.tmMaxCharWidth, otm->otmDescent};
  return sizeof(OUTLINETEXTMETRIC);
}

int GetTextFace(HDC hdc, int size, char* face) {
  if (!ValidDC(hdc)) return 0;
  TextFont tf = CurrentFont(hdc);
  const char* name = tf.font->lf.lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int c = std::min(n, size - 1);
  std::memcpy(face, name, static_cast<size_t>(c));
  face[c] = 0;
  return c;
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, LPSIZE size) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc) || !size) return FALSE;
  TextFont tf = CurrentFont(hdc);
  String s = TakeText(text, count);
  int w = Measure(hdc, tf, s);
  size->cx = static_cast<LONG>(std::lround(w / tf.sx));
  size->cy = static_cast<LONG>(std::lround(tf.face->height / tf.sy));
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, int count, LPSIZE size) {
  return GetTextExtentPoint32(hdc, text, count, size);
}

namespace {

// The trailing edge of every character of the first line of a layout, in
// Pango units from the line's start, in one walk over its runs: a character
// ends where its cluster's share of the glyph widths ends, the share split
// evenly among the characters of the cluster, and a character outside the
// line's runs ends at the line's end. Asking Pango for each character in
// turn walks the text from its start every time, which grows with the square
// of the text. False when the line holds what that walk does not cover (a
// right-to-left run, clusters out of order, a character that is no cursor
// position such as a combining mark); the caller then asks Pango.
bool TrailingEdges(PangoLayout* layout, PangoLayoutLine* pl, const String& s, std::vector<std::int64_t>& edges) {
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
  for (int k = 1; k + 1 < attrCount; ++k)
    if (!attrs[k].is_cursor_position) return false;
  std::int64_t total = 0;
  for (GSList* r = pl->runs; r; r = r->next) {
    auto* run = static_cast<PangoGlyphItem*>(r->data);
    if (run->item->analysis.level % 2) return false;
    const PangoGlyphString* g = run->glyphs;
    if (g->num_glyphs > 0 && g->log_clusters[0] != 0) return false;
    for (int i = 1; i < g->num_glyphs; ++i)
      if (g->log_clusters[i] < g->log_clusters[i - 1]) return false;
    for (int i = 0; i < g->num_glyphs; ++i) total += g->glyphs[i].geometry.width;
  }
  // Byte offset of each character, and its edge (the line's end unless a run
  // holds it).
  std::vector<int> starts;
  for (size_t i = 0; i < s.size(); i += Utf8Len(static_cast<unsigned char>(s[i]))) starts.push_back(static_cast<int>(i));
  // The layout holds the text as given (no bytes it had to replace).
  if (attrCount != static_cast<int>(starts.size()) + 1 || std::strlen(pango_layout_get_text(layout)) != s.size())
    return false;
  edges.assign(starts.size(), total);
  std::int64_t base = 0;
  for (GSList* r = pl->runs; r; r = r->next) {
    auto* run = static_cast<PangoGlyphItem*>(r->data);
    const PangoGlyphString* g = run->glyphs;
    const int offset = run->item->offset, length = run->item->length;
    auto first = std::lower_bound(starts.begin(), starts.end(), offset);
    std::int64_t x = 0;
    int gi = 0;
    for (auto c = first; c != starts.end() && *c < offset + length;) {
      // The cluster from glyph gi: its bytes and its x range.
      const int from = g->num_glyphs ? g->log_clusters[gi] : 0;
      const std::int64_t startX = x;
      while (gi < g->num_glyphs && g->log_clusters[gi] == from) x += g->glyphs[gi++].geometry.width;
      const int to = gi < g->num_glyphs ? g->log_clusters[gi] : length;
      auto last = c;
      while (last != starts.end() && *last < offset + to) ++last;
      const std::int64_t chars = last - c;
      for (std::int64_t k = 1; c != last; ++c, ++k)
        edges[static_cast<size_t>(c - starts.begin())] = base + ((chars - k) * startX + k * x) / chars;
      if (gi >= g->num_glyphs) break;
    }
    for (int i = gi; i < g->num_glyphs; ++i) x += g->glyphs[i].geometry.width;
    base += x;
  }
  return true;
}

}  // namespace

BOOL GetTextExtentExPoint(HDC hdc, const char* text, int count, int maxExtent, INT* fit, INT* dx, LPSIZE size) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc)) return FALSE;
  TextFont tf = CurrentFont(hdc);
  String s = TakeText(text, count);
  ShapedPtr line = MakeLine(hdc, tf, TextLine{s});
  PangoLayout* layout = s.empty() ? nullptr : LayoutOf(hdc, tf, *line);
  PangoLayoutLine* pl = layout ? pango_layout_get_line_readonly(layout, 0) : nullptr;
  std::vector<std::int64_t> edges;
  const bool walked = pl && TrailingEdges(layout, pl, s, edges);
  int n = 0, fitCount = 0;
  bool fitting = true;
  for (size_t i = 0; i < s.size(); i += Utf8Len(static_cast<unsigned char>(s[i]))) {
    std::int64_t x = 0;
    if (walked) {
      x = edges[static_cast<size_t>(n)];
    } else if (pl) {
      int at = 0;
      pango_layout_line_index_to_x(pl, static_cast<int>(i), TRUE, &at);
      x = at;
    }
    LONG ext = static_cast<LONG>(std::lround(((x + PANGO_SCALE - 1) >> 10) / tf.sx));
    if (dx) dx[n] = ext;
    if (fitting && (maxExtent < 0 || ext <= maxExtent)) fitCount = n + 1;
    else fitting = false;
    ++n;
  }
  int total = LineWidth(*line);
  if (fit) *fit = fitCount;
  if (size) *size = {static_cast<LONG>(std::lround(total / tf.sx)), static_cast<LONG>(std::lround(tf.face->height / tf.sy))};
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc) || !widths || last < first) return FALSE;
  TextFont tf = CurrentFont(hdc);
  for (UINT c = first; c <= last; ++c) {
    char buf[8];
    gint n = g_unichar_to_utf8(c, buf);
    widths[c - first] = static_cast<INT>(std::lround(Measure(hdc, tf, String(buf, static_cast<size_t>(n))) / tf.sx));
  }
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, INT* widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, const char* text, UINT count, const INT* dx) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc)) return FALSE;
  String s = text ? String(text, count == static_cast<UINT>(-1) ? std::strlen(text) : count) : String();
  if (Recording(hdc)) {
    std::optional<RECT> r;
    if (rect) r = *rect;
    std::vector<INT> d;
    if (dx) {
      size_t chars = 0;
      for (size_t i = 0; i < s.size(); i += Utf8Len(static_cast<unsigned char>(s[i]))) ++chars;
      d.assign(dx, dx + chars);
    }
    Record(hdc, [=](HDC h) {
      ExtTextOut(h, x, y, options, r ? &*r : nullptr, s.data(), static_cast<UINT>(s.size()), d.empty() ? nullptr : d.data());
    });
    SIZE sz{};
    GetTextExtentPoint32(hdc, s.data(), static_cast<int>(s.size()), &sz);
    RECT b{x, y, x + sz.cx, y + sz.cy};
    if (rect) UnionRect(&b, &b, rect);
    RecordBounds(hdc, b);
    if (hdc->st.textAlign & TA_UPDATECP) hdc->st.cur.x += sz.cx;
    return TRUE;
  }
  TextFont tf = CurrentFont(hdc);
  UINT align = hdc->st.textAlign;
  if (align & TA_UPDATECP) {
    x = hdc->st.cur.x;
    y = hdc->st.cur.y;
  }
  POINT p = ToDevice(hdc, x, y);
  std::vector<Placed> placed;
  int totalW = 0;
  if (dx) {
    // Each character at its own advance.
    std::vector<std::pair<String, int>> chars;
    int pos = 0, k = 0;
    for (size_t i = 0; i < s.size();) {
      int n = Utf8Len(static_cast<unsigned char>(s[i]));
      chars.emplace_back(s.substr(i, static_cast<size_t>(n)), pos);
      pos += static_cast<int>(std::lround(dx[k] * tf.sx));
      i += static_cast<size_t>(n);
      ++k;
    }
    totalW = pos;
    for (auto& [c, off] : chars) {
      placed.push_back({MakeLine(hdc, tf, TextLine{c}), static_cast<double>(off), 0});
    }
  } else if (!s.empty()) {
    ShapedPtr l = MakeLine(hdc, tf, TextLine{s});
    totalW = LineWidth(*l);
    placed.push_back({l, 0, 0});
  }
  double ox = p.x, oy = p.y;
  if ((align & TA_CENTER) == TA_CENTER) ox -= totalW / 2;
  else if (align & TA_RIGHT) ox -= totalW;
  if ((align & TA_BASELINE) == TA_BASELINE) oy -= tf.face->ascent;
  else if (align & TA_BOTTOM) oy -= tf.face->height;
  for (Placed& pl : placed) {
    pl.x += ox;
    pl.y += oy;
  }
  RECT devRect{};
  if (rect) devRect = ToDeviceRect(hdc, *rect);
  std::optional<RECT> opaque;
  if ((options & ETO_OPAQUE) && rect) opaque = devRect;
  else if (hdc->st.bkMode == OPAQUE && totalW > 0 && tf.font->lf.lfEscapement == 0)
    opaque = RECT{static_cast<LONG>(ox), static_cast<LONG>(oy), static_cast<LONG>(ox) + totalW,
                  static_cast<LONG>(oy) + tf.face->height};
  if (opaque && (options & ETO_CLIPPED) && rect && !(options & ETO_OPAQUE)) IntersectRect(&*opaque, &*opaque, &devRect);
  if (!placed.empty() || opaque)
    Render(hdc, tf, placed, (options & ETO_CLIPPED) && rect ? &devRect : nullptr, opaque ? &*opaque : nullptr,
           ResolveColor(hdc->st.bkColor));
  if (align & TA_UPDATECP) hdc->st.cur.x += static_cast<LONG>(std::lround(totalW / tf.sx));
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count) {
  if (!text) return FALSE;
  UINT n = count < 0 ? static_cast<UINT>(std::strlen(text)) : static_cast<UINT>(count);
  return ExtTextOut(hdc, x, y, 0, nullptr, text, n, nullptr);
}

namespace gdi {
namespace {

// One line of text that needs no breaking into lines, no mnemonics taken out
// and no cutting: labels of trees, lists and grid cells, drawn one by one
// on every repaint. Drawn as the general path draws it, without its lists
// of paragraphs and lines. False (nothing drawn) when the text is not such
// a line; then the general path draws it.
bool DrawSingleLine(HDC hdc, const char* text, int count, RECT* rect, UINT format, int* result) {
  constexpr UINT kGeneral = DT_CALCRECT | DT_EXPANDTABS | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_PREFIXONLY;
  if (!(format & DT_SINGLELINE) || (format & kGeneral) || !text || count == 0 || Recording(hdc)) return false;
  const size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  if (n == 0 || n > 256) return false;
  for (size_t i = 0; i < n; ++i)
    if (text[i] == '\r' || text[i] == '\n' || (text[i] == '&' && !(format & DT_NOPREFIX))) return false;
  TextFont tf = CurrentFont(hdc);
  RECT dev = ToDeviceRect(hdc, *rect);
  const int maxW = dev.right - dev.left;
  ShapedPtr line = MakeLine(hdc, tf, TextLine{String(text, n)});
  PrefetchPicture(*line);
  const int w = LineWidth(*line);
  if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && w > maxW) return false;  // cut by the general path
  const int lineH = tf.face->height;
  int y = dev.top;
  if (format & DT_VCENTER) y = dev.top + (dev.bottom - dev.top - lineH) / 2;
  else if (format & DT_BOTTOM) y = dev.bottom - lineH;
  int x = dev.left;
  if (format & DT_CENTER) x = dev.left + (maxW - w) / 2;
  else if (format & DT_RIGHT) x = dev.right - w;
  std::optional<RECT> opaque;
  if (hdc->st.bkMode == OPAQUE) {
    RECT box{}, b{x, y, x + w, y + lineH};
    UnionRect(&box, &box, &b);
    if (!(format & DT_NOCLIP)) IntersectRect(&box, &box, &dev);
    if (!IsRectEmpty(&box)) opaque = box;
  }
  // Kept from one call to the next; text drawing never draws text inside.
  thread_local std::vector<Placed> placed;
  placed.clear();
  placed.push_back({std::move(line), static_cast<double>(x), static_cast<double>(y)});
  Render(hdc, tf, placed, (format & DT_NOCLIP) ? nullptr : &dev, opaque ? &*opaque : nullptr,
         ResolveColor(hdc->st.bkColor));
  placed.clear();
  *result = static_cast<int>(std::lround(lineH / tf.sy));
  return true;
}

}  // namespace
}  // namespace gdi

int DrawTextEx(HDC hdc, char* text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
  std::lock_guard textLock(TextLock());
  if (!ValidDC(hdc) || !rect) return 0;
  if (int drawn = 0; !params && DrawSingleLine(hdc, text, count, rect, format, &drawn)) return drawn;
  String s = TakeText(text, count);
  if (Recording(hdc) && !(format & DT_CALCRECT)) {
    RECT r = *rect;
    std::optional<DRAWTEXTPARAMS> prm;
    if (params) prm = *params;
    Record(hdc, [=](HDC h) mutable {
      String copy = s;
      RECT rr = r;
      DRAWTEXTPARAMS pp = prm.value_or(DRAWTEXTPARAMS{});
      DrawTextEx(h, copy.data(), static_cast<int>(copy.size()), &rr, format & ~DT_MODIFYSTRING, prm ? &pp : nullptr);
    });
    RecordBounds(hdc, r);
    // Measure on the recording DC's own pixels for the return value.
  }
  TextFont tf = CurrentFont(hdc);
  int lineH = tf.face->height;
  RECT dev = ToDeviceRect(hdc, *rect);
  int leftM = params ? static_cast<int>(std::lround(params->iLeftMargin * tf.sx)) : 0;
  int rightM = params ? static_cast<int>(std::lround(params->iRightMargin * tf.sx)) : 0;
  RECT area{dev.left + leftM, dev.top, dev.right - rightM, dev.bottom};
  int maxW = area.right - area.left;
  int tabChars = params && params->iTabLength > 0 ? params->iTabLength : 8;
  if ((format & DT_TABSTOP) && !params) tabChars = static_cast<int>((format >> 8) & 0xFF);
  // Tabs are as wide as some average characters: measured only for a text
  // that has a tab to expand.
  auto tabPx = [&] { return tabChars * tf.face->AveCharWidth(); };
  bool single = format & DT_SINGLELINE;

  // Paragraphs.
  std::vector<String> paras;
  if (single) {
    String one;
    for (char c : s)
      if (c != '\r' && c != '\n') one += c;
    paras.push_back(one);
  } else {
    String cur;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      } else {
        cur += s[i];
      }
    }
    paras.push_back(cur);
  }

  std::vector<TextLine> lines;
  for (const String& para : paras) {
    TextLine tl = Prefix(para, format & DT_NOPREFIX, format & DT_HIDEPREFIX);
    if ((format & DT_EXPANDTABS) && tl.text.find('\t') != String::npos) tl = ExpandTabs(hdc, tf, tl, tabPx());
    if ((format & DT_WORDBREAK) && !single && !tl.text.empty()) {
      for (auto& w : Wrap(hdc, tf, tl, maxW, format & DT_EDITCONTROL)) lines.push_back(w);
    } else {
      lines.push_back(tl);
    }
  }
  if (s.empty()) lines.clear();
  if ((format & DT_WORDBREAK) && !single && !(format & DT_CALCRECT) && (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) {
    // Text running below the rectangle ends with an ellipsis on the last
    // line that shows.
    size_t visible = static_cast<size_t>(std::max(1, (area.bottom - area.top) / std::max(lineH, 1)));
    if (lines.size() > visible) {
      TextLine rest = lines[visible - 1];
      for (size_t i = visible; i < lines.size(); ++i) rest.text += " " + lines[i].text;
      lines.resize(visible);
      // Two or more lines joined are wider than the rectangle: this cuts.
      lines.back() = EndEllipsis(hdc, tf, rest, maxW);
    }
  }
  for (TextLine& l : lines) {
    if (format & DT_PATH_ELLIPSIS) l = PathEllipsis(hdc, tf, l, maxW);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) l = EndEllipsis(hdc, tf, l, maxW);
  }
  if ((format & DT_MODIFYSTRING) && text && count != 0 && lines.size() == 1 &&
      (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && lines[0].text != s &&
      ((format & DT_NOPREFIX) || s.find('&') == String::npos)) {
    // The caller's buffer holds the text and 4 more bytes, as the platform asks.
    size_t room = s.size() + 3;
    size_t n = std::min(lines[0].text.size(), room);
    std::memcpy(text, lines[0].text.data(), n);
    text[n] = 0;
  }
  if (format & DT_EDITCONTROL && !(format & DT_CALCRECT) && !single) {
    // Only whole lines that fit are shown.
    size_t fit = static_cast<size_t>(std::max(1, (area.bottom - area.top) / std::max(lineH, 1)));
    if (lines.size() > fit) lines.resize(fit);
  }

  std::vector<ShapedPtr> layouts;
  std::vector<int> widths;
  int maxLine = 0;
  for (const TextLine& l : lines) {
    layouts.push_back(MakeLine(hdc, tf, l));
    widths.push_back(LineWidth(*layouts.back()));
    maxLine = std::max(maxLine, widths.back());
  }
  int extLead = (format & DT_EXTERNALLEADING) ? 0 : 0;
  int textH = static_cast<int>(lines.size()) * (lineH + extLead);
  int result = static_cast<int>(std::lround(textH / tf.sy));

  if (format & DT_CALCRECT) {
    if (lines.empty()) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    } else {
      // The width of the widest line (word breaking keeps the given width
      // unless a word is wider); the height of all lines.
      int w = maxLine + leftM + rightM;
      if ((format & DT_WORDBREAK) && !single) w = std::max(w, 0);
      rect->right = rect->left + static_cast<LONG>(std::lround(w / tf.sx));
      rect->bottom = rect->top + result;
    }
    if (params) params->uiLengthDrawn = static_cast<UINT>(s.size());
    return result;
  }
  if (Recording(hdc)) {
    return result;
  }
  int y = area.top;
  if (single) {
    if (format & DT_VCENTER) y = area.top + (area.bottom - area.top - lineH) / 2;
    else if (format & DT_BOTTOM) y = area.bottom - lineH;
  }
  std::vector<Placed> placed;
  for (size_t i = 0; i < layouts.size(); ++i) {
    int x = area.left;
    if (format & DT_CENTER) x = area.left + (maxW - widths[i]) / 2;
    else if (format & DT_RIGHT) x = area.right - widths[i];
    placed.push_back({layouts[i], static_cast<double>(x), static_cast<double>(y + static_cast<int>(i) * (lineH + extLead))});
  }
  if (!(format & DT_PREFIXONLY)) {
    std::optional<RECT> opaque;
    if (hdc->st.bkMode == OPAQUE) {
      RECT box{};
      for (size_t i = 0; i < placed.size(); ++i) {
        RECT b{static_cast<LONG>(placed[i].x), static_cast<LONG>(placed[i].y),
               static_cast<LONG>(placed[i].x) + widths[i], static_cast<LONG>(placed[i].y) + lineH};
        UnionRect(&box, &box, &b);
      }
      if (!(format & DT_NOCLIP)) IntersectRect(&box, &box, &dev);
      if (!IsRectEmpty(&box)) opaque = box;
    }
    if (!placed.empty())
      Render(hdc, tf, placed, (format & DT_NOCLIP) ? nullptr : &dev, opaque ? &*opaque : nullptr,
             ResolveColor(hdc->st.bkColor));
  }
  if (params) params->uiLengthDrawn = static_cast<UINT>(s.size());
  return result;
}

int DrawText(HDC hdc, const char* text, int count, LPRECT rect, UINT format) {
  String s = TakeText(text, count);
  return DrawTextEx(hdc, s.data(), static_cast<int>(s.size()), rect, format & ~DT_MODIFYSTRING, nullptr);
}

namespace {
LONG Tabbed(HDC hdc, int x, int y, const char* text, int count, int nTabs, const INT* tabs, int origin, bool draw) {
  String s = TakeText(text, count);
  TextFont tf = CurrentFont(hdc);
  int defTab = 8 * static_cast<int>(std::lround(tf.face->AveCharWidth() / tf.sx));
  if (nTabs == 1 && tabs && tabs[0] > 0) defTab = tabs[0];
  int pos = x;
  size_t start = 0;
  int tabIndex = 0;
  SIZE sz{};
  while (true) {
    size_t tab = s.find('\t', start);
    String seg = s.substr(start, tab == String::npos ? String::npos : tab - start);
    if (draw && !seg.empty()) TextOut(hdc, pos, y, seg.data(), static_cast<int>(seg.size()));
    GetTextExtentPoint32(hdc, seg.data(), static_cast<int>(seg.size()), &sz);
    pos += sz.cx;
    if (tab == String::npos) break;
    int next = -1;
    if (nTabs > 1 && tabs) {
      while (tabIndex < nTabs && origin + tabs[tabIndex] <= pos) ++tabIndex;
      if (tabIndex < nTabs) next = origin + tabs[tabIndex];
    }
    if (next < 0 && defTab > 0) next = origin + ((pos - origin) / defTab + 1) * defTab;
    pos = std::max(pos, next);
    start = tab + 1;
  }
  int h = static_cast<int>(std::lround(tf.face->height / tf.sy));
  return MAKELONG(static_cast<WORD>(pos - x), static_cast<WORD>(h));
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, const char* text, int count, int nTabs, const INT* tabs, int origin) {
  if (!ValidDC(hdc)) return 0;
  return Tabbed(hdc, x, y, text, count, nTabs, tabs, origin, true);
}

DWORD GetTabbedTextExtent(HDC hdc, const char* text, int count, int nTabs, const INT* tabs) {
  if (!ValidDC(hdc)) return 0;
  return static_cast<DWORD>(Tabbed(hdc, 0, 0, text, count, nTabs, tabs, 0, false));
}

BOOL GrayString(HDC hdc, HBRUSH brush, void*, LPARAM data, int count, int x, int y, int, int) {
  if (!ValidDC(hdc) || !data) return FALSE;
  COLORREF c = SysColor(COLOR_GRAYTEXT);
  if (Brush* b = AsBrush(brush)) c = b->color;
  COLORREF old = SetTextColor(hdc, c);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  BOOL ok = TextOut(hdc, x, y, reinterpret_cast<const char*>(data), count);
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, old);
  return ok;
}

int EnumFontFamiliesEx(HDC hdc, const LOGFONT* filter, FONTENUMPROC proc, LPARAM data, DWORD) {
  std::lock_guard textLock(TextLock());
  if (!proc) return 0;
  std::vector<String> names = {"宋体", "新宋体", "黑体", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial",
                               "Verdana", "Times New Roman", "Courier New", "System"};
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(pango_context_get_font_map(TextContext()), &families, &n);
  std::vector<String> installed;
  for (int i = 0; i < n; ++i) installed.push_back(pango_font_family_get_name(families[i]));
  g_free(families);
  std::sort(installed.begin(), installed.end());
  for (const String& f : installed)
    if (std::find(names.begin(), names.end(), f) == names.end()) names.push_back(f);
  HDC measure = ValidDC(hdc) ? hdc : CreateCompatibleDC(nullptr);
  int result = 1;
  for (const String& name : names) {
    if (name.size() >= LF_FACESIZE) continue;
    if (filter && filter->lfFaceName[0] && Lower(filter->lfFaceName) != Lower(name)) continue;
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    lf.lfHeight = -12;
    bool mono = false;
    MapFamily(name, &mono);
    lf.lfPitchAndFamily = mono ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    lf.lfCharSet = (name[0] & 0x80) ? GB2312_CHARSET : ANSI_CHARSET;
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(measure, f);
    TEXTMETRIC tm;
    GetTextMetrics(measure, &tm);
    SelectObject(measure, old);
    DeleteObject(f);
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
    if (!result) break;
  }
  if (measure != hdc) DeleteDC(measure);
  return result;
}

int EnumFontFamilies(HDC hdc, const char* family, FONTENUMPROC proc, LPARAM data) {
  LOGFONT filter;
  if (family) std::strncpy(filter.lfFaceName, family, LF_FACESIZE - 1);
  return EnumFontFamiliesEx(hdc, &filter, proc, data, 0);
}
