// The drawing interface of the platform: device contexts, drawing objects
// (pens, brushes, fonts, bitmaps, regions), shapes, raster operations, text,
// edges and frame controls, system colours and metrics, with the Windows
// names, records and numeric constants that the code above it uses.
//
// Text is UTF-8. Character counts passed with text are byte counts of the
// UTF-8 string; -1 means "up to the terminating zero".
#pragma once

#include "rtl/WinTypes.h"

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using COLOR16 = USHORT;

// ---------------------------------------------------------------------------
// Colours and general values

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// This has the same value as CLR_INVALID, so a result cannot tell "no colour" from "failed". A
// plain colour 0x00BBGGRR has a zero top byte and so cannot collide with either name, nor with
// CLR_DEFAULT.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
constexpr int GDI_ERROR = -1;
// A macro because reinterpret_cast is not allowed in a constant expression. The step through
// intptr_t widens -1 to pointer size, so the handle has its bits all set. It is not null, and a
// null test lets it through.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
// Brushes, pens, fonts and the palette share one index range for GetStockObject, so a pen index
// continues after the brushes instead of restarting at 0.
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
// The colours of these two stock objects belong to the DC and are set with SetDCBrushColor and
// SetDCPenColor, so one selected object can serve many colours without being recreated.
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Object types (GetObjectType)
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_ENHMETADC = 12;
constexpr DWORD OBJ_ENHMETAFILE = 13;
constexpr DWORD OBJ_EXTPEN = 11;

// ---------------------------------------------------------------------------
// Pens

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_USERSTYLE = 7;
constexpr int PS_ALTERNATE = 8;
// A pen style packs four fields: line style in bits 0-3, end cap in 8-11, join in 12-15 and type
// in 16-19. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x00012201, and masking it
// with PS_ENDCAP_MASK gives 0x200 back.
constexpr int PS_STYLE_MASK = 0x0000000F;
// Zero, like PS_SOLID, PS_JOIN_ROUND and PS_COSMETIC, so it cannot be found with a bit test; mask
// the field first and compare the result.
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  // The width is in x; y is there because the Windows record uses a POINT. Width 0 stands for a
  // one-pixel line there.
  POINT lopnWidth{};
  COLORREF lopnColor = 0;
};

// ---------------------------------------------------------------------------
// Brushes

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// lbStyle decides how the other fields are read, so check it before casting lbHatch to a bitmap
// handle. A default-constructed record describes a solid black brush.
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  ULONG_PTR lbHatch = 0;  // hatch style, or the HBITMAP of a pattern brush
};

// ---------------------------------------------------------------------------
// Fonts

constexpr int LF_FACESIZE = 32;

// Zero means no preference, which differs from FW_NORMAL. LOGFONT starts at FW_NORMAL, so clearing
// one with memset changes the requested weight.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_EXTRALIGHT = 200;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;
constexpr int FW_HEAVY = 900;

// Zero is a real character set here, not "unspecified". A LOGFONT cleared with memset asks for
// ANSI_CHARSET, while a default-constructed one asks for DEFAULT_CHARSET.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_DEVICE_PRECIS = 5;
constexpr BYTE OUT_RASTER_PRECIS = 6;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE OUT_OUTLINE_PRECIS = 8;

constexpr BYTE CLIP_DEFAULT_PRECIS = 0;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
// The family sits in the high four bits and the pitch in the low ones, so the two are joined with
// OR in lfPitchAndFamily: FF_MODERN | FIXED_PITCH is 0x31.
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// Face names are UTF-8 ("宋体" takes 6 bytes of the 32).
struct LOGFONT {
  LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  LONG lfWidth = 0;
  LONG lfEscapement = 0;  // tenths of a degree, counter-clockwise
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
  BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = DEFAULT_PITCH;
  // The terminating zero takes one of the 32 bytes, which leaves 31 for text: ten three-byte
  // Chinese characters fit (30 bytes), eleven do not. Shorten a longer name at a code point
  // boundary, or the tail is invalid UTF-8.
  char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTA = LOGFONT;
using LOGFONTW = LOGFONT;

// tmHeight is tmAscent + tmDescent. Internal leading lies inside that height and external leading
// is extra space between lines. With ascent 12, descent 3 and internal leading 2, the cell is 15
// high and the character height is 13, which is what lfHeight = -13 asks for.
struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  char tmFirstChar = 0x20;
  // Where char is signed this reads back as -1. Convert it to unsigned char before comparing it
  // with byte values or code points.
  char tmLastChar = static_cast<char>(0xFF);
  char tmDefaultChar = 0x1F;
  char tmBreakChar = 0x20;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;  // TMPF_ bits: set TMPF_FIXED_PITCH means *variable* pitch, as the platform
  BYTE tmCharSet = 0;
};
using TEXTMETRICA = TEXTMETRIC;
using TEXTMETRICW = TEXTMETRIC;

