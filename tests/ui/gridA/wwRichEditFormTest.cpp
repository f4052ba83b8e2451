// The rich edit's editor window: the text goes in and comes back on OK only,
// the commands a read-only control or fewer options leave, Escape undoing,
// closing without confirmation, and the bars kept in their order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../../pos/IdleScript.h"
#include "GridATestSupport.h"
#include "Wwintl.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "wwRulerPanel.h"
#include "wwrich.h"
#include "RichEditHost.h"
#include "comctl/RichEditApi.h"
#include "wwriched.h"

namespace {

struct Host : RichHost {
  Host() : RichHost("原来的备注") {}
  // Runs Execute with Step acting on the open window.
  bool Run(std::function<void(TwwRichEditForm*)> Step) {
    TIdleScript script;
    script.Attach();
    script.Add([Step] {
      auto* w = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm());
      ASSERT_NE(w, nullptr);
      Step(w);
    });
    script.Add([] {});
    script.Add([] {});
    const bool ok = Edit->Execute();
    script.Detach();
    return ok;
  }
};

}  // namespace

TEST(RichEditFormTest, OkTakesTheTextBackAndCancelLeavesTheControl) {
  Host h;
  EXPECT_TRUE(h.Run([](TwwRichEditForm* w) {
    EXPECT_EQ(w->RichEdit1->Text(), "原来的备注");
    EXPECT_EQ(w->Caption(), "Edit Rich Text");
    EXPECT_TRUE(w->Toolbar->Visible());
    EXPECT_TRUE(w->Ruler->Visible());
    EXPECT_FALSE(w->Tools1->Visible()) << "no spelling on this platform";
    w->RichEdit1->SetSelStart(0);
    w->RichEdit1->SetSelLength(2);
    w->StyleWasDown = false;
    w->BoldButtonClick(nullptr);
    EXPECT_TRUE(w->BoldButton->Down());
    w->RichEdit1->SetSelStart(5);
    w->RichEdit1->SetSelText("：喜欢辣");
    w->UpdateControls();
    // A second, bulleted paragraph in a larger italic size for the picture.
    w->RichEdit1->SetSelStart(static_cast<int>(w->RichEdit1->Text().size()));
    w->RichEdit1->SetSelText("\n打包带走");
    w->RichEdit1->SetBullets(true);
    w->RichEdit1->SelectAll();
    w->RichEdit1->SetSelStart(10);
    w->RichEdit1->SetSelLength(4);
    w->RichEdit1->SelAttributes()->SetSize(16);
    w->RichEdit1->ToggleSelStyle(1, true);
    w->RichEdit1->SetSelStart(0);
    w->UpdateControls();
    Application->ProcessMessages();
    SaveWindowPng(w->Handle(), String(QUILLA_TEST_TMP) + "/rich_editor_window.png");
    // Back to the text the rest of this test expects.
    w->RichEdit1->SelectAll();
    w->RichEdit1->SetSelText("原来的备注：喜欢辣");
    w->SaveExit1Click(nullptr);
  }));
  EXPECT_EQ(h.Edit->Text(), "原来的备注：喜欢辣");
  EXPECT_TRUE(h.Edit->Modified());
  EXPECT_EQ(h.Edit->EditorForm(), nullptr);

  h.Edit->SetModified(false);
  h.Edit->EditorOptions << reoNoConfirmation;
  // Without confirmation even Exit keeps the edit.
  EXPECT_TRUE(h.Run([](TwwRichEditForm* w) {
    w->RichEdit1->SetSelStart(0);
    w->RichEdit1->SetSelText("新");
    w->Exit1Click(nullptr);
  }));
  EXPECT_EQ(h.Edit->Text().substr(0, 3), "新");
}

TEST(RichEditFormTest, CancelWithoutChangesAndEscapeUndoes) {
  Host h;
  h.Edit->EditorOptions >> reoCloseOnEscape;
  EXPECT_FALSE(h.Run([](TwwRichEditForm* w) {
    w->RichEdit1->SetSelStart(0);
    w->RichEdit1->SetSelText("X");
    char esc = VK_ESCAPE;
    w->FormKeyPress(nullptr, esc);
    EXPECT_EQ(w->ModalResult(), mrNone) << "Escape undoes instead of closing";
    EXPECT_EQ(w->RichEdit1->Text(), "原来的备注");
    w->RichEdit1->SetModified(false);
    w->Exit1Click(nullptr);
  }));
  EXPECT_EQ(h.Edit->Text(), "原来的备注");
  EXPECT_FALSE(h.Edit->Modified());
}

