// Writing the selected part of a data grid to a stream (tab-separated text,
// CSV) and reading tab-separated text back into the grid's dataset, and the
// clipboard actions built on them: copy, cut, paste and delete of the
// selection.
#pragma once

#include <memory>
#include <vector>

#include "gridB/DBGridEh.h"
#include "rtl/Streams.h"

class TTaskProgress;

// The identifiers of the registered "Csv", "VCLDBIF" and "Rich Text Format"
// clipboard formats.
extern UINT ClipFormatCsv;
extern UINT ClipFormatVcldbif;
extern UINT ClipFormatRtf;
// The CSV export's cell separator.
extern char ExportCsvSeparator;
// What text exports of earlier versions wrote at the start of each footer
// row (the record separator control character): the text import passes
// over a row that begins with it, so that such a file brings back its
// records alone. The text and CSV exports write no footer rows (every row
// they write is a record, for this import and for other programs alike);
// a data cell that begins with the mark is written between double quotes,
// so that it reads back as data.
constexpr char FooterRowMark = '\x1E';

// The footer rows of the records written (or read) so far: their sums,
// counts and averages, other footers as the grid shows them, each as the
// grid's footer handler leaves it.
class TGridFootersEh {
 public:
  // No record counted yet, for the columns' footers of the grid.
  void Start(TCustomDBGridEh* Grid, int ColumnCount);
  // Adds the dataset's current record.
  void Count(TColumnsEhList& Columns);
  // The text, font, colour and alignment of a footer cell.
  String Cell(TColumnsEhList& Columns, int FooterNo, int Index, TFont& Font, TColor& Background,
              TAlignment& Alignment);

 private:
  String ValueText(TColumnsEhList& Columns, int FooterNo, int Index);
  TCustomDBGridEh* FGrid = nullptr;
  // Per footer row and column, in ten-thousandths.
  std::vector<TSumTotalEh> FValues;
  // Per footer row and column, the non-null values added (for averages).
  std::vector<long long> FCounts;
};

class TDBGridEhExport : public TObject {
  QUILLA_CLASS(TDBGridEhExport, TObject)
 public:
  TDBGridEhExport() = default;
  TCustomDBGridEh* DBGrid = nullptr;
  // Writes the selection (everything with IsExportAll); nothing at all
  // without a selection.
  virtual void ExportStream(TStream* Stream, bool IsExportAll);
  void ExportFile(const String& FileName, bool IsExportAll);

 protected:
  virtual void EmitPrefix() {}
  virtual void EmitSuffix() {}
  virtual void EmitTitleRow(TColumnsEhList& /*Columns*/) {}
  virtual void EmitDataRow(TColumnsEhList& Columns);
  virtual void EmitDataCell(TColumnEh* /*Column*/, const String& /*Text*/) {}
  virtual void EmitFooterRow(TColumnsEhList& Columns, int FooterNo);
  virtual void EmitFooterCell(int /*DataCol*/, int /*Row*/, const String& /*Text*/) {}
  void Write(const String& Text);
  // A footer cell's text, font, colour and alignment as the grid's footer
  // handler leaves them.
  String FooterCell(TColumnsEhList& Columns, int FooterNo, int Index, TFont& Font, TColor& Background,
                    TAlignment& Alignment);
  TStream* FStream = nullptr;
  // The columns being exported (during ExportStream).
  TColumnsEhList* FColumns = nullptr;

 private:
  TGridFootersEh FFooters;
};

class TDBGridEhExportAsText : public TDBGridEhExport {
  QUILLA_CLASS(TDBGridEhExportAsText, TDBGridEhExport)
 public:
  void ExportStream(TStream* Stream, bool IsExportAll) override;

