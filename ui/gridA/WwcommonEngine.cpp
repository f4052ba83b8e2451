// Helpers of the filters: field values in the engine's native parameter
// form, memo text of a record, cancelling a long filter with Escape, and
// the answer tables of query-by-example statements.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "db/ADODB.h"
#include "db/DBTables.h"
#include "vcl/Dialogs.h"
#include "win/WinUser.h"

namespace {

// Milliseconds since the start of 1 January of year 1, and days counted
// from that day as day 1.
constexpr double kDaysToYearOne = 693594.0;  // 0001-01-01 is -693593 as a day count

template <class T>
void Put(unsigned char* Buffer, T Value) {
  std::memcpy(Buffer, &Value, sizeof Value);
}

}  // namespace

void FieldToNativeParam(TField* Field, TParam* Param, unsigned char* Buffer) {
  if (!Field) {
    Buffer[0] = 0;
    return;
  }
  const TFieldType type = Field->DataType();
  if ((type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp) && Field->AsVariant().IsString()) {
    // A date column holding a text that is no date (an empty day): no
    // native date, and the text as the value.
    Put(Buffer, 0.0);
    if (Param) {
      Param->DataType = type;
      Param->Value = Field->AsVariant();
    }
    return;
  }
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo: {
      // Cut to the buffer on a character boundary, zero included.
      String text = Field->AsString();
      std::size_t n = std::min<std::size_t>(text.size(), kNativeParamBufferSize - 1);
      while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      std::memcpy(Buffer, text.data(), n);
      Buffer[n] = 0;
      break;
    }
    case ftSmallint:
    case ftWord:
      Put(Buffer, static_cast<int16_t>(Field->AsInteger()));
      break;
    case ftInteger:
    case ftAutoInc:
      Put(Buffer, static_cast<int32_t>(Field->AsInteger()));
      break;
    case ftBoolean:
      Put(Buffer, static_cast<uint16_t>(Field->AsBoolean() ? 0xFFFF : 0));
      break;
    case ftFloat:
    case ftCurrency:
      Put(Buffer, Field->AsFloat());
      break;
    case ftBCD:
    case ftFMTBcd:
      Put(Buffer, Field->AsCurrency().Val);
      break;
    case ftDate:
      Put(Buffer, static_cast<int32_t>(static_cast<int64_t>(Field->AsDateTime().Val) + kDaysToYearOne));
      break;
    case ftTime: {
      const double day = Field->AsDateTime().Val;
      Put(Buffer, static_cast<int32_t>((day - static_cast<int64_t>(day)) * MSecsPerDay + 0.5));
      break;
    }
    case ftDateTime:
    case ftTimeStamp:
      Put(Buffer, (Field->AsDateTime().Val + kDaysToYearOne - 1) * MSecsPerDay);
      break;
    default:
      return;
  }
  if (Param) {
    Param->DataType = Field->DataType();
    Param->Value = Field->AsVariant();
  }
}

int ReadBlobText(TDataSet* DataSet, TField* BlobField, char* TextBuffer, int MaxLength) {
  int read = 0;
  if (DataSet && BlobField && MaxLength > 0) {
    // The zero after the text stays inside the buffer.
    const int limit = std::min(MaxLength, GetFilterMemoSize()) - 1;
    std::unique_ptr<TStream> stream(DataSet->CreateBlobStream(BlobField, bmRead));
    if (stream && limit > 0) read = stream->Read(TextBuffer, limit);
  }
  if (MaxLength > 0) TextBuffer[read] = 0;
  return read;
}

bool CheckFilterEscape(TDataSet* DataSet) {
  // Only an Escape is taken off the queue; every other message stays where it
  // is, for the window it was typed into, in the order it came. The Escape may
  // stand behind other key messages (the release of the Enter that started
  // the filter, a key typed while it runs), so all queued keys are looked at.
  MSG msg{};
  auto isEscape = [](const MSG& m) { return m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE; };
  if (!PeekMessageIf(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, isEscape, PM_REMOVE)) return false;
  SetFilterEnabledOption(DataSet, false);
  return true;
}

