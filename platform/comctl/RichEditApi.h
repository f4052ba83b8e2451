// The rich edit control ("RichEdit20A"): multi-line formatted text with
// character and paragraph formats, spoken to through the edit messages and
// its own EM_ messages, with its records and notifications. Character
// positions count characters (code points); a paragraph ends with one CR.
// Texts passed through the messages are UTF-8.
#pragma once

#include "comctl/CommCtrlApi.h"
#include "comctl/StdCtrlsApi.h"
#include "gdi/Gdi.h"
#include "rtl/WinTypes.h"
#include "win/WinUser.h"

// Gives programs and the control a shared vocabulary: message numbers, flag bits and the records
// whose addresses travel in message parameters. A caller fills a format record, marks in dwMask
// which fields count, and sends it; for a query the control fills the record instead. Text moves
// either through caller-owned buffers or piecewise through a stream callback. In the other
// direction, the event mask selects what the parent hears about, and WM_NOTIFY delivers records
// that begin with an NMHDR. The size assertions pin the layout of the format records, because
// cbSize tells the two generations apart.
constexpr const char* RICHEDIT_CLASS = "RichEdit20A";
constexpr const char* RICHEDIT_CLASS10A = "RICHEDIT";

// ---------------------------------------------------------------------------
// The edit-control messages, styles and EN_ codes (StdCtrlsApi.h) apply to
// the rich edit too.

// Rich-edit-only styles.
constexpr DWORD ES_SAVESEL = 0x00008000;
constexpr DWORD ES_SUNKEN = 0x00004000;
constexpr DWORD ES_DISABLENOSCROLL = 0x00002000;
constexpr DWORD ES_SELECTIONBAR = 0x01000000;
// Has the same bit as the plain edit control's ES_UPPERCASE, so this style can be interpreted only
// once the window class is known.
constexpr DWORD ES_NOOLEDRAGDROP = 0x00000008;

// ---------------------------------------------------------------------------
// Rich edit messages

constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_DISPLAYBAND = WM_USER + 51;
// The EX messages carry positions as LONGs in a CHARRANGE, whereas the result of EM_GETSEL packs
// them into 16-bit halves and cannot express positions above 65535.
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FINDTEXT = WM_USER + 56;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
// Replaces the whole mask; to add one event, read the mask with EM_GETEVENTMASK, OR the bit in and
// set the result.
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_FINDWORDBREAK = WM_USER + 76;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_FINDTEXTEX = WM_USER + 79;
// The offsets have gaps from here on (79, 82, 84), so a message number cannot be found by counting
// lines.
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
constexpr UINT EM_SETTEXTMODE = WM_USER + 89;
constexpr UINT EM_GETTEXTMODE = WM_USER + 90;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
constexpr UINT EM_SHOWSCROLLBAR = WM_USER + 96;
constexpr UINT EM_SETTYPOGRAPHYOPTIONS = WM_USER + 202;
constexpr UINT EM_GETTYPOGRAPHYOPTIONS = WM_USER + 203;

// Rich edit notifications: EN_ codes of WM_NOTIFY records.
constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_DROPFILES = 0x0703;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_CORRECTTEXT = 0x0705;
constexpr UINT EN_STOPNOUNDO = 0x0706;
constexpr UINT EN_IMECHANGE = 0x0707;
constexpr UINT EN_SAVECLIPBOARD = 0x0708;
constexpr UINT EN_OLEOPFAILED = 0x0709;
constexpr UINT EN_OBJECTPOSITIONS = 0x070A;
constexpr UINT EN_LINK = 0x070B;
constexpr UINT EN_DRAGDROPDONE = 0x070C;

// Event mask (EM_SETEVENTMASK): which notifications the parent receives.
constexpr DWORD ENM_NONE = 0x00000000;
// Mask bits cannot be computed from the EN_ codes: EN_SELCHANGE is 0x0702, but its bit is
// 0x00080000.
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_SCROLLEVENTS = 0x00000008;
constexpr DWORD ENM_DRAGDROPDONE = 0x00000010;
// Key and mouse events have no EN_ code of their own; both bits enable EN_MSGFILTER.
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_DROPFILES = 0x00100000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_CORRECTTEXT = 0x00400000;
constexpr DWORD ENM_IMECHANGE = 0x00800000;
constexpr DWORD ENM_LANGCHANGE = 0x01000000;
constexpr DWORD ENM_OBJECTPOSITIONS = 0x02000000;
constexpr DWORD ENM_LINK = 0x04000000;

