// The members window end to end: members added, edited and deleted through
// the member dialog, levels through the level dialog, birthdays looked up,
// member orders found and printed, the member settings saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "TestEngine.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberOrderRep.h"
#include "UMemberTypeForm.h"
#include "UOthCheckOutForm.h"
#include "UOtherOrderKCForm.h"
#include "UTypedNumber.h"
#include "UWriteConflicts.h"
#include "gridA/Wwlocate.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

class MemberMainTest : public MemberTest {
 protected:
  void TearDown() override {
    script.Detach();
    if (Form) Form->Close();
    delete Form;
    Form = nullptr;
    Pump();
    MemberTest::TearDown();
  }
  void Open() {
    Form = new TMemberMainForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
    Boxes().clear();
  }
  // Runs `Steps` inside the dialog that `Action` opens.
  void InDialog(TAction* Action, std::vector<std::function<void()>> Steps) {
    script.Set(std::move(Steps));
    script.Attach();
    Action->Execute();
    Pump();
    script.Detach();
  }
  template <class T>
  static T* Active() {
    return dynamic_cast<T*>(Screen->ActiveForm());
  }
  // Focuses the control and types the text; the keys wait in the queue
  // (inside a dialog, one field per step of the script).
  static void TypeInto(TWinControl* Control, const String& Text) {
    Control->SetFocus();
    ClearFocusedEdit();
    Type(Text);
  }
  String Member(const String& Code, const char* Field) {
    return Scalar(String("select ") + Field + " from MemberInfo where MemberCode = " + SqlQuoted(Code)).AsString();
  }
  std::vector<String> Codes(TDataSet* Set) {
    std::vector<String> out;
    for (Set->First(); !Set->Eof(); Set->Next()) out.push_back(Set->FieldByName("MemberCode")->AsString());
    Set->First();
    return out;
  }
  bool Locate(const String& Code) {
    return Db->asMemberInfo->Locate("MemberCode", Variant(Code), TLocateOptions{});
  }

  TMemberMainForm* Form = nullptr;
  TIdleScript script;
};

TEST_F(MemberMainTest, OpensOnTheMembersWithTheBirthdayAndOrderPeriods) {
  Exec("update SysConfigure set PromptDay = 10");
  Db->LoadSysConfigure();
  Open();
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "会员管理");
  EXPECT_EQ(Form->suiPCSysSet->GetActivePageIndex(), 0);
  const auto listed = Codes(Db->asMemberInfo);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "--------"), 0) << "the walk-in guest is never listed";
  EXPECT_EQ(listed.size(), 5u);
  WORD y, m, d;
  DecodeDate(Date(), y, m, d);
  EXPECT_EQ(Form->cbBeginMon->Text(), IntToStr(m));
  EXPECT_EQ(Form->cbBeginDay->Value(), d);
  DecodeDate(Date() + 10, y, m, d);
  EXPECT_EQ(Form->cbEndMon->Text(), IntToStr(m));
  EXPECT_EQ(Form->cbEndDay->Value(), d);
  EXPECT_EQ(Form->dtBeginDate->Date(), Date() - 1);
  EXPECT_EQ(DateOf(Form->dtEndDate->Date()), Date() + 10);
  EXPECT_EQ(Form->OrderID(), "--");
  const char* names[] = {"members_window_members", "members_window_orders", "members_window_birthdays",
                         "members_window_settings"};
  for (int page = 0; page < 4; ++page) {
    Form->suiPCSysSet->SetActivePageIndex(page);
    Form->suiPCSysSetChange(Form->suiPCSysSet);
    Pump();
    SaveWindowPng(Form, names[page]);
  }
}

// A count of birthday days of a year or more, stored before the field was
// limited, looks as far ahead as the field allows: the birthday period ends
// MaxBirthdayPromptDays days from today, never comes round to a day or a
// month from today.
TEST_F(MemberMainTest, AStoredPromptOfAYearOrMoreLooksAsFarAsTheFieldAllows) {
  for (int stored : {365, 400}) {
    SCOPED_TRACE(stored);
    Exec("update SysConfigure set PromptDay = " + IntToStr(stored));
    Db->LoadSysConfigure();
    Open();
    WORD y, m, d;
    DecodeDate(Date() + MaxBirthdayPromptDays, y, m, d);
    EXPECT_EQ(Form->cbEndMon->Text(), IntToStr(m));
    EXPECT_EQ(Form->cbEndDay->Value(), d);
    Form->Close();
    delete Form;
    Form = nullptr;
    Pump();
  }
}

