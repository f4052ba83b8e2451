/*
 * Checks the conversions between short-cut values, their text and key states, then actions with
 * their list and linked menu items, and last the loading and writing of a form text that holds all
 * three. An action's Update settles whether it is enabled before Execute runs the handler, and a
 * change to the action is passed on to its menu items. The fixture's owner holds the list and the
 * action; handler objects are locals of a test and go first, so no action may run after the test
 * body.
 */
#include <gtest/gtest.h>

#include <memory>

#include "classes/Streaming.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"

namespace {

struct TextCase {
  TShortCut value;
  const char* text;
};

TEST(ShortCutTest, TextConversionsGoBothWays) {
  // A value is a key code plus modifier bits: 32808 is 32768 + 40, Alt with VK_DOWN, and 32814 is
  // 32768 + 46, Alt with VK_DELETE. VK_F1 + 11 is 112 + 11 = 123, the code of F12.
  const TextCase cases[] = {
      {scCtrl | 'S', "Ctrl+S"},          {scShift | VK_F5, "Shift+F5"},        {32808, "Alt+Down"},
      {32814, "Alt+Del"},                {112, "F1"},                          {120, "F9"},
      {46, "Del"},                       {VK_RETURN, "Enter"},                 {VK_ESCAPE, "Esc"},
      {scShift | scCtrl | scAlt | 'A', "Shift+Ctrl+Alt+A"}, {VK_NUMPAD5, "Num 5"}, {scCtrl | VK_INSERT, "Ctrl+Ins"},
      {'7', "7"},                        {VK_F1 + 11, "F12"},                  {VK_OEM_COMMA, ","},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortCutToText(c.value), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.value);
  }
  EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');  // case ignored
  EXPECT_EQ(TextToShortCut("Alt+Ctrl+S"), scCtrl | scAlt | 'S');  // any order
  // A modifier with no key, an unknown name and an empty text all give 0, the value for no
  // short-cut.
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Bogus"), 0);
  EXPECT_EQ(TextToShortCut(""), 0);
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(ShortCutToText(1000), "");  // the blocking value names no key
}

TEST(ShortCutTest, KeyAndShiftStateRoundTrip) {
  TShortCut sc = ShortCut(VK_F4, TShiftState{ssCtrl, ssShift});
  EXPECT_EQ(sc, scCtrl | scShift | VK_F4);
  WORD key = 0;
  TShiftState shift;
  ShortCutToKey(sc, key, shift);
  EXPECT_EQ(key, VK_F4);
  EXPECT_EQ(shift, (TShiftState{ssCtrl, ssShift}));
  EXPECT_EQ(ShortCut(VK_F4, TShiftState{ssLeft, ssDouble}), VK_F4);  // mouse state ignored
  // 0x1FF is 511, more than the one byte a key code has in a short-cut.
  EXPECT_EQ(ShortCut(0x1FF, TShiftState{}), 0);                      // not a key code
}

TEST(ShortCutTest, ValuesNoKeyProducesAreNotShortCuts) {
  EXPECT_FALSE(IsProducibleShortCut(0));
  EXPECT_FALSE(IsProducibleShortCut(1000));
  EXPECT_FALSE(IsProducibleShortCut(scCtrl));
  EXPECT_FALSE(IsProducibleShortCut(VK_SHIFT));
  // 1000 is 0x3E8, so its low byte is this same 0xE8, a code Windows assigns to no key.
  EXPECT_FALSE(IsProducibleShortCut(0xE8));
  EXPECT_TRUE(IsProducibleShortCut(VK_F5));
  EXPECT_TRUE(IsProducibleShortCut(scAlt | VK_DELETE));
}

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    list = new TActionList(owner.get());
    action = new TAction(owner.get());
    action->SetActionList(list);
  }
  // Owns the list and the action, so the raw pointers below stay valid until it goes or a test
  // deletes the object itself.
  std::unique_ptr<TComponent> owner;
  TActionList* list = nullptr;
  TAction* action = nullptr;
};

