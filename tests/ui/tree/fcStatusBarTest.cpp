// The status bar and its panels on a headless screen: part layout at
// several widths, width and name rules, a panel text repainted at once,
// controls hosted in panels through resizes, and the bar read from a form
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "../../WaitLimit.h"

#include "classes/Streaming.h"
#include "tree/fcStatusBar.h"
#include "comctl/StatusBarApi.h"
#include "comctl/StdCtrlsApi.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() { Application->ProcessMessages(); }

struct Recorder : TObject {
  std::vector<String> Texts;
  void TextChanged(TObject*, const String& Text) { Texts.push_back(Text); }
};

class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 1024, 300);
    bar = new TfcStatusBar(form);
    bar->SetParent(form);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    Pump();
  }
  void AddPanels(std::initializer_list<const char*> widths) {
    for (const char* w : widths) bar->Panels()->Add()->SetWidth(w);
  }
  std::vector<int> Edges() {
    int n = static_cast<int>(SendMessage(bar->Handle(), SB_GETPARTS, 0, 0));
    std::vector<int> edges(static_cast<size_t>(n));
    SendMessage(bar->Handle(), SB_GETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(edges.data()));
    return edges;
  }
  RECT PartRect(int i) {
    RECT r{};
    SendMessage(bar->Handle(), SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  TForm* form = nullptr;
  TfcStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, PartsFollowFixedAndPercentageWidths) {
  struct Case {
    int width;
    std::vector<const char*> panels;
    std::vector<int> pixels;
    std::vector<int> edges;
  } cases[] = {
      {1016, {"440", "250", "200", "50"}, {440, 250, 200, 50}, {440, 690, 890, -1}},
      {600, {"440", "250", "200", "50"}, {440, 160, 0, 0}, {440, 600, 600, -1}},
      {500, {"100", "50%", "50%"}, {100, 200, 200}, {100, 300, -1}},
      {300, {"25%", "100", "75%"}, {50, 100, 150}, {50, 150, -1}},
      {400, {}, {}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    bar->Panels()->Clear();
    for (const char* w : c.panels) bar->Panels()->Add()->SetWidth(w);
    form->SetClientWidth(c.width);
    Pump();
    ASSERT_EQ(bar->Width(), c.width);
    for (size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(bar->Panels()->Items(static_cast<int>(i))->PixelWidth(), c.pixels[i]) << "panel " << i;
    EXPECT_EQ(Edges(), c.edges);
  }
}

// A panel's width changed on a bar already laid out and painted, with no
// resize after: the percentage panels beside it share what the fixed ones
// now leave, in the panels' widths and in the window's parts alike.
TEST_F(StatusBarTest, AWidthChangedBesidePercentagePanelsLaysThemOutAgain) {
  form->SetClientWidth(500);
  AddPanels({"100", "50%", "50%"});
  Pump();
  ASSERT_EQ(bar->Width(), 500);
  ASSERT_EQ(Edges(), (std::vector<int>{100, 300, -1}));
  struct Case {
    int panel;
    const char* width;
    std::vector<int> pixels;
  } cases[] = {
      {0, "200", {200, 150, 150}},  // 500 - 200 = 300 shared
      {2, "20%", {200, 150, 60}},   // half and a fifth of 300
      {0, "40", {40, 230, 92}},     // 460 shared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    bar->Panels()->Items(c.panel)->SetWidth(c.width);
    Pump();
    std::vector<int> edges;
    int at = 0;
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(bar->Panels()->Items(static_cast<int>(i))->PixelWidth(), c.pixels[i]) << "panel " << i;
      at += c.pixels[i];
      edges.push_back(i + 1 < c.pixels.size() ? at : -1);
    }
    EXPECT_EQ(Edges(), edges);
  }
}

TEST_F(StatusBarTest, WidthAndNameRules) {
  TfcStatusPanel* p = bar->Panels()->Add();
  EXPECT_EQ(p->Width(), "50");
  EXPECT_EQ(p->Name(), "Panel0");
  EXPECT_EQ(bar->Panels()->Add()->Name(), "Panel1");
  for (const char* ok : {"25%", "0", "440"}) {
    p->SetWidth(ok);
    EXPECT_EQ(p->Width(), ok);
  }
  // A negative width would run the part edges backwards: refused too.
  for (const char* bad : {"abc", "%", "-1", "-5", "12px", ""}) {
    SCOPED_TRACE(bad);
    try {
      p->SetWidth(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidOperation& e) {
      EXPECT_STREQ(e.what(),
                   "Width must be a valid, positive integer, or must be an integer followed by a \"%\" sign.");
    }
    EXPECT_EQ(p->Width(), "440");
  }
  try {
    bar->Panels()->Items(1)->SetName("Panel0");
    ADD_FAILURE() << "duplicate name accepted";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "A panel named Panel0 already exists.");
  }
  EXPECT_EQ(bar->Panels()->FindPanel("Panel1"), bar->Panels()->Items(1));
  EXPECT_EQ(bar->Panels()->FindPanel("panel1"), nullptr);
  EXPECT_THROW(p->SetComponent(bar), EInvalidOperation);
}

// A new panel takes the lowest default name no panel has: names freed by
// deleting or renaming a panel are taken again, names given by hand are
// stepped over.
TEST_F(StatusBarTest, ANewPanelTakesTheLowestFreeDefaultName) {
  TfcStatusPanels* panels = bar->Panels();
  auto add = [&] { return panels->Add()->Name(); };
  for (const char* name : {"Panel0", "Panel1", "Panel2", "Panel3"}) EXPECT_EQ(add(), name);
  delete panels->FindPanel("Panel1");
  panels->FindPanel("Panel2")->SetName("总计");
  panels->Items(0)->SetName("Panel5");  // Panel0 is free, Panel5 taken
  panels->FindPanel("Panel3")->SetName("Panel03");
  for (const char* name : {"Panel0", "Panel1", "Panel2", "Panel3", "Panel4", "Panel6"}) EXPECT_EQ(add(), name);
  EXPECT_EQ(add(), "Panel7");
  panels->FindPanel("Panel6")->SetName("");
  delete panels->FindPanel("Panel4");
  for (const char* name : {"Panel4", "Panel6", "Panel8"}) EXPECT_EQ(add(), name);
  EXPECT_EQ(panels->Count(), 12);
}

// Panels added one by one past the last part (no update bracket) are all
// drawn there.
TEST_F(StatusBarTest, PanelsAddedOneByOnePastTheLastPartAreDrawn) {
  struct Painter : TObject {
    std::vector<int> Drawn;
    void Draw(TfcCustomStatusBar*, TfcStatusPanel* Panel, const TRect&) { Drawn.push_back(Panel->Index()); }
  } painter;
  bar->OnDrawPanel = TDrawPanelEvent(&painter, &Painter::Draw);
  HWND window = bar->Handle();
  for (int count = 1; count <= 140; ++count) {
    bar->Panels()->Add()->SetWidth("4");
    if (count % 10 != 0) continue;
    SCOPED_TRACE(count);
    painter.Drawn.clear();
    UpdateWindow(window);
    ASSERT_NE(std::find(painter.Drawn.begin(), painter.Drawn.end(), count - 1), painter.Drawn.end())
        << "the panel added last was not drawn";
  }
  EXPECT_EQ(SendMessage(window, SB_GETPARTS, 0, 0), 128);
}

// The operator's panel shows a new text at once, without a paint message,
// and only that part changes.
TEST_F(StatusBarTest, SettingTextRepaintsThePanelAtOnce) {
  AddPanels({"440", "250", "200", "50"});
  TfcStatusPanel* op = bar->Panels()->Items(2);
  op->Font()->SetColor(clRed);
  op->Font()->SetStyle(TFontStyles{fsBold});
  bar->Panels()->Items(0)->SetText("F1 帮助");
  Recorder rec;
  op->OnTextChanged = TfcPanelTextChangedEvent(&rec, &Recorder::TextChanged);
  Pump();
  RECT r = PartRect(2);
  RECT other = PartRect(0);
  auto countRed = [&](const RECT& rc) {
    HDC dc = GetDC(bar->Handle());
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++n;
      }
    ReleaseDC(bar->Handle(), dc);
    return n;
  };
  auto countDark = [&](const RECT& rc) {
    HDC dc = GetDC(bar->Handle());
    int n = 0;
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
      for (int x = rc.left + 1; x < rc.right - 1; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++n;
      }
    ReleaseDC(bar->Handle(), dc);
    return n;
  };
  EXPECT_EQ(countRed(r), 0);
  int before = countDark(other);
  EXPECT_GT(before, 0);
  op->SetText("操作员:张三");
  // No message has been handled since: the pixels are already there.
  EXPECT_GT(countRed(r), 20);
  EXPECT_EQ(countDark(other), before);
  EXPECT_EQ(rec.Texts, std::vector<String>{"操作员:张三"});
  op->SetText("操作员:张三");
  EXPECT_EQ(rec.Texts.size(), 1u);
  // A full repaint shows the same.
  bar->Invalidate();
  Pump();
  EXPECT_GT(countRed(r), 20);
}

TEST_F(StatusBarTest, HostedControlKeepsItsPlaceOnResize) {
  AddPanels({"440", "250", "200", "50"});
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* box = new TPanel(form);
  box->SetParent(form);
  TfcStatusPanel* quick = bar->Panels()->Items(1);
  quick->SetText("输入:");
  quick->SetComponent(edit);
  quick->SetMargin(1);
  TfcStatusPanel* msg = bar->Panels()->Items(3);
  msg->SetComponent(box);
  EXPECT_EQ(quick->Style(), psControl);
  EXPECT_EQ(msg->Style(), psControl);
  for (int width : {1016, 900, 1200, 1016}) {
    SCOPED_TRACE(width);
    form->SetClientWidth(width);
    Pump();
    EXPECT_EQ(edit->Parent(), bar);
    RECT r = PartRect(1);
    InflateRect(&r, -1, -1);
    // After the caption, two pixels apart, less the margin, to the end.
    EXPECT_EQ(edit->Left(), quick->TextOptions()->TextRect().right + 2 + 1);
    EXPECT_EQ(edit->Left() + edit->Width(), r.right - 1);
    EXPECT_EQ(edit->Top(), r.top + 1);
    EXPECT_EQ(edit->Height(), r.bottom - r.top - 2);
    RECT m = PartRect(3);
    InflateRect(&m, -1, -1);
    EXPECT_EQ(box->Left(), m.left);
    EXPECT_EQ(box->Top(), m.top);
  }
  // One control, one panel: hosting it elsewhere releases it here.
  bar->Panels()->Items(0)->SetComponent(edit);
  EXPECT_EQ(quick->Component(), nullptr);
  // A freed control leaves its panel as a text panel.
  delete box;
  EXPECT_EQ(msg->Component(), nullptr);
  EXPECT_EQ(msg->Style(), psTextOnly);
}

// A panel's popup menu and hosted control, on the bar's form or on another
// form, copied to a second bar's panel: freed alone or with their form,
// both panels let them go, and a right click on either then shows nothing.
TEST_F(StatusBarTest, AFreedMenuOrControlLeavesThePanelsThatHoldIt) {
  struct Case {
    const char* name;
    bool menu;
    bool otherForm;
  };
  const Case cases[] = {
      {"menu on the bar's form", true, false},
      {"menu on another form", true, true},
      {"control on the bar's form", false, false},
      {"control on another form", false, true},
  };
  auto* second = new TfcStatusBar(form);
  second->SetParent(form);
  second->SetAlign(alTop);
  AddPanels({"200", "200"});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<TForm> other(k.otherForm ? new TForm(nullptr) : nullptr);
    TComponent* home = k.otherForm ? static_cast<TComponent*>(other.get()) : form;
    TComponent* held;
    TfcStatusPanel* panel = bar->Panels()->Items(0);
    if (k.menu) {
      auto* menu = new TPopupMenu(home);
      menu->Items()->Add(new TMenuItem(menu));
      panel->SetPopupMenu(menu);
      held = menu;
    } else {
      auto* edit = new TEdit(home);
      panel->SetComponent(edit);
      held = edit;
    }
    second->Panels()->Assign(bar->Panels());
    TfcStatusPanel* copy = second->Panels()->Items(0);
    EXPECT_EQ(k.menu ? static_cast<TComponent*>(copy->PopupMenu()) : copy->Component(), held);
    if (k.otherForm) other.reset();
    else delete held;
    for (TfcStatusPanel* p : {panel, copy}) {
      EXPECT_EQ(p->PopupMenu(), nullptr);
      EXPECT_EQ(p->Component(), nullptr);
    }
    Pump();
    for (TfcStatusBar* b : {bar, second}) {
      POINT at{20, b->Height() / 2};
      ClientToScreen(b->Handle(), &at);
      SimulateClick(at.x, at.y, 1);
      Pump();
    }
  }
}