// The birthday period across the year end finds members born in either part.
TEST_F(MemberMainTest, BirthdaySearchAcrossTheYearEnd) {
  struct Born {
    const char* code;
    const char* md;
  };
  for (const Born& b : {Born{"B1230", "1230"}, Born{"B0103", "0103"}, Born{"B1224", "1224"}, Born{"B0105", "0105"}}) {
    AddMember(b.code, b.code, "0");
    Exec(String("update MemberInfo set MemBirthdayMD = '") + b.md + "' where MemberCode = '" + b.code + "'");
  }
  Open();
  Form->suiPCSysSet->SetActivePageIndex(2);
  struct Case {
    int fromMonth, fromDay, toMonth, toDay;
    std::vector<String> found;
  };
  const Case cases[] = {
      {12, 25, 1, 4, {"B1230", "B0103"}},  // 25 December with ten days ahead
      {12, 20, 12, 30, {"B1224", "B1230"}},
      {1, 1, 1, 5, {"B0103", "B0105"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromMonth) + "-" + std::to_string(c.fromDay));
    Form->cbBeginMon->SetItemIndex(c.fromMonth - 1);
    Form->cbBeginDay->SetValue(c.fromDay);
    Form->cbEndMon->SetItemIndex(c.toMonth - 1);
    Form->cbEndDay->SetValue(c.toDay);
    Form->atFindMemberInfo->Execute();
    auto found = Codes(Form->asBirthday);
    std::sort(found.begin(), found.end());
    auto expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

// A new member through the dialog: the defaults, the level's discount and
// points, the checks; then an edit keeps the code and registration date.
TEST_F(MemberMainTest, AddAndEditAMember) {
  Db->SysConfigure.IsICMember = false;  // the code is typed
  Open();
  String caption;
  TDateTime valid = 0, birthday = 0;
  std::vector<String> refusals;
  InDialog(Form->atAddMemberInfo,
           {[&] {
              auto* dialog = Active<TMemberEditZYForm>();
              ASSERT_NE(dialog, nullptr);
              caption = dialog->suBaseForm->GetCaption();
              valid = dialog->dtValidDate->Date();
              birthday = dialog->dtMemBirthday->Date();
              EXPECT_FALSE(dialog->etMemberCode->ReadOnly());
              SaveWindowPng(dialog, "member_dialog");
              Press(VK_F5);  // no code yet
              Press(VK_RETURN);
            },
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberCode, "13800001"); },  // taken
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "李雷"); },
            [&] {
              Press(VK_F5);
              Press(VK_RETURN);
            },
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberCode, "M0001"); },
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMobilePhone, "13511112222"); },
            [&] {
              Active<TMemberEditZYForm>()->frMemTypeList->cbMemType->SetFocus();
              Press(VK_END);  // the last level: 老主顾, 0.99 and 2000 points
            },
            [] { Press(VK_F5); }});
  for (const auto& b : BoxTexts()) refusals.push_back(b);
  EXPECT_EQ(caption, "会员信息[增加]");
  EXPECT_EQ(valid, Date() + 365);
  EXPECT_EQ(birthday, Date() - 10);
  EXPECT_EQ(refusals, (std::vector<String>{"提示|请输入会员编号！", "提示|会员编号重复！"}));
  ASSERT_EQ(Member("M0001", "MemberName"), "李雷");
  EXPECT_EQ(Member("M0001", "MemTypeName"), "老主顾");
  EXPECT_EQ(Member("M0001", "MemTypeID"), "106");
  EXPECT_EQ(StrToCurr(Member("M0001", "MemDiscount")), StrToCurr("0.99"));
  EXPECT_EQ(Member("M0001", "CurPaySum"), "2000");
  EXPECT_EQ(StoreMoney("M0001"), Currency());
  ASSERT_FALSE(Member("M0001", "ConsumeSum").empty()) << "a new member has spent nothing, not nothing known";
  EXPECT_EQ(StrToCurr(Member("M0001", "ConsumeSum")), Currency());
  EXPECT_EQ(Member("M0001", "BookInDate"), FormatDateTime("yyyy-MM-dd", Date()));
  EXPECT_EQ(Member("M0001", "ValidDate"), FormatDateTime("yyyy-MM-dd", Date() + 365));
  EXPECT_EQ(Member("M0001", "MemBirthdayMD"), FormatDateTime("MMdd", Date() - 10));
  EXPECT_EQ(Member("M0001", "UserState"), "使用");
  EXPECT_EQ(Member("M0001", "MemberSex"), "男");

  // Edit a demo member (its registration stored with a time of day): the
  // code and registration stay, the level is kept when not touched.
  ASSERT_TRUE(Locate("13800002"));
  const String booked = Member("13800002", "BookInDate");
  bool codeEnabled = true;
  InDialog(Form->atEditMemberInfo, {[&] {
                                      auto* dialog = Active<TMemberEditZYForm>();
                                      ASSERT_NE(dialog, nullptr);
                                      caption = dialog->suBaseForm->GetCaption();
                                      codeEnabled = dialog->etMemberCode->Enabled();
                                      EXPECT_EQ(dialog->frMemTypeList->cbMemType->Text(), "银卡会员");
                                      EXPECT_EQ(dialog->cbMemberSex->Text(), "女");
                                      dialog->cbUserState->SetItemIndex(1);
                                      TypeInto(dialog->etMemberName, "王芳芳");
                                    },
                                    [] { Press(VK_F5); }});
  EXPECT_EQ(caption, "会员信息[编辑]");
  EXPECT_FALSE(codeEnabled);
  EXPECT_EQ(Member("13800002", "MemberName"), "王芳芳");
  EXPECT_EQ(Member("13800002", "UserState"), "停用");
  EXPECT_EQ(Member("13800002", "MemTypeID"), "101");
  EXPECT_EQ(Member("13800002", "MemTypeName"), "银卡会员");
  EXPECT_EQ(Member("13800002", "BookInDate").substr(0, 10), booked.substr(0, 10));
}

// A member edited for one field keeps every other one as stored, what the
// dialog shows but may not change included: its registration with the time
// of day it was stored with, and a level the level list no longer offers
// (deleted since), shown under its stored name and written back as it was.
TEST_F(MemberMainTest, EditingOneFieldOfAMemberKeepsTheOthersAsStored) {
  Db->SysConfigure.IsICMember = false;
  Exec("update MemberInfo set BookInDate = '2013-10-01 10:00:00', MemTypeID = '109', MemTypeName = '旧卡会员', "
       "MemDiscount = 0.95, MemberTel = '0571-1', Remark = '老客', UserState = '挂失', MemberSex = '' "
       "where MemberCode = '13800003'");
  const char* kept[] = {"MemberCode", "MemberName", "MobilePhone", "MemberSex", "MemBirthday", "MemBirthdayMon",
                        "MemBirthdayDay", "MemBirthdayMD", "MemDiscount", "ConsumeSum", "CurPaySum", "UserState",
                        "BookInDate", "ValidDate", "Remark", "MemTypeID", "MemTypeName", "StoreMoney"};
  std::map<String, String> before;
  for (const char* f : kept) before[f] = Member("13800003", f);
  Open();
  ASSERT_TRUE(Locate("13800003"));
  String level, state, sex = "?";
  InDialog(Form->atEditMemberInfo, {[&] {
                                      auto* dialog = Active<TMemberEditZYForm>();
                                      ASSERT_NE(dialog, nullptr);
                                      level = dialog->frMemTypeList->cbMemType->Text();
                                      state = dialog->cbUserState->Text();
                                      sex = dialog->cbMemberSex->Text();
                                      TypeInto(dialog->etMemberTel, "0571-2");
                                    },
                                    [] { Press(VK_F5); }});
  EXPECT_EQ(level, "旧卡会员");
  EXPECT_EQ(state, "挂失");
  EXPECT_EQ(sex, "");
  EXPECT_EQ(Member("13800003", "MemberTel"), "0571-2");
  for (const char* f : kept) EXPECT_EQ(Member("13800003", f), before[f]) << f;
}