TEST(RichEditFormTest, ReadOnlyAndFewerOptionsHideTheirCommands) {
  Host h;
  h.Edit->SetReadOnly(true);
  h.Run([](TwwRichEditForm* w) {
    for (TControl* c : std::initializer_list<TControl*>{w->Toolbar, w->FormatBar, w->StatusBar, w->Ruler})
      EXPECT_FALSE(c->Visible()) << c->Name();
    for (TMenuItem* m : {w->Load1, w->SaveAs1, w->SaveExit1, w->Format1, w->View1, w->Tools1})
      EXPECT_FALSE(m->Visible()) << m->Name();
    EXPECT_TRUE(w->Print1->Visible());
    EXPECT_TRUE(w->PageSetup1->Visible());
    w->Exit1Click(nullptr);
  });

  Host only;
  only.Edit->EditorOptions >> reoShowLoad >> reoShowSaveExit;
  only.Edit->EditorOptions << reoShowSaveAs;
  only.Run([](TwwRichEditForm* w) {
    EXPECT_FALSE(w->FileSep1->Visible());
    EXPECT_TRUE(w->SaveAs1->Visible());
    // Hiding the toolbar and showing it again keeps the bars in order.
    w->Toolbar1Click(nullptr);
    EXPECT_FALSE(w->Toolbar->Visible());
    w->Toolbar1Click(nullptr);
    EXPECT_TRUE(w->Toolbar->Visible());
    EXPECT_LT(w->Toolbar->Top(), w->FormatBar->Top());
    EXPECT_LT(w->FormatBar->Top(), w->Ruler->Top());
    EXPECT_LT(w->Ruler->Top(), w->RichEdit1->Top());
    w->Exit1Click(nullptr);
  });
}

TEST(RichEditFormTest, OneCtrlZUndoesOneStepAndATypedSizeIsChecked) {
  Host h;
  h.Run([](TwwRichEditForm* w) {
    TwwCustomRichEdit* r = w->RichEdit1;
    r->SetFocus();
    r->SetSelStart(0);
    r->SetSelText("甲");
    r->SetSelStart(static_cast<int>(r->Text().size()));
    r->SetSelText("乙");
    SimulateKey('Z', SIM_CONTROL);
    Application->ProcessMessages();
    EXPECT_EQ(r->Text(), "甲原来的备注");

    // Sizes typed into the size combo: only a whole number is applied.
    r->SelectAll();
    const int before = r->SelAttributes()->Size();
    for (const char* typed : {"abc", "10.5", "0", " "}) {
      w->FontSizeCombo->SetText(typed);
      EXPECT_NO_THROW(w->FontSizeComboCloseUp(nullptr, true)) << typed;
      EXPECT_EQ(r->SelAttributes()->Size(), before) << typed;
      EXPECT_EQ(w->FontSizeCombo->Text(), IntToStr(before)) << typed;
    }
    w->FontSizeCombo->SetText("14");
    w->FontSizeComboCloseUp(nullptr, true);
    EXPECT_EQ(r->SelAttributes()->Size(), 14);
    r->SetModified(false);
    w->Exit1Click(nullptr);
  });
}

class RichEditFormDbTest : public GridADbTest {};

TEST_F(RichEditFormDbTest, OkWritesTheEditedTextToAFieldThatIsNotABlob) {
  Run("CREATE TABLE Dish (Id LONG, Remark TEXT(50))");
  Run("INSERT INTO Dish VALUES (1, '少辣')");
  TListedQuery* q = Open("SELECT * FROM Dish");
  auto* ds = new TDataSource(Owner.get());
  ds->SetDataSet(q);
  Host h;
  h.Edit->SetDataSource(ds);
  h.Edit->SetDataField("Remark");
  Application->ProcessMessages();
  ASSERT_EQ(h.Edit->Text(), "少辣");
  EXPECT_TRUE(h.Run([](TwwRichEditForm* w) {
    w->RichEdit1->SetSelStart(2);
    w->RichEdit1->SetSelText("，不要葱");
    w->SaveExit1Click(nullptr);
  }));
  EXPECT_EQ(h.Edit->Text(), "少辣，不要葱");
  EXPECT_EQ(q->State(), dsEdit);
  q->Post();
  EXPECT_EQ(q->FieldByName("Remark")->AsString(), "少辣，不要葱");
}

