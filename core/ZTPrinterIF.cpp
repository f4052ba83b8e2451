#include "ZTPrinterIF.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>

#include "UDeviceLibraries.h"
#include "UTypedNumber.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/TaskProgress.h"
#include "win/WinUser.h"

QUILLA_IMPLEMENT_CLASS(TZTPrinterIF)

namespace {

const TPrinterLibrary& Lib() { return TDeviceLibraries::Instance().Printer(); }

// Pads with blanks to `width` bytes of GBK; a longer text stays whole.
String Pad(const String& text, int width) { return GbkPadRight(text, width); }

String Money(double value) { return FormatFloat("0.00", value); }

// The copies to lay out for a stored count: whatever the settings row holds,
// never more than a printer takes at once (each copy is built in memory
// before the job is sent).
int Copies(int Stored) { return std::clamp(Stored, 0, MaxPrintCopies); }

String Text(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsString(); }
double Number(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsFloat(); }
TDateTime Moment(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsDateTime(); }

}  // namespace

TZTPrinterIF::TZTPrinterIF(TComponent* AOwner) : TComponent(AOwner) {}

void TZTPrinterIF::SetConfig(const TSysConfigure_CY& config) { Config = config; }

bool TZTPrinterIF::HasLines() const { return Lines != nullptr && Lines->Active() && !Lines->IsEmpty(); }

// The job goes on a thread of its own while the window that prints shows,
// once it takes longer than a moment, that it is printing. What was typed
// or clicked while it said so goes unanswered: pressed again by a cashier
// waiting for the slip, 完成订餐, a booking or a print would otherwise run a
// second time once the printer has answered.
bool TZTPrinterIF::Send(const String& portText) {
  if (NoticeWindow == nullptr) return SendJob(portText);
  Lib();  // loaded here: a library that is missing raises in this thread
  auto job = std::async(std::launch::async, [this, &portText] { return SendJob(portText); });
  TTaskProgress notice("打印", [this](int Copy) {
    return FCopies > 0 ? "正在打印：第 " + IntToStr(Copy) + " 份，共 " + IntToStr(FCopies) + " 份" : String("正在打印…");
  });
  notice.ShowIn(NoticeWindow);
  while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) notice.StepDone(CopyAt());
  if (notice.Window() != nullptr) DropInputOfTheWait();
  return job.get();
}

int TZTPrinterIF::CopyAt() const {
  const TPrinterLibrary& lib = Lib();
  int32_t taken = 0, total = 0;
  if (FCopies <= 0 || lib.ZTPrinterProgress == nullptr || lib.ZTPrinterProgress(&taken, &total) == 0 || total <= 0)
    return 1;
  // Every copy is the same bytes: the share taken tells the copy.
  return static_cast<int>(std::clamp<long long>(1 + static_cast<long long>(taken) * FCopies / total, 1, FCopies));
}

bool TZTPrinterIF::SendJob(const String& portText) {
  const TPrinterLibrary& lib = Lib();
  ZTOpenRecord rec{};
  rec.Flag = -1;
  // The port text fills at most the record's bytes; the rest stays zero.
  std::memcpy(rec.PortText, portText.data(), std::min<size_t>(portText.size(), sizeof rec.PortText));
  if (lib.ZTOpenPrinter(rec) == 0) return false;
  // Any call the library refuses fails the job, the close included: the
  // library writes the job out to the printer when it closes, so the close
  // tells whether the job reached the printer. After a refused call the
  // rest is not sent; the port is closed all the same.
  bool done = true;
  for (const TJobStep& s : FJob) {
    int result = 0;
    switch (s.What) {
      case TJobStep::Info: result = lib.ZTPrinterInfo(s.Bytes.c_str(), static_cast<int>(s.Bytes.size())); break;
      case TJobStep::LF: result = lib.ZTPrinterLF(); break;
      case TJobStep::NLine: result = lib.ZTPrinterNLine(s.A); break;
      case TJobStep::Align: result = lib.ZTPrinterAlign(s.A); break;
      case TJobStep::FontSize: result = lib.ZTPrinterFontSize(s.A, s.B); break;
      case TJobStep::Cut: result = lib.ZTPrinterCutPaper(s.A); break;
      case TJobStep::Drawer: result = lib.ZTPrinterCtrMoneyBox(s.A, s.B, s.C); break;
    }
    if (result == 0) {
      done = false;
      break;
    }
  }
  if (lib.ZTClosePrinter() == 0) done = false;
  return done;
}

