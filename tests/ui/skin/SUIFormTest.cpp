#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../../WaitLimit.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIPopupMenu.h"
#include "skin/SUIThemes.h"
#include "classes/Streaming.h"
#include "vcl/Timer.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  ComposeScreen();
}

// The screen pixel as the platform's colour value (red in the low byte).
TColor Pixel(int x, int y) { return static_cast<TColor>(GetScreenPixel(x, y) & 0xFFFFFF); }

RECT WindowRect(TCustomForm* f) {
  RECT r;
  GetWindowRect(f->Handle(), &r);
  return r;
}

struct TEventLog : public TObject {
  int popups = 0;
  std::vector<String> clicks;
  void Popup(TObject*) { ++popups; }
  void Click(TObject* Sender) { clicks.push_back(static_cast<TComponent*>(Sender)->Name()); }
};

class SkinFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
  void TearDown() override {
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete *it;
    forms.clear();
    Pump();
  }
  // A form at (100, 100) of 400 x 300 with a frame in the style, shown.
  TsuiForm* MakeFrame(TsuiUIStyle style, TFormBorderStyle border = bsSizeable, int x = 100, int y = 100) {
    auto* form = new TForm(nullptr);
    forms.push_back(form);
    form->SetBorderStyle(border);
    form->SetCaption("点菜");
    form->SetBounds(x, y, 400, 300);
    auto* frame = new TsuiForm(form);
    frame->SetUIStyle(style);
    form->Show();
    Pump();
    return frame;
  }
  std::vector<TForm*> forms;
  TEventLog log;
};

const TsuiUIStyle kStyles[] = {MacOS, WinXP, DeepBlue, Protein, BlueGlass};

TEST_F(SkinFrameTest, EveryStyleFramesTheWindowWithoutThePlatformCaption) {
  static const char* kNames[] = {"", "MacOS", "WinXP", "DeepBlue", "Protein", "BlueGlass"};
  for (TsuiUIStyle style : kStyles) {
    SCOPED_TRACE(kNames[style]);
    TsuiForm* frame = MakeFrame(style);
    TCustomForm* form = frame->HostForm();
    HWND h = form->Handle();
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & static_cast<LONG>(WS_CAPTION), 0);
    RECT wr = WindowRect(form);
    int W = wr.right - wr.left, H = wr.bottom - wr.top;

    // The title bar starts 3 rows below the window's top edge, beside the
    // side bands; the frame's own bands fill the rest.
    POINT bar{0, 0};
    ClientToScreen(frame->TitleBar()->Handle(), &bar);
    EXPECT_EQ(bar.y, wr.top + 3);
    EXPECT_EQ(bar.x, wr.left + frame->BorderSizeAnswer());
    EXPECT_EQ(frame->TitleBar()->Width(), W - 2 * frame->BorderSizeAnswer());
    EXPECT_EQ(frame->TitleBar()->Height(), frame->TitleBar()->Sections()->Items(0)->Picture()->Height() - 3);

    // Bands in BorderColor at the left, right and bottom edges.
    TColor border = frame->BorderColor();
    EXPECT_EQ(Pixel(wr.left, wr.top + H / 2), border);
    EXPECT_EQ(Pixel(wr.right - 1, wr.top + H / 2), border);
    EXPECT_EQ(Pixel(wr.left + W / 2, wr.bottom - 1), border);
    // The title pictures reach the top edge: the top row holds the title
    // picture's top row, not the frame colour.
    TBitmap* title = frame->TitleBar()->TitlePicture();
    ASSERT_FALSE(title->Empty());
    EXPECT_EQ(Pixel(wr.left + W / 2, wr.top + 1), title->Canvas()->Pixels(W / 2, 1));

    // The corners outside the rounded region are neither painted nor clickable.
    int rc = frame->RoundCorner();
    EXPECT_EQ(rc, GetThemeInt(style, 14));
    HWND corner = WindowFromPoint(POINT{wr.left, wr.top});
    if (rc > 0) {
      EXPECT_NE(corner, h);
      EXPECT_NE(Pixel(wr.left, wr.top), Pixel(wr.left + rc, wr.top + 1));
    } else {
      EXPECT_TRUE(corner == h || IsChild(h, corner));
    }
    // The lower corners stay square in the built-in styles.
    HWND lower = WindowFromPoint(POINT{wr.left, wr.bottom - 1});
    EXPECT_TRUE(lower == h || IsChild(h, lower));

    // A picture of the form with a menu bar and two buttons, to look at.
    auto* menu = new TsuiMainMenu(form);
    for (const char* caption : {"系统(&S)", "查询(&Q)", "帮助(&H)"}) {
      auto* item = new TMenuItem(form);
      item->SetCaption(caption);
      menu->Items()->Add(item);
      auto* sub = new TMenuItem(form);
      sub->SetCaption("子项");
      item->Add(sub);
    }
    frame->SetMenu(menu);
    int x = 20;
    for (const char* caption : {"确定", "取消"}) {
      auto* button = new TsuiButton(form);
      button->SetParent(frame);
      button->SetUIStyle(style);
      button->SetCaption(caption);
      button->SetBounds(x, 150, 75, 25);
      x += 90;
    }
    Pump();
    EXPECT_TRUE(SaveWindowPng(h, String(QUILLA_TEST_TMP) + "/frame-" + kNames[style] + ".png"));
    delete form;
    forms.clear();
    Pump();
  }
}

