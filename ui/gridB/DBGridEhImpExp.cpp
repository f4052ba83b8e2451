// Exports walk the records and columns the grid's selection designates and
// write titles, cells and footers; imports walk the same kind of target and
// write each cell read into its field. The clipboard actions put the text and
// CSV exports on the clipboard side by side and paste text back.
#include "gridB/DBGridEhImpExp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "classes/ComponentRef.h"
#include "db/DbText.h"
#include "gridB/SupportEh.h"
#include "rtl/FormatSettings.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/TaskProgress.h"

QUILLA_IMPLEMENT_CLASS(TDBGridEhExport)
QUILLA_IMPLEMENT_CLASS(TDBGridEhExportAsText)
QUILLA_IMPLEMENT_CLASS(TDBGridEhExportAsCSV)
QUILLA_IMPLEMENT_CLASS(TDBGridEhImport)
QUILLA_IMPLEMENT_CLASS(TDBGridEhImportAsText)
QUILLA_IMPLEMENT_CLASS(TDBGridEhExportAsVCLDBIF)
QUILLA_IMPLEMENT_CLASS(TDBGridEhImportAsVCLDBIF)

UINT ClipFormatCsv = RegisterClipboardFormat("Csv");
UINT ClipFormatVcldbif = RegisterClipboardFormat("VCLDBIF");
UINT ClipFormatRtf = RegisterClipboardFormat("Rich Text Format");
char ExportCsvSeparator = ';';

namespace {

// The grid's dataset with its controls off, and the record that was current
// back afterwards (also on an error). An error leaves no record half-entered:
// the one being edited is taken back before the position moves (which would
// store it).
class ViewHold {
 public:
  ViewHold(TDataSet* DataSet, bool KeepPosition) : FDataSet(DataSet), FErrors(std::uncaught_exceptions()) {
    if (KeepPosition && !DataSet->IsEmpty()) FSaved = DataSet->Bookmark();
    DataSet->DisableControls();
  }
  ~ViewHold() {
    try {
      if (std::uncaught_exceptions() > FErrors && (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert))
        FDataSet->Cancel();
      Restore();
    } catch (...) {
      // The position is a courtesy; the error that ends the walk matters.
    }
    FDataSet->EnableControls();
  }
  void Restore() {
    if (!FSaved.empty() && FDataSet->BookmarkValid(FSaved)) FDataSet->GotoBookmark(FSaved);
    FSaved.clear();
  }
  void Forget() { FSaved.clear(); }

