// The printing notice of the windows that print slips, as their tests see
// it: while a receipt or slip that takes a moment prints, the window that
// prints shows "正在打印：第 k 份，共 n 份" in itself, repainted, until the
// printer has answered.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TaskProgress.h"
#include "win/WinUser.h"

// The printing notice a window shows: the text of a label on it that
// starts with 正在打印, when it is on the screen; empty without one.
inline String NoticeOn(TWinControl* Window) {
  for (int i = 0; i < Window->ControlCount(); ++i) {
    TControl* c = Window->Controls(i);
    if (auto* label = dynamic_cast<TLabel*>(c)) {
      if (label->Caption().rfind("正在打印", 0) == 0 && label->Visible() && Window->HandleAllocated() &&
          IsWindowVisible(Window->Handle()))
        return label->Caption();
    } else if (auto* child = dynamic_cast<TWinControl*>(c)) {
      String text = NoticeOn(child);
      if (!text.empty()) return text;
    }
  }
  return {};
}

// Watches the printing notices brought up to date while it lives. Each time
// it notes the window the notice shows in, the notice as that window shows
// it, and whether the window was repainted since the time before (each time
// it marks the whole window as to be repainted). The first time it runs
// WhileShown with the window: there a test acts as the cashier would while
// the slip prints (presses keys, saves the screen).
class TPrintingNoticeWatch {
 public:
  struct TSeen {
    TForm* Window;
    String Notice;
    bool Repainted;  // since the time before; false the first time
  };

  explicit TPrintingNoticeWatch(std::function<void(TForm* Window)> WhileShown = {})
      : FWhileShown(std::move(WhileShown)) {
    FPrevious = TTaskProgress::SetPageHandler([this](TForm* Window, int) { Note(Window); });
  }
  ~TPrintingNoticeWatch() { TTaskProgress::SetPageHandler(std::move(FPrevious)); }
  TPrintingNoticeWatch(const TPrintingNoticeWatch&) = delete;
  TPrintingNoticeWatch& operator=(const TPrintingNoticeWatch&) = delete;

  const std::vector<TSeen>& Seen() const { return FSeen; }

  // Every notice seen showed in Window, told a copy k of Copies that never
  // went back, from an early copy up to the last one (the printer answers
  // after it), and the window was repainted meanwhile each time.
  void ExpectCopiesShownIn(TForm* Window, int Copies) const {
    ASSERT_FALSE(FSeen.empty()) << "the slip took a while and showed no printing notice";
    const std::regex notice("正在打印：第 ([0-9]+) 份，共 " + std::to_string(Copies) + " 份");
    std::vector<int> copies;
    std::vector<std::size_t> notRepainted;
    for (std::size_t i = 0; i < FSeen.size(); ++i) {
      const TSeen& s = FSeen[i];
      EXPECT_EQ(s.Window, Window) << "shown in the window that prints";
      std::smatch m;
      const std::string text = s.Notice;
      ASSERT_TRUE(std::regex_match(text, m, notice)) << "notice " << i << ": \"" << text << "\"";
      copies.push_back(std::stoi(m[1]));
      if (i > 0 && !s.Repainted) notRepainted.push_back(i);
    }
    EXPECT_EQ(notRepainted, std::vector<std::size_t>{}) << "the notices before which the window was not repainted";
    EXPECT_TRUE(std::is_sorted(copies.begin(), copies.end()));
    EXPECT_GE(copies.front(), 1);
    EXPECT_LE(copies.front(), std::min(2, Copies)) << "seen from an early copy";
    EXPECT_EQ(copies.back(), Copies) << "the last copy until the printer answered";
    EXPECT_GE(FSeen.size(), 2u) << "brought up to date while the slip printed";
  }

 private:
  void Note(TForm* Window) {
    HWND wnd = Window && Window->HandleAllocated() ? Window->Handle() : nullptr;
    const bool repainted = !FSeen.empty() && wnd && !GetUpdateRect(wnd, nullptr, FALSE);
    FSeen.push_back({Window, Window ? NoticeOn(Window) : String(), repainted});
    if (FSeen.size() == 1 && FWhileShown) FWhileShown(Window);
    if (wnd) InvalidateRect(wnd, nullptr, FALSE);
  }

  std::function<void(TForm*)> FWhileShown;
  TTaskProgress::TPageHandler FPrevious;
  std::vector<TSeen> FSeen;
};
