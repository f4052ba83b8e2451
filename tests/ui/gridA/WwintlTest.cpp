// The family's texts and options: the global object, form instances that
// connect to it, dialog buttons and the picture-mask failure.
#include <gtest/gtest.h>

#include <memory>

#include "Wwintl.h"
#include "classes/Streaming.h"
#include "vcl/Forms.h"

namespace {

// Checks how the process-wide GlobalIntl object is filled and what reads from it. Tests change it
// directly or through separate TwwIntl instances, whose values reach it by CopyToGlobal or by
// connecting, then read the result back from GlobalIntl. Dialog buttons and the mask failure are
// tested through the same object, since its captions, flags and event steer them. Because that
// state outlives a test, the fixture puts it back after each one. The controller test at the end
// stands apart and works only on component ownership and removal.
class IntlTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
  // Every test leaves the global object as the program starts with it.
  void TearDown() override {
    // A newly built instance holds the default values, so copying it overwrites whatever the test
    // changed.
    TwwIntl defaults(nullptr);
    defaults.CopyToGlobal();
    GlobalIntl->SetConnected(false);
  }
};

TEST_F(IntlTest, GlobalObjectCarriesTheDefaults) {
  // A fatal check, because the lines below dereference the pointer.
  ASSERT_NE(GlobalIntl, nullptr);
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "没有找到匹配的数据");
  EXPECT_EQ(GlobalIntl->LocateDialog()->MatchStartLabel, "&Partial Match at Beginning");
  EXPECT_EQ(GlobalIntl->Navigator()->Hints()->PriorPageHint, "Move backward %d records");
  EXPECT_EQ(GlobalIntl->RichEdit()->MenuLabels()->SelectallCaption, "Select A&ll");
  EXPECT_EQ(GlobalIntl->RichEdit()->ParagraphDialog()->HelpContext, 0);
  EXPECT_EQ(GlobalIntl->FilterDialog()->SummaryCaption, "");
  EXPECT_EQ(GlobalIntl->BtnOKCaption, "&OK");
  EXPECT_TRUE(GlobalIntl->OKCancelBitmapped);
  EXPECT_TRUE(GlobalIntl->ADO()->UseLocateWhenFindingValue);
  EXPECT_EQ(GlobalIntl->FilterMemoSize, 65536);
  EXPECT_EQ(GlobalIntl->DefaultEpochYear, 1950);
  EXPECT_EQ(GlobalIntl->GridPaintStyle(), gpsDynamicDeviceContext);
  EXPECT_FALSE(GlobalIntl->Connected());
}

// A form's instance as the program's windows store it: Connected last, so
// that it copies after every other value was read.
TEST_F(IntlTest, ConnectedFormInstanceCopiesIntoTheGlobalObject) {
  const String form =
      "object wwIntl1: TwwIntl\n"
      "  SearchDialog.StatusRecLabel = '记录号'\n"
      "  LocateDialog.BtnFirst = '第一条'\n"
      "  LocateDialog.BtnNext = '下一个'\n"
      "  LocateDialog.BtnCancel = '取消'\n"
      "  LocateDialog.BtnClose = '关闭'\n"
      "  UserMessages.LocateNoMatches = '没有匹配的数据'\n"
      "  UserMessages.PictureValidateError = '无效字符。字段:'\n"
      "  RichEdit.TabDialog.HelpContext = 7\n"
      "  OKCancelBitmapped = True\n"
      "  VersionInfo = '1.0'\n"
      "  IniFileName = 'Settings'\n"
      "  Connected = True\n"
      "end\n";
  std::unique_ptr<TComponent> intl(ReadComponentText(form));
  auto* local = dynamic_cast<TwwIntl*>(intl.get());
  ASSERT_NE(local, nullptr);
  // The form text says '1.0', yet the property still reads the built-in version: a stored value
  // does not replace it.
  EXPECT_EQ(local->VersionInfo(), "4000.0.2");
  EXPECT_EQ(GlobalIntl->SearchDialog()->StatusRecLabel, "记录号");
  EXPECT_EQ(GlobalIntl->LocateDialog()->BtnFirst, "第一条");
  EXPECT_EQ(GlobalIntl->LocateDialog()->BtnClose, "关闭");
  // This label is not in the form text, so the local instance still had its default and the copy
  // carried that over.
  EXPECT_EQ(GlobalIntl->LocateDialog()->MatchAnyLabel, "Partial Match &Anywhere");
  EXPECT_EQ(GlobalIntl->UserMessages()->LocateNoMatches, "没有匹配的数据");
  EXPECT_EQ(GlobalIntl->RichEdit()->TabDialog()->HelpContext, 7);
  // Stored as "Settings"; the extension is added on the way to the global object.
  EXPECT_EQ(GlobalIntl->IniFileName, "Settings.ini");
  // The copy leaves out the connected state itself, which belongs to the form's instance.
  EXPECT_FALSE(GlobalIntl->Connected());

  // Disconnecting leaves the global object as it is; the last to connect wins.
  local->SetConnected(false);
  EXPECT_EQ(GlobalIntl->LocateDialog()->BtnFirst, "第一条");
  TwwIntl other(nullptr);
  // Set before connecting, because it is the connecting that copies the values.
  other.LocateDialog()->BtnFirst = "首条";
  other.SetConnected(true);
  EXPECT_EQ(GlobalIntl->LocateDialog()->BtnFirst, "首条");
}