 private:
  TDataSet* FDataSet;
  int FErrors;
  TBookmark FSaved;
};

void VisibleColumns(TCustomDBGridEh* Grid, TColumnsEhList& List, int From = 0, int To = -1) {
  TDBGridColumnsEh* cols = Grid->Columns();
  if (To < 0) To = cols->Count() - 1;
  for (int i = std::max(0, From); i <= To && i < cols->Count(); ++i)
    if (cols->Items(i)->Visible()) List.Add(cols->Items(i));
}

// The columns of the kind: record bookmarks and all take the visible ones,
// a rectangle those between its edges, columns the selected ones.
void ColumnsOfKind(TCustomDBGridEh* Grid, TDBGridEhSelectionType Kind, TColumnsEhList& List) {
  TDBGridEhSelection* s = Grid->Selection();
  switch (Kind) {
    case gstRectangle: VisibleColumns(Grid, List, s->Rect()->RectLeftCol(), s->Rect()->RectRightCol()); break;
    case gstColumns:
      for (int i = 0; i < s->Columns()->Count(); ++i) List.Add(s->Columns()->Items(i));
      break;
    default: VisibleColumns(Grid, List); break;
  }
}

// Calls Row for each record of a rectangle, from its top record down to
// its bottom one.
template <class F>
void WalkRectangle(TCustomDBGridEh* Grid, F Row) {
  TDataSet* ds = Grid->DataSet();
  const TBookmark bottom = Grid->Selection()->Rect()->RectBottomBookmark();
  ds->GotoBookmark(Grid->Selection()->Rect()->RectTopBookmark());
  while (!ds->Eof()) {
    Row();
    if (CompareBookmarkStrings(ds, ds->Bookmark(), bottom) == 0) break;
    ds->Next();
  }
}

// Where Text stops being text the import reads (UTF-8 without zero
// characters) from From on; npos when it never does.
size_t FirstNonText(const String& Text, size_t From = 0) {
  for (size_t at = From; at < Text.size();) {
    long cp = 0;
    const size_t n = Utf8Decode(Text, at, cp);
    if (cp <= 0) return at;
    at += n;
  }
  return String::npos;
}

// Text between double quotes, the double quotes inside doubled.
String QuotedCell(const String& Text) {
  String quoted = "\"";
  for (char ch : Text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

template <class F>
void WalkAll(TDataSet* DataSet, F Row) {
  DataSet->First();
  while (!DataSet->Eof()) {
    Row();
    DataSet->Next();
  }
}

}  // namespace

// ===========================================================================
// Exports.

void TDBGridEhExport::Write(const String& Text) {
  if (!Text.empty()) FStream->WriteBuffer(Text.data(), static_cast<int>(Text.size()));
}

void TDBGridEhExport::ExportFile(const String& FileName, bool IsExportAll) {
  TFileStream file(FileName, fmCreate);
  ExportStream(&file, IsExportAll);
}

void TDBGridEhExport::ExportStream(TStream* Stream, bool IsExportAll) {
  FStream = Stream;
  TDataSet* ds = DBGrid->DataSet();
  if (!ds || !ds->Active()) return;
  const TDBGridEhSelectionType kind = IsExportAll ? gstAll : DBGrid->Selection()->SelectionType();
  if (kind == gstNon) return;
  TColumnsEhList columns;
  ColumnsOfKind(DBGrid, kind, columns);
  FColumns = &columns;
  struct Forget {
    TColumnsEhList*& c;
    ~Forget() { c = nullptr; }
  } forget{FColumns};
  {
    ViewHold hold(ds, true);
    FFooters.Start(DBGrid, columns.Count());
    EmitPrefix();
    if (DBGrid->Options().Contains(dgTitles)) EmitTitleRow(columns);
    auto row = [&] {
      FFooters.Count(columns);
      EmitDataRow(columns);
    };
    switch (kind) {
      case gstRecordBookmarks: {
        TBookmarkListEh* rows = DBGrid->SelectedRows();
        const std::vector<TBookmark> marks(rows->Count() ? &rows->Items(0) : nullptr,
                                           rows->Count() ? &rows->Items(0) + rows->Count() : nullptr);
        for (const TBookmark& b : marks) {
          ds->GotoBookmark(b);
          row();
        }
        break;
      }
      case gstRectangle: WalkRectangle(DBGrid, row); break;
      default: WalkAll(ds, row); break;
    }
    for (int r = 0; r < DBGrid->FooterRowCount(); ++r) EmitFooterRow(columns, r);
  }
  EmitSuffix();
}

void TDBGridEhExport::EmitDataRow(TColumnsEhList& Columns) {
  for (int i = 0; i < Columns.Count(); ++i) EmitDataCell(Columns.Items(i), Columns.Items(i)->GetDisplayedText());
}

String TDBGridEhExport::FooterCell(TColumnsEhList& Columns, int FooterNo, int Index, TFont& Font,
                                   TColor& Background, TAlignment& Alignment) {
  return FFooters.Cell(Columns, FooterNo, Index, Font, Background, Alignment);
}

String TGridFootersEh::Cell(TColumnsEhList& Columns, int FooterNo, int Index, TFont& Font, TColor& Background,
                            TAlignment& Alignment) {
  TColumnEh* c = Columns.Items(Index);
  TColumnFooterEh* footer = c->FooterAt(FooterNo);
  // Sums, counts and averages are those of the rows counted.
  String text = footer->ValueType() == fvtSum || footer->ValueType() == fvtCount || footer->ValueType() == fvtAvg
                    ? ValueText(Columns, FooterNo, Index)
                    : FGrid->FooterText(FooterNo, c);
  Font.Assign(footer->Font());
  Background = footer->Color();
  Alignment = footer->Alignment();
  if (FGrid->OnGetFooterParams)
    FGrid->OnGetFooterParams(FGrid, c->Index(), FooterNo, c, &Font, Background, Alignment, TGridDrawState(), text);
  return text;
}

void TDBGridEhExport::EmitFooterRow(TColumnsEhList& Columns, int FooterNo) {
  for (int i = 0; i < Columns.Count(); ++i) {
    TFont font;
    TColor background;
    TAlignment alignment;
    const String text = FooterCell(Columns, FooterNo, i, font, background, alignment);
    EmitFooterCell(i, FooterNo, text);
  }
}

// The field a footer adds up: its own, else its column's.
static TField* FooterField(TDataSet* DataSet, TColumnEh* Column, TColumnFooterEh* Footer) {
  const String name = Footer->FieldName().empty() ? Column->FieldName() : Footer->FieldName();
  return name.empty() ? nullptr : DataSet->FindField(name);
}

void TGridFootersEh::Start(TCustomDBGridEh* Grid, int ColumnCount) {
  FGrid = Grid;
  FValues.assign(static_cast<size_t>(Grid->FooterRowCount() * ColumnCount), 0);
  FCounts.assign(FValues.size(), 0);
}

void TGridFootersEh::Count(TColumnsEhList& Columns) {
  TDataSet* ds = FGrid->DataSet();
  const int n = Columns.Count();
  for (int r = 0; r < FGrid->FooterRowCount(); ++r)
    for (int i = 0; i < n; ++i) {
      TColumnFooterEh* footer = Columns.Items(i)->FooterAt(r);
      TField* f = FooterField(ds, Columns.Items(i), footer);
      if (!f) continue;
      const size_t at = static_cast<size_t>(i + r * n);
      TSumTotalEh& v = FValues[at];
      const TFooterValueType type = footer->ValueType();
      if ((type == fvtSum || type == fvtAvg) && !f->IsNull()) {
        v = AddFieldTenThousandths(f, v);
        ++FCounts[at];
      } else if (type == fvtCount) {
        v += 10000;
      }
    }
}

String TGridFootersEh::ValueText(TColumnsEhList& Columns, int FooterNo, int Index) {
  TColumnFooterEh* footer = Columns.Items(Index)->FooterAt(FooterNo);
  TSumTotalEh v = FValues[static_cast<size_t>(Index + FooterNo * Columns.Count())];
  if (footer->ValueType() == fvtCount) return IntToStr(static_cast<int>(v.Exact / 10000));
  TField* f = FooterField(FGrid->DataSet(), Columns.Items(Index), footer);
  if (!f) return String();
  if (footer->ValueType() == fvtAvg) {
    // The average of the non-null values among the exported rows.
    const long long count = FCounts[static_cast<size_t>(Index + FooterNo * Columns.Count())];
    v = AverageOfTotal(v, count);
  }
  return FooterSumText(f, String(), v, String());
}

void TDBGridEhExportAsText::ExportStream(TStream* Stream, bool IsExportAll) {
  FFirstRow = true;
  FRowNo = 0;
  FRefused.clear();
  FLastLineEmpty = false;
  // Written aside first: a value that cannot be carried is told before
  // anything reaches the stream.
  TMemoryStreamEh body;
  body.HalfGrowStep = 32768;
  TDBGridEhExport::ExportStream(&body, IsExportAll);
  FStream = Stream;
  if (!FRefused.empty()) {
    String rows;
    for (const String& r : FRefused) rows += (rows.empty() ? "" : "，") + r;
    FRefused.clear();
    throw Exception("这些值无法写成导入时能读回的文本，没有导出任何数据：" + rows);
  }
  // A first cell that begins with a byte-order mark keeps it: the import
  // takes a mark at the very start for the file's own and strips only it.
  static const char mark[] = "\xEF\xBB\xBF";
  if (body.Size() >= 3 && std::memcmp(body.Memory(), mark, 3) == 0) Write(mark);
  if (body.Size() > 0) Stream->WriteBuffer(body.Memory(), static_cast<int>(body.Size()));
  // An empty last line (a NULL in a grid of one column) is ended, so that
  // it is a line: a final line end alone ends the text.
  if (FLastLineEmpty) Write("\r\n");
}

void TDBGridEhExportAsText::SeparateRow() {
  if (FFirstRow) FFirstRow = false;
  else Write("\r\n");
  FRowStart = FStream->Position();
}

void TDBGridEhExportAsText::EndRow() { FLastLineEmpty = FStream->Position() == FRowStart; }

void TDBGridEhExportAsText::SeparateCell() {
  if (FFirstCell) FFirstCell = false;
  else Write("\t");
}

void TDBGridEhExportAsText::EmitTitleRow(TColumnsEhList& Columns) {
  SeparateRow();
  for (int i = 0; i < Columns.Count(); ++i) {
    FLastCell = i == Columns.Count() - 1;
    Write(CellText(Columns.Items(i)->Title()->Caption()));
    if (!FLastCell) Write("\t");
  }
  EndRow();
}

String TDBGridEhExportAsText::CellText(const String& Shown) const {
  if (Shown.empty()) return FLastCell ? "\"\"" : String();
  const String Text = dbtext::SpreadsheetCellText(Shown);
  if (Text.find_first_of("\t\r\n\"") == String::npos && Text[0] != FooterRowMark) return Text;
  return QuotedCell(Text);
}

namespace {

// The field whose value a cell stands for: a lookup column's key field.
TField* StoredField(TColumnEh* Column) {
  TField* f = Column->Field();
  if (f && f->FieldKind == fkLookup) return f->KeyFields.empty() ? nullptr : f->DataSet()->FindField(f->KeyFields);
  return f;
}

// The fewest digits that read back as the same double; an infinity as the
// engine writes it ("INF", "-INF").
String ShortestFloatText(double Value) {
  if (!std::isfinite(Value)) return dbtext::FloatText(Value);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  String text(buf, r.ptr);
  std::replace(text.begin(), text.end(), '.', FormatSettings.DecimalSeparator);
  return text;
}

// The position of Text in List, letters' case included; -1 when absent.
int ExactIndex(TStrings* List, const String& Text) {
  for (int i = 0; i < List->Count(); ++i)
    if (List->Strings(i) == Text) return i;
  return -1;
}

// The key a cell text of a key pick-list column stands for: the key at the
// position of the text in the pick list (case included), else the text
// itself.
String PickListKey(TColumnEh* Column, const String& Text) {
  const int i = ExactIndex(Column->PickList(), Text);
  return i >= 0 && i < Column->KeyList()->Count() ? Column->KeyList()->Strings(i) : Text;
}

// Finds the record of a lookup list that a cell text names: the first
// whose text is the cell's exactly (case included), else one whose text is
// it regardless of case, else one that begins with it. The list is left on
// that record.
bool LocateLookupText(TField* Shown, const String& Text) {
  TDataSet* list = Shown->LookupDataSet;
  if (!list || !list->Active()) return false;
  const String& result = Shown->LookupResultField;
  return list->Locate(result, Variant(Text), TLocateOptions{}) ||
         list->Locate(result, Variant(Text), TLocateOptions{loCaseInsensitive}) ||
         (!Text.empty() && list->Locate(result, Variant(Text), TLocateOptions{loCaseInsensitive, loPartialKey}));
}

}  // namespace

String TDBGridEhExportAsText::DataCellText(TColumnEh* Column, const String& Text, bool& Writable) const {
  TField* f = Column->Field();
  if (f && f->FieldKind == fkLookup) {
    // The text shown when it names the stored key first; else the key
    // itself, when it names no entry of the list.
    TField* key = StoredField(Column);
    if (!key || key->IsNull()) return Text;
    const String keyText = key->AsString();
    const String shown = f->AsString();
    TDataSet* list = f->LookupDataSet;
    if (!list || !list->Active()) return keyText;
    const Variant named = list->Lookup(f->LookupResultField, Variant(shown), f->LookupKeyFields);
    if (!named.IsNull() && !named.IsEmpty() && named.AsString() == keyText) return shown;
    ViewHold hold(list, true);
    if (!LocateLookupText(f, keyText)) return keyText;
    Writable = false;
    return String();
  }
  if (!f || f->FieldKind != fkData || f->IsNull()) return Text;
  const TColumnKindEh kind = Column->ColumnKind();
  if (kind == ckKeyPickList) {
    // The pick-list text of the key when it reads back to it, else the key
    // itself when it is no pick-list text.
    const String key = f->Text();
    const int i = ExactIndex(Column->KeyList(), key);
    if (i >= 0 && i < Column->PickList()->Count() && PickListKey(Column, Column->PickList()->Strings(i)) == key)
      return Column->PickList()->Strings(i);
    if (PickListKey(Column, key) == key) return key;
    Writable = false;
    return String();
  }
  // A check box or a Boolean shown in the program's words: the field's own
  // text, which it reads back. Pictures, check boxes and pick lists show
  // something else than the value (nothing, a box, a rounded number): the
  // value goes, as for a plain column.
  if (f->DataType() == ftBoolean) return f->AsString();
  switch (f->DataType()) {
    case ftFloat: return ShortestFloatText(f->AsFloat());
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftMemo:
    case ftWideMemo:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return f->AsString();
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      // An amount the money field would refuse when it is read back (one
      // another program stored past what the database holds exactly).
      const String amount = f->AsString();
      Currency value;
      if (!TryStrToCurr(amount, value) || !dbtext::MoneyStoredExactly(value)) Writable = false;
      return Writable ? amount : String();
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob:
      // Bytes the text cannot hold; the shown "(BLOB)" would read back as
      // nothing.
      Writable = false;
      return String();
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      // A stored text that is no date goes as it is; a date in the text
      // no regional format changes (year first, 24-hour time, seconds and
      // milliseconds kept), which the import reads before any other.
      auto* d = static_cast<TDateTimeField*>(f);
      if (const String* stored = d->StoredText()) return *stored;
      return dbtext::FormatDateTimeText(f->AsDateTime());
    }
    default: return Text;
  }
}

void TDBGridEhExportAsText::EmitDataRow(TColumnsEhList& Columns) {
  SeparateRow();
  FFirstCell = true;
  ++FRowNo;
  TDBGridEhExport::EmitDataRow(Columns);
  EndRow();
}

void TDBGridEhExportAsText::EmitDataCell(TColumnEh* Column, const String& Text) {
  SeparateCell();
  // No value is an empty cell; an empty text is two double quotes.
  TField* stored = StoredField(Column);
  if (stored && stored->IsNull()) return;
  bool writable = true;
  const String text = DataCellText(Column, Text, writable);
  // Bytes that are no text (another encoding, a zero character) would make
  // the import refuse the whole text.
  if (writable && FirstNonText(text) != String::npos) writable = false;
  if (!writable) {
    FRefused.push_back("第 " + IntToStr(FRowNo) + " 行（" + Column->Title()->Caption() + "）");
    return;
  }
  // A stored text of a date column goes between double quotes: read back,
  // it is that text, not a date typed wrong.
  auto* date = dynamic_cast<TDateTimeField*>(stored);
  if (date && date->StoredText()) Write(QuotedCell(dbtext::SpreadsheetCellText(text)));
  else Write(text.empty() ? String("\"\"") : CellText(text));
}


void TDBGridEhExportAsCSV::SeparateCell() {
  if (FFirstCell) FFirstCell = false;
  else Write(String(1, FSeparator));
}

String TDBGridEhExportAsCSV::CellText(const String& Text) const {
  return QuotedCell(dbtext::SpreadsheetCellText(Text));
}

void TDBGridEhExportAsCSV::EmitTitleRow(TColumnsEhList& Columns) {
  SeparateRow();
  for (int i = 0; i < Columns.Count(); ++i) {
    Write(CellText(Columns.Items(i)->Title()->Caption()));
    if (i < Columns.Count() - 1) Write(String(1, FSeparator));
  }
}

// ===========================================================================
// Rich Text.

QUILLA_IMPLEMENT_CLASS(TDBGridEhExportAsRTF)

void TDBGridEhExportAsRTF::ExportStream(TStream* Stream, bool IsExportAll) {
  FColors = std::make_unique<TStringList>();
  FFonts = std::make_unique<TStringList>();
  struct Free {
    TDBGridEhExportAsRTF* e;
    ~Free() {
      e->FColors.reset();
      e->FFonts.reset();
    }
  } free{this};
  for (TColor c : {clBlack, clWhite, clBtnFace}) ColorNumber(c);
  // The body first, so that the tables know every colour and font in it.
  TMemoryStreamEh body;
  body.HalfGrowStep = 32768;
  TDBGridEhExport::ExportStream(&body, IsExportAll);
  FStream = Stream;
  // Text is Chinese: readers are told the code page, fonts their charset,
  // and every character beyond ASCII goes as a Unicode escape.
  Write("{\\rtf1\\ansi\\ansicpg936\r\n{\\colortbl");
  for (int i = 0; i < FColors->Count(); ++i) {
    const COLORREF rgb = static_cast<COLORREF>(reinterpret_cast<std::intptr_t>(FColors->Objects(i)));
    Write("\\red" + IntToStr(GetRValue(rgb)) + "\\green" + IntToStr(GetGValue(rgb)) + "\\blue" +
          IntToStr(GetBValue(rgb)) + ";");
  }
  Write("}\r\n{\\fonttbl");
  for (int i = 0; i < FFonts->Count(); ++i) Write("\\f" + IntToStr(i) + "\\fnil\\fcharset134 " + RtfText(FFonts->Strings(i)) + ";");
  Write("}\r\n");
  if (body.Size() > 0) Stream->WriteBuffer(body.Memory(), static_cast<int>(body.Size()));
}

String RtfText(const String& Text) {
  String out;
  for (size_t at = 0; at < Text.size();) {
    long cp = 0;
    const size_t n = Utf8Decode(Text, at, cp);
    if (cp >= 0 && cp < 0x80) {
      const char ch = static_cast<char>(cp);
      if (ch == '\r' || ch == '\n') {
        // A line break of the cell (CR LF, CR or LF) stays one in the cell.
        if (ch == '\r' && at + 1 < Text.size() && Text[at + 1] == '\n') ++at;
        out += "\\line ";
      } else if (ch == '\t') {
        out += "\\tab ";
      } else if (cp < 0x20 || cp == 0x7F) {
        // Other control characters go as the byte's escape, never raw.
        out += Format("\\'%.2x", static_cast<int>(cp));
      } else {
        if (ch == '\\' || ch == '{' || ch == '}') out += '\\';
        out += ch;
      }
    } else {
      // \uN takes a signed 16-bit number (a pair of them beyond the basic
      // plane); the GBK bytes follow for readers without Unicode.
      const String ch = cp < 0 ? String("?") : Text.substr(at, n);
      const std::string fallback = Utf8ToGbk(ch);
      std::vector<long> units;
      if (cp < 0) units.push_back('?');
      else if (cp < 0x10000) units.push_back(cp);
      else units = {0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF)};
      for (size_t u = 0; u < units.size(); ++u) {
        // The fallback stands once, after the last unit.
        const size_t skip = u + 1 < units.size() ? 0 : fallback.size();
        out += "\\uc" + IntToStr(static_cast<int>(skip)) + "\\u" +
               IntToStr(static_cast<int>(static_cast<std::int16_t>(units[u])));
      }
      for (unsigned char b : fallback) out += Format("\\'%.2x", static_cast<int>(b));
    }
    at += n;
  }
  return out;
}