// Points typed in the member dialog while a counter books points to the
// member (12 of them, after the list showed 100): the counter's points
// stay, and the points change by what was typed over those shown.
TEST_F(MemberMainTest, PointsTypedChangeThePointsACounterBookedMeanwhile) {
  Db->SysConfigure.IsICMember = false;
  struct Case {
    const char* typed;
    const char* stored;  // 100 + 12 + (typed - 100)
  } cases[] = {{"150", "162"}, {"40", "52"}};
  for (const Case& c : cases) {
    Exec("update MemberInfo set CurPaySum = 100 where MemberCode = '13800003'");
    Open();
    ASSERT_TRUE(Locate("13800003"));
    InDialog(Form->atEditMemberInfo, {[&] {
                                        auto* dialog = Active<TMemberEditZYForm>();
                                        ASSERT_NE(dialog, nullptr);
                                        Exec("update MemberInfo set CurPaySum = CurPaySum + 12 "
                                             "where MemberCode = '13800003'");
                                        TypeInto(dialog->etCurPaySum, c.typed);
                                      },
                                      [] { Press(VK_F5); }});
    EXPECT_EQ(Member("13800003", "CurPaySum"), c.stored) << c.typed;
    EXPECT_EQ(Db->asMemberInfo->FieldByName("MemberCode")->AsString(), "13800003");
    EXPECT_EQ(Db->asMemberInfo->FieldByName("CurPaySum")->AsString(), c.stored) << "the list shows them";
    Form->Close();
    delete Form;
    Form = nullptr;
    Pump();
  }
}

// With member cards the code comes from the card.
TEST_F(MemberMainTest, NewMemberCodeFromTheCard) {
  PutCard("0C0FFEE0");
  Open();
  bool readOnly = false;
  InDialog(Form->atAddMemberInfo, {[&] {
             auto* dialog = Active<TMemberEditZYForm>();
             ASSERT_NE(dialog, nullptr);
             readOnly = dialog->etMemberCode->ReadOnly();
             Press(VK_F3);
           },
           [] { Press(VK_F5); }});
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(Member("0C0FFEE0", "MemberName"), "0C0FFEE0");
}

TEST_F(MemberMainTest, DeleteOnlyWithoutStoredMoney) {
  AddMember("D1", "一分钱", "0.01");
  AddMember("D0", "零钱", "0");
  Open();
  ASSERT_TRUE(Locate("D1"));
  Press(VK_RETURN);
  Form->atDeleteMemberInfo->Execute();
  ASSERT_TRUE(Locate("D0"));
  Press('Y');
  Form->atDeleteMemberInfo->Execute();
  Pump();
  EXPECT_EQ(BoxTexts(), (std::vector<String>{"提示|当前会员可用金额大于0元，\n必须进行退款操作后,\n才能删除当前会员信息！",
                                             "提示|删除之后将不能恢复，真的要删除！"}));
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'D1'"), 1);
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'D0'"), 0);
}

// The grid's indicator button opens the locate dialog on the grid's columns,
// offered by the titles the grid shows, and a member is found by one of them.
TEST_F(MemberMainTest, LocateOffersTheGridsColumnsByTheirTitles) {
  AddMember("L1", "韩梅梅", "0");
  Open();
  std::vector<String> offered;
  bool picked = false;
  script.Set({[&] {
                auto* dialog = Active<TwwLocateDlg>();
                ASSERT_NE(dialog, nullptr);
                SaveWindowPng(dialog, "members_locate");
                TStrings* items = dialog->FieldNameComboBox->Items();
                for (int i = 0; i < items->Count(); ++i) offered.push_back(items->Strings(i));
                const int name = items->IndexOf("会员名称");
                picked = name >= 0;
                if (!picked) {
                  Press(VK_ESCAPE);
                  return;
                }
                dialog->FieldNameComboBox->SetItemIndex(name);
                TypeInto(dialog->SearchValue, "韩梅梅");
              },
              [] { Press(VK_RETURN); }});
  script.Attach();
  Form->wwDBGrid1IButton->Click();
  Pump();
  script.Detach();
  std::vector<String> titles;
  for (int i = 0; i < Form->wwDBGrid1->Selected()->Count(); ++i) {
    const String line = Form->wwDBGrid1->Selected()->Strings(i);
    const auto tab = line.find('\t', line.find('\t') + 1);
    titles.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  std::sort(titles.begin(), titles.end());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, titles);
  ASSERT_TRUE(picked);
  EXPECT_EQ(Db->asMemberInfo->FieldByName("MemberCode")->AsString(), "L1");
  EXPECT_TRUE(BoxTexts().empty());
  SaveWindowPng(Form, "members_located");
}

