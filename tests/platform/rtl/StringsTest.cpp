/*
 * Exercises TStringList through its public calls: editing, lookup, name and value access, parsing
 * of lines and delimited text, sorting, change events, assignment, and saving and loading in UTF-8
 * or GBK. A test fills a list, acts on it and compares the contents as a plain vector, so that
 * order, count and text are checked at once. No list is shared between tests. The file tests share
 * only the folder named by QUILLA_TEST_TMP, which the code here does not create.
 */
#include "rtl/Strings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "rtl/Streams.h"
#include "rtl/SysUtils.h"

namespace {

// Copies the strings in index order. Attached objects are left out, so tests check those through
// Objects.
std::vector<String> Items(const TStrings& list) {
  std::vector<String> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

TEST(StringList, AddInsertDeleteAndObjects) {
  TStringList list;
  TObject a, b;
  EXPECT_EQ(list.Add("one"), 0);
  EXPECT_EQ(list.AddObject("two", &a), 1);
  list.Insert(0, "zero");
  list.InsertObject(3, "three", &b);
  EXPECT_EQ(Items(list), (std::vector<String>{"zero", "one", "two", "three"}));
  // Inserting "zero" in front moved "two" from index 1 to 2, and its object has to move with it.
  EXPECT_EQ(list.Objects(2), &a);
  EXPECT_EQ(list.IndexOfObject(&b), 3);
  EXPECT_EQ(list.IndexOf("TWO"), 2);  // without regard to case
  EXPECT_EQ(list.IndexOf("four"), -1);
  list.Delete(0);
  // The list is now one, two, three, with &b on the last; the swap must carry that object to index
  // 0.
  list.Exchange(0, 2);
  EXPECT_EQ(Items(list), (std::vector<String>{"three", "two", "one"}));
  EXPECT_EQ(list.Objects(0), &b);
  // The target index is where the item ends up, so "three" becomes the last item.
  list.Move(0, 2);
  EXPECT_EQ(Items(list), (std::vector<String>{"two", "one", "three"}));
  EXPECT_EQ(list.Objects(2), &b);
  list.SetStrings(1, "uno");
  EXPECT_EQ(list.Strings(1), "uno");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexErrors) {
  TStringList list;
  list.Add("a");
  try {
    list.Strings(5);
    // Reached only when nothing was thrown; without it a lost bounds check would pass unnoticed.
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (5)");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);
  // Count is 1 here, so Insert accepts 0 and 1, while Objects accepts only 0.
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
  EXPECT_THROW(list.Objects(1), EStringListError);
  list.Insert(1, "b");  // inserting at Count appends
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  // "plain" has no separator, so its name is empty; "Empty=" has a name and is found by it
  // although its value is empty.
  list.SetText("ShopID=008\nName=快餐店\nplain\nEmpty=\n");
  EXPECT_EQ(list.Names(0), "ShopID");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("shopid"), "008");
  EXPECT_EQ(list.Values("Missing"), "");
  EXPECT_EQ(list.ValueFromIndex(1), "快餐店");
  EXPECT_EQ(list.IndexOfName("EMPTY"), 3);
  // An existing name is rewritten where it stands and an unknown one is appended, so ShopID stays
  // first and New comes last.
  list.SetValues("ShopID", "010");
  list.SetValues("New", "x");
  list.SetValues("Name", "");  // an empty value removes the item
  EXPECT_EQ(Items(list), (std::vector<String>{"ShopID=010", "plain", "Empty=", "New=x"}));
  list.SetNameValueSeparator(':');
  list.Add("Key:v");
  EXPECT_EQ(list.Values("key"), "v");
}

TEST(StringList, TextLineBreaks) {
  TStringList list;
  // CR LF must count as one break; read as two, it would leave an empty item after "a".
  list.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(Items(list), (std::vector<String>{"a", "b", "c", "d"}));
  list.SetText("a\n\nb\n");
  EXPECT_EQ(Items(list), (std::vector<String>{"a", "", "b"}));
  // Each line is written with a line feed after it, and a final line feed adds no item on reading,
  // so this text comes back unchanged.
  EXPECT_EQ(list.Text(), "a\n\nb\n");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

// A text for SetCommaText and the items it must yield. An empty vector means no items, which
// differs from a vector holding one empty string.
struct DelimitedCase {
  String Text;
  std::vector<String> Items;
};

TEST(StringList, CommaTextReadsAsThePlatformDoes) {
  // Inside quotes a doubled quote stands for one. A trailing comma opens a last, empty item. The
  // explicit length 3 keeps the NUL, at which a plain literal would end.
  const DelimitedCase cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a, b ,c", {"a", "b", "c"}},
      {"a b", {"a", "b"}},  // an unquoted blank separates too
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"", {}},
      {"\"\"", {""}},
      {"快餐,\"套 餐\"", {"快餐", "套 餐"}},
      {String("a\0b", 3), {"a", "b"}},  // a stray NUL is a blank, never a hang
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetCommaText(c.Text);
    EXPECT_EQ(Items(list), c.Items) << c.Text;
  }
}

TEST(StringList, CommaTextRoundTrips) {
  TStringList list, back;
  for (const char* s : {"plain", "with blank", "quote\"d", "", "逗,号", "last"}) list.Add(s);
  // Items holding a blank, a quote or a comma are wrapped in quotes; the empty one shows only as
  // two commas in a row.
  EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"quote\"\"d\",,\"逗,号\",last");
  back.SetCommaText(list.CommaText());
  EXPECT_TRUE(back.Equals(&list));
  TStringList one;
  // Empty text reads back as no items, so a list of one empty string needs a different text to
  // survive the round trip.
  one.Add("");
  back.SetCommaText(one.CommaText());
  EXPECT_EQ(back.Count(), 1);
}

