#include <gtest/gtest.h>

#include "../../../apps/WinDemo/DemoScene.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

COLORREF At(const std::vector<std::uint32_t>& px, int width, int x, int y) {
  std::uint32_t v = px[static_cast<std::size_t>(y * width + x)];
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

TEST(WinDemo, TwoOverlappingWindowsShowOnTheSavedScreen) {
  ASSERT_STREQ(DisplayName(), "headless");
  TDemoScene scene = CreateDemoScene();
  Pump();
  std::string file = std::string(QUILLA_TEST_TMP) + "/WinDemo.png";
  ASSERT_TRUE(SaveScreenPng(file));
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &width, &height));
  EXPECT_EQ(At(px, width, 200, 200), kDemoBackColour);   // the back window alone
  EXPECT_EQ(At(px, width, 450, 300), kDemoFrontColour);  // the front one over it
  EXPECT_EQ(At(px, width, 600, 400), kDemoFrontColour);  // the front one over the desktop
  EXPECT_EQ(At(px, width, 361, 241), kDemoBackColour);   // its rounded corner shows the back
  EXPECT_EQ(At(px, width, 660, 300), GetSysColor(COLOR_BACKGROUND));  // nothing beyond its edge
  // Dragging the front window's body moves it.
  SimulateDrag(500, 330, 400, 330);
  Pump();
  RECT r;
  GetWindowRect(scene.Front, &r);
  EXPECT_EQ(r.left, 260);
  EXPECT_EQ(GetScreenPixel(290, 300), kDemoFrontColour);
  DestroyWindow(scene.Back);
  EXPECT_FALSE(IsWindow(scene.Front));  // owned by the back window
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));  // closing it quit the loop
}

}  // namespace
