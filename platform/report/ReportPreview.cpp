// The report preview window.
#include "report/ReportPreview.h"

#include <algorithm>
#include <cmath>

#include "print/Printers.h"
#include "rtl/FreedMemory.h"
#include "vcl/CommDlg.h"

// The page on screen: white paper with a thin frame, drawn by the report.
class TReportPageView : public TCustomControl {
  QUILLA_CLASS(TReportPageView, TCustomControl)
 public:
  explicit TReportPageView(TComponent* AOwner) : TCustomControl(AOwner) {
    FColor = clWhite;
    FParentColor = false;
  }
  TReportPreviewForm* Preview = nullptr;
  double Scale = 1.0;

 protected:
  // The paper is painted whole by Paint: no background under it first.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_ERASEBKGND) {
      Message.Result = 1;
      return;
    }
    TCustomControl::WndProc(Message);
  }
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(ClientRect());
    c->Pen()->SetColor(clGray);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
    TReport* report = Preview ? Preview->Report() : nullptr;
    if (report && report->PageCount() > 0) report->RenderPage(Preview->PageNumber() - 1, c->Handle(), Scale, 0, 0);
  }
};

QUILLA_PUBLISHED(TReportPageView)
QUILLA_PUBLISHED(TReportPreviewForm)

TReportPreviewForm::TReportPreviewForm(TComponent* AOwner, TReport* AReport) : TForm(AOwner), FReport(AReport) {
  SetCaption(AReport && !AReport->ReportTitle.empty() ? "打印预览 - " + AReport->ReportTitle : String("打印预览"));
  SetBounds(0, 0, 900, 680);
  SetPosition(poScreenCenter);
  Font()->SetName("宋体");
  Font()->SetSize(9);
  KeyPreview = true;
  OnKeyDown = TKeyEvent(this, &TReportPreviewForm::KeyDown);
  OnResize = TNotifyEvent(this, &TReportPreviewForm::Resized);

  FToolBar = new TPanel(this);
  FToolBar->SetParent(this);
  FToolBar->SetAlign(alTop);
  FToolBar->SetHeight(34);
  FToolBar->SetBevelOuter(bvNone);
  FToolBar->SetCaption("");
  int x = 6;
  auto button = [&](const char* caption, int width) {
    auto* b = new TButton(this);
    b->SetParent(FToolBar);
    b->SetBounds(x, 5, width, 24);
    b->SetCaption(caption);
    b->OnClick = TNotifyEvent(this, &TReportPreviewForm::Clicked);
    b->SetTabStop(false);
    x += width + 4;
    return b;
  };
  btFirst = button("首页", 52);
  btPrior = button("上一页", 60);
  btNext = button("下一页", 60);
  btLast = button("末页", 52);
  x += 8;
  btWhole = button("整页", 52);
  btWidth = button("页宽", 52);
  btActual = button("100%", 52);
  x += 8;
  btPrint = button("打印", 52);
  btSetup = button("打印设置", 72);
  btClose = button("关闭", 52);
  lbPageInfo = new TLabel(this);
  lbPageInfo->SetParent(FToolBar);
  lbPageInfo->SetBounds(x + 12, 10, 160, 16);

  FBox = new TScrollBox(this);
  FBox->SetParent(this);
  FBox->SetAlign(alClient);
  FBox->SetColor(clAppWorkSpace);
  FView = new TReportPageView(this);
  FView->Preview = this;
  FView->SetParent(FBox);

  if (FReport && FReport->PageCount() == 0) FReport->Prepare();
  FFitWidth = true;
  UpdateView();
}

String TReportPreviewForm::PageInfo() const {
  int count = FReport ? FReport->PageCount() : 0;
  return "第 " + IntToStr(count ? FPage : 0) + " 页  共 " + IntToStr(count) + " 页";
}

void TReportPreviewForm::ShowPage(int Page) {
  int count = FReport ? FReport->PageCount() : 0;
  Page = std::clamp(Page, 1, std::max(1, count));
  if (Page == FPage) return;
  FPage = Page;
  UpdateView();
}

void TReportPreviewForm::SetZoom(double Value) {
  FFitWidth = Value <= 0;
  FFitPage = false;
  if (Value > 0) FZoom = Value;
  UpdateView();
}

int TReportPreviewForm::BoxEdge() const {
  return FBox->BorderStyle() == bsSingle ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
}

double TReportPreviewForm::EffectiveZoom() const {
  if (!FReport || FReport->PageWidth() <= 0) return FZoom;
  // The box's width inside its sunken edge, with room for the vertical
  // scroll bar a page taller than the box shows: the same whether the box's
  // window is made yet and the bar shows yet or not, so that the page keeps
  // its size when they come.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int boxW = FBox->Width() - BoxEdge();
  int availW = std::max(100, boxW - 24 - bar);
  int availH = std::max(100, FBox->ClientHeight() - 24);
  if (FFitWidth) return availW / FReport->PageWidth();
  if (FFitPage) return std::min(availW / FReport->PageWidth(), availH / FReport->PageHeight());
  return FZoom;
}