TEST_F(SkinFrameTest, ASecondFrameOnOneFormIsRefused) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  try {
    new TsuiForm(frame->HostForm());
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Sorry, You can create only one TsuiForm component in one form!");
  }
  int frames = 0;
  for (TControl* c : frame->HostForm()->ControlList()) frames += dynamic_cast<TsuiForm*>(c) != nullptr;
  EXPECT_EQ(frames, 1);
}

TEST_F(SkinFrameTest, CaptionSetsTheTitleBarAndTheForm) {
  TsuiForm* frame = MakeFrame(WinXP);
  EXPECT_EQ(frame->GetCaption(), "点菜");  // taken over from the host at creation
  frame->SetCaption("收银 - 结账");
  EXPECT_EQ(frame->TitleBar()->GetCaption(), "收银 - 结账");
  EXPECT_EQ(frame->HostForm()->Caption(), "收银 - 结账");
  EXPECT_EQ(frame->GetCaption(), "收银 - 结账");
}

TEST_F(SkinFrameTest, BorderStylesOfTheHost) {
  struct Case {
    TFormBorderStyle designed, result;
  };
  const Case cases[] = {{bsNone, bsDialog},     {bsSingle, bsDialog},         {bsToolWindow, bsDialog},
                        {bsSizeable, bsSizeable}, {bsSizeToolWin, bsSizeToolWin}, {bsDialog, bsDialog}};
  for (const Case& c : cases) {
    TsuiForm* frame = MakeFrame(DeepBlue, c.designed);
    EXPECT_EQ(frame->HostForm()->BorderStyle(), c.result) << static_cast<int>(c.designed);
    EXPECT_FALSE(frame->HostForm()->Scaled);
  }
}

TEST_F(SkinFrameTest, HiddenTitleBarGivesSquareTopCorners) {
  TsuiForm* frame = MakeFrame(WinXP);
  TCustomForm* form = frame->HostForm();
  RECT wr = WindowRect(form);
  EXPECT_NE(WindowFromPoint(POINT{wr.left, wr.top}), form->Handle());
  frame->SetTitleBarVisible(false);
  Pump();
  EXPECT_EQ(frame->RoundCorner(), 0);
  EXPECT_FALSE(frame->TitleBar()->Visible());
  HWND corner = WindowFromPoint(POINT{wr.left, wr.top});
  EXPECT_TRUE(corner == form->Handle() || IsChild(form->Handle(), corner));
  // One row of BorderColor over two rows of Color.
  int mid = wr.left + (wr.right - wr.left) / 2;
  EXPECT_EQ(Pixel(mid, wr.top), frame->BorderColor());
  EXPECT_EQ(Pixel(mid, wr.top + 1), frame->GetColor());
  EXPECT_EQ(Pixel(mid, wr.top + 2), frame->GetColor());
  frame->SetTitleBarVisible(true);
  Pump();
  EXPECT_EQ(frame->RoundCorner(), 13);
}

