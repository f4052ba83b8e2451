// Forms driven through injected input only: focus order, dialog keys,
// short-cuts, the modal loop and the close protocol, form files.
#include <gtest/gtest.h>

#include <chrono>

#include "../../ModalWaitLimit.h"
#include "../../WaitLimit.h"

#include "ControlsTestUtil.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"

namespace {

// Messages are pumped before and after the test body, so that input left in the queue by one test
// does not turn up in the next. The limit is held while the body runs, because a modal loop that
// misses its key would otherwise wait on.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Pump();
    Limit = std::make_unique<TModalWaitLimit>("the windows of this test to close");
  }
  void TearDown() override {
    Limit.reset();
    // The handler may belong to a recorder that died with the test body, so it is dropped before
    // messages are pumped again.
    Application->OnException = TExceptionEvent();
    Pump();
  }
  std::unique_ptr<TModalWaitLimit> Limit;
};

// Records handler calls of the forms under test.
struct TRecorder : TObject {
  // The handlers write the event and the sender's name here in the order they run, so comparing
  // the whole list checks order and count together. Senders are cast without a check and must be
  // components.
  std::vector<String> Log;
  void Enter(TObject* Sender) { Log.push_back("enter " + static_cast<TComponent*>(Sender)->Name()); }
  void Exit(TObject* Sender) { Log.push_back("exit " + static_cast<TComponent*>(Sender)->Name()); }
  void Click(TObject* Sender) { Log.push_back("click " + static_cast<TComponent*>(Sender)->Name()); }
  // Moves to the next tab stop in the form. Clearing Key consumes the Enter, so the edit that had
  // the focus does not get it as well.
  void EnterMovesOn(TObject* Sender, char& Key) {
    if (Key != '\r') return;
    auto* form = static_cast<TCustomForm*>(Sender);
    form->SelectNext(form->ActiveControl(), true, true);
    Key = 0;
  }
  // Does the same by message: both parameters 0 ask for the next control, not the previous one or
  // a given one.
  void EnterSendsNextDlgCtl(TObject* Sender, char& Key) {
    if (Key != '\r') return;
    static_cast<TCustomForm*>(Sender)->Perform(WM_NEXTDLGCTL, 0, 0);
    Key = 0;
  }
  void CloseAtOnce(TObject* Sender) { static_cast<TCustomForm*>(Sender)->Close(); }
  void Throw(TObject*) { throw EConvertError("'x' is not a valid integer value"); }
  // Sender tells where the exception came up: the button for a click, the focused control for a
  // short-cut.
  void Caught(TObject* Sender, Exception* E) {
    Log.push_back("caught " + E->Message + " from " + static_cast<TComponent*>(Sender)->Name());
  }
  int Queries = 0;
  // The count goes up before it is compared, so the first query gets 1 > 1 and is refused and the
  // second gets 2 > 1 and is allowed. Setting Queries back to 0 makes the next query a refused one
  // again.
  void RefuseFirst(TObject*, bool& CanClose) { CanClose = ++Queries > 1; }
  int Executed = 0;
  void Execute(TObject*) { ++Executed; }
};

String FocusedName() {
  TWinControl* c = FindControl(GetFocus());
  return c ? c->Name() : String("<none>");
}

}  // namespace

TEST_F(FormsTest, TabAndShiftTabFollowTabOrder) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 250);
  auto* e1 = form.AddEdit(&form, 8, 8, "e1");
  auto* panel = new TTestPanel(&form);
  panel->SetName("panel");
  panel->SetBounds(8, 40, 200, 80);
  panel->SetParent(&form);
  auto* p1 = form.AddEdit(panel, 4, 4, "p1");
  auto* p2 = form.AddEdit(panel, 4, 30, "p2");
  auto* e2 = form.AddEdit(&form, 8, 130, "e2");
  auto* off = form.AddEdit(&form, 8, 160, "off");
  off->SetEnabled(false);
  auto* hidden = form.AddEdit(&form, 8, 190, "hidden");
  hidden->SetVisible(false);
  // The controls start in the order they were added. Moving e2 to 1 pushes the panel to 2, and p2
  // goes before p1 inside the panel, so the order tested differs from the order of creation.
  e2->SetTabOrder(1);  // e1, e2, panel(p2, p1), off, hidden
  p2->SetTabOrder(0);
  for (TWinControl* c : std::vector<TWinControl*>{e1, e2, p1, p2, panel}) {
    c->OnEnter = TNotifyEvent(&rec, &TRecorder::Enter);
    c->OnExit = TNotifyEvent(&rec, &TRecorder::Exit);
  }
  form.Show();
  Pump();
  EXPECT_EQ(FocusedName(), "e1");
  EXPECT_EQ(form.ActiveControl(), e1);
  std::vector<String> forward;
  // Four Tabs go once round: the disabled and the hidden edit are passed over, the panel is
  // entered at p2, and p1 wraps to e1.
  for (int i = 0; i < 4; ++i) {
    SimulateKey(VK_TAB);
    Pump();
    forward.push_back(FocusedName());
  }
  EXPECT_EQ(forward, (std::vector<String>{"e2", "p2", "p1", "e1"}));
  std::vector<String> back;
  // Backwards from e1 wraps into the panel at its last edit and stops on p2, the starting point of
  // the next step.
  for (int i = 0; i < 2; ++i) {
    SimulateKey(VK_TAB, SIM_SHIFT);
    Pump();
    back.push_back(FocusedName());
  }
  EXPECT_EQ(back, (std::vector<String>{"p1", "p2"}));
  // Entering the panel's edit entered the panel first; leaving it left it last.
  rec.Log.clear();
  SimulateKey(VK_TAB, SIM_SHIFT);
  Pump();
  EXPECT_EQ(rec.Log, (std::vector<String>{"exit p2", "exit panel", "enter e2"}));
  form.Hide();
}