 protected:
  void EmitTitleRow(TColumnsEhList& Columns) override;
  void EmitDataRow(TColumnsEhList& Columns) override;
  void EmitDataCell(TColumnEh* Column, const String& Text) override;
  // No footer rows: a file or a copy holds the records alone, so that no
  // footer ever comes back as a record, also from a copy another program
  // saved again.
  void EmitFooterRow(TColumnsEhList& /*Columns*/, int /*FooterNo*/) override {}
  virtual void SeparateRow();
  virtual void SeparateCell();
  // A text as it is written into a cell: between double quotes (inner ones
  // doubled) when it holds a tab, a line break or a double quote, so that
  // it reads back as one cell; an empty last cell as two double quotes, so
  // that it is not taken for nothing.
  virtual String CellText(const String& Text) const;
  // The text a data cell holds, as the import reads it back to the same
  // stored value: numbers, dates, texts and Booleans as their values (the
  // displayed text may be formatted beyond reading back, or drop seconds),
  // a double in the fewest digits that read back as it, a stored text of a
  // date column that is no date as that text. A lookup or key pick-list
  // cell is the text shown when it reads back to the stored key, else the
  // key itself when that reads back to it; Writable turns false when
  // neither does.
  virtual String DataCellText(TColumnEh* Column, const String& Text, bool& Writable) const;
  bool FFirstRow = true;
  bool FFirstCell = true;
  // The cell being written is the last of its row.
  bool FLastCell = false;

 private:
  // The data rows written so far, and those with a cell that cannot be
  // written so that it reads back ("row (column)"): any of them ends the
  // export before a byte reaches the stream.
  int FRowNo = 0;
  std::vector<String> FRefused;
  // Where the row being written starts in the stream, and whether the
  // last row written was an empty line.
  long long FRowStart = 0;
  bool FLastLineEmpty = false;
  void EndRow();
};

// Every cell in double quotes (inner quotes doubled), separated by
// ExportCsvSeparator.
class TDBGridEhExportAsCSV : public TDBGridEhExportAsText {
  QUILLA_CLASS(TDBGridEhExportAsCSV, TDBGridEhExportAsText)
 public:
  TDBGridEhExportAsCSV() : FSeparator(ExportCsvSeparator) {}

 protected:
  void EmitTitleRow(TColumnsEhList& Columns) override;
  void SeparateCell() override;
  String CellText(const String& Text) const override;
  String DataCellText(TColumnEh* /*Column*/, const String& Text, bool& /*Writable*/) const override { return Text; }
  void EmitDataCell(TColumnEh* /*Column*/, const String& Text) override {
    SeparateCell();
    Write(CellText(Text));
  }

 private:
  char FSeparator;
};

// A Rich Text document of one table: a title row, a row per record and per
// footer row, with the grid's widths, colours, fonts and alignments.
class TDBGridEhExportAsRTF : public TDBGridEhExport {
  QUILLA_CLASS(TDBGridEhExportAsRTF, TDBGridEhExport)
 public:
  void ExportStream(TStream* Stream, bool IsExportAll) override;

 protected:
  void EmitSuffix() override { Write("}"); }
  void EmitTitleRow(TColumnsEhList& Columns) override;
  void EmitDataRow(TColumnsEhList& Columns) override;
  void EmitFooterRow(TColumnsEhList& Columns, int FooterNo) override;

 private:
  struct Cell {
    String Text;
    std::unique_ptr<TFont> Font;
    TColor Background = clWhite;
    TAlignment Alignment = taLeftJustify;
    // The borders left, top, bottom and right.
    bool Borders[4] = {true, true, true, true};
    // The paragraph spacing; -1 the grid's usual one, -2 none (a cell
    // covered by a title spanning into it).
    int Spacing = -1;
  };
  void WriteRow(TColumnsEhList& Columns, std::vector<Cell>& Cells);
  // The title rows of a grid whose captions make several levels.
  void EmitMultiTitleRows(TColumnsEhList& Columns);
  int ColorNumber(TColor Color);
  int FontNumber(const String& Name);
  std::unique_ptr<TStringList> FColors;
  std::unique_ptr<TStringList> FFonts;
};

// Text as Rich Text writes it: braces and backslashes escaped, characters
// beyond ASCII as Unicode escapes with their GBK bytes as the fallback.
String RtfText(const String& Text);