void TZTPrinterIF::Step(TJobStep::Kind what, int a, int b, int c) { FJob.push_back({what, {}, a, b, c}); }

// The text at the current line, without a feed. Every text of every slip
// passes here: a control character in it (a name typed or pasted with an
// escape, a cut or a drawer command) would reach the printer as a command,
// so each one prints as a blank; the stored text is left as it is. The
// layout's own feeds and commands are separate steps.
void TZTPrinterIF::Info(const String& text) {
  String printable = text;
  for (char& c : printable)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  FJob.push_back({TJobStep::Info, Utf8ToGbk(printable)});
}

void TZTPrinterIF::Print(const String& text) {
  Info(text);
  LineFeed();
}

void TZTPrinterIF::LineFeed() { Step(TJobStep::LF); }

void TZTPrinterIF::Align(int mode) { Step(TJobStep::Align, mode); }

void TZTPrinterIF::FontSize(int width, int height) { Step(TJobStep::FontSize, width, height); }

// A title line at `mode` alignment, with one more line feed.
void TZTPrinterIF::Title(const String& text, int mode) {
  Align(mode);
  Print(text);
  LineFeed();
}

void TZTPrinterIF::PulseDrawer() {
  Step(TJobStep::Drawer, 2, 100, 100);
  Step(TJobStep::Drawer, 5, 100, 100);
}

void TZTPrinterIF::Cut() { Step(TJobStep::Cut, 1); }

// The column headings of the receipt's lines, each over its figures: the
// code column is `codeWidth` bytes, then price 6 and quantity 5.
void TZTPrinterIF::ReceiptHeading(int codeWidth) {
  Print(Pad("点单商品", codeWidth) + Pad("单价", 6) + Pad("数量", 5) + "金额");
}

void TZTPrinterIF::ReceiptHeads() {
  H1 = "店号:" + ShopID + " 机号:" + TerminalID + " 收银员:" + CashierID;
  H2 = "应收:" + Pad(ReceivableText, 8) + " 实付:" + DueText;
  H3 = "实收(人民币(RMB):" + TenderedText;
  H4 = "预交押金:" + DepositText;
  H5 = "找零:" + Pad(ChangeText, 8) + " 折让:" + AllowanceText;
  H6 = "会员:" + Pad(MemberCode, 16) + " " + MemberLevel;
  H7 = "本次积分:" + Pad(IntToStr(PointsEarned), 5) + " 累计积分:" + IntToStr(PointsTotal);
  H8 = "订单编号:" + OrderID;
  H9 = "交易时间:" + FormatDateTime("yyyy-MM-dd HH:mm:ss", Now());
}

void TZTPrinterIF::SlipHeads() {
  S1 = "店号:" + ShopID + " 机号:" + TerminalID + " 点单员:" + CashierID;
  S2 = "订单编号:" + OrderID;
  S3 = "打印时间:" + FormatDateTime("yyyy-MM-dd HH:mm:ss", Now());
}

void TZTPrinterIF::Tails() {
  if (!Config.RepTail1.empty()) Print(Config.RepTail1);
  if (!Config.RepTail2.empty()) Print(Config.RepTail2);
}

void TZTPrinterIF::FooterLines() {
  Align(2);
  Print(Footer);
  Step(TJobStep::NLine, 3);
}

// The titles of a receipt copy: the first (align 2) and the second (align 1)
// when set, each with one more line feed; then the body flush left.
void TZTPrinterIF::ReceiptTitles() {
  if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
  if (!Config.RepTitle2.empty()) Title(Config.RepTitle2, 1);
  Align(0);
}

// The end of a receipt copy: order id, time, tails and footer.
void TZTPrinterIF::ReceiptEnd() {
  Print(H8);
  Print(H9);
  Print(Separator);
  Tails();
  FooterLines();
}

// The end of a receipt or member slip job: the drawer and the cut when set;
// then the job goes to the front printer.
bool TZTPrinterIF::SendToFrontPrinter() {
  if (Config.AutoOpenMoneyBox) PulseDrawer();
  if (Config.AutoCutPaper) Cut();
  return Send(Config.PrinterIF);
}