TEST(RichEditFormTest, UnboundContentSurvivesANewParent) {
  Host h;
  auto* panel = new TPanel(h.Form.get());
  panel->SetParent(h.Form.get());
  panel->SetBounds(0, 0, 200, 100);
  h.Edit->SetParent(panel);
  Application->ProcessMessages();
  EXPECT_EQ(h.Edit->Text(), "原来的备注");
}

TEST(RichEditFormTest, F2OpensTheEditorWindowWhenThePopupOffersEditing) {
  for (bool offered : {true, false}) {
    Host h;
    if (!offered) h.Edit->PopupOptions >> rpoPopupEdit;
    h.Edit->SetFocus();
    Application->ProcessMessages();
    bool opened = false;
    TIdleScript script;
    script.Add([&] {
      if (auto* w = dynamic_cast<TwwRichEditForm*>(h.Edit->EditorForm())) {
        opened = true;
        w->Exit1Click(nullptr);
      }
    });
    // Idle passes that let the modal loop see its result.
    script.Add([] {});
    script.Add([] {});
    script.Attach();
    SimulateKey(VK_F2);
    Application->ProcessMessages();
    script.Detach();
    EXPECT_EQ(opened, offered);
  }
}

// The window's own editor offers editing and formats in its popup menu, but
// neither a second editor window nor search; it marks addresses as the
// calling control does and reports their clicks to the same handler.
TEST(RichEditFormTest, TheWindowEditorsPopupAndLinksFollowTheCallingControl) {
  Host h;
  h.Edit->SetAutoURLDetect(true);
  struct Sink : TObject {
    void Open(TwwCustomRichEdit*, const String&, bool&) {}
  } sink;
  h.Edit->OnURLOpen = TwwRichURLOpenEvent(&sink, &Sink::Open);
  h.Run([&](TwwRichEditForm* w) {
    TwwCustomRichEdit* r = w->RichEdit1;
    EXPECT_TRUE(r->AutoURLDetect());
    EXPECT_TRUE(r->OnURLOpen == h.Edit->OnURLOpen);
    TPopupMenu* popup = r->BuiltInPopup();
    ASSERT_NE(popup, nullptr);
    popup->OnPopup(popup);
    struct Shown {
      int Item;
      bool Visible;
    };
    // Edit, Cut, Copy, Paste, Font, Bullet, Paragraph, Tabs, Find, Replace.
    for (Shown s : {Shown{0, false}, {2, true}, {3, true}, {4, true}, {10, true}, {11, true}, {12, true},
                    {13, false}, {15, false}, {16, false}})
      EXPECT_EQ(r->PopupItem(s.Item)->Visible(), s.Visible) << s.Item;
    w->Exit1Click(nullptr);
  });
}

namespace {
WNDPROC gWindowProc = nullptr;
String gMenuPicture;
// Takes a picture of the screen once an open menu waits for input, then
// closes the menu.
LRESULT PictureWhileMenuOpen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !gMenuPicture.empty()) {
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(gMenuPicture));
    gMenuPicture.clear();
    SimulateKey(VK_ESCAPE);
    SimulateKey(VK_ESCAPE);
  }
  return CallWindowProc(gWindowProc, hwnd, msg, wParam, lParam);
}

// Opens a menu whose loop reports to Owner and saves a picture of it at
// Path; true when the menu opened.
bool PictureOfMenu(HWND Owner, const String& Path, const std::function<void()>& Open) {
  gWindowProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Owner, GWLP_WNDPROC));
  SetWindowLongPtr(Owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureWhileMenuOpen));
  gMenuPicture = Path;
  Open();
  Application->ProcessMessages();
  SetWindowLongPtr(Owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gWindowProc));
  const bool opened = gMenuPicture.empty();
  gMenuPicture.clear();
  return opened;
}
}  // namespace

