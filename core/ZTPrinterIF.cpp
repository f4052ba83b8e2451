#include "ZTPrinterIF.h"

#include <algorithm>
#include <cstring>

#include "UDeviceLibraries.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"

QUILLA_IMPLEMENT_CLASS(TZTPrinterIF)

namespace {

const TPrinterLibrary& Lib() { return TDeviceLibraries::Instance().Printer(); }

// Pads with blanks to `width` bytes of GBK; a longer text stays whole.
String Pad(const String& text, int width) { return GbkPadRight(text, width); }

String Money(double value) { return FormatFloat("0.00", value); }

String Text(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsString(); }
double Number(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsFloat(); }
TDateTime Moment(TDataSet* lines, const char* field) { return lines->FieldByName(field)->AsDateTime(); }

}  // namespace

TZTPrinterIF::TZTPrinterIF(TComponent* AOwner) : TComponent(AOwner) {}

void TZTPrinterIF::SetConfig(const TSysConfigure_CY& config) { Config = config; }

bool TZTPrinterIF::OpenPort(const String& portText) {
  ZTOpenRecord rec{};
  rec.Flag = -1;
  // The port text fills at most the record's bytes; the rest stays zero.
  std::memcpy(rec.PortText, portText.data(), std::min<size_t>(portText.size(), sizeof rec.PortText));
  return Lib().ZTOpenPrinter(rec) != 0;
}

void TZTPrinterIF::ClosePort() { Lib().ZTClosePrinter(); }

void TZTPrinterIF::Print(const String& text) {
  std::string bytes = Utf8ToGbk(text);
  Lib().ZTPrinterInfo(bytes.c_str(), static_cast<int>(bytes.size()));
  Lib().ZTPrinterLF();
}

void TZTPrinterIF::LineFeed() { Lib().ZTPrinterLF(); }

void TZTPrinterIF::Align(int mode) { Lib().ZTPrinterAlign(mode); }

// A title line at `mode` alignment, with one more line feed.
void TZTPrinterIF::Title(const String& text, int mode) {
  Align(mode);
  Print(text);
  LineFeed();
}

void TZTPrinterIF::PulseDrawer() {
  Lib().ZTPrinterCtrMoneyBox(2, 100, 100);
  Lib().ZTPrinterCtrMoneyBox(5, 100, 100);
}

void TZTPrinterIF::Cut() { Lib().ZTPrinterCutPaper(1); }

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
  Lib().ZTPrinterNLine(3);
}

bool TZTPrinterIF::PrintReceipt() {
  ReceiptHeads();
  if (Lines == nullptr) return false;
  if (!Config.StartupFrontPrinter) return true;
  if (!OpenPort(Config.PrinterIF)) return false;
  try {
    for (int copy = 0; copy < Config.PrintNum; ++copy) {
      if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
      if (!Config.RepTitle2.empty()) Title(Config.RepTitle2, 1);
      Align(0);
      Print(H1);
      Print("点单商品      单价   数量   金额");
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
      if (!ExtraLine1.empty()) {
        std::string bytes = Utf8ToGbk(ExtraLine1);
        Lib().ZTPrinterInfo(bytes.c_str(), static_cast<int>(bytes.size()));
      }
      LineFeed();
      if (MemberCode != "--------") {
        Print(H6);
        Print(H7);
      }
      if (!ExtraLine2.empty()) Print(ExtraLine2);
      Print(H8);
      Print(H9);
      Print(Separator);
      Tails();
      FooterLines();
    }
    if (Config.AutoOpenMoneyBox) PulseDrawer();
    if (Config.AutoCutPaper) Cut();
  } catch (...) {
    ClosePort();
    throw;
  }
  ClosePort();
  return true;
}

bool TZTPrinterIF::PrintDeliveryReceipt(const String& text1, const String& text2, const String& text3,
                                        const String& text4) {
  ReceiptHeads();
  if (Lines == nullptr) return false;
  if (!Config.StartupFrontPrinter) return true;
  if (!OpenPort(Config.PrinterIF)) return false;
  try {
    for (int copy = 0; copy < Config.PrintNum; ++copy) {
      if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
      if (!Config.RepTitle2.empty()) Title(Config.RepTitle2, 1);
      Align(0);
      Print(text1);
      Print(text2);
      Print(text3);
      Print(text4);
      Print(H1);
      Print("点单商品      单价   数量   金额");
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
      Print(H8);
      Print(H9);
      Print(Separator);
      Tails();
      FooterLines();
    }
    if (Config.AutoOpenMoneyBox) PulseDrawer();
    if (Config.AutoCutPaper) Cut();
  } catch (...) {
    ClosePort();
    throw;
  }
  ClosePort();
  return true;
}