TEST_F(MemberMainTest, LevelsAddedEditedAndDeleted) {
  Open();
  Form->suiPCSysSet->SetActivePageIndex(3);
  String caption;
  InDialog(Form->atAddType, {[&] {
                               auto* dialog = Active<TMemberTypeForm>();
                               ASSERT_NE(dialog, nullptr);
                               caption = dialog->suBaseForm->GetCaption();
                               TypeInto(dialog->etMemTypeID, "100");  // taken
                             },
                             [&] { TypeInto(Active<TMemberTypeForm>()->etMemTypeName, " 钻石卡 "); },
                             [&] { TypeInto(Active<TMemberTypeForm>()->spInitCurPaySum, "50"); },
                             [&] {
                               auto* dialog = Active<TMemberTypeForm>();
                               dialog->lb88->Click();
                               SaveWindowPng(dialog, "member_level_dialog");
                               Press(VK_F5);
                               Press(VK_RETURN);
                             },
                             [&] { TypeInto(Active<TMemberTypeForm>()->etMemTypeID, "107"); },
                             [] { Press(VK_F5); }});
  EXPECT_EQ(caption, "会员等级[增加]");
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|等级编号！"});
  auto level = Query("select * from MemInfoType where MemTypeID = '107'");
  ASSERT_FALSE(level->IsEmpty());
  EXPECT_EQ(level->FieldByName("MemTypeName")->AsString(), "钻石卡");
  EXPECT_EQ(level->FieldByName("InitCurPaySum")->AsInteger(), 50);
  EXPECT_EQ(level->FieldByName("MemDiscount")->AsCurrency(), StrToCurr("0.88"));

  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("107")), TLocateOptions{}));
  bool idEnabled = true;
  InDialog(Form->atEditType, {[&] {
             auto* dialog = Active<TMemberTypeForm>();
             ASSERT_NE(dialog, nullptr);
             idEnabled = dialog->etMemTypeID->Enabled();
             dialog->lb90->Click();
             Press(VK_F5);
           }});
  EXPECT_FALSE(idEnabled);
  EXPECT_EQ(Scalar("select MemDiscount from MemInfoType where MemTypeID = '107'").AsCurrency(), StrToCurr("0.9"));
  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("107")), TLocateOptions{}));
  Press('Y');
  Form->atDeleteType->Execute();
  Pump();
  EXPECT_EQ(Count("MemInfoType", "MemTypeID = '107'"), 0);
  EXPECT_EQ(Count("MemInfoType", "MemTypeID = '-1'"), 1);
}

// Editing a level writes the initial points typed into its dialog; the
// other values stay as they were.
TEST_F(MemberMainTest, EditedLevelKeepsTheTypedInitialPoints) {
  Open();
  Form->suiPCSysSet->SetActivePageIndex(3);
  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
  String shown;
  InDialog(Form->atEditType, {[&] {
                                auto* dialog = Active<TMemberTypeForm>();
                                ASSERT_NE(dialog, nullptr);
                                shown = dialog->spInitCurPaySum->Text();
                                TypeInto(dialog->spInitCurPaySum, "80");
                              },
                              [] { Press(VK_F5); }});
  EXPECT_EQ(shown, "120");
  EXPECT_TRUE(Boxes().empty());
  auto level = Query("select * from MemInfoType where MemTypeID = '101'");
  ASSERT_FALSE(level->IsEmpty());
  EXPECT_EQ(level->FieldByName("InitCurPaySum")->AsInteger(), 80);
  EXPECT_EQ(level->FieldByName("MemTypeName")->AsString(), "银卡会员");
  EXPECT_EQ(level->FieldByName("MemDiscount")->AsCurrency(), StrToCurr("0.89"));
}

TEST_F(MemberMainTest, MemberSettingsSaved) {
  Open();
  Form->suiPCSysSet->SetActivePageIndex(3);
  Form->suiPCSysSetChange(Form->suiPCSysSet);
  EXPECT_EQ(Db->asSysConfigure->State(), dsEdit);
  EXPECT_EQ(Form->cbReaderType->Text(), "ZTD100");
  Form->cbReaderIF->SetItemIndex(3);
  Form->cbReaderType->SetItemIndex(2);
  TypeInto(Form->etPromptDay, "7");
  Pump();
  TypeInto(Form->etPaySumCoef, "0");
  Pump();
  Press(VK_RETURN);
  Form->atSaveSysConfData->Execute();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|每消费多少元积一分不能小于1！"});
  TypeInto(Form->etPaySumCoef, "5");
  Pump();
  Press(VK_RETURN);
  Form->atSaveSysConfData->Execute();
  Pump();
  EXPECT_EQ(BoxTexts().back(), "提示|设置保存完成！");
  EXPECT_EQ(Scalar("select ReaderIF from SysConfigure").AsInteger(), 3);
  EXPECT_EQ(Scalar("select ReaderType from SysConfigure").AsString(), "ZTD102");
  EXPECT_EQ(Db->SysConfigure.PromptDay, 7);
  EXPECT_EQ(Db->SysConfigure.PaySumCoef, 5);
  EXPECT_EQ(Db->asSysConfigure->State(), dsEdit) << "reopened for the next change";
  // Leaving the page drops what was not saved.
  TypeInto(Form->etPromptDay, "9");
  Pump();
  Form->suiPCSysSet->SetActivePageIndex(0);
  Form->suiPCSysSetChange(Form->suiPCSysSet);
  EXPECT_EQ(Scalar("select PromptDay from SysConfigure").AsInteger(), 7);
}

// A reader port or model stored that the lists do not offer is shown as
// stored and kept as it is when the other member settings are saved.
TEST_F(MemberMainTest, AReaderTheListsDoNotOfferIsShownAndKeptAsStored) {
  Exec("update SysConfigure set ReaderIF = 7, ReaderType = 'ZTD109', PromptDay = 10");
  Db->LoadSysConfigure();
  Open();
  Form->suiPCSysSet->SetActivePageIndex(3);
  Form->suiPCSysSetChange(Form->suiPCSysSet);
  EXPECT_EQ(Form->cbReaderIF->Text(), "COM7接口读卡器");
  EXPECT_EQ(Form->cbReaderType->Text(), "ZTD109");
  TypeInto(Form->etPromptDay, "7");
  Pump();
  Press(VK_RETURN);
  Form->atSaveSysConfData->Execute();
  Pump();
  EXPECT_EQ(BoxTexts().back(), "提示|设置保存完成！");
  EXPECT_EQ(Scalar("select PromptDay from SysConfigure").AsInteger(), 7);
  EXPECT_EQ(Scalar("select ReaderIF from SysConfigure").AsInteger(), 7);
  EXPECT_EQ(Scalar("select ReaderType from SysConfigure").AsString(), "ZTD109");
  EXPECT_EQ(Form->cbReaderIF->Text(), "COM7接口读卡器") << "shown again after the save";
}