// A lock-key panel shows its text normally while the lock is on and in the
// disabled look while it is off; the key itself repaints it, and a double
// click on the panel toggles the lock.
TEST_F(StatusBarTest, CapsLockPanel) {
  AddPanels({"100", "60", "50"});
  TfcStatusPanel* caps = bar->Panels()->Items(1);
  caps->SetStyle(psCapsLock);
  Pump();
  if (GetKeyState(VK_CAPITAL) & 1) {
    SimulateKey(VK_CAPITAL);
    Pump();
  }
  ASSERT_FALSE(GetKeyState(VK_CAPITAL) & 1);
  RECT r = PartRect(1);
  // Dark pixels are the enabled text; white ones the highlight copy of the
  // disabled look.
  auto count = [&](bool dark) {
    HDC dc = GetDC(bar->Handle());
    int n = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        int lo = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
        int hi = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
        n += dark ? hi < 80 : lo > 245;
      }
    ReleaseDC(bar->Handle(), dc);
    return n;
  };
  EXPECT_EQ(caps->Text(), "");
  EXPECT_EQ(count(true), 0);
  EXPECT_GT(count(false), 5);
  SimulateKey(VK_CAPITAL);
  Pump();
  ASSERT_TRUE(GetKeyState(VK_CAPITAL) & 1);
  EXPECT_GT(count(true), 5);
  EXPECT_EQ(count(false), 0);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(bar->Handle(), &p);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(GetKeyState(VK_CAPITAL) & 1);
  EXPECT_EQ(count(true), 0);
}