TEST_F(FormsTest, EnterMovesFocusWithKeyPreview) {
  // The two ways the program's windows move on with Enter.
  struct Case {
    const char* Name;
    // A plain function pointer is enough as the lambdas capture nothing; the recorder is passed in
    // because a new one is made for each case.
    TKeyPressEvent (*Handler)(TRecorder*);
  };
  const Case cases[] = {
      {"SelectNext", [](TRecorder* r) { return TKeyPressEvent(r, &TRecorder::EnterMovesOn); }},
      {"WM_NEXTDLGCTL", [](TRecorder* r) { return TKeyPressEvent(r, &TRecorder::EnterSendsNextDlgCtl); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecorder rec;
    TCodeForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    form.AddEdit(&form, 8, 8, "first");
    form.AddEdit(&form, 8, 40, "second");
    // Lets the form's OnKeyPress see the key before the focused edit does.
    form.KeyPreview = true;
    form.OnKeyPress = c.Handler(&rec);
    form.Show();
    Pump();
    ASSERT_EQ(FocusedName(), "first");
    SimulateKey(VK_RETURN);
    Pump();
    EXPECT_EQ(FocusedName(), "second");
    // Without key preview the form does not see the key.
    form.KeyPreview = false;
    SimulateKey(VK_RETURN);
    Pump();
    EXPECT_EQ(FocusedName(), "second");
    form.Hide();
  }
}

TEST_F(FormsTest, DefaultAndCancelButtonsTakeEnterAndEscape) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  form.AddEdit(&form, 8, 8, "edit");
  auto* ok = form.AddButton(&form, 8, 40, "ok");
  auto* cancel = form.AddButton(&form, 100, 40, "cancel");
  auto* other = form.AddButton(&form, 200, 40, "other");
  // Enter pressed in the edit clicks the default button and Escape the cancel button, though
  // neither has the focus.
  ok->Default = true;
  ok->ModalResult = mrOk;
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  for (TTestButton* b : {ok, cancel, other}) b->OnClick = TNotifyEvent(&rec, &TRecorder::Click);
  form.Show();
  Pump();
  ASSERT_EQ(FocusedName(), "edit");
  SimulateKey(VK_RETURN);
  Pump();
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(rec.Log, (std::vector<String>{"click ok", "click cancel"}));
  // A focused button takes Enter itself.
  rec.Log.clear();
  // ok is still the default button, but Enter goes to a button that has the focus.
  other->SetFocus();
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(rec.Log, (std::vector<String>{"click other"}));
  form.Hide();
}

TEST_F(FormsTest, ModalFormReturnsTheButtonsModalResult) {
  TCodeForm form(nullptr);
  form.SetBounds(60, 60, 300, 200);
  form.AddEdit(&form, 8, 8, "edit");
  auto* ok = form.AddButton(&form, 8, 40, "ok");
  ok->Default = true;
  ok->ModalResult = mrOk;
  auto* cancel = form.AddButton(&form, 100, 40, "cancel");
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  struct Case {
    BYTE Key;
    TModalResult Expected;
  };
  // The same form is shown twice, so the second run also checks that the mrOk left by the first
  // does not end or answer it.
  for (Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
    // Queued before the call because ShowModal blocks until the form closes; its own loop takes
    // the key.
    SimulateKey(c.Key);
    EXPECT_EQ(form.ShowModal(), c.Expected);
    EXPECT_FALSE(form.Visible());
  }
}

TEST_F(FormsTest, CloseQueryRefusingKeepsTheFormOpen) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(60, 60, 300, 200);
  auto* cancel = form.AddButton(&form, 8, 8, "cancel");
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  form.OnCloseQuery = TCloseQueryEvent(&rec, &TRecorder::RefuseFirst);
  // Modal: the first Escape is refused, the second closes.
  SimulateKey(VK_ESCAPE);
  // Both keys wait in the queue from the start. The refused close must clear the modal result and
  // leave the loop running, or the second Escape would not be read and Queries would stay at 1.
  SimulateKey(VK_ESCAPE);
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(rec.Queries, 2);
  // Not modal: Close asks and stays open when refused.
  rec.Queries = 0;
  form.Show();
  Pump();
  form.Close();
  EXPECT_TRUE(form.Visible());
  // The second query is allowed, so the form closes without being modal.
  form.Close();
  EXPECT_FALSE(form.Visible());
}

