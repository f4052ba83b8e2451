/*
 * Holds lists of strings with optional attached objects and converts them to and from line text,
 * delimited text, name-value pairs and streams. TStrings does this through basic operations such
 * as Strings, Insert, Delete and Clear, which TStringList supplies over the vector FItems. While
 * FSorted is set, Find searches by halving, so SetStrings, Insert and Exchange are refused and
 * additions go where Find says. BeginUpdate and EndUpdate nest and reduce a batch of changes to
 * one OnChanging and one OnChange, so the calls must be balanced.
 */
#include "Strings.h"

#include <algorithm>

#include "Streams.h"
#include "SysUtils.h"

QUILLA_IMPLEMENT_CLASS(TStrings)
QUILLA_IMPLEMENT_CLASS(TStringList)

// ---------------------------------------------------------------------------
// TStrings

void TStrings::Error(const String& msg, int index) const {
  throw EStringListError(StringReplace(msg, "%d", IntToStr(index), TReplaceFlags()));
}

void TStrings::SetStrings(int index, const String& s) {
  // Fetched first, because Delete drops the object along with the string.
  TObject* obj = Objects(index);
  Delete(index);
  InsertObject(index, s, obj);
}

TObject* TStrings::Objects(int) const { return nullptr; }

void TStrings::SetObjects(int, TObject*) {}

int TStrings::Add(const String& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* obj) {
  const int index = Add(s);
  SetObjects(index, obj);
  return index;
}

void TStrings::AddStrings(const TStrings* strings) {
  BeginUpdate();
  try {
    for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Strings(i), strings->Objects(i));
  } catch (...) {
    // The count must go down even when an addition throws, or the list would raise no more change
    // events.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::InsertObject(int index, const String& s, TObject* obj) {
  Insert(index, s);
  SetObjects(index, obj);
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const String s1 = Strings(index1);
  TObject* o1 = Objects(index1);
  SetStrings(index1, Strings(index2));
  SetObjects(index1, Objects(index2));
  SetStrings(index2, s1);
  SetObjects(index2, o1);
  EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  const String s = Strings(curIndex);
  TObject* obj = Objects(curIndex);
  Delete(curIndex);
  // newIndex is the place after the removal: from a b c, moving 0 to 2 gives b c a.
  InsertObject(newIndex, s, obj);
  EndUpdate();
}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0; i < Count(); ++i) {
    const String s = Strings(i);
    // Only the first separator counts, and items without one have no name. With = as the
    // separator, a=b=c has the name a and the value b=c.
    const std::size_t p = s.find(FNameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == obj) return i;
  return -1;
}

// Compares exactly, case included, unlike IndexOf, and ignores the attached objects.
bool TStrings::Equals(const TStrings* other) const {
  if (!other || other->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) != other->Strings(i)) return false;
  return true;
}