struct Shown : TObject {
  String Last;
  void DrawText(TfcStatusPanel*, String& Text, bool&) { Last = Text; }
};

// The caret panel follows a rich-text editor; the date panel shows today.
TEST_F(StatusBarTest, CaretAndDatePanels) {
  AddPanels({"150", "120", "100"});
  auto* rich = new TRichEdit(form);
  rich->SetParent(form);
  rich->SetBounds(10, 10, 300, 120);
  rich->Lines()->Add("ab");
  rich->Lines()->Add("cd");
  rich->Lines()->Add("efghij");
  Shown shown;
  TfcStatusPanel* caret = bar->Panels()->Items(0);
  caret->OnDrawText = TfcDrawTextEvent(&shown, &Shown::DrawText);
  caret->SetComponent(rich);
  EXPECT_EQ(caret->Style(), psRichEditStatus);
  TfcStatusPanel* date = bar->Panels()->Items(1);
  date->SetStyle(psDate);
  Pump();
  // The third line, after four characters.
  rich->SetSelStart(static_cast<int>(SendMessage(rich->Handle(), EM_LINEINDEX, 2, 0)) + 4);
  DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(kWaitLimitMs) && shown.Last != "Ln: 3, Col: 5") {
    Pump();
    Sleep(10);
  }
  EXPECT_EQ(shown.Last, "Ln: 3, Col: 5");
  EXPECT_EQ(date->Text(), FormatDateTime(FormatSettings.ShortDateFormat, Now()));
}

