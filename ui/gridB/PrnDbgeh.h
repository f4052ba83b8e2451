// The grid printer: prints the contents of a data grid page by page onto a
// page recorder (or any printer interface): a page header and footer with
// left, centre and right texts and page macros, rich text before and after
// the grid, a centred title band, the column titles on every page, the data
// rows, and footer rows with sums and counts of its own over exactly the
// printed records. A grid wider than the page is scaled or narrowed to fit,
// or cut into slices that each repeat their titles.
//
// The component and the outer steps of a print run live in PrnDbgeh.cpp, the
// layout and pagination in PrnDbgehLayout.cpp, the drawing of cells and
// titles in PrnDbgehCells.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gridB/DBGridEh.h"
#include "gridB/PrntsEh.h"
#include "vcl/ComCtrlsRich.h"

class TPrinterPreview;
class TfPrnDBGridEhSetupDialog;

QUILLA_ENUM(TPrintDBGridEhOption, pghFitGridToPageWidth, pghColored, pghRowAutoStretch, pghFitingByColWidths,
            pghOptimalColWidths)
using TPrintDBGridEhOptions = Set<TPrintDBGridEhOption>;
QUILLA_ENUM(TMeasureUnits, MM, Inches)
QUILLA_ENUM(TPageColontitleLineType, pcltNon, pcltSingleLine, pcltDoubleLine)

// Margins, measured from the edge of the paper in the component's units.
class TPageParams : public TPersistent {
  QUILLA_CLASS(TPageParams, TPersistent)
 public:
  TPageParams() = default;
  void Assign(TPersistent* Source) override;
  Currency BottomMargin = 2;
  Currency RightMargin = 2;
  Currency LeftMargin = 2;
  Currency TopMargin = 2;
  bool BottomStored() const;
  bool RightStored() const;
  bool LeftStored() const;
  bool TopStored() const;
};

// A page header or footer.
class TPageColontitle : public TPersistent {
  QUILLA_CLASS(TPageColontitle, TPersistent)
 public:
  TPageColontitle();
  ~TPageColontitle() override;
  void Assign(TPersistent* Source) override;
  TStrings* CenterText() const { return FCenterText.get(); }
  void SetCenterText(TStrings* Value) { FCenterText->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TStrings* LeftText() const { return FLeftText.get(); }
  void SetLeftText(TStrings* Value) { FLeftText->Assign(Value); }
  TPageColontitleLineType LineType = pcltNon;
  TStrings* RightText() const { return FRightText.get(); }
  void SetRightText(TStrings* Value) { FRightText->Assign(Value); }

 private:
  std::unique_ptr<TStringList> FCenterText;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TStringList> FLeftText;
  std::unique_ptr<TStringList> FRightText;
};

// A position in the printed row sequence: data records, then footer rows.
struct TPolyBookmark {
  String Text;  // a record's bookmark, or the footer row number
  bool IsRecord = false;
  bool AtEnd = false;
};

class TPrintDBGridEh : public TComponent, public TColumnsWatcherEh {
  QUILLA_CLASS(TPrintDBGridEh, TComponent)
 public:
  // Rich text kept in a hidden rich-edit control; its lines are the
  // control's lines, its streams rich text.
  class TRichEditStrings : public TStrings {
   public:
    TRichEditStrings();
    ~TRichEditStrings() override;
    int Count() const override;
    String Strings(int Index) const override;
    void SetStrings(int Index, const String& S) override;
    void Insert(int Index, const String& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void SetText(const String& Text) override;
    void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr) override;
    void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr) const override;
    TRichEdit* RichEdit() const { return FRichEdit.get(); }

   private:
    std::unique_ptr<TRichEdit> FRichEdit;
  };

  explicit TPrintDBGridEh(TComponent* AOwner);
  ~TPrintDBGridEh() override;