int TDBGridEhExportAsRTF::ColorNumber(TColor Color) {
  const COLORREF rgb = ColorToRGB(Color);
  const String key = Format("%3d%3d%3d", static_cast<int>(GetRValue(rgb)), static_cast<int>(GetGValue(rgb)),
                            static_cast<int>(GetBValue(rgb)));
  int i = FColors->IndexOf(key);
  if (i < 0) i = FColors->AddObject(key, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(rgb)));
  return i;
}

int TDBGridEhExportAsRTF::FontNumber(const String& Name) {
  const int i = FFonts->IndexOf(Name);
  return i >= 0 ? i : FFonts->Add(Name);
}

void TDBGridEhExportAsRTF::WriteRow(TColumnsEhList& Columns, std::vector<Cell>& Cells) {
  int ppi = 96;
  if (DBGrid->HandleAllocated()) {
    HDC dc = GetDC(DBGrid->Handle());
    ppi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(DBGrid->Handle(), dc);
  }
  const int spacing = DBGrid->Flat() ? 12 : 24;
  Write("\\trowd\\trgaph40\r\n");
  int right = 0;
  for (int i = 0; i < Columns.Count(); ++i) {
    const char* sides[] = {"l", "t", "b", "r"};
    for (int b = 0; b < 4; ++b)
      if (Cells[static_cast<size_t>(i)].Borders[b]) Write(String("\\clbrdr") + sides[b] + "\\brdrs\\brdrcf0\r\n");
    right += static_cast<int>(Columns.Items(i)->Width() * 1440 / std::max(1, ppi));
    Write("\\clshdng10000\\clcfpat" + IntToStr(ColorNumber(Cells[static_cast<size_t>(i)].Background)) + "\\cellx" +
          IntToStr(right) + "\r\n");
  }
  Write("{\\trrh0\r\n");
  for (Cell& c : Cells) {
    const char* align = c.Alignment == taRightJustify ? "\\qr" : c.Alignment == taCenter ? "\\qc" : "\\ql";
    String styled = "\\fs" + IntToStr(c.Font->Size() * 2);
    const TFontStyles st = c.Font->Style();
    if (st.Contains(fsBold)) styled += "\\b";
    if (st.Contains(fsItalic)) styled += "\\i";
    if (st.Contains(fsStrikeOut)) styled += "\\strike";
    if (st.Contains(fsUnderline)) styled += "\\ul";
    styled += "\\f" + IntToStr(FontNumber(c.Font->Name())) + "\\cf" + IntToStr(ColorNumber(c.Font->Color())) +
              "\\cb" + IntToStr(ColorNumber(c.Background)) + " ";
    styled += RtfText(c.Text);
    const int sp = c.Spacing == -1 ? spacing : c.Spacing;
    const String spaced = sp < 0 ? String() : "\\sb" + IntToStr(sp) + "\\sa" + IntToStr(sp);
    Write(String("\\pard\\intbl{") + align + spaced + styled + "\\cell}\r\n");
  }
  Write("\\pard\\intbl\\row}\r\n");
}