// Member settings the database refuses (read-only) are not called saved:
// one warning says that nothing was stored, no "设置保存完成！" follows, and
// the stored settings and those in use stay as they were; the same save
// stores them once the database takes writes again.
TEST_F(MemberMainTest, MemberSettingsTheDatabaseRefusesAreNotCalledSaved) {
  Open();
  Form->suiPCSysSet->SetActivePageIndex(3);
  Form->suiPCSysSetChange(Form->suiPCSysSet);
  auto stored = [this] {
    return Scalar("select PromptDay from SysConfigure").AsString() + "/" +
           Scalar("select ReaderIF from SysConfigure").AsString();
  };
  const String before = stored();
  const int promptDay = Db->SysConfigure.PromptDay;
  const String typed = promptDay == 7 ? "8" : "7";
  TypeInto(Form->etPromptDay, typed);
  Pump();
  Form->cbReaderIF->SetItemIndex(3);
  const TestWriteFault readOnly = ReadOnlyFault();
  Db->ADOMainC->ExecuteNative(readOnly.Put);
  Press(VK_RETURN);  // answers the message the save shows
  Form->atSaveSysConfData->Execute();
  Pump();
  Db->ADOMainC->ExecuteNative(readOnly.Take);
  ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text.rfind(NotBookedText, 0), 0u) << Boxes()[0].Text;
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(Db->SysConfigure.PromptDay, promptDay);
  EXPECT_FALSE(Db->ADOMainC->InTransaction());

  Boxes().clear();
  Press(VK_RETURN);
  Form->atSaveSysConfData->Execute();
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|设置保存完成！"});
  EXPECT_EQ(stored(), typed + "/3");
  EXPECT_EQ(Db->SysConfigure.PromptDay, StrToInt(typed));
}

// The member orders show 结账时间 only for an order the checkout closed: a
// held order's stored end time is not a checkout.
TEST_F(MemberMainTest, MemberOrdersShowACheckoutTimeOnlyForClosedOrders) {
  struct Order {
    const char* state;
    const char* ended;
    const char* shown;
  };
  const Order orders[] = {{"结账", "09:00:00", "09:00:00"}, {"挂单", "09:30:00", ""}, {"退单", "10:00:00", "10:00:00"}};
  const String today = FormatDateTime("yyyy-MM-dd", Date()) + " ";
  std::map<String, String> expected;
  int minute = 0;
  for (const Order& o : orders) {
    const String id = NewOneLineOrder(TableCashier, StrToCurr("18"), Date() + EncodeTime(8, minute++, 0, 0));
    Exec(String("update OrderInfo set OrderState = ") + SqlQuoted(o.state) + ", EndDatetime = " +
         SqlQuoted(today + o.ended) + ", IsMemberOrder = 1, MemberCode = '13800001', MemberName = '张伟', " +
         "COEMPName = '超级用户' where OrderID = " + SqlQuoted(id));
    expected[id] = *o.shown ? today + o.shown : String();
  }
  Open();
  Form->suiPCSysSet->SetActivePageIndex(1);
  Form->etOrderID->SetText("");
  Form->atFindMemberOrderInfo->Execute();
  Pump();
  TwwDBGrid* grid = Form->dgOrderInfo;
  String field;
  for (int i = 0; i < grid->ColumnCount(); ++i)
    if (grid->ColumnByIndex(i)->DisplayLabel() == "结账时间") field = grid->ColumnByIndex(i)->FieldName();
  ASSERT_FALSE(field.empty()) << "no 结账时间 column";
  std::map<String, String> shown;
  TDataSet* list = Db->asOrderInfo;
  for (list->First(); !list->Eof(); list->Next())
    shown[list->FieldByName("OrderID")->AsString()] = list->FieldByName(field)->DisplayText();
  EXPECT_EQ(shown, expected);
}

