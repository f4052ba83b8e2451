// The grid's export as text, HTML or SYLK, to a file or the clipboard.
#include "Wwexport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Wwdbcomb.h"
#include "Wwdbgrid.h"
#include "Wwstr.h"
#include "db/DbText.h"
#include "rtl/Streams.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

using namespace wwgrid;

// Turns the grid's current dataset into one string of delimited or fixed-width text, an HTML page
// or a SYLK sheet, and sends it to a file or the clipboard. RunExport drives the work: it freezes
// the dataset's controls, lets BuildText walk the records, puts the cursor back and only then
// writes anything. BuildText moves the shared dataset cursor and does not restore it, so a direct
// caller has to do that itself. QuoteValue settles the quoting of text cells and of some SYLK
// cells, and the small helpers before BuildText do the escaping, padding and colour conversion for
// the formats.
QUILLA_PUBLISHED(TwwExportOptions,
  Property("Delimiter", &Self::Delimiter),
  Property("ExportType", &Self::ExportType).Default(wwgetTxt),
  Property("FileName", &Self::FileName, &Self::SetFileName),
  Property("HTMLBorderWidth", &Self::HTMLBorderWidth).Default(1),
  Property("Options", &Self::Options)
      .Default(TwwExportSaveOptions{esoShowHeader, esoShowTitle, esoDblQuoteFields, esoShowAlternating}),
  Property("OutputWidthinTwips", &Self::OutputWidthinTwips).Default(0),
  Property("TitleName", &Self::TitleName))

void TwwExportOptions::Assign(TPersistent* Source) {
  // The grid link is not copied, so the target goes on exporting its own grid. The raw FFileName
  // is copied instead of the result of FileName(), so a blank name stays blank and still follows
  // the default.
  if (auto* s = dynamic_cast<TwwExportOptions*>(Source)) {
    Delimiter = s->Delimiter;
    ExportType = s->ExportType;
    FFileName = s->FFileName;
    HTMLBorderWidth = s->HTMLBorderWidth;
    Options = s->Options;
    OutputWidthinTwips = s->OutputWidthinTwips;
    TitleName = s->TitleName;
    return;
  }
  TPersistent::Assign(Source);
}

// An explicit name wins. In the designer a blank name is reported as blank, so the default is not
// taken for a stored setting; at run time the default is built from the program's own file name
// plus ".txt", whatever the export type.
String TwwExportOptions::FileName() const {
  if (!FFileName.empty()) return FFileName;
  if (FGrid && FGrid->ComponentState().Contains(csDesigning)) return String();
  return FileBaseName(ParamStr(0)) + ".txt";
}