void TDBGridEhExportAsRTF::EmitTitleRow(TColumnsEhList& Columns) {
  if (DBGrid->UseMultiTitle() && DBGrid->TitleLevelCount() > 1) {
    EmitMultiTitleRows(Columns);
    return;
  }
  std::vector<Cell> cells(static_cast<size_t>(Columns.Count()));
  for (int i = 0; i < Columns.Count(); ++i) {
    TColumnTitleEh* t = Columns.Items(i)->Title();
    Cell& c = cells[static_cast<size_t>(i)];
    c.Text = t->Caption();
    c.Font = std::make_unique<TFont>();
    c.Font->Assign(t->Font());
    c.Background = t->Color();
    c.Alignment = t->Alignment();
  }
  WriteRow(Columns, cells);
}

// The grid's title bands as table rows, top first. A group caption spans
// the neighbouring columns whose captions start with the same parts, a
// column with fewer parts than the deepest one has its own caption span
// down to the bottom band; the cells a span covers print empty and the
// borders inside it are left out.
void TDBGridEhExportAsRTF::EmitMultiTitleRows(TColumnsEhList& Columns) {
  const int levels = DBGrid->TitleLevelCount();
  const int count = Columns.Count();
  std::vector<std::vector<String>> parts;
  for (int i = 0; i < count; ++i) parts.push_back(DBGrid->TitleParts(Columns.Items(i)->Index()));
  auto depth = [&](int Col) { return static_cast<int>(parts[static_cast<size_t>(Col)].size()); };
  // The band Row of column Col: the row where its node starts, that node's
  // leading parts (a group) or the whole caption (the column's own).
  auto startRow = [&](int Col, int Row) { return std::min(Row, depth(Col) - 1); };
  auto leaf = [&](int Col, int Row) { return startRow(Col, Row) == depth(Col) - 1; };
  auto sameGroup = [&](int A, int B, int Row) {
    if (leaf(A, Row) || leaf(B, Row)) return false;
    for (int k = 0; k <= Row; ++k)
      if (parts[static_cast<size_t>(A)][static_cast<size_t>(k)] != parts[static_cast<size_t>(B)][static_cast<size_t>(k)])
        return false;
    return true;
  };
  int ppi = 96;
  if (DBGrid->HandleAllocated()) {
    HDC dc = GetDC(DBGrid->Handle());
    ppi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(DBGrid->Handle(), dc);
  }
  const int spacing = std::abs(static_cast<int>(DBGrid->VTitleMargin() / 2.0 / std::max(1, ppi) * 1440 - 20));
  for (int row = 0; row < levels; ++row) {
    std::vector<Cell> cells(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      Cell& c = cells[static_cast<size_t>(i)];
      c.Font = std::make_unique<TFont>();
      c.Alignment = taCenter;
      const int start = startRow(i, row);
      const bool own = leaf(i, row);
      // The span of this cell's node: its rows and its columns.
      const int bottom = own ? levels - 1 : row;
      int first = i, last = i;
      while (first > 0 && sameGroup(first - 1, i, row)) --first;
      while (last + 1 < count && sameGroup(last + 1, i, row)) ++last;
      TColumnTitleEh* t = Columns.Items(i)->Title();
      if (own) {
        c.Font->Assign(t->Font());
        c.Background = t->Color();
      } else {
        c.Font->Assign(DBGrid->TitleFont());
        c.Background = DBGrid->FixedColor();
      }
      const bool writes = i == first && row == start;
      if (writes) {
        c.Text = parts[static_cast<size_t>(i)][static_cast<size_t>(start)];
        c.Spacing = spacing;
      } else {
        c.Spacing = -2;
      }
      c.Borders[0] = i == first;
      c.Borders[1] = row == start;
      c.Borders[2] = row == bottom;
      c.Borders[3] = i == last;
    }
    WriteRow(Columns, cells);
  }
}

void TDBGridEhExportAsRTF::EmitDataRow(TColumnsEhList& Columns) {
  std::vector<Cell> cells(static_cast<size_t>(Columns.Count()));
  for (int i = 0; i < Columns.Count(); ++i) {
    TColumnEh* col = Columns.Items(i);
    Cell& c = cells[static_cast<size_t>(i)];
    c.Text = col->GetDisplayedText();
    c.Font = std::make_unique<TFont>();
    c.Font->Assign(col->Font());
    c.Background = col->Color();
    c.Alignment = col->Alignment();
    if (DBGrid->OnGetCellParams) DBGrid->OnGetCellParams(DBGrid, col, c.Font.get(), c.Background, TGridDrawState());
  }
  WriteRow(Columns, cells);
}

void TDBGridEhExportAsRTF::EmitFooterRow(TColumnsEhList& Columns, int FooterNo) {
  std::vector<Cell> cells(static_cast<size_t>(Columns.Count()));
  for (int i = 0; i < Columns.Count(); ++i) {
    Cell& c = cells[static_cast<size_t>(i)];
    c.Font = std::make_unique<TFont>();
    c.Text = FooterCell(Columns, FooterNo, i, *c.Font, c.Background, c.Alignment);
  }
  WriteRow(Columns, cells);
}

// ===========================================================================
// The binary format.

namespace {

// The field a cell's value is kept in: a lookup column's key field.
TField* ValueField(TColumnEh* Column) {
  TField* f = Column ? Column->Field() : nullptr;
  if (f && f->FieldKind == fkLookup) f = f->KeyFields.empty() ? nullptr : f->DataSet()->FindField(f->KeyFields);
  return f;
}

template <class T>
String Bytes(const T& Value) {
  return String(reinterpret_cast<const char*>(&Value), sizeof Value);
}

[[noreturn]] void VcldbifError() {
  throw Exception(String("TDBGridEhImportAsVCLDBIF.ReadPrefix: ") + "Invalid VCLDBIF format");
}

}  // namespace

void TDBGridEhExportAsVCLDBIF::EmitPrefix() {
  Write("VCLDBIF");
  Write(String(1, '\x01'));
  Write(Bytes(static_cast<std::int32_t>(FColumns->Count())));
  for (int i = 0; i < FColumns->Count(); ++i) {
    Write(String(1, FColumns->Items(i)->Visible() ? '\x01' : '\x00'));
    Write(String(1, '\0'));
  }
}

void TDBGridEhExportAsVCLDBIF::EmitSuffix() { Write(String(1, '\0')); }

