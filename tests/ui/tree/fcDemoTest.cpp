// A window as the program's main and rights windows use the library: a
// status bar with the key help, the quick-input box, the operator and the
// message panel, and check-box trees of power groups and rights. Read from
// a form file, filled as the rights windows fill their trees, and saved as
// a PNG.
#include <gtest/gtest.h>

#include "classes/Streaming.h"
#include "tree/fcStatusBar.h"
#include "tree/fcTreeView.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"

namespace {

// Handles the messages waiting in the queue and returns, so that painting and focus changes are
// finished before the test looks at the result.
void Pump() { Application->ProcessMessages(); }

// The names in this text are a contract with the test, which finds tvGroups, tvRights, sbMain and
// plQuickInput by them. The status bar's items refer to plQuickInput and lpMsgBar by name too, so
// renaming either panel means changing its Component line as well.
const char* kDemoForm = R"(object DemoForm: TForm
  Left = 0
  Top = 0
  Width = 1032
  Height = 440
  Caption = '操作员权限'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Height = -12
  Font.Name = '宋体'
  object lbGroups: TLabel
    Left = 8
    Top = 8
    Width = 60
    Height = 12
    Caption = '权限组'
  end
  object lbRights: TLabel
    Left = 252
    Top = 8
    Width = 60
    Height = 12
    Caption = '操作权限'
  end
  object tvGroups: TfcTreeView
    Left = 8
    Top = 26
    Width = 236
    Height = 340
    Indent = 19
    TabOrder = 0
  end
  object tvRights: TfcTreeView
    Left = 252
    Top = 26
    Width = 300
    Height = 340
    Indent = 19
    TabOrder = 1
  end
  object plQuickInput: TPanel
    Left = 600
    Top = 26
    Width = 240
    Height = 22
    BevelOuter = bvNone
    TabOrder = 2
    object lbQuickInput: TLabel
      Left = 2
      Top = 4
      Width = 60
      Height = 12
      Caption = '挂单编号：'
    end
    object etQuickInput: TEdit
      Left = 64
      Top = 0
      Width = 120
      Height = 20
      Color = clYellow
      Font.Charset = GB2312_CHARSET
      Font.Height = -12
      Font.Name = '宋体'
      Font.Style = [fsBold]
      TabOrder = 0
    end
    object plDoQuickInput: TPanel
      Left = 188
      Top = 0
      Width = 44
      Height = 20
      Caption = '确定'
      TabOrder = 1
    end
  end
  object lpMsgBar: TPanel
    Left = 600
    Top = 60
    Width = 40
    Height = 20
    BevelOuter = bvNone
    Caption = '消息'
    Color = clInfoBk
    TabOrder = 3
  end
  object sbMain: TfcStatusBar
    Left = 0
    Top = 380
    Width = 1024
    Height = 26
    Panels = <
      item
        Font.Charset = GB2312_CHARSET
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel0'
        Text = 'F1-快速输入；F2-挂单；F3-增加消费；F6-订单结账；F7-打开钱箱'
        Width = '440'
      end
      item
        Component = plQuickInput
        Name = 'Panel1'
        Width = '250'
      end
      item
        Font.Charset = GB2312_CHARSET
        Font.Color = clRed
        Font.Height = -12
        Font.Name = '宋体'
        Font.Style = [fsBold]
        Name = 'Panel2'
        Width = '200'
      end
      item
        Component = lpMsgBar
        Name = 'Panel3'
        Width = '50'
      end>
  end
end
)";

// Two small pictures: a person for the groups, a folder for the rights.
TCustomImageList* MakeImages(TComponent* owner) {
  // The list belongs to the owner passed in and is freed with it; callers must not delete it.
  auto* list = new TCustomImageList(owner, 16, 16);
  for (int kind = 0; kind < 2; ++kind) {
    TBitmap bmp;
    bmp.SetWidth(16);
    bmp.SetHeight(16);
    TCanvas* c = bmp.Canvas();
    // Fuchsia is the mask colour given to AddMasked below: whatever keeps it becomes transparent,
    // so neither picture may be drawn in it.
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect{0, 0, 16, 16});
    c->Pen()->SetColor(clBlack);
    if (kind == 0) {
      c->Brush()->SetColor(static_cast<TColor>(RGB(60, 110, 200)));
      c->Ellipse(5, 1, 11, 7);
      c->RoundRect(2, 8, 14, 16, 4, 4);
    } else {
      c->Brush()->SetColor(static_cast<TColor>(RGB(240, 200, 80)));
      c->Rectangle(1, 3, 7, 6);
      c->Rectangle(1, 5, 15, 14);
    }
    // The order of the rounds fixes the image indexes: 0 is the person, 1 the folder.
    list->AddMasked(&bmp, clFuchsia);
  }
  return list;
}