// Field values in binary, so that they come back as they were: a header,
// a descriptor per column, a typed value per cell and an end marker.
class TDBGridEhExportAsVCLDBIF : public TDBGridEhExport {
  QUILLA_CLASS(TDBGridEhExportAsVCLDBIF, TDBGridEhExport)

 protected:
  void EmitPrefix() override;
  void EmitSuffix() override;
  void EmitDataCell(TColumnEh* Column, const String& Text) override;
};

class TDBGridEhImport : public TObject, public TColumnsWatcherEh {
  QUILLA_CLASS(TDBGridEhImport, TObject)
 public:
  TDBGridEhImport() = default;
  TCustomDBGridEh* DBGrid = nullptr;
  virtual void ImportStream(TStream* Stream, bool IsImportAll);
  void ImportFile(const String& FileName, bool IsImportAll);

 protected:
  virtual void ReadPrefix() {}
  virtual void FinishInput() {}
  virtual void LoadRow(TColumnsEhList& Columns);
  virtual void LoadCell(TColumnEh* /*Column*/) {}
  // The common write rule of the formats: Write gets the field to set.
  template <class F>
  void WriteCell(TColumnEh* Column, F Write);
  // How much of the data is read, in percent (for the progress shown).
  virtual int PercentRead() const;
  // Where the row being loaded is, as the question about a refused value
  // names it ("第 12 行").
  virtual String RowPlace() const;
  // A value or row refused: unless All was answered before, the question
  // whether to go on; No ends the import (Abort).
  void AskToGoOn(const String& Message);
  // The row loaded is stored; a row the table refuses is taken back whole
  // and goes through the question (false).
  bool PostRow();
  // The row being loaded cannot be read as meant: the question, and
  // nothing of it is stored.
  void RefuseRow(const String& Message);
  TStream* FStream = nullptr;
  bool FEndOfData = false;
  // The columns being imported (during ImportStream).
  TColumnsEhList* FColumns = nullptr;
  // A column of the grid goes while the import holds its columns.
  void GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem* Column) override;

 private:
  // The import itself, within the unit of writes of ImportStream.
  void ImportRows(bool IsImportAll);
  // After each row: the progress brought up to date; a cancel ends the
  // import (Abort).
  void RowDone();
  // The grid, one of its columns or the dataset went while a question or
  // the progress window was shown: nothing of them is read again, and the
  // import stops as if No had been answered.
  void StopIfLost();
  bool FLost = false;
  bool FIgnoreAll = false;
  // No was answered: the import ends, saying so.
  bool FStopped = false;
  bool FRowRefused = false;
  // A value of the row being loaded was refused (the rest of it stored).
  bool FCellRefused = false;
  TTaskProgress* FProgress = nullptr;
  int FRowsDone = 0;
  // The rows stored (for the count told when they stay after a stop).
  int FRowsKept = 0;
  // The rows not stored, and those stored without a value refused, told
  // when the import ends.
  int FRowsRefused = 0;
  int FRowsPartly = 0;
};

// Tab-separated cells, CR LF (or LF alone) between rows; a cell between
// double quotes may hold tabs, line breaks and doubled double quotes (a row
// with a quote never closed goes through the question, as a row the table
// refuses). The data ends with the stream, less a zero byte at its end; it
// must be UTF-8 text (a byte-order mark before it is passed over), or
// UTF-16 in the byte order its byte-order mark says. Data that is neither,
// or has a carriage return alone, is refused before anything is written,
// in Chinese, naming the line.
class TDBGridEhImportAsText : public TDBGridEhImport {
  QUILLA_CLASS(TDBGridEhImportAsText, TDBGridEhImport)
 public:
  void ImportStream(TStream* Stream, bool IsImportAll) override;

