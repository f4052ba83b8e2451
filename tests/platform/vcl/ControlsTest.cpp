#include <gtest/gtest.h>

#include "ControlsTestUtil.h"

namespace {

struct AlignCase {
  const char* Name;
  int FormWidth;
  int FormHeight;
};

// A container with one control of each alignment, inserted in an order that
// is not the alignment order.
struct AlignFixture {
  TTestPanel* Host;
  TTestPanel* Client;
  TTestPanel* Right;
  TTestPanel* Left;
  TTestPanel* Bottom;
  TTestPanel* Top;
  TTestPanel* Top2;

  explicit AlignFixture(TComponent* Owner) {
    Host = new TTestPanel(Owner);
    Host->SetBounds(0, 0, 400, 300);
    auto make = [&](TAlign a, int w, int h, int top) {
      auto* p = new TTestPanel(Owner);
      p->SetBounds(0, top, w, h);
      p->SetAlign(a);
      p->SetParent(Host);
      return p;
    };
    Client = make(alClient, 10, 10, 0);
    Right = make(alRight, 40, 10, 0);
    Left = make(alLeft, 50, 10, 0);
    Bottom = make(alBottom, 10, 20, 0);
    Top2 = make(alTop, 10, 15, 100);  // below Top: keeps its place
    Top = make(alTop, 10, 30, 0);
  }
};

}  // namespace

TEST(Controls, AlignOrderAfterResize) {
  TComponent owner(nullptr);
  AlignFixture f(&owner);
  const AlignCase cases[] = {{"initial", 400, 300}, {"wider", 640, 300}, {"smaller", 200, 150}};
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.Host->SetBounds(0, 0, c.FormWidth, c.FormHeight);
    int w = c.FormWidth, h = c.FormHeight;
    EXPECT_EQ(f.Top->BoundsRect(), Rect(0, 0, w, 30));
    EXPECT_EQ(f.Top2->BoundsRect(), Rect(0, 30, w, 45));
    EXPECT_EQ(f.Bottom->BoundsRect(), Rect(0, h - 20, w, h));
    EXPECT_EQ(f.Left->BoundsRect(), Rect(0, 45, 50, h - 20));
    EXPECT_EQ(f.Right->BoundsRect(), Rect(w - 40, 45, w, h - 20));
    EXPECT_EQ(f.Client->BoundsRect(), Rect(50, 45, w - 40, h - 20));
  }
  // A hidden aligned control gives its room to the others.
  f.Top->SetVisible(false);
  EXPECT_EQ(f.Top2->Top(), 0);
  EXPECT_EQ(f.Client->Top(), 15);
}

TEST(Controls, AnchorsAndConstraints) {
  TComponent owner(nullptr);
  auto* host = new TTestPanel(&owner);
  host->SetBounds(0, 0, 300, 200);
  struct Case {
    TAnchors Anchors;
    TRect Expected;  // after the host grows by 100 x 50
  };
  const Case cases[] = {
      {TAnchors{akLeft, akTop}, Rect(10, 10, 60, 40)},
      {TAnchors{akRight, akBottom}, Rect(110, 60, 160, 90)},
      {TAnchors{akLeft, akTop, akRight}, Rect(10, 10, 160, 40)},
      {TAnchors{akLeft, akTop, akRight, akBottom}, Rect(10, 10, 160, 90)},
      {TAnchors{}, Rect(60, 35, 110, 65)},
  };
  std::vector<TTestPanel*> panels;
  for (const Case& c : cases) {
    auto* p = new TTestPanel(&owner);
    p->SetBounds(10, 10, 50, 30);
    p->SetAnchors(c.Anchors);
    p->SetParent(host);
    panels.push_back(p);
  }
  host->SetBounds(0, 0, 400, 250);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panels[i]->BoundsRect(), cases[i].Expected);
  }
  // Back to the first size: back to the first bounds.
  host->SetBounds(0, 0, 300, 200);
  for (TTestPanel* p : panels) EXPECT_EQ(p->BoundsRect(), Rect(10, 10, 60, 40));

  auto* limited = new TTestPanel(&owner);
  limited->Constraints()->SetMinWidth(40);
  limited->Constraints()->SetMaxHeight(20);
  limited->SetBounds(0, 0, 10, 100);
  EXPECT_EQ(limited->Width(), 40);
  EXPECT_EQ(limited->Height(), 20);
  // A client-aligned control keeps its limits too.
  limited->SetParent(host);
  limited->SetAlign(alClient);
  EXPECT_EQ(limited->Height(), 20);
}

