// A demonstration window with every skinned container and data control, in
// each of the five built-in styles, saved as headless PNGs to be looked at.
#include <vector>

#include "../../platform/db/DbTestBase.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUISideChannel.h"
#include "skin/SUITrackBar.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"

namespace {

// Builds the same crowded window once for each style, shows it, saves it as a PNG and reads the
// file back to see that it loads at the full width. Place creates each control with the form as
// owner and a frame, sheet, group or panel as parent, so deleting the form at the end of a pass
// frees the whole tree. The query and its data source are made once, outside the loop, and serve
// all five windows. Whether the controls look right is left to the person viewing the pictures.
class SuiDemoTest : public DbTest {};

// The owner frees the control, while the parent is the surface it sits on and the origin that x
// and y count from.
template <class C>
C* Place(TForm* owner, TWinControl* parent, int x, int y, int w, int h) {
  auto* c = new C(owner);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TEST_F(SuiDemoTest, EveryControlInEveryStyle) {
  InitApplication();
  TADOQuery* menu = Query("select MenuID, MenuName30, Price1, Unit1 from Menu order by MenuID");
  // Owned by the fixture and not by a form, because it has to outlive every window made in the
  // loop.
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(menu);
  const struct {
    TsuiUIStyle style;
    const char* name;
  } styles[] = {{MacOS, "macos"}, {WinXP, "winxp"}, {DeepBlue, "deepblue"}, {Protein, "protein"},
                {BlueGlass, "blueglass"}};
  for (const auto& s : styles) {
    auto* form = new TForm(nullptr);
    form->SetBounds(10, 10, 760, 540);
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-12);
    auto* frame = new TsuiForm(form);
    frame->SetParent(form);
    frame->SetUIStyle(s.style);
    frame->SetCaption(String("皮肤控件 - ") + s.name);
    // Controls placed on the frame by position start below its title bar.
    const int kTop = frame->TitleBar()->Height() + 4;

    auto* channel = Place<TsuiSideChannel>(form, frame, 0, 0, 150, 400);
    channel->SetUIStyle(s.style);
    channel->SetCaption("导航");
    channel->SetStayOn(true);
    auto* navButton = Place<TsuiButton>(form, channel, 16, 30, 110, 27);
    navButton->SetUIStyle(s.style);
    navButton->SetCaption("点菜");

    auto* pages = Place<TsuiPageControl>(form, frame, 160, kTop + 8, 380, 270);
    std::vector<TsuiTabSheet*> sheets;
    for (const char* caption : {"计费设置", "日营业报表", "记事", "会员"}) {
      auto* sheet = new TsuiTabSheet(form);
      sheet->SetCaption(caption);
      sheet->SetParent(pages);
      // Kept so that the first sheet can be used as a parent further down; the form owns the
      // sheets.
      sheets.push_back(sheet);
    }
    pages->SetUIStyle(s.style);
    pages->SetActivePageIndex(0);
    auto* group = Place<TsuiGroupBox>(form, sheets[0], 8, 6, 200, 110);
    group->SetCaption("基本信息");
    auto* edit = Place<TsuiDBEdit>(form, group, 10, 24, 170, 21);
    edit->SetDataSource(source);
    edit->SetDataField("MenuName30");
    auto* combo = Place<TsuiDBComboBox>(form, group, 10, 54, 170, 21);
    // Not bound to a field, so it shows plain items.
    combo->Items()->SetText("USB\nTCP\nCOM1\nCOM2");
    combo->SetStyle(csDropDownList);
    auto* ok = Place<TsuiButton>(form, group, 10, 80, 80, 25);
    ok->SetCaption("确定");
    // Set once the edit, combo and button are in the group; they get no style call of their own
    // here.
    group->SetUIStyle(s.style);
    auto* memo = Place<TsuiDBMemo>(form, sheets[0], 216, 12, 150, 104);
    memo->SetUIStyle(s.style);
    memo->SetText("员工简介\r\n第二行");
    auto* grid = Place<TsuiDBGrid>(form, sheets[0], 8, 124, 360, 110);
    grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect});
    grid->SetDataSource(source);
    grid->SetUIStyle(s.style);

    auto* panel = Place<TsuiPanel>(form, frame, 550, kTop + 8, 190, 150);
    panel->SetUIStyle(s.style);
    panel->SetCaption("项目列表");
    auto* inPanel = Place<TsuiEdit>(form, panel, 8, 30, 170, 21);
    inPanel->SetUIStyle(s.style);
    auto* shut = Place<TsuiPanel>(form, frame, 550, kTop + 170, 190, 120);
    shut->SetUIStyle(s.style);
    shut->SetCaption("已收起");
    // Pushed once, so that the picture holds a panel in each of its two states.
    shut->Push();

    auto* vbar = Place<TsuiScrollBar>(form, frame, 550, kTop + 300, 16, 150);
    vbar->SetUIStyle(s.style);
    vbar->SetOrientation(suiVertical);
    // The bounds are given again after the change of orientation, so the bar ends up 16 by 150
    // whatever the change did to its size. The vertical track bar below is treated the same way.
    vbar->SetBounds(550, kTop + 300, 16, 150);
    vbar->SetPosition(30);
    auto* hbar = Place<TsuiScrollBar>(form, frame, 160, kTop + 290, 380, 16);
    hbar->SetUIStyle(s.style);
    hbar->SetPosition(60);
    auto* track = Place<TsuiTrackBar>(form, frame, 160, kTop + 320, 200, 30);
    track->SetUIStyle(s.style);
    track->SetPosition(4);
    auto* vtrack = Place<TsuiTrackBar>(form, frame, 590, kTop + 300, 30, 150);
    vtrack->SetOrientation(suiVertical);
    vtrack->SetBounds(590, kTop + 300, 30, 150);
    vtrack->SetUIStyle(s.style);
    vtrack->SetPosition(7);
    auto* image = Place<TsuiImagePanel>(form, frame, 380, kTop + 320, 160, 60);
    // Lives until the end of the loop body, past the deletion of the form, so the pointer handed
    // to the image panel stays valid as long as the panel does.
    TPicture tile;
    GetThemeBitmap(s.style, SUI_THEME_SIDECHANNEL_BAR_IMAGE, tile.Bitmap());
    image->SetPicture(&tile);
    image->SetDrawStyle(suiStretch);
    image->SetCaption("图片面板");
    image->Font()->SetColor(clWhite);

    form->Show();
    // A window must be visible to take the focus, so this follows Show; the pump after it lets
    // everything paint before the picture is saved.
    grid->SetFocus();
    Application->ProcessMessages();
    String path = String(QUILLA_TEST_TMP) + "/skin_demo_" + s.name + ".png";
    ASSERT_TRUE(SaveWindowPng(form->Handle(), path));
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
    // The form was made 760 wide, so the picture covers the whole window and not just its client
    // area.
    EXPECT_EQ(w, 760);
    delete form;
    Application->ProcessMessages();
  }
}

}  // namespace
