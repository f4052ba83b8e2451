// The receipt and slip printer: lays out every paper slip of the system in
// GBK bytes and drives the receipt printer and the cash drawer through the
// printer library (one job = open .. close). Created by the window that
// prints, filled, used for one job and freed.
//
// A slip is laid out whole before the port is opened: an error while
// reading the lines (for example an unreadable OrderTime) leaves the printer
// untouched and raises to the caller, so no half slip reaches the paper.
#pragma once

#include <vector>

#include "USharedRecords.h"
#include "classes/Component.h"
#include "db/DB.h"

class TWinControl;

class TZTPrinterIF : public TComponent {
  QUILLA_CLASS(TZTPrinterIF, TComponent)
 public:
  explicit TZTPrinterIF(TComponent* AOwner);

  void SetConfig(const TSysConfigure_CY& config);

  // False when there are no lines (no dataset, or one without rows) or the
  // port does not open; true without printing when the front printer is off.
  bool PrintReceipt();
  // The receipt of a take-away order: the four texts (customer, contact,
  // deliverer and time, address) head it and the member lines are always
  // printed.
  bool PrintDeliveryReceipt(const String& text1, const String& text2, const String& text3, const String& text4);
  // False when there are no lines, both printers are off or the port does
  // not open.
  bool PrintOrderSlip(const String& title);
  bool PrintKitchenSlip(const String& title, const String& text1, const String& text2, const String& text3,
                        const String& text4);
  // False when the port does not open; true without printing when the front
  // printer is off.
  bool PrintMemberSlip();
  // False when front printing is off or the port does not open.
  bool OpenCashDrawer();

  // Set at creation.
  const String Footer = "Zelto软件Harvo系统制表";
  const String Separator = String(32, '=');
  const String ShopID = "999";
  const String TerminalID = "001";

  // Filled by the caller before printing.
  String OrderID = "--";  // member slips: the transaction id
  String CashierID = "--";
  String ReceivableText = "0.00";
  String DepositText = "0.00";
  String DueText = "0.00";
  String TenderedText = "0.00";
  String ChangeText = "0.00";
  String AllowanceText = "0.00";
  String MemberCode = "--------";
  String MemberName;
  String MemberLevel = "--";
  int PointsEarned = 0;
  int PointsTotal = 0;
  String ExtraLine1;
  String ExtraLine2;
  bool PrintRoomLines = false;    // lines with the units "房费"/"计费"
  bool PrintMakeUpLines = false;  // lines with the unit "补差"
  String SlipKind;  // "CZ" top-up, "TK" refund
  String OldBalanceText;
  String AmountText;
  String NewBalanceText;
  String SlipTimeText;
  // The order lines to print (fields MenuID, MenuName, Price, MenuNum,
  // ARTotal, MenuUnit, MenuMemo, OrderTime); the caller's dataset, whose
  // cursor the printing moves.
  TDataSet* Lines = nullptr;
  // A kitchen slip of a stored order changed: the dishes added or taken
  // away, each under its mark ("加菜", "退菜"), printed in place of Lines.
  struct TChangedLine {
    String Mark;
    String MenuID;
    String MenuName;
    String MenuUnit;
    String MenuMemo;
    double MenuNum = 0;
  };
  std::vector<TChangedLine> ChangedLines;
  TSysConfigure_CY Config;
  // The window that prints: a job that takes longer than a moment shows
  // there that it is printing (which copy, of how many) until the printer
  // has answered; the window is repainted meanwhile, and what is typed or
  // clicked while it says so is dropped. None: the job is waited for
  // without a word.
  TWinControl* NoticeWindow = nullptr;

 private:
  // One library call of the job being laid out.
  struct TJobStep {
    enum Kind { Info, LF, NLine, Align, FontSize, Cut, Drawer } What;
    std::string Bytes;  // GBK text of Info
    int A = 0, B = 0, C = 0;
  };

  bool HasLines() const;
  // Opens the port, hands the laid-out job to the library and closes;
  // false when the port does not open or the library refuses any call of
  // the job, its close included.
  bool Send(const String& portText);
  bool SendJob(const String& portText);
  // The copy the printer is at, from 1, going by the share of the job it
  // has taken.
  int CopyAt() const;
  void Step(TJobStep::Kind what, int a = 0, int b = 0, int c = 0);
  void Info(const String& text);
  void Print(const String& text);
  void LineFeed();
  void Align(int mode);
  void Title(const String& text, int mode);
  void PulseDrawer();
  void Cut();
  void ReceiptHeads();
  void SlipHeads();
  void SlipLines(const String& timeLabel);
  // One dish of a slip: its number, code, name, quantity and unit, then its
  // remark when it has one.
  void SlipLine(int n, const String& MenuID, const String& MenuName, double MenuNum, const String& MenuUnit,
                const String& MenuMemo);
  void Tails();
  void FooterLines();
  void FontSize(int width, int height);
  void ReceiptTitles();
  void ReceiptHeading(int codeWidth);
  void ReceiptEnd();
  bool SendToFrontPrinter();
  void SlipTitles(const String& title);
  void SlipBody(const String& timeLabel);

  std::vector<TJobStep> FJob;
  int FCopies = 0;  // of the job laid out

  String H1, H2, H3, H4, H5, H6, H7, H8, H9;
  String S1, S2, S3;
};

// The question asked when a slip did not print: yes prints again.
extern const char* const PrintAgainText;

// Drops the keys and clicks that came in while the program waited for a
// device: typed on by a cashier who did not see the wait, they were meant for
// the window, and would otherwise answer the question the wait brings before
// it is shown.
void DropInputOfTheWait();

// After a failed print: drops the input of the wait, then asks
// PrintAgainText (caption "提示", Yes/No); true for Yes.
bool AskPrintAgain();

// The cash drawer key of the cashier windows: opens the drawer with the
// settings given (none: the printer's defaults) and, while it does not open,
// asks whether to try again.
void OpenCashDrawerAsking(TComponent* Owner, const TSysConfigure_CY* Config);