// The menus show their icons when the options ask for them, one picture per
// command that has a bar button; without the option they show none.
TEST(RichEditFormTest, TheMenusShowTheirIconsWhenAskedFor) {
  for (bool icons : {true, false}) {
    Host h;
    if (!icons) h.Edit->EditorOptions >> reoShowMainMenuIcons;
    h.Run([&](TwwRichEditForm* w) {
      EXPECT_EQ(w->ImageList1->Count(), 13);
      EXPECT_EQ(w->MainMenu1->Images(), icons ? w->ImageList1 : nullptr);
      struct Icon {
        TMenuItem* Item;
        int Index;
      };
      for (Icon i : {Icon{w->Spelling1, 0}, {w->Load1, 1}, {w->Print1, 3}, {w->Undo1, 4}, {w->Paste1, 6},
                     {w->Cut1, 7}, {w->Find1, 9}, {w->BulletStyle1, 10}, {w->Font1, 11}, {w->Paragraph1, 12}})
        EXPECT_EQ(i.Item->ImageIndex(), i.Index) << i.Item->Name();
      if (icons) {
        // The Edit menu: its title lies right of File's on the menu bar.
        const TPoint client = w->ClientToScreen(TPoint{0, 0});
        EXPECT_TRUE(PictureOfMenu(w->Handle(), String(QUILLA_TEST_TMP) + "/rich_editor_menu.png",
                                  [&] { SimulateClick(client.x + 50, client.y - 8); }));
      }
      w->Exit1Click(nullptr);
    });
  }
}

// Laid out to the printer's page, the window's editor wraps its text at the
// page's width between the margins and the ruler is as long as that width.
TEST(RichEditFormTest, ThePageWideLayoutWrapsAtThePagesWidth) {
  Host h;
  h.Edit->EditWidth = rewPrinterSize;
  String text;
  for (int i = 0; i < 12; ++i) text += "今天的特价菜是红烧肉和清蒸鱼，";
  h.Edit->SetText(text);
  h.Run([](TwwRichEditForm* w) {
    TwwCustomRichEdit* r = w->RichEdit1;
    ASSERT_TRUE(r->UsesPrinterWidth());
    RECT format{};
    SendMessage(r->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.left, r->GutterWidth + 10);
    // The ruler's scale runs over the same width as the text.
    EXPECT_NEAR(w->Ruler->Band().right - w->Ruler->Band().left, format.right - format.left, r->GutterWidth + 16);
    Application->ProcessMessages();
    SaveWindowPng(w->Handle(), String(QUILLA_TEST_TMP) + "/rich_editor_page_width.png");
    r->SetModified(false);
    w->Exit1Click(nullptr);
  });
}