void TDBGridEhExportAsVCLDBIF::EmitDataCell(TColumnEh* Column, const String& /*Text*/) {
  TField* f = ValueField(Column);
  if (!f) {
    Write(String(1, '\x01'));
    return;
  }
  if (f->IsNull()) {
    Write(String(1, '\x02'));
    return;
  }
  auto text = [&](char Type, const String& Value) {
    Write(String(1, Type) + Bytes(static_cast<std::int32_t>(Value.size())) + Value);
  };
  // A stored text of a date column that is no date has no date number.
  if (auto* date = dynamic_cast<TDateTimeField*>(f); date && date->StoredText()) {
    text('\x05', *date->StoredText());
    return;
  }
  switch (f->DataType()) {
    case ftString:
    case ftBoolean:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftLargeint:
    case ftOraClob:
    case ftGuid: text('\x05', f->AsString()); break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: Write(String(1, '\x03') + Bytes(static_cast<std::int32_t>(f->AsInteger()))); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftFMTBcd: Write(String(1, '\x04') + Bytes(static_cast<double>(f->AsFloat()))); break;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftWideString:
    case ftOraBlob: text('\x06', f->AsString()); break;
    default: Write(String(1, '\x01')); break;
  }
}

long long TDBGridEhImportAsVCLDBIF::Remaining() {
  return std::max<long long>(0, FStream->Size() - FStream->Position());
}

void TDBGridEhImportAsVCLDBIF::ReadExactly(void* Buffer, int Count) {
  if (Count > 0 && FStream->Read(Buffer, Count) != Count) VcldbifError();
}

void TDBGridEhImportAsVCLDBIF::ReadPrefix() {
  char header[12] = {};
  if (FStream->Read(header, 12) != 12 || std::memcmp(header, "VCLDBIF", 7) != 0) VcldbifError();
  std::int32_t n = 0;
  std::memcpy(&n, header + 8, 4);
  // The data comes from outside (the clipboard, a file): a count that no
  // row can have, or more descriptors than bytes left, is refused before
  // anything is looped over. Without columns a row would read nothing and
  // the rows would never end.
  if (n <= 0 || n > Remaining() / 2) VcldbifError();
  FColumnCount = static_cast<int>(n);
  // The descriptors: a visibility byte and a name; columns are matched by
  // position, so both are only read over.
  for (int i = 0; i < FColumnCount; ++i) {
    char b = 0;
    ReadExactly(&b, 1);
    do ReadExactly(&b, 1);
    while (b != 0);
  }
  ReadNextValue();
}

void TDBGridEhImportAsVCLDBIF::ReadNextValue() {
  if (FEndOfData) return;
  unsigned char type = 0;
  ReadExactly(&type, 1);
  FValue = Variant();
  switch (type) {
    case 0: FEndOfData = true; break;
    case 2: FValue = Null(); break;
    case 3: {
      std::int32_t v = 0;
      ReadExactly(&v, 4);
      FValue = Variant(static_cast<int>(v));
      break;
    }
    case 4: {
      double v = 0;
      ReadExactly(&v, 8);
      FValue = Variant(v);
      break;
    }
    case 5:
    case 6: {
      std::int32_t length = 0;
      ReadExactly(&length, 4);
      // Checked against the bytes left before anything is allocated.
      if (length < 0 || length > Remaining()) VcldbifError();
      String v(static_cast<size_t>(length), '\0');
      ReadExactly(v.data(), length);
      FValue = Variant(v);
      break;
    }
    default: break;
  }
}

void TDBGridEhImportAsVCLDBIF::LoadRow(TColumnsEhList& Columns) {
  for (int i = 0; i < FColumnCount; ++i) LoadCell(i < Columns.Count() ? Columns.Items(i) : nullptr);
}

void TDBGridEhImportAsVCLDBIF::LoadCell(TColumnEh* Column) {
  if (!FValue.IsEmpty() && Column)
    WriteCell(Column, [&](TField* f) {
      // A text for a date column is the text the column held, date or not.
      if (auto* date = dynamic_cast<TDateTimeField*>(f); date && FValue.IsString()) date->SetStoredText(FValue.RawString());
      else f->SetValue(FValue);
    });
  ReadNextValue();
}

// ===========================================================================
// Imports.

void TDBGridEhImport::ImportFile(const String& FileName, bool IsImportAll) {
  TFileStream file(FileName, fmOpenRead);
  ImportStream(&file, IsImportAll);
}

void TDBGridEhImport::LoadRow(TColumnsEhList& Columns) {
  for (int i = 0; i < Columns.Count(); ++i) LoadCell(Columns.Items(i));
}

template <class F>
void TDBGridEhImport::WriteCell(TColumnEh* Column, F Write) {
  // A memo or picture read back is set whole, as the cell could not.
  if (!Column->CanChangeValue(false, true)) return;
  TField* f = Column->Field();
  if (f && f->FieldKind == fkLookup) f = f->KeyFields.empty() ? nullptr : f->DataSet()->FindField(f->KeyFields);
  if (!f || !f->DataSet()->CanModify()) return;
  TDataSet* ds = f->DataSet();
  ds->Edit();
  if (ds->State() != dsEdit && ds->State() != dsInsert) return;
  try {
    Write(f);
  } catch (Exception& e) {
    FCellRefused = true;
    AskToGoOn(e.Message);
  }
}

void TDBGridEhImport::AskToGoOn(const String& Message) {
  if (FIgnoreAll) return;
  const String where = RowPlace();
  const int answer = MessageDlg("导入时出错：\n" + (where.empty() ? "" : where + "：") + Message +
                                    "\n\n跳过这个错误，继续导入吗？（“全部”：以后的错误都跳过，不再询问）",
                                mtError, TMsgDlgButtons{mbYes, mbNo, mbAll});
  StopIfLost();
  if (answer == mrNo) {
    FStopped = true;
    Abort();
  }
  if (answer == mrAll) FIgnoreAll = true;
}

void TDBGridEhImport::GridColumnRemoved(TCustomDBGridEh*, const TCollectionItem*) { FLost = true; }

void TDBGridEhImport::StopIfLost() {
  if (!FLost) return;
  FStopped = true;
  Abort();
}

// "第 12 行": the row or line N as the user is told of it.
static String LinePlace(int N) { return "第 " + IntToStr(N) + " 行"; }

String TDBGridEhImport::RowPlace() const { return LinePlace(FRowsDone + 1); }

String TDBGridEhImportAsText::RowPlace() const { return LinePlace(FRowLine); }

void TDBGridEhImport::RefuseRow(const String& Message) {
  FRowRefused = true;
  AskToGoOn(Message);
}

bool TDBGridEhImport::PostRow() {
  TDataSet* ds = DBGrid->DataSet();
  const bool partly = FCellRefused;
  FCellRefused = false;
  if (FRowRefused) {
    FRowRefused = false;
    ++FRowsRefused;
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
    return false;
  }
  if (ds->State() != dsEdit && ds->State() != dsInsert) {
    if (partly) ++FRowsPartly;
    return true;
  }
  try {
    ds->Post();
    ++FRowsKept;
    if (partly) ++FRowsPartly;
    return true;
  } catch (Exception& e) {
    // The record the table refused is taken back whole: a new one goes, one
    // written over keeps what it held.
    ds->Cancel();
    ++FRowsRefused;
    AskToGoOn(e.Message);
    return false;
  }
}

int TDBGridEhImport::PercentRead() const {
  const long long size = FStream ? FStream->Size() : 0;
  return size > 0 ? static_cast<int>(FStream->Position() * 100 / size) : 100;
}

void TDBGridEhImport::RowDone() {
  const bool goOn = !FProgress || FProgress->StepDone(++FRowsDone);
  StopIfLost();
  if (!goOn) Abort();
}