TEST(StringList, DelimiterAndQuoteChar) {
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  list.SetDelimitedText("a;'b;c';d");
  EXPECT_EQ(Items(list), (std::vector<String>{"a", "b;c", "d"}));
  EXPECT_EQ(list.DelimitedText(), "a;'b;c';d");
  EXPECT_EQ(list.CommaText(), "a,b;c,d");
  EXPECT_EQ(list.Delimiter(), ';');  // CommaText leaves the settings alone
}

TEST(StringList, SortedAndDuplicates) {
  TStringList list;
  // With sorting on, each Add puts the string in its place. The order ignores case, so Fig follows
  // banana.
  list.SetSorted(true);
  for (const char* s : {"pear", "apple", "Fig", "banana"}) list.Add(s);
  EXPECT_EQ(Items(list), (std::vector<String>{"apple", "banana", "Fig", "pear"}));
  int index;
  EXPECT_TRUE(list.Find("FIG", index));
  EXPECT_EQ(index, 2);
  // A failed Find still sets the index to where the string would go: after banana at 1, hence 2.
  EXPECT_FALSE(list.Find("cherry", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.Add("apple"), 0);  // dupIgnore: the existing index, nothing added
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(dupError);
  try {
    list.Add("pear");
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "String list does not allow duplicates");
  }
  list.SetDuplicates(dupAccept);
  list.Add("pear");
  EXPECT_EQ(list.Count(), 5);
  // Edits by position could break the order, so a sorted list refuses them even when it accepts
  // duplicates.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  EXPECT_THROW(list.Exchange(0, 1), EStringListError);
  EXPECT_THROW(list.SetStrings(0, "x"), EStringListError);
}

TEST(StringList, CaseSensitivityAndChineseOrder) {
  TStringList list;
  list.Add("b");
  list.Add("B");
  EXPECT_EQ(list.IndexOf("B"), 0);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("B"), 1);
  TStringList names;
  for (const char* s : {"菜", "阿", "白"}) names.Add(s);
  names.Sort();
  // By Unicode code point 阿 (U+963F) would come last, after 白 (U+767D) and 菜 (U+83DC).
  EXPECT_EQ(Items(names), (std::vector<String>{"阿", "白", "菜"}));
}

// CustomSort passes two indexes, not strings. Casting each size before subtracting keeps the
// difference signed, so a shorter first string gives a negative result.
int ByLength(TStringList* list, int a, int b) {
  return static_cast<int>(list->Strings(a).size()) - static_cast<int>(list->Strings(b).size());
}