// These bits share tmPitchAndFamily with the FF_ family in the high four bits. For example 0x27 is
// FF_SWISS with the TrueType, vector and variable-pitch bits set.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// The ten classification bytes are reached by index here, not by the member names of the Windows
// record, so their order carries the meaning.
struct PANOSE {
  BYTE bytes[10] = {};
};

struct OUTLINETEXTMETRIC {
  // sizeof of the enclosing type is allowed here because default member initialisers are compiled
  // once the type is complete. Clearing the record with memset loses this value, and it must then
  // be set again.
  UINT otmSize = sizeof(OUTLINETEXTMETRIC);
  TEXTMETRIC otmTextMetrics{};
  BYTE otmFiller = 0;
  PANOSE otmPanoseNumber{};
  UINT otmfsSelection = 0;
  UINT otmfsType = 0;
  // Rise over run gives the slope of the caret; 1 over 0 is an upright one, so do not divide by
  // the run without testing it.
  int otmsCharSlopeRise = 1;
  int otmsCharSlopeRun = 0;
  int otmItalicAngle = 0;
  UINT otmEMSquare = 2048;
  int otmAscent = 0;
  int otmDescent = 0;
  UINT otmLineGap = 0;
  UINT otmsCapEmHeight = 0;
  UINT otmsXHeight = 0;
  RECT otmrcFontBox{};
  int otmMacAscent = 0;
  int otmMacDescent = 0;
  UINT otmMacLineGap = 0;
  UINT otmusMinimumPPEM = 0;
  POINT otmptSubscriptSize{};
  POINT otmptSubscriptOffset{};
  POINT otmptSuperscriptSize{};
  POINT otmptSuperscriptOffset{};
  UINT otmsStrikeoutSize = 0;
  int otmsStrikeoutPosition = 0;
  int otmsUnderscoreSize = 0;
  int otmsUnderscorePosition = 0;
};

// ---------------------------------------------------------------------------
// Bitmaps

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// With this value three DWORD masks for red, green and blue describe the pixel layout. DIBSECTION
// carries them in dsBitfields.
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit palette indices instead of RGBQUAD entries, so its size in
// bytes differs as well.
constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  // Step from row to row with this value and not with a width computed from the pixels, because
  // rows carry padding.
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  // A plain address without ownership: copying the record copies the pointer, and destroying the
  // record frees nothing.
  void* bmBits = nullptr;
};