// A modal form closed from the idle step, with no message waiting, returns
// at once: its loop does not wait for another message to look again.
TEST_F(FormsTest, ModalFormClosedWhileIdleReturnsWithoutAnotherMessage) {
  TCodeForm form(nullptr);
  form.SetBounds(60, 60, 300, 200);
  struct TIdleCloser : TObject {
    TCustomForm* Form = nullptr;
    int Closes = 0;
    void Idle(TObject*, bool&) {
      // Idle steps can come before the form is shown or after it has a result; those are passed
      // over without counting. The counter is raised last in the condition, so it counts real
      // attempts to close.
      if (Form->Visible() && Form->ModalResult() == mrNone && Closes++ == 0) Form->Close();
    }
  } closer;
  closer.Form = &form;
  Application->OnIdle = TIdleEvent(&closer, &TIdleCloser::Idle);
  // Only this far-off timer would wake a loop that missed the close.
  const UINT_PTR timer = SetTimer(nullptr, 0, kWaitLimitMs, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(form.ShowModal(), mrCancel);
  const auto waited = std::chrono::steady_clock::now() - start;
  KillTimer(nullptr, timer);
  // The closer is a local while the application lives on, so the handler is taken off before the
  // test ends.
  Application->OnIdle = TIdleEvent();
  EXPECT_EQ(closer.Closes, 1);
  // A loop woken by nothing but the timer would need about the whole limit; half of it leaves room
  // for a slow machine.
  EXPECT_LT(waited, kWaitLimit / 2);
}

TEST_F(FormsTest, NestedModalFormsCloseInOrder) {
  std::vector<String> log;
  TCodeForm outer(nullptr);
  outer.SetName("outer");
  outer.SetBounds(40, 40, 320, 220);
  auto* open = outer.AddButton(&outer, 8, 8, "open");
  open->Default = true;
  auto* close = outer.AddButton(&outer, 100, 8, "close");
  close->Cancel = true;
  close->ModalResult = mrCancel;
  TCodeForm inner(nullptr);
  inner.SetName("inner");
  inner.SetBounds(80, 80, 200, 120);
  auto* ok = inner.AddButton(&inner, 8, 8, "ok");
  ok->Default = true;
  ok->ModalResult = mrOk;
  // Open runs the inner modal loop inside the outer form's click handler, so the inner result is
  // logged before the outer ShowModal returns.
  struct TOpener : TObject {
    TCodeForm* Outer;
    TCodeForm* Inner;
    std::vector<String>* Log;
    bool OuterDisabled = false;
    void Open(TObject*) {
      int r = Inner->ShowModal();
      Log->push_back("inner " + IntToStr(r));
    }
    // Noted while the inner form is being shown, because the outer form is enabled again once the
    // inner one has closed.
    void Shown(TObject*) { OuterDisabled = !IsWindowEnabled(Outer->Handle()); }
  } opener;
  opener.Outer = &outer;
  opener.Inner = &inner;
  opener.Log = &log;
  open->OnClick = TNotifyEvent(&opener, &TOpener::Open);
  inner.OnShow = TNotifyEvent(&opener, &TOpener::Shown);
  // All three keys are queued before the outer form runs. Its loop takes the first Enter, the loop
  // started by that click takes the second, and Escape is left for the outer loop.
  SimulateKey(VK_RETURN);  // outer: opens inner
  SimulateKey(VK_RETURN);  // inner: OK
  SimulateKey(VK_ESCAPE);  // outer: cancel
  int r = outer.ShowModal();
  log.push_back("outer " + IntToStr(r));
  // The numbers are the modal results: mrOk is 1 and mrCancel is 2.
  EXPECT_EQ(log, (std::vector<String>{"inner 1", "outer 2"}));
  EXPECT_TRUE(opener.OuterDisabled);
}

TEST_F(FormsTest, ExceptionInClickHandlerReachesOnException) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* button = form.AddButton(&form, 8, 8, "bad");
  button->OnClick = TNotifyEvent(&rec, &TRecorder::Throw);
  // Must be set before the click, since this handler is where the exception is expected to end up
  // instead of leaving Pump.
  Application->OnException = TExceptionEvent(&rec, &TRecorder::Caught);
  form.Show();
  Pump();
  POINT p = CenterOf(button);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(rec.Log, (std::vector<String>{"caught 'x' is not a valid integer value from bad"}));
  // The form still works afterwards.
  EXPECT_TRUE(form.Visible());
  form.Hide();
}