// Member orders: by id (the stored member flag), else the period; the
// printout's lines, total and phones.
TEST_F(MemberMainTest, MemberOrdersFoundAndPrinted) {
  const String member = NewOneLineOrder(TableCashier, StrToCurr("36"), Date() - 30 + EncodeTime(9, 0, 0, 0), 2, 3);
  const String recent = NewOneLineOrder(TableCashier, StrToCurr("18"), Date() + EncodeTime(8, 0, 0, 0));
  const String walkIn = NewOneLineOrder(TableCashier, StrToCurr("20"), Date() + EncodeTime(8, 30, 0, 0));
  auto settle = [&](const String& id, bool isMember, const String& when) {
    Exec("update OrderInfo set OrderState = '结账', EndDatetime = " + SqlQuoted(when) + ", IsMemberOrder = " +
         (isMember ? "1" : "0") + ", MemberCode = '13800001', MemberName = '张伟', COEMPName = '超级用户', "
         "EMPName = '李四', CustomTel = '021-5550101', CustomMob = '13900001111', LowPrice = 0 where OrderID = " +
         SqlQuoted(id));
  };
  settle(member, true, FormatDateTime("yyyy-MM-dd", Date() - 30) + " 10:00:00");
  settle(recent, true, FormatDateTime("yyyy-MM-dd", Date()) + " 09:00:00");
  settle(walkIn, false, FormatDateTime("yyyy-MM-dd", Date()) + " 09:30:00");
  Open();
  EXPECT_EQ(Form->OrderID(), recent) << "the period: member orders only";
  EXPECT_EQ(Db->asOrderInfo->RecordCount(), 1);
  Form->suiPCSysSet->SetActivePageIndex(1);
  struct Case {
    const char* typed;
    String found;
  };
  const Case cases[] = {{member.c_str(), member}, {"KC000000000000", recent}, {walkIn.c_str(), recent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Form->etOrderID->SetText(c.typed);
    Form->atFindMemberOrderInfo->Execute();
    EXPECT_EQ(Form->OrderID(), c.found);
    EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), c.found);
  }
  // The widest values fit their columns: a whole discount (100.00%) on the
  // order lines, an 11-digit mobile number in the members list.
  auto widthOf = [](TwwDBGrid* Grid, const String& Field) {
    for (int i = 0; i < Grid->ColumnCount(); ++i)
      if (Grid->ColumnByIndex(i)->FieldName() == Field) return Grid->ColWidths(i + 1);  // after the indicator
    return -1;
  };
  Exec("update OrderList set Discount = 1 where OrderID = " + SqlQuoted(member));
  Form->etOrderID->SetText(member);
  Form->atFindMemberOrderInfo->Execute();
  Pump();
  EXPECT_EQ(Db->asOrderListFind->FieldByName("Discount")->DisplayText(), "100.00%");
  Form->dgTableOrderList->Canvas()->Font()->Assign(Form->dgTableOrderList->Font());
  EXPECT_GT(widthOf(Form->dgTableOrderList, "Discount"), Form->dgTableOrderList->Canvas()->TextWidth("100.00%") + 2);
  Form->wwDBGrid1->Canvas()->Font()->Assign(Form->wwDBGrid1->Font());
  EXPECT_GT(widthOf(Form->wwDBGrid1, "MobilePhone"), Form->wwDBGrid1->Canvas()->TextWidth("13900001111") + 2);
  SaveWindowPng(Form, "member_orders_page");
  // A minimum charge above the lines is the printed total.
  Form->etOrderID->SetText(member);
  Form->atFindMemberOrderInfo->Execute();
  Exec("update OrderInfo set LowPrice = 50 where OrderID = " + SqlQuoted(member));
  std::string pdf;
  String mob;
  script.Set({[&] {
    auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    ASSERT_NE(preview, nullptr);
    SaveWindowPng(preview, "member_order_preview");
    TMemberOrderRep* rep = nullptr;
    for (int i = 0; i < Form->ComponentCount() && !rep; ++i) rep = dynamic_cast<TMemberOrderRep*>(Form->Components(i));
    ASSERT_NE(rep, nullptr);
    mob = rep->qlbCustomMob->Caption();
    pdf = PrintedReport(rep->dcQP);
    SimulateKey(VK_ESCAPE);
  }});
  script.Attach();
  Press(VK_F3);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(mob, "021-5550101/手机:13900001111");
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* expected : {"[结账]会员消费明细表", "宫保鸡丁", "36.00", "50.00", "13800001/张伟", "李四",
                               "手机:13900001111", "就餐人数:3 餐桌数量:2"})
    EXPECT_NE(pdf.find(expected), std::string::npos) << expected << "\n" << pdf;
  EXPECT_TRUE(std::filesystem::exists(PrintDir / "[结账]会员消费明细表.pdf"));
}

TEST_F(MemberMainTest, PrintWithoutAnOrderIsRefused) {
  Open();
  ASSERT_EQ(Form->OrderID(), "--");
  Press(VK_F3);
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"警告|订单不存在，不能进行打印操作"});
}

// A member added here with a level of discount 0.88 gets that discount and
// the points when the next take-away order is settled.
TEST_F(MemberMainTest, NewMemberIsServedWithItsLevelAtTheTakeAwayCheckout) {
  Exec("update SysConfigure set MemberPaySum = 1, PaySumCoef = 2, StartupDiscount = 0, Discount = 1, "
       "AutodRound = 0, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  Db->SysConfigure.IsICMember = false;
  Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('S01', '送餐小王', '', 1, 2)");
  Open();
  InDialog(Form->atAddMemberInfo,
           {[&] { TypeInto(Active<TMemberEditZYForm>()->etMemberCode, "M0888"); },
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "韩梅梅"); },
            [&] {
              Active<TMemberEditZYForm>()->frMemTypeList->cbMemType->SetFocus();
              Press(VK_END);
              Press(VK_HOME);  // back on the first level: 金卡会员, 0.88 and 100 points
            },
            [] { Press(VK_F5); }});
  ASSERT_EQ(Member("M0888", "MemTypeName"), "金卡会员");
  ASSERT_EQ(StrToCurr(Member("M0888", "MemDiscount")), StrToCurr("0.88"));
  ASSERT_EQ(Member("M0888", "CurPaySum"), "100");
  delete Form;
  Form = nullptr;

  auto dish = Query("select MenuID, Price1 from VMenuFindList order by MenuID");
  const Currency price = dish->FieldByName("Price1")->AsCurrency();
  std::unique_ptr<TOtherOrderKCForm> entry(new TOtherOrderKCForm(nullptr));
  entry->SetUIf(MakeUIf());
  entry->SetTableName(TableTakeAway);
  entry->SetSubTableName(TableTakeAway);
  entry->SetOrderTableName(TableTakeAway);
  entry->SetEditOrder(false);
  entry->SetDefaultNum(1);
  entry->Show();
  Pump(10);
  entry->etMemberCode->SetFocus();
  entry->etMemberCode->SetText("");
  Pump();
  Type("M0888");
  Press(VK_RETURN);
  Pump(10);
  entry->etMenuID->SetFocus();
  entry->etMenuID->SetText("");
  Pump();
  Type(dish->FieldByName("MenuID")->AsString());
  Press(VK_RETURN);
  Pump(10);
  Press(VK_F5);
  Pump(10);
  const String id = entry->OrderID();
  ASSERT_TRUE(entry->Done());
  entry->Hide();
  entry.reset();

  ASSERT_TRUE(Db->OpenOrderInfo(TableTakeAway, id));
  EXPECT_EQ(Db->asOthOrderInfo->FieldByName("MemberCode")->AsString(), "M0888");
  EXPECT_EQ(Db->asOthOrderInfo->FieldByName("MemberDiscount")->AsCurrency(), StrToCurr("0.88"));
  std::unique_ptr<TOthCheckOutForm> checkout(OpenTakeAwayCheckout(TableTakeAway, id));
  ASSERT_NE(checkout, nullptr);
  Type("100");
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);
  Pump(10);
  ASSERT_EQ(checkout->ModalResult(), mrOk);
  const Currency due = price * StrToCurr("0.88");
  EXPECT_EQ(Scalar("select PaidUpM from OrderInfo where OrderID = " + SqlQuoted(id)).AsCurrency(), due);
  EXPECT_EQ(Member("M0888", "CurPaySum"), IntToStr(100 + static_cast<int>(due.Trunc() / 2)));
}