void TReportPreviewForm::UpdateView(bool LaidOut) {
  int count = FReport ? FReport->PageCount() : 0;
  double zoom = EffectiveZoom();
  // The page is drawn again only when it shows something else: another
  // page, another zoom, or pages laid out anew.
  const bool changed = LaidOut || zoom != FView->Scale || FPage != FShownPage;
  FView->Scale = zoom;
  FShownPage = FPage;
  int w = FReport ? static_cast<int>(std::lround(FReport->PageWidth() * zoom)) : 0;
  int h = FReport ? static_cast<int>(std::lround(FReport->PageHeight() * zoom)) : 0;
  // Centred in the box inside its edge, less the vertical scroll bar's room
  // when the page is taller than the box: the bar comes once the box has
  // taken the page in, and the page stays where it was put (moved, it would
  // be drawn again).
  const bool taller = 12 + h > FBox->Height() - BoxEdge();
  const int room = FBox->Width() - BoxEdge() - (taller ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int left = std::max(12, (room - w) / 2);
  FView->SetBounds(left - FBox->HorzScrollBar()->ScrollPos(), 12 - FBox->VertScrollBar()->ScrollPos(), w, h);
  if (changed) FView->Invalidate();
  btFirst->SetEnabled(FPage > 1);
  btPrior->SetEnabled(FPage > 1);
  btNext->SetEnabled(FPage < count);
  btLast->SetEnabled(FPage < count);
  btPrint->SetEnabled(count > 0);
  lbPageInfo->SetCaption(PageInfo());
}

void TReportPreviewForm::Resized(TObject*) {
  if (FView) UpdateView();
}

void TReportPreviewForm::Clicked(TObject* Sender) {
  int count = FReport ? FReport->PageCount() : 0;
  if (Sender == btFirst) ShowPage(1);
  else if (Sender == btPrior) ShowPage(FPage - 1);
  else if (Sender == btNext) ShowPage(FPage + 1);
  else if (Sender == btLast) ShowPage(count);
  else if (Sender == btWhole) { FFitPage = true; FFitWidth = false; UpdateView(); }
  else if (Sender == btWidth) SetZoom(0);
  else if (Sender == btActual) SetZoom(1.0);
  else if (Sender == btPrint) PrintWithDialog();
  else if (Sender == btSetup) PrinterSetup();
  else if (Sender == btClose) Close();
}

void TReportPreviewForm::KeyDown(TObject*, WORD& Key, TShiftState) {
  int count = FReport ? FReport->PageCount() : 0;
  switch (Key) {
    case VK_NEXT: ShowPage(FPage + 1); break;
    case VK_PRIOR: ShowPage(FPage - 1); break;
    case VK_HOME: ShowPage(1); break;
    case VK_END: ShowPage(count); break;
    case VK_ESCAPE: Close(); break;
    default: return;
  }
  Key = 0;
}

void TReportPreviewForm::PrintWithDialog() {
  if (!FReport || FReport->PageCount() == 0) return;
  TPrintDialog dialog(nullptr);
  dialog.SetMinPage(1);
  dialog.SetMaxPage(FReport->PageCount());
  dialog.SetFromPage(1);
  dialog.SetToPage(FReport->PageCount());
  dialog.SetOptions(TPrintDialogOptions{poPageNums});
  if (!dialog.Execute()) return;
  // The pages print as shown; only a printer whose page has another size
  // needs them laid out again.
  bool laidOut = false;
  try {
    if (!FReport->LaidOutForPrinter()) {
      laidOut = true;
      FReport->Prepare();
      FPage = std::clamp(FPage, 1, std::max(1, FReport->PageCount()));
    }
  } catch (const EPrinter& e) {
    ShowPrintFailure(e.Message);
    UpdateView(laidOut);
    return;
  }
  if (dialog.PrintRange() == prPageNums) FReport->Print(dialog.FromPage(), dialog.ToPage());
  else FReport->Print();
  UpdateView(laidOut);
}

void TReportPreviewForm::PrinterSetup() {
  TPrinterSetupDialog dialog(nullptr);
  if (!dialog.Execute() || !FReport) return;
  try {
    FReport->Prepare();
  } catch (const EPrinter& e) {
    // The printer set up is gone already: the pages stay as they were.
    ShowPrintFailure(e.Message);
    return;
  }
  FPage = std::clamp(FPage, 1, std::max(1, FReport->PageCount()));
  UpdateView(true);
}

void TReport::Preview() {
  // Laid out for the printer as the print server has it now.
  if (!Printer()->Printing()) Printer()->Refresh();
  Prepare();
  {
    TReportPreviewForm form(nullptr, this);
    if (OnPreview) OnPreview(&form);
    form.ShowModal();
  }
  ReturnFreedMemory();
}