TEST_F(SkinFrameTest, BorderSizeQueryAndClientArea) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TCustomForm* form = frame->HostForm();
  LRESULT answer = SendMessage(form->Handle(), SUIM_GETBORDERWIDTH, 0, 0);
  EXPECT_EQ(answer, frame->BorderSizeAnswer());
  EXPECT_GE(answer, 2);
  // The client area handed to the window system: the window's rectangle with
  // its bottom grown by max(4, V) - BorderWidth - 2 (BorderWidth 1), or by
  // max(4, V) - 4 (BorderWidth 3).
  int V = std::max<int>(4, static_cast<int>(answer) + 1);
  struct Case {
    TsuiUIStyle style;
    int growth;
  };
  for (const Case& c : {Case{DeepBlue, V - 3}, Case{WinXP, V - 4}}) {
    frame->SetUIStyle(c.style);
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT wr = WindowRect(form);
    RECT cr;
    GetClientRect(form->Handle(), &cr);
    EXPECT_EQ(cr.bottom, (wr.bottom - wr.top) + c.growth) << static_cast<int>(c.style);
  }
}

TEST_F(SkinFrameTest, DraggingTheTitleBarMovesTheWindow) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TCustomForm* form = frame->HostForm();
  RECT before = WindowRect(form);
  POINT p{150, 12};
  ClientToScreen(frame->TitleBar()->Handle(), &p);
  SimulateDrag(p.x, p.y, p.x + 60, p.y + 40, 4);
  Pump();
  RECT after = WindowRect(form);
  EXPECT_EQ(after.left - before.left, 60);
  EXPECT_EQ(after.top - before.top, 40);
}

// The screen point of a title-bar button (by type).
POINT ButtonPoint(TsuiForm* frame, TsuiTitleBarBtnType type) {
  TsuiTitleBar* bar = frame->TitleBar();
  // Hover every column of the bar until the button of that type is hot.
  for (int x = bar->Width() - 2; x > bar->Width() / 2; --x) {
    POINT p{x, 8};
    ClientToScreen(bar->Handle(), &p);
    SimulateMouseMove(p.x, p.y);
    Pump();
    int i = bar->HoveredButton();
    if (i >= 0 && bar->Buttons()->Items(i)->ButtonType() == type) {
      POINT q{x - 4, 8};
      ClientToScreen(bar->Handle(), &q);
      return q;
    }
  }
  return POINT{-1, -1};
}