  TStrings* AfterGridText();
  void SetAfterGridText(TStrings* Value);
  TStrings* BeforeGridText();
  void SetBeforeGridText(TStrings* Value);
  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value);
  TNotifyEvent OnAfterPrint;
  TNotifyEvent OnBeforePrint;
  TNotifyEvent OnPrinterSetupDialog;
  TPrintDBGridEhOptions Options;
  TPageParams* Page() const { return FPage.get(); }
  void SetPage(TPageParams* Value) { FPage->Assign(Value); }
  TPageColontitle* PageFooter() const { return FPageFooter.get(); }
  void SetPageFooter(TPageColontitle* Value) { FPageFooter->Assign(Value); }
  TPageColontitle* PageHeader() const { return FPageHeader.get(); }
  void SetPageHeader(TPageColontitle* Value) { FPageHeader->Assign(Value); }
  String PrintFontName;
  // Names replaced by values in the rich texts for the length of a run.
  TStrings* PrintVariableNames() const { return FPrintVariableNames.get(); }
  TStrings* PrintVariableValues() const { return FPrintVariableValues.get(); }
  TStrings* Title() const { return FTitle.get(); }
  void SetTitle(TStrings* Value) { FTitle->Assign(Value); }
  TMeasureUnits Units() const { return FUnits; }
  void SetUnits(TMeasureUnits Value);

  // Prints the grid onto APrinter (nothing without an open dataset).
  void PrintToVirtualPrinter(TVirtualPrinter* APrinter);
  // The same run in steps, so that a preview shows its first pages while
  // the rest is laid out: BeginRun starts it (false when nothing runs: no
  // open dataset, a run going already, or a failure of the printer, which
  // is told); each StepRun lays out the next band of rows (a page, or a
  // page of each slice) and answers whether more follow, ending the run
  // after the last; EndRun stops it where it is. Between steps the grid's
  // dataset stays with the run (its controls off). An abort of the printer
  // ends the run at its next step with EAbort. The pages are those of
  // PrintToVirtualPrinter.
  bool BeginRun(TVirtualPrinter* APrinter);
  bool StepRun();
  void EndRun();
  bool Running() const { return FRunning; }
  // The setup dialog; true when it was confirmed and written back.
  bool ShowSetupDialog();

  void DefineProperties(TFiler* Filer) override;

  // The macros of a header or footer text replaced (page number, dates,
  // time, page count), at every occurrence without regard to case except
  // where an "&" comes right before.
  String ReplaceMacros(const String& Text);
  // Whether a text asks for the page count (letter case does not count).
  static bool HasPagesMacro(const String& Text);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A column of the grid goes while a run holds it: the run is lost.
  void GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem* Column) override;

 private:
  friend class TfPrnDBGridEhSetupDialog;
  // The grid, one of its columns, the dataset or one of its fields went
  // while a run held them: nothing of them is read again, and the run
  // ends at its next step (at once, with EAbort, when it pumps messages).
  void LoseRun();
  // Ends a lost run when it is (true).
  bool EndLostRun();
  // --- the run (PrnDbgeh.cpp)
  void ComputeMacroValues(int Pages);
  void ComputeGeometry();
  void PrepareCanvas();
  void StartNewPage();
  int PageColontitle(TPageColontitle* Part, const TRect& R, bool Header, bool Measure);
  void ApplyPrintFont(TFont* Font);
  void BeginScratchCanvas();
  void EndScratchCanvas();
  void ReadBeforeText(TStream* S);
  void WriteBeforeText(TStream* S);
  void ReadAfterText(TStream* S);
  void WriteAfterText(TStream* S);
  // --- layout and pagination (PrnDbgehLayout.cpp)
  void BuildPrintColumns();
  TPolyBookmark FirstPosition();
  void NextPosition(TPolyBookmark& P);
  void GoToPosition(const TPolyBookmark& P);
  void ComputeColumnWidths();
  void FitByScaling();
  void ComputeSlices();
  void ComputeMinRowHeight();
  void PageLoop();
  void PageLoopStart();
  // Lays out one band; true while bands follow.
  bool PageLoopStep();
  // Ends a run: the dataset back where it was, the document ended; a
  // failure of the printer on the way is told.
  void FinishRun();
  // Runs a part of a run: a failure of the printer ends the run (false),
  // any other exception ends it and goes on.
  bool RunPart(const std::function<void()>& Part);
  TPolyBookmark MeasureBand(const TPolyBookmark& From, int StartY, int Limit);
  // Prints the measured band slice by slice; returns the height used below
  // the grid area's top.
  int PrintBand(const TPolyBookmark& From);
  void AddToFooterSums();
  void PrintRichText(TRichEditStrings* Text);
  void AddLineRun(std::initializer_list<TPoint> Points);
  void FlushLineRuns();
  int ClippedWidthsBetween(int First, int Last) const;
  // --- cells and titles (PrnDbgehCells.cpp)
  int DrawTextInRect(const TRect& R, bool Fill, int Dx, int Dy, const String& Text, TAlignment Alignment,
                     TTextLayoutEh Layout, bool Wrap, bool EndEllipsis, int LeftMargin, int RightMargin,
                     bool Measure, bool RightToLeft, bool RightToLeftReading);
  int TextWidthOnCanvas(const String& Text);
  int DrawCell(TColumnEh* Column, TRect R, const TPolyBookmark& Pos, int RowIndex, bool Measure);
  String FooterSumText(int Row, int PrintCol, TColumnEh* Column);
  void ComputeTitleHeight();
  void ComputeTitleBandHeight();
  void DrawTitles(int Slice);
  // Multi-level titles: a tree of captions over the grid's columns.
  struct TTitleNode {
    String Text;
    TColumnEh* Column = nullptr;  // a leaf's column
    TTitleNode* Parent = nullptr;
    std::vector<std::unique_ptr<TTitleNode>> Children;
    int LastColumn = -1;  // index of the last grid column under the node
    int Width = 0, Height = 0;
  };
  void BuildTitleTree();
  int MeasureTitleNode(TTitleNode* Node);
  void DrawMultiTitles(int First, int Last);
  void DrawTitleBand(int First, int Last);
  int FillCellParams(TColumnEh* Column);
  // Images and tree elements of printed cells (PrnDbgehImages.cpp): an
  // image of the list scaled to the page, aligned in R and clipped to it;
  // the tree lines and node buttons of the current record in R.
  void DrawImage(TCustomImageList* Images, const TRect& R, TAlignment Alignment, int Index);
  // The width the tree elements of the current record take on paper (0
  // when the grid shows no tree or has footers).
  int TreeAreaWidth(TColumnEh* Column);
  void DrawTreeElements(const TRect& R);
  // The title image of a column, when the grid has title images.
  bool HasTitleImage(TColumnEh* Column) const;
  // A title turned upwards in R: aligned across by Alignment (OffsetX from
  // the left), starting MarginY above R's bottom, clipped to R; answers the
  // text's length (only that when measuring).
  int WriteVerticalText(const TRect& R, const String& Text, TAlignment Alignment, int MarginY, int OffsetX,
                        bool Measure);
  TRect Mirror(const TRect& R) const;
  bool RightToLeft() const;

  std::unique_ptr<TRichEditStrings> FAfterGridText;
  std::unique_ptr<TRichEditStrings> FBeforeGridText;
  TColCellParamsEh FCellParams;
  TCustomDBGridEh* FDBGridEh = nullptr;
  std::unique_ptr<TPageParams> FPage;
  std::unique_ptr<TPageColontitle> FPageFooter;
  std::unique_ptr<TPageColontitle> FPageHeader;
  std::unique_ptr<TStringList> FPrintVariableNames;
  std::unique_ptr<TStringList> FPrintVariableValues;
  std::unique_ptr<TStringList> FTitle;
  TMeasureUnits FUnits = MM;

  // --- state of one print run
  bool FRunning = false;
  bool FPumping = false;  // a run at once lets the preview answer meanwhile
  TVirtualPrinter* FVP = nullptr;
  TDataSet* FRunDataSet = nullptr;
  TBookmark FRunBookmark;
  bool FControlsOff = false;
  TCursor FSavedCursor = crDefault;
  String FFailure;  // why the printer failed, when it did
  bool FLost = false;
  // The dataset and fields a run is told of when they go.
  std::vector<TComponent*> FRunWatched;
  TPolyBookmark FLoopPos;
  TCanvas* FCanvas = nullptr;
  std::unique_ptr<TMetafile> FScratchPage;
  std::unique_ptr<TMetafileCanvas> FScratchCanvas;
  std::unique_ptr<TColCellParamsEh> FRunCellParams;
  std::map<TColumnEh*, String> FDuplicateTexts;
  String FShortDate, FLongDate, FTime;
  int FPages = 1;
  int FPx = 600, FPy = 600;
  double FKx = 1, FKy = 1;
  int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  int FHInset = 0, FVInset = 0, FTitleLineAllowance = 0, FLineWidth = 0;
  TRect FHeaderRect, FFooterRect, FGridArea;
  bool FScaled = false;
  int FFitG = 1, FFitW = 1;
  TColumnsEhList FPrintColumns;
  std::vector<int> FColWidths, FClipWidths, FSliceEnds, FRowHeights;
  std::vector<TSumTotalEh> FFooterValues;
  int FVOffset = 0;
  int FMinRowHeight = 0;
  bool FWrapRows = false;
  std::vector<TPoint> FLinePoints;
  std::vector<DWORD> FLineCounts;
  bool FFirstPageFresh = true;
  bool FCounting = false;
  int FTitleHeight = 0, FTitleBandHeight = 0;
  std::unique_ptr<TTitleNode> FTitleRoot;
  std::vector<TTitleNode*> FTitleLeaves;  // per grid column
};

// The lines of a list joined by line breaks, without the last one.
String JoinedLines(TStrings* Lines);

// The check-box size the printer scales by (the system's check-box picture).
TSize PrintCheckBoxSize();