// A shown form with an edit (focused) and an action in an action list,
// recorded when it runs.
struct TEditAndAction {
  // Declared before the form so that it is destroyed after it; the action owned by the form holds
  // a handler that points here.
  TRecorder rec;
  TCodeForm form{nullptr};
  // The form owns the list and the action and deletes them. Both initialisers use the form's
  // address, so the form has to stay declared above them.
  TActionList* list = new TActionList(&form);
  TAction* action = new TAction(&form);
  // A Key of 0 leaves the action without a short-cut. The form is already shown and pumped when
  // the constructor returns, so keys can be injected at once.
  explicit TEditAndAction(TShortCut Key) {
    form.SetBounds(50, 50, 300, 200);
    form.AddEdit(&form, 8, 8, "edit");
    action->SetActionList(list);
    action->SetShortCut(Key);
    action->OnExecute = TNotifyEvent(&rec, &TRecorder::Execute);
    form.Show();
    Pump();
  }
};

TEST_F(FormsTest, ActionShortCutFiresFromAnEditUnlessDisabled) {
  TEditAndAction f(ShortCut(VK_F5, TShiftState{}));
  TRecorder& rec = f.rec;
  TCodeForm& form = f.form;
  TAction* action = f.action;
  ASSERT_EQ(FocusedName(), "edit");
  SimulateKey(VK_F5);
  Pump();
  EXPECT_EQ(rec.Executed, 1);
  // The key is still assigned; being disabled is what keeps the action from running, so the count
  // stays at 1.
  action->SetEnabled(false);
  SimulateKey(VK_F5);
  Pump();
  EXPECT_EQ(rec.Executed, 1);
  // A modifier makes another short-cut.
  action->SetEnabled(true);
  SimulateKey(VK_F5, SIM_CONTROL);
  Pump();
  EXPECT_EQ(rec.Executed, 1);
  form.Hide();
}

// The form remembers which keys its action lists hold; every change of the
// lists is seen at the next key: a short-cut given, a list or a frame with a
// list made, an action leaving its list, a list given to another owner, a
// secondary short-cut added.
TEST_F(FormsTest, ActionShortCutLookupFollowsEveryChangeOfTheLists) {
  // Starts without a short-cut, so that giving one later is itself a change the form has to
  // notice.
  TEditAndAction f(0);
  TRecorder& rec = f.rec;
  TCodeForm& form = f.form;
  TActionList* list = f.list;
  TAction* action = f.action;
  ASSERT_EQ(FocusedName(), "edit");
  // Returns how many times an action ran for this one key, so the checks below do not depend on
  // the total so far. A result of 2 would mean that the same short-cut was found twice.
  auto press = [&](WORD key) {
    const int before = rec.Executed;
    SimulateKey(key);
    Pump();
    return rec.Executed - before;
  };
  // Looked up while no action holds them.
  for (WORD key : {VK_F5, VK_F6, VK_F7, VK_F8}) EXPECT_EQ(press(key), 0) << key;

  // F5 was just looked up without success; a form that kept that answer would miss the key now.
  action->SetShortCut(ShortCut(VK_F5, TShiftState{}));
  EXPECT_EQ(press(VK_F5), 1);

  auto* later = new TActionList(&form);
  auto* other = new TAction(&form);
  other->OnExecute = TNotifyEvent(&rec, &TRecorder::Execute);
  other->SetShortCut(ShortCut(VK_F6, TShiftState{}));
  // The form owns the action, but short-cuts are found through action lists, so owning it is not
  // enough.
  EXPECT_EQ(press(VK_F6), 0);  // in no list yet
  other->SetActionList(later);
  EXPECT_EQ(press(VK_F6), 1);

  // The list and its action belong to the frame, not to the form, so the lookup has to go into the
  // frames the form owns.
  auto* frame = new TFrame(&form);
  auto* inFrame = new TActionList(frame);
  auto* framed = new TAction(frame);
  framed->OnExecute = TNotifyEvent(&rec, &TRecorder::Execute);
  framed->SetShortCut(ShortCut(VK_F7, TShiftState{}));
  framed->SetActionList(inFrame);
  EXPECT_EQ(press(VK_F7), 1);

  // Looked up once more right before the change, so the form's remembered keys are current and
  // lack F8 when the secondary short-cut is added.
  EXPECT_EQ(press(VK_F8), 0);
  action->SecondaryShortCuts()->Add("F8");
  EXPECT_EQ(press(VK_F8), 1);

  // Gone again.
  other->SetActionList(nullptr);
  EXPECT_EQ(press(VK_F6), 0);
  TComponent elsewhere(nullptr);
  // The action stays in the list and remains owned by the form, but the list has left the form, so
  // neither its first nor its secondary short-cut may fire.
  form.RemoveComponent(list);
  elsewhere.InsertComponent(list);
  EXPECT_EQ(press(VK_F5), 0);
  EXPECT_EQ(press(VK_F8), 0);
  // Given back before elsewhere goes out of scope, because an owner deletes the components it
  // still holds and the form needs the list again.
  elsewhere.RemoveComponent(list);
  form.InsertComponent(list);
  EXPECT_EQ(press(VK_F5), 1);
  // Takes the frame's list and action with it. The form must forget F7 here, or the key would lead
  // to a deleted action.
  delete frame;
  EXPECT_EQ(press(VK_F7), 0);
  // Changes the short-cuts inside an action that stays in its list, and that must be noticed too.
  action->SecondaryShortCuts()->Clear();
  EXPECT_EQ(press(VK_F8), 0);
  form.Hide();
}

