// The end-to-end fixture of the program's windows: a temporary program folder
// holding a fresh copy of the staged installation (the built working
// database and the staged files), the data modules created in the program's
// order, the operator context the program hands to its windows, and helpers
// that drive windows through injected keys only and read what they show:
// message boxes, captions and texts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "CoreTestSupport.h"
#include "UDeviceLibraries.h"
#include "USharedRecords.h"
#include "vcl/Forms.h"

// One message box as it was shown.
class TOthCheckOutForm;
class TApplicationEvents;
class TUnansweredFormWatcher;

struct TShownBox {
  String Caption;
  String Text;
  String Watched;  // the text of PosTest::WatchedWindow() when the box came up
};

// Answers each message box whose text holds `Text` with `Key`, once the box
// is shown and waits for input (its loop has gone idle), never before: keys
// queued before it came up are not taken for its answer. Such a box is then
// no box left unanswered. For as long as the object lives. With `Keys`, the
// boxes take those keys in turn; one beyond them is left unanswered.
class TAnswerWhenShown {
 public:
  TAnswerWhenShown(String Text, BYTE Key) : TAnswerWhenShown(std::move(Text), String(1, static_cast<char>(Key)), true) {}
  TAnswerWhenShown(String Text, const char* Keys) : TAnswerWhenShown(std::move(Text), String(Keys), false) {}
  // Runs Before while the box is shown, just before it is answered with Key
  // (what happens elsewhere while the user reads the box).
  TAnswerWhenShown(String Text, BYTE Key, std::function<void()> Before) : TAnswerWhenShown(std::move(Text), Key) {
    FBefore = std::move(Before);
  }
  ~TAnswerWhenShown();
  TAnswerWhenShown(const TAnswerWhenShown&) = delete;
  TAnswerWhenShown& operator=(const TAnswerWhenShown&) = delete;
  // How many boxes were answered.
  int Answered() const { return FAnswered; }

 private:
  TAnswerWhenShown(String Text, String Keys, bool Repeat);
  static LRESULT Hook(int Code, WPARAM W, LPARAM L);
  String FText;
  String FKeys;
  bool FRepeat;
  int FAnswered = 0;
  std::function<void()> FBefore;
  HHOOK FHook = nullptr;
  HWND FLastBox = nullptr;
  TAnswerWhenShown* FOuter = nullptr;
};

