// Presses 取消 in a print's progress window once it says Page pages or
// more are done, as a person reading it would. The progress shows at once
// while the object lives.
#pragma once

#include <chrono>

#include "vcl/TaskProgress.h"
#include "vcl/StdCtrls.h"

class TCancelPrintAtPage {
 public:
  explicit TCancelPrintAtPage(int Page) : FPage(Page), FDelay(TPrintProgress::Delay()) {
    TPrintProgress::SetDelay(std::chrono::milliseconds(0));
    FPrevious = TPrintProgress::SetPageHandler([this](TForm* Window, int Done) { Look(Window, Done); });
  }
  ~TCancelPrintAtPage() {
    TPrintProgress::SetPageHandler(FPrevious);
    TPrintProgress::SetDelay(FDelay);
  }
  TCancelPrintAtPage(const TCancelPrintAtPage&) = delete;
  TCancelPrintAtPage& operator=(const TCancelPrintAtPage&) = delete;

  bool Pressed() const { return FPressed; }
  // The pages done when 取消 was pressed, and what the window said then.
  int PagesDone() const { return FDone; }
  const String& Seen() const { return FSeen; }

 private:
  void Look(TForm* Window, int Done) {
    if (FPressed || Done < FPage || !Window->Visible()) return;
    TButton* cancel = nullptr;
    for (int c = 0; c < Window->ComponentCount(); ++c) {
      if (auto* l = dynamic_cast<TLabel*>(Window->Components(c))) FSeen = l->Caption();
      if (auto* b = dynamic_cast<TButton*>(Window->Components(c)); b && b->Caption() == "取消") cancel = b;
    }
    if (!cancel) return;
    FPressed = true;
    FDone = Done;
    cancel->Click();
  }
  int FPage;
  std::chrono::milliseconds FDelay;
  TPrintProgress::TPageHandler FPrevious;
  bool FPressed = false;
  int FDone = 0;
  String FSeen;
};