#pragma pack(push, 2)
// The packing of 2 puts bfSize at offset 2 and makes the record 14 bytes, as it is stored in a
// .bmp file. With natural alignment bfSize would move to offset 4 and the record would grow to 16
// bytes, so reading or writing it whole would shift the fields.
struct BITMAPFILEHEADER {
  // Stored low byte first, this gives the letters "BM" that start a bitmap file.
  WORD bfType = 0x4D42;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  // Distance from the start of the file to the pixels. Without a colour table it is 14 + 40 = 54;
  // with 256 colours it is 54 + 1024 = 1078.
  DWORD bfOffBits = 0;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
  // Counts the header alone, without the colour table behind it. Readers use it to tell header
  // versions apart and to find where the table starts.
  DWORD biSize = sizeof(BITMAPINFOHEADER);
  LONG biWidth = 0;
  LONG biHeight = 0;  // < 0: top-down rows
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  // May stay 0 for BI_RGB, where the size follows from DibRowBytes(biWidth, biBitCount) times the
  // absolute value of biHeight. Forgetting the absolute value gives a negative size for top-down
  // bitmaps.
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  // Zero means the full table for the depth, 2 to the power of biBitCount for 1, 4 and 8 bits, so
  // it must not be taken as "no table" there.
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

// Blue comes first, the reverse of COLORREF, which keeps red in its lowest byte. Pure red is
// COLORREF 0x000000FF but the bytes 00 00 FF 00 here, so copying one onto the other swaps red and
// blue.
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

// Three bytes without padding, one 24-bit pixel. Rows are still padded: five pixels take 15 bytes
// while DibRowBytes(5, 24) gives ((120 + 31) / 32) * 4 = 16, so an array of these cannot run
// straight across rows.
struct RGBTRIPLE {
  BYTE rgbtBlue = 0;
  BYTE rgbtGreen = 0;
  BYTE rgbtRed = 0;
};

// The header followed by the colour table. Callers that need a longer table
// allocate the record with room for it, as on the platform.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader{};
  // Indexing past entry 0 is valid only in a larger allocation. A 256-colour table needs 40 + 256
  // * 4 = 1064 bytes, while sizeof(BITMAPINFO) covers 44. Raw memory does not get the default
  // values above, so fill in the header by hand.
  RGBQUAD bmiColors[1]{};
};

struct DIBSECTION {
  // It comes first, so the leading bytes of a DIBSECTION can be read as a plain BITMAP.
  BITMAP dsBm{};
  BITMAPINFOHEADER dsBmih{};
  DWORD dsBitfields[3] = {};
  HANDLE dshSection = nullptr;
  DWORD dsOffset = 0;
};

// Row size in bytes of a bitmap row of `width` pixels at `bits` per pixel,
// padded to 32 bits as device-independent bitmaps are.
constexpr int DibRowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// ---------------------------------------------------------------------------
// Raster operations

// Binary (pen/brush against destination): SetROP2
constexpr int R2_BLACK = 1;
// The code minus one is a four-bit truth table indexed by (pen << 1) | destination. R2_COPYPEN is
// 13, so 12 = 1100 in binary: the result is 1 for indexes 2 and 3, exactly where the pen bit is 1.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
// Drawing the same thing twice in this mode restores the destination, which is what rubber-band
// lines rely on; both passes must use the same pen and coordinates.
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary (pattern, source, destination): bits 16..23 are the truth table,
// indexed by (P << 2) | (S << 1) | D. Any such code is accepted.
constexpr DWORD SRCCOPY = 0x00CC0020;
// The table byte 0xEE is 11101110 in binary. Bits 0 and 4 are clear, the two cases where S and D
// are both 0, so the result is S | D. The low word takes no part in the truth table.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
// Table 0x66 is S ^ D. Masked drawing commonly combines it or SRCPAINT with a preceding SRCAND
// that blackens the area to be painted.
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
// The source does not matter when table bits n and n + 2 agree for n = 0, 1, 4 and 5. 0xF0 passes
// that test, as do PATINVERT, DSTINVERT, BLACKNESS and WHITENESS, so these codes need no source
// DC.
constexpr DWORD PATCOPY = 0x00F00021;
// Table 0xFB is clear only at index 2 (P = 0, S = 1, D = 0), so the result is P | ~S | D. Despite
// the name, the source takes part, inverted.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// This flag and CAPTUREBLT lie in the top byte, outside the truth table; strip them before
// comparing a code with a named operation. MAKEROP4 puts the background table in that same byte
// and does not mask `fore`, so a flag left in `fore` would corrupt the background operation.
constexpr DWORD NOMIRRORBITMAP = 0x80000000;
constexpr DWORD CAPTUREBLT = 0x40000000;
// MaskBlt: foreground and background operations in one code.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

// StretchBlt modes
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
// When shrinking, the first two modes merge the dropped rows into the kept ones with AND or OR,
// which suits monochrome images. This one just drops them, and HALFTONE averages them.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// ---------------------------------------------------------------------------
// Device context state