// Records calls of the handlers.
class THandlers : public TObject {
 public:
  int executed = 0;
  int updated = 0;
  bool disableOnUpdate = false;
  void Execute(TObject*) { ++executed; }
  void Update(TObject* Sender) {
    ++updated;
    if (disableOnUpdate) static_cast<TCustomAction*>(Sender)->SetEnabled(false);
  }
  void ListUpdate(TBasicAction*, bool& Handled) {
    ++updated;
    Handled = true;
  }
};

TEST_F(ActionTest, AnActionWithoutOnExecuteIsDisabled) {
  EXPECT_TRUE(action->Enabled());
  // With no OnExecute, Update itself switches Enabled off. That is kept apart from
  // SetEnabled(false): assigning a handler undoes the first, while a later Update leaves the
  // second alone.
  action->Update();
  EXPECT_FALSE(action->Enabled());
  EXPECT_FALSE(action->Execute());

  THandlers h;
  action->SetOnExecute(TNotifyEvent(&h, &THandlers::Execute));
  EXPECT_TRUE(action->Enabled());  // it has a handler now
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(h.executed, 1);

  // Disabled on purpose it stays disabled, and does not run.
  action->SetEnabled(false);
  action->Update();
  EXPECT_FALSE(action->Enabled());
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(h.executed, 1);
}

TEST_F(ActionTest, OnUpdateRunsAndTheListMayHandleItFirst) {
  THandlers h;
  action->SetOnExecute(TNotifyEvent(&h, &THandlers::Execute));
  action->OnUpdate = TNotifyEvent(&h, &THandlers::Update);
  h.disableOnUpdate = true;
  EXPECT_TRUE(action->Update());
  EXPECT_EQ(h.updated, 1);
  EXPECT_FALSE(action->Enabled());
  EXPECT_FALSE(action->Execute());  // Execute updates first
  // The refused Execute still ran Update once, taking the count from 1 to 2.
  EXPECT_EQ(h.updated, 2);
  EXPECT_EQ(h.executed, 0);

  THandlers listHandlers;
  list->OnUpdate = TActionEvent(&listHandlers, &THandlers::ListUpdate);
  action->Update();
  EXPECT_EQ(listHandlers.updated, 1);
  EXPECT_EQ(h.updated, 2);  // the list handled it
}

TEST_F(ActionTest, AutoCheckAndGroups) {
  THandlers h;
  auto* other = new TAction(owner.get());
  other->SetActionList(list);
  for (TAction* a : {action, other}) {
    a->SetOnExecute(TNotifyEvent(&h, &THandlers::Execute));
    // Both share group 3, so checking one clears the other; AutoCheck makes Execute do the
    // checking.
    a->SetGroupIndex(3);
    a->SetAutoCheck(true);
  }
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(action->Checked());
  EXPECT_TRUE(other->Execute());
  EXPECT_TRUE(other->Checked());
  EXPECT_FALSE(action->Checked());  // one of a group at a time
  EXPECT_EQ(other->Index(), 1);
  other->SetIndex(0);
  EXPECT_EQ(list->Actions(0), other);
}