// EM_SETOPTIONS.
constexpr WPARAM ECOOP_SET = 1;
// The ECOOP_ values are operations, not flags: 3 means AND, not SET plus OR. Options 0x0840
// combined by ECOOP_AND with 0x0800 become 0x0800, so clearing one option takes the complement of
// its bit.
constexpr WPARAM ECOOP_OR = 2;
constexpr WPARAM ECOOP_AND = 3;
constexpr WPARAM ECOOP_XOR = 4;
constexpr DWORD ECO_AUTOWORDSELECTION = 0x00000001;
constexpr DWORD ECO_AUTOVSCROLL = 0x00000040;
constexpr DWORD ECO_AUTOHSCROLL = 0x00000080;
constexpr DWORD ECO_NOHIDESEL = 0x00000100;
constexpr DWORD ECO_READONLY = 0x00000800;
constexpr DWORD ECO_WANTRETURN = 0x00001000;
constexpr DWORD ECO_SAVESEL = 0x00008000;
constexpr DWORD ECO_SELECTIONBAR = 0x01000000;

// EM_SETTYPOGRAPHYOPTIONS.
constexpr WPARAM TO_ADVANCEDTYPOGRAPHY = 1;
constexpr WPARAM TO_SIMPLELINEBREAK = 2;

// EM_SELECTIONTYPE.
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_OBJECT = 0x0002;
// Combines with SEL_TEXT: a selection of several characters reports 0x0001 | 0x0004 = 0x0005, so
// test bits rather than compare for equality.
constexpr WORD SEL_MULTICHAR = 0x0004;
constexpr WORD SEL_MULTIOBJECT = 0x0008;

// ---------------------------------------------------------------------------
// Character formats

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
// Weight, underline type and back color live in CHARFORMAT2 fields, so these mask bits need a
// record whose cbSize announces the larger form.
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFM_UNDERLINETYPE = 0x00800000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
// Works out to 0xF800003F; weight, underline type and back color are left out because the short
// CHARFORMAT has no fields for them.
constexpr DWORD CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

// An effect bit counts only if the same bit is set in dwMask. CFM_BOLD with CFE_BOLD turns bold
// on, CFM_BOLD with effects 0 turns it off, and a clear mask bit leaves bold as it was.
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_LINK = 0x00000020;
// The two AUTO effects reuse the bits of CFM_BACKCOLOR and CFM_COLOR: with the mask bit set, the
// effect bit selects the system color and the COLORREF field is ignored.
constexpr DWORD CFE_AUTOBACKCOLOR = 0x04000000;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// EM_SETCHARFORMAT / EM_GETCHARFORMAT wParam.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
// Used together with SCF_SELECTION. SCF_DEFAULT is zero, so it can be recognized only by the
// absence of the other bits.
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  // A twip is 1/20 of a point, so 9-point text is 180.
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  // The limit is in bytes including the terminating zero, so a name in Chinese characters, three
  // bytes each in UTF-8, fits far fewer characters than LF_FACESIZE suggests.
  char szFaceName[LF_FACESIZE] = {};  // UTF-8
};
using CHARFORMATA = CHARFORMAT;
static_assert(sizeof(CHARFORMAT) == 60);

// Extends the base record so that a pointer to it can go wherever a CHARFORMAT is expected. The
// constructor must overwrite cbSize, since the base initializer has already stored 60 and a
// receiver would then disregard the added fields.
struct CHARFORMAT2 : CHARFORMAT {
  CHARFORMAT2() { cbSize = sizeof(CHARFORMAT2); }
  WORD wWeight = 0;
  SHORT sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  SHORT sStyle = 0;
  WORD wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};
using CHARFORMAT2A = CHARFORMAT2;
static_assert(sizeof(CHARFORMAT2) == 84);

// ---------------------------------------------------------------------------
// Paragraph formats

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
// Makes dxStartIndent a change to the present indent instead of an absolute value; PFM_STARTINDENT
// wins when both are set.
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
// Leaves out spacing before, after and between lines, whose fields exist only in PARAFORMAT2;
// those bits have to be added by hand.
constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                          PFM_NUMBERING | PFM_OFFSETINDENT;

constexpr WORD PFN_BULLET = 1;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;
constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT {
  UINT cbSize = sizeof(PARAFORMAT);
  DWORD dwMask = 0;
  WORD wNumbering = 0;
  WORD wEffects = 0;
  LONG dxStartIndent = 0;  // twips, of the first line
  LONG dxRightIndent = 0;
  // With dxStartIndent 0 and dxOffset 360 the first line starts at the margin and the rest hang
  // 360 twips in; 400 and -400 indent only the first line.
  LONG dxOffset = 0;       // of the following lines, relative to the first
  WORD wAlignment = PFA_LEFT;
  // Number of valid entries in rgxTabs, at most MAX_TAB_STOPS.
  SHORT cTabCount = 0;
  LONG rgxTabs[MAX_TAB_STOPS] = {};
};
static_assert(sizeof(PARAFORMAT) == 156);