String TStrings::Names(int index) const {
  const String s = Strings(index);
  const std::size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

void TStrings::SetValues(const String& name, const String& value) {
  const int i = IndexOfName(name);
  // Setting an empty value removes the item instead of keeping a bare name.
  if (!value.empty()) {
    if (i < 0) Add(name + FNameValueSeparator + value);
    else SetStrings(i, name + FNameValueSeparator + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(int index) const {
  const String s = Strings(index);
  const std::size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  if (!value.empty()) {
    // A negative index appends an item. Names then finds no name in it, so the result is the
    // separator followed by the value.
    if (index < 0) index = Add("");
    SetStrings(index, Names(index) + FNameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::Text() const {
  String r;
  for (int i = 0; i < Count(); ++i) {
    r += Strings(i);
    // The last item gets a break too; SetText does not turn that final break into an extra empty
    // item.
    r += sLineBreak;
  }
  return r;
}

void TStrings::SetText(const String& text) {
  BeginUpdate();
  try {
    Clear();
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = i;
      while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
      Add(text.substr(i, j - i));
      // CR, LF and CR LF each count as one break, so a CR LF b LF gives a and b, while a LF LF b
      // gives an empty item between them.
      if (j < text.size() && text[j] == '\r') ++j;
      if (j < text.size() && text[j] == '\n') ++j;
      i = j;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

namespace {

// Tells whether an item would be split or misread without quotes. The unsigned cast matters: where
// char is signed, bytes above 127 in UTF-8 text would be negative and pass for blanks.
bool NeedsQuotes(const String& s, char quote, char delimiter) {
  for (char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter) return true;
  return false;
}

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

String TStrings::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar); }

String TStrings::JoinDelimited(char delimiter, char quote) const {
  // A single empty item would read back as no item at all: quote it.
  if (Count() == 1 && Strings(0).empty()) return String(2, quote);
  String r;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) r += delimiter;
    const String s = Strings(i);
    // Empty items need no quotes between delimiters: a, empty, b is written a,,b and reads back as
    // three items.
    r += NeedsQuotes(s, quote, delimiter) ? AnsiQuotedStr(s, quote) : s;
  }
  return r;
}

void TStrings::SetDelimitedText(const String& text) { SplitDelimited(text, FDelimiter, FQuoteChar); }

void TStrings::SplitDelimited(const String& text, char delimiter, char quote) {
  // As the platform reads it: blanks separate items as the delimiter does,
  // unless the item is quoted; a delimiter at the very end adds an empty item.
  BeginUpdate();
  try {
    Clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && IsSpace(text[p])) ++p;
    while (p < n) {
      String item;
      if (text[p] == quote) {
        ++p;
        while (p < n) {
          if (text[p] == quote) {
            // A doubled quote stands for one quote character, while a single one closes the item:
            // "b ""c""" gives b "c".
            if (p + 1 < n && text[p + 1] == quote) {
              item += quote;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          item += text[p++];
        }
      } else {
        const std::size_t start = p;
        while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter) ++p;
        item = text.substr(start, p - start);
      }
      Add(item);
      while (p < n && IsSpace(text[p])) ++p;
      if (p < n && text[p] == delimiter) {
        // The outer loop stops at the end of the text, so the empty item after a final delimiter
        // has to be added here.
        if (p + 1 == n) Add("");
        do {
          ++p;
        } while (p < n && IsSpace(text[p]));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::CommaText() const { return JoinDelimited(',', '"'); }

void TStrings::SetCommaText(const String& text) { SplitDelimited(text, ',', '"'); }

void TStrings::BeginUpdate() {
  // Called while the count is still 0, since Changing raises its event only then. EndUpdate lowers
  // the count first for the same reason.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String& fileName, TEncoding* encoding) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, encoding);
}

void TStrings::SaveToFile(const String& fileName, TEncoding* encoding) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream, encoding);
}

void TStrings::LoadFromStream(TStream* stream, TEncoding* encoding) {
  // Reads from the current position to the end, unlike TMemoryStream::LoadFromStream, which goes
  // back to the start.
  const std::int64_t size = stream->Size() - stream->Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  bytes.resize(static_cast<std::size_t>(stream->Read(bytes.data(), static_cast<int>(bytes.size()))));
  // With no encoding given, the bytes decide on loading, while SaveToStream uses UTF-8.
  if (!encoding) encoding = TEncoding::Detect(bytes);
  SetText(encoding->Decode(bytes));
}

void TStrings::SaveToStream(TStream* stream, TEncoding* encoding) const {
  if (!encoding) encoding = TEncoding::UTF8;
  const std::string bytes = encoding->Encode(Text());
  stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TStrings::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TStrings*>(source)) {
    // Clearing would empty the source as well.
    if (src == this) return;
    BeginUpdate();
    try {
      Clear();
      // The separators are copied along with the items, but FSorted is not, so a sorted
      // TStringList places the new items in its own order.
      FDelimiter = src->FDelimiter;
      FQuoteChar = src->FQuoteChar;
      FNameValueSeparator = src->FNameValueSeparator;
      AddStrings(src);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  inherited::Assign(source);
}

// ---------------------------------------------------------------------------
// TStringList

namespace {
const char* const kIndexError = "List index out of bounds (%d)";
const char* const kSortedError = "Operation not allowed on sorted list";
const char* const kDuplicateError = "String list does not allow duplicates";
}  // namespace

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(kIndexError, index);
}

String TStringList::Strings(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].Str;
}

void TStringList::SetStrings(int index, const String& s) {
  // A replaced string could land out of order and make Find miss items.
  if (FSorted) throw EStringListError(kSortedError);
  CheckIndex(index);
  Changing();
  FItems[static_cast<std::size_t>(index)].Str = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].Obj;
}

void TStringList::SetObjects(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  FItems[static_cast<std::size_t>(index)].Obj = obj;
  Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* obj) {
  int index = Count();
  // Find sets index whether or not it matches: to the first equal item or the insertion point.
  // Duplicates are looked for only in a sorted list; dupIgnore returns the existing index and
  // drops obj.
  if (FSorted && Find(s, index)) {
    switch (FDuplicates) {
      case dupIgnore: return index;
      case dupError: throw EStringListError(kDuplicateError);
      case dupAccept: break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const String& s) {
  if (FSorted) throw EStringListError(kSortedError);
  if (index < 0 || index > Count()) Error(kIndexError, index);
  InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const String& s, TObject* obj) {
  Changing();
  FItems.insert(FItems.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  if (FSorted) throw EStringListError(kSortedError);
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(const String& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const String& s, int& index) const {
  // The first matching item, or where s would be inserted.
  int lo = 0, hi = Count();
  // Halves the range until lo is the first item not less than s. In a c c e, searching c tries
  // indexes 2, 1 and 0 and ends at 1; searching d ends at 3 without a match, the place to insert
  // it.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems[static_cast<std::size_t>(mid)].Str, s) < 0) lo = mid + 1;
    else hi = mid;
  }
  index = lo;
  return lo < Count() && CompareStrings(FItems[static_cast<std::size_t>(lo)].Str, s) == 0;
}

void TStringList::SortItems(const std::function<bool(const Item&, const Item&)>& less) {
  Changing();
  std::stable_sort(FItems.begin(), FItems.end(), less);
  Changed();
}

void TStringList::Sort() {
  if (Count() < 2) return;
  // Items that compare equal keep their order, since SortItems is stable; the exchanges in
  // QuickSort give no such promise.
  SortItems([this](const Item& a, const Item& b) { return CompareStrings(a.Str, b.Str) < 0; });
}

void TStringList::QuickSort(int left, int right, TStringListSortCompare compare) {
  // The comparison sees indexes into the list itself, so the items are
  // exchanged in place while the pivot's index is followed.
  do {
    int i = left, j = right, p = left + (right - left) / 2;
    do {
      while (compare(this, i, p) < 0) ++i;
      while (compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]);
        // If the pivot was one of the two swapped, p follows it. With 3 1 2 the pivot 1 sits at
        // index 1; swapping indexes 0 and 1 gives 1 3 2 and p becomes 0.
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // The left part is sorted by recursion, the right part by another round of the outer loop.
    if (left < j) QuickSort(left, j, compare);
    left = i;
  } while (left < right);
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  if (Count() < 2 || !compare) return;
  Changing();
  QuickSort(0, Count() - 1, compare);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (FSorted == value) return;
  // The flag is set only after sorting, because Find relies on the order once FSorted is true.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (FCaseSensitive == value) return;
  FCaseSensitive = value;
  // The comparison has just changed, so the old order may no longer suit Find. FCaseSensitive must
  // be set before this, as Sort compares with it.
  if (FSorted) Sort();
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changing() {
  if (FUpdateCount == 0) OnChanging(this);
}

void TStringList::Changed() {
  if (FUpdateCount == 0) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}
