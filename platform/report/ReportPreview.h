// The modal preview window of a banded report: the pages drawn at a zoom,
// page navigation by buttons and keys, printing with the print dialog's page
// range and the printer setup.
#pragma once

#include "report/Reports.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/ExtCtrls.h"

class TReportPageView;

class TReportPreviewForm : public TForm {
  QUILLA_CLASS(TReportPreviewForm, TForm)
 public:
  TReportPreviewForm(TComponent* AOwner, TReport* AReport);

  TReport* Report() const { return FReport; }
  // 1-based current page.
  int PageNumber() const { return FPage; }
  void ShowPage(int Page);
  // Zoom in device pixels per design unit; 0 fits the page width.
  double Zoom() const { return FZoom; }
  void SetZoom(double Value);
  String PageInfo() const;

  TButton* btFirst = nullptr;
  TButton* btPrior = nullptr;
  TButton* btNext = nullptr;
  TButton* btLast = nullptr;
  TButton* btWhole = nullptr;
  TButton* btWidth = nullptr;
  TButton* btActual = nullptr;
  TButton* btPrint = nullptr;
  TButton* btSetup = nullptr;
  TButton* btClose = nullptr;
  TLabel* lbPageInfo = nullptr;

 private:
  void Clicked(TObject* Sender);
  void KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void Resized(TObject* Sender);
  void PrintWithDialog();
  void PrinterSetup();
  // Places the page for the zoom; LaidOut: the pages were laid out anew.
  void UpdateView(bool LaidOut = false);
  double EffectiveZoom() const;
  // Twice the box's sunken edge: its width and height less those inside it.
  int BoxEdge() const;

  TReport* FReport;
  int FPage = 1;
  int FShownPage = 0;  // the page the view was last drawn for
  double FZoom = 1.0;
  bool FFitWidth = false;
  bool FFitPage = false;
  TPanel* FToolBar = nullptr;
  TScrollBox* FBox = nullptr;
  TReportPageView* FView = nullptr;
};