constexpr int TRANSPARENT = 1;
// Both background modes are non-zero, which leaves 0 free as the failure result of SetBkMode.
constexpr int OPAQUE = 2;

// The two fill modes differ where outlines overlap: a five-pointed star drawn in one stroke keeps
// an empty centre with ALTERNATE and is filled throughout with WINDING.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr int MM_TEXT = 1;
// From here to MM_TWIPS a unit has a fixed physical size and y grows upwards, the reverse of
// MM_TEXT. Code that adds a line height to y moves up the page in these modes.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
// In this mode and MM_ANISOTROPIC the extents set the scale: device = (logical - window origin) *
// viewport extent / window extent + viewport origin. With origins 0, window extent 1000 and
// viewport extent 500, logical 200 becomes device 100.
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

constexpr DWORD LAYOUT_RTL = 0x00000001;
constexpr DWORD LAYOUT_BITMAPORIENTATIONPRESERVED = 0x00000008;

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Text alignment (SetTextAlign)
constexpr UINT TA_NOUPDATECP = 0;
// Text then starts at the current position and moves it along; the x and y passed to the output
// call are ignored.
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// The value contains the TA_RIGHT bit, so testing that bit alone also matches centred text. Mask
// with TA_CENTER and compare; TA_BASELINE and TA_BOTTOM overlap in the same way.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;

// Region results and combination modes
constexpr int ERROR = 0;
// An empty region is a success and non-zero; ERROR is the failure value. Treating the result as a
// boolean does not tell whether anything is visible.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
// Subtracts the second region from the first, so unlike AND, OR and XOR the order of the operands
// matters.
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Device capabilities (GetDeviceCaps)
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
// Pixels per logical inch, the base for converting point sizes: lfHeight = -MulDiv(points,
// LOGPIXELSY value, 72), so 9 points at 96 give -12.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
// On printers device coordinate 0 is the edge of the printable area, not of the paper. Subtract
// this offset to place something at a distance measured from the paper's edge.
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int SCALINGFACTORX = 114;
constexpr int SCALINGFACTORY = 115;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;

// The DT_ prefix is shared with the DrawText flags and the numbers collide: DT_RASDISPLAY and
// DT_CENTER are both 1. The compiler will not notice a mix-up.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// The RC_ values are bits to test against GetDeviceCaps(hdc, RASTERCAPS), not capability indexes.
constexpr int RC_BITBLT = 1;
constexpr int RC_BANDING = 2;
constexpr int RC_SCALING = 4;
constexpr int RC_BITMAP64 = 8;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---------------------------------------------------------------------------
// Text output

constexpr UINT ETO_OPAQUE = 0x0002;
// Needs a rectangle, as does ETO_OPAQUE, which fills that rectangle with the background colour.
// ETO_OPAQUE with empty text is therefore a common way to fill a rectangle without making a brush.
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_RTLREADING = 0x0080;
constexpr UINT ETO_IGNORELANGUAGE = 0x1000;

// DT_TOP and DT_LEFT are 0 and apply when no other alignment bit is set; testing for them with &
// gives 0 in every case.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Vertical centring, like DT_BOTTOM, takes effect together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
// Moves the tab width into bits 8-15 of the format, where other flags live. A width of 4 is
// 0x0400, the same bit as DT_CALCRECT, so do not combine this flag with those from DT_NOCLIP to
// DT_END_ELLIPSIS.
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures instead of drawing and writes the size into the rectangle, so pass a copy if the
// original bounds are still needed.
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
// Writes the shortened text back into the caller's buffer. DrawTextEx takes a writable pointer for
// this reason; do not hand it a string literal with this flag.
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

struct DRAWTEXTPARAMS {
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  int iTabLength = 0;  // in average character widths
  int iLeftMargin = 0;
  int iRightMargin = 0;
  // An output: DrawTextEx reports here how much of the text it processed, which lets a caller
  // continue on the next page.
  UINT uiLengthDrawn = 0;
};