TEST_F(SkinFrameTest, TitleBarButtonsMaximizeRestoreMinimizeAndClose) {
  TsuiForm* frame = MakeFrame(WinXP);
  TCustomForm* form = frame->HostForm();
  TsuiTitleBarButton* max = frame->GetTitleBarButtons()->Items(2);
  ASSERT_EQ(max->ButtonType(), suiMax);
  TBitmap maxFrame, restoreFrame;
  GetThemeBitmapPart(WinXP, 5, &maxFrame, 7, 18);
  GetThemeBitmapPart(WinXP, 5, &restoreFrame, 10, 18);
  auto picIs = [](TPicture* p, TBitmap* b) {
    auto* g = dynamic_cast<TBitmap*>(p->Graphic());
    if (!g || g->Width() != b->Width()) return false;
    for (int x = 0; x < b->Width(); ++x)
      for (int y = 0; y < b->Height(); ++y)
        if (g->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) return false;
    return true;
  };
  EXPECT_TRUE(picIs(max->PicNormal(), &maxFrame));

  POINT p = ButtonPoint(frame, suiMax);
  ASSERT_GE(p.x, 0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_TRUE(picIs(max->PicNormal(), &restoreFrame));
  // A maximized form cannot be dragged by its title bar.
  RECT maxRect = WindowRect(form);
  POINT q{60, 12};
  ClientToScreen(frame->TitleBar()->Handle(), &q);
  SimulateDrag(q.x, q.y, q.x + 50, q.y + 50);
  Pump();
  RECT stillRect = WindowRect(form);
  EXPECT_EQ(stillRect.left, maxRect.left);
  EXPECT_EQ(stillRect.top, maxRect.top);

  p = ButtonPoint(frame, suiMax);
  ASSERT_GE(p.x, 0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_TRUE(picIs(max->PicNormal(), &maxFrame));

  p = ButtonPoint(frame, suiMin);
  ASSERT_GE(p.x, 0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(form->WindowState(), wsMinimized);
  form->SetWindowState(wsNormal);
  Pump();

  p = ButtonPoint(frame, suiClose);
  ASSERT_GE(p.x, 0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(form->Visible());
}

// The screen point of every title-bar button of a frame, the control box
// included, found by moving the mouse along the bar.
std::vector<std::pair<TsuiTitleBarBtnType, POINT>> AllButtonPoints(TsuiForm* frame) {
  TsuiTitleBar* bar = frame->TitleBar();
  std::vector<std::pair<TsuiTitleBarBtnType, POINT>> found;
  for (int x = 1; x < bar->Width() - 1; ++x) {
    POINT p{x, 8};
    ClientToScreen(bar->Handle(), &p);
    SimulateMouseMove(p.x, p.y);
    Pump();
    const int i = bar->HoveredButton();
    if (i < 0) continue;
    const TsuiTitleBarBtnType type = bar->Buttons()->Items(i)->ButtonType();
    bool known = false;
    for (const auto& f : found) known = known || f.first == type;
    if (!known) found.push_back({type, POINT{p.x + 3, p.y}});
  }
  return found;
}

// A window under a modal dialog takes no click: not on its title-bar
// buttons (close, maximize, minimize, control box) and not on the collapse
// button of a panel on it. The dialog stays in front and closes with Escape.
TEST_F(SkinFrameTest, AWindowUnderAModalDialogTakesNoClick) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TCustomForm* host = frame->HostForm();
  auto* panel = new TsuiPanel(host);
  panel->SetParent(frame);
  panel->SetUIStyle(DeepBlue);
  panel->SetAlign(alBottom);
  panel->SetPanelHeight(120);
  panel->SetCaption("项目列表");
  Pump();
  frame->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent(&log, &TEventLog::Popup);
  auto buttons = AllButtonPoints(frame);
  ASSERT_EQ(buttons.size(), 4u);
  // The control box last: were its menu to open, Escape closes it.
  std::stable_partition(buttons.begin(), buttons.end(), [](const auto& b) { return b.first != suiControlBox; });
  const TPoint panelButton = panel->ClientToScreen(TPoint{panel->Width() - 12, 9});
  SimulateMouseMove(900, 700);
  Pump();

  TForm dialog(nullptr);
  dialog.SetBounds(560, 420, 200, 120);
  auto* cancel = new TButton(&dialog);
  cancel->SetParent(&dialog);
  cancel->SetBounds(10, 10, 80, 25);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // Were the dialog to stay open, this ends it (and the test fails) instead
  // of hanging.
  struct TGuard : TObject {
    TForm* Dialog = nullptr;
    void Fire(TObject*) { Dialog->SetModalResult(mrAbort); }
  } guard;
  guard.Dialog = &dialog;
  TTimer timer(nullptr);
  timer.SetInterval(kWaitLimitMs);
  timer.SetOnTimer(TNotifyEvent(&guard, &TGuard::Fire));
  timer.SetEnabled(true);
  SimulateMouseMove(panelButton.x, panelButton.y);
  SimulateClick(panelButton.x, panelButton.y);
  for (const auto& b : buttons) {
    SimulateMouseMove(b.second.x, b.second.y);
    SimulateClick(b.second.x, b.second.y);
  }
  SimulateKey(VK_ESCAPE);
  SimulateKey(VK_ESCAPE);
  EXPECT_EQ(dialog.ShowModal(), mrCancel) << "the dialog was still open";
  timer.SetEnabled(false);
  Pump();
  EXPECT_TRUE(host->Visible());
  EXPECT_EQ(host->WindowState(), wsNormal);
  EXPECT_FALSE(panel->IsPushed());
  EXPECT_EQ(log.popups, 0);
  frame->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent();
}

// A title-bar button acts on a release that follows its own press: pressed
// on one button and released on another, neither acts.
TEST_F(SkinFrameTest, ATitleBarButtonActsOnlyOnAReleaseAfterItsOwnPress) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TCustomForm* host = frame->HostForm();
  const POINT close = ButtonPoint(frame, suiClose), max = ButtonPoint(frame, suiMax), min = ButtonPoint(frame, suiMin);
  ASSERT_GE(close.x, 0);
  ASSERT_GE(max.x, 0);
  ASSERT_GE(min.x, 0);
  SimulateMouseMove(close.x, close.y);
  SimulateMouseDown(close.x, close.y);
  SimulateMouseMove(max.x, max.y);
  SimulateMouseUp(max.x, max.y);
  Pump();
  EXPECT_TRUE(host->Visible());
  EXPECT_EQ(host->WindowState(), wsNormal);
  SimulateMouseMove(max.x, max.y);
  SimulateMouseDown(max.x, max.y);
  SimulateMouseMove(min.x, min.y);
  SimulateMouseUp(min.x, min.y);
  Pump();
  EXPECT_EQ(host->WindowState(), wsNormal);
  // Its own press and release act.
  SimulateMouseMove(max.x, max.y);
  SimulateClick(max.x, max.y);
  Pump();
  EXPECT_EQ(host->WindowState(), wsMaximized);
}

// A frame turns the borders bsNone, bsSingle and bsToolWindow into bsDialog;
// the title bar still shows the buttons the form asks for, and they act.
TEST_F(SkinFrameTest, ADialogBorderKeepsTheVisibleButtons) {
  for (TFormBorderStyle border : {bsSingle, bsDialog}) {
    SCOPED_TRACE(static_cast<int>(border));
    TsuiForm* frame = MakeFrame(DeepBlue, border);
    TCustomForm* host = frame->HostForm();
    ASSERT_EQ(host->BorderStyle(), bsDialog);
    TsuiTitleBarPopupMenu* menu = frame->TitleBar()->SystemMenu();
    SimulateKey(VK_ESCAPE);
    menu->Popup(200, 200);
    EXPECT_TRUE(menu->Items()->Items(0)->Enabled());
    EXPECT_TRUE(menu->Items()->Items(1)->Enabled());
    const POINT min = ButtonPoint(frame, suiMin);
    ASSERT_GE(min.x, 0);
    SimulateClick(min.x, min.y);
    Pump();
    EXPECT_EQ(host->WindowState(), wsMinimized);
    host->SetWindowState(wsNormal);
    Pump();
    EXPECT_GE(ButtonPoint(frame, suiMax).x, 0);
  }
}

// Controls that show their parent's painting show the frame's: beside the
// tabs of a page control and under the rounded corners of a transparent
// button lies the frame's colour (or its background picture), in every
// built-in style.
TEST_F(SkinFrameTest, ControlsOnAFrameShowTheFramesColourThrough) {
  for (TsuiUIStyle style : kStyles) {
    SCOPED_TRACE(GetEnumName(style));
    TsuiForm* frame = MakeFrame(style);
    TCustomForm* host = frame->HostForm();
    auto* pages = new TsuiPageControl(host);
    pages->SetParent(frame);
    pages->SetBounds(10, 50, 360, 130);
    pages->SetUIStyle(style);
    for (const char* caption : {"基本资料", "会员"}) {
      auto* sheet = new TsuiTabSheet(host);
      sheet->SetCaption(caption);
      sheet->SetParent(pages);
    }
    auto* button = new TsuiButton(host);
    button->SetParent(frame);
    button->SetBounds(20, 200, 90, 27);
    button->SetUIStyle(style);
    button->SetCaption("确定");
    Pump();
    // Screen points beside the tabs (the strip's top rows, right of the
    // last tab) and at the button's corners.
    TsuiTabControlTopPanel* strip = pages->TopPanel();
    std::vector<POINT> points;
    for (int y : {0, 2, 5}) points.push_back(POINT{strip->Width() - 6, y});
    for (POINT& p : points) ClientToScreen(strip->Handle(), &p);
    const bool corners = button->Transparent();
    if (corners) {
      for (POINT p : {POINT{0, 0}, POINT{button->Width() - 1, 0}, POINT{0, button->Height() - 1},
                      POINT{button->Width() - 1, button->Height() - 1}}) {
        ClientToScreen(button->Handle(), &p);
        points.push_back(p);
      }
    }
    EXPECT_EQ(corners, style == MacOS || style == BlueGlass);
    SaveWindowPng(host->Handle(), String(QUILLA_TEST_TMP) + "/skin_frame_controls_" + GetEnumName(style) + ".png");
    std::vector<TColor> shown;
    for (POINT p : points) shown.push_back(Pixel(p.x, p.y));
    // A plain frame shows its colour there (DeepBlue #E8E8E8); MacOS and
    // Protein tile a picture.
    if (style != MacOS && style != Protein) {
      for (TColor c : shown) EXPECT_EQ(c, ColorToRGB(frame->GetColor()));
    }
    // The frame itself at those points, with the controls hidden.
    pages->SetVisible(false);
    button->SetVisible(false);
    Pump();
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(shown[i], Pixel(points[i].x, points[i].y)) << "point " << i;
  }
}

TEST_F(SkinFrameTest, AltSpaceOpensTheActiveFramesSystemMenuOnly) {
  TsuiForm* first = MakeFrame(DeepBlue, bsSizeable, 60, 60);
  TsuiForm* second = MakeFrame(WinXP, bsSizeable, 300, 200);
  first->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent(&log, &TEventLog::Popup);
  int secondPopups = 0;
  struct Counter : public TObject {
    int* n;
    void Popup(TObject*) { ++*n; }
  } counter;
  counter.n = &secondPopups;
  second->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent(&counter, &Counter::Popup);
  ASSERT_TRUE(second->HostForm()->Active());
  SimulateKey(VK_SPACE, SIM_ALT);
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(secondPopups, 1);
  EXPECT_EQ(log.popups, 0);
  first->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent();
  second->TitleBar()->SystemMenu()->OnPopup = TNotifyEvent();
}

TEST_F(SkinFrameTest, SystemMenuItemsFollowTheVisibleButtons) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TsuiTitleBarPopupMenu* menu = frame->TitleBar()->SystemMenu();
  frame->GetTitleBarButtons()->Items(3)->SetVisible(false);  // the minimize button
  SimulateKey(VK_ESCAPE);
  menu->Popup(200, 200);
  EXPECT_FALSE(menu->Items()->Items(0)->Enabled());
  EXPECT_TRUE(menu->Items()->Items(1)->Enabled());
  EXPECT_TRUE(menu->Items()->Items(3)->Enabled());
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Mi&nimize");
  EXPECT_EQ(menu->Items()->Items(2)->Caption(), "-");
  // The maximize item runs the maximize button's action.
  SimulateKey('X');
  menu->Popup(200, 200);
  Pump();
  EXPECT_EQ(frame->HostForm()->WindowState(), wsMaximized);
}

TEST_F(SkinFrameTest, MenuBarOpensTheItemsSkinnedPopupAndRunsShortCuts) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  TCustomForm* form = frame->HostForm();
  auto* menu = new TsuiMainMenu(form);
  auto item = [&](TMenuItem* parent, const String& name, const String& caption, TShortCut sc = 0) {
    auto* i = new TMenuItem(form);
    i->SetName(name);
    i->SetCaption(caption);
    i->SetShortCut(sc);
    i->OnClick = TNotifyEvent(&log, &TEventLog::Click);
    parent->Add(i);
    return i;
  };
  TMenuItem* sys = item(menu->Items(), "Sys", "系统(&S)");
  item(sys, "Backup", "数据备份(&B)", VK_F5);
  item(sys, "Quit", "退出(&X)");
  item(menu->Items(), "Help", "帮助(&H)");
  frame->SetMenu(menu);
  Pump();
  ASSERT_NE(frame->MenuBar(), nullptr);
  ASSERT_EQ(frame->MenuBar()->ButtonCount(), 2);
  EXPECT_EQ(frame->MenuBarHeight(), 22);
  EXPECT_EQ(frame->MenuBar()->Top(), frame->TitleBar()->Top() + frame->TitleBar()->Height());
  EXPECT_EQ(form->Menu(), nullptr);
  // Every item draws skinned.
  EXPECT_TRUE(sys->Items(0)->OnDrawItem.Assigned());

  const TRect& r = frame->MenuBar()->Buttons(0).Rect;
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(frame->MenuBar()->Handle(), &p);
  // The press opens the submenu; the keys then choose in it.
  SimulateMouseDown(p.x, p.y);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  SimulateMouseUp(p.x, p.y);
  Pump();
  // The top item runs as its submenu opens, then the chosen one.
  EXPECT_EQ(log.clicks, (std::vector<String>{"Sys", "Quit"}));

  log.clicks.clear();
  SimulateKey(VK_F5);
  Pump();
  EXPECT_EQ(log.clicks, (std::vector<String>{"Backup"}));

  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/frame-menubar.png"));
  frame->SetMenu(nullptr);
  EXPECT_EQ(frame->MenuBar(), nullptr);
  EXPECT_EQ(frame->MenuBarHeight(), 0);
}

