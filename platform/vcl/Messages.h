// Message records of the class library and its own message numbers.
//
// TMessage is the general record a control's WndProc receives. The typed
// records (TWMKey, TWMMouse ...) are decoded copies of it: a handler
// registered for a message number with a typed record gets the record built
// from the TMessage, and whatever it changes (Result, a cleared CharCode) is
// stored back into the TMessage afterwards. Each typed record can be built
// from a TMessage (`TWMKey Key(Message)`) and stored back (`Key.Store(Message)`).
//
// CM_ messages are the class library's notifications between controls; CN_
// messages are the notifications a parent reflects back to the child control
// that sent them (CN_BASE + the original message number).
#pragma once

#include "rtl/WinTypes.h"
#include "win/WinUser.h"

// Forward declarations are enough here because the records hold these types only as pointers. A
// handler that looks inside one needs its full definition from elsewhere.
class TControl;
class TWinControl;
struct NMHDR;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
struct THintInfo;

// Messages the window system defines that the library reflects or sends.
constexpr UINT WM_VKEYTOITEM = 0x002E;
// This value, with WM_VKEYTOITEM and WM_COMPAREITEM, feeds the CN_ sums further down, so it has to
// be declared before them.
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_CTLCOLOR = 0x0019;

// ---------------------------------------------------------------------------
// The class library's own messages.
constexpr UINT CM_BASE = 0xB000;
// Offsets run without a gap from 0 to 68, so the last number is 0xB000 + 68 = 0xB044. Each must
// stay unique, because two names with one value could not be told apart when dispatched. A new
// message takes offset 69, and the block must stay below CN_BASE at 0xBC00.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;

// Notifications reflected to the child control that sent them.
constexpr UINT CN_BASE = 0xBC00;
// The sum keeps the original number recoverable by subtracting CN_BASE: 0xBC00 + 0x002F = 0xBC2F.
// The room above the base holds originals up to 0x03FF (0xBFFF in all). From 0xC000 on, Windows
// hands out registered message numbers, so messages at WM_USER (0x0400) and above cannot be
// reflected this way.
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// Key messages get CN_ numbers by the same sum: WM_KEYDOWN is 0x0100, which gives 0xBD00. A
// control can thus tell a reflected key from the plain WM_KEYDOWN.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// CM_CHANGED / CM_HINTSHOW / CM_ACTIVATE results and codes.
constexpr LRESULT CM_HINTSHOW_CANCEL = 1;

// ---------------------------------------------------------------------------
// The general record.
struct TMessage {
  // The meaning of WParam and LParam depends wholly on Msg. They may be numbers, packed 16-bit
  // halves, handles or pointers, and nothing here checks that a record matches the message it is
  // built from.
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  TMessage() = default;
  // AResult defaults to 0, so a message that no handler answers reports 0 to its sender.
  TMessage(UINT AMsg, WPARAM AWParam, LPARAM ALParam, LRESULT AResult = 0)
      : Msg(AMsg), WParam(AWParam), LParam(ALParam), Result(AResult) {}

  // The halves come back as unsigned 16-bit values taken from the low 32 bits. A coordinate needs
  // a cast to SHORT first: with LParam 0x0014FFF6, LParamLo() is 65526, while the X position meant
  // is -10.
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
  WORD ResultLo() const { return LOWORD(Result); }
  WORD ResultHi() const { return HIWORD(Result); }
};

// Messages without parameters (WM_CLOSE, CM_ENTER, CM_EXIT ...).
struct TWMNoParams {
  // WParam and LParam are left out on purpose of this record, so a handler that needs them has to
  // take TMessage instead.
  UINT Msg = 0;
  LRESULT Result = 0;
  TWMNoParams() = default;
  explicit TWMNoParams(const TMessage& M) : Msg(M.Msg), Result(M.Result) {}
  // Only Result goes back; the number and both parameters in the TMessage stay as they were. Most
  // Store methods below work this way, so edits to their other fields are lost once the handler
  // returns.
  void Store(TMessage& M) const { M.Result = Result; }
};
using TWMClose = TWMNoParams;
using TWMDestroy = TWMNoParams;
using TWMCancelMode = TWMNoParams;
using TCMEnter = TWMNoParams;
using TCMExit = TWMNoParams;
using TCMCancelMode = TWMNoParams;

// WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYS*, CM_DIALOGKEY, CM_DIALOGCHAR,
// CN_KEYDOWN ...: CharCode is the virtual key or the character; setting it to
// 0 in a handler swallows the key.
struct TWMKey {
  // The field is as wide as a UINT so that a character such as 0x1F600 survives; a WORD would cut
  // it to 0xF600.
  UINT Msg = 0;
  UINT CharCode = 0;  // a whole character, also beyond 0xFFFF
  LPARAM KeyData = 0;
  LRESULT Result = 0;
  TWMKey() = default;
  // Builds a key record directly, without a TMessage, for code that passes a key on itself. Result
  // starts at 0.
  TWMKey(UINT AMsg, UINT ACharCode, LPARAM AKeyData = 0) : Msg(AMsg), CharCode(ACharCode), KeyData(AKeyData) {}
  explicit TWMKey(const TMessage& M)
      : Msg(M.Msg), CharCode(static_cast<UINT>(M.WParam)), KeyData(M.LParam), Result(M.Result) {}
  // Unlike most records, this one writes its parameters back, which is how a swallowed key is seen
  // by the code that runs after the handler.
  void Store(TMessage& M) const {
    // The comparison uses the same narrowing as the constructor, so an untouched key leaves WParam
    // exactly as it came, including bits above the low 32. If a handler turns 0x0D into 0, the
    // values differ and WParam becomes 0.
    if (CharCode != static_cast<UINT>(M.WParam)) M.WParam = CharCode;
    M.LParam = KeyData;
    M.Result = Result;
  }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

// Mouse button and move messages (client coordinates).
struct TWMMouse {
  // Keys holds the button and modifier flags (MK_ values). The positions are signed because a
  // window that captured the mouse also gets points left of or above its client area.
  UINT Msg = 0;
  WPARAM Keys = 0;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMMouse() = default;
  // The cast to SHORT restores the sign that LOWORD and HIWORD drop: LParam 0x0014FFF6 gives XPos
  // = -10 and YPos = 20.
  explicit TWMMouse(const TMessage& M)
      : Msg(M.Msg),
        Keys(M.WParam),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  // A handler may move the point or change the flags, and later handlers see it. Each coordinate
  // goes through WORD before packing, so -10 becomes 0xFFF6 and does not spill into the Y half;
  // with Y = 20 the result is 0x0014FFF6 again.
  void Store(TMessage& M) const {
    M.WParam = Keys;
    M.LParam = MAKELPARAM(static_cast<WORD>(XPos), static_cast<WORD>(YPos));
    M.Result = Result;
  }
  // Computed from the current fields, so it follows changes a handler made to XPos or YPos.
  TPoint Pos() const { return Point(XPos, YPos); }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMouseMove = TWMMouse;
using TCMMouseEnter = TMessage;

// WM_MOUSEWHEEL (screen coordinates) and CM_MOUSEWHEEL.
struct TWMMouseWheel {
  // WParam is split here, unlike in TWMMouse: the key flags are the low half and the wheel
  // movement the high half.
  UINT Msg = 0;
  WORD Keys = 0;
  SHORT WheelDelta = 0;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMMouseWheel() = default;
  // WheelDelta must be signed, since turning the wheel towards the user gives negative values.
  // WParam 0xFF880008 yields Keys = 0x0008 and WheelDelta = -120, one notch back; read unsigned,
  // the same half would be 65416.
  explicit TWMMouseWheel(const TMessage& M)
      : Msg(M.Msg),
        Keys(LOWORD(M.WParam)),
        WheelDelta(static_cast<SHORT>(HIWORD(M.WParam))),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  // Packs the fields in the order the constructor takes them apart, so a record built again from
  // the same TMessage has equal Keys, WheelDelta and position.
  void Store(TMessage& M) const {
    M.WParam = MAKELONG(Keys, static_cast<WORD>(WheelDelta));
    M.LParam = MAKELPARAM(static_cast<WORD>(XPos), static_cast<WORD>(YPos));
    M.Result = Result;
  }
  TPoint Pos() const { return Point(XPos, YPos); }
};
using TCMMouseWheel = TWMMouseWheel;

// Carries a point to be tested and takes the answer in Result. For WM_NCHITTEST the point is in
// screen coordinates and Result is an HT code; for CM_HITTEST the point is in client coordinates.
// The same Pos() therefore means different things depending on Msg.
struct TWMNCHitTest {
  UINT Msg = 0;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMNCHitTest() = default;
  explicit TWMNCHitTest(const TMessage& M)
      : Msg(M.Msg),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  // The point is not written back, so a handler can shift XPos and YPos for its own test without
  // affecting later ones.
  void Store(TMessage& M) const { M.Result = Result; }
  TPoint Pos() const { return Point(XPos, YPos); }
};
// CM_HITTEST: client point; Result non-zero when the control is hit.
using TCMHitTest = TWMNCHitTest;

// DC comes from WParam. WM_PRINTCLIENT passes the device context to draw into there. Code that
// handles both messages should check DC for null before drawing to it.
struct TWMPaint {
  UINT Msg = 0;
  HDC DC = nullptr;
  LRESULT Result = 0;
  TWMPaint() = default;
  explicit TWMPaint(const TMessage& M)
      : Msg(M.Msg), DC(reinterpret_cast<HDC>(M.WParam)), Result(M.Result) {}
  // DC is written back along with Result, so a device context set by one handler reaches the code
  // after it. LParam is left alone, which keeps the drawing flags that WM_PRINTCLIENT carries
  // there.
  void Store(TMessage& M) const {
    M.WParam = reinterpret_cast<WPARAM>(DC);
    M.Result = Result;
  }
};
using TWMPrintClient = TWMPaint;

// A non-zero Result tells the window system that the background has been erased; with 0 the window
// stays marked for erasing. A DC replaced by the handler is not stored back, in contrast to
// TWMPaint.
struct TWMEraseBkgnd {
  UINT Msg = 0;
  HDC DC = nullptr;
  LRESULT Result = 0;
  TWMEraseBkgnd() = default;
  explicit TWMEraseBkgnd(const TMessage& M)
      : Msg(M.Msg), DC(reinterpret_cast<HDC>(M.WParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Width and Height are the new client size and are unsigned, since a size has no sign: 40000 stays
// 40000, where a SHORT would read it as -25536. SizeType is a SIZE_ code such as SIZE_MINIMIZED.
struct TWMSize {
  UINT Msg = 0;
  WPARAM SizeType = 0;
  WORD Width = 0;
  WORD Height = 0;
  LRESULT Result = 0;
  TWMSize() = default;
  explicit TWMSize(const TMessage& M)
      : Msg(M.Msg), SizeType(M.WParam), Width(LOWORD(M.LParam)), Height(HIWORD(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// The position is that of the client area's upper left corner. It is signed because a window can
// lie left of or above its origin, so 0xFFF6 is read as -10.
struct TWMMove {
  UINT Msg = 0;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMMove() = default;
  explicit TWMMove(const TMessage& M)
      : Msg(M.Msg),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// WM_SETFOCUS (FocusedWnd: the window that lost it) and WM_KILLFOCUS
// (FocusedWnd: the window that gets it).
struct TWMSetFocus {
  UINT Msg = 0;
  // Null when no other window is involved, so check it before looking up a control for it.
  HWND FocusedWnd = nullptr;
  LRESULT Result = 0;
  TWMSetFocus() = default;
  explicit TWMSetFocus(const TMessage& M)
      : Msg(M.Msg), FocusedWnd(reinterpret_cast<HWND>(M.WParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};
using TWMKillFocus = TWMSetFocus;

// Used for menu items, accelerators and control notifications alike. WParam 0x03000065 splits into
// ItemID = 0x65 (101) and NotifyCode = 0x0300.
struct TWMCommand {
  UINT Msg = 0;
  WORD ItemID = 0;
  WORD NotifyCode = 0;
  // Null when the command comes from a menu or an accelerator. Test it before treating ItemID as a
  // control's identifier or NotifyCode as a control's notification.
  HWND Ctl = nullptr;
  LRESULT Result = 0;
  TWMCommand() = default;
  explicit TWMCommand(const TMessage& M)
      : Msg(M.Msg),
        ItemID(LOWORD(M.WParam)),
        NotifyCode(HIWORD(M.WParam)),
        Ctl(reinterpret_cast<HWND>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// NMHdr is the common head of a structure whose full type depends on the code in that head, so
// check the code before casting to a larger type. The structure belongs to the sender: what a
// handler writes through the pointer reaches the sender directly, without Store.
struct TWMNotify {
  UINT Msg = 0;
  WPARAM IDCtrl = 0;
  NMHDR* NMHdr = nullptr;
  LRESULT Result = 0;
  TWMNotify() = default;
  explicit TWMNotify(const TMessage& M)
      : Msg(M.Msg), IDCtrl(M.WParam), NMHdr(reinterpret_cast<NMHDR*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Ctl is the identifier of the control that asks for drawing, not its window handle, and is 0 when
// a menu sent the message. What to draw, and the device context for it, are in DrawItemStruct.
struct TWMDrawItem {
  UINT Msg = 0;
  WPARAM Ctl = 0;
  DRAWITEMSTRUCT* DrawItemStruct = nullptr;
  LRESULT Result = 0;
  TWMDrawItem() = default;
  explicit TWMDrawItem(const TMessage& M)
      : Msg(M.Msg), Ctl(M.WParam), DrawItemStruct(reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// The handler answers by writing the item's size into the structure MeasureItemStruct points to.
// That works without Store, which brings back only Result.
struct TWMMeasureItem {
  UINT Msg = 0;
  WPARAM IDCtl = 0;
  MEASUREITEMSTRUCT* MeasureItemStruct = nullptr;
  LRESULT Result = 0;
  TWMMeasureItem() = default;
  explicit TWMMeasureItem(const TMessage& M)
      : Msg(M.Msg),
        IDCtl(M.WParam),
        MeasureItemStruct(reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// WM_CTLCOLOR* and CN_CTLCOLOR*: Result is the brush to paint with.
struct TWMCtlColor {
  UINT Msg = 0;
  // Text and background colours are set on this device context during the handler. They do not
  // pass through the record; only the brush does, as a handle cast to LRESULT.
  HDC ChildDC = nullptr;
  HWND ChildWnd = nullptr;
  LRESULT Result = 0;
  TWMCtlColor() = default;
  explicit TWMCtlColor(const TMessage& M)
      : Msg(M.Msg),
        ChildDC(reinterpret_cast<HDC>(M.WParam)),
        ChildWnd(reinterpret_cast<HWND>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Pos has a meaning only when ScrollCode is a thumb position or thumb tracking code. It carries 16
// bits, so a position of 40000 arrives as -25536; for larger ranges ask the scroll bar itself for
// its position.
struct TWMScroll {
  UINT Msg = 0;
  WORD ScrollCode = 0;
  SHORT Pos = 0;
  // Null when the message comes from the window's own standard scroll bar, and the control's
  // handle when it comes from a scroll bar control.
  HWND ScrollBar = nullptr;
  LRESULT Result = 0;
  TWMScroll() = default;
  explicit TWMScroll(const TMessage& M)
      : Msg(M.Msg),
        ScrollCode(LOWORD(M.WParam)),
        Pos(static_cast<SHORT>(HIWORD(M.WParam))),
        ScrollBar(reinterpret_cast<HWND>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSysCommand {
  UINT Msg = 0;
  // Windows uses the four lowest bits internally, so mask before comparing: 0xF012 & 0xFFF0 gives
  // 0xF010, which is SC_MOVE. A direct comparison with SC_MOVE would fail.
  WPARAM CmdType = 0;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMSysCommand() = default;
  explicit TWMSysCommand(const TMessage& M)
      : Msg(M.Msg),
        CmdType(M.WParam),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  // CmdType is written back, so a handler can replace the command for the code after it. Changes
  // to XPos and YPos are dropped.
  void Store(TMessage& M) const {
    M.WParam = CmdType;
    M.Result = Result;
  }
};

// WM_WINDOWPOSCHANGED / WM_WINDOWPOSCHANGING.
struct TWMWindowPosMsg {
  // For WM_WINDOWPOSCHANGING the structure describes a placement still to come, and editing it
  // through WindowPos alters that placement without Store. For WM_WINDOWPOSCHANGED the placement
  // has already happened.
  UINT Msg = 0;
  WINDOWPOS* WindowPos = nullptr;
  LRESULT Result = 0;
  TWMWindowPosMsg() = default;
  explicit TWMWindowPosMsg(const TMessage& M)
      : Msg(M.Msg), WindowPos(reinterpret_cast<WINDOWPOS*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

// CalcValidRects decides what LParam points to. When it is zero, there is just one RECT behind the
// pointer, so only the first rectangle of CalcSize_Params may be touched; reading the others or
// the window position would run past it.
struct TWMNCCalcSize {
  UINT Msg = 0;
  BOOL CalcValidRects = 0;
  NCCALCSIZE_PARAMS* CalcSize_Params = nullptr;
  LRESULT Result = 0;
  TWMNCCalcSize() = default;
  explicit TWMNCCalcSize(const TMessage& M)
      : Msg(M.Msg),
        CalcValidRects(static_cast<BOOL>(M.WParam)),
        CalcSize_Params(reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// ActiveWindow is the other window of the switch: the one losing activation when Active is
// non-zero, the one gaining it when Active is WA_INACTIVE. It can be null.
struct TWMActivate {
  UINT Msg = 0;
  WORD Active = 0;  // WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE
  WORD Minimized = 0;
  HWND ActiveWindow = nullptr;
  LRESULT Result = 0;
  TWMActivate() = default;
  explicit TWMActivate(const TMessage& M)
      : Msg(M.Msg),
        Active(LOWORD(M.WParam)),
        Minimized(HIWORD(M.WParam)),
        ActiveWindow(reinterpret_cast<HWND>(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Concerns a switch between applications, not between windows of one. ThreadId belongs to the
// other side of the switch: the thread losing activation if Active is non-zero, else the one
// gaining it.
struct TWMActivateApp {
  UINT Msg = 0;
  BOOL Active = 0;
  DWORD ThreadId = 0;
  LRESULT Result = 0;
  TWMActivateApp() = default;
  explicit TWMActivateApp(const TMessage& M)
      : Msg(M.Msg), Active(static_cast<BOOL>(M.WParam)), ThreadId(static_cast<DWORD>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Result is an MA_ code that says whether to activate the window and whether to discard the click.
// HitTestCode is unsigned, so a negative hit code such as HTERROR (-2) reads as 65534 here.
struct TWMMouseActivate {
  UINT Msg = 0;
  HWND TopLevel = nullptr;
  WORD HitTestCode = 0;
  WORD MouseMsg = 0;
  LRESULT Result = 0;
  TWMMouseActivate() = default;
  explicit TWMMouseActivate(const TMessage& M)
      : Msg(M.Msg),
        TopLevel(reinterpret_cast<HWND>(M.WParam)),
        HitTestCode(LOWORD(M.LParam)),
        MouseMsg(HIWORD(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// HitTest is signed, unlike HitTestCode in TWMMouseActivate, so it compares directly with negative
// codes: 0xFFFE is read as -2, which is HTERROR. A non-zero Result stops further processing, so a
// handler that has set the cursor returns that.
struct TWMSetCursor {
  UINT Msg = 0;
  HWND CursorWnd = nullptr;
  SHORT HitTest = 0;
  WORD MouseMsg = 0;
  LRESULT Result = 0;
  TWMSetCursor() = default;
  explicit TWMSetCursor(const TMessage& M)
      : Msg(M.Msg),
        CursorWnd(reinterpret_cast<HWND>(M.WParam)),
        HitTest(static_cast<SHORT>(LOWORD(M.LParam))),
        MouseMsg(HIWORD(M.LParam)),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Result is a set of DLGC_ bits naming the keys a control wants for itself. A handler that extends
// an inherited answer should combine bits with or, since plain assignment drops those already set.
struct TWMGetDlgCode {
  UINT Msg = 0;
  LRESULT Result = 0;
  TWMGetDlgCode() = default;
  explicit TWMGetDlgCode(const TMessage& M) : Msg(M.Msg), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// TimerProc is null for a timer started without a callback; TimerID then tells the window's timers
// apart.
struct TWMTimer {
  UINT Msg = 0;
  WPARAM TimerID = 0;
  TIMERPROC TimerProc = nullptr;
  LRESULT Result = 0;
  TWMTimer() = default;
  explicit TWMTimer(const TMessage& M)
      : Msg(M.Msg), TimerID(M.WParam), TimerProc(reinterpret_cast<TIMERPROC>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// The position is in screen coordinates. When the menu is called up from the keyboard, LParam is
// 0xFFFFFFFF and Pos() gives (-1, -1), so a handler has to test for that and choose a place
// itself. hWnd may be a child of the window that receives the message.
struct TWMContextMenu {
  UINT Msg = 0;
  HWND hWnd = nullptr;
  SHORT XPos = 0;
  SHORT YPos = 0;
  LRESULT Result = 0;
  TWMContextMenu() = default;
  explicit TWMContextMenu(const TMessage& M)
      : Msg(M.Msg),
        hWnd(reinterpret_cast<HWND>(M.WParam)),
        XPos(static_cast<SHORT>(LOWORD(M.LParam))),
        YPos(static_cast<SHORT>(HIWORD(M.LParam))),
        Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
  TPoint Pos() const { return Point(XPos, YPos); }
};

// The structure arrives filled with the system's default limits. A handler changes just the ones
// it cares about through MinMaxInfo, and the sender sees them without Store.
struct TWMGetMinMaxInfo {
  UINT Msg = 0;
  MINMAXINFO* MinMaxInfo = nullptr;
  LRESULT Result = 0;
  TWMGetMinMaxInfo() = default;
  explicit TWMGetMinMaxInfo(const TMessage& M)
      : Msg(M.Msg), MinMaxInfo(reinterpret_cast<MINMAXINFO*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Status is 0 when the message results from a ShowWindow call; other values tell why the system
// shows or hides the window, for example because its owner is being minimized.
struct TWMShowWindow {
  UINT Msg = 0;
  BOOL Show = 0;
  LPARAM Status = 0;
  LRESULT Result = 0;
  TWMShowWindow() = default;
  explicit TWMShowWindow(const TMessage& M)
      : Msg(M.Msg), Show(static_cast<BOOL>(M.WParam)), Status(M.LParam), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Sent after the enabled state has changed, so the handler can adapt the look of the window but
// not refuse the change.
struct TWMEnable {
  UINT Msg = 0;
  BOOL Enabled = 0;
  LRESULT Result = 0;
  TWMEnable() = default;
  explicit TWMEnable(const TMessage& M) : Msg(M.Msg), Enabled(static_cast<BOOL>(M.WParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// Text is the sender's buffer, taken over as a pointer without copying or conversion. Copy the
// characters to keep them beyond the handler.
struct TWMSetText {
  UINT Msg = 0;
  const char* Text = nullptr;
  LRESULT Result = 0;
  TWMSetText() = default;
  explicit TWMSetText(const TMessage& M)
      : Msg(M.Msg), Text(reinterpret_cast<const char*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// A null Font asks for the system font. Redraw tells whether to repaint at once. The font still
// belongs to whoever sent it, so the receiving control must not delete it.
struct TWMSetFont {
  UINT Msg = 0;
  HFONT Font = nullptr;
  BOOL Redraw = 0;
  LRESULT Result = 0;
  TWMSetFont() = default;
  explicit TWMSetFont(const TMessage& M)
      : Msg(M.Msg), Font(reinterpret_cast<HFONT>(M.WParam)), Redraw(static_cast<BOOL>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// ---------------------------------------------------------------------------
// Records of the library's own messages.

// CM_FOCUSCHANGED: Sender is the control that now has the focus.
struct TCMFocusChanged {
  // Sender is recovered from LParam by a plain cast. The sending code must therefore convert from
  // a TWinControl pointer and not from a pointer to some other type. The same holds for the
  // control pointers in the records below.
  UINT Msg = 0;
  TWinControl* Sender = nullptr;
  LRESULT Result = 0;
  TCMFocusChanged() = default;
  explicit TCMFocusChanged(const TMessage& M)
      : Msg(M.Msg), Sender(reinterpret_cast<TWinControl*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// CM_CONTROLCHANGE: a control is being inserted into (Inserting) or removed
// from a parent; sent to the parent before the change takes effect on removal
// and after on insertion.
struct TCMControlChange {
  // The control travels in WParam and the direction in LParam, where any non-zero value counts as
  // inserting. CM_CONTROLLISTCHANGE uses the same layout, so a handler shared by both must look at
  // Msg to tell them apart.
  UINT Msg = 0;
  TControl* Control = nullptr;
  bool Inserting = false;
  LRESULT Result = 0;
  TCMControlChange() = default;
  explicit TCMControlChange(const TMessage& M)
      : Msg(M.Msg), Control(reinterpret_cast<TControl*>(M.WParam)), Inserting(M.LParam != 0), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// CM_CONTROLLISTCHANGE: sent to the parent's parent chain before a control is
// added to or removed from a parent's list.
using TCMControlListChange = TCMControlChange;

// CM_CHILDKEY: a key pressed in a child control, seen by its parents first.
struct TCMChildKey {
  UINT Msg = 0;
  // Sixteen bits hold any virtual key code, but not a character beyond 0xFFFF as TWMKey does.
  WORD CharCode = 0;
  TWinControl* Sender = nullptr;
  LRESULT Result = 0;
  TCMChildKey() = default;
  explicit TCMChildKey(const TMessage& M)
      : Msg(M.Msg),
        CharCode(static_cast<WORD>(M.WParam)),
        Sender(reinterpret_cast<TWinControl*>(M.LParam)),
        Result(M.Result) {}
  // CharCode is written back without the comparison TWMKey makes, so a handler that sets it to 0
  // clears WParam for the code that follows. Sender is not stored.
  void Store(TMessage& M) const {
    M.WParam = CharCode;
    M.Result = Result;
  }
};

// CM_HINTSHOW: the control may change the hint about to be shown; a non-zero
// Result cancels it.
struct TCMHintShow {
  // HintInfo points to the sender's data, so changes to the hint take effect through the pointer.
  // Only the decision to cancel travels through Result and needs Store; CM_HINTSHOW_CANCEL is the
  // value for it.
  UINT Msg = 0;
  THintInfo* HintInfo = nullptr;
  LRESULT Result = 0;
  TCMHintShow() = default;
  explicit TCMHintShow(const TMessage& M)
      : Msg(M.Msg), HintInfo(reinterpret_cast<THintInfo*>(M.LParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// CM_CHANGED: a child tells its parent that it changed (WParam: the child).
struct TCMChanged {
  // The child is in WParam here, whereas CM_FOCUSCHANGED and CM_CHILDKEY carry their control in
  // LParam. Code that sends these messages must keep to the right parameter.
  UINT Msg = 0;
  TControl* Child = nullptr;
  LRESULT Result = 0;
  TCMChanged() = default;
  explicit TCMChanged(const TMessage& M)
      : Msg(M.Msg), Child(reinterpret_cast<TControl*>(M.WParam)), Result(M.Result) {}
  void Store(TMessage& M) const { M.Result = Result; }
};

// A typed record stands for TMessage in a handler: build it, call, store back.
template <class Rec>
concept MessageRecord = requires(const TMessage& cm, TMessage& m, const Rec& r) {
  // Written as a direct construction, so the explicit constructors of the records qualify.
  // TMessage itself, and with it TCMMouseEnter, does not meet the concept, as it has no Store.
  Rec(cm);
  // The record is const here, so Store has to be a const method; a new record whose Store lacks
  // const is rejected.
  r.Store(m);
};