// A short-cut whose action throws inside a modal loop: the application's
// exception handling gets it, as from a click, and the dialog stays open
// until it is closed as usual.
TEST_F(FormsTest, ShortCutThatThrowsInModalFormLeavesItOpen) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetName("dialog");
  form.SetBounds(60, 60, 300, 200);
  form.AddEdit(&form, 8, 8, "edit");
  auto* cancel = form.AddButton(&form, 8, 40, "cancel");
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  auto* list = new TActionList(&form);
  auto* action = new TAction(&form);
  action->SetName("atBad");
  action->SetActionList(list);
  action->SetShortCut(ShortCut(VK_F5, TShiftState{}));
  action->OnExecute = TNotifyEvent(&rec, &TRecorder::Throw);
  Application->OnException = TExceptionEvent(&rec, &TRecorder::Caught);
  // Drives the dialog from idle steps, one key at a time. An idle step comes when the queue is
  // empty, so at step 1 the F5 injected at step 0 has been handled, its exception included, and
  // the state read is the one after the throw. Escape then closes the dialog.
  struct TWatch : TObject {
    TCustomForm* Form = nullptr;
    int Step = 0;
    bool OpenAfterThrow = false;
    void Idle(TObject*, bool&) {
      // An idle step before the form is visible must not use up a step, or F5 would be sent too
      // early.
      if (!Form->Visible()) return;
      if (Step == 0) SimulateKey(VK_F5);
      if (Step == 1) {
        OpenAfterThrow = Form->Visible() && Form->ModalResult() == mrNone;
        SimulateKey(VK_ESCAPE);
      }
      ++Step;
    }
  } watch;
  watch.Form = &form;
  Application->OnIdle = TIdleEvent(&watch, &TWatch::Idle);
  // A value that differs from mrCancel, so the later check fails if ShowModal throws and assigns
  // nothing.
  int result = -1;
  EXPECT_NO_THROW(result = form.ShowModal());
  Application->OnIdle = TIdleEvent();
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(watch.OpenAfterThrow);
  // The sender is the edit that had the focus when the key came, not the action named atBad.
  EXPECT_EQ(rec.Log, (std::vector<String>{"caught 'x' is not a valid integer value from edit"}));
}

TEST_F(FormsTest, InheritedFormWithFrameAndActionListLoadsAndRuns) {
  TTestBaseForm base(nullptr);
  EXPECT_EQ(base.Caption(), "Base");
  // The base form is loaded by itself first, to show what the derived form inherits and what it
  // changes: here the caption, below also the caption of btnOK.
  EXPECT_EQ(base.Log, (std::vector<String>{"create:Base"}));
  ASSERT_NE(base.btnOK, nullptr);
  EXPECT_EQ(base.btnOK->Parent(), base.pnlTop);

  TTestDerivedForm* form = nullptr;
  Application->CreateForm(&form);
  ASSERT_NE(form, nullptr);
  // OnCreate ran once, after every layer.
  EXPECT_EQ(form->Log, (std::vector<String>{"create:Derived"}));
  // The client size of the file, with the menu bar and border around it.
  EXPECT_EQ(form->ClientWidth(), 320);
  EXPECT_EQ(form->ClientHeight(), 200);
  ASSERT_NE(form->Menu(), nullptr);
  // The button comes from the base form; its caption is the one the derived form gives it.
  EXPECT_EQ(form->btnOK->Caption(), "Save");
  ASSERT_NE(form->edtName, nullptr);
  EXPECT_EQ(form->edtName->Text(), "name");
  ASSERT_NE(form->fraInfo, nullptr);
  // Parts of a frame are owned by the frame and not by the form, which keeps their names apart
  // from the form's own.
  EXPECT_EQ(form->fraInfo->btnFrame->Owner(), form->fraInfo);
  EXPECT_EQ(form->pnlTop->Width(), form->ClientWidth());  // aligned to the top
  ASSERT_NE(form->actRefresh, nullptr);
  EXPECT_EQ(form->actRefresh->ActionList(), form->alMain);

  form->Show();
  Pump();
  // With the focus in an edit, F5 has to be found as a short-cut and the later Enter has to reach
  // the default button.
  form->edtName->SetFocus();
  Pump();
  SimulateKey(VK_F5);
  Pump();
  POINT p = CenterOf(form->fraInfo->btnFrame);
  SimulateClick(p.x, p.y);
  Pump();
  SimulateKey(VK_RETURN);  // the default button inherited from the base
  Pump();
  // The frame's own handler runs before the one the form adds to the same button; the frame's
  // entry is in its own log, checked below.
  EXPECT_EQ(form->Log, (std::vector<String>{"create:Derived", "refresh", "form after frame", "ok:Save"}));
  RECT client;
  GetClientRect(form->Handle(), &client);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(form->fraInfo->Log, (std::vector<String>{"frame"}));
  delete form;
}