WNDPROC gBarProc = nullptr;

// The frame's 系统 menu with four items under it.
TsuiMainMenu* SystemMenu(TsuiForm* frame, bool flat) {
  TCustomForm* form = frame->HostForm();
  auto* menu = new TsuiMainMenu(form);
  menu->SetFlatMenu(flat);
  auto* top = new TMenuItem(form);
  top->SetCaption("系统(&S)");
  menu->Items()->Add(top);
  for (const char* caption : {"数据备份(&B)", "-", "交班(&J)", "退出(&X)"}) {
    auto* i = new TMenuItem(form);
    i->SetCaption(caption);
    top->Add(i);
  }
  return menu;
}

// Opens the first submenu of the frame's menu bar with the mouse while
// WhileOpen watches the bar (it sees WM_ENTERIDLE while the menu is open and
// closes it with Escape).
void OpenFirstSubmenu(TsuiForm* frame, WNDPROC WhileOpen) {
  HWND bar = frame->MenuBar()->Handle();
  gBarProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(bar, GWLP_WNDPROC));
  SetWindowLongPtr(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WhileOpen));
  const TRect& r = frame->MenuBar()->Buttons(0).Rect;
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(bar, &p);
  SimulateMouseDown(p.x, p.y);
  SimulateKey(VK_DOWN);
  Pump();
  SimulateMouseUp(p.x, p.y);
  Pump();
  SetWindowLongPtr(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gBarProc));
}

