/*
 * Pins the exact text JetToSqlite makes of Jet statements and the quoting helpers make of raw
 * values. Results are compared as text and no statement runs against a database, so a change in
 * spacing or letter case fails too. SqlQuoted and SqlLikePattern return a quoted literal,
 * SqlLikeEscape only the escaped characters.
 */
#include "db/JetSql.h"

#include <gtest/gtest.h>

#include "rtl/SysUtils.h"

TEST(JetSql, Translations) {
  struct Case {
    const char* Jet;
    const char* Sqlite;
  };
  // Each TOP n moves to the end of its own select: in the nested row LIMIT 5 lands before the
  // closing bracket and LIMIT 2 at the very end. Slashed dates read month first, so 6/1/2013 is 1
  // June.
  const Case cases[] = {
      {"delete * from PubSystemLog  ", "delete from PubSystemLog  "},
      {"delete * from AreaInfoCL    where AreaID >1 ", "delete from AreaInfoCL    where AreaID >1 "},
      {"DELETE OrderInfo WHERE OrderID='1'", "DELETE FROM OrderInfo WHERE OrderID='1'"},
      {"Delete From T where A=1", "Delete From T where A=1"},
      {"select * from Menu where IsWithout=false", "select * from Menu where IsWithout=0"},
      {"update T set IsUp = True", "update T set IsUp = 1"},
      {"select 'true' as t", "select 'true' as t"},
      {"select Top 1 * from OrderInfo order by OrderID desc", "select * from OrderInfo order by OrderID desc LIMIT 1"},
      {"select top 2 a from (select TOP 5 a from T) where a > 1", "select a from (select a from T LIMIT 5) where a > 1 LIMIT 2"},
      {"select Left(a, 2), Right (b,1) from T left join U on 1", "select JetLeft(a, 2), JetRight (b,1) from T left join U on 1"},
      {"select a & 'x' & b from T", "select a || 'x' || b from T"},
      {"select * from T where d = #6/1/2013#", "select * from T where d = '2013-06-01'"},
      {"select * from T where d >= #2013-06-01 12:30:00#", "select * from T where d >= '2013-06-01 12:30:00'"},
      {"select \"it's\" as s", "select 'it''s' as s"},
      {"select * from Employee where EMPID='O''Brien'order by AutoSortID asc",
       "select * from Employee where EMPID='O''Brien'order by AutoSortID asc"},
      {"select * from  SysConfigure\r\n", "select * from  SysConfigure\r\n"},
      {"select * from T where a = '#1#' and b = 'delete * from x'", "select * from T where a = '#1#' and b = 'delete * from x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Jet);
    EXPECT_EQ(JetToSqlite(c.Jet), c.Sqlite);
  }
}

TEST(JetSql, QuotingKeepsTextsInside) {
  EXPECT_EQ(SqlQuoted("O'Brien"), "'O''Brien'");
  EXPECT_EQ(SqlQuoted(""), "''");
  // The input counts as raw text, so quotes already doubled double again.
  EXPECT_EQ(SqlQuoted("a''b"), "'a''''b'");
  EXPECT_EQ(SqlQuoted("x'; delete from T; --"), "'x''; delete from T; --'");
  EXPECT_EQ(SqlLikeEscape("50%_a\\b"), "50\\%\\_a\\\\b");
  // The value's own % gets a backslash and its quote is doubled, while the outer two % are added
  // as live wildcards.
  EXPECT_EQ(SqlLikePattern("O'5%"), "'%O''5\\%%' ESCAPE '\\'");
  EXPECT_EQ(SqlLikePattern("2013-06-", "", "%"), "'2013-06-%' ESCAPE '\\'");
}

TEST(JetSql, ControlCharactersAreRefusedBeforeTheyCutTheStatement) {
  // Line breaks and tabs are text; other control characters, NUL first, are
  // no text at all.
  EXPECT_EQ(SqlQuoted("a\tb\r\nc"), "'a\tb\r\nc'");
  for (char c : {'\0', '\x01', '\x1B', '\x1F', '\x7F'}) {
    // Appending a single char keeps the NUL inside the text, where a C literal would end at it.
    const String text = String("ab") + c + "' or 1=1 --";
    EXPECT_THROW(SqlQuoted(text), EConvertError) << static_cast<int>(c);
    EXPECT_THROW(SqlLikePattern(text), EConvertError) << static_cast<int>(c);
  }
  EXPECT_EQ(SqlQuoted("中文"), "'中文'");  // bytes above 0x7F are text
}