TEST_F(ActionTest, ShortCutsOfTheListRunEnabledActionsOnly) {
  THandlers h;
  action->SetOnExecute(TNotifyEvent(&h, &THandlers::Execute));
  action->SetShortCut(VK_F5);
  action->SecondaryShortCuts()->Add("Ctrl+Ins");
  TWMKey f5(WM_KEYDOWN, VK_F5, 0);
  // IsShortCut does more than ask: on a match it runs the action and returns true, hence the count
  // after the call.
  EXPECT_TRUE(list->IsShortCut(f5));
  EXPECT_EQ(h.executed, 1);
  // The overload for a value is used here, since a key message on its own does not say that Ctrl
  // is down.
  EXPECT_TRUE(list->IsShortCut(scCtrl | VK_INSERT));
  EXPECT_EQ(h.executed, 2);
  TWMKey f6(WM_KEYDOWN, VK_F6, 0);
  EXPECT_FALSE(list->IsShortCut(f6));

  action->SetEnabled(false);
  EXPECT_FALSE(list->IsShortCut(f5));
  EXPECT_EQ(h.executed, 2);

  action->SetEnabled(true);
  list->SetState(asSuspended);
  EXPECT_FALSE(list->IsShortCut(f5));
  list->SetState(asNormal);

  // The blocking value: no key fires it.
  action->SetShortCut(1000);
  // Covers key codes 1 to 254. F5 is among them and no longer matches, as 1000 has replaced it;
  // Ctrl+Ins is still a secondary short-cut but needs Ctrl.
  for (int key = 1; key < 0xFF; ++key) {
    TWMKey k(WM_KEYDOWN, static_cast<WORD>(key), 0);
    EXPECT_FALSE(list->IsShortCut(k)) << key;
  }
  EXPECT_FALSE(list->IsShortCut(TShortCut{1000}));
  EXPECT_EQ(h.executed, 2);
}

TEST_F(ActionTest, AFreedActionLeavesItsListAndItsClients) {
  auto* item = new TMenuItem(owner.get());
  item->SetAction(action);
  EXPECT_EQ(item->Action(), action);
  // The owner must forget the action too, or it would be deleted twice when the fixture goes. The
  // fixture's action pointer is dead from here on.
  delete action;
  EXPECT_EQ(item->Action(), nullptr);
  EXPECT_EQ(list->ActionCount(), 0);
  item->Click();  // nothing to run, no crash
}

TEST_F(ActionTest, AMenuItemFollowsItsAction) {
  THandlers h;
  action->SetCaption("赠送[-]");
  action->SetShortCut(VK_F3);
  action->SetOnExecute(TNotifyEvent(&h, &THandlers::Execute));
  auto* item = new TMenuItem(owner.get());
  item->SetAction(action);
  EXPECT_EQ(item->Caption(), "赠送[-]");
  EXPECT_EQ(item->ShortCut(), VK_F3);

  action->SetCaption("不赠[-]");
  action->SetEnabled(false);
  action->SetChecked(true);
  action->SetVisible(false);
  EXPECT_EQ(item->Caption(), "不赠[-]");
  EXPECT_FALSE(item->Enabled());
  EXPECT_TRUE(item->Checked());
  EXPECT_FALSE(item->Visible());

  action->SetEnabled(true);
  item->Click();
  EXPECT_EQ(h.executed, 1);
  EXPECT_EQ(action->ActionComponent, nullptr);  // only while it runs

  // An item given its own caption stops following the action's.
  item->SetCaption("自定");
  action->SetCaption("又改");
  EXPECT_EQ(item->Caption(), "自定");
  // Following is given up per property: the caption was set on the item, yet Enabled still comes
  // from the action.
  EXPECT_TRUE(item->Enabled());
}

// The root of a form text with an action list and a popup menu.
class TActionHost : public TComponent {
  QUILLA_CLASS(TActionHost, TComponent)
 public:
  explicit TActionHost(TComponent* AOwner) : TComponent(AOwner) {}
  // Frees the owned components while the fields and methods of this class still exist, before the
  // base destructor runs.
  ~TActionHost() override { DestroyComponents(); }
  // Writes the components without a parent; the others go inside theirs.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override {
    for (TComponent* c : ComponentList())
      if (!c->HasParent() && Root == this) Proc(c);
  }
  TActionList* AList = nullptr;
  TAction* atOK = nullptr;
  TAction* atClose = nullptr;
  TPopupMenu* Popu = nullptr;
  TMenuItem* N4 = nullptr;
  int okRuns = 0;
  void atOKExecute(TObject*) { ++okRuns; }
};

}  // namespace