void TDBGridEhImport::ImportStream(TStream* Stream, bool IsImportAll) {
  FStream = Stream;
  if (!DBGrid || !DBGrid->DataSet() || !DBGrid->DataSet()->Active()) return;
  // The import reads the grid, its columns and the dataset between the
  // questions and the progress window's turns, which let anything else
  // run: it is told when any of them goes.
  FLost = false;
  auto lost = [this] { FLost = true; };
  TComponentRef<TCustomDBGridEh> grid(lost);
  TComponentRef<TDataSet> ds(lost);
  grid = DBGrid;
  ds = DBGrid->DataSet();
  DBGrid->AddColumnsWatcher(this);
  struct Unwatch {
    TComponentRef<TCustomDBGridEh>& g;
    TDBGridEhImport* self;
    ~Unwatch() {
      if (g) g->RemoveColumnsWatcher(self);
      else self->DBGrid = nullptr;
    }
  } unwatch{grid, this};
  // The rows go to the database together: one wait for the disk instead of
  // one a row, and a cancelled import is undone whole.
  const bool unit = ds->BeginWrites();
  auto progress = std::make_unique<TTaskProgress>("导入", [this](int Done) {
    return "正在导入：第 " + IntToStr(Done) + " 行（" + IntToStr(PercentRead()) + "%）";
  });
  progress->SetUpdateGap(std::chrono::milliseconds(50));
  FProgress = progress.get();
  FRowsDone = 0;
  FRowsKept = 0;
  FStopped = false;
  FRowRefused = false;
  FCellRefused = false;
  FRowsRefused = 0;
  FRowsPartly = 0;
  try {
    ImportRows(IsImportAll);
  } catch (...) {
    FProgress = nullptr;
    const bool cancelled = progress->Cancelled();
    // No record is left half-entered, whatever ended the import.
    try {
      if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
    } catch (Exception&) {
    }
    // With the unit the table goes back as it was; without it the rows
    // stored so far stay, and are counted.
    bool undone = false;
    if (unit && ds) {
      try {
        ds->EndWrites(false);
        undone = true;
      } catch (Exception&) {
      }
    }
    const String outcome = undone ? String("数据没有改变。") : "已导入的 " + IntToStr(FRowsKept) + " 行保留。";
    progress.reset();
    if (cancelled || FStopped) {
      Application->MessageBox((cancelled ? "已取消导入，" : "已停止导入，") + outcome, "提示",
                              MB_OK | MB_ICONINFORMATION);
      return;
    }
    // The error, in the words of whoever raised it, and what became of the
    // table; a silent one (Abort) stays silent.
    try {
      throw;
    } catch (EAbort&) {
      throw;
    } catch (Exception& e) {
      throw Exception("导入没有完成（" + RowPlace() + "）：" + e.Message + "\n" + outcome);
    }
  }
  FProgress = nullptr;
  if (unit) ds->EndWrites(true);
  progress.reset();
  // The rows passed over are counted, also those the user was not asked
  // about after 全部.
  if (FRowsRefused > 0 || FRowsPartly > 0) {
    String told = "导入完成。";
    if (FRowsRefused > 0) told += "有 " + IntToStr(FRowsRefused) + " 行出错，没有导入。";
    if (FRowsPartly > 0) told += "有 " + IntToStr(FRowsPartly) + " 行导入了，但其中有的值出错，没有导入。";
    Application->MessageBox(told, "提示", MB_OK | MB_ICONINFORMATION);
  }
}

void TDBGridEhImport::ImportRows(bool IsImportAll) {
  FEndOfData = false;
  FIgnoreAll = false;
  TCustomDBGridEh* g = DBGrid;
  TDataSet* ds = g->DataSet();
  if (IsImportAll) {
    g->Selection()->Clear();
    ds->First();
    for (int i = 0; i < g->Columns()->Count(); ++i)
      if (g->Columns()->Items(i)->Visible()) {
        g->SetSelectedIndex(i);
        break;
      }
  }
  bool appending = ds->Eof();
  const bool inserting = ds->State() == dsInsert;
  bool added = inserting;
  ViewHold hold(ds, !inserting);
  TColumnsEhList columns;
  FColumns = &columns;
  struct Forget {
    TColumnsEhList*& c;
    ~Forget() { c = nullptr; }
  } forget{FColumns};
  auto insertLoop = [&] {
    while (!FEndOfData) {
      if (appending) ds->Append();
      else ds->Insert();
      LoadRow(columns);
      // A row refused leaves the record it was inserted before current.
      if (PostRow() && !appending) ds->Next();
      RowDone();
    }
  };
  const TDBGridEhSelectionType kind = IsImportAll ? gstNon : g->Selection()->SelectionType();
  switch (kind) {
    case gstNon:
      VisibleColumns(g, columns, std::max(0, g->SelectedIndex()));
      ReadPrefix();
      if (inserting) {
        insertLoop();
        break;
      }
      hold.Restore();
      while (!ds->Eof() && !FEndOfData) {
        LoadRow(columns);
        PostRow();
        ds->Next();
        RowDone();
      }
      if (!FEndOfData && g->AllowedOperations.Contains(alopAppendEh)) {
        // The rows left over become new records at the end.
        appending = added = true;
        insertLoop();
      }
      break;
    case gstRecordBookmarks: {
      VisibleColumns(g, columns);
      ReadPrefix();
      if (inserting) {
        insertLoop();
        break;
      }
      TBookmarkListEh* rows = g->SelectedRows();
      std::vector<TBookmark> marks;
      for (int i = 0; i < rows->Count(); ++i) marks.push_back(rows->Items(i));
      for (const TBookmark& b : marks) {
        ds->GotoBookmark(b);
        LoadRow(columns);
        PostRow();
        RowDone();
      }
      break;
    }
    case gstRectangle:
      ColumnsOfKind(g, kind, columns);
      ReadPrefix();
      if (inserting) insertLoop();
      else WalkRectangle(g, [&] {
        LoadRow(columns);
        PostRow();
        RowDone();
      });
      break;
    default:
      ColumnsOfKind(g, kind, columns);
      ReadPrefix();
      if (inserting) insertLoop();
      else WalkAll(ds, [&] {
        LoadRow(columns);
        PostRow();
        RowDone();
      });
      break;
  }
  if (added) hold.Forget();
  else hold.Restore();
  FinishInput();
}

// The import's refusal of its data: where and what, in the user's words.
static String RefusalText(int Line, const String& What) {
  return "无法导入：" + LinePlace(Line) + What + "。没有导入任何数据。";
}

static const char* const LoneCarriageReturn = "有单独的回车符（后面没有换行符），文本格式不对；单元格中的换行须放在双引号中";

// UTF-16 text after its byte-order mark, as UTF-8 (with the UTF-8 mark, so
// that it stays no part of the first cell); refused, naming the line, when it
// is no UTF-16.
static String Utf16Text(const String& Data, bool BigEndian) {
  String text = "\xEF\xBB\xBF";
  size_t end = Data.size();
  // The zero byte a clipboard puts after the text.
  if (end % 2 == 1 && Data[end - 1] == '\0') --end;
  int line = 1;
  auto refuse = [&](const char* What) {
    throw Exception(RefusalText(line, What));
  };
  if (end % 2 == 1) refuse("不是完整的 UTF-16 文本（最后一个字符缺一个字节）");
  auto unit = [&](size_t At) {
    const auto a = static_cast<unsigned char>(Data[At]), b = static_cast<unsigned char>(Data[At + 1]);
    return BigEndian ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
  };
  for (size_t at = 2; at < end; at += 2) {
    char32_t cp = unit(at);
    if (cp >= 0xD800 && cp <= 0xDBFF && at + 3 < end && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      refuse("不是有效的 UTF-16 文本（有不成对的代理字符）");
    }
    // The zero character a clipboard puts after the text.
    if (cp == 0 && at + 2 >= end) break;
    text += Utf8Encode(cp);
    if (cp == '\n') ++line;
  }
  return text;
}