// ---------------------------------------------------------------------------
// Edges, frame controls, focus rectangles

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr UINT BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
// Two one-step borders make the look: sunken outside and raised inside (0x0002 | 0x0004) reads as
// a groove, and EDGE_BUMP reverses both to read as a ridge.
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
// Shrinks the caller's rectangle to the area inside the edge. That is why DrawEdge takes a
// non-const rectangle; reuse it afterwards as the content area.
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_POPUPMENU = 5;

// The low values below mean different things per DFC_ type: 0x0001 is minimise for a caption, a
// check mark for a menu and down for a scroll bar. Pass them with the matching type.
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_CAPTIONHELP = 0x0004;
constexpr UINT DFCS_MENUARROW = 0x0000;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_MENUBULLET = 0x0002;
constexpr UINT DFCS_MENUARROWRIGHT = 0x0004;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_SCROLLSIZEGRIPRIGHT = 0x0010;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
// From here on the bits describe the state of a control. They lie above the low byte and so can be
// joined with a kind from the groups above.
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// DrawIconEx
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
// The combination DI_MASK | DI_IMAGE: the mask first clears the shape, then the image is combined
// into it. One bit alone draws half of the icon.
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

struct ICONINFO {
  BOOL fIcon = TRUE;
  // The hotspot counts for cursors, where fIcon is FALSE.
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // monochrome: 1 = transparent (screen kept)
  // In the double-height case a 32 x 64 mask describes a 32 x 32 icon, so halve the bitmap's
  // height before using it as the icon's size.
  HBITMAP hbmColor = nullptr;  // nullptr: the mask is twice as tall (AND then XOR)
};

// GradientFill
struct TRIVERTEX {
  LONG x = 0;
  LONG y = 0;
  // An 8-bit channel goes into the high byte: 0x80 becomes 0x8000. An unshifted value would come
  // out as almost black.
  COLOR16 Red = 0;  // 0..0xFF00
  COLOR16 Green = 0;
  COLOR16 Blue = 0;
  COLOR16 Alpha = 0;
};
// The two members are indexes into the vertex array passed to GradientFill, not coordinates, and
// must be below nVertices.
struct GRADIENT_RECT {
  ULONG UpperLeft = 0;
  ULONG LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1 = 0;
  ULONG Vertex2 = 0;
  ULONG Vertex3 = 0;
};
// The mode tells GradientFill which record its untyped mesh pointer holds: GRADIENT_RECT for the
// two rectangle modes, GRADIENT_TRIANGLE for the third. A mismatch reads the array with the wrong
// record size.
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

// ---------------------------------------------------------------------------
// System colours and metrics

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
// The last valid index, not a count. A loop runs up to and including it, and a table indexed by
// these constants needs 31 entries; index 25 has no name here.
constexpr int COLOR_ENDCOLORS = COLOR_MENUBAR;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_DBCSENABLED = 42;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MOUSEWHEELPRESENT = 75;
// The origin of the virtual screen can be negative when a monitor lies left of or above the
// primary one, so a negative result is not an error.
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
// Far outside the range of the other indexes, so a lookup in an array sized for those must handle
// this one separately.
constexpr int SM_REMOTESESSION = 0x1000;

// The action decides what the untyped pointer of SystemParametersInfo must refer to: a
// NONCLIENTMETRICS here, a RECT for the work area, a LOGFONT for the icon title font. The compiler
// cannot check the match.
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETFLATMENU = 0x1022;
constexpr UINT SPI_GETDROPSHADOW = 0x1024;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;

struct NONCLIENTMETRICS {
  // Filled in by construction. Code that clears the record with memset must set it again, and also
  // loses the default sizes below and those inside the five fonts.
  UINT cbSize = sizeof(NONCLIENTMETRICS);
  int iBorderWidth = 1;
  int iScrollWidth = 16;
  int iScrollHeight = 16;
  int iCaptionWidth = 18;
  int iCaptionHeight = 18;
  LOGFONT lfCaptionFont{};
  int iSmCaptionWidth = 12;
  int iSmCaptionHeight = 15;
  LOGFONT lfSmCaptionFont{};
  int iMenuWidth = 18;
  int iMenuHeight = 18;
  LOGFONT lfMenuFont{};
  LOGFONT lfStatusFont{};
  LOGFONT lfMessageFont{};
};

