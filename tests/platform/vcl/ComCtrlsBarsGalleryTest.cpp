// The wrappers on one form, normal and disabled, with the page control
// focused; saved as a picture for a person to look at.
#include <gtest/gtest.h>

#include "BarsVclTestUtil.h"
#include "vcl/ComCtrls.h"
#include "vcl/Gauges.h"
#include "vcl/Spin.h"
#include "win/Display.h"

namespace {

class BarsGalleryTest : public BarsVclTest {};

TEST_F(BarsGalleryTest, WrappersLookLikeClassicControls) {
  Form->SetBounds(20, 20, 640, 460);
  TPageControl* focusedPages = nullptr;
  // Column 0 starts at x = 10 and stays enabled; column 1 starts at 10 + 310 = 320 and is disabled
  // at the end of its pass.
  for (int col = 0; col < 2; ++col) {
    int x = 10 + col * 310;
    bool enabled = col == 0;
    auto* pages = Make<TPageControl>(x, 10, 300, 130);
    for (const char* caption : {"销售", "Reports", enabled ? "enabled" : "disabled"}) {
      auto* sheet = new TTabSheet(Form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
    }
    // The page is chosen before the edit, the up-down and the spin edit are made, because they
    // take ActivePage() as their parent. Index 1 is the "Reports" sheet.
    pages->SetActivePageIndex(1);
    auto* edit = Make<TEdit>(10, 10, 120, 22, pages->ActivePage());
    edit->SetText("3");
    auto* ud = Make<TUpDown>(0, 0, 16, 22, pages->ActivePage());
    ud->SetMax(99);
    ud->SetPosition(3);
    ud->SetAssociate(edit);
    auto* spin = Make<TSpinEdit>(10, 40, 90, 22, pages->ActivePage());
    spin->SetValue(42);
    auto* tabs = Make<TTabControl>(x, 150, 300, 60);
    tabs->Tabs()->Add("Top");
    tabs->Tabs()->Add("Tabs");
    tabs->SetTabIndex(1);
    auto* progress = Make<TProgressBar>(x, 220, 300, 16);
    progress->SetPosition(65);
    auto* track = Make<TTrackBar>(x, 244, 300, 40);
    track->SetPosition(7);
    std::vector<TControl*> all{pages, tabs, progress, track, edit, ud, spin};
    // The bar gauge is 110 wide and moves gx on by 120, the others are 60 wide and move it by 66,
    // so the first column's gauges start at 10, 130, 196 and 262.
    int gx = x;
    for (TGaugeKind kind : {gkHorizontalBar, gkPie, gkNeedle, gkText}) {
      auto* g = new TGauge(Form);
      static_cast<TControl*>(g)->SetParent(Form);
      g->SetBounds(gx, 292, kind == gkHorizontalBar ? 110 : 60, 60);
      g->SetKind(kind);
      g->SetForeColor(clBlue);
      g->SetProgress(kind == gkPie ? 30 : 70);
      gx += kind == gkHorizontalBar ? 120 : 66;
      all.push_back(g);
    }
    // Disabling comes last, after all values are set. The other branch runs for column 0, so
    // focusedPages is set by the time SetFocus is called below.
    if (!enabled)
      for (TControl* c : all) c->SetEnabled(false);
    else
      focusedPages = pages;
  }
  auto* status = new TStatusBar(Form);
  static_cast<TControl*>(status)->SetParent(Form);
  for (auto [w, text] : {std::pair{200, "F1 帮助"}, std::pair{150, "centred"}, std::pair{150, "操作员:张三"},
                         std::pair{50, ""}}) {
    TStatusPanel* p = status->Panels()->Add();
    p->SetWidth(w);
    p->SetText(text);
  }
  status->Panels()->Items(1)->SetAlignment(taCenter);
  status->Panels()->Items(2)->SetBevel(pbRaised);
  focusedPages->SetFocus();
  // Waiting messages are handled before the capture, so that the focus change and pending painting
  // can show in the picture.
  Pump();
  String file = String(QUILLA_TEST_TMP) + "/bars-vcl-gallery.png";
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), file));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  // Reading the file back proves that a usable picture was written. Its look is not compared with
  // anything; only its width is checked, against the form's 640.
  ASSERT_TRUE(LoadPngPixels(file, &px, &w, &h));
  EXPECT_GE(w, 640);
  EXPECT_EQ(status->Top() + status->Height(), Form->ClientHeight());
}

}  // namespace
