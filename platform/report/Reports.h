// Banded reports: a report placed on a form (in its form file) holds bands,
// and the bands hold printable items (labels, data-bound texts, system data,
// shapes). The report walks its dataset, lays the bands out page by page and
// keeps each page as a list of drawing operations in design units (pixels of
// 1/96 inch), which the preview draws at any zoom and printing draws at the
// printer's resolution.
#pragma once

#include <memory>
#include <vector>

#include "db/DB.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

QUILLA_ENUM(TReportBandType, rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbSummary, rbPageFooter)
QUILLA_ENUM(TReportSysDataType, rsDate, rsTime, rsDateTime, rsPageNumber, rsPageCount, rsReportTitle, rsDetailNo)
QUILLA_ENUM(TReportShapeType, rsRectangle, rsHorLine, rsVertLine, rsEllipse)

class TReport;
class TReportBand;

// One drawing operation of a prepared page, in design units relative to the
// page's top-left corner.
struct TReportOp {
  enum Kind { Text, Rectangle, Line, Ellipse } kind = Text;
  double left = 0, top = 0, right = 0, bottom = 0;
  String text;
  String fontName;
  int fontSize = 9;  // points
  TFontStyles fontStyle;
  TColor fontColor = clBlack;
  TAlignment alignment = taLeftJustify;
  bool wordWrap = false;
  bool pageCountToken = false;  // text is a prefix to the page count
  TColor penColor = clBlack;
  int penWidth = 1;
  TColor brushColor = clWhite;
  bool filled = false;
};

struct TReportPage {
  std::vector<TReportOp> ops;
};

// What a printable item needs while its band is laid out.
struct TReportContext {
  TReport* report = nullptr;
  int pageNumber = 1;
  int detailNo = 0;
  TDateTime printTime = 0;
};

// The base of the items a band holds.
class TReportPrintable : public TGraphicControl {
  QUILLA_CLASS(TReportPrintable, TGraphicControl)
 public:
  explicit TReportPrintable(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Appends the item's operations, offset by the band's place on the page.
  virtual void Emit(const TReportContext& Context, double X, double Y, TReportPage& Page);

 protected:
  // The text the item prints; a page-count token sets PageCount.
  virtual String PrintText(const TReportContext& Context, bool& PageCount);
  void Paint() override;

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FTransparent = true;
};

class TReportLabel : public TReportPrintable {
  QUILLA_CLASS(TReportLabel, TReportPrintable)
 public:
  explicit TReportLabel(TComponent* AOwner) : TReportPrintable(AOwner) {}
  String GetCaption() const { return Caption(); }
  void PutCaption(const String& Value) { SetCaption(Value); }

 protected:
  String PrintText(const TReportContext& Context, bool& PageCount) override;
};

// A field of a dataset; Mask is a number format ("0.00", "#,##0.00") applied
// to numeric fields, otherwise the field's display text prints.
class TReportDBText : public TReportPrintable {
  QUILLA_CLASS(TReportDBText, TReportPrintable)
 public:
  explicit TReportDBText(TComponent* AOwner) : TReportPrintable(AOwner) {}
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  String DataField;
  String Mask;

 protected:
  String PrintText(const TReportContext& Context, bool& PageCount) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* FDataSet = nullptr;
};

// Print date and time, page number and count, report title, record number;
// Text is printed before the value.
class TReportSysData : public TReportPrintable {
  QUILLA_CLASS(TReportSysData, TReportPrintable)
 public:
  explicit TReportSysData(TComponent* AOwner) : TReportPrintable(AOwner) {}
  TReportSysDataType Data = rsDate;
  String Text;

 protected:
  String PrintText(const TReportContext& Context, bool& PageCount) override;
};

class TReportShape : public TReportPrintable {
  QUILLA_CLASS(TReportShape, TReportPrintable)
 public:
  explicit TReportShape(TComponent* AOwner);
  ~TReportShape() override;
  TReportShapeType Shape = rsRectangle;
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  void Emit(const TReportContext& Context, double X, double Y, TReportPage& Page) override;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

// A band: its height is the control's height; its items are its children.
class TReportBand : public TCustomControl {
  QUILLA_CLASS(TReportBand, TCustomControl)
 public:
  explicit TReportBand(TComponent* AOwner);
  TReportBandType BandType = rbDetail;
  // Lays the band's items out at vertical position Y of the page.
  void Emit(const TReportContext& Context, double Y, TReportPage& Page);

 protected:
  void Paint() override;
};

using TReportPageEvent = TClosure<void(TObject* Sender, int PageNumber)>;

class TReport : public TCustomControl {
  QUILLA_CLASS(TReport, TCustomControl)
 public:
  explicit TReport(TComponent* AOwner);
  ~TReport() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  String ReportTitle;
  // The name a printout of the report goes by (the file of the PDF printer,
  // the job in a print queue); ReportTitle when empty.
  String JobTitle;
  // Margins in millimetres inside the printer's printable area.
  int LeftMargin = 10;
  int TopMargin = 10;
  int RightMargin = 10;
  int BottomMargin = 10;

  // Lays the report out on pages of the current printer's printable area.
  void Prepare();
  int PageCount() const { return static_cast<int>(FPages.size()); }
  const TReportPage& Page(int Index) const { return FPages.at(Index); }
  // The page size in design units (1/96 inch).
  double PageWidth() const { return FPageWidth; }
  double PageHeight() const { return FPageHeight; }
  // Whether the pages were laid out for a page of the current printer's
  // size (false before the first layout).
  bool LaidOutForPrinter() const;
  // Draws page Index (0-based) onto a device context: Scale device pixels
  // per design unit, the page's corner at (OffsetX, OffsetY).
  void RenderPage(int Index, HDC DC, double Scale, int OffsetX, int OffsetY) const;

  // The modal preview window (page navigation, zoom, print, printer setup).
  void Preview();
  // Prints pages From..To (1-based, inclusive; 0 for all) on the current
  // printer as one document; true when printed. A failure of the printer
  // is told in a message box (ShowPrintFailure). A print of many pages
  // shows its progress and can be cancelled (TPrintProgress): nothing is
  // printed then.
  bool Print(int From = 0, int To = 0);

  TNotifyEvent BeforePrint;  // before each layout, so labels can be set
  TNotifyEvent OnPreview;    // after the preview window has been created
  TReportBand* FindBand(TReportBandType Type) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

 private:
  TDataSet* FDataSet = nullptr;
  std::vector<TReportPage> FPages;
  double FPageWidth = 0;
  double FPageHeight = 0;
};