namespace {

// A control of the native BUTTON class: its clicks come back reflected.
class TNativeButton : public TWinControl {
  QUILLA_CLASS(TNativeButton, TWinControl)
 public:
  explicit TNativeButton(TComponent* AOwner) : TWinControl(AOwner) { FTabStop = true; }
  int Commands = 0;

 protected:
  void CreateParams(TCreateParams& Params) override {
    InitCommonControls();
    TWinControl::CreateParams(Params);
    // The base class fills Params first; the native class is then put on top of what it set.
    CreateSubClass(Params, "BUTTON");
  }

 private:
  void CNCommand(TWMCommand& Message) {
    // The native button sends WM_COMMAND to its parent, which hands it back as CN_COMMAND. Other
    // notification codes arrive here too and are not counted.
    if (Message.NotifyCode == 0) ++Commands;  // BN_CLICKED
  }

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  END_MESSAGE_MAP(TWinControl)
};

struct TCloser : TObject {
  TCloseAction Action = caHide;
  // Answers the form's question what closing should do: hide it, unless the test sets another
  // Action beforehand.
  void OnClose(TObject*, TCloseAction& A) { A = Action; }
  // Finds the form from the clicked control, so one handler serves whichever form the control sits
  // on.
  void CloseForm(TObject* Sender) { GetParentForm(static_cast<TControl*>(Sender))->Close(); }
};

}  // namespace

QUILLA_IMPLEMENT_CLASS(TNativeButton)

TEST_F(FormsTest, NativeControlNotificationsAreReflected) {
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* button = new TNativeButton(&form);
  button->SetBounds(10, 10, 80, 25);
  button->SetCaption("Native");
  button->SetParent(&form);
  form.Show();
  Pump();
  // The six letters of "Native": the caption set before the window existed has reached the native
  // control.
  EXPECT_EQ(GetWindowTextLength(button->Handle()), 6);
  POINT p = CenterOf(button);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(button->Commands, 1);
  form.Hide();
}

TEST_F(FormsTest, CloseActionFreeReleasesTheForm) {
  TCloser closer;
  closer.Action = caFree;
  // On the heap and not deleted by the test, because caFree makes the form delete itself; the
  // pointer must not be used after the close.
  auto* form = new TCodeForm(nullptr);
  form->OnClose = TCloseEvent(&closer, &TCloser::OnClose);
  // Counted while the new form already exists, so its release shows as one less.
  int before = Screen->FormCount();
  form->Show();
  Pump();
  form->Close();
  // Pumping lets a release that was put off until Close had returned take place before the count.
  Pump();
  EXPECT_EQ(Screen->FormCount(), before - 1);
}

TEST_F(FormsTest, ClosingTheMainFormEndsRun) {
  TCloser closer;
  TCodeForm* main = nullptr;
  Application->CreateForm(&main);
  // The first form made through CreateForm becomes the main form; closing that one ends Run, so
  // the test would hang on another form.
  ASSERT_EQ(Application->MainForm(), main);
  auto* quit = main->AddButton(main, 8, 8, "quit");
  quit->Default = true;
  quit->OnClick = TNotifyEvent(&closer, &TCloser::CloseForm);
  // Queued first, since Run does not return until the application terminates.
  SimulateKey(VK_RETURN);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  // A fresh application for whatever runs next.
  DoneApplication();
  InitApplication();
}

TEST_F(FormsTest, ActivationEventsAndTheScreensActiveForm) {
  struct TActivations : TObject {
    std::vector<String> Log;
    void Activate(TObject* Sender) { Log.push_back("activate " + static_cast<TComponent*>(Sender)->Name()); }
    void Deactivate(TObject* Sender) { Log.push_back("deactivate " + static_cast<TComponent*>(Sender)->Name()); }
  } rec;
  TCodeForm a(nullptr), b(nullptr);
  a.SetName("a");
  b.SetName("b");
  a.SetBounds(10, 10, 200, 150);
  b.SetBounds(300, 10, 200, 150);
  auto* edit = a.AddEdit(&a, 8, 8, "edit");
  for (TCodeForm* f : {&a, &b}) {
    f->OnActivate = TNotifyEvent(&rec, &TActivations::Activate);
    f->OnDeactivate = TNotifyEvent(&rec, &TActivations::Deactivate);
  }
  a.Show();
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), &a);
  EXPECT_EQ(Screen->ActiveControl(), edit);
  b.Show();
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), &b);
  // The old form hears that it loses the activation before the new one hears that it gets it.
  EXPECT_EQ(rec.Log, (std::vector<String>{"activate a", "deactivate a", "activate b"}));
  // Coming back to a gives the focus back to its control.
  a.Show();
  Pump();
  EXPECT_TRUE(edit->Focused());
  // A form destroyed while active passes the activation on without firing
  // its own handlers: they may be methods of a part of it already gone.
  auto* c = new TCodeForm(nullptr);
  c->SetName("c");
  c->SetBounds(150, 200, 200, 150);
  c->OnActivate = TNotifyEvent(&rec, &TActivations::Activate);
  c->OnDeactivate = TNotifyEvent(&rec, &TActivations::Deactivate);
  c->Show();
  Pump();
  ASSERT_EQ(Screen->ActiveForm(), c);
  // Leaves just what the deletion causes: "activate a" must come, and "deactivate c" must not.
  rec.Log.clear();
  delete c;
  Pump();
  EXPECT_EQ(rec.Log, (std::vector<String>{"activate a"}));
  EXPECT_EQ(Screen->ActiveForm(), &a);
  a.Hide();
  b.Hide();
}