String gMenuPicture;
LRESULT PictureWhileOpen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !gMenuPicture.empty()) {
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(gMenuPicture));
    gMenuPicture.clear();
    SimulateKey(VK_ESCAPE);
  }
  return CallWindowProc(gBarProc, hwnd, msg, wParam, lParam);
}

TEST_F(SkinFrameTest, PictureOfAnOpenSkinnedSubmenu) {
  TsuiForm* frame = MakeFrame(WinXP);
  TsuiMainMenu* menu = SystemMenu(frame, false);
  TMenuItem* top = menu->Items()->Items(0);
  top->Items(0)->SetShortCut(VK_F5);
  top->Items(2)->SetChecked(true);
  top->Items(3)->SetEnabled(false);
  frame->SetMenu(menu);
  Pump();
  gMenuPicture = String(QUILLA_TEST_TMP) + "/frame-submenu.png";
  OpenFirstSubmenu(frame, &PictureWhileOpen);
  EXPECT_TRUE(gMenuPicture.empty());
}

// A flat menu's open submenu shows its outline: the top, right and bottom
// edges in the style's frame colour, a black frame inside them and a white
// one inside that.
struct OutlineSeen {
  bool seen = false;
  COLORREF top = 0, black = 0, white = 0, right = 0;
};
OutlineSeen gOutline;
LRESULT OutlineWhileOpen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !gOutline.seen) {
    if (HWND popup = FindWindow("#32768", nullptr)) {
      ComposeScreen();
      RECT r;
      GetWindowRect(popup, &r);
      const int x = (r.left + r.right) / 2;
      gOutline = {true, GetScreenPixel(x, r.top), GetScreenPixel(x, r.top + 1), GetScreenPixel(x, r.top + 2),
                  GetScreenPixel(r.right - 1, (r.top + r.bottom) / 2)};
      EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/frame-flat-submenu.png"));
    }
    SimulateKey(VK_ESCAPE);
  }
  return CallWindowProc(gBarProc, hwnd, msg, wParam, lParam);
}