// A face chosen in the font list goes to the selection with its own
// character set; choosing the face the selection already has changes
// nothing; a face the list does not hold shows its name in red.
TEST(RichEditFormTest, TheFontListAppliesAFaceWithItsCharacterSet) {
  Host h;
  h.Run([](TwwRichEditForm* w) {
    TwwCustomRichEdit* r = w->RichEdit1;
    r->SelectAll();
    w->UpdateControls();
    TStrings* faces = w->FontNameCombo->Items();
    ASSERT_GT(faces->Count(), 1);
    CHARFORMAT2 cf;
    SendMessage(r->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    const String current = cf.szFaceName;
    // The same face again: nothing changes.
    r->SetModified(false);
    w->FontNameCombo->SetItemIndex(faces->IndexOf(current));
    w->FontNameComboCloseUp(nullptr, true);
    EXPECT_FALSE(r->Modified());
    // Another face: the selection takes it and the character set its font has.
    const String other = faces->Strings(faces->Strings(0) == current ? 1 : 0);
    w->FontNameCombo->SetItemIndex(faces->IndexOf(other));
    w->FontNameComboCloseUp(nullptr, true);
    r->SelectAll();
    SendMessage(r->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ(String(cf.szFaceName), other);
    EXPECT_EQ(cf.bCharSet, r->CharsetOfFont(other));
    EXPECT_EQ(w->FontNameCombo->Font()->Color(), clWindowText);
    // A face the list lacks.
    r->SelAttributes()->SetName("没有这种字体");
    w->UpdateControls();
    EXPECT_EQ(w->FontNameCombo->Text(), "没有这种字体");
    EXPECT_EQ(w->FontNameCombo->Font()->Color(), static_cast<TColor>(255));
    r->SetModified(false);
    w->Exit1Click(nullptr);
  });
}

// The caller's own buttons stay hidden on their form, show on the window's
// toolbar right of the undo button while the window is open, go back hidden
// when it closes, and are forgotten when they are freed.
TEST(RichEditFormTest, TheCallersOwnButtonsVisitTheToolbar) {
  Host h;
  TSpeedButton* buttons[2];
  for (TSpeedButton*& b : buttons) {
    b = new TSpeedButton(h.Form.get());
    b->SetParent(h.Form.get());
    b->SetBounds(8, 256, 23, 22);
    b->SetCaption(&b == &buttons[0] ? "一" : "二");
  }
  h.Edit->SetUserSpeedButton1(buttons[0]);
  h.Edit->SetUserSpeedButton2(buttons[1]);
  EXPECT_FALSE(buttons[0]->Visible());
  EXPECT_FALSE(buttons[1]->Visible());
  h.Run([&](TwwRichEditForm* w) {
    EXPECT_TRUE(w->UserButtonBevel->Visible());
    for (TSpeedButton* b : buttons) {
      EXPECT_EQ(b->Parent(), w->Toolbar);
      EXPECT_TRUE(b->Visible());
      EXPECT_EQ(b->Top(), w->UndoButton->Top());
    }
    EXPECT_EQ(buttons[0]->Left(), w->UndoButton->Left() + w->UndoButton->Width() + 32);
    EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() + buttons[0]->Width());
    w->Exit1Click(nullptr);
  });
  for (TSpeedButton* b : buttons) {
    EXPECT_EQ(b->Parent(), h.Form.get());
    EXPECT_FALSE(b->Visible());
  }
  delete buttons[0];
  EXPECT_EQ(h.Edit->UserSpeedButton1(), nullptr);
  EXPECT_EQ(h.Edit->UserSpeedButton2(), buttons[1]);
}

// The colour button's menu shows a swatch beside each colour's name; a colour
// chosen colours the selection, and "Automatic" stands for the editor's font
// colour.
TEST(RichEditFormTest, TheColourMenuColoursTheSelection) {
  Host h;
  h.Run([](TwwRichEditForm* w) {
    TwwCustomRichEdit* r = w->RichEdit1;
    r->SelectAll();
    EXPECT_TRUE(PictureOfMenu(TPopupMenu::PopupListWindow(), String(QUILLA_TEST_TMP) + "/rich_colour_menu.png",
                              [&] { w->ColorButtonClick(nullptr); }));
    TMenuItem* items = w->PopupMenu1->Items();
    ASSERT_EQ(items->Count(), 17);
    TMenuItem* red = nullptr;
    for (int i = 0; i < items->Count(); ++i) {
      if (items->Items(i)->Caption() == "Red") red = items->Items(i);
      if (items->Items(i)->Caption() == "Automatic") {
        EXPECT_EQ(items->Items(i)->Tag, r->Font()->Color());
      }
    }
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Tag, 255);
    red->Click();
    r->SetSelStart(1);
    r->SetSelLength(1);
    EXPECT_EQ(ColorToRGB(r->SelAttributes()->Color()), ColorToRGB(clRed));
    r->SetModified(false);
    w->Exit1Click(nullptr);
  });
}

// Without flat buttons the toolbar and the format bar grow, their buttons
// move down and lose the flat look, and the separators go.
TEST(RichEditFormTest, WithoutFlatButtonsTheBarsGrowAndLoseTheirSeparators) {
  Host h;
  h.Edit->EditorOptions >> reoFlatButtons;
  h.Edit->EditorOptions << reoShowJustifyButton;
  h.Run([](TwwRichEditForm* w) {
    EXPECT_EQ(w->Toolbar->Height(), 28);
    EXPECT_EQ(w->FormatBar->Height(), 28);
    EXPECT_FALSE(w->CutButton->Flat());
    EXPECT_FALSE(w->Bevel1->Visible());
    EXPECT_FALSE(w->Bevel3->Visible());
    EXPECT_TRUE(w->JustifyButton->Visible());
    // The editor starts below the ruler, the status bar below the editor.
    EXPECT_GE(w->RichEdit1->Top(), w->Ruler->Top() + w->Ruler->Height());
    EXPECT_EQ(w->StatusBar->Top(), w->RichEdit1->Top() + w->RichEdit1->Height());
    Application->ProcessMessages();
    SaveWindowPng(w->Handle(), String(QUILLA_TEST_TMP) + "/rich_editor_raised_buttons.png");
    w->Exit1Click(nullptr);
  });
}

