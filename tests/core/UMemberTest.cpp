// Member searches, stored value and member-card transactions.
#include <algorithm>
#include <functional>
#include <map>

#include "CoreTestSupport.h"
#include "db/JetSql.h"

namespace {

class MemberTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    const String today = FormatDateTime("yyyy-mm-dd", Date());
    const String yesterday = FormatDateTime("yyyy-mm-dd", IncDay(Date(), -1));
    struct Row {
      const char *code, *name, *mobile, *state;
      String valid;
    };
    const Row rows[] = {
        {"A138", "王一", "15900000001", "使用", "2099-12-31"},
        {"B200", "李138", "15900000002", "使用", "2099-12-31"},
        {"C300", "张三", "13812340003", "使用", today},
        {"D400", "过期", "13800000004", "使用", yesterday},
        {"E500", "停用者", "13800000005", "停用", "2099-12-31"},
        {"F'1", "O'Neil", "100%", "使用", "2099-12-31"},
        {"G700", "百分号", "1000", "使用", "2099-12-31"},
    };
    for (const Row& r : rows)
      Db->ADOMainC->Execute(String("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ") +
                            "ValidDate, MemTypeID, MemTypeName, StoreMoney, ConsumeSum, CurPaySum) values (" +
                            SqlQuoted(r.code) + ", " + SqlQuoted(r.name) + ", " + SqlQuoted(r.mobile) + ", " +
                            SqlQuoted(r.state) + ", " + SqlQuoted(r.valid) + ", '100', '金卡会员', 88.5, 0, 0)");
  }
  std::vector<String> Found() {
    std::vector<String> codes;
    for (Db->asMemberInfo->First(); !Db->asMemberInfo->Eof(); Db->asMemberInfo->Next())
      codes.push_back(Db->asMemberInfo->FieldByName("MemberCode")->AsString());
    std::sort(codes.begin(), codes.end());
    return codes;
  }
};

TEST_F(MemberTest, FindMembersTriesCodeThenNameThenMobile) {
  struct Case {
    String text;
    bool found;
    std::vector<String> codes;
  };
  const Case cases[] = {
      // The code first, though names and mobile numbers hold "138" too.
      {"138", true, {"13800001", "13800002", "13800003", "13800004", "13800005", "A138"}},
      {"李1", true, {"B200"}},              // then the name
      {"2340003", true, {"C300"}},             // then the mobile; valid through today
      {" 张三 ", true, {"C300"}},           // trimmed
      {"过期", false, {}},                  // validity ended yesterday
      {"停用者", false, {}},                // not in use
      {"O'Neil", true, {"F'1"}},            // a quote is a plain character
      {"100%", true, {"F'1"}},              // so is % ("1000" does not match)
      {"_", false, {}},
      {"", false, {}},
      {"   ", false, {}},                   // blanks alone are no search either
      {" \t ", false, {}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Db->FindMembers(k.text), k.found) << k.text;
    if (k.found) {
      EXPECT_EQ(Found(), k.codes) << k.text;
    }
  }
  // A typed NUL cannot go into the statement: a conversion error, not a
  // database one.
  EXPECT_THROW(Db->FindMembers(String("13\0' or 1=1", 11)), EConvertError);
}