struct PARAFORMAT2 : PARAFORMAT {
  // Runs after the base initializer has set 156, so the record announces its real size of 188.
  PARAFORMAT2() { cbSize = sizeof(PARAFORMAT2); }
  LONG dySpaceBefore = 0;
  LONG dySpaceAfter = 0;
  // The unit depends on bLineSpacingRule: twips for rules 3 and 4, twentieths of a line for rule
  // 5, where 40 means double spacing.
  LONG dyLineSpacing = 0;
  SHORT sStyle = 0;
  BYTE bLineSpacingRule = 0;  // 0 single, 1 one and a half, 2 double, 3-5 by dyLineSpacing
  BYTE bOutlineLevel = 0;
  WORD wShadingWeight = 0;
  WORD wShadingStyle = 0;
  WORD wNumberingStart = 0;
  WORD wNumberingStyle = 0;
  WORD wNumberingTab = 0;
  WORD wBorderSpace = 0;
  WORD wBorderWidth = 0;
  WORD wBorders = 0;
};
static_assert(sizeof(PARAFORMAT2) == 188);

// ---------------------------------------------------------------------------
// Ranges, find, streams, printing

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;  // -1: to the end
};

struct TEXTRANGE {
  CHARRANGE chrg;
  // The record has no buffer size, so the caller must provide enough room: up to four bytes per
  // character plus the zero, or 41 bytes for a range of 10.
  char* lpstrText = nullptr;  // receives UTF-8 and a terminating zero
};
using TEXTRANGEA = TEXTRANGE;

#include "win/FindFlags.h"

struct FINDTEXT {
  CHARRANGE chrg;
  const char* lpstrText = nullptr;
};
using FINDTEXTA = FINDTEXT;

struct FINDTEXTEX {
  CHARRANGE chrg;
  const char* lpstrText = nullptr;
  // Kept apart from the searched range in chrg; to find the next match, continue with chrg.cpMin
  // at chrgText.cpMax.
  CHARRANGE chrgText;  // the match found
};
using FINDTEXTEXA = FINDTEXTEX;

// EM_FORMATRANGE: rc and rcPage are in twips; chrg is the range to lay out.
struct FORMATRANGE {
  HDC hdc = nullptr;
  // The device whose metrics decide the line breaks, while hdc is the one drawn on; they differ in
  // a print preview.
  HDC hdcTarget = nullptr;
  RECT rc{};
  RECT rcPage{};
  CHARRANGE chrg;
};

// EM_STREAMIN / EM_STREAMOUT: the callback moves up to cb bytes and stores
// the count in *pcb; a non-zero result stops the transfer (kept in dwError).
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb);
struct EDITSTREAM {
  // Handed unchanged to each callback call, typically a pointer to the caller's file or buffer
  // state.
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
// Equals SF_TEXT | SF_RTF numerically, so testing the SF_TEXT bit alone would mistake this format
// for plain text.
constexpr WPARAM SF_RTFNOOBJS = 0x0003;
constexpr WPARAM SF_TEXTIZED = 0x0004;
constexpr WPARAM SF_UNICODE = 0x0010;
constexpr WPARAM SFF_PLAINRTF = 0x4000;
constexpr WPARAM SFF_SELECTION = 0x8000;

// EM_GETTEXTLENGTHEX.
constexpr DWORD GTL_DEFAULT = 0;
// Counts each paragraph end as two characters: four characters "ab", CR, "c" give 5.
constexpr DWORD GTL_USECRLF = 1;
constexpr DWORD GTL_PRECISE = 2;
constexpr DWORD GTL_CLOSE = 4;
constexpr DWORD GTL_NUMCHARS = 8;
constexpr DWORD GTL_NUMBYTES = 16;
struct GETTEXTLENGTHEX {
  DWORD flags = GTL_DEFAULT;
  UINT codepage = 0;
};

// EM_SETTEXTMODE / EM_GETTEXTMODE.
constexpr UINT TM_PLAINTEXT = 1;
constexpr UINT TM_RICHTEXT = 2;

// ---------------------------------------------------------------------------
// Notification records

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp = SEL_EMPTY;
};

// EN_PROTECTED: the message that would change protected text; a non-zero
// answer from the parent refuses the change.
struct ENPROTECTED {
  NMHDR nmhdr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};

// EN_LINK: a mouse or cursor message over text with the link effect.
struct ENLINK {
  NMHDR nmhdr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};

// Carries the rectangle the content would need; resizing the window is left to the parent.
struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc{};
};

// Sent before the control handles the input; a non-zero answer makes it ignore the message.
struct MSGFILTER {
  NMHDR nmhdr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