// The editor window opens where EditorPosition says; values of 0 keep the
// design size and centre the window in the work area.
TEST(RichEditFormTest, TheWindowOpensWhereEditorPositionSays) {
  Host h;
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  h.Run([&](TwwRichEditForm* w) {
    EXPECT_EQ(w->Width(), 610);
    EXPECT_EQ(w->Left(), work.left + (work.right - work.left - w->Width()) / 2);
    EXPECT_EQ(w->Top(), work.top + (work.bottom - work.top - w->Height()) / 2);
    w->Exit1Click(nullptr);
  });
  h.Edit->EditorPosition()->Left = 30;
  h.Edit->EditorPosition()->Top = 20;
  h.Edit->EditorPosition()->Width = 700;
  h.Run([&](TwwRichEditForm* w) {
    EXPECT_EQ(w->Left(), 30);
    EXPECT_EQ(w->Top(), 20);
    EXPECT_EQ(w->Width(), 700);
    EXPECT_EQ(w->Height(), 455);
    w->Exit1Click(nullptr);
  });
}

// OK without changes to the text keeps the control unmodified, but the
// margins and paper size chosen in the window stay with the control; Cancel
// drops them.
TEST(RichEditFormTest, OkKeepsTheMarginsAndPaperChosenInTheWindow) {
  for (bool ok : {false, true}) {
    Host h;
    h.Edit->SetModified(false);
    EXPECT_EQ(h.Run([ok](TwwRichEditForm* w) {
      w->RichEdit1->PrintMargins()->Left = 2;
      w->RichEdit1->SetPrintPageSize(9);
      w->SetModalResult(ok ? mrOk : mrCancel);
    }),
              ok);
    EXPECT_FALSE(h.Edit->Modified()) << ok;
    EXPECT_EQ(h.Edit->PrintMargins()->Left, ok ? 2.0 : 1.0);
    EXPECT_EQ(h.Edit->PrintPageSize(), ok ? 9 : 1);
    EXPECT_EQ(h.Edit->Text(), "原来的备注");
  }
}

// While the window is open the program's hints show in the first status
// panel (or, without hints, nowhere); the program's own hint handler is back
// when the window closes.
TEST(RichEditFormTest, HintsShowInTheStatusBarWhileTheWindowIsOpen) {
  struct Program : TObject {
    int Hints = 0;
    void Hint(TObject*) { ++Hints; }
  } program;
  Application->OnHint = TNotifyEvent(&program, &Program::Hint);
  for (bool hints : {true, false}) {
    Host h;
    if (!hints) h.Edit->EditorOptions >> reoShowHints;
    program.Hints = 0;
    h.Run([&](TwwRichEditForm* w) {
      Application->SetHint(hints ? "剪切所选文字" : "复制");
      EXPECT_EQ(w->StatusBar->Panels()->Items(0)->Text(), hints ? "剪切所选文字" : "") << hints;
      EXPECT_EQ(w->CutButton->Hint().empty(), !hints);
      w->Exit1Click(nullptr);
    });
    EXPECT_EQ(program.Hints, 0) << "the window took the program's hints";
    Application->SetHint("");
    EXPECT_EQ(program.Hints, 1) << "the program's handler is back";
  }
  Application->OnHint = TNotifyEvent();
}

// The status bar shows the Caps Lock state after each key.
TEST(RichEditFormTest, TheStatusBarShowsCapsLock) {
  Host h;
  h.Run([](TwwRichEditForm* w) {
    const String caps = GlobalIntl->RichEdit()->CAPLockCaption;
    w->RichEdit1->SetFocus();
    const bool before = (GetKeyState(VK_CAPITAL) & 1) != 0;
    SimulateKey(VK_CAPITAL);
    Application->ProcessMessages();
    EXPECT_EQ(w->StatusBar->Panels()->Items(1)->Text(), before ? String() : caps);
    SimulateKey(VK_CAPITAL);
    Application->ProcessMessages();
    EXPECT_EQ(w->StatusBar->Panels()->Items(1)->Text(), before ? caps : String());
    w->RichEdit1->SetModified(false);
    w->Exit1Click(nullptr);
  });
}