struct Silver : TObject {
  void DrawText(TfcCustomTreeView* Tree, TfcTreeNode*, TRect R, TfcItemStates State, bool& Default) {
    // The sets are compared whole, so a node that is selected and nothing else is filled, while
    // one both selected and focused equals neither set and gets no fill here.
    if (State == TfcItemStates{fcisSelected} || State == TfcItemStates{fcisFocused}) {
      // 12632256 is 0xC0C0C0, that is 192 each of red, green and blue.
      Tree->Canvas()->Brush()->SetColor(static_cast<TColor>(12632256));
      Tree->Canvas()->FillRect(R);
    }
    // Leaves the text itself to the tree, which draws it over the fill.
    Default = true;
  }
};

TEST(TreeDemo, MainAndRightsWindowPng) {
  InitApplication();
  // The reader creates components from the class names in the form text, so these classes have to
  // be registered before ReadComponentText runs.
  RegisterClasses({classid(TPanel), classid(TEdit), classid(TLabel)});
  auto* form = new TForm(nullptr);
  ReadComponentText(kDemoForm, form);
  auto* groups = dynamic_cast<TfcTreeView*>(form->FindComponent("tvGroups"));
  auto* rights = dynamic_cast<TfcTreeView*>(form->FindComponent("tvRights"));
  auto* bar = dynamic_cast<TfcStatusBar*>(form->FindComponent("sbMain"));
  // A cast gives null for a missing name as well as for a wrong class, so this one check covers
  // both before the pointers are used.
  ASSERT_TRUE(groups && rights && bar);
  // Both trees keep a pointer to this local object in their handlers; it has to outlive them,
  // which holds because the form is deleted before the test returns.
  Silver silver;
  groups->OnDrawText = TfcTVDrawTextEvent(&silver, &Silver::DrawText);
  rights->OnDrawText = TfcTVDrawTextEvent(&silver, &Silver::DrawText);
  TCustomImageList* images = MakeImages(form);
  groups->SetImages(images);
  form->Show();

  TfcTreeNodes* g = groups->Items();
  g->BeginUpdate();
  g->Clear();
  TfcTreeNode* first = nullptr;
  for (const char* name : {"系统管理员", "店长", "收银员", "服务员"}) {
    TfcTreeNode* n = g->Add(nullptr, name);
    n->SetCheckboxType(2);
    n->SetChecked(false);
    n->SetDataString(name);
    n->SetImageIndex(0);
    n->SetSelectedIndex(0);
    if (!first) first = n;
  }
  g->EndUpdate();
  // These nodes are all top-level, so index 2 is the third name added.
  g->Items(2)->SetChecked(true);
  g->Items(2)->SetSelected(true);

  TfcTreeNodes* r = rights->Items();
  r->BeginUpdate();
  r->Clear();
  struct Group {
    const char* name;
    std::vector<const char*> rights;
  } tree[] = {{"前台营业", {"点菜", "外卖", "挂单/取单", "结账", "打开钱箱"}},
              {"后台管理", {"菜品设置", "员工管理", "会员管理", "权限设置"}},
              {"查询报表", {"营业日报", "营业月报", "交班"}}};
  // Runs on across the groups, so the check pattern and the codes do not start again with each
  // one.
  int k = 0;
  for (const Group& grp : tree) {
    TfcTreeNode* top = r->Add(nullptr, grp.name);
    top->SetCheckboxType(1);
    for (const char* name : grp.rights) {
      TfcTreeNode* c = r->AddChild(top, name);
      c->SetCheckboxType(1);
      // Leaves every third right unchecked: k is 2, 5, 8 and 11 for those, the first being the
      // third right of the first group.
      c->SetChecked(k++ % 3 != 2);
      // k has already been raised by the line above, so the codes run from R1 to R12.
      c->SetDataString2("R" + IntToStr(k));
    }
  }
  r->EndUpdate();
  rights->FullExpand();
  r->Items(0)->SetChecked(true);
  // The index counts groups and children together in tree order: 0 is the first group, so 4 is its
  // fourth right.
  r->Items(4)->SetSelected(true);

  bar->Panels()->GetItem(2)->SetText("操作员:张三");
  Pump();
  rights->SetFocus();
  Pump();
  // Three groups plus 5 + 4 + 3 rights.
  EXPECT_EQ(r->Count(), 15);
  EXPECT_TRUE(g->Items(2)->Checked());
  EXPECT_EQ(bar->Panels()->GetItem(1)->Component(), form->FindComponent("plQuickInput"));

  String path = String(QUILLA_TEST_TMP) + "/tree_demo.png";
  ASSERT_TRUE(SaveWindowPng(form->Handle(), path));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
  // The form text asks for a width of 1032, so a picture cut short fails here.
  EXPECT_GT(w, 1000);
  // Takes the trees, the bar and the image list with it, since the form owns them.
  delete form;
  Pump();
}

}  // namespace