// A new member saved as the dialog first shows it gets the discount and the
// points of the level shown, each level as its row in the level list says;
// the dialog shows them before anything is chosen.
TEST_F(MemberMainTest, ANewMemberSavedAsFirstShownGetsTheLevelShown) {
  Db->SysConfigure.IsICMember = false;
  // The first level listed, with a factor of three decimals as well.
  for (const char* factor : {"0.88", "0.875"}) {
    SCOPED_TRACE(factor);
    Exec(String("update MemInfoType set MemDiscount = ") + factor + " where MemTypeID = '100'");
    auto level = Query("select MemTypeID, MemTypeName, MemDiscount, InitCurPaySum from MemInfoType "
                       "where MemTypeID <> '-1' order by MemTypeID");
    const String code = String("N") + (factor[4] ? "2" : "1");
    Open();
    String shownLevel, shownDiscount, shownPoints;
    InDialog(Form->atAddMemberInfo, {[&] {
                                       auto* dialog = Active<TMemberEditZYForm>();
                                       ASSERT_NE(dialog, nullptr);
                                       shownLevel = dialog->frMemTypeList->cbMemType->Text();
                                       shownDiscount = dialog->etMemDiscount->Text();
                                       shownPoints = dialog->etCurPaySum->Text();
                                       TypeInto(dialog->etMemberCode, code);
                                     },
                                     [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "新会员"); },
                                     [] { Press(VK_F5); }});
    EXPECT_EQ(BoxTexts(), std::vector<String>{});
    EXPECT_EQ(shownLevel, level->FieldByName("MemTypeName")->AsString());
    EXPECT_EQ(shownDiscount, factor);
    EXPECT_EQ(shownPoints, level->FieldByName("InitCurPaySum")->AsString());
    EXPECT_EQ(Member(code, "MemTypeID"), level->FieldByName("MemTypeID")->AsString());
    EXPECT_EQ(Member(code, "MemTypeName"), level->FieldByName("MemTypeName")->AsString());
    EXPECT_EQ(StrToCurr(Member(code, "MemDiscount")), StrToCurr(factor));
    EXPECT_EQ(Member(code, "CurPaySum"), level->FieldByName("InitCurPaySum")->AsString());
    delete Form;
    Form = nullptr;
  }
}

// A factor stored with more decimals than two (an older version's or an
// import's) is shown with them wherever the manager reads it: the member
// and level lists, the member and level dialogs, the member settings.
TEST_F(MemberMainTest, AStoredFactorIsShownWithItsDecimals) {
  Exec("update MemberInfo set MemDiscount = 0.875 where MemberCode = '13800002'");
  Exec("update MemberInfo set MemDiscount = 0.9 where MemberCode = '13800003'");
  Exec("update MemInfoType set MemDiscount = 0.8765 where MemTypeID = '101'");
  Exec("update SysConfigure set MemberDiscount = 0.855");
  Open();
  ASSERT_TRUE(Locate("13800002"));
  EXPECT_EQ(Db->asMemberInfo->FieldByName("MemDiscount")->DisplayText(), "0.875");
  String shown;
  InDialog(Form->atEditMemberInfo, {[&] {
             shown = Active<TMemberEditZYForm>()->etMemDiscount->Text();
             Press(VK_F4);
           }});
  EXPECT_EQ(shown, "0.875");
  ASSERT_TRUE(Locate("13800003"));
  EXPECT_EQ(Db->asMemberInfo->FieldByName("MemDiscount")->DisplayText(), "0.90");
  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
  EXPECT_EQ(Db->asMemInfoType->FieldByName("MemDiscount")->DisplayText(), "0.8765");
  InDialog(Form->atEditType, {[&] {
             shown = Active<TMemberTypeForm>()->neMemDiscount->Text();
             Press(VK_F4);
           }});
  EXPECT_EQ(shown, "0.8765");
  Form->suiPCSysSet->SetActivePageIndex(3);
  Form->suiPCSysSetChange(Form->suiPCSysSet);
  Pump();
  EXPECT_EQ(Form->etMemberDiscount->Text(), "0.855");
}