void TDBGridEhImportAsText::ImportStream(TStream* Stream, bool IsImportAll) {
  FLastState = 0;
  FCellText.clear();
  // The data is read whole and checked before anything is written: text
  // that is not UTF-8 (another encoding, a cut character, a zero byte)
  // would be stored as broken bytes.
  const long long from = Stream->Position();
  FData.assign(static_cast<size_t>(std::max<long long>(0, Stream->Size() - from)), '\0');
  size_t got = 0;
  while (got < FData.size()) {
    const int n = Stream->Read(FData.data() + got, static_cast<int>(std::min<size_t>(FData.size() - got, 1 << 20)));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  FData.resize(got);
  // UTF-16 with its byte-order mark (a spreadsheet's "Unicode text") is
  // read in the byte order the mark says.
  const bool little = FData.compare(0, 2, "\xFF\xFE") == 0, big = FData.compare(0, 2, "\xFE\xFF") == 0;
  if (little || big) FData = Utf16Text(FData, big);
  // A zero byte at the end (the terminator of clipboard text) is not part
  // of the data. A file written by the text export has no terminator and
  // keeps its last character.
  if (!FData.empty() && FData.back() == '\0') FData.pop_back();
  // A byte-order mark is no part of the first cell.
  FAt = FData.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (const size_t bad = FirstNonText(FData, FAt); bad != String::npos)
    Refuse(bad, FData[bad] == '\0' ? "有空字符（零字节），不是文本"
                                   : "不是 UTF-8 编码的文本（可能是 GBK 等其他编码，请另存为 UTF-8 或 Unicode 文本）");
  CheckLineEnds();
  FRowLine = 1;
  FLinesBefore = 0;
  FLinesCountedTo = FAt;
  TDBGridEhImport::ImportStream(Stream, IsImportAll);
}

int TDBGridEhImportAsText::LineAt(size_t At) const {
  return static_cast<int>(
             std::count(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(std::min(At, FData.size())), '\n')) +
         1;
}

void TDBGridEhImportAsText::Refuse(size_t At, const String& What) const {
  throw Exception(RefusalText(LineAt(At), What));
}


void TDBGridEhImportAsText::CheckLineEnds() const {
  bool cellStart = true, lineStart = true;
  for (size_t at = FAt; at < FData.size();) {
    const char c = FData[at];
    // A footer row's mark comes before its first cell.
    if (lineStart && c == FooterRowMark) {
      lineStart = false;
      ++at;
      continue;
    }
    lineStart = false;
    if (cellStart && c == '"') {
      // A quoted cell (as ReadQuotedCellText reads it) holds line breaks of
      // any kind; an unclosed one is read as plain text up to the tab or
      // line end (and its row refused).
      const size_t end = ClosingQuote(at);
      cellStart = false;
      if (end != String::npos) {
        at = end + 1;
        continue;
      }
    }
    if (c == '\r' && (at + 1 >= FData.size() || FData[at + 1] != '\n'))
      Refuse(at, LoneCarriageReturn);
    cellStart = c == '\t' || c == '\n' || c == '\r';
    lineStart = c == '\n' || c == '\r';
    at += c == '\r' ? 2 : 1;
  }
}

bool TDBGridEhImportAsText::ReadChar() {
  if (FAt >= FData.size()) return false;
  FLastChar = FData[FAt++];
  return true;
}

void TDBGridEhImportAsText::CheckState() {
  FPriorState = FLastState;
  if (!ReadChar()) {
    FEndOfData = true;
    FLastState = 3;
    return;
  }
  if (FLastChar == '\t') {
    FLastState = 1;
  } else if (FLastChar == '\n') {
    // Line ends of LF alone, as other programs write them.
    FLastState = 2;
  } else if (FLastChar == '\r') {
    // CheckLineEnds refused a lone one before anything was written.
    if (!ReadChar() || FLastChar != '\n') Refuse(FAt - 1, LoneCarriageReturn);
    FLastState = 2;
  } else {
    FLastState = 0;
  }
}

void TDBGridEhImportAsText::ReadCellText() {
  FCellQuoted = FLastChar == '"' && ReadQuotedCellText();
  if (!FCellQuoted) FCellText = String(1, FLastChar);
  // Anything after a closing quote up to the next tab or line end belongs
  // to the cell too.
  for (;;) {
    CheckState();
    if (FLastState != 0) break;
    FCellText += FLastChar;
  }
  if (FLastState == 1) CheckState();
}

// After an opening double quote: the text up to the closing one, a doubled
// double quote read as one. Without a closing quote the cell is plain text
// that begins with a double quote.
bool TDBGridEhImportAsText::ReadQuotedCellText() {
  const size_t end = ClosingQuote(FAt - 1);
  if (end == String::npos) {
    FUnclosedQuote = true;
    return false;
  }
  String text;
  for (size_t at = FAt; at < end; ++at) {
    text += FData[at];
    // A doubled double quote stands for one.
    if (FData[at] == '"') ++at;
  }
  FCellText = std::move(text);
  FAt = end + 1;
  return true;
}

static bool IsCellEnd(const String& Data, size_t At) {
  return At >= Data.size() || Data[At] == '\t' || Data[At] == '\r' || Data[At] == '\n';
}

size_t TDBGridEhImportAsText::ClosingQuote(size_t Open) const {
  bool lineBreak = false;
  for (size_t at = Open + 1; at < FData.size(); ++at) {
    const char c = FData[at];
    if (c == '"') {
      if (at + 1 < FData.size() && FData[at + 1] == '"') {
        ++at;
        continue;
      }
      // The first double quote not doubled is the only one that can close
      // the cell.
      if (IsCellEnd(FData, at + 1)) return ClosesOutOfStep(at) ? String::npos : at;
      return lineBreak ? String::npos : at;
    }
    lineBreak = lineBreak || c == '\r' || c == '\n';
  }
  return String::npos;
}

bool TDBGridEhImportAsText::ClosesOutOfStep(size_t Close) const {
  // Every double quote after a true closing one opens a later quoted cell
  // (at a cell's start), stands doubled in one or lies inside a cell's
  // text. One that ends a cell in the middle of its text can only close a
  // cell opened after Close: Close is then the opening quote of a cell
  // that begins with a tab or a line break, not the end of this one.
  const size_t next = FData.find('"', Close + 1);
  if (next == String::npos) return false;
  const char before = FData[next - 1];
  const bool cellStart = before == '\t' || before == '\n' || before == '\r' ||
                         (before == FooterRowMark && (next < 2 || FData[next - 2] == '\n'));
  if (cellStart) return false;
  size_t end = next;
  while (end < FData.size() && FData[end] == '"') ++end;
  return (end - next) % 2 == 1 && IsCellEnd(FData, end);
}

std::vector<TDBGridEhImportAsText::Cell> TDBGridEhImportAsText::ReadRowCells() {
  std::vector<Cell> cells;
  if (FLastState == 3) return cells;
  // An empty line is one empty cell: no value (a NULL in a grid of one
  // column).
  if (FLastState == 2) {
    cells.emplace_back();
    CheckState();
    return cells;
  }
  // A cell written after an apostrophe so that no spreadsheet runs it is
  // the text it was.
  if (FLastState == 0) {
    ReadCellText();
    cells.push_back({dbtext::CellFromSpreadsheetText(FCellText), FCellQuoted});
  }
  while (FLastState != 2 && FLastState != 3) {
    if (FLastState == 1) {
      cells.emplace_back();
      CheckState();
    } else {
      ReadCellText();
      cells.push_back({dbtext::CellFromSpreadsheetText(FCellText), FCellQuoted});
    }
  }
  // A tab right before the line end leaves one more cell, empty: the value
  // of the row's last column is none.
  if (!cells.empty() && FPriorState == 1) cells.emplace_back();
  CheckState();
  return cells;
}

void TDBGridEhImportAsText::GoBack(const Place& P) {
  FAt = P.At;
  FLastChar = P.LastChar;
  FLastState = P.LastState;
  FPriorState = P.PriorState;
  FEndOfData = false;
}

void TDBGridEhImportAsText::ReadPrefix() {
  CheckState();
  if (FColumns && DBGrid->Options().Contains(dgTitles) && !FEndOfData) {
    const Place start = Here();
    const std::vector<Cell> cells = ReadRowCells();
    bool titles = static_cast<int>(cells.size()) == FColumns->Count();
    for (size_t i = 0; titles && i < cells.size(); ++i)
      titles = cells[i].Text == FColumns->Items(static_cast<int>(i))->Title()->Caption();
    if (!titles) GoBack(start);
  }
  // An export of no records holds its footer rows alone.
  PassFooterRows();
}

void TDBGridEhImportAsText::PassFooterRows() {
  // Only the mark at the very start of a row makes it a footer row; the
  // cells after it are read as any row's, so that a quoted footer text
  // with line breaks is passed whole.
  while (FLastState == 0 && FLastChar == FooterRowMark) {
    CheckState();
    ReadRowCells();
  }
}

void TDBGridEhImportAsText::LoadRow(TColumnsEhList& Columns) {
  PassFooterRows();
  if (FLastState == 3) return;
  // The row begins with the character read last.
  const size_t start = std::max(FLinesCountedTo, FAt > 0 ? FAt - 1 : 0);
  FLinesBefore += static_cast<int>(std::count(FData.begin() + static_cast<std::ptrdiff_t>(FLinesCountedTo),
                                              FData.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
  FLinesCountedTo = start;
  FRowLine = FLinesBefore + 1;
  FUnclosedQuote = false;
  const std::vector<Cell> cells = ReadRowCells();
  if (FUnclosedQuote) {
    // Its cells cannot be told apart as they were meant: the row is read
    // over (to its line end) and nothing of it written.
    RefuseRow("有一个以双引号开头的单元格，引号没有结束");
    PassFooterRows();
    return;
  }
  for (size_t i = 0; i < cells.size() && static_cast<int>(i) < Columns.Count(); ++i) {
    FCellText = cells[i].Text;
    FCellQuoted = cells[i].Quoted;
    LoadCell(Columns.Items(static_cast<int>(i)));
  }
  // Footer rows after the last row leave no row to read: the data ends.
  PassFooterRows();
}

void TDBGridEhImportAsText::LoadCell(TColumnEh* Column) {
  TField* shown = Column->Field();
  if (shown && shown->FieldKind == fkLookup && shown->KeyFields.empty()) return;
  const String text = FCellText;
  // An empty cell without quotes is no value.
  const bool none = text.empty() && !FCellQuoted;
  WriteCell(Column, [&](TField* f) {
    if (none) {
      f->Clear();
      return;
    }
    if (shown && shown->FieldKind == fkLookup) {
      // The record whose text is the cell's wins over one that only begins
      // with it ("Ann" before "Anna"); an empty text begins every one. A
      // text that names no record is the key itself (the export writes a
      // key so when its text names another or none), when the key field
      // takes it; else the key stays.
      if (LocateLookupText(shown, text)) {
        f->SetValue(shown->LookupDataSet->FieldByName(shown->LookupKeyFields)->Value());
      } else if (!text.empty()) {
        try {
          f->SetAsString(text);
        } catch (EConvertError&) {
        } catch (EDatabaseError&) {
        }
      }
      return;
    }
    if (Column->ColumnKind() == ckKeyPickList) {
      // A text of the pick list (case included) stands for its key; any
      // other is a key itself (the export writes a key so when it is no
      // pick-list text).
      f->SetText(PickListKey(Column, text));
      return;
    }
    if (auto* date = dynamic_cast<TDateTimeField*>(f); date && FCellQuoted) {
      // Between double quotes a date column's cell is the text the column
      // held, date or not.
      date->SetStoredText(text);
      return;
    }
    if (f->DataType() == ftFloat && (text == "INF" || text == "-INF")) {
      f->SetAsFloat(text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
      return;
    }
    // An empty text between quotes is one, also in a memo.
    if (text.empty()) f->SetAsVariant(Variant(String()));
    else f->SetAsString(text);
  });
}

// ===========================================================================
// The clipboard.

namespace {

// Hands the stream's bytes to the clipboard for Format; a block not handed
// over is freed.
void PutStreamOnClipboard(UINT Format, TMemoryStream& Stream) {
  const auto size = static_cast<size_t>(Stream.Size());
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) throw Exception("Out of memory");
  try {
    std::memcpy(GlobalLock(block), Stream.Memory(), size);
    GlobalUnlock(block);
    Clipboard()->SetAsHandle(Format, block);
  } catch (...) {
    GlobalFree(block);
    throw;
  }
}

// One export onto the clipboard; the text formats end with a zero byte.
template <class E>
void ExportToClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid, TMemoryStreamEh& Stream, UINT Format, bool Text) {
  Stream.Clear();
  ExportGridToStream<E>(Grid, &Stream, ForWholeGrid);
  const char zero = 0;
  if (Text) Stream.WriteBuffer(&zero, 1);
  PutStreamOnClipboard(Format, Stream);
}

// Closes the clipboard and gives the dataset its controls back, also on an
// error.
struct ClipboardHold {
  explicit ClipboardHold(TDataSet* DataSet) : ds(DataSet) {
    Clipboard()->Open();
    if (ds) ds->DisableControls();
  }
  ~ClipboardHold() {
    Clipboard()->Close();
    if (ds) ds->EnableControls();
  }
  TDataSet* ds;
};

}  // namespace

void GridCopyToClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid) {
  ClipboardHold hold(Grid->DataSet());
  TMemoryStreamEh stream;
  stream.HalfGrowStep = 32768;
  // Text is UTF-8 throughout, on the clipboard too.
  ExportToClipboard<TDBGridEhExportAsText>(Grid, ForWholeGrid, stream, CF_UNICODETEXT, true);
  ExportToClipboard<TDBGridEhExportAsCSV>(Grid, ForWholeGrid, stream, ClipFormatCsv, true);
  ExportToClipboard<TDBGridEhExportAsRTF>(Grid, ForWholeGrid, stream, ClipFormatRtf, true);
  ExportToClipboard<TDBGridEhExportAsVCLDBIF>(Grid, ForWholeGrid, stream, ClipFormatVcldbif, false);
}

void GridPasteFromClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid) {
  ClipboardHold hold(nullptr);
  // The values themselves when a grid copied them.
  if (Clipboard()->HasFormat(ClipFormatVcldbif)) {
    HANDLE block = Clipboard()->GetAsHandle(ClipFormatVcldbif);
    const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes) return;
    TMemoryStreamEh stream;
    stream.WriteBuffer(bytes, static_cast<int>(GlobalSize(block)));
    GlobalUnlock(block);
    stream.SetPosition(0);
    ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(Grid, &stream, ForWholeGrid);
    return;
  }
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  HANDLE block = Clipboard()->GetAsHandle(CF_TEXT);
  if (!block) return;
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return;
  // The text up to its terminating zero, which ends the data.
  const size_t size = GlobalSize(block);
  const size_t length = strnlen(bytes, size);
  TMemoryStreamEh stream;
  stream.WriteBuffer(bytes, static_cast<int>(length));
  GlobalUnlock(block);
  const char zero = 0;
  stream.WriteBuffer(&zero, 1);
  stream.SetPosition(0);
  ImportGridFromStream<TDBGridEhImportAsText>(Grid, &stream, ForWholeGrid);
}