TEST_F(SkinFrameTest, AFlatMenuDrawsItsOutline) {
  TsuiForm* frame = MakeFrame(WinXP);
  frame->SetMenu(SystemMenu(frame, true));
  Pump();
  OpenFirstSubmenu(frame, &OutlineWhileOpen);
  ASSERT_TRUE(gOutline.seen);
  const COLORREF frameColour = ColorToRGB(GetThemeColor(WinXP, SUI_THEME_FORM_BACKGROUND_COLOR));
  EXPECT_EQ(gOutline.top, frameColour);
  EXPECT_EQ(gOutline.right, frameColour);
  EXPECT_EQ(gOutline.black, RGB(0, 0, 0));
  EXPECT_EQ(gOutline.white, RGB(255, 255, 255));
}

TEST_F(SkinFrameTest, MinimizedHostGetsNoBands) {
  TsuiForm* frame = MakeFrame(DeepBlue);
  frame->HostForm()->SetWindowState(wsMinimized);
  Pump();
  frame->PaintFrame();  // returns without touching the window
  EXPECT_EQ(frame->HostForm()->WindowState(), wsMinimized);
}

TEST_F(SkinFrameTest, AFrameOnSomethingElseThanAFormIsAPlainPanel) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* frame = new TsuiForm(owner.get());
  EXPECT_EQ(frame->TitleBar(), nullptr);
  EXPECT_EQ(frame->GetCaption(), "");
  EXPECT_EQ(frame->GetTitleBarButtons(), nullptr);
  EXPECT_TRUE(frame->TitleBarDrawAppIcon());
  EXPECT_EQ(frame->InactiveCaptionColor(), clInactiveCaption);
  EXPECT_EQ(frame->RoundCorner(), 0);
  EXPECT_FALSE(frame->TitleBarVisible());
  EXPECT_EQ(frame->Version(), "6.21");
}

}  // namespace