 protected:
  // Passes over a title row as the export writes it (the grid shows
  // titles and the first row holds the columns' captions).
  void ReadPrefix() override;
  // Footer rows (those that begin with FooterRowMark) are passed over
  // before and after the row: when only they are left the data ends.
  void LoadRow(TColumnsEhList& Columns) override;
  void LoadCell(TColumnEh* Column) override;
  int PercentRead() const override {
    return FData.empty() ? 100 : static_cast<int>(static_cast<long long>(FAt) * 100 / static_cast<long long>(FData.size()));
  }
  // The line of the text where the row being loaded begins.
  String RowPlace() const override;

 private:
  struct Cell {
    String Text;
    bool Quoted = false;
  };
  // The cells of the row that begins at the last state; the state is then
  // at the first character of the next row.
  std::vector<Cell> ReadRowCells();
  // Reads over the rows that begin with FooterRowMark from here on.
  void PassFooterRows();
  // Where reading is, to come back to after looking ahead.
  struct Place {
    size_t At;
    char LastChar;
    int LastState, PriorState;
  };
  Place Here() const { return {FAt, FLastChar, FLastState, FPriorState}; }
  void GoBack(const Place& P);
  bool ReadChar();
  void CheckState();
  void ReadCellText();
  bool ReadQuotedCellText();
  // The double quote that closes the quoted cell opened at Open: the first
  // one not doubled, when the cell ends right after it (and the quotes
  // after it stay in step) or it closes on the line it opened on; npos
  // when the quote is unclosed.
  size_t ClosingQuote(size_t Open) const;
  // Whether the quotes after the one at Close show it to open a later cell
  // rather than close this one.
  bool ClosesOutOfStep(size_t Close) const;
  // A cell of the row being read opened a quote it never closed.
  bool FUnclosedQuote = false;
  char FLastChar = 0;
  // The data, read whole before anything is written, and where reading is.
  String FData;
  size_t FAt = 0;
  // Refuses a carriage return without a line feed outside quotes before
  // anything is written.
  void CheckLineEnds() const;
  // The line of the data (from 1) that the byte at At lies on.
  int LineAt(size_t At) const;
  // Ends the import before anything is written: the line of At and What
  // is wrong there, in the user's words.
  [[noreturn]] void Refuse(size_t At, const String& What) const;
  // The line the row being loaded begins on, counted as the rows are read.
  int FRowLine = 1;
  int FLinesBefore = 0;
  size_t FLinesCountedTo = 0;
  // 0 a character, 1 a tab, 2 a line end, 3 the end of the data.
  int FLastState = 0;
  // The state before the last one: 1 when a tab came right before it.
  int FPriorState = 0;
  String FCellText;
  // The cell was written between double quotes: an empty one is an empty
  // text, an empty one without quotes no value (NULL).
  bool FCellQuoted = false;
};

class TDBGridEhImportAsVCLDBIF : public TDBGridEhImport {
  QUILLA_CLASS(TDBGridEhImportAsVCLDBIF, TDBGridEhImport)

 protected:
  void ReadPrefix() override;
  void LoadRow(TColumnsEhList& Columns) override;
  void LoadCell(TColumnEh* Column) override;

 private:
  void ReadNextValue();
  void ReadExactly(void* Buffer, int Count);
  // The bytes of the stream not read yet.
  long long Remaining();
  int FColumnCount = 0;
  Variant FValue;
};

template <class E>
void ExportGridToStream(TCustomDBGridEh* Grid, TStream* Stream, bool IsExportAll) {
  E exporter;
  exporter.DBGrid = Grid;
  exporter.ExportStream(Stream, IsExportAll);
}

template <class I>
void ImportGridFromStream(TCustomDBGridEh* Grid, TStream* Stream, bool IsImportAll) {
  I importer;
  importer.DBGrid = Grid;
  importer.ImportStream(Stream, IsImportAll);
}

// The grid passes ForWholeGrid false: the selection is what is acted on.
void GridCopyToClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid);
void GridPasteFromClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid);
void GridCutToClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid);
void GridDeleteSelection(TCustomDBGridEh* Grid, bool ForWholeGrid);