// The size grip shows only on a form that can be sized.
TEST_F(StatusBarTest, SizeGripOnlyOnASizeableForm) {
  EXPECT_TRUE(bar->SizeGrip());
  EXPECT_TRUE(GetWindowLong(bar->Handle(), GWL_STYLE) & SBARS_SIZEGRIP);
  form->SetBorderStyle(bsDialog);
  bar->SetSizeGrip(true);
  Pump();
  EXPECT_FALSE(bar->SizeGrip());
  EXPECT_FALSE(GetWindowLong(bar->Handle(), GWL_STYLE) & SBARS_SIZEGRIP);
}

TEST_F(StatusBarTest, ReadFromAFormFile) {
  delete form;
  form = new TForm(nullptr);
  String text = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 1032
  Height = 300
  object edQuick: TEdit
    Left = 0
    Top = 0
    Width = 100
    Height = 21
  end
  object fcStatusBar1: TfcStatusBar
    Left = 0
    Top = 247
    Width = 1016
    Height = 26
    Panels = <
      item
        Font.Style = [fsBold]
        Name = 'Panel0'
        Text = 'F1-帮助'
        Width = '440'
      end
      item
        Component = edQuick
        Name = 'Panel1'
        Style = psControl
        Width = '250'
      end
      item
        Font.Color = clRed
        Name = 'Panel2'
        TextOptions.Alignment = taRightJustify
        Width = '200'
      end
      item
        Name = 'Panel3'
        Width = '50'
      end>
  end
end
)";
  ReadComponentText(text, form);
  auto* sb = dynamic_cast<TfcStatusBar*>(form->FindComponent("fcStatusBar1"));
  ASSERT_NE(sb, nullptr);
  ASSERT_EQ(sb->Panels()->Count(), 4);
  EXPECT_EQ(sb->Panels()->Items(0)->Text(), "F1-帮助");
  EXPECT_TRUE(sb->Panels()->Items(0)->Font()->Style().Contains(fsBold));
  EXPECT_EQ(sb->Panels()->Items(1)->Component(), form->FindComponent("edQuick"));
  EXPECT_EQ(sb->Panels()->Items(1)->Style(), psControl);
  EXPECT_EQ(sb->Panels()->Items(2)->Font()->Color(), clRed);
  EXPECT_EQ(sb->Panels()->Items(2)->TextOptions()->Alignment(), taRightJustify);
  EXPECT_EQ(sb->Panels()->Items(2)->TextOptions()->VAlignment(), vaVCenter);
  form->Show();
  Pump();
  bar = sb;
  EXPECT_EQ(Edges(), (std::vector<int>{440, 690, 890, -1}));
  String out = WriteComponentText(form);
  EXPECT_NE(out.find("Width = '440'"), String::npos);
  EXPECT_NE(out.find("Component = edQuick"), String::npos);
}

