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

void Pump() { Application->ProcessMessages(); }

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
  object edQuick: TEdit
    Left = 600
    Top = 26
    Width = 100
    Height = 20
    TabOrder = 2
  end
  object pnMessage: TPanel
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
        Text = 'F1-外卖 F2-挂单 F3-取单 F4-结账 F7-钱箱 F9-打印 Del-删除'
        Width = '440'
      end
      item
        Component = edQuick
        Font.Charset = GB2312_CHARSET
        Font.Height = -12
        Font.Name = '宋体'
        Name = 'Panel1'
        Text = '速查码:'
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
        Component = pnMessage
        Name = 'Panel3'
        Width = '50'
      end>
  end
end
)";

struct Silver : TObject {
  void DrawText(TfcCustomTreeView* Tree, TfcTreeNode*, TRect R, TfcItemStates State, bool& Default) {
    if (State == TfcItemStates{fcisSelected} || State == TfcItemStates{fcisFocused}) {
      Tree->Canvas()->Brush()->SetColor(static_cast<TColor>(12632256));
      Tree->Canvas()->FillRect(R);
    }
    Default = true;
  }
};

TEST(TreeDemo, MainAndRightsWindowPng) {
  InitApplication();
  RegisterClasses({classid(TPanel), classid(TEdit), classid(TLabel)});
  auto* form = new TForm(nullptr);
  ReadComponentText(kDemoForm, form);
  auto* groups = dynamic_cast<TfcTreeView*>(form->FindComponent("tvGroups"));
  auto* rights = dynamic_cast<TfcTreeView*>(form->FindComponent("tvRights"));
  auto* bar = dynamic_cast<TfcStatusBar*>(form->FindComponent("sbMain"));
  ASSERT_TRUE(groups && rights && bar);
  Silver silver;
  groups->OnDrawText = TfcTVDrawTextEvent(&silver, &Silver::DrawText);
  rights->OnDrawText = TfcTVDrawTextEvent(&silver, &Silver::DrawText);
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
    if (!first) first = n;
  }
  g->EndUpdate();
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
  int k = 0;
  for (const Group& grp : tree) {
    TfcTreeNode* top = r->Add(nullptr, grp.name);
    top->SetCheckboxType(1);
    for (const char* name : grp.rights) {
      TfcTreeNode* c = r->AddChild(top, name);
      c->SetCheckboxType(1);
      c->SetChecked(k++ % 3 != 2);
      c->SetDataString2("R" + IntToStr(k));
    }
  }
  r->EndUpdate();
  rights->FullExpand();
  r->Items(0)->SetChecked(true);
  r->Items(4)->SetSelected(true);

  bar->Panels()->GetItem(2)->SetText("操作员:张三");
  Pump();
  rights->SetFocus();
  Pump();
  EXPECT_EQ(r->Count(), 15);
  EXPECT_TRUE(g->Items(2)->Checked());
  EXPECT_EQ(bar->Panels()->GetItem(1)->Component(), form->FindComponent("edQuick"));

  String path = String(QUILLA_TEST_TMP) + "/tree_demo.png";
  ASSERT_TRUE(SaveWindowPng(form->Handle(), path));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
  EXPECT_GT(w, 1000);
  delete form;
  Pump();
}

}  // namespace