// ---------------------------------------------------------------------------
// Functions

// Device contexts
HDC CreateCompatibleDC(HDC hdc);  // nullptr: compatible with the screen
HDC CreateDC(const char* driver, const char* device, const char* output, const void* initData);
HDC CreateIC(const char* driver, const char* device, const char* output, const void* initData);
// Select the original objects back first, so that the caller's own bitmaps, pens and fonts can be
// deleted.
BOOL DeleteDC(HDC hdc);
// Returns the number of the saved level for RestoreDC. Restoring an early level also discards the
// later ones: after saves 1 and 2, RestoreDC(hdc, 1) drops both, while -1 undoes the latest.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int savedDC);  // < 0: relative to the current level
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Completes pending drawing. Call it before reading or writing the pixels of a DIB section
// directly, or drawing and direct access may come out of order.
BOOL GdiFlush();

// Objects
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// The object must not be selected in a DC at this point. The usual order is to keep what
// SelectObject returned, draw, select that back and then delete. Stock objects need no deletion.
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);
DWORD GetObjectType(HGDIOBJ obj);
// Fills the record matching the object's type (LOGPEN, LOGBRUSH, LOGFONT,
// BITMAP or DIBSECTION); returns the bytes written, or the size needed when
// `out` is null; 0 on failure.
int GetObject(HGDIOBJ obj, int size, void* out);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// The `styles` array holds alternating dash and gap lengths for PS_USERSTYLE, with styleCount
// entries; other line styles go without it.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// The brush belongs to the system and must not be deleted by the caller, unlike the results of the
// Create functions around it.
HBRUSH GetSysColorBrush(int index);
HFONT CreateFontIndirect(const LOGFONT* lf);
// The parameters follow the field order of LOGFONT, but those that are BYTE fields there are DWORD
// here, so the compiler does not catch two swapped arguments.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char* face);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
BOOL UnrealizeObject(HGDIOBJ obj);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Attributes
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
// Used behind text and in the gaps of hatches and dashed lines when the mode is OPAQUE. Copying a
// monochrome bitmap to a colour DC also uses it: 1 bits take the background colour and 0 bits the
// text colour.
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
// Spreads breakExtra over breakCount break characters in later text output. It stays in force, so
// reset it with 0, 0 after the line.
BOOL SetTextJustification(HDC hdc, int breakExtra, int breakCount);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
DWORD SetLayout(HDC hdc, DWORD layout);
DWORD GetLayout(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt);

// Coordinates
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt);
// The viewport origin is in device units and the window origin in logical units, and they act in
// opposite directions: in MM_TEXT a viewport origin of 10 shifts the drawing right by 10, a window
// origin of 10 shifts it left.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC hdc, LPSIZE size);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC hdc, LPSIZE size);
// Converts the points in place. A RECT is often passed as two points; afterwards its corners may
// need reordering if the mapping flips an axis.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count);
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count);
// The device's origin within its surface (the window's client offset for a
// window DC; 0,0 elsewhere).
BOOL GetDCOrgEx(HDC hdc, LPPOINT pt);

// Clipping (rectangles in logical units; regions in device units)
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Like IntersectClipRect, this can only shrink the clip area. To get the earlier area back,
// bracket the change with SaveDC and RestoreDC.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int SelectClipRgn(HDC hdc, HRGN rgn);  // nullptr: no clipping
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
// Copies the DC's clip region into `rgn`: 1 when there is one, 0 when the
// DC is not clipped, -1 on error.
int GetClipRgn(HDC hdc, HRGN rgn);
int GetClipBox(HDC hdc, LPRECT rect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, LPCRECT rect);

