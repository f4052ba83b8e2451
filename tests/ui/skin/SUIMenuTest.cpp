/*
 * Checks the skinned popup and main menus without opening one on screen: sizes and colours are
 * read from the menu object, and the look is read back as pixels from a bitmap. Each test builds
 * its menus under the fixture's owner component, picks a style where the result depends on it, and
 * then calls the measuring or drawing code directly. Expected colours come from the theme table or
 * from the menu's own properties, so the drawing tests check which colour lands where, not its
 * value. The last tests cover the image list of a main menu and its effect on the form that owns
 * it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "skin/SUIMainMenu.h"
#include "skin/SUIPopupMenu.h"
#include "skin/SUIThemes.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace {

class SkinMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    owner = std::make_unique<TComponent>(nullptr);
  }
  // Appends an item at the top level of the menu. The fixture's owner component owns the item, so
  // a test doesn't delete it.
  TMenuItem* Add(TMenu* menu, const String& caption) {
    auto* item = new TMenuItem(owner.get());
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
  }
  std::unique_ptr<TComponent> owner;
};

TEST_F(SkinMenuTest, TheStyleGivesColoursAndSizes) {
  auto* menu = new TsuiPopupMenu(owner.get());
  EXPECT_TRUE(menu->OwnerDraw());
  EXPECT_TRUE(menu->GetOwnerDraw());
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    menu->SetUIStyle(style);
    EXPECT_EQ(menu->BarWidth(), 26);
    EXPECT_EQ(menu->MenuItemHeight(), style == MacOS ? 20 : 21);
    EXPECT_EQ(menu->SeparatorHeight(), style == MacOS ? 12 : 5);
    EXPECT_EQ(menu->SeparatorColor(), style == MacOS ? clBlack : TColor(0x848284));
    EXPECT_EQ(menu->SelectedBorderColor(), GetThemeColor(style, 18));
    EXPECT_EQ(menu->SelectedColor(), GetThemeColor(style, 19));
    EXPECT_EQ(menu->SelectedFontColor(), GetThemeColor(style, 20));
    EXPECT_EQ(menu->Color(), GetThemeColor(style, 21));
    EXPECT_EQ(menu->FontColor(), GetThemeColor(style, 22));
    EXPECT_EQ(menu->BarColor(), GetThemeColor(style, 23));
    // Both ends of the bar's colour range come from the same theme entry, 23, so a built-in style
    // gives a bar of one colour.
    EXPECT_EQ(menu->BarToColor(), GetThemeColor(style, 23));
  }
  EXPECT_TRUE(menu->UseSystemFont());
  EXPECT_EQ(menu->FontName(), "MS Sans Serif");
}

// Under MacOS a popup ignores both setters and stays at 20 and 12. A main menu accepts the item
// height of 30 but also keeps its separator at 12. Leaving MacOS makes the popup's item height
// settable again.
TEST_F(SkinMenuTest, MacOSHeightsAreFixedForPopupsOnly) {
  auto* popup = new TsuiPopupMenu(owner.get());
  auto* main = new TsuiMainMenu(owner.get());
  popup->SetUIStyle(MacOS);
  main->SetUIStyle(MacOS);
  popup->SetMenuItemHeight(30);
  main->SetMenuItemHeight(30);
  EXPECT_EQ(popup->MenuItemHeight(), 20);
  EXPECT_EQ(main->MenuItemHeight(), 30);
  popup->SetSeparatorHeight(9);
  main->SetSeparatorHeight(9);
  EXPECT_EQ(popup->SeparatorHeight(), 12);
  EXPECT_EQ(main->SeparatorHeight(), 12);
  popup->SetUIStyle(DeepBlue);
  popup->SetMenuItemHeight(30);
  EXPECT_EQ(popup->MenuItemHeight(), 30);
}

TEST_F(SkinMenuTest, MeasuringSeparatorsAndItems) {
  auto* menu = new TsuiPopupMenu(owner.get());
  menu->SetUIStyle(DeepBlue);
  TMenuItem* line = Add(menu, "-");
  TMenuItem* save = Add(menu, "保存(&S)");
  save->SetShortCut(VK_F5);
  TBitmap bmp;
  bmp.SetSize(10, 10);
  int w = 0, h = 0;
  menu->MeasureItem(line, bmp.Canvas(), w, h);
  EXPECT_EQ(h, 5);
  menu->MeasureItem(save, bmp.Canvas(), w, h);
  // The row is as high as the caption's text but at least the style's 21. The width adds caption,
  // shortcut text, the 26 of the bar and a fixed 40.
  EXPECT_EQ(h, std::max(21, bmp.Canvas()->TextHeight(save->Caption())));
  EXPECT_EQ(w, bmp.Canvas()->TextWidth(save->Caption()) + bmp.Canvas()->TextWidth(save->ShortCutText()) + 26 + 40);
}

TEST_F(SkinMenuTest, ItemsAddedAtRunTimeAreHooked) {
  auto* menu = new TsuiPopupMenu(owner.get());
  struct Own : public TObject {
    int draws = 0;
    void Draw(TObject*, TCanvas*, const TRect&, bool) { ++draws; }
  } own;
  auto* item = new TMenuItem(owner.get());
  item->SetCaption("新增");
  // Assigned before the item joins the menu, so adding it has to replace a handler that is already
  // there.
  item->OnDrawItem = TMenuDrawItemEvent(&own, &Own::Draw);
  menu->Items()->Add(item);
  auto* sub = new TMenuItem(owner.get());
  sub->SetCaption("子项");
  // The item is already in the menu here, so the hooking must also reach items added at a deeper
  // level.
  item->Add(sub);
  ASSERT_TRUE(item->OnDrawItem.Assigned());
  TBitmap bmp;
  bmp.SetSize(120, 21);
  item->OnDrawItem(item, bmp.Canvas(), Rect(0, 0, 120, 21), false);
  EXPECT_EQ(own.draws, 0);  // the item's own handler was replaced
  EXPECT_TRUE(sub->OnDrawItem.Assigned());
  EXPECT_TRUE(sub->OnMeasureItem.Assigned());
}

// Draws one item into a fresh bitmap of 160 x 21.
std::unique_ptr<TBitmap> Draw(TsuiPopupMenu* menu, TMenuItem* item, bool selected) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(160, 21);
  // The fuchsia ground makes pixels that the menu leaves unpainted stand out.
  bmp->Canvas()->Brush()->SetColor(clFuchsia);
  bmp->Canvas()->FillRect(Rect(0, 0, 160, 21));
  menu->DrawItem(item, bmp->Canvas(), Rect(0, 0, 160, 21), selected);
  return bmp;
}

TEST_F(SkinMenuTest, DrawingTheLookOfItems) {
  auto* menu = new TsuiPopupMenu(owner.get());
  menu->SetUIStyle(WinXP);
  TMenuItem* open = Add(menu, "打开");
  TMenuItem* off = Add(menu, "停用");
  off->SetEnabled(false);
  TMenuItem* line = Add(menu, "-");

  auto normal = Draw(menu, open, false);
  // Column 2 lies in the 26 wide bar, column 150 in the caption area to its right.
  EXPECT_EQ(normal->Canvas()->Pixels(2, 2), menu->BarColor());
  EXPECT_EQ(normal->Canvas()->Pixels(150, 2), menu->Color());

  auto selected = Draw(menu, open, true);
  EXPECT_EQ(selected->Canvas()->Pixels(0, 0), menu->SelectedBorderColor());
  EXPECT_EQ(selected->Canvas()->Pixels(150, 2), menu->SelectedColor());

  // A disabled item never shows the selection.
  auto disabled = Draw(menu, off, true);
  EXPECT_EQ(disabled->Canvas()->Pixels(2, 2), menu->BarColor());
  EXPECT_EQ(disabled->Canvas()->Pixels(150, 2), menu->Color());

  auto sep = Draw(menu, line, false);
  // Column 40 is past the bar. The line sits in row 2, and row 4 already shows the background
  // again; the bar itself isn't crossed by the line.
  EXPECT_EQ(sep->Canvas()->Pixels(26 + 4 + 10, 2), menu->SeparatorColor());
  EXPECT_EQ(sep->Canvas()->Pixels(26 + 4 + 10, 4), menu->Color());
  EXPECT_EQ(sep->Canvas()->Pixels(2, 2), menu->BarColor());
}

TEST_F(SkinMenuTest, ACheckedItemWithAnImageOutsideTheListShowsTheCheckMark) {
  auto* menu = new TsuiPopupMenu(owner.get());
  menu->SetUIStyle(DeepBlue);
  auto* images = new TCustomImageList(owner.get(), 16, 16);
  menu->SetImages(images);  // empty: index 3 is beyond it
  TMenuItem* item = Add(menu, "选中");
  item->SetChecked(true);
  item->SetImageIndex(3);
  auto bmp = Draw(menu, item, false);
  // Counts the pixels that differ from the bar in a 16 x 16 square, columns 4 to 19 and rows 3 to
  // 18. More than 4 are enough, so the mark's exact shape is left open.
  int marked = 0;
  for (int x = 4; x < 20; ++x)
    for (int y = 3; y < 19; ++y) marked += bmp->Canvas()->Pixels(x, y) != menu->BarColor();
  EXPECT_GT(marked, 4);
  // Unchecked: the bar is plain.
  item->SetChecked(false);
  auto plain = Draw(menu, item, false);
  for (int x = 4; x < 20; ++x) EXPECT_EQ(plain->Canvas()->Pixels(x, 10), menu->BarColor());
}

TEST_F(SkinMenuTest, MainMenuImagesFallBackToTheCheckMarkList) {
  auto* menu = new TsuiMainMenu(owner.get());
  EXPECT_EQ(menu->GetImages(), nullptr);
  // The check mark list is there from the start with one picture, yet GetImages reports null until
  // a list is put in, and again after null is put.
  ASSERT_NE(menu->CheckImages(), nullptr);
  EXPECT_EQ(menu->CheckImages()->Count(), 1);
  auto* images = new TCustomImageList(owner.get(), 16, 16);
  menu->PutImages(images);
  EXPECT_EQ(menu->GetImages(), images);
  menu->PutImages(nullptr);
  EXPECT_EQ(menu->GetImages(), nullptr);
}

TEST_F(SkinMenuTest, AMainMenuTakesTheFormsOwnMenuAway) {
  auto* form = new TForm(owner.get());
  auto* plain = new TMainMenu(form);
  form->SetMenu(plain);
  // Creating the skinned menu with the form as its owner is enough to clear the form's Menu; no
  // other call is made.
  new TsuiMainMenu(form);
  EXPECT_EQ(form->Menu(), nullptr);
}

}  // namespace
