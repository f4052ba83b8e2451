// The side channel on a headless screen: opening when the mouse comes onto
// it and shutting by itself once the mouse has left, the steps of both, the
// pin, and the switches that open it at once.
#include <memory>
#include <vector>

#include "SkinFormTestBase.h"
#include "classes/Streaming.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIButton.h"
#include "skin/SUISideChannel.h"

namespace {

// Drives a side channel with mouse moves, direct calls and form text, then checks its width,
// state, events and written text. A recorder attached to the channel logs the width at each resize
// and counts the other events, so a test can compare an opening or closing with its exact sequence
// of widths. Shutting after the mouse leaves is the work of a timer, so tests sleep past its check
// or pump until the state changes.
struct Recorder : TObject {
  std::vector<int> Widths;
  int Pops = 0, Pushes = 0, Pins = 0, UnPins = 0;
  // Must be set before OnResize can fire, since the handler reads its width unchecked.
  TControl* Watched = nullptr;
  void Resized(TObject*) { Widths.push_back(Watched->Width()); }
  void Popped(TObject*) { ++Pops; }
  void Pushed(TObject*) { ++Pushes; }
  void Pinned(TObject*) { ++Pins; }
  void UnPinned(TObject*) { ++UnPins; }
};

class SuiSideChannelTest : public SkinFormTest {
 protected:
  // Returns a shut channel that will open to 230, with its events going to the recorder.
  TsuiSideChannel* MakeChannel() {
    auto* channel = new TsuiSideChannel(form);
    channel->SetParent(form);
    channel->SetUIStyle(BlueGlass);
    channel->SetChannelWidth(230);
    channel->SetCaption("功能");
    rec.Watched = channel;
    // Wired after the setup calls, so resizes they cause stay out of the log. The first test
    // compares the whole log without clearing it.
    channel->OnResize = TNotifyEvent(&rec, &Recorder::Resized);
    channel->OnPop = TNotifyEvent(&rec, &Recorder::Popped);
    channel->OnPush = TNotifyEvent(&rec, &Recorder::Pushed);
    channel->OnPin = TNotifyEvent(&rec, &Recorder::Pinned);
    channel->OnUnPin = TNotifyEvent(&rec, &Recorder::UnPinned);
    Pump();
    return channel;
  }
  Recorder rec;
};

TEST_F(SuiSideChannelTest, MouseOpensItAndLeavingShutsIt) {
  auto* channel = MakeChannel();
  EXPECT_FALSE(channel->Popped());
  EXPECT_EQ(channel->Width(), 10) << "a new channel starts shut";
  EXPECT_EQ(channel->ChannelWidth(), 230) << "the width set while shut is the one to open to";
  EXPECT_EQ(channel->Align(), alLeft);

  MoveTo(channel, 5, 200);
  MoveTo(channel, 6, 201);
  EXPECT_TRUE(channel->Popped());
  EXPECT_EQ(channel->Width(), 230);
  // Two moves over the channel still count as one opening.
  EXPECT_EQ(rec.Pops, 1);
  std::vector<int> up;
  // Gives 25, 40 and so on to 220. One more step would be 235, past the full width, so the last
  // move is only 10 pixels.
  for (int w = 25; w <= 220; w += 15) up.push_back(w);
  up.push_back(230);
  EXPECT_EQ(rec.Widths, up) << "14 steps of 15 from 10 to 220, then the full width";
  EXPECT_TRUE(channel->PinButton()->Visible());

  // Still on it: it stays open past the check.
  rec.Widths.clear();
  MoveTo(channel, 100, 200);
  // Longer than the second or so within which the channel shuts when the mouse is away.
  Sleep(1100);
  Pump();
  EXPECT_TRUE(channel->Popped());

  // Gone from it: within about a second it shuts.
  MoveTo(form, 400, 300);
  ASSERT_TRUE(PumpUntil([&] { return !channel->Popped(); }));
  EXPECT_EQ(channel->Width(), 10);
  EXPECT_EQ(rec.Pushes, 1);
  std::vector<int> down;
  // Gives 215 down to 20. The next step would be 5, narrower than the shut width, so the sequence
  // ends at 10 instead.
  for (int w = 215; w >= 20; w -= 15) down.push_back(w);
  down.push_back(10);
  EXPECT_EQ(rec.Widths, down);
  EXPECT_FALSE(channel->PinButton()->Visible());
  EXPECT_TRUE(SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/skin_sidechannel_shut.png"));
}

TEST_F(SuiSideChannelTest, PinKeepsItOpen) {
  auto* channel = MakeChannel();
  // Pinning a shut channel also opens it, with no mouse involved.
  channel->SetStayOn(true);
  EXPECT_TRUE(channel->Popped());
  EXPECT_TRUE(channel->PinButton()->Down());
  // With the timer stopped, nothing checks whether the mouse has left.
  EXPECT_FALSE(channel->Timer()->Enabled());
  EXPECT_EQ(rec.Pins, 1);
  MoveTo(form, 400, 300);
  Sleep(1200);
  Pump();
  EXPECT_TRUE(channel->Popped()) << "pinned, it stays open with the mouse away";

  // The pin button up: the timer shuts it once the cursor is outside.
  TSpeedButton* pin = channel->PinButton();
  TPoint p = pin->ClientToScreen(TPoint{pin->Width() / 2, pin->Height() / 2});
  SimulateMouseMove(p.x, p.y);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(channel->StayOn());
  EXPECT_EQ(rec.UnPins, 1);
  EXPECT_TRUE(channel->Timer()->Enabled());
  // The click left the cursor on the pin button, inside the channel, so it has to move away before
  // the timer will shut it.
  MoveTo(form, 400, 300);
  EXPECT_TRUE(PumpUntil([&] { return !channel->Popped(); }));
}

TEST_F(SuiSideChannelTest, QuickMoveAndHiddenButton) {
  auto* channel = MakeChannel();
  channel->SetQuickMove(true);
  rec.Widths.clear();
  // Pop takes the quick flag as an argument, so the test hands it the property's value. The
  // channel then goes from 10 to 230 in a single resize.
  channel->Pop(channel->QuickMove());
  EXPECT_EQ(rec.Widths, std::vector<int>{230}) << "one step";
  EXPECT_EQ(rec.Pops, 1);
  channel->Push(true);
  EXPECT_EQ(channel->Width(), 10);
  EXPECT_EQ(rec.Pushes, 1);

  // A request for 40 leaves the side bar at 10.
  channel->SetSideBarWidth(40);
  EXPECT_EQ(channel->SideBarWidth(), 10);

  // Hiding the pin button pins the channel and so opens it, although it was shut just before.
  channel->SetShowButton(false);
  EXPECT_TRUE(channel->StayOn());
  EXPECT_TRUE(channel->Popped());
  // The button is moved above the channel's top edge, where it cannot be seen.
  EXPECT_EQ(channel->PinButton()->Top(), -50);

  // Its children lie right of the side bar and below the caption bar.
  auto* child = Make<TsuiButton>(channel, 0, 0, 80, 27);
  child->SetAlign(alTop);
  Pump();
  // The side bar takes 10 pixels, and the child starts 3 further in.
  EXPECT_EQ(child->Left(), 13);
  EXPECT_GT(child->Top(), 20);
}

TEST_F(SuiSideChannelTest, ClickModeOpensOnARelease) {
  auto* channel = MakeChannel();
  // From here the mouse coming onto the channel is not enough; it takes a full click.
  channel->SetPopupMode(suiMouseClick);
  MoveTo(channel, 5, 200);
  EXPECT_FALSE(channel->Popped()) << "a move alone opens nothing in click mode";
  ClickAt(channel, 5, 200);
  EXPECT_TRUE(channel->Popped());
}

// The main window's left pane as its form file gives it: pinned open at 230
// pixels; a collapsible panel reads its expanded height.
TEST_F(SuiSideChannelTest, FormFileOfThePaneAndOfAPanel) {
  // The channel's Align holds a value of its own enumeration, suiLeft, while the panel's holds the
  // ordinary alBottom. The checks below read the channel's side both ways, as ChannelAlign and as
  // the inherited Align.
  const char* text = R"(object Form1: TForm
  Left = 40
  Top = 40
  Width = 640
  Height = 480
  object scBase: TsuiSideChannel
    Left = 0
    Top = 0
    Width = 230
    Height = 446
    UIStyle = BlueGlass
    CaptionFontColor = clWhite
    Align = suiLeft
    StayOn = True
    PopupMode = suiMouseOn
    QuickMove = False
    Caption = '功能导航'
  end
  object pnlList: TsuiPanel
    Left = 230
    Top = 146
    Width = 402
    Height = 300
    UIStyle = WinXP
    Caption = '项目列表'
    Align = alBottom
  end
end
)";
  // A separate form, apart from the fixture's, that receives the text's properties and is freed
  // when the test ends.
  std::unique_ptr<TForm> loaded(new TForm(nullptr));
  ReadComponentText(text, loaded.get());
  loaded->Show();
  Pump();
  auto* channel = dynamic_cast<TsuiSideChannel*>(loaded->FindComponent("scBase"));
  // The cast gives null for a missing name or a wrong class, and the test stops before using it.
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->Popped());
  EXPECT_TRUE(channel->StayOn());
  EXPECT_EQ(channel->Width(), 230);
  EXPECT_EQ(channel->Align(), alLeft);
  EXPECT_EQ(channel->ChannelAlign(), TsuiSideChannelAlign::suiLeft);
  EXPECT_EQ(channel->CaptionFontColor(), clWhite);
  auto* panel = dynamic_cast<TsuiPanel*>(loaded->FindComponent("pnlList"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Height(), 300);
  // Collapsed on purpose before writing: the live height is now 21, so 300 can reach the text only
  // from the remembered expanded height.
  panel->Push();
  EXPECT_TRUE(panel->IsPushed());
  EXPECT_EQ(panel->Height(), 21);
  channel->SetChannelAlign(TsuiSideChannelAlign::suiRight);
  EXPECT_EQ(channel->Align(), alRight);
  String written = WriteComponentText(loaded.get());
  // No other object in the text is 300 high, so a match can only come from the panel.
  EXPECT_NE(written.find("Height = 300"), String::npos) << "a collapsed panel writes its expanded height";
  // The side is written under the name Align with the channel's own value, the same form the text
  // above is read from.
  EXPECT_NE(written.find("Align = suiRight"), String::npos);
}

}  // namespace
