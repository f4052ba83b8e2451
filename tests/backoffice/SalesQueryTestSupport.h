// The fixture of the sales query windows: the point-of-sale fixture with a
// folder the PDF printer writes into, one window under test opened with the
// program's context and freed after the test, and readers of what a person
// sees (the message boxes shown, the order ids a list holds).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "win/Simulate.h"

class SalesQueryTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    printDir = std::filesystem::path(Folder) / "printed";
    std::filesystem::create_directories(printDir);
    setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  }
  void TearDown() override {
    script.Detach();
    delete Form;
    Form = nullptr;
    Pump();
    PosTest::TearDown();
  }
  // Creates the window, hands it the context and shows it.
  template <class TWindow>
  TWindow* Open() {
    auto* window = new TWindow(nullptr);
    Form = window;
    window->SetUIf(MakeUIf());
    window->Show();
    Pump();
    return window;
  }
  // The boxes shown, as "caption|text;" each.
  static String BoxesText() {
    String out;
    for (const TShownBox& b : Boxes()) out += b.Caption + "|" + b.Text + ";";
    return out;
  }
  // The order ids of a list, in its order.
  static std::vector<String> Ids(TDataSet* Set) {
    std::vector<String> ids;
    for (Set->First(); !Set->Eof(); Set->Next()) ids.push_back(Set->FieldByName("OrderID")->AsString());
    Set->First();
    return ids;
  }
  // A click in the middle of a control, as a person's mouse gives it.
  static void ClickOn(TWinControl* Control) {
    SimulateClick(Control->Handle(), Control->Width() / 2, Control->Height() / 2);
  }
  static bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

  std::filesystem::path printDir;
  TForm* Form = nullptr;
  TIdleScript script;
};