// A bar with more panels than the control has parts: painting never
// re-makes the window, and the panels past the last part are drawn in it,
// each in its own width, and found there by the mouse.
struct PanelPainter : TObject {
  std::vector<std::pair<int, TRect>> Drawn;
  void Draw(TfcCustomStatusBar*, TfcStatusPanel* Panel, const TRect& Rect) { Drawn.push_back({Panel->Index(), Rect}); }
};

// Count panels four pixels wide, each drawn by the painter.
void AddNarrowPanels(TfcStatusBar* Bar, PanelPainter& Painter, int Count) {
  Bar->OnDrawPanel = TDrawPanelEvent(&Painter, &PanelPainter::Draw);
  Bar->Panels()->BeginUpdate();
  for (int i = 0; i < Count; ++i) Bar->Panels()->Add()->SetWidth("4");
  Bar->Panels()->EndUpdate();
}

TEST_F(StatusBarTest, TwoHundredPanelsPaintWithoutRemakingTheWindow) {
  constexpr int kPanels = 200;
  PanelPainter painter;
  AddNarrowPanels(bar, painter, kPanels);
  HWND window = bar->Handle();
  for (int pass = 0; pass < 3; ++pass) {
    painter.Drawn.clear();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    ASSERT_EQ(bar->Handle(), window) << "the window was made again while painting";
    ASSERT_EQ(static_cast<int>(painter.Drawn.size()), kPanels);
  }
  EXPECT_TRUE(SaveWindowPng(window, String(QUILLA_TEST_TMP) + "/statusbar_200_panels.png"));
  std::sort(painter.Drawn.begin(), painter.Drawn.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < kPanels; ++i) {
    SCOPED_TRACE(i);
    const auto& [index, rect] = painter.Drawn[static_cast<size_t>(i)];
    EXPECT_EQ(index, i);
    RECT part = PartRect(std::min(i, 127));
    EXPECT_GE(rect.left, part.left);
    EXPECT_LE(rect.right, part.right);
    if (i > 127) {
      // Side by side in the last part, each as wide as its panel.
      EXPECT_EQ(rect.left, painter.Drawn[static_cast<size_t>(i - 1)].second.right);
      if (i < kPanels - 1) {
        EXPECT_EQ(rect.right - rect.left, 4);
      }
    }
  }
  for (int i : {100, 127, 150, 199}) {
    const TRect& r = painter.Drawn[static_cast<size_t>(i)].second;
    EXPECT_EQ(bar->GetPanelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), bar->Panels()->GetItem(i)) << i;
  }
  Pump();
  EXPECT_EQ(bar->Handle(), window);
}