// A member whose birthday was never stored (NULL or empty) can be edited:
// the dialog opens with the birthday as an empty field, and what was
// changed is stored; the birthday stays as stored until one is given.
TEST_F(MemberMainTest, AMemberWithoutABirthdayCanBeEdited) {
  Db->SysConfigure.IsICMember = false;
  for (const char* stored : {"NULL", "''"}) {
    SCOPED_TRACE(stored);
    Exec(String("update MemberInfo set MemBirthday = ") + stored + ", MemBirthdayMD = " + stored +
         ", MemBirthdayMon = NULL, MemBirthdayDay = NULL, UserState = '使用' where MemberCode = '13800002'");
    const char* kept[] = {"MemBirthday", "MemBirthdayMon", "MemBirthdayDay", "MemBirthdayMD"};
    std::map<String, String> before;
    // A column's value, NULL told apart from an empty text.
    auto read = [this](const String& Code, const char* Field) {
      const Variant v = Scalar(String("select ") + Field + " from MemberInfo where MemberCode = " + SqlQuoted(Code));
      return v.IsNull() ? String("NULL") : "'" + v.AsString() + "'";
    };
    for (const char* f : kept) before[f] = read("13800002", f);
    Open();
    ASSERT_TRUE(Locate("13800002"));
    bool opened = false, birthdayGiven = true;
    InDialog(Form->atEditMemberInfo, {[&] {
                                        auto* dialog = Active<TMemberEditZYForm>();
                                        opened = dialog != nullptr;
                                        ASSERT_TRUE(opened);
                                        birthdayGiven = dialog->dtMemBirthday->Checked();
                                        dialog->cbUserState->SetFocus();
                                        Press(VK_DOWN);  // 停用
                                      },
                                      [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "王芳改"); },
                                      [] { Press(VK_F5); }});
    EXPECT_TRUE(opened);
    EXPECT_FALSE(birthdayGiven) << "an empty field";
    EXPECT_EQ(BoxTexts(), std::vector<String>{});
    EXPECT_EQ(Member("13800002", "MemberName"), "王芳改");
    EXPECT_EQ(Member("13800002", "UserState"), "停用");
    for (const char* f : kept) EXPECT_EQ(read("13800002", f), before[f]) << f;
    // A birthday ticked in is stored, with its month and day.
    ASSERT_TRUE(Locate("13800002"));
    TDateTime given = 0;
    InDialog(Form->atEditMemberInfo, {[&] {
                                        auto* dialog = Active<TMemberEditZYForm>();
                                        ASSERT_NE(dialog, nullptr);
                                        dialog->dtMemBirthday->SetFocus();
                                        Press(VK_SPACE);  // ticks the field
                                      },
                                      [&] {
                                        given = Active<TMemberEditZYForm>()->dtMemBirthday->Date();
                                        Press(VK_F5);
                                      }});
    EXPECT_EQ(Member("13800002", "MemBirthday"), FormatDateTime("yyyy-MM-dd", given));
    EXPECT_EQ(Member("13800002", "MemBirthdayMD"), FormatDateTime("MMdd", given));
    delete Form;
    Form = nullptr;
  }
}

// A member or level edited in its dialog while another PC of the shop
// changes the row: what the other PC changed is not written over (the user
// is told, and the list shows the row as stored); a change of another
// column meanwhile is no conflict, and both stay.
TEST_F(MemberMainTest, AnEditIsNotWrittenOverWhatAnotherPCChangedMeanwhile) {
  struct Case {
    const char* What;
    bool Level;             // the level dialog, else the member dialog
    const char* Elsewhere;  // the other PC's statement, while the dialog is open
    const char* Typed;      // the name typed into the dialog
    bool Told;              // the user is told the row changed
    const char* Stored;     // the row as stored afterwards
  };
  const String member = "from MemberInfo where MemberCode = '13800002'";
  const Case cases[] = {
      {"the member's name", false, "update MemberInfo set MemberName = '他处改名' where MemberCode = '13800002'",
       "王芳芳", true, "MemberName = '他处改名'"},
      {"the member's phone", false, "update MemberInfo set MobilePhone = '13900000000' where MemberCode = '13800002'",
       "王芳芳", false, "MemberName = '王芳芳' and MobilePhone = '13900000000'"},
      {"the level's name", true, "update MemInfoType set MemTypeName = '他处级别' where MemTypeID = '101'", "白金卡",
       true, "MemTypeName = '他处级别'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Open();
    if (c.Level) {
      Form->suiPCSysSet->SetActivePageIndex(3);
      ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
    } else {
      ASSERT_TRUE(Locate("13800002"));
    }
    InDialog(c.Level ? Form->atEditType : Form->atEditMemberInfo,
             {[&] {
                AtAnotherPC(c.Elsewhere);
                if (c.Level)
                  TypeInto(Active<TMemberTypeForm>()->etMemTypeName, c.Typed);
                else
                  TypeInto(Active<TMemberEditZYForm>()->etMemberName, c.Typed);
              },
              [&] {
                Press(VK_F5);
                if (c.Told) Press(VK_RETURN);
              }});
    EXPECT_EQ(BoxTexts(), c.Told ? std::vector<String>{String("提示|") + kRowChangedText} : std::vector<String>{});
    EXPECT_EQ(Count(c.Level ? "MemInfoType" : "MemberInfo",
                    String(c.Stored) + (c.Level ? " and MemTypeID = '101'" : " and MemberCode = '13800002'")),
              1);
    // The list shows the row as stored.
    const String shown = c.Level ? Db->asMemInfoType->FieldByName("MemTypeName")->AsString()
                                 : Db->asMemberInfo->FieldByName("MemberName")->AsString();
    EXPECT_EQ(shown, Scalar(c.Level ? String("select MemTypeName from MemInfoType where MemTypeID = '101'")
                                    : "select MemberName " + member)
                         .AsString());
    Form->Close();
    delete Form;
    Form = nullptr;
    Pump();
    Boxes().clear();
  }
}

// A member code another PC stores while the add dialog is open passes the
// dialog's check; the database refuses the second member, and the user is
// told which code exists. One member of the code remains.
TEST_F(MemberMainTest, AMemberCodeAnotherPCStoredFirstIsRefusedByName) {
  Db->SysConfigure.IsICMember = false;  // the code is typed
  Open();
  InDialog(Form->atAddMemberInfo,
           {[&] { TypeInto(Active<TMemberEditZYForm>()->etMemberCode, "M7001"); },
            [&] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "李雷"); },
            [&] {
              Press(VK_F5);
              Pump();  // the dialog's check passes: no member of the code yet
              AtAnotherPC("insert into MemberInfo (MemberCode, MemberName, UserState) values ('M7001', '韩梅梅', '使用')");
              Press(VK_RETURN);
            }});
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|" + DuplicateValueText("会员编号", "M7001")});
  EXPECT_EQ(Count("MemberInfo", "MemberCode = 'M7001'"), 1);
  EXPECT_EQ(Member("M7001", "MemberName"), "韩梅梅");
}
