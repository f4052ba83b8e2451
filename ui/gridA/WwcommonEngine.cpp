// Helpers of the filters: field values in the engine's native parameter
// form, memo text of a record, cancelling a long filter with Escape, and
// the answer tables of query-by-example statements.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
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
  switch (Field->DataType()) {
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
  // Only an Escape is taken off the queue; other keys stay for the window
  // they were typed into.
  MSG msg{};
  if (!PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYLAST, PM_NOREMOVE)) return false;
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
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

String AliasPath(const String& /*Alias*/) {
  // No engine configuration exists here: every alias is unknown.
  return {};
}

bool SetQBEAnswerTable(TDataSet* /*DataSet*/, const String& /*Statement*/, const String& AnswerName) {
  if (AnswerName.empty()) return false;
  if (AnswerName[0] == ':') {
    MessageDlg("Invalid Alias in QBE", mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  MessageDlg("Unable to create answer table " + AnswerName, mtWarning, TMsgDlgButtons{mbOK}, 0);
  return false;
}