// Panels added one by one, each given its text, take time in proportion to
// their number: 20,000 of them cost a few times what as many bare panels
// cost (each text would otherwise work out every panel's place again).
// The fastest of three rounds counts, against a loaded machine.
TEST_F(StatusBarTest, PanelsAddedWithTheirTextTakeTimeInProportion) {
  auto fastest = [&](int Count, bool Text) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto* b = new TfcStatusBar(form);
      b->SetParent(form);
      b->HandleNeeded();
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < Count; ++i) {
        TfcStatusPanel* p = b->Panels()->Add();
        if (Text) p->SetText("面板" + IntToStr(i));
      }
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      delete b;
      Pump();
    }
    return best;
  };
  const double bare = fastest(20000, false), texts = fastest(20000, true);
  EXPECT_LT(texts, 5 * bare) << bare << " s for bare panels, " << texts << " s with their texts";
}

// Panels given a width and then a text, or each put in front of the others
// and then given a text, leave the laying out of the bar to its next
// painting: no change by itself tells the window its parts or what each
// part shows, the painting tells it once, and the bar then shows, pixel for
// pixel, what a bar given the same panels in one update shows.
TEST_F(StatusBarTest, PanelChangesLayTheBarOutOnceWhenItIsPainted) {
  struct Watch : TObject {
    TWndMethod Old;
    int Parts = 0, PartTexts = 0;
    void Proc(TMessage& M) {
      if (M.Msg == SB_SETPARTS) ++Parts;
      if (M.Msg == SB_SETTEXTA) ++PartTexts;
      Old(M);
    }
  };
  constexpr int kPanels = 300;  // past the window's 128 parts
  // Panel i's width: wide enough together to pass the bar's width, one of
  // them a share of what the others leave.
  auto widthOf = [](int i) { return i == 3 ? String("10%") : IntToStr(4 + i % 7); };
  struct Case {
    const char* Name;
    bool Front;
  } cases[] = {{"added, given a width, then a text", false}, {"put in front, then given a text", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bar->Panels()->Clear();
    Pump();
    Watch watch;
    watch.Old = bar->WindowProc;
    bar->WindowProc = TWndMethod(&watch, &Watch::Proc);
    // Panel i ends at index i either way.
    for (int n = 0; n < kPanels; ++n) {
      const int i = c.Front ? kPanels - 1 - n : n;
      TfcStatusPanel* panel = c.Front ? static_cast<TfcStatusPanel*>(bar->Panels()->Insert(0)) : bar->Panels()->Add();
      panel->SetWidth(widthOf(i));
      panel->SetText("面板" + IntToStr(i));
    }
    EXPECT_EQ(watch.Parts, 0) << "the parts were set before painting";
    EXPECT_EQ(watch.PartTexts, 0) << "the parts' panels were set before painting";
    UpdateWindow(bar->Handle());
    EXPECT_EQ(watch.Parts, 1);
    EXPECT_EQ(watch.PartTexts, 128);
    bar->WindowProc = watch.Old;

    auto* reference = new TfcStatusBar(form);
    reference->SetParent(form);
    reference->SetAlign(alTop);
    reference->Panels()->BeginUpdate();
    for (int i = 0; i < kPanels; ++i) {
      TfcStatusPanel* panel = reference->Panels()->Add();
      panel->SetWidth(widthOf(i));
      panel->SetText("面板" + IntToStr(i));
    }
    reference->Panels()->EndUpdate();
    Pump();
    ASSERT_EQ(reference->Width(), bar->Width());
    for (int i = 0; i < kPanels; ++i) {
      ASSERT_EQ(bar->Panels()->Items(i)->Text(), "面板" + IntToStr(i));
      ASSERT_EQ(bar->Panels()->Items(i)->PixelWidth(), reference->Panels()->Items(i)->PixelWidth()) << i;
    }
    HDC shown = GetDC(bar->Handle());
    HDC expected = GetDC(reference->Handle());
    int differ = 0;
    for (int y = 0; y < bar->Height(); ++y)
      for (int x = 0; x < bar->Width(); ++x) differ += GetPixel(shown, x, y) != GetPixel(expected, x, y);
    ReleaseDC(reference->Handle(), expected);
    ReleaseDC(bar->Handle(), shown);
    EXPECT_EQ(differ, 0) << "pixels differ from the bar given its panels at once";
    delete reference;
  }
  EXPECT_TRUE(SaveWindowPng(bar->Handle(), String(QUILLA_TEST_TMP) + "/statusbar_front_panels.png"));
}

// A panel drawn in the last part is redrawn when it changes, and answers
// its own share of that part as its rectangle.
TEST_F(StatusBarTest, APanelPastTheLastPartIsRedrawnWhenItChanges) {
  constexpr int kPanels = 200;
  PanelPainter painter;
  AddNarrowPanels(bar, painter, kPanels);
  HWND window = bar->Handle();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  Pump();
  auto drawn = [&](int Index) {
    return std::any_of(painter.Drawn.begin(), painter.Drawn.end(), [&](const auto& d) { return d.first == Index; });
  };
  for (int i : {100, 150, 199}) {
    SCOPED_TRACE(i);
    TfcStatusPanel* panel = bar->Panels()->GetItem(i);
    RECT own{};
    ASSERT_TRUE(bar->PanelRect(i, own));
    const TRect r = panel->GetPanelRect();
    EXPECT_EQ(r.left, own.left);
    EXPECT_EQ(r.right, own.right);
    EXPECT_GT(r.right, r.left);
    painter.Drawn.clear();
    panel->SetEnabled(!panel->Enabled());
    UpdateWindow(window);
    EXPECT_TRUE(drawn(i)) << "not redrawn when it changed";
  }
}

// Panels drawn in the last part keep their places right through what
// moves them: a panel widened, panels taken from the front, the back and
// the middle, a panel moved, the bar resized. Each panel's place is
// the sum of the widths the test gave the panels before it in that part.
TEST_F(StatusBarTest, PanelsInTheLastPartKeepTheirPlacesThroughChanges) {
  PanelPainter painter;
  AddNarrowPanels(bar, painter, 200);
  // The widths given, panel by panel, kept as the panels move.
  std::vector<int> widths(200, 4);
  std::vector<TfcStatusPanel*> order;
  for (int i = 0; i < 200; ++i) order.push_back(bar->Panels()->GetItem(i));
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    Pump();
    ASSERT_EQ(bar->Panels()->Count(), static_cast<int>(order.size()));
    RECT part = PartRect(127);
    int x = part.left;
    for (int i = 127; i < static_cast<int>(order.size()); ++i) {
      ASSERT_EQ(bar->Panels()->GetItem(i), order[static_cast<size_t>(i)]) << i;
      ASSERT_EQ(order[static_cast<size_t>(i)]->Index(), i);
      RECT r{};
      ASSERT_TRUE(bar->PanelRect(i, r));
      ASSERT_EQ(r.left, std::min<int>(x, part.right)) << "panel " << i;
      x += widths[static_cast<size_t>(i)];
    }
  };
  check("added");
  // Appended one by one, each given its text as it comes: each starts
  // where the one before it ends.
  for (int k = 0; k < 3; ++k) {
    TfcStatusPanel* p = bar->Panels()->Add();
    p->SetText("追加" + IntToStr(k));
    order.push_back(p);
    widths.push_back(50);
    check("appended with its text");
  }
  order[130]->SetWidth("9");
  widths[130] = 9;
  check("panel 130 widened");
  for (int k = 0; k < 3; ++k) {
    bar->Panels()->Delete(0);
    order.erase(order.begin());
    widths.erase(widths.begin());
  }
  check("three taken from the front");
  bar->Panels()->Delete(bar->Panels()->Count() - 1);
  order.pop_back();
  widths.pop_back();
  check("one taken from the back");
  delete order[150];
  order.erase(order.begin() + 150);
  widths.erase(widths.begin() + 150);
  check("one taken from the middle");
  order[190]->SetIndex(128);
  TfcStatusPanel* moved = order[190];
  int movedWidth = widths[190];
  order.erase(order.begin() + 190);
  widths.erase(widths.begin() + 190);
  order.insert(order.begin() + 128, moved);
  widths.insert(widths.begin() + 128, movedWidth);
  check("one moved");
  form->SetBounds(0, 0, 900, 300);
  check("the bar made narrower, still wider than the panels");
}

}  // namespace