bool TZTPrinterIF::PrintReceipt() {
  ReceiptHeads();
  if (!HasLines()) return false;
  if (!Config.StartupFrontPrinter) return true;
  FJob.clear();
  FCopies = Copies(Config.PrintNum);
  for (int copy = 0; copy < FCopies; ++copy) {
    ReceiptTitles();
    Print(H1);
    ReceiptHeading(14);
    Print(Separator);
    int n = 1;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
      String unit = Text(Lines, "MenuUnit");
      if (unit == "补差" && !PrintMakeUpLines) continue;
      if ((unit == "房费" || unit == "计费") && !PrintRoomLines) continue;
      Print(IntToStr(n) + " " + Text(Lines, "MenuName"));
      Print(Pad(Text(Lines, "MenuID") + " ", 14) + Pad(Money(Number(Lines, "Price")) + " ", 6) +
            Pad(Money(Number(Lines, "MenuNum")) + " ", 5) + Money(Number(Lines, "ARTotal")));
      ++n;
    }
    Print(Separator);
    Print(H2);
    Print(H3);
    if (DepositText != "0.00") Print(H4);
    Print(H5);
    // The first extra line, or an empty line in its place.
    if (!ExtraLine1.empty()) Info(ExtraLine1);
    LineFeed();
    if (MemberCode != "--------") {
      Print(H6);
      Print(H7);
    }
    if (!ExtraLine2.empty()) Print(ExtraLine2);
    ReceiptEnd();
  }
  return SendToFrontPrinter();
}

bool TZTPrinterIF::PrintDeliveryReceipt(const String& text1, const String& text2, const String& text3,
                                        const String& text4) {
  ReceiptHeads();
  if (!HasLines()) return false;
  if (!Config.StartupFrontPrinter) return true;
  FJob.clear();
  FCopies = Copies(Config.PrintNum);
  for (int copy = 0; copy < FCopies; ++copy) {
    ReceiptTitles();
    Print(text1);
    Print(text2);
    Print(text3);
    Print(text4);
    Print(H1);
    ReceiptHeading(12);  // a blank, the code in 10 bytes, a blank
    Print(Separator);
    int n = 1;
    for (Lines->First(); !Lines->Eof(); Lines->Next(), ++n) {
      Print(IntToStr(n) + " " + Text(Lines, "MenuName"));
      Print(" " + Pad(Text(Lines, "MenuID") + " ", 10) + " " + Pad(Money(Number(Lines, "Price")) + " ", 6) +
            Pad(Money(Number(Lines, "MenuNum")) + " ", 5) + Money(Number(Lines, "ARTotal")));
      String memo = Trim(Text(Lines, "MenuMemo"));
      if (!memo.empty()) Print("备注:" + memo);
    }
    Print(Separator);
    Print(H2);
    Print(H3);
    Print(H5);
    Print(H6);
    Print(H7);
    ReceiptEnd();
  }
  return SendToFrontPrinter();
}

void TZTPrinterIF::SlipLine(int n, const String& MenuID, const String& MenuName, double MenuNum,
                            const String& MenuUnit, const String& MenuMemo) {
  String id = Pad(MenuID + " ", 6);
  String name = Pad(MenuName, 8);
  String qty = Pad(Money(MenuNum) + " ", 5);
  String unit = Pad(MenuUnit, 4);
  Print(IntToStr(n) + " " + id + " " + name + " " + qty + " " + " " + unit);
  String memo = Trim(MenuMemo);
  if (!memo.empty()) Print("备注:" + memo);
}

void TZTPrinterIF::SlipLines(const String& timeLabel) {
  if (!ChangedLines.empty()) {
    // The mark heads each dish changed; the time is the change's.
    const String now = timeLabel + FormatDateTime("HH:mm:ss", Now());
    int n = 1;
    for (const TChangedLine& c : ChangedLines) {
      Print("[" + c.Mark + "]");
      SlipLine(n++, c.MenuID, c.MenuName, c.MenuNum, c.MenuUnit, c.MenuMemo);
      Print(now);
    }
    return;
  }
  int n = 1;
  for (Lines->First(); !Lines->Eof(); Lines->Next(), ++n) {
    SlipLine(n, Text(Lines, "MenuID"), Text(Lines, "MenuName"), Number(Lines, "MenuNum"), Text(Lines, "MenuUnit"),
             Text(Lines, "MenuMemo"));
    Print(timeLabel + FormatDateTime("HH:mm:ss", Moment(Lines, "OrderTime")));
  }
}

// The titles of an order or kitchen slip copy, then the slip's own title
// enlarged with one more line feed.
void TZTPrinterIF::SlipTitles(const String& title) {
  if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
  if (!Config.RepTitleCookroom.empty()) Title(Config.RepTitleCookroom, 1);
  Align(0);
  FontSize(1, 1);
  Print(title);
  LineFeed();
  FontSize(0, 0);
}

