/*
 * Runs the operator's login: showing the dialog loads the staff list and copies its current id
 * into the id field, and OK checks id or name with the password before loading the rights.
 * CheckPassword has to succeed first, because LoadUserRights looks the rights up with the id and
 * password kept from the matched Employee row. The dialog ends with mrOk only when both steps
 * succeed; otherwise a message is shown and it stays open.
 */
#include "ULoginListBaseForm.h"

#include <memory>

#include "UPublicFunc.h"
#include "db/JetSql.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TLoginListBaseForm,
  Field("imgTop", &Self::imgTop),
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("lbHint", &Self::lbHint),
  Field("etUserID", &Self::etUserID),
  Field("etUserPass", &Self::etUserPass),
  Field("frEmpList", &Self::frEmpList),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("frEmpListcbEMPDataChange", &Self::frEmpListcbEMPDataChange),
  Method("atOKExecute", &Self::atOKExecute))

TBitmap* LoginBannerBitmap() {
  // Built at the first call and kept from then on; callers share this one bitmap, so they must
  // copy it and neither free nor redraw it.
  static TBitmap* banner = [] {
    auto* b = new TBitmap();
    const int w = 380, h = 64;
    b->SetWidth(w);
    b->SetHeight(h);
    TCanvas* c = b->Canvas();
    // A vertical blend from deep blue to the frame's light blue.
    for (int y = 0; y < h; ++y) {
      // t runs from 0 in the top row to 255 in the bottom one (y = 63), taking the colour from
      // RGB(20, 60, 150) to RGB(170, 200, 240).
      const int t = y * 255 / (h - 1);
      c->Brush()->SetColor(static_cast<TColor>(RGB(20 + t * 150 / 255, 60 + t * 140 / 255, 150 + t * 90 / 255)));
      c->FillRect(Rect(0, y, w, y + 1));
    }
    c->Brush()->SetColor(static_cast<TColor>(RGB(255, 200, 40)));
    c->FillRect(Rect(0, h - 4, w, h));
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("宋体");
    c->Font()->SetSize(18);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(clWhite);
    c->TextOut(20, 6, "Harvo 快餐管理系统");
    c->Font()->SetSize(9);
    c->Font()->SetStyle(TFontStyles{});
    c->TextOut(22, 38, "收银前台 · 操作员登陆");
    return b;
  }();
  return banner;
}

void TLoginListBaseForm::FormCreate(TObject* Sender) {
  TDBEditBaseForm::FormCreate(Sender);
  if (imgTop && imgTop->Picture()->Graphic() == nullptr) imgTop->Picture()->Assign(LoginBannerBitmap());
}

void TLoginListBaseForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  frEmpList->SetConnection(FUIf.Connection);
  frEmpList->LoadEmployees(0);
  etUserID->SetText(frEmpList->EmpID());
}

void TLoginListBaseForm::frEmpListcbEMPDataChange(TObject* Sender) {
  frEmpList->cbEMPDataChange(Sender);
  etUserID->SetText(frEmpList->EmpID());
}

bool TLoginListBaseForm::CheckPassword() {
  auto q = OpenQuery(FUIf.Connection,
                     " Select EMPID,EMPName,Password from Employee where IsOP = 0 order by AutoSortID asc");
  // The typed texts are compared in memory, never put into a statement.
  const Variant keys = VarArrayOf({Variant(etUserID->Text()), Variant(etUserPass->Text())});
  // Ids go before names: a text that is one employee's id and another's name, both with this
  // password, logs in the id's owner.
  bool found = q->Locate("EMPID;Password", keys, TLocateOptions{loCaseInsensitive});
  if (!found) found = q->Locate("EMPName;Password", keys, TLocateOptions{loCaseInsensitive});
  if (found) {
    // The stored spelling is kept, since the match ignores case and the typed text may differ.
    FEMPID = q->FieldByName("EMPID")->AsString();
    FEMPName = q->FieldByName("EMPName")->AsString();
    FPassword = q->FieldByName("Password")->AsString();
    return true;
  }
  Application->MessageBox("用户名称和用户密码不匹配，\r\n不能进入系统！", "提示", MB_OK | MB_ICONWARNING);
  if (etUserPass->CanFocus()) etUserPass->SetFocus();
  return false;
}

bool TLoginListBaseForm::LoadUserRights() {
  TUserSysPower power;
  const bool found = LoadUserSysPower(FUIf, FEMPID, FPassword, power);
  // Set even when nothing was found, so that rights from an earlier attempt are replaced.
  SetUserSysPower(power);
  return found;
}

void TLoginListBaseForm::atOKExecute(TObject* /*Sender*/) {
  if (!CheckPassword()) return;
  if (LoadUserRights()) {
    SetModalResult(mrOk);
    return;
  }
  Application->MessageBox("当前用户没有分配权限，\r\n不能进入系统！", "提示", MB_OK | MB_ICONWARNING);
}