// A text that is a member's code whole names that member alone, never
// another whose code, name or mobile number contains it: FindMembers finds
// it alone (or nothing when it is stopped), a card is its member's or
// nobody's, and the take-away's lookup takes the code first and looks for a
// part of a code or a name only when asked to, and only one member's part.
TEST_F(MemberTest, AWholeCodeNamesItsMemberAlone) {
  Db->ADOMainC->Execute("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate) values "
                        "('800001', '赵六', '15900000008', '使用', '2099-12-31')");
  Db->ADOMainC->Execute("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate) values "
                        "('800002', '停用二', '15900000009', '停用', '2099-12-31')");
  struct Case {
    const char* what;
    std::function<bool()> find;
    std::vector<String> codes;  // none: not found
  };
  String card;
  const Case cases[] = {
      {"members 800001", [&] { return Db->FindMembers("800001"); }, {"800001"}},
      {"members 800002 stopped", [&] { return Db->FindMembers(" 800002 "); }, {}},
      {"members part of codes", [&] { return Db->FindMembers("80000"); }, {"13800001", "13800002", "13800003",
                                                                          "13800004", "13800005", "800001"}},
      {"card 800001", [&] { return Db->FindCardMember("800001", card); }, {"800001"}},
      {"card 800002 stopped", [&] { return Db->FindCardMember("800002", card); }, {}},
      {"card part of a mobile", [&] { return Db->FindCardMember("2340003", card); }, {}},
      {"card part of a code", [&] { return Db->FindCardMember("A13", card); }, {}},
      {"card a name", [&] { return Db->FindCardMember("王一", card); }, {}},
      {"member 800002 stopped", [&] { return Db->FindMember("800002", false); }, {"800002"}},
      {"member 800001 by part", [&] { return Db->FindMember("800001", true); }, {"800001"}},
      {"member part of a code, no part", [&] { return Db->FindMember("00003", false); }, {}},
      {"member part of a code", [&] { return Db->FindMember("00003", true); }, {"13800003"}},
      {"member part of a name", [&] { return Db->FindMember("一", true); }, {"A138"}},
      {"member part of two names", [&] { return Db->FindMember("王", true); }, {}},
      {"member part of several codes", [&] { return Db->FindMember("8000", true); }, {}},
      {"member part of a mobile", [&] { return Db->FindMember("2340003", true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card = "x";
    const bool found = c.find();
    EXPECT_EQ(found, !c.codes.empty());
    if (found) {
      EXPECT_EQ(Found(), c.codes);
    }
    if (String(c.what).rfind("card", 0) == 0) {
      EXPECT_EQ(card, c.codes.empty() ? String() : c.codes[0]);
    }
  }
  // A part of several members names none of them, and says so; a part of
  // one member, or no member's text, says nothing of several.
  const std::pair<const char*, bool> parts[] = {{"王", true}, {"8000", true}, {"一", false}, {"nobody", false}};
  for (const auto& [text, several] : parts) {
    TDinDB::TSeveralMembers said;
    said.Count = several ? 0 : 1;
    Db->FindMember(text, true, &said);
    EXPECT_EQ(said.Count > 0, several) << text;
    if (several) {
      EXPECT_FALSE(Db->asMemberInfo->Active()) << text;
    }
  }
}

// A text typed at the counter: the member whose code it is; else the one
// member whose whole name it is, though the name lies inside another's;
// else the one member whose code or name holds it. A text naming several
// (two of one name too) names none, and the message lists them by code,
// the first five and how many more.
TEST_F(MemberTest, AWholeNameNamesItsMemberAndSeveralAreListed) {
  struct Row {
    const char *code, *name, *level, *state;
  };
  const Row rows[] = {
      {"31001", "司马青", "金卡会员", "使用"},    {"39009", "司马青衫", "银卡会员", "使用"},
      {"31002", "端木蓉", "普通会员", "使用"},    {"31003", "端木蓉", "老主顾", "停用"},
      {"77005", "七五", "普通会员", "使用"},    {"77001", "七一", "普通会员", "使用"},
      {"77003", "七三", "普通会员", "使用"},    {"77007", "七七", "普通会员", "使用"},
      {"77002", "七二", "普通会员", "使用"},    {"77006", "七六", "普通会员", "使用"},
      {"77004", "七四", "普通会员", "使用"},
  };
  std::map<String, String> listed;  // code -> its line in the message
  for (const Row& r : rows) {
    Db->ADOMainC->Execute(String("insert into MemberInfo (MemberCode, MemberName, MemTypeName, UserState, ValidDate) "
                                 "values (") +
                          SqlQuoted(r.code) + ", " + SqlQuoted(r.name) + ", " + SqlQuoted(r.level) + ", " +
                          SqlQuoted(r.state) + ", '2099-12-31')");
    listed[r.code] = String(r.code) + "  " + r.name + "[" + r.level + "]";
  }
  const String head = "]相符，请输入完整的会员编号！";
  struct Case {
    const char* text;
    bool byPart;
    const char* member;                // the member found; null: none
    std::vector<const char*> several;  // listed, in the message's order
    int more = 0;                      // how many more the message counts
  };
  const Case cases[] = {
      {"司马青", true, "31001", {}},                    // a whole name inside 司马青衫
      {" 司马青 ", true, "31001", {}},
      {"司马青", false, nullptr, {}},                   // a code alone was asked for
      {"司马青衫", true, "39009", {}},
      {"青衫", true, "39009", {}},                    // part of one name
      {"青", true, nullptr, {"31001", "39009"}},      // part of two names
      {"端木蓉", true, nullptr, {"31002", "31003"}},    // two of one name, one stopped
      {"7700", true, nullptr, {"77001", "77002", "77003", "77004", "77005"}, 2},
      {"77003", true, "77003", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDinDB::TSeveralMembers several;
    const bool found = Db->FindMember(c.text, c.byPart, &several);
    EXPECT_EQ(found, c.member != nullptr);
    if (found) {
      EXPECT_EQ(Found(), std::vector<String>{c.member});
    }
    String message;
    if (!c.several.empty()) {
      message = "有多个会员与[" + Trim(c.text) + head;
      for (const char* code : c.several) message += "\n" + listed[code];
      if (c.more) message += "\n……另有" + IntToStr(c.more) + "个会员";
    }
    EXPECT_EQ(several.Count, static_cast<int>(c.several.size()) + c.more);
    EXPECT_EQ(several.Count ? TDinDB::SeveralMembersText(Trim(c.text), several) : String(), message);
  }
}

TEST_F(MemberTest, BaseInfoFindsEveryMemberAndDefaultsToTheWalkInGuest) {
  TMemberBaseInfo info;
  Db->GetMemberBaseInfo("D400", info);
  EXPECT_EQ(info.MemberName, "过期");
  Db->GetMemberBaseInfo("E500", info);
  EXPECT_EQ(info.MemberName, "停用者");
  EXPECT_EQ(info.MemTypeID, "100");
  EXPECT_EQ(info.MemTypeName, "金卡会员");
  for (const String& code : {String(""), String("nobody")}) {
    Db->GetMemberBaseInfo(code, info);
    EXPECT_EQ(info.MemberCode, "--------");
    EXPECT_EQ(info.MemberName, "普通宾客");
    EXPECT_EQ(info.MemTypeID, "0");
    EXPECT_EQ(info.MemTypeName, "普通会员");
  }
}

TEST_F(MemberTest, StoredValue) {
  EXPECT_EQ(Db->GetStoreMoney("A138"), Currency(88.5));
  EXPECT_EQ(Db->GetStoreMoney(""), Currency());
  EXPECT_EQ(Db->GetStoreMoney("nobody"), Currency());
  EXPECT_TRUE(Db->SetStoreMoney(" F'1 ", Currency(12.34)));
  EXPECT_EQ(Db->GetStoreMoney("F'1"), Currency(12.34));
  EXPECT_FALSE(Db->SetStoreMoney("nobody", Currency(1.0)));
  EXPECT_FALSE(Db->SetStoreMoney("", Currency(1.0)));
  EXPECT_FALSE(Db->asMemberInfo->Active());
}

TEST_F(MemberTest, TransactionsAreWrittenListedAndMarked) {
  auto rec = [](const String& code, const String& name, const String& type, double money, const String& at) {
    TMemberRec r;
    r.MemberCode = code;
    r.MemberName = name;
    r.ExchangeDateTime = at;
    r.IsChalkItUp = ChalkItUpNo;
    r.ExchangeType = type;
    r.ExchangeMoney = Currency(money);
    r.OrderID = "CZ260314120000";
    r.COEMPID = "Admin";
    r.COEMPName = "超级用户";
    r.SysID = 7;
    return r;
  };
  EXPECT_TRUE(SetDM->InsertMemberRec(rec("A138", "王一", ExchangeTopUp, 100, "2026-03-14 12:00:00")));
  EXPECT_TRUE(SetDM->InsertMemberRec(rec("B200", "李138", ExchangeRefund, -20, "2026-03-14 13:00:00")));
  EXPECT_TRUE(SetDM->InsertMemberRec(rec("--------", "普通宾客", ExchangeTopUp, 5, "2026-03-14 14:00:00")));
  EXPECT_TRUE(SetDM->InsertMemberRec(rec("C300", "张三", ExchangeTopUp, 7, "2026-03-20 10:00:00")));
  TMemberRec old = rec("C300", "张三", ExchangeTopUp, 9, "2026-03-14 09:00:00");
  old.IsChalkItUp = ChalkItUpYes;
  old.ChalkItUpDateTime = "2026-03-14 09:30:00";
  SetDM->InsertMemberRec(old);

  const TDateTime from = EncodeDateTime(2026, 3, 14, 0, 0, 0, 0), to = EncodeDateTime(2026, 3, 14, 23, 59, 59, 0);
  auto codes = [this] {
    std::vector<String> out;
    TADOQuery* q = Db->asMemberRec;
    for (q->First(); !q->Eof(); q->Next()) out.push_back(q->FieldByName("MemberCode")->AsString());
    return out;
  };
  EXPECT_TRUE(SetDM->FindMemberRec("", "*", "<>", from, to));
  EXPECT_EQ(codes(), std::vector<String>({"A138", "B200", "C300"}));  // AutoID order, no walk-in guest
  EXPECT_TRUE(SetDM->FindMemberRec("", ExchangeRefund, "<>", from, to));
  EXPECT_EQ(codes(), std::vector<String>({"B200"}));
  EXPECT_TRUE(SetDM->FindMemberRec("138", "*", "<>", from, to));  // code first
  EXPECT_EQ(codes(), std::vector<String>({"A138"}));
  EXPECT_TRUE(SetDM->FindMemberRec("张", "*", "<>", from, to));  // then the name
  EXPECT_EQ(codes(), std::vector<String>({"C300"}));
  EXPECT_FALSE(SetDM->FindMemberRec("%", "*", "<>", from, to));
  EXPECT_THROW(SetDM->FindMemberRec("", "*", "<> '' or 1=1 --", from, to), EDatabaseError);

  TMemberRecRecEdit mark{"2026-03-14 22:00:00", ChalkItUpYes, 7};
  EXPECT_TRUE(SetDM->MarkMemberRecRecorded(mark));
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
  EXPECT_EQ(Count("MemberRec", "ChalkItUpDateTime = '2026-03-14 22:00:00'"), 4);
  // The row already recorded keeps its own time.
  EXPECT_EQ(Count("MemberRec", "ChalkItUpDateTime = '2026-03-14 09:30:00'"), 1);
}

}  // namespace