void TZTPrinterIF::SlipLines(const String& timeLabel) {
  int n = 1;
  for (Lines->First(); !Lines->Eof(); Lines->Next(), ++n) {
    String id = Pad(Text(Lines, "MenuID") + " ", 6);
    String name = Pad(Text(Lines, "MenuName"), 8);
    String qty = Pad(Money(Number(Lines, "MenuNum")) + " ", 5);
    String unit = Pad(Text(Lines, "MenuUnit"), 4);
    Print(IntToStr(n) + " " + id + " " + name + " " + qty + " " + " " + unit);
    String memo = Trim(Text(Lines, "MenuMemo"));
    if (!memo.empty()) Print("备注:" + memo);
    Print(timeLabel + FormatDateTime("HH:mm:ss", Moment(Lines, "OrderTime")));
  }
}

bool TZTPrinterIF::PrintOrderSlip(const String& title) {
  SlipHeads();
  if (Lines == nullptr) return false;
  if (!Config.StartupCookroomPrinter && !Config.StartupFrontPrinter) return false;
  if (!OpenPort(Config.StartupCookroomPrinter ? Config.PrinterIFCookroom : Config.PrinterIF)) return false;
  try {
    for (int copy = 0; copy < Config.PrintNumCookroom; ++copy) {
      if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
      if (!Config.RepTitleCookroom.empty()) Title(Config.RepTitleCookroom, 1);
      Align(0);
      Lib().ZTPrinterFontSize(1, 1);
      Print(title);
      LineFeed();
      Lib().ZTPrinterFontSize(0, 0);
      Print(S1);
      Print("菜品编码  菜品名称    数量  单位");
      Print(Separator);
      SlipLines("点单时间:");
      Print(Separator);
      Print(S2);
      Print(S3);
      Print(Separator);
      FooterLines();
      if (Config.StartupCookroomPrinter && Config.AutoCutPaperCookroom)
        Cut();
      else if (Config.StartupFrontPrinter && Config.AutoCutPaper)
        Cut();
    }
  } catch (...) {
    ClosePort();
    throw;
  }
  ClosePort();
  return true;
}

bool TZTPrinterIF::PrintKitchenSlip(const String& title, const String& text1, const String& text2,
                                    const String& text3, const String& text4) {
  SlipHeads();
  if (Lines == nullptr) return false;
  if (!Config.StartupCookroomPrinter && !Config.StartupFrontPrinter) return false;
  if (!OpenPort(Config.StartupCookroomPrinter ? Config.PrinterIFCookroom : Config.PrinterIF)) return false;
  try {
    for (int copy = 0; copy < Config.PrintNumCookroom; ++copy) {
      if (!Config.RepTitle1.empty()) Title(Config.RepTitle1, 2);
      if (!Config.RepTitleCookroom.empty()) Title(Config.RepTitleCookroom, 1);
      Align(0);
      Lib().ZTPrinterFontSize(1, 1);
      Print(title);
      LineFeed();
      Lib().ZTPrinterFontSize(0, 0);
      Print(text1);
      Print(text2);
      Print(text3);
      Print(text4);
      Print(S1);
      Print("菜品编码  菜品名称    数量  单位");
      Print(Separator);
      SlipLines("时间:");
      Print(Separator);
      Print(S2);
      Print(S3);
      Print(Separator);
      Tails();
      FooterLines();
    }
    if (Config.AutoCutPaper) Cut();
  } catch (...) {
    ClosePort();
    throw;
  }
  ClosePort();
  return true;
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
  if (!OpenPort(Config.PrinterIF)) return false;
  try {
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
    if (Config.AutoOpenMoneyBox) PulseDrawer();
    if (Config.AutoCutPaper) Cut();
  } catch (...) {
    ClosePort();
    throw;
  }
  ClosePort();
  return true;
}

bool TZTPrinterIF::OpenCashDrawer() {
  if (!Config.StartupFrontPrinter) return false;
  if (!OpenPort(Config.PrinterIF)) return false;
  PulseDrawer();
  ClosePort();
  return true;
}