namespace {

// A control without a window of its own: the mouse messages go to the panel's window, which has to
// pass them on to the label under the point.
class TClickLabel : public TGraphicControl {
  QUILLA_CLASS(TClickLabel, TGraphicControl)
 public:
  explicit TClickLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}
};

}  // namespace

QUILLA_IMPLEMENT_CLASS(TClickLabel)

TEST_F(FormsTest, GraphicControlTakesClicksThroughItsParent) {
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* panel = new TTestPanel(&form);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetParent(&form);
  auto* label = new TClickLabel(&form);
  label->SetName("label");
  label->SetBounds(20, 20, 60, 20);
  label->SetParent(panel);
  label->OnClick = TNotifyEvent(&rec, &TRecorder::Click);
  form.Show();
  Pump();
  POINT p = CenterOf(label);
  SimulateClick(p.x, p.y);
  Pump();
  // Pressed on the label and released outside it: no click.
  POINT outside = panel->ClientToScreen(Point(150, 80));
  // The label covers 20 to 80 across and 20 to 40 down in the panel, so (150, 80) is still on the
  // panel but off the label.
  SimulateDrag(p.x, p.y, outside.x, outside.y);
  Pump();
  label->SetEnabled(false);
  SimulateClick(p.x, p.y);
  Pump();
  // Of the three attempts just the first counts: the drag ended outside, and the last click met a
  // disabled label.
  EXPECT_EQ(rec.Log, (std::vector<String>{"click label"}));
  form.Hide();
}

TEST_F(FormsTest, FormClosedInOnShowReturnsAtOnce) {
  // A login window the user cancels before it is even shown.
  TRecorder rec;
  TCodeForm form(nullptr);
  form.SetBounds(60, 60, 200, 100);
  form.OnShow = TNotifyEvent(&rec, &TRecorder::CloseAtOnce);
  // Closing during OnShow, before the modal loop waits for input, still gives the result of a
  // cancelled form.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_FALSE(form.Visible());
  form.Show();
  Pump();
  EXPECT_FALSE(form.Visible());
  // The control's property and the real window are asked separately, as the window could stay on
  // screen while the property says hidden.
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
}

TEST_F(FormsTest, ScrollBarMarginsAndThumbTracking) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 300, 240);
  auto* low = new TButton(form.get());
  low->SetParent(form.get());
  // At 400 the button lies below a form 240 high, so there is something to scroll to.
  low->SetBounds(10, 400, 80, 30);
  form->VertScrollBar()->SetMargin(20);
  form->Show();
  Pump();
  // The range reaches past the lowest control by the margin.
  SCROLLINFO si{};
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(form->Handle(), SB_VERT, &si));
  // 400 + 30 + 20 = 450; nMax is the last position inside the range, 449, hence the + 1.
  EXPECT_EQ(si.nMax + 1, 450);
  form->ScrollInView(low);
  EXPECT_EQ(low->Top() + low->Height() + 20, form->ClientHeight()) << "the margin shows below it";
  // Dragging the thumb scrolls only with Tracking; letting it go always does.
  form->VertScrollBar()->SetPosition(0);
  // The low word is the scroll code and the high word the thumb position, here 50.
  SendMessage(form->Handle(), WM_VSCROLL, MAKELONG(SB_THUMBTRACK, 50), 0);
  EXPECT_EQ(form->VertScrollBar()->Position(), 0);
  SendMessage(form->Handle(), WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 50), 0);
  EXPECT_EQ(form->VertScrollBar()->Position(), 50);
  form->VertScrollBar()->SetTracking(true);
  SendMessage(form->Handle(), WM_VSCROLL, MAKELONG(SB_THUMBTRACK, 80), 0);
  EXPECT_EQ(form->VertScrollBar()->Position(), 80);
}