TEST(Controls, ParentFontAndColorFollowTheParent) {
  TComponent owner(nullptr);
  auto* host = new TTestPanel(&owner);
  auto* inner = new TTestPanel(&owner);
  auto* own = new TTestPanel(&owner);
  inner->SetParent(host);
  own->SetColor(clRed);
  own->Font()->SetSize(20);
  own->SetParent(host);
  host->SetColor(clYellow);
  host->Font()->SetName("Courier");
  host->Font()->SetStyle(TFontStyles{fsBold});
  EXPECT_EQ(inner->Color(), clYellow);
  EXPECT_TRUE(inner->ParentColor());
  EXPECT_EQ(inner->Font()->Name(), "Courier");
  EXPECT_TRUE(inner->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(inner->ParentFont());
  EXPECT_EQ(own->Color(), clRed);
  EXPECT_FALSE(own->ParentFont());
  EXPECT_EQ(own->Font()->Size(), 20);
  // Changing the child's own font ends its following.
  inner->Font()->SetSize(14);
  host->Font()->SetName("Arial");
  EXPECT_EQ(inner->Font()->Name(), "Courier");
  // Asking to follow again takes the parent's now.
  inner->SetParentFont(true);
  EXPECT_EQ(inner->Font()->Name(), "Arial");
}

namespace {

// Counts the library's notifications a control receives.
class TProbeControl : public TGraphicControl {
  QUILLA_CLASS(TProbeControl, TGraphicControl)
 public:
  explicit TProbeControl(TComponent* AOwner) : TGraphicControl(AOwner) {}
  std::vector<UINT> Seen;
  void WndProc(TMessage& Message) override {
    if (Message.Msg >= CM_BASE && Message.Msg < CN_BASE) Seen.push_back(Message.Msg);
    TGraphicControl::WndProc(Message);
  }
  int Count(UINT Msg) const { return static_cast<int>(std::count(Seen.begin(), Seen.end(), Msg)); }
};

}  // namespace

QUILLA_IMPLEMENT_CLASS(TProbeControl)

TEST(Controls, NotificationsCarryTheLibraryNumbers) {
  EXPECT_EQ(CM_BASE, 0xB000u);
  EXPECT_EQ(CM_ENABLEDCHANGED, 0xB00Cu);
  EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
  EXPECT_EQ(CM_DIALOGKEY, 0xB005u);
  EXPECT_EQ(CN_KEYDOWN, 0xBD00u);
  EXPECT_EQ(CN_COMMAND, 0xBD11u);
  TComponent owner(nullptr);
  auto* host = new TTestPanel(&owner);
  auto* probe = new TProbeControl(&owner);
  probe->SetParent(host);
  probe->Seen.clear();
  probe->SetEnabled(false);
  probe->SetVisible(false);
  probe->SetColor(clGreen);
  probe->SetCaption("x");
  host->Font()->SetSize(11);
  host->SetColor(clNavy);
  probe->SetParentColor(true);
  EXPECT_EQ(probe->Count(CM_ENABLEDCHANGED), 1);
  EXPECT_EQ(probe->Count(CM_VISIBLECHANGED), 1);
  EXPECT_EQ(probe->Count(CM_COLORCHANGED), 2);  // own colour, then the parent's
  EXPECT_EQ(probe->Count(CM_TEXTCHANGED), 1);
  EXPECT_EQ(probe->Count(CM_PARENTFONTCHANGED), 1);
  EXPECT_EQ(probe->Color(), clNavy);
}

TEST(Controls, ReplacedWindowProcSeesMessagesFirst) {
  // A skinned control hooks another control by replacing its WindowProc.
  TComponent owner(nullptr);
  auto* c = new TProbeControl(&owner);
  struct THook : TObject {
    TWndMethod Old;
    int Texts = 0;
    void Proc(TMessage& M) {
      if (M.Msg == WM_GETTEXTLENGTH) ++Texts;
      Old(M);
    }
  } hook;
  hook.Old = c->WindowProc;
  c->WindowProc = TWndMethod(&hook, &THook::Proc);
  c->SetCaption("abc");
  EXPECT_EQ(c->Caption(), "abc");
  EXPECT_GT(hook.Texts, 0);
  c->WindowProc = hook.Old;
}

TEST(Controls, MessageRecordsStoreChangesBack) {
  TMessage m(WM_KEYDOWN, VK_RETURN, 0x1C0001);
  TWMKey key(m);
  EXPECT_EQ(key.CharCode, VK_RETURN);
  key.CharCode = 0;
  key.Result = 5;
  key.Store(m);
  EXPECT_EQ(m.WParam, 0u);
  EXPECT_EQ(m.Result, 5);
  // A character above 0xFFFF is kept when the handler leaves it alone.
  TMessage ch(WM_CHAR, 0x1F600, 1);
  TWMKey k2(ch);
  k2.Store(ch);
  EXPECT_EQ(ch.WParam, 0x1F600u);
  TMessage mouse(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 7));
  TWMMouse mm(mouse);
  EXPECT_EQ(mm.XPos, -5);
  EXPECT_EQ(mm.YPos, 7);
}