TEST(StringList, CustomSort) {
  TStringList list;
  for (const char* s : {"ccc", "a", "dddd", "bb", "", "eeeee"}) list.Add(s);
  list.CustomSort(ByLength);
  EXPECT_EQ(Items(list), (std::vector<String>{"", "a", "bb", "ccc", "dddd", "eeeee"}));
}

class Listener : public TObject {
 public:
  void Changed(TObject*) { ++Changes; }
  void Changing(TObject*) { ++Changings; }
  int Changes = 0;
  int Changings = 0;
};

TEST(StringList, ChangeEventsAndUpdates) {
  TStringList list;
  Listener l;
  list.OnChange = TNotifyEvent(&l, &Listener::Changed);
  list.OnChanging = TNotifyEvent(&l, &Listener::Changing);
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(l.Changes, 2);
  EXPECT_EQ(l.Changings, 2);
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("c");
  list.Delete(0);
  // The inner end only lowers the nesting, so both edits stay unreported until the outer one.
  list.EndUpdate();
  EXPECT_EQ(l.Changes, 2);
  list.EndUpdate();
  EXPECT_EQ(l.Changes, 3);  // once, when the last update ends
  // OnChanging also rose by one for the whole batch, not once per edit.
  EXPECT_EQ(l.Changings, 3);
  list.SetText("x\ny");
  EXPECT_EQ(l.Changes, 4);
}

TEST(StringList, AssignAndEquals) {
  TStringList a, b;
  TObject o;
  a.AddObject("x", &o);
  a.Add("y");
  a.SetDelimiter(';');
  b.Add("old");
  // Assign replaces the content: had "old" stayed, Equals would fail.
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_EQ(b.Objects(0), &o);
  EXPECT_EQ(b.Delimiter(), ';');
  b.Add("z");
  EXPECT_FALSE(b.Equals(&a));
  TPersistent other;
  EXPECT_THROW(b.Assign(&other), EConvertError);
}

class StringListFileTest : public ::testing::Test {
 protected:
  String Path(const String& name) { return String(QUILLA_TEST_TMP) + "/" + name; }
  // Reads the stored bytes, so encoding and line ends are checked without the list's own loader. A
  // file that cannot be opened gives an empty string.
  static std::string Bytes(const String& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(StringListFileTest, GbkAndUtf8Files) {
  TStringList list;
  list.Add("快餐");
  list.Add("abc");
  list.SaveToFile(Path("gbk.txt"), TEncoding::GBK);
  EXPECT_EQ(Bytes(Path("gbk.txt")), "\xBF\xEC\xB2\xCD\nabc\n");
  list.SaveToFile(Path("utf8.txt"));
  EXPECT_EQ(Bytes(Path("utf8.txt")), "快餐\nabc\n");

  TStringList back;
  back.LoadFromFile(Path("gbk.txt"), TEncoding::GBK);
  EXPECT_TRUE(back.Equals(&list));
  back.LoadFromFile(Path("gbk.txt"));  // detected: not well-formed UTF-8
  EXPECT_TRUE(back.Equals(&list));
  back.LoadFromFile(Path("utf8.txt"));
  EXPECT_TRUE(back.Equals(&list));
  std::ofstream(Path("bom.txt"), std::ios::binary) << "\xEF\xBB\xBF" "x\r\ny";
  // The byte order mark must be dropped, or the first item would start with three extra bytes.
  back.LoadFromFile(Path("bom.txt"));
  EXPECT_EQ(Items(back), (std::vector<String>{"x", "y"}));
}

TEST_F(StringListFileTest, MissingFileRaisesNamingIt) {
  TStringList list;
  try {
    list.LoadFromFile(Path("missing.txt"));
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find("missing.txt"), String::npos) << e.Message;
  }
}

TEST_F(StringListFileTest, Streams) {
  TStringList list;
  list.Add("a");
  list.Add("快");
  TMemoryStream ms;
  list.SaveToStream(&ms, TEncoding::GBK);
  // In GBK "a" takes one byte and 快 two, with a line feed after each: 1 + 1 + 2 + 1 = 5.
  EXPECT_EQ(ms.Size(), 5);
  // Saving leaves the position behind the data, so loading needs the rewind.
  ms.SetPosition(0);
  TStringList back;
  back.LoadFromStream(&ms, TEncoding::GBK);
  EXPECT_TRUE(back.Equals(&list));
}

}  // namespace