void GridCutToClipboard(TCustomDBGridEh* Grid, bool ForWholeGrid) {
  GridCopyToClipboard(Grid, ForWholeGrid);
  GridDeleteSelection(Grid, ForWholeGrid);
}

namespace {

// Clears the cells of the columns in the current record; the record stays
// in edit state (the move to the next one posts it).
void ClearSelectedCells(TColumnsEhList& Columns) {
  for (int i = 0; i < Columns.Count(); ++i) {
    TColumnEh* c = Columns.Items(i);
    if (!c->CanEditValue(false)) continue;
    TField* f = c->Field();
    if (f && f->FieldKind == fkLookup) f = f->KeyFields.empty() ? nullptr : f->DataSet()->FindField(f->KeyFields);
    if (!f || !f->DataSet()->CanModify()) continue;
    TDataSet* ds = f->DataSet();
    ds->Edit();
    if (ds->State() == dsEdit || ds->State() == dsInsert) f->Clear();
  }
}

}  // namespace

void GridDeleteSelection(TCustomDBGridEh* Grid, bool ForWholeGrid) {
  const TDBGridEhSelectionType kind = ForWholeGrid ? gstAll : Grid->Selection()->SelectionType();
  TDataSet* ds = Grid->DataSet();
  if (kind == gstNon || !ds) return;
  String question;
  if (kind == gstRecordBookmarks)
    question = Grid->SelectedRows()->Count() < 2 ? "删除这条记录吗？" : "删除选中的所有记录吗？";
  else if (kind == gstRectangle)
    question = "清空选中的单元格吗？";
  else if (kind == gstColumns)
    question = "清空选中的列吗？";
  else
    // Every record of the dataset goes: never without asking.
    question = "删除全部记录吗？";
  if (!question.empty() && Grid->Options().Contains(dgConfirmDelete) &&
      MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrCancel)
    return;
  ViewHold hold(ds, kind == gstRectangle || kind == gstColumns);
  TColumnsEhList columns;
  ColumnsOfKind(Grid, kind, columns);
  switch (kind) {
    case gstRecordBookmarks: {
      TBookmarkListEh* rows = Grid->SelectedRows();
      std::vector<TBookmark> marks;
      for (int i = 0; i < rows->Count(); ++i) marks.push_back(rows->Items(i));
      for (const TBookmark& b : marks) {
        if (!ds->BookmarkValid(b)) continue;
        ds->GotoBookmark(b);
        ds->Delete();
      }
      Grid->Selection()->Clear();
      break;
    }
    case gstRectangle: WalkRectangle(Grid, [&] { ClearSelectedCells(columns); }); break;
    case gstColumns: WalkAll(ds, [&] { ClearSelectedCells(columns); }); break;
    default:
      ds->First();
      while (!ds->IsEmpty()) ds->Delete();
      Grid->Selection()->Clear();
      break;
  }
  // The last record cleared is written as the position goes back.
  hold.Restore();
  if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
}