// Decides from the export type, the delimiter and esoDblQuoteFields whether a value is wrapped in
// quotes. With a comma as delimiter and the option off, ab stays as it is, a,b becomes "a,b" and
// a"b becomes "a""b".
String TwwExportOptions::QuoteValue(const String& Shown) const {
  // A text file's cell a spreadsheet would run as a formula is written as
  // text (SYLK marks its texts itself).
  const String Text = ExportType == wwgetTxt ? dbtext::SpreadsheetCellText(Shown) : Shown;
  // An empty delimiter selects fixed-width text. Columns are then found by position, so a
  // delimiter search makes no sense and splits stays false.
  const bool fixed = Delimiter.empty() && ExportType == wwgetTxt;
  // Unquoted delimited text still quotes a value that would otherwise split
  // into several fields or rows.
  const bool splits = ExportType == wwgetTxt && !fixed &&
                      (Text.find(Delimiter) != String::npos || Text.find_first_of("\"\r\n") != String::npos);
  if (!Options.Contains(esoDblQuoteFields) && !splits) return Text;
  // An empty value in delimited text stays completely empty, so two delimiters simply meet. In
  // fixed-width text it still gets its pair of quotes, like the other cells of the column.
  if (Text.empty() && !fixed) return Text;
  // Embedded quotes are doubled, so a value with quotes, delimiters or line
  // breaks reads back as one field.
  String out = "\"";
  for (char c : Text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// Works byte by byte. The four replaced characters are ASCII, so the bytes of multi-byte UTF-8
// characters pass through unchanged. Call it once per text: a second pass would turn the & of an
// entity into another entity.
String HtmlEscape(const String& Text) {
  String out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A TColor keeps red in its lowest byte while HTML wants red first, so the bytes are written from
// low to high: 0x0000FF, pure red, gives ff0000. ColorToRGB first resolves system colours to real
// ones. The buffer holds six digits and the closing zero.
String HexColour(TColor Colour) {
  const unsigned rgb = static_cast<unsigned>(ColorToRGB(Colour));
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2.2x%2.2x%2.2x", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return buf;
}

// Gives a whole STYLE attribute with family, size and colour. Bold, italic, underline and
// strikeout are not in it; Styled adds those as tags around the cell's text.
String Style(TFont* Font) {
  return "STYLE=\"font-family: " + HtmlEscape(Font->Name()) + ";font-size: " + IntToStr(Font->Size()) +
         " pt;color:#" + HexColour(Font->Color()) + ";\"";
}

// Text must already be HTML, since nothing is escaped here. Each style wraps the result of the one
// before, so the tags close in the reverse order of opening, with italic innermost and strikeout
// outermost.
String Styled(TFont* Font, const String& Text) {
  String t = Text;
  const TFontStyles s = Font->Style();
  if (s.Contains(fsItalic)) t = "<I>" + t + "</I>";
  if (s.Contains(fsBold)) t = "<B>" + t + "</B>";
  if (s.Contains(fsUnderline)) t = "<U>" + t + "</U>";
  if (s.Contains(fsStrikeOut)) t = "<STRIKE>" + t + "</STRIKE>";
  return t;
}

const char* AlignName(TAlignment A) { return A == taRightJustify ? "right" : A == taCenter ? "center" : "left"; }

// Number of UTF-8 characters, and the text cut to at most N characters.
int CharCount(const String& T) {
  int n = 0;
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx; counting the other bytes counts
  // characters.
  for (unsigned char c : T) n += (c & 0xC0) != 0x80;
  return n;
}

String CutChars(const String& T, int N) {
  // The cut falls on the first byte of character N + 1, so a multi-byte character is never split.
  // With N = 2, a text of one ASCII letter, one two-byte letter and a third letter returns its
  // first three bytes.
  int n = 0;
  for (std::size_t i = 0; i < T.size(); ++i)
    if ((static_cast<unsigned char>(T[i]) & 0xC0) != 0x80 && n++ == N) return T.substr(0, i);
  return T;
}

// Width is in characters, not bytes. A text longer than Width is returned whole, so no data is
// lost but the rest of that row shifts to the right.
String Pad(const String& T, int Width, bool Right) {
  const int gap = std::max(0, Width - CharCount(T));
  return Right ? String(gap, ' ') + T : T + String(gap, ' ');
}

// A money value past money's range (another program stored it) is written
// as the grid shows it, marked, as the text and HTML exports write it.
bool MarkedMoney(TField* F) {
  auto* money = dynamic_cast<TCurrencyField*>(F);
  return money && money->StoredOutOfRange();
}

// A semicolon separates the fields of a SYLK record, so one inside a value is doubled: a;b becomes
// a;;b. A line feed, alone or after a carriage return, becomes a single space, because a record
// ends at its line break.
String Sylk(const String& T) {
  String out;
  for (std::size_t i = 0; i < T.size(); ++i) {
    if (T[i] == ';') out += ";;";
    else if (T[i] == '\r' && i + 1 < T.size() && T[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (T[i] == '\n') out += ' ';
    else out += T[i];
  }
  return out;
}

// FloatToStr follows the user's regional settings; the file needs a point whatever they are, so
// 1,5 is written as 1.5.
String FloatText(double V) {
  String t = FloatToStr(V);
  std::replace(t.begin(), t.end(), FormatSettings.DecimalSeparator, '.');
  return t;
}

}  // namespace

namespace {

// The data-aware combo box a "CustomEdit" column embeds, or none.
TwwDBComboBox* ColumnCombo(TwwDBGrid* Grid, int Col) {
  // Only columns of the "CustomEdit" kind are looked up, and the dynamic_cast turns an embedded
  // control of another class into null. Callers take null as the sign to export the cell as
  // ordinary text or as a number.
  if (!SameText(Grid->ColumnControlKind(Col), "CustomEdit")) return nullptr;
  TWinControl* control = nullptr;
  return Grid->FindCellControl(Col, 0, control) ? dynamic_cast<TwwDBComboBox*>(control) : nullptr;
}

// A combo's list as an HTML select: one option per item (display TAB value
// with a map list), the one showing the cell's text selected.
String ComboSelect(TwwDBComboBox* Combo, int RecordNo, const String& CellText) {
  String out = "<Select Name=\"wwCombo" + IntToStr(RecordNo) + "\">\r\n";
  TStrings* items = Combo->Items();
  for (int i = 0; i < items->Count(); ++i) {
    String display = items->Strings(i), value = display;
    // A mapped item is display, tab, value. Without a tab the value is empty and the whole item is
    // the display text, as substr(0, npos) keeps everything.
    if (Combo->MapList()) {
      const std::size_t tab = display.find('\t');
      value = tab == String::npos ? String() : display.substr(tab + 1);
      display = display.substr(0, tab);
    }
    out += "<Option Value=\"" + HtmlEscape(value) + "\"" + (SameText(display, CellText) ? " selected" : "") + ">" +
           HtmlEscape(display) + "\r\n";
  }
  return out + "</Select>\r\n";
}

}  // namespace

// Builds the complete export in memory. The result is empty when there is no grid, its dataset is
// not active or the type is XML. The cursor ends up on another record afterwards, which is why
// RunExport wraps the call.
String TwwExportOptions::BuildText() {
  if (!FGrid || !FGrid->DataLink()->Active()) return String();
  TDataSet* ds = FGrid->DataLink()->DataSet();
  if (ExportType == wwgetXML) return String();
  const bool recNo = Options.Contains(esoShowRecordNo);
  // The exported fields, in column order.
  std::vector<int> cols;
  // The grid's export event may refuse a field. cols keeps the indexes of the accepted ones in
  // ascending order, and the group-header code below relies on that order.
  for (int i = 0; i < FGrid->FieldCount(); ++i) {
    bool accept = true;
    FGrid->DoExportField(FGrid->Fields(i), accept);
    if (accept) cols.push_back(i);
  }
  // ColWidths counts the indicator column when there is one, while the field indexes in cols do
  // not; ind is added to get from one to the other.
  const int ind = FGrid->HasIndicator() ? 1 : 0;
  // The width of a "0" in the grid's font converts pixels to characters. The lower bound of 1
  // keeps the division in widthChars valid.
  const int zero = std::max(1, [&] {
    TCanvas* c = FGrid->PaintCanvas();
    c->Font()->Assign(FGrid->Font());
    return c->TextWidth("0");
  }());
  auto title = [&](int col) {
    String t = FGrid->ColumnByIndex(col)->DisplayLabel();
    return t;
  };
  // Four pixels are taken off before dividing: a column 84 pixels wide with a zero of 8 pixels
  // gives 10 characters.
  auto widthChars = [&](int col) { return (FGrid->ColWidths(col + ind) - 4) / zero; };
  // The font, colour and alignment of a title or data cell: the grid's, or,
  // with esoDynamicColors, as the grid's colour events make them.
  const bool dynamic = Options.Contains(esoDynamicColors);
  // One font and one brush serve all cells. titleLook and dataLook refill them on each call, so
  // cellFont has to be used before the next call to either.
  TFont cellFont;
  TBrush cellBrush;
  // Starts from the grid's title settings each time, so what the event changed for one column does
  // not carry over to the next. The font is left in cellFont, the alignment in align, and the
  // background is the return value.
  auto titleLook = [&](int col, TAlignment& align) {
    cellFont.Assign(FGrid->TitleFont());
    cellBrush.SetColor(FGrid->TitleColor());
    align = FGrid->TitleAlignment();
    if (dynamic) FGrid->OnCalcTitleAttributes(FGrid, FGrid->ColumnByIndex(col)->FieldName(), &cellFont, &cellBrush, align);
    return cellBrush.Color();
  };
  // The caller passes the starting background, so the colour event sees the alternating row colour
  // in an HTML export and may still replace it.
  auto dataLook = [&](int col, TColor colour) {
    cellFont.Assign(FGrid->Font());
    cellBrush.SetColor(colour);
    if (dynamic) FGrid->OnCalcCellColors(FGrid, FGrid->Fields(col), TGridDrawState{}, false, &cellFont, &cellBrush);
    return cellBrush.Color();
  };
  // Compares just what Style writes. Font styles are left out because Styled emits them for each
  // cell anyway.
  auto sameFont = [](TFont* a, TFont* b) {
    return a->Name() == b->Name() && a->Size() == b->Size() && a->Color() == b->Color();
  };
  // The sum of the exported columns' widths (each + 5 pixels).
  int widthSum = 0;
  for (int col : cols) widthSum += FGrid->ColWidths(col + ind) + 5;
  String out;
  // The records: all of them, or the picked ones in dataset order.
  std::vector<TBookmark> picked;
  const bool selectedOnly = Options.Contains(esoSaveSelectedOnly);
  if (selectedOnly) {
    for (int i = 0; i < FGrid->SelectedCount(); ++i) picked.push_back(FGrid->SelectedBookmark(i));
    // Bookmarks come in the order of selection; sorting them with the dataset's own comparison
    // gives the records in the order the dataset shows them.
    std::sort(picked.begin(), picked.end(),
              [ds](const TBookmark& a, const TBookmark& b) { return ds->CompareBookmarks(a, b) < 0; });
  }
  // Puts the dataset on each record in turn and calls write with a number that starts at 1, so the
  // callbacks can read cells from the current record. Returns how many were written, 0 for an
  // empty dataset or selection.
  auto forEachRecord = [&](auto&& write) {
    int n = 0;
    if (selectedOnly) {
      for (const auto& b : picked) {
        ds->GotoBookmark(b);
        write(++n);
      }
    } else {
      for (ds->First(); !ds->Eof(); ds->Next()) write(++n);
    }
    return n;
  };

  if (ExportType == wwgetTxt) {
    const bool fixed = Delimiter.empty();
    // Quoted values are two characters longer, so fixed-width columns get that much extra room.
    const int q = Options.Contains(esoDblQuoteFields) ? 2 : 0;
    // Fixed-width text has just two paddings; centred fields are padded on the left like
    // right-justified ones.
    auto right = [&](int col) {
      TField* f = FGrid->Fields(col);
      return f && f->Alignment != taLeftJustify;
    };
    if (Options.Contains(esoShowHeader)) {
      String row;
      if (recNo) row += fixed ? Pad(QuoteValue("#"), 8, true) + " " : QuoteValue("#") + Delimiter;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        String t = title(cols[k]);
        // A "~" in a title marks a line break in the grid; a text row has to stay on one line, so
        // it becomes a space.
        std::replace(t.begin(), t.end(), '~', ' ');
        if (fixed) row += Pad(t, widthChars(cols[k]) + q, right(cols[k])) + (k + 1 < cols.size() ? " " : "");
        else row += QuoteValue(t) + (k + 1 < cols.size() ? Delimiter : String());
      }
      out += row + "\r\n";
    }
    forEachRecord([&](int n) {
      String row;
      if (recNo) row += fixed ? Pad(QuoteValue(IntToStr(n)), 8, true) + " " : QuoteValue(IntToStr(n)) + Delimiter;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const String v = QuoteValue(FGrid->GetCellText(cols[k]));
        if (fixed) {
          // A data column is at least as wide as its title: with no quoting, a column of 5
          // characters under an 8-letter title is padded to 8.
          const int w = std::max(widthChars(cols[k]) + q, CharCount(title(cols[k])) + q);
          row += Pad(v, w, right(cols[k])) + (k + 1 < cols.size() ? " " : "");
        } else {
          row += v + (k + 1 < cols.size() ? Delimiter : String());
        }
      }
      out += row + "\r\n";
    });
    return out;
  }

  if (ExportType == wwgetHTML) {
    const String tc = HexColour(FGrid->TitleColor()), gc = HexColour(FGrid->Color());
    // Counts the record-number column too, so the title row and the "No Records Selected" row
    // reach across the whole table.
    const int span = static_cast<int>(cols.size()) + (recNo ? 1 : 0);
    out += "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n";
    out += "<TITLE>" + HtmlEscape(FileName()) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
    out += "<TABLE ALIGN=Center BORDER=\"" + IntToStr(HTMLBorderWidth) + "\" CELLPADDING=\"1\" CELLSPACING=\"0\" dir=\"" +
           (FGrid->UseRightToLeftAlignment() ? "RTL" : "LTR") + "\"";
    out += Options.Contains(esoTransparentGrid) ? String(">") : " BGCOLOR=#" + gc + ">";
    out += "\r\n<THEAD>\r\n";
    if (Options.Contains(esoShowHeader) && Options.Contains(esoShowTitle))
      out += "<TR " + Style(FGrid->TitleFont()) + " BGCOLOR=#" + tc + ">\r\n<TH colspan=\"" + IntToStr(span) +
             "\" scope=\"colgroup\">" + HtmlEscape(TitleName) + "</TH>\r\n</TR>\r\n";
    if (Options.Contains(esoShowHeader)) {
      // Two title rows: group headers (spanning their exported columns) over
      // the titles of grouped columns; ungrouped titles span both rows.
      const String rowStart = "<TR " + Style(FGrid->TitleFont()) + " ALIGN=" + AlignName(FGrid->TitleAlignment()) + ">\r\n";
      // A title cell's font, colour and alignment; extra is its font's style
      // when that differs from the title font.
      TAlignment titleAlign = taLeftJustify;
      String tcol, extra, align;
      // Has to run before titleText for the same column, because titleText takes the font styles
      // from the cellFont that this call fills.
      auto look = [&](int col) {
        tcol = HexColour(titleLook(col, titleAlign));
        align = AlignName(titleAlign);
        extra = sameFont(&cellFont, FGrid->TitleFont()) ? String() : " " + Style(&cellFont);
      };
      auto titleText = [&](int col) {
        String withBreaks;
        // Escaping comes first and the "~" is replaced afterwards; the other way round the BR tags
        // would be escaped themselves and appear as text.
        for (char c : HtmlEscape(title(col))) withBreaks += c == '~' ? String("<BR>") : String(1, c);
        return Styled(&cellFont, withBreaks);
      };
      auto group = [&](int col) { return FGrid->ColumnByIndex(col)->GroupName(); };
      // The first and last data column of the group run a grouped column lies in.
      auto groupRun = [&](int col, int& first, int& last) {
        const String g = group(col);
        // Widens the run in both directions over neighbouring grid columns with the same group
        // name, ignoring case. Columns refused for export count here as well, so a refused column
        // in the middle does not cut a group in two.
        first = last = col;
        while (first > 0 && SameText(group(first - 1), g)) --first;
        while (last + 1 < FGrid->ColumnCount() && SameText(group(last + 1), g)) ++last;
      };
      out += rowStart;
      if (recNo)
        out += "<TD ALIGN=\"CENTER\" " + Style(FGrid->TitleFont()) + " SCOPE=\"col\" bgcolor=#" + tc +
               " RowSpan=\"2\">" + Styled(FGrid->TitleFont(), "#") + "</TD>\r\n";
      bool grouped = false;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const int col = cols[k];
        look(col);
        if (group(col).empty()) {
          out += "<TD" + extra + " ALIGN=\"" + align + "\" SCOPE=\"col\" bgcolor=#" + tcol + " RowSpan=\"2\">" +
                 titleText(col) + "</TD>\r\n";
          continue;
        }
        int first = 0, last = 0;
        groupRun(col, first, last);
        // j is the number of exported columns inside the run. With cols 0, 2, 3 and a run over
        // columns 1 to 3, the header met at k = 1 spans j = 2 cells.
        int j = 0;
        while (k + j < cols.size() && cols[k + j] <= last) ++j;
        out += "<TD" + extra + " SCOPE=\"col\" bgcolor=#" + tcol + " ALIGN=CENTER ColSpan=\"" + IntToStr(j) + "\">" +
               Styled(&cellFont, HtmlEscape(group(col))) + "</TD>\r\n";
        grouped = true;
        // Skips the columns this header has covered; the loop's own ++k accounts for the last one.
        k += j - 1;
      }
      out += "</TR>\r\n";
      // The second title row holds only grouped columns, since the ungrouped cells and the record
      // number reach down into it through RowSpan.
      if (grouped) {
        out += rowStart;
        for (int col : cols)
          if (!group(col).empty()) {
            look(col);
            out += "<TD" + extra + " ALIGN=\"" + align + "\" SCOPE=\"col\" bgcolor=#" + tcol + " >" + titleText(col) +
                   "</TD>\r\n";
          }
        out += "</TR>\r\n";
      } else {
        // With no groups, the cells above still span two rows, so an empty second row is written
        // for them.
        out += "<TR></TR>\r\n";
      }
    }
    out += "</THEAD>\r\n";
    // The footer needs both the export option and a grid that shows its footer.
    if (Options.Contains(esoShowFooter) && FGrid->Options().Contains(dgShowFooter)) {
      out += "<TFOOT " + Style(FGrid->TitleFont()) + " BGCOLOR=#" + HexColour(FGrid->FooterColor()) + ">\r\n";
      if (recNo) out += "<TD>&nbsp;</TD>\r\n";
      for (int col : cols) {
        // Columns without a footer value still get a cell, otherwise the values after them would
        // slide to the left.
        const String f = FGrid->ColumnByIndex(col)->FooterValue();
        TField* fld = FGrid->Fields(col);
        out += f.empty() ? String("<TD>&nbsp;</TD>\r\n")
                         : "<TD ALIGN=" + String(AlignName(fld ? fld->Alignment : taLeftJustify)) + " " +
                               Style(FGrid->Font()) + " BGCOLOR=#" + HexColour(FGrid->FooterCellColor()) + ">" +
                               HtmlEscape(f) + "</TD>\r\n";
      }
      out += "</TFOOT>\r\n";
    }
    out += "<TBODY>\r\n";
    const int written = forEachRecord([&](int n) {
      out += "<TR VALIGN=\"TOP\" " + Style(FGrid->Font()) + ">\r\n";
      if (recNo)
        out += "<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " + Style(FGrid->TitleFont()) + " BGCOLOR=#" +
               tc + ">" + IntToStr(n) + "</TD>\r\n";
      for (int col : cols) {
        String v = FGrid->GetCellText(col);
        while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.pop_back();
        TField* fld = FGrid->Fields(col);
        const String kind = FGrid->ColumnControlKind(col);
        const bool checkBox = SameText(kind, "CheckBox");
        // The value: escaped text with its line breaks kept, a check box, or a link.
        String html;
        TwwDBComboBox* combo = Options.Contains(esoAddControls) ? ColumnCombo(FGrid, col) : nullptr;
        if (combo) {
          html = ComboSelect(combo, n, v);
        } else if (checkBox && Options.Contains(esoAddControls)) {
          // The first control parameter is the value that stands for checked; the comparison
          // ignores case, and with no parameters the box is written unchecked.
          const auto params = FGrid->ColumnControlParameters(col);
          const bool checked = !params.empty() && SameText(v, params[0]);
          html = checked ? String("<input align=\"middle\" type=\"checkbox\" checked >")
                         : String("<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >");
        } else {
          String text = v;
          String address;
          const bool link = SameText(kind, "URL-Link") && Options.Contains(esoEmbedURL) && fld;
          if (link) {
            String display;
            TwwCustomDBGrid::SplitURL(fld->AsString(), display, address);
            // An address equal to its display text counts as mail when an "@" comes after the
            // first character and before any dot: "@" at 3 and the first dot at 8 qualifies, a dot
            // at 3 and "@" at 8 does not. "MailTo:" is then put in front unless it is already
            // there.
            const std::size_t at = address.find('@'), dot = address.find('.');
            if (SameText(display, address) && at != String::npos && at > 0 && (dot == String::npos || at < dot) &&
                UpperCase(address).find("MAILTO:") == String::npos)
              address = "MailTo:" + address;
          }
          for (std::size_t i = 0; i < text.size(); ++i) {
            // Carriage return plus line feed becomes one BR tag, and the extra ++i steps over the
            // second character. Other characters below a space are dropped.
            if (text.compare(i, 2, "\r\n") == 0) {
              html += "<BR>";
              ++i;
            } else if (static_cast<unsigned char>(text[i]) >= ' ') {
              html += HtmlEscape(String(1, text[i]));
            }
          }
          // A blank value gets a non-breaking space so the cell has content. This comes before the
          // link is wrapped round it, so a link is never left without text.
          if (html.empty()) html = "&nbsp;";
          if (link) html = "<A href=\"" + HtmlEscape(address) + "\">" + html + "</A>";
        }
        TColor cell = FGrid->Color();
        const TColor alt = FGrid->PaintOptions()->AlternatingRowColor();
        // n starts at 1, so the second, fourth and later even records take the alternating colour,
        // as long as the grid has one set.
        if (Options.Contains(esoShowAlternating) && alt != wwclNone && n % 2 == 0) cell = alt;
        cell = dataLook(col, cell);
        out += "<TD NOWRAP";
        if (!checkBox) out += " ALIGN=\"" + String(AlignName(fld ? fld->Alignment : taLeftJustify)) + "\"";
        // Font and background are written only where they differ from those of the row or table,
        // which keeps the page smaller.
        if (!sameFont(&cellFont, FGrid->Font())) out += " " + Style(&cellFont);
        if (cell != FGrid->Color()) out += " BGCOLOR=#" + HexColour(cell);
        // Widths in pixels, scaled to the asked width in twips; best fit
        // leaves the width to the reader except for rich text and shown memos.
        const bool sized = !Options.Contains(esoBestColFit) || SameText(kind, "RichEdit") ||
                           (fld && (fld->DataType() == ftMemo || fld->DataType() == ftWideMemo) &&
                            FGrid->MemoAttributes().Contains(mGridShow));
        // The total width in pixels is converted to twips, 1440 to the inch, and compared with the
        // wanted width. A widthSum of 480 at 96 pixels per inch is 7200 twips; asking for 14400
        // gives f = 2, and a column of 100 pixels is written as 200.
        double f = 1;
        if (!Options.Contains(esoBestColFit) && OutputWidthinTwips != 0 && widthSum > 0)
          f = OutputWidthinTwips / (static_cast<double>(widthSum) / Screen->PixelsPerInch() * 1440);
        out += sized ? " WIDTH=\"" + IntToStr(static_cast<int>(FGrid->ColWidths(col + ind) * f)) + "\" SCOPE=\"row\">"
                     : String(" WIDTH=\"0*\" SCOPE=\"row\">");
        out += Styled(&cellFont, html) + "</TD>\r\n";
      }
      out += "</TR>\r\n";
    });
    // Covers a selected-only export with nothing selected, so that the reader sees a message
    // instead of a bare header.
    if (selectedOnly && written == 0)
      out += "<TR BGCOLOR=#" + tc + "><TH colspan=" + IntToStr(span) +
             " scope=colgroup>No Records Selected</TH></TR>\r\n";
    out += "</TBODY>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
    return out;
  }

  // SYLK.
  const int r = recNo ? 1 : 0;
  const int lines = FGrid->TitleLines();
  std::vector<String> pictures{"General"};
  // format holds, for each field, the position of its picture in pictures. Position 0 is
  // "General", and fields with the same picture share one entry.
  std::vector<int> format(FGrid->FieldCount(), 0);
  for (int i = 0; i < FGrid->FieldCount(); ++i) {
    TField* f = FGrid->Fields(i);
    String pic = "General";
    switch (f->DataType()) {
      case ftCurrency: pic = "\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)"; break;
      case ftDate: pic = "m/d/yyyy"; break;
      case ftTime: pic = "h:mm\\ AM/PM"; break;
      case ftDateTime: pic = "m/d/yyyy\\ h:mm\\ AM/PM"; break;
      default: break;
    }
    // The event may replace the picture chosen from the data type, so it has to run before the
    // list is searched.
    FGrid->DoExportSYLKFormat(f, pic);
    auto it = std::find(pictures.begin(), pictures.end(), pic);
    // When the picture is new, find returns the end, whose position equals the current size and so
    // is the index the push_back on the next line fills. The number is therefore taken before the
    // list grows.
    format[i] = static_cast<int>(it - pictures.begin());
    if (it == pictures.end()) pictures.push_back(pic);
  }
  auto fontRecord = [](TFont* f) {
    // The style letters: ";SB", then I, U, S after any letter before them.
    String s = "P;F" + f->Name() + ";M" + IntToStr(f->Size() * 20);
    bool any = false;
    // The first style found opens the field with ";S" and later ones add their letter only: bold
    // and italic together give ";SBI".
    auto letter = [&](TFontStyle style, char c) {
      if (!f->Style().Contains(style)) return;
      s += any ? String(1, c) : String(";S") + c;
      any = true;
    };
    letter(fsBold, 'B');
    letter(fsItalic, 'I');
    letter(fsUnderline, 'U');
    letter(fsStrikeOut, 'S');
    return s;
  };
  // Font records in order of first use: the title font, the grid font, then
  // the fonts the colour events give single cells.
  std::vector<String> fonts;
  // Returns the position of the font's record and appends it when it is new. Cells refer to fonts
  // by this number, so the list may only grow at its end while the body is being built.
  auto fontNumber = [&](TFont* f) {
    const String record = fontRecord(f);
    auto it = std::find(fonts.begin(), fonts.end(), record);
    if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
    fonts.push_back(record);
    return static_cast<int>(fonts.size()) - 1;
  };
  // Registered first, so the title font is number 0; the group cells and the "#" cell write M0 and
  // depend on it.
  fontNumber(FGrid->TitleFont());
  const int dataFont = fontNumber(FGrid->Font());
  // The body is collected apart from out because the picture, font and size records that precede
  // it are complete only after the last cell has been made.
  String body;
  body += "F;G;M255\r\n";
  if (recNo) body += "F;W1 1 10\r\n";
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const int n = static_cast<int>(k) + r + 1;
    TField* f = FGrid->Fields(cols[k]);
    // Best fit takes the field's own display width; otherwise the width the column has on screen
    // is used. Both are in characters.
    const int w = Options.Contains(esoBestColFit) && f ? f->DisplayWidth() : widthChars(cols[k]);
    body += "F;W" + IntToStr(n) + " " + IntToStr(n) + " " + IntToStr(w) + "\r\n";
  }
  auto alignLetter = [](TAlignment a) { return a == taRightJustify ? "R" : a == taCenter ? "C" : "L"; };
  if (Options.Contains(esoShowHeader)) {
    // Titles and group names are cut at "~"; part n (from 1) is empty when missing.
    auto part = [](const String& Text, int N) {
      // Walks from one "~" to the next until part N is reached. For "a~b", part 1 is a, part 2 is
      // b and part 3 is empty.
      std::size_t s = 0;
      for (int i = 1;; ++i) {
        const std::size_t e = Text.find('~', s);
        if (i == N) return Text.substr(s, e == String::npos ? String::npos : e - s);
        if (e == String::npos) return String();
        s = e + 1;
      }
    };
    auto group = [&](int col) { return FGrid->ColumnByIndex(col)->GroupName(); };
    // Group names take the first half of the title rows, the titles of grouped columns the rest.
    const int half = lines / 2;
    for (int i = 0; i < lines; ++i) {
      if (recNo) body += i == 0 ? String("F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n") : "F;SLRBM0;FG0C;Y" + IntToStr(i + 1) + ";X1\r\n";
      // Counts the sheet columns already filled in this row, beginning after the record-number
      // column; the X written for a cell is counter + 1.
      int counter = r;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const int col = cols[k];
        const String g = Sylk(group(col));
        // Writes one line of one title cell. top adds the upper border, the last title row adds
        // the lower one, and n picks the part of the title; an empty part still gets its format
        // record but no content.
        auto titleCell = [&](bool top, int n) {
          TAlignment a = taLeftJustify;
          titleLook(col, a);
          body += "F;SLR" + String(top ? "T" : "") + String(i == lines - 1 ? "B" : "") + "M" +
                  IntToStr(fontNumber(&cellFont)) + ";FG0" + alignLetter(a) + ";Y" + IntToStr(i + 1) + ";X" +
                  IntToStr(counter + 1) + "\r\n";
          const String t = part(Sylk(title(col)), n);
          if (!t.empty()) body += "C;K\"" + t + "\"\r\n";
          ++counter;
        };
        if (g.empty()) {
          titleCell(i == 0, i + 1);
          continue;
        }
        // Below the group rows a grouped column shows its own title, from part 1 at i = half. The
        // test i >= 1 leaves row 0 to the group name even when there is a single title line.
        if (i >= half && i >= 1) {
          titleCell(i <= half, i - half + 1);
          continue;
        }
        // A group name over its exported columns: the first cell holds it, the others stay empty.
        std::size_t j = 0;
        while (k + j < cols.size() && SameText(group(cols[k + j]), group(col))) ++j;
        // The lower border goes on the last row of the group's half: with 4 title lines half is 2,
        // so it is drawn at i = 1.
        const String bottom = i > 0 && i + 1 >= half ? "B" : "";
        if (i == 0) body += "F;SLTM0;FG0C;Y1;X" + IntToStr(counter + 1) + "\r\n";
        else body += "F;SL" + bottom + "M0;FG0C;Y" + IntToStr(i + 1) + ";X" + IntToStr(counter + 1) + "\r\n";
        body += "C;K\"" + part(g, i + 1) + "\"\r\n";
        ++counter;
        for (std::size_t m = 1; m < j; ++m) {
          body += (i == 0 ? String("F;STM0;FG0C;X") : "F;S" + bottom + "M0;FG0C;X") + IntToStr(cols[k + m] + r + 1) +
                  "\r\nC;K\"\"\r\n";
          ++counter;
        }
        // The cells of the whole group are done, so the loop goes on with the first column after
        // it.
        k += j - 1;
      }
    }
  }
  const int written = forEachRecord([&](int n) {
    // Records start right below the title rows: with 2 title lines, record 1 lands in row 3.
    const int y = n + (Options.Contains(esoShowHeader) ? lines : 0);
    if (recNo) body += "F;SLRTBM" + IntToStr(dataFont == 0 ? 0 : 1) + ";FG0L;Y" + IntToStr(y) + ";X1\r\nC;K" + IntToStr(n) + "\r\n";
    for (std::size_t k = 0; k < cols.size(); ++k) {
      TField* f = FGrid->Fields(cols[k]);
      const int x = static_cast<int>(k) + r + 1;
      const TFieldType t = f->DataType();
      const char* al = alignLetter(f->Alignment);
      // These types carry a picture number in their format record, because their values are
      // written as bare numbers that need a format to be shown as money, dates or times.
      const bool numeric = t == ftFloat || t == ftCurrency || t == ftBCD || t == ftDate || t == ftTime || t == ftDateTime;
      // Called for its effect on cellFont, which fontNumber reads next; the returned background is
      // not used in this format.
      dataLook(cols[k], FGrid->Color());
      body += (numeric ? "F;P" + IntToStr(format[cols[k]]) + ";" : String("F;")) + "SLTRBM" +
              IntToStr(fontNumber(&cellFont)) + ";FG0" + al + ";Y" + IntToStr(y) + ";X" + IntToStr(x) + "\r\n";
      // Nulls are dealt with before the type tests, since the conversions further down would give
      // a number or a truth value for a field that has none.
      if (f->IsNull()) body += "C;K\"\"\r\n";
      else if (t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc) {
        // A combo column keeps its stored number, or its mapped text when the
        // controls are exported.
        TwwDBComboBox* combo = ColumnCombo(FGrid, cols[k]);
        // Without a combo the integer is written as the text the grid shows, unquoted.
        if (!combo) body += "C;K" + Sylk(FGrid->GetCellText(cols[k])) + "\r\n";
        else if (combo->MapList() && Options.Contains(esoAddControls))
          body += "C;K" + QuoteValue(Sylk(FGrid->GetCellText(cols[k]))) + "\r\n";
        else body += "C;K" + IntToStr(f->AsLargeInt()) + "\r\n";
      }
      else if (t == ftBoolean) body += "C;K" + QuoteValue(f->AsBoolean() ? "TRUE" : "FALSE") + "\r\n";
      else if (MarkedMoney(f)) body += "C;K\"" + Sylk(FGrid->GetCellText(cols[k])) + "\"\r\n";
      else if (t == ftFloat || t == ftCurrency || t == ftBCD) body += "C;K" + FloatText(f->AsFloat()) + "\r\n";
      else if (t == ftDate) body += "C;K" + IntToStr(static_cast<int>(f->AsDateTime())) + "\r\n";
      else if (t == ftTime || t == ftDateTime) body += "C;K" + FloatText(f->AsDateTime()) + "\r\n";
      else {
        // The limit counts characters, not bytes, so the cut never leaves half of a UTF-8
        // character.
        const String v = CutChars(Sylk(FGrid->GetCellText(cols[k])), 255);
        // QuoteValue hands an empty value back without quotes here, so the empty string is spelled
        // out.
        body += v.empty() ? String("C;K\"\"\r\n") : "C;K" + QuoteValue(v) + "\r\n";
      }
    }
  });
  out += "ID;PW2W 3000;N;E\r\n";
  // Written in list order, as a cell's P number is the position of its picture record in this
  // list; the same holds for the fonts and their M numbers.
  for (const auto& p : pictures) out += "P;P" + p + "\r\n";
  for (const auto& f : fonts) out += f + "\r\n";
  // The declared rows are the records and every title row.
  out += "B;Y" + IntToStr(written + (Options.Contains(esoShowHeader) ? lines : 0)) + ";X" +
         IntToStr(static_cast<int>(cols.size()) + r) + "\r\n";
  out += body + "E";
  return out;
}