class PosTest : public CoreTest {
 public:
  // Message boxes shown since the fixture started, oldest first. A test
  // answers a box with keys queued before the action that shows it; a box
  // that finds no input left to answer it fails the test at once, naming
  // the box, and closes as if unanswered (no, cancel or its only button).
  static std::vector<TShownBox>& Boxes();
  // The boxes shown as "caption|text", line breaks without '\r'.
  static std::vector<String> BoxTexts();
  // A window (an edit) whose text each box notes as it comes up: what the
  // user sees there while reading the message. None when null.
  static HWND& WatchedWindow();
  // The window text of a window handle.
  static String WindowText(HWND Wnd);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The context the program gives its windows: the module's connection,
  // SysID 7, the operator Admin.
  TUIf MakeUIf() const;
  // The context of operator EMPID (password "1"), stored now in a power
  // group of its own that holds only the rights named (by their names in
  // the rights editor); with Grouped false, the operator has no group.
  TUIf OperatorWith(const String& EMPID, const String& Name, std::initializer_list<const char*> Rights,
                    bool Grouped = true);
  // The checked state of each skinned check box Owner owns, by name.
  static std::map<String, bool> CheckBoxStates(TComponent* Owner);
  // Runs the queued messages (keys injected before stay queued until then).
  static void Pump(int rounds = 5);
  // Runs the queued messages (timers among them) until Condition holds;
  // false when it does not within the wait limit.
  static bool PumpUntil(const std::function<bool()>& Condition);
  // Types text into the focused control, presses keys.
  static void Type(const String& Text);
  static void Press(BYTE Key, UINT Modifiers = 0);
  // Empties the focused edit (Home, Shift+End, Delete).
  static void ClearFocusedEdit();
  // Runs a statement on the working database.
  void Exec(const String& Sql);
  // Runs a statement as another PC of the shop would: on a server through a
  // connection of its own (the office's PC, counter 02), on the file (which
  // one program opens) through the program's connection, behind the back
  // of the rows its windows read.
  void AtAnotherPC(const String& Sql);
  // Marks order OrderID taken by counter Number ("02"), as that counter's
  // recall or change marks it. On a server that counter is also connected
  // (a session of its name) for as long as the answer lives, so that its
  // orders are not taken for those of a counter gone; nullptr on the file.
  std::unique_ptr<TADOConnection> TakenAtOtherCounter(const String& Number, const String& OrderID);
  // Makes the store refuse every `Event` ("insert" or "update") on Table
  // with the error Message, as a full disk or a locked row would, through a
  // trigger named Name; AllowWrites takes it away again.
  void RefuseWrites(const String& Name, const String& Event, const String& Table, const String& Message);
  void AllowWrites(const String& Name, const String& Table);
  // A counter order opened at `Opened` on `Table` (tables and guests as
  // given) with one line of 宫保鸡丁 priced at `Price`; answers its id.
  String NewOneLineOrder(const String& Table, const Currency& Price, TDateTime Opened, int Tables = 1,
                         int Guests = 1);
  // The checkout dialog as the take-away list opens it for a stored order
  // (its member from the order's head), shown and waiting for the amount
  // tendered; the caller frees it.
  TOthCheckOutForm* OpenTakeAwayCheckout(const String& Table, const String& OrderID);
  // Presses F6 in the on-account bills window and settles in the checkout
  // it opens with OK, yes and Enter; `Inside` sees the checkout first.
  static void SettleOnAccountByKeys(const std::function<void(TOthCheckOutForm*)>& Inside);
  // Presses OpenKey in the window on screen and settles in the checkout it
  // opens with OK, yes and Enter; `Inside` sees the checkout first.
  static void SettleInCheckoutByKeys(BYTE OpenKey, const std::function<void(TOthCheckOutForm*)>& Inside);
  // Stores voucher ID of face value Face (text, as "40"), in State, issued
  // on Issued ("yyyy-MM-dd"; today when empty), in place of one of that
  // number: the split payment's voucher number names it.
  void StoreVoucher(const String& ID, const char* Face, const String& State = "有效",
                    const String& Issued = String());
  // Keys in a short notation: F5 F9 SP TAB STAB Y RET press those keys (SP
  // the space bar, STAB Shift+Tab), any other word is typed.
  static void Keys(const String& Script);
  // A counter order of one line priced `Total`, opened at `Opened`, settled
  // in the checkout dialog by `Script` (keys as for Keys). A member order is
  // 张伟's (13800001), at the member's factor `Discount`. Answers its id.
  String SettleByKeys(const Currency& Total, const char* Script, bool Member, TDateTime Opened,
                      const Currency& Discount = Currency(1));
  // The text of the first PDF file in `Dir` as pdftotext lays it out; empty
  // when there is none.
  static std::string PdfText(const String& Dir);
  // The words of the first PDF file in `Dir` with their widths and heights in
  // points, as pdftotext -bbox lays them out.
  static std::vector<std::pair<std::string, std::pair<double, double>>> PdfWordBoxes(const String& Dir);

#ifdef ZTPRINTIF_LIBRARY
  // Puts the staged printer library and its ports into the program folder
  // and loads the devices from there: "USB" writes PrinterUSB.bin in the
  // program folder.
  void StagePrinterLibrary() {
    namespace fs = std::filesystem;
    fs::create_directories(Folder + "LibaryDir");
    fs::copy_file(ZTPRINTIF_LIBRARY, Folder + "LibaryDir/" + TDeviceLibraries::LibraryFileName("ZTPrintIF"));
    fs::copy_file(ZTPRINTIF_INI, Folder + "LibaryDir/ZTPrintIF.ini");
    TDeviceLibraries::Instance().SetLibaryDir(Folder + "LibaryDir");
  }
#endif

  // Saves the screen's picture (the window shown on it) to <scratch>/<Name>.png and
  // answers the path.
  static String SaveWindowPng(TCustomForm* Form, const String& Name);

 private:
  HHOOK FHook = nullptr;
  HHOOK FIdleHook = nullptr;
  // Fails the test at once when a window other than a message box waits
  // for input that nothing queued will give.
  std::shared_ptr<TUnansweredFormWatcher> FFormWatcher;
  std::shared_ptr<TApplicationEvents> FFormEvents;
};