namespace {

// A window as the program's designs store it: a frame in WinXP with the
// control box's menu, maximize and minimize hidden.
const char* kDesignedForm = R"(object frmTest: TForm
  Left = 200
  Top = 120
  Width = 420
  Height = 310
  Caption = 'frmTest'
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 412
    Height = 283
    UIStyle = WinXP
    BorderColor = clBlack
    BorderWidth = 3
    Color = 15658734
    Caption = '会员管理'
    TitleBarButtons = <
      item
        ButtonType = suiControlBox
        ControlBoxMenu = pmSystem
      end
      item
        ButtonType = suiClose
      end
      item
        ButtonType = suiMax
        Visible = False
      end
      item
        ButtonType = suiMin
        Visible = False
      end>
    MenuBarHeight = 22
    RoundCorner = 13
  end
  object pmSystem: TsuiPopupMenu
    UIStyle = WinXP
    UseSystemFont = True
    object miAbout: TMenuItem
      Caption = '关于'
    end
  end
end
)";

class SkinFrameStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
};

TEST_F(SkinFrameStreamTest, ADesignedFrameLoadsFromItsFormText) {
  auto form = std::make_unique<TForm>(nullptr);
  ReadComponentText(kDesignedForm, form.get());
  auto* frame = dynamic_cast<TsuiForm*>(form->FindComponent("suiForm1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Parent(), form.get());
  EXPECT_EQ(frame->UIStyle(), WinXP);
  EXPECT_EQ(frame->GetCaption(), "会员管理");
  EXPECT_EQ(form->Caption(), "会员管理");
  EXPECT_EQ(frame->GetBorderWidth(), 3);
  EXPECT_EQ(frame->BorderColor(), clBlack);
  EXPECT_EQ(frame->GetColor(), TColor(15658734));
  EXPECT_EQ(frame->RoundCorner(), 13);
  ASSERT_EQ(frame->GetTitleBarButtons()->Count(), 4);
  TsuiTitleBarButton* box = frame->GetTitleBarButtons()->Items(0);
  EXPECT_EQ(box->ButtonType(), suiControlBox);
  EXPECT_EQ(box->ControlBoxMenu(), form->FindComponent("pmSystem"));
  EXPECT_FALSE(frame->GetTitleBarButtons()->Items(2)->Visible());
  EXPECT_FALSE(box->PicNormal()->Graphic() == nullptr);
  // Only one frame on the form, the title bar a part of the frame.
  int frames = 0;
  for (TControl* c : form->ControlList()) frames += dynamic_cast<TsuiForm*>(c) != nullptr;
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(frame->TitleBar()->Parent(), frame);
  EXPECT_EQ(form->FindComponent("pmSystem")->ClassName(), "TsuiPopupMenu");
}

TEST_F(SkinFrameStreamTest, WrittenFramesReadBackTheSame) {
  auto form = std::make_unique<TForm>(nullptr);
  ReadComponentText(kDesignedForm, form.get());
  auto* frame = dynamic_cast<TsuiForm*>(form->FindComponent("suiForm1"));
  ASSERT_NE(frame, nullptr);
  frame->SetUIStyle(BlueGlass);
  frame->SetCaption("交班");
  frame->SetTitleBarVisible(false);
  String text = WriteComponentText(form.get());
  EXPECT_EQ(text.find("object TsuiTitleBar"), String::npos) << text;

  auto copy = std::make_unique<TForm>(nullptr);
  ReadComponentText(text, copy.get());
  auto* again = dynamic_cast<TsuiForm*>(copy->FindComponent("suiForm1"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->UIStyle(), BlueGlass);
  EXPECT_EQ(again->GetCaption(), "交班");
  EXPECT_FALSE(again->TitleBarVisible());
  EXPECT_EQ(again->GetBorderWidth(), frame->GetBorderWidth());
  EXPECT_EQ(again->GetTitleBarButtons()->Count(), 4);
  EXPECT_EQ(again->GetTitleBarButtons()->Items(0)->ControlBoxMenu(), copy->FindComponent("pmSystem"));
}

}  // namespace