// Does the whole export in order: save the position, build the text, restore, then write. With no
// active dataset the text stays empty, and the file or clipboard is still written.
void TwwExportOptions::RunExport() {
  if (!FGrid) return;
  TDataSet* ds = FGrid->DataLink()->Active() ? FGrid->DataLink()->DataSet() : nullptr;
  String text;
  if (ds) {
    // Keeps the grid and other linked controls from following the cursor through all the records.
    // Each path out of this block has to reach the EnableControls in restore.
    ds->DisableControls();
    // An empty dataset has no record to mark; the empty bookmark tells restore to skip the jump.
    const TBookmark here = ds->IsEmpty() ? TBookmark() : ds->GetBookmark();
    const int row = FGrid->DataLink()->ActiveRecord();
    auto restore = [&] {
      if (!here.empty() && ds->BookmarkValid(here)) ds->GotoBookmark(here);
      // The current record on the same grid row as before.
      const int now = FGrid->DataLink()->ActiveRecord();
      if (now != row) {
        // Two equal moves in opposite directions scroll the grid's window while the net movement
        // is zero. If the record now sits on row 5 and was on row 2, this goes 3 records on and 3
        // back.
        ds->MoveBy(now - row);
        ds->MoveBy(row - now);
      }
      // Comes last so the moves above are not seen on screen.
      ds->EnableControls();
    };
    try {
      text = BuildText();
    } catch (...) {
      // Event handlers or field reads may throw during the build; without this the controls would
      // stay disabled and the cursor would stay wherever the walk stopped.
      restore();
      throw;
    }
    restore();
  }
  if (!Options.Contains(esoClipboard)) {
    // Never through a link at the name, nor into a FIFO or a device.
    TFileStream file(FileName(), fmCreate);
    // An empty export still leaves a file behind, created by the stream with no bytes in it.
    if (!text.empty()) file.WriteBuffer(text.data(), static_cast<int>(text.size()));
    return;
  }
  // The data is made first; the clipboard is emptied only when it can be set.
  String html;
  if (ExportType == wwgetHTML) {
    const String start = "<!--StartFragment-->", end = "<!--EndFragment-->";
    // The two markers enclose the whole page, so a program that pastes takes all of it as the
    // fragment.
    const String wrapped = start + "\r\n" + text + end;
    const String header = "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\nStartFragment:0000000000\r\n"
                          "EndFragment:0000000000\r\nStartSelection:0000000000\r\nEndSelection:0000000000\r\n";
    html = header + wrapped;
    // Overwrites the ten zeros after a header name with ten digits. The length does not change, so
    // offsets worked out beforehand stay right; the buffer has one more place for the closing
    // zero.
    auto put = [&](const char* name, std::size_t value) {
      const std::size_t at = html.find(name) + std::strlen(name);
      char digits[11];
      std::snprintf(digits, sizeof digits, "%010zu", value);
      html.replace(at, 10, digits);
    };
    // Offsets are in bytes from the start of the header, which is 157 bytes long. The start marker
    // adds 20, giving 177. For a text of 100 bytes the fragment ends at 279, where the end marker
    // begins, and the HTML ends at 297.
    const std::size_t fragStart = header.size() + start.size();
    const std::size_t fragEnd = header.size() + wrapped.size() - end.size();
    put("StartHTML:", header.size());
    put("EndHTML:", header.size() + wrapped.size());
    put("StartFragment:", fragStart);
    put("EndFragment:", fragEnd);
    put("StartSelection:", fragStart);
    put("EndSelection:", fragEnd);
  }
  // Copies the data with its closing zero into a movable global block, the kind the clipboard
  // takes. Null means the allocation failed; the caller tests for that.
  auto block = [](const String& data) {
    HANDLE h = GlobalAlloc(GHND, data.size() + 1);
    if (!h) return h;
    std::memcpy(GlobalLock(h), data.c_str(), data.size() + 1);
    GlobalUnlock(h);
    return h;
  };
  // Plain text needs no second format, so format stays 0 and both tests below skip it.
  HANDLE extra = nullptr;
  UINT format = 0;
  if (ExportType == wwgetHTML) {
    extra = block(html);
    format = RegisterClipboardFormat("HTML Format");
  } else if (ExportType == wwgetSYLK) {
    extra = block(text);
    format = CF_SYLK;
  }
  // Returns before the clipboard is opened, so its earlier contents survive a failed allocation.
  if (format && !extra) {
    MessageDlg("内存分配失败！", mtError, TMsgDlgButtons{mbOK});
    return;
  }
  TClipboard* cb = Clipboard();
  cb->Open();
  cb->Clear();
  // The plain text goes in for each export type, so a program that knows neither HTML nor SYLK can
  // still paste the source. Both formats are set between one Open and one Close and after Clear,
  // so they stand side by side.
  cb->SetAsText(text);
  // The block is handed over to the clipboard and must not be freed here afterwards.
  if (format) cb->SetAsHandle(format, extra);
  cb->Close();
}