TEST(Controls, TabOrderFromCodeAndNames) {
  TCodeForm form(nullptr);
  auto* a = form.AddEdit(&form, 8, 8, "a");
  auto* b = form.AddEdit(&form, 8, 40, "b");
  auto* c = form.AddEdit(&form, 8, 72, "c");
  EXPECT_EQ(a->Text(), "a");  // the name becomes the text of a new control
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(b->TabOrder(), 2);
  b->SetTabOrder(99);  // past the end: last
  EXPECT_EQ(b->TabOrder(), 2);
  std::vector<TWinControl*> list;
  form.GetTabOrderList(list);
  EXPECT_EQ(list, (std::vector<TWinControl*>{c, a, b}));
}

// A windowed control deleted while on its parent leaves the tab order with it;
// before, the freed control stayed in the list and the next Tab read it.
TEST(Controls, DeletedWindowedControlLeavesTheTabOrder) {
  InitApplication();
  TCodeForm form(nullptr);
  auto* a = form.AddEdit(&form, 8, 8, "a");
  auto* b = form.AddEdit(&form, 8, 40, "b");
  auto* c = form.AddEdit(&form, 8, 72, "c");
  delete b;
  std::vector<TWinControl*> list;
  form.GetTabOrderList(list);
  EXPECT_EQ(list, (std::vector<TWinControl*>{a, c}));
  EXPECT_EQ(form.ControlCount(), 2);
  EXPECT_EQ(c->TabOrder(), 1);
}

namespace {
// A red 50 x 30 panel on a form, copied at (5, 5) onto a white 60 x 40
// bitmap; with ClientEdge the panel has a sunken client edge first.
void CopyRedPanel(TBitmap& Bmp, bool ClientEdge) {
  InitApplication();
  TCodeForm form(nullptr);
  form.SetBounds(0, 0, 200, 120);
  auto* panel = new TTestPanel(&form);
  panel->SetBounds(10, 10, 50, 30);
  panel->SetColor(clRed);
  panel->SetParent(&form);
  if (ClientEdge) {
    HWND h = panel->Handle();
    SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_CLIENTEDGE));
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_EQ(panel->ClientWidth(), 46);
  }
  Bmp.SetWidth(60);
  Bmp.SetHeight(40);
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(Rect(0, 0, 60, 40));
  panel->PaintTo(Bmp.Canvas(), 5, 5);
}
}  // namespace

TEST(Controls, PaintToDrawsTheControlOffScreen) {
  TBitmap bmp;
  CopyRedPanel(bmp, false);
  EXPECT_EQ(bmp.Canvas()->Pixels(2, 2), clWhite);
  EXPECT_EQ(bmp.Canvas()->Pixels(20, 20), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixels(56, 38), clWhite);
}

// A window with a client edge is copied with its sunken frame, its client
// area inside the frame.
TEST(Controls, PaintToDrawsTheClientEdge) {
  TBitmap bmp;
  CopyRedPanel(bmp, true);
  EXPECT_EQ(bmp.Canvas()->Pixels(2, 2), clWhite);
  EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(5, 5)), ColorToRGB(clBtnShadow));
  EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(54, 34)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(bmp.Canvas()->Pixels(7, 7), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixels(52, 32), clRed);
}