char* StringsToPChar(TStrings* Lines, bool Blanks) {
  String text;
  if (Lines)
    for (int i = 0; i < Lines->Count(); ++i) text += (i ? (Blanks ? " " : "\r\n") : "") + Lines->Strings(i);
  char* out = new char[text.size() + 1];
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

void StrDisposeText(char* Text) { delete[] Text; }

String AliasPath(const String& Alias) {
  // The session's aliases name database files.
  return Session()->IsAlias(Alias) ? Session()->DatabaseFile(Alias) : String();
}

namespace {

// The column type a field's values keep in a table of the database.
String AnswerColumnType(TField* Field) {
  switch (Field->DataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
      return Field->Size() > 0 && Field->Size() <= 255 ? "TEXT(" + IntToStr(Field->Size()) + ")" : String("MEMO");
    case ftSmallint: return "SHORT";
    case ftWord:
    case ftInteger:
    case ftAutoInc: return "LONG";
    case ftLargeint: return "BIGINT";
    case ftFloat: return "DOUBLE";
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return "CURRENCY";
    case ftBoolean: return "BOOLEAN";
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return "DATETIME";
    default: return "MEMO";
  }
}

}  // namespace

// The answer of a query is the dataset's own rows: they are written into
// the named table (":alias:name" in the alias's database, else in the
// dataset's), replacing a table of that name. Values go in as parameters.
bool SetQBEAnswerTable(TDataSet* DataSet, const String& /*Statement*/, const String& AnswerName) {
  if (AnswerName.empty() || !DataSet) return false;
  String file, table = AnswerName;
  if (AnswerName[0] == ':') {
    const auto colon = AnswerName.find(':', 1);
    const String alias = AnswerName.substr(1, colon == String::npos ? String::npos : colon - 1);
    file = AliasPath(alias);
    if (file.empty() || colon == String::npos) {
      MessageDlg("查询条件中的数据库别名无效", mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    table = AnswerName.substr(colon + 1);
  }
  const String ext = LowerCase(ExtractFileExt(table));
  if (ext == ".db" || ext == ".dbf") table.erase(table.size() - ext.size());
  try {
    if (table.empty() || table.find_first_of("[]") != String::npos) DatabaseError("Invalid answer table name");
    std::unique_ptr<TADOConnection> own;
    TADOConnection* conn = dynamic_cast<TADOConnection*>(GetConnectionProp(DataSet));
    if (!file.empty() || !conn) {
      if (file.empty()) file = GetDatabaseNameProp(DataSet);
      own = std::make_unique<TADOConnection>(nullptr);
      own->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Session()->DatabaseFile(file));
      own->LoginPrompt = false;
      own->Open();
      conn = own.get();
    }
    String columns, marks;
    std::vector<TField*> fields;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
      TField* f = DataSet->Fields()->Fields(i);
      if (f->FieldKind != fkData && f->FieldKind != fkCalculated) continue;
      if (f->FieldName.find_first_of("[]") != String::npos) continue;
      fields.push_back(f);
      columns += (columns.empty() ? "" : ", ") + ("[" + f->FieldName + "] " + AnswerColumnType(f));
      marks += marks.empty() ? "?" : ", ?";
    }
    conn->Execute("DROP TABLE IF EXISTS [" + table + "]");
    conn->Execute("CREATE TABLE [" + table + "] (" + columns + ")");
    TADOCommand insert(nullptr);
    insert.SetConnection(conn);
    insert.SetCommandText("INSERT INTO [" + table + "] VALUES (" + marks + ")");
    for (std::size_t i = 0; i < fields.size(); ++i) insert.Parameters()->AddParameter();
    const TBookmark mark = DataSet->GetBookmark();
    DataSet->DisableControls();
    try {
      for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        for (std::size_t i = 0; i < fields.size(); ++i)
          insert.Parameters()->Items(static_cast<int>(i))->Value = fields[i]->AsVariant();
        insert.Execute();
      }
    } catch (...) {
      DataSet->EnableControls();
      throw;
    }
    if (DataSet->BookmarkValid(mark)) DataSet->GotoBookmark(mark);
    DataSet->EnableControls();
    return true;
  } catch (const Exception&) {
    MessageDlg("无法建立结果表 " + AnswerName, mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
}