TEST_F(IntlTest, IniFileNameRuleAndStyleSettersOfConnectedInstances) {
  // Each pair is an instance's own name and what the global object gets. A missing extension is
  // added ("cfg/Pos" gives "cfg/Pos.ini"), an existing one is recognised in either case and kept,
  // and a name with nothing before the extension becomes empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Settings", "Settings.ini"}, {"Settings.ini", "Settings.ini"}, {"Settings.INI", "Settings.INI"},
      {"cfg/Pos", "cfg/Pos.ini"},  {".ini", ""},                   {"", ""}};
  for (const auto& [own, global] : cases) {
    TwwIntl intl(nullptr);
    intl.IniFileName = own;
    intl.CopyToGlobal();
    EXPECT_EQ(GlobalIntl->IniFileName, global) << own;
  }
  // On an instance that is not connected, the setter changes only that instance.
  TwwIntl loose(nullptr);
  loose.SetGridPaintStyle(gpsBitmapCanvas);
  EXPECT_EQ(GlobalIntl->GridPaintStyle(), gpsDynamicDeviceContext);
  TwwIntl connected(nullptr);
  connected.SetConnected(true);
  // Once connected, the style setters pass the new value on at once, without another copy.
  connected.SetGridPaintStyle(gpsBitmapCanvas);
  connected.SetCheckBoxInGridStyle(cbStyleXmark);
  EXPECT_EQ(GlobalIntl->GridPaintStyle(), gpsBitmapCanvas);
  EXPECT_EQ(GlobalIntl->CheckBoxInGridStyle(), cbStyleXmark);
  // Copying onto itself does nothing.
  GlobalIntl->IniFileName = "kept";
  // "kept" has no extension, so a copy that really ran would turn it into "kept.ini".
  GlobalIntl->CopyToGlobal();
  EXPECT_EQ(GlobalIntl->IniFileName, "kept");
}

TEST_F(IntlTest, DialogButtons) {
  auto form = std::make_unique<TForm>(nullptr);
  // The form owns the button, so the raw pointer is valid only while the form lives.
  TButton* ok = CreateDialogButton(form.get(), bkOK);
  EXPECT_NE(dynamic_cast<TBitBtn*>(ok), nullptr);
  EXPECT_EQ(ok->Caption(), "&OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_EQ(ok->Width(), 77);
  EXPECT_EQ(ok->Height(), 27);
  EXPECT_FALSE(ok->Visible());
  EXPECT_EQ(ok->Owner(), form.get());

  // The flag and caption are read when a button is created, so they must change before the next
  // call. Without the bitmap the button is a plain one, 24 high instead of 27.
  GlobalIntl->OKCancelBitmapped = false;
  GlobalIntl->BtnCancelCaption = "取消";
  TButton* cancel = CreateDialogButton(form.get(), bkCancel);
  EXPECT_EQ(dynamic_cast<TBitBtn*>(cancel), nullptr);
  EXPECT_EQ(cancel->Width(), 77);
  EXPECT_EQ(cancel->Height(), 24);
  EXPECT_EQ(cancel->Caption(), "取消");
  EXPECT_EQ(cancel->ModalResult(), mrCancel);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_EQ(CreateDialogButton(form.get(), bkHelp)->Caption(), "Help");
}

class TMaskHandler : public TObject {
 public:
  void Handle(TObject*, TField*, String& Msg, bool& DoDefault) {
    // Saved before Msg is overwritten, so that the test can tell the incoming text from the
    // replacement.
    Seen = Msg;
    DoDefault = Keep;
    Msg = "改过的";
  }
  String Seen;
  // False suppresses the exception; true lets it be raised with the changed message.
  bool Keep = false;
};

TEST_F(IntlTest, PictureMaskFailureRaisesUnlessTheHandlerTakesIt) {
  try {
    GlobalIntl->DoValidationErrorUsingMask(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, "输入的值无效。按 Esc 键可以放弃修改。");
  }
  TMaskHandler handler;
  GlobalIntl->OnValidationErrorUsingMask = TwwPictureValidationError(&handler, &TMaskHandler::Handle);
  // Keep is still false, so the handler clears DoDefault and nothing is thrown.
  EXPECT_NO_THROW(GlobalIntl->DoValidationErrorUsingMask(nullptr, nullptr));
  EXPECT_EQ(handler.Seen, "输入的值无效。按 Esc 键可以放弃修改。");
  handler.Keep = true;
  try {
    GlobalIntl->DoValidationErrorUsingMask(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message, "改过的");
  }
  // The event points at the local handler, so it is cleared before that object goes out of scope.
  GlobalIntl->OnValidationErrorUsingMask = {};
}

TEST_F(IntlTest, ControllerForgetsRemovedControls) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* controller = new TwwController(owner.get());
  auto* edit = new TComponent(owner.get());
  auto* other = new TComponent(owner.get());
  controller->ControlList()->Add(edit);
  controller->ControlList()->Add(other);
  // Asks edit to tell the controller when it is destroyed, which lets the list drop the entry
  // instead of keeping a dangling pointer.
  edit->FreeNotification(controller);
  delete edit;
  ASSERT_EQ(controller->ControlList()->Count(), 1);
  EXPECT_EQ(controller->ControlList()->Items(0), other);
  EXPECT_FALSE(controller->Frame()->Enabled());
}

}  // namespace