// The head line, the lines with their time lines (`timeLabel` + the line's
// OrderTime), the order id and the moment of printing.
void TZTPrinterIF::SlipBody(const String& timeLabel) {
  Print(S1);
  Print("菜品编码  菜品名称    数量  单位");
  Print(Separator);
  SlipLines(timeLabel);
  Print(Separator);
  Print(S2);
  Print(S3);
  Print(Separator);
}

bool TZTPrinterIF::PrintOrderSlip(const String& title) {
  SlipHeads();
  if (!HasLines()) return false;
  if (!Config.StartupCookroomPrinter && !Config.StartupFrontPrinter) return false;
  FJob.clear();
  FCopies = Copies(Config.PrintNumCookroom);
  for (int copy = 0; copy < FCopies; ++copy) {
    SlipTitles(title);
    SlipBody("点单时间:");
    FooterLines();
    if (Config.StartupCookroomPrinter && Config.AutoCutPaperCookroom)
      Cut();
    else if (Config.StartupFrontPrinter && Config.AutoCutPaper)
      Cut();
  }
  return Send(Config.StartupCookroomPrinter ? Config.PrinterIFCookroom : Config.PrinterIF);
}

bool TZTPrinterIF::PrintKitchenSlip(const String& title, const String& text1, const String& text2,
                                    const String& text3, const String& text4) {
  SlipHeads();
  if (!HasLines() && ChangedLines.empty()) return false;
  if (!Config.StartupCookroomPrinter && !Config.StartupFrontPrinter) return false;
  FJob.clear();
  FCopies = Copies(Config.PrintNumCookroom);
  for (int copy = 0; copy < FCopies; ++copy) {
    SlipTitles(title);
    Print(text1);
    Print(text2);
    Print(text3);
    Print(text4);
    SlipBody("时间:");
    Tails();
    FooterLines();
  }
  if (Config.AutoCutPaper) Cut();
  return Send(Config.StartupCookroomPrinter ? Config.PrinterIFCookroom : Config.PrinterIF);
}

bool TZTPrinterIF::PrintMemberSlip() {
  String title, amountLabel;
  if (SlipKind == "CZ") {
    title = "会员卡充值小票";
    amountLabel = "充值金额: ";
  } else if (SlipKind == "TK") {
    title = "会员卡退款小票";
    amountLabel = "退款金额: ";
  }
  String m1 = "店号:" + ShopID + " 机号:" + TerminalID + " 收银员:" + CashierID;
  String level = "会员类型: " + MemberLevel;
  String code = "会员编号: " + MemberCode;
  String name = "会员名称: " + MemberName;
  String oldBalance = "原卡金额: " + OldBalanceText;
  String amount = amountLabel + AmountText;
  String newBalance = "现卡金额: " + NewBalanceText;
  String document = "单据编号: " + OrderID;
  String time = "交易时间: " + SlipTimeText;

  if (!Config.StartupFrontPrinter) return true;
  FJob.clear();
  FCopies = 1;
  if (!Config.RepTitle1.empty()) {
    Align(2);
    Print(Config.RepTitle1);
  }
  Title(title, 1);
  Align(0);
  Print(m1);
  Print(Separator);
  Print(level);
  Print(code);
  Print(name);
  Print(oldBalance);
  Print(amount);
  Print(newBalance);
  Print(Separator);
  Print(document);
  Print(time);
  Print(Separator);
  Tails();
  FooterLines();
  return SendToFrontPrinter();
}

bool TZTPrinterIF::OpenCashDrawer() {
  if (!Config.StartupFrontPrinter) return false;
  FJob.clear();
  FCopies = 0;
  PulseDrawer();
  return Send(Config.PrinterIF);
}

const char* const PrintAgainText = "小票打印机没连接好，\r\n或者没有打印纸!\r\n准备好了按[是]再次打印,否则不打印。";

void DropInputOfTheWait() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

bool AskPrintAgain() {
  DropInputOfTheWait();
  return Application->MessageBox(PrintAgainText, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void OpenCashDrawerAsking(TComponent* Owner, const TSysConfigure_CY* Config) {
  std::unique_ptr<TZTPrinterIF> printer(new TZTPrinterIF(Owner));
  if (Config) printer->SetConfig(*Config);
  while (!printer->OpenCashDrawer()) {
    DropInputOfTheWait();
    if (Application->MessageBox("钱箱没连接好，\r\n或者没有接打印机!\r\n准备好了按[是]再次打开,否则不打开。", "提示",
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
      break;
  }
}