TEST_F(FormsTest, AConsumedKeyTypesNothingWhereTheFocusWent) {
  // A key-down handler (of the edit, or of the form previewing keys) that
  // sets Key to 0 opens a dialog or moves the focus; the character of that
  // key reaches neither window. A key left alone types as usual.
  enum Mode { OpensDialog, MovesFocus, PreviewMovesFocus, LeavesIt };
  struct THandler : TObject {
    Mode How = LeavesIt;
    TCodeForm* Dialog = nullptr;
    TTestEdit* DialogEdit = nullptr;
    TTestEdit* Other = nullptr;
    String DialogText;
    void KeyDown(TObject*, WORD& Key, TShiftState) {
      // Enter is left alone because it is the key that answers the dialog.
      if (How == LeavesIt || Key == VK_RETURN) return;
      // Marks the key as consumed. Its character must be dropped now, before the focus changes, or
      // the window that gets the focus would receive it.
      Key = 0;
      if (How != OpensDialog) {
        Other->SetFocus();
        return;
      }
      DialogEdit->PutText("");
      // The dialog's loop runs inside the key handler, so the rest of the queued input goes to the
      // dialog. Its text is kept if it was answered with OK.
      if (Dialog->ShowModal() == mrOk) DialogText = DialogEdit->GetText();
    }
  };
  struct Case {
    BYTE Key;
    Mode How;
    const char* First;  // what the edit that had the focus holds
    const char* Other;  // the edit the focus went to
    const char* InDialog;
  };
  const Case cases[] = {
      {VK_MULTIPLY, OpensDialog, "", "", "x"},      {VK_DIVIDE, OpensDialog, "", "", "x"},
      {VK_ADD, OpensDialog, "", "", "x"},           {VK_SUBTRACT, OpensDialog, "", "", "x"},
      {VK_ADD, MovesFocus, "", "x", ""},            {VK_SUBTRACT, MovesFocus, "", "x", ""},
      {VK_MULTIPLY, PreviewMovesFocus, "", "x", ""}, {VK_DIVIDE, PreviewMovesFocus, "", "x", ""},
      {VK_MULTIPLY, LeavesIt, "*x", "", ""},        {VK_ADD, LeavesIt, "+x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.Key) << " mode " << int(c.How));
    TCodeForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    TTestEdit* first = form.AddEdit(&form, 8, 8, "first");
    TTestEdit* other = form.AddEdit(&form, 8, 40, "other");
    TCodeForm dialog(nullptr);
    dialog.SetBounds(80, 80, 220, 120);
    TTestEdit* remark = dialog.AddEdit(&dialog, 8, 8, "remark");
    TTestButton* ok = dialog.AddButton(&dialog, 8, 40, "ok");
    ok->Default = true;
    ok->ModalResult = mrOk;
    THandler h;
    h.How = c.How;
    h.Dialog = &dialog;
    h.DialogEdit = remark;
    h.Other = other;
    // The handler is the same in both cases; what differs is whether the form sees the key ahead
    // of the edit or the edit gets it itself.
    if (c.How == PreviewMovesFocus) {
      form.KeyPreview = true;
      form.OnKeyDown = TKeyEvent(&h, &THandler::KeyDown);
    } else {
      first->OnKeyDown = TKeyEvent(&h, &THandler::KeyDown);
    }
    form.Show();
    Pump();
    first->PutText("");
    other->PutText("");
    ASSERT_EQ(FocusedName(), "first");
    // The input is queued as a whole before Pump. For VK_ADD with MovesFocus the "+" is dropped
    // and "x" lands in other; with LeavesIt both reach first, giving "+x".
    SimulateKey(c.Key);
    SimulateText("x");
    // Without this the dialog opened inside Pump would keep waiting.
    if (c.How == OpensDialog) SimulateKey(VK_RETURN);
    Pump();
    EXPECT_EQ(first->GetText(), c.First);
    EXPECT_EQ(other->GetText(), c.Other);
    EXPECT_EQ(h.DialogText, c.InDialog);
    form.Hide();
  }
}

TEST_F(FormsTest, AMaximizedFormFillsTheScreenAndFollowsItsSize) {
  // The program's main window is designed at 1024x768 and maximized: on a
  // larger screen it fills it, and it follows the screen when that changes.
  TCodeForm form(nullptr);
  form.SetBounds(0, 0, 1024, 768);
  form.SetWindowState(wsMaximized);
  // Two sizes are larger than the designed 1024 x 768 and the last is smaller, so the form must
  // shrink as well as grow.
  const SIZE sizes[] = {{1280, 1024}, {1920, 1080}, {900, 600}};
  bool shown = false;
  for (const SIZE& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.cx << "x" << s.cy);
    SetScreenSize(s.cx, s.cy);
    // Shown after the first size is set: that round checks maximizing as the form appears, the
    // later ones that a visible form follows the screen.
    if (!shown) {
      form.Show();
      shown = true;
    }
    Pump();
    RECT r;
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, s.cx);
    EXPECT_EQ(r.bottom, s.cy);
  }
  form.Hide();
  // The tests share the screen, so its size is set back for those that run afterwards.
  SetScreenSize(1024, 768);
  Pump();
}