// Regions
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(LPCRECT rect);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
// `pts` holds the polygons one after another and `counts` their lengths: counts {4, 3} consume
// seven points. PolyPolygon and PolyPolyline use the same layout.
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode);
// `dest` must already be a valid region, since it is overwritten and not created; it may be one of
// the sources. The result is one of the region kinds, with ERROR for failure.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, LPCRECT rect);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC hdc, HRGN rgn);
BOOL InvertRgn(HDC hdc, HRGN rgn);

// Rectangles
BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, LPCRECT src);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
// Moves both sides, so the size changes by twice the amount: 10,10,20,20 inflated by 2,2 becomes
// 8,8,22,22, and the width goes from 10 to 14.
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// A rectangle cannot hold an L shape, so `b` is cut away only where it covers `a` completely in
// one direction. Otherwise `dst` is simply `a`.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
// Left and top belong to the rectangle, right and bottom do not, so adjoining rectangles do not
// both claim a point on their shared edge.
BOOL PtInRect(LPCRECT rc, POINT pt);
BOOL IsRectEmpty(LPCRECT rc);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// The product is formed in 64 bits and the quotient rounded to nearest, so it neither overflows
// midway nor truncates: MulDiv(10, 96, 72) is 13. A zero denominator gives -1.
int MulDiv(int number, int numerator, int denominator);

// Lines and shapes (current pen outlines, current brush fills)
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// The end point itself is not drawn but becomes the current position, so joined segments do not
// paint their shared point twice, which matters with R2_XORPEN.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count);
BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The start and end points need not lie on the curve; they give directions from the centre of the
// bounding rectangle.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL ArcTo(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Needs 3n + 1 points for n curves: 4 for one, 7 for two, since each further curve starts at the
// previous end point.
BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
int FillRect(HDC hdc, LPCRECT rc, HBRUSH brush);  // brush may be (HBRUSH)(COLOR_x + 1)
int FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, LPCRECT rc);
// Drawn with XOR, so a second call with the same rectangle removes it. Keep the calls paired when
// the focus moves or the control is repainted.
BOOL DrawFocusRect(HDC hdc, LPCRECT rc);
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh,
                  ULONG mode);

// Bitmaps and raster operations
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Rows in `bits` are padded to 16 bits here, unlike the 32 bits of DibRowBytes: a monochrome row
// of 10 pixels takes 2 bytes here and 4 in a device-independent bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// `bits` receives the address of the pixels. That memory belongs to the bitmap when no section is
// passed, so the pointer must not be used after DeleteObject.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
// The value for `init` of CreateDIBitmap; without it the pixels passed are not used to initialise
// the bitmap.
constexpr DWORD CBM_INIT = 4;
// With `bits` null it fills in the header only, which allows a first call to learn the size and a
// second to fetch the rows. The bitmap should not be selected in a DC meanwhile.
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
LONG GetBitmapBits(HBITMAP bmp, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bmp, DWORD count, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE size);
// Works on the DIB section currently selected in the DC, so select the bitmap first.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// Takes no source, so it suits codes whose truth table ignores S, such as PATCOPY and DSTINVERT.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Pixels of the mask bitmap (monochrome) choose the foreground operation
// where they are 1 and the background operation where they are 0.
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, DWORD rop);
// Copies, skipping source pixels of colour `transparent`.
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent);

// Icons
HICON CreateIconIndirect(const ICONINFO* info);
HICON CopyIcon(HICON icon);
// Icons are released here and not with DeleteObject, which is for the bitmaps that GetIconInfo
// hands out.
BOOL DestroyIcon(HICON icon);
BOOL GetIconInfo(HICON icon, ICONINFO* info);  // the bitmaps returned are copies owned by the caller
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree,
                UINT flags);

// Text
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);
// `count` is unsigned, so -1 arrives as 0xFFFFFFFF. `dx`, when given, replaces the font's own
// advances with the caller's distances.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, const char* text, UINT count,
                const INT* dx);
