// Lists of strings: the abstract TStrings and the concrete TStringList.
// Indexes count from 0, as on the platform.
#pragma once

#include <functional>
#include <vector>

#include "Gbk.h"
#include "System.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  QUILLA_CLASS(TStrings, TPersistent)
 public:
  // The items: Strings[i] and Objects[i]. Index errors raise EStringListError
  // "List index out of bounds (i)".
  virtual int Count() const = 0;
  virtual String Strings(int index) const = 0;
  virtual void SetStrings(int index, const String& s);
  String operator[](int index) const { return Strings(index); }
  virtual TObject* Objects(int index) const;
  virtual void SetObjects(int index, TObject* obj);

  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* obj);
  void AddStrings(const TStrings* strings);
  void Append(const String& s) { Add(s); }
  virtual void Insert(int index, const String& s) = 0;
  void InsertObject(int index, const String& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int IndexOf(const String& s) const;
  int IndexOfName(const String& name) const;
  int IndexOfObject(const TObject* obj) const;
  bool Equals(const TStrings* other) const;

  // name=value items.
  String Names(int index) const;
  String Values(const String& name) const;
  // Setting an empty value removes the item; a missing name is appended.
  void SetValues(const String& name, const String& value);
  String ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const String& value);
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char c) { FNameValueSeparator = c; }

  // The items one per line; reading accepts CR LF, LF and CR line ends, and
  // the text always ends with a line break after each item.
  String Text() const;
  virtual void SetText(const String& text);
  // Items separated by Delimiter; items holding blanks, quotes, the
  // delimiter or control characters are quoted with QuoteChar.
  String DelimitedText() const;
  void SetDelimitedText(const String& text);
  // DelimitedText with ',' and '"'.
  String CommaText() const;
  void SetCommaText(const String& text);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char c) { FDelimiter = c; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char c) { FQuoteChar = c; }

  // Nesting calls; the list reports its changes once the last EndUpdate runs.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Without an encoding a file is read as UTF-8 when it starts with the
  // byte-order mark or is well-formed UTF-8, else as GBK; it is written as
  // UTF-8 without a mark. A missing file raises EFOpenError.
  void LoadFromFile(const String& fileName, TEncoding* encoding = nullptr);
  void SaveToFile(const String& fileName, TEncoding* encoding = nullptr) const;
  // The files go through these two, so a list with its own storage format
  // (the rich edit's lines) overrides only them.
  virtual void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr);
  virtual void SaveToStream(TStream* stream, TEncoding* encoding = nullptr) const;

  void Assign(TPersistent* source) override;

 protected:
  // Called by BeginUpdate/EndUpdate when the update count leaves or reaches 0.
  virtual void SetUpdateState(bool /*updating*/) {}
  virtual int CompareStrings(const String& a, const String& b) const;
  [[noreturn]] void Error(const String& msg, int index) const;
  String JoinDelimited(char delimiter, char quote) const;
  void SplitDelimited(const String& text, char delimiter, char quote);

  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  int FUpdateCount = 0;
};

class TStringList;
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);

class TStringList : public TStrings {
  QUILLA_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  ~TStringList() override = default;

  int Count() const override { return static_cast<int>(FItems.size()); }
  String Strings(int index) const override;
  void SetStrings(int index, const String& s) override;
  TObject* Objects(int index) const override;
  void SetObjects(int index, TObject* obj) override;

  // On a sorted list Add inserts at the sorted place and applies Duplicates
  // (dupError raises EStringListError "String list does not allow duplicates");
  // Insert, Exchange and Move raise EStringListError "Operation not allowed
  // on sorted list".
  int Add(const String& s) override;
  int AddObject(const String& s, TObject* obj) override;
  void Insert(int index, const String& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const String& s) const override;
  // Binary search on a sorted list: true with the index when found, else
  // false with the index where the string would go.
  bool Find(const String& s, int& index) const;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(const String& a, const String& b) const override;

 private:
  struct Item {
    String Str;
    TObject* Obj = nullptr;
  };
  void InsertItem(int index, const String& s, TObject* obj);
  void CheckIndex(int index) const;
  void SortItems(const std::function<bool(const Item&, const Item&)>& less);
  void QuickSort(int left, int right, TStringListSortCompare compare);

  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};
