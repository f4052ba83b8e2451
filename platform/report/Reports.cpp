// Banded reports: items, bands, pagination, rendering and printing.
#include "report/Reports.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "print/Printers.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/TaskProgress.h"

namespace {

// Layout is done in design units of 1/96 inch, whatever the printer: Prepare turns the bands into
// pages of TReportOp records in these units, and RenderPage multiplies them by a scale for the
// screen or the printer. At 600 dpi the scale is 600 / 96 = 6.25.
constexpr double kDesignDpi = 96.0;

double MmToDesign(int mm) { return mm * kDesignDpi / 25.4; }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// ---------------------------------------------------------------------------
// TReportPrintable

QUILLA_PUBLISHED(TReportPrintable,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(true),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TReportPrintable::TReportPrintable(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TReportPrintable::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TReportPrintable::SetWordWrap(bool Value) {
  FWordWrap = Value;
  Invalidate();
}

void TReportPrintable::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

String TReportPrintable::PrintText(const TReportContext&, bool& PageCount) {
  PageCount = false;
  return String();
}

// Copies text, position, font and colours into a record, so a page laid out no longer depends on
// the item or on the dataset's current record. X and Y are the band's origin on the page, and
// RenderPage draws the records in the order they were added.
void TReportPrintable::Emit(const TReportContext& Context, double X, double Y, TReportPage& Page) {
  TReportOp op;
  op.kind = TReportOp::Text;
  op.text = PrintText(Context, op.pageCountToken);
  op.left = X + Left();
  op.top = Y + Top();
  op.right = op.left + Width();
  op.bottom = op.top + Height();
  op.fontName = Font()->Name();
  op.fontSize = Font()->Size();
  op.fontStyle = Font()->Style();
  op.fontColor = Font()->Color();
  op.alignment = FAlignment;
  op.wordWrap = FWordWrap;
  if (!FTransparent) {
    op.filled = true;
    op.brushColor = Color();
  }
  Page.ops.push_back(std::move(op));
}

// At design size in the form the items show their own text, so a report form
// opened on screen reads like its printout.
void TReportPrintable::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  TReportContext context;
  bool pageCount = false;
  String text = PrintText(context, pageCount);
  TRect r = ClientRect();
  UINT flags = DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
  flags |= FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
  c->Brush()->SetStyle(bsClear);
  DrawText(c->Handle(), text.c_str(), -1, &r, flags);
}

// ---------------------------------------------------------------------------
// TReportLabel

QUILLA_PUBLISHED(TReportLabel,
  Property("Caption", &Self::GetCaption, &Self::PutCaption))

String TReportLabel::PrintText(const TReportContext&, bool& PageCount) {
  PageCount = false;
  return Caption();
}

// ---------------------------------------------------------------------------
// TReportDBText

QUILLA_PUBLISHED(TReportDBText,
  Property("DataSet", &Self::DataSet, &Self::SetDataSet),
  Property("DataField", &Self::DataField),
  Property("Mask", &Self::Mask))

void TReportDBText::SetDataSet(TDataSet* Value) {
  if (FDataSet == Value) return;
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  // The dataset is asked to announce its destruction, so that Notification can clear FDataSet
  // before it dangles.
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TReportDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TReportPrintable::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

String TReportDBText::PrintText(const TReportContext&, bool& PageCount) {
  PageCount = false;
  // Without an open dataset the field name, or else the item's own name, stands in, which gives
  // the form on screen something to show.
  if (!FDataSet || !FDataSet->Active()) return DataField.empty() ? Name() : DataField;
  TField* field = FDataSet->FindField(DataField);
  // A field that is missing or null prints as nothing, even with a mask; a zero still goes through
  // the mask.
  if (!field || field->IsNull()) return String();
  if (!Mask.empty()) {
    switch (field->DataType()) {
      case ftCurrency: case ftBCD: return FormatFloat(Mask, field->AsCurrency());
      case ftFloat: case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
        return FormatFloat(Mask, static_cast<long double>(field->AsFloat()));
      default: break;
    }
  }
  return field->DisplayText();
}

// ---------------------------------------------------------------------------
// TReportSysData

QUILLA_PUBLISHED(TReportSysData,
  Property("Data", &Self::Data).Default(rsDate),
  Property("Text", &Self::Text))

String TReportSysData::PrintText(const TReportContext& Context, bool& PageCount) {
  PageCount = false;
  // Prepare sets one print time for the whole layout, so a report laid out across midnight still
  // shows the same date on every page.
  TDateTime t = Context.printTime ? Context.printTime : Now();
  switch (Data) {
    case rsDate: return Text + DateToStr(t);
    case rsTime: return Text + TimeToStr(t);
    case rsDateTime: return Text + DateTimeToStr(t);
    case rsPageNumber: return Text + IntToStr(Context.pageNumber);
    // The total is not known while pages are still being laid out. The flag makes RenderPage
    // append it to the text: with Text "of " and 12 pages the item prints "of 12".
    case rsPageCount: PageCount = Context.report != nullptr; return Text + (Context.report ? "" : "1");
    case rsReportTitle: return Text + (Context.report ? Context.report->ReportTitle : String());
    case rsDetailNo: return Text + IntToStr(Context.detailNo);
  }
  return Text;
}

// ---------------------------------------------------------------------------
// TReportShape

QUILLA_PUBLISHED(TReportShape,
  Property("Brush", &Self::Brush, &Self::SetBrush),
  Property("Pen", &Self::Pen, &Self::SetPen),
  Property("Shape", &Self::Shape).Default(rsRectangle))

TReportShape::TReportShape(TComponent* AOwner)
    : TReportPrintable(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FBrush->SetStyle(bsClear);
}

TReportShape::~TReportShape() = default;

void TReportShape::Emit(const TReportContext&, double X, double Y, TReportPage& Page) {
  TReportOp op;
  op.left = X + Left();
  op.top = Y + Top();
  op.right = op.left + Width();
  op.bottom = op.top + Height();
  op.penColor = FPen->Color();
  op.penWidth = std::max(1, FPen->Width());
  op.filled = FBrush->Style() != bsClear;
  op.brushColor = FBrush->Color();
  switch (Shape) {
    case rsRectangle: op.kind = TReportOp::Rectangle; break;
    case rsEllipse: op.kind = TReportOp::Ellipse; break;
    case rsHorLine:
      op.kind = TReportOp::Line;
      // The line runs through the middle of the item's box: a top of 10 and a height of 17 put it
      // at 18.5, with top and bottom equal.
      op.top = op.bottom = op.top + Height() / 2.0;
      break;
    case rsVertLine:
      op.kind = TReportOp::Line;
      op.left = op.right = op.left + Width() / 2.0;
      break;
  }
  Page.ops.push_back(std::move(op));
}

void TReportShape::Paint() {
  TReportPage page;
  // Emitting at minus the item's own position brings its box to 0, 0, so the form shows the same
  // geometry as the page. Emit adds exactly one record, which is why front() below is valid.
  Emit(TReportContext{}, -Left(), -Top(), page);
  TCanvas* c = Canvas();
  c->Pen()->Assign(FPen.get());
  c->Brush()->Assign(FBrush.get());
  const TReportOp& op = page.ops.front();
  int l = Round(op.left), t = Round(op.top), r = Round(op.right), b = Round(op.bottom);
  switch (op.kind) {
    case TReportOp::Line: c->MoveTo(l, t); c->LineTo(r == l ? r : r - 1, b == t ? b : b - 1); break;
    case TReportOp::Ellipse: c->Ellipse(l, t, r, b); break;
    default: c->Rectangle(l, t, r, b); break;
  }
}

// ---------------------------------------------------------------------------
// TReportBand

QUILLA_PUBLISHED(TReportBand,
  Property("BandType", &Self::BandType).Default(rbDetail))

TReportBand::TReportBand(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FColor = clWhite;
  FParentColor = false;
  SetBounds(0, 0, 700, 30);
}

// Takes the visible printable items placed directly on the band, in child order. X is 0 because
// RenderPage adds the left margin; Y comes from Prepare and already holds the top margin.
void TReportBand::Emit(const TReportContext& Context, double Y, TReportPage& Page) {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* item = dynamic_cast<TReportPrintable*>(Controls(i));
    if (item && item->Visible()) item->Emit(Context, 0, Y, Page);
  }
}

void TReportBand::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  c->Pen()->SetColor(clSilver);
  c->MoveTo(0, Height() - 1);
  c->LineTo(Width(), Height() - 1);
}

// ---------------------------------------------------------------------------
// TReport

QUILLA_PUBLISHED(TReport,
  Property("DataSet", &Self::DataSet, &Self::SetDataSet),
  Property("ReportTitle", &Self::ReportTitle),
  Property("LeftMargin", &Self::LeftMargin).Default(10),
  Property("TopMargin", &Self::TopMargin).Default(10),
  Property("RightMargin", &Self::RightMargin).Default(10),
  Property("BottomMargin", &Self::BottomMargin).Default(10),
  Property("BeforePrint", &Self::BeforePrint),
  Property("OnPreview", &Self::OnPreview))

TReport::TReport(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FColor = clWhite;
  FParentColor = false;
  SetBounds(0, 0, 794, 400);
}

TReport::~TReport() = default;

// This is the dataset Prepare steps through. A TReportDBText reads the current record of its own
// DataSet, so its text changes from one detail to the next only if that one moves along, normally
// by being the same dataset.
void TReport::SetDataSet(TDataSet* Value) {
  if (FDataSet == Value) return;
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TReport::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

void TReport::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
}

// The first visible band of a type wins and further ones are ignored. Hiding a band therefore
// leaves it out of the layout; nullptr means there is none.
TReportBand* TReport::FindBand(TReportBandType Type) const {
  for (int i = 0; i < ControlCount(); ++i) {
    auto* band = dynamic_cast<TReportBand*>(Controls(i));
    if (band && band->Visible() && band->BandType == Type) return band;
  }
  return nullptr;
}

namespace {

// The current printer's printable page in design units.
std::pair<double, double> PrinterPageSize() {
  // A printer chosen that is gone fails here (EPrinter), never the
  // default printer's page in its place.
  TPrinter* printer = Printer();
  HDC dc = printer->Handle();
  // At least 1, so that the division below holds for a device reporting 0. A page 4800 pixels wide
  // at 600 dpi gives 4800 * 96 / 600 = 768 units.
  int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  int dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  return {printer->PageWidth() * kDesignDpi / dpiX, printer->PageHeight() * kDesignDpi / dpiY};
}

}  // namespace

bool TReport::LaidOutForPrinter() const {
  if (FPages.empty()) return false;
  auto [width, height] = PrinterPageSize();
  // Half a unit, about 0.13 mm, absorbs rounding between resolutions. Only the page size is
  // compared, so changed margins or data do not make this false.
  return std::abs(width - FPageWidth) < 0.5 && std::abs(height - FPageHeight) < 0.5;
}

void TReport::Prepare() {
  // A printer that is gone fails before the pages laid out are let go.
  const std::pair<double, double> page = PrinterPageSize();
  FPages.clear();
  // The handler runs before the margins are read and the bands are looked up, so it can still
  // change margins, hide bands or open the dataset.
  if (BeforePrint) BeforePrint(this);
  std::tie(FPageWidth, FPageHeight) = page;

  const double top = MmToDesign(TopMargin);
  const double bottom = FPageHeight - MmToDesign(BottomMargin);

  TReportBand* title = FindBand(rbTitle);
  TReportBand* header = FindBand(rbPageHeader);
  TReportBand* columns = FindBand(rbColumnHeader);
  TReportBand* detail = FindBand(rbDetail);
  TReportBand* summary = FindBand(rbSummary);
  TReportBand* footer = FindBand(rbPageFooter);
  const double footerHeight = footer ? footer->Height() : 0;

  TReportContext context;
  context.report = this;
  context.printTime = Now();
  double y = 0;

  auto place = [&](TReportBand* band) {
    // The band goes onto the last page at the current y. FPages.back() is fetched on each call
    // because emplace_back may move the pages in memory.
    band->Emit(context, y, FPages.back());
    y += band->Height();
  };
  auto startPage = [&]() {
    FPages.emplace_back();
    context.pageNumber = static_cast<int>(FPages.size());
    y = top;
    if (title && FPages.size() == 1) place(title);
    if (header) place(header);
    if (columns) place(columns);
  };
  auto endPage = [&]() {
    if (footer) {
      y = bottom - footerHeight;
      place(footer);
    }
  };
  // A band that does not fit below the current one goes onto the next page,
  // unless the page holds nothing else (a band taller than a page is cut).
  auto fit = [&](TReportBand* band, double pageTop) {
    // With bottom at 1000 and a footer of 40, a band of 30 still fits at y = 930, ending at 960,
    // but at 931 it opens a new page. At pageTop it stays whatever its height, so a band that is
    // too tall cannot leave a page without details behind.
    if (y + band->Height() > bottom - footerHeight && y > pageTop) {
      endPage();
      startPage();
    }
  };

  startPage();
  if (detail && FDataSet && FDataSet->Active()) {
    // The walk moves the dataset's cursor: controls bound to it are kept from following, and the
    // bookmark takes it back to the record it was on, after success and after an exception alike.
    FDataSet->DisableControls();
    TBookmark mark = FDataSet->GetBookmark();
    try {
      FDataSet->First();
      while (!FDataSet->Eof()) {
        ++context.detailNo;
        // Where the first detail of this page starts. It is worked out for each record because the
        // title takes room on page 1 only.
        double pageTop = top + (header ? header->Height() : 0) + (columns ? columns->Height() : 0) +
                         (title && FPages.size() == 1 ? title->Height() : 0);
        fit(detail, pageTop);
        place(detail);
        FDataSet->Next();
      }
    } catch (...) {
      if (FDataSet->BookmarkValid(mark)) FDataSet->GotoBookmark(mark);
      FDataSet->EnableControls();
      throw;
    }
    // An empty dataset has no record to go back to.
    if (FDataSet->BookmarkValid(mark)) FDataSet->GotoBookmark(mark);
    FDataSet->EnableControls();
  } else if (detail && !FDataSet) {
    // Without a dataset the detail band is printed once, as number 1; a dataset that is set but
    // not active gives no detail at all.
    ++context.detailNo;
    place(detail);
  }
  if (summary) {
    fit(summary, top);
    place(summary);
  }
  endPage();
}

void TReport::RenderPage(int Index, HDC DC, double Scale, int OffsetX, int OffsetY) const {
  const TReportPage& page = FPages.at(Index);
  const double left = MmToDesign(LeftMargin);
  TCanvas canvas;
  canvas.SetHandle(DC);
  // Only the left margin is added here, as Prepare already worked the top one into the records.
  // With a margin of 10 mm, about 37.8 units, a left of 100 at scale 2 becomes 275.6, rounded to
  // 276. Edges are rounded singly, so boxes that share an edge in design units share it in pixels
  // too.
  auto x = [&](double v) { return OffsetX + Round((v + left) * Scale); };
  auto y = [&](double v) { return OffsetY + Round(v * Scale); };
  int dpi = Round(kDesignDpi * Scale);
  // A window repainting part of the page (where a dialog lay) skips what
  // falls wholly outside that part: texts are clipped to their boxes, and
  // lines reach their pen's width beyond them.
  RECT clip{};
  const bool clipped = GetClipBox(DC, &clip) != ERROR;
  for (const TReportOp& op : page.ops) {
    TRect r = Rect(x(op.left), y(op.top), x(op.right), y(op.bottom));
    if (clipped) {
      // The edges are put in order and one pixel is added, because a horizontal line has equal top
      // and bottom and an empty rectangle meets nothing: at 40 it reaches from 40 to 41 before the
      // pen's width is added.
      RECT reach{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) + 1,
                 std::max(r.top, r.bottom) + 1};
      if (op.kind != TReportOp::Text) {
        const int pen = std::max(1, Round(op.penWidth * Scale));
        InflateRect(&reach, pen, pen);
      }
      RECT meet;
      if (!IntersectRect(&meet, &reach, &clip)) continue;
    }
    switch (op.kind) {
      case TReportOp::Text: {
        if (op.filled) {
          canvas.Brush()->SetStyle(bsSolid);
          canvas.Brush()->SetColor(op.brushColor);
          canvas.FillRect(r);
        }
        canvas.Font()->SetName(op.fontName);
        // Points become pixels at the scaled resolution: 9 points at 600 dpi are 9 * 600 / 72 =
        // 75. A negative height asks for the character height rather than the cell height, and 1
        // is the least because 0 would select a default size.
        canvas.Font()->SetHeight(-std::max(1, static_cast<int>(std::lround(op.fontSize * dpi / 72.0))));
        canvas.Font()->SetStyle(op.fontStyle);
        canvas.Font()->SetColor(op.fontColor);
        canvas.Brush()->SetStyle(bsClear);
        String text = op.text;
        if (op.pageCountToken) text += IntToStr(PageCount());
        // DT_VCENTER works on single lines only, so wrapped text starts at the top of its box.
        UINT flags = DT_NOPREFIX | (op.wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
        flags |= op.alignment == taRightJustify ? DT_RIGHT : op.alignment == taCenter ? DT_CENTER : DT_LEFT;
        DrawText(canvas.Handle(), text.c_str(), -1, &r, flags);
        break;
      }
      case TReportOp::Rectangle:
      case TReportOp::Ellipse:
      case TReportOp::Line: {
        canvas.Pen()->SetColor(op.penColor);
        canvas.Pen()->SetStyle(psSolid);
        canvas.Pen()->SetWidth(std::max(1, Round(op.penWidth * Scale)));
        canvas.Brush()->SetStyle(op.filled ? bsSolid : bsClear);
        canvas.Brush()->SetColor(op.brushColor);
        if (op.kind == TReportOp::Line) {
          canvas.MoveTo(r.left, r.top);
          canvas.LineTo(r.right, r.bottom);
        } else if (op.kind == TReportOp::Ellipse) {
          canvas.Ellipse(r);
        } else {
          canvas.Rectangle(r);
        }
        break;
      }
    }
  }
  canvas.SetHandle(nullptr);
}

// Pages count from 1, and 0 or less means from the start or to the end: of 5 pages, From 2 and To
// 9 print 2 to 5, while From 7 returns false with no job started. EPrinter is shown to the user
// and becomes false; another exception aborts the running job and goes on to the caller.
bool TReport::Print(int From, int To) {
  TPrinter* printer = Printer();
  try {
    if (FPages.empty()) Prepare();
    int count = PageCount();
    if (From <= 0) From = 1;
    if (To <= 0 || To > count) To = count;
    if (From > To) return false;
    printer->SetTitle(!JobTitle.empty() ? JobTitle : !ReportTitle.empty() ? ReportTitle : Name());
    bool cancelled = false;
    {
      // Its block ends, and with it the disabling of the other windows, before ShowPrintCancelled
      // or ShowPrintFailure opens a message box.
      TPrintProgress progress(To - From + 1);
      printer->BeginDoc();
      try {
        HDC dc = printer->Canvas()->Handle();
        double scale = GetDeviceCaps(dc, LOGPIXELSX) / kDesignDpi;
        for (int p = From; p <= To && !cancelled; ++p) {
          if (p > From) printer->NewPage();
          RenderPage(p - 1, printer->Canvas()->Handle(), scale, 0, 0);
          cancelled = !progress.PageDone(p - From + 1);
        }
      } catch (...) {
        // Abort raises EPrinter outside a job, which would replace the exception on its way, so
        // the state is checked first.
        if (printer->Printing()) printer->Abort();
        throw;
      }
      // PageDone also reports a cancel made on the last page, so the job is discarded even when
      // each page has been drawn.
      if (cancelled) printer->Abort();
      else printer->EndDoc();
    }
    if (cancelled) {
      ShowPrintCancelled();
      return false;
    }
  } catch (const EPrinter& e) {
    ShowPrintFailure(e.Message);
    return false;
  }
  return true;
}