// The reader links by these names: a component's name in the form text fills the field of that
// name, and OnExecute = atOKExecute finds the method. N1 to N3 have no field here, so the test
// reaches them through Items.
QUILLA_PUBLISHED(TActionHost,
  Field("AList", &Self::AList),
  Field("atOK", &Self::atOK),
  Field("atClose", &Self::atClose),
  Field("Popu", &Self::Popu),
  Field("N4", &Self::N4),
  Method("atOKExecute", &Self::atOKExecute))

namespace {

TEST(ActionStreamingTest, AFormTextWithActionsAndMenuItemsLoadsAndWritesBack) {
  // The reader makes objects from the class names in the text, so the classes must be registered
  // before ReadComponentText. The root is passed in ready made and is not in the list.
  RegisterClasses({classid(TActionList), classid(TAction), classid(TPopupMenu), classid(TMenuItem)});
  const char* text = R"(object Host: TActionHost
  object AList: TActionList
    Left = 8
    Top = 8
    object atOK: TAction
      Category = '操作'
      Caption = '确定(F5)'
      ShortCut = 116
      OnExecute = atOKExecute
    end
    object atClose: TAction
      Caption = '关闭(F4)'
      ShortCut = 115
      SecondaryShortCuts.Strings = (
        'Esc')
    end
  end
  object Popu: TPopupMenu
    Left = 40
    Top = 8
    object N1: TMenuItem
      Action = atOK
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object N3: TMenuItem
      Caption = '更多'
      object N4: TMenuItem
        Action = atClose
      end
    end
  end
end
)";
  TActionHost host(nullptr);
  ReadComponentText(text, &host);
  ASSERT_NE(host.AList, nullptr);
  ASSERT_EQ(host.AList->ActionCount(), 2);
  EXPECT_EQ(host.AList->Actions(0), host.atOK);
  EXPECT_EQ(host.atOK->ActionList(), host.AList);
  EXPECT_EQ(host.atOK->Category(), "操作");
  EXPECT_EQ(host.atOK->ShortCut(), VK_F5);
  EXPECT_EQ(host.atClose->SecondaryShortCuts()->ShortCuts(0), VK_ESCAPE);
  ASSERT_NE(host.Popu, nullptr);
  TMenuItem* items = host.Popu->Items();
  ASSERT_EQ(items->Count(), 3);
  // N1 has nothing but its Action in the text, so caption and short-cut (116, VK_F5) must come
  // from atOK.
  EXPECT_EQ(items->Items(0)->Caption(), "确定(F5)");
  EXPECT_EQ(items->Items(0)->ShortCut(), VK_F5);
  EXPECT_TRUE(items->Items(1)->IsLine());
  ASSERT_EQ(items->Items(2)->Count(), 1);
  EXPECT_EQ(items->Items(2)->Items(0), host.N4);

  // atClose has no handler: the update before a popup disables it and its item.
  host.Popu->DispatchPopup(items->Items(2)->Handle());
  EXPECT_FALSE(host.atClose->Enabled());
  EXPECT_FALSE(host.N4->Enabled());
  // The short-cut of the form's action runs its handler.
  TWMKey f5(WM_KEYDOWN, VK_F5, 0);
  EXPECT_TRUE(host.AList->IsShortCut(f5));
  EXPECT_EQ(host.okRuns, 1);

  String out = WriteComponentText(&host);
  EXPECT_NE(out.find("object atClose: TAction"), String::npos);
  EXPECT_NE(out.find("object N4: TMenuItem"), String::npos);
  EXPECT_LT(out.find("object N3: TMenuItem"), out.find("object N4: TMenuItem"));
  // A linked item's caption and short-cut come from its action.
  auto n1 = out.find("object N1: TMenuItem");
  auto n2 = out.find("object N2: TMenuItem");
  ASSERT_NE(n1, String::npos);
  // The search is cut off at N2, whose own Caption would otherwise be found.
  EXPECT_EQ(out.substr(n1, n2 - n1).find("Caption"), String::npos);
  EXPECT_NE(out.substr(n1, n2 - n1).find("Action = atOK"), String::npos);
}

}  // namespace