// Returns the height of the text, which a caller stacking blocks can add to its y position.
int DrawText(HDC hdc, const char* text, int count, LPRECT rect, UINT format);
int DrawTextEx(HDC hdc, char* text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
LONG TabbedTextOut(HDC hdc, int x, int y, const char* text, int count, int tabPositions, const INT* tabStops,
                   int tabOrigin);
BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, LPSIZE size);
BOOL GetTextExtentPoint(HDC hdc, const char* text, int count, LPSIZE size);
// Fits as many characters (code points) as `maxExtent` allows; `fit` gets
// the count of characters and `dx` the extent after each character.
BOOL GetTextExtentExPoint(HDC hdc, const char* text, int count, int maxExtent, INT* fit, INT* dx, LPSIZE size);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRIC* otm);
// Widths of the characters (code points) first..last.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, INT* widths);
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths);
int GetTextFace(HDC hdc, int size, char* face);
// The result packs two sizes in one number: width in the low word, height in the high word.
DWORD GetTabbedTextExtent(HDC hdc, const char* text, int count, int tabPositions, const INT* tabStops);
// Grey-text drawing (disabled captions): draws `text` in the brush colour,
// or in the grey text colour when the brush is null.
BOOL GrayString(HDC hdc, HBRUSH brush, void* outputFunc, LPARAM data, int count, int x, int y, int width,
                int height);

// Font families: the Windows face names the system knows (each mapped to
// an installed family) followed by the installed families themselves.
// `filter` null or with an empty face lists all families, else only that
// one. The procedure returns 0 to stop; the result is its last answer.
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
using FONTENUMPROC = int (*)(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD fontType, LPARAM data);
// `data` is handed through to the procedure unchanged, which is how a plain function pointer gets
// at the caller's state.
int EnumFontFamiliesEx(HDC hdc, const LOGFONT* filter, FONTENUMPROC proc, LPARAM data, DWORD flags);
int EnumFontFamilies(HDC hdc, const char* family, FONTENUMPROC proc, LPARAM data);

// Edges and controls in the classic look
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state);

// System colours, metrics and parameters
DWORD GetSysColor(int index);
// `elements` and `values` are parallel arrays with `count` entries; the first holds COLOR_
// indexes.
BOOL SetSysColors(int count, const INT* elements, const COLORREF* values);
int GetSystemMetrics(int index);
BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni);

// Enhanced metafiles: a recording DC that keeps the drawing calls and plays
// them back scaled into a rectangle of another DC (print previews).
HDC CreateEnhMetaFile(HDC reference, const char* fileName, LPCRECT frame, const char* description);
// Ends the recording and uses up the recording DC, so do not call DeleteDC on it. The handle
// returned is released with DeleteEnhMetaFile.
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf, const char* fileName);
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, LPCRECT rect);

struct ENHMETAHEADER {
  DWORD iType = 1;
  DWORD nSize = sizeof(ENHMETAHEADER);
  RECT rclBounds{};  // device units of the recording
  RECT rclFrame{};   // .01 mm
  DWORD nRecords = 0;
  // Together with szlMillimeters this converts pixels to the .01 mm units of rclFrame: pixels *
  // millimetres * 100 / device pixels. On a device of 1920 pixels and 480 mm, 960 pixels make
  // 24000.
  SIZE szlDevice{};       // reference device in pixels
  SIZE szlMillimeters{};  // reference device in millimetres
};
UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header);

// Bitmaps of the system, by number (LoadBitmap with a null instance).
constexpr int OBM_CHECKBOXES = 32759;
constexpr int OBM_CHECK = 32760;
constexpr int OBM_COMBO = 32738;
constexpr int OBM_DNARROW = 32752;
constexpr int OBM_UPARROW = 32753;
constexpr int OBM_RGARROW = 32751;
constexpr int OBM_LFARROW = 32750;
// The system's bitmaps drawn in the classic look: OBM_CHECKBOXES is the
// 4 x 3 grid of 13 x 13 check box and radio images; the arrows are 16 x 16
// scroll buttons. Named resources of the program come through the class
// library's graphics; here they give nullptr.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);

// Themes: the platform draws the classic look only.
inline BOOL IsThemeActive() { return FALSE; }
// Constant FALSE, like IsThemeActive, so callers take their unthemed path. Being inline lets
// several source files include the definition without duplicate symbols.
inline BOOL IsAppThemed() { return FALSE; }
