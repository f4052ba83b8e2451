/*
 * Edits the handsets and the areas, which reach the database in different ways. The handset list
 * is a copy: LoadCtrls fills it from atSlaveStation, ticks change only the list, and btSaveClick
 * writes it back. The areas are edited in asFloorInfo itself, and FormClose posts a row still
 * being edited. FormCreate has to build the two state pictures before the list can show them.
 */
#include "UDeveSetForm.h"

#include <memory>

#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TDeveSetForm,
  Field("asFloorInfo", &Self::asFloorInfo),
  Field("dsFloorInfo", &Self::dsFloorInfo),
  Field("atSlaveStation", &Self::atSlaveStation),
  Field("ilCtrls", &Self::ilCtrls),
  Field("pgDevices", &Self::pgDevices),
  Field("tsCtrls", &Self::tsCtrls),
  Field("tsFloors", &Self::tsFloors),
  Field("lvCtrls", &Self::lvCtrls),
  Field("btSelectAll", &Self::btSelectAll),
  Field("btClearAll", &Self::btClearAll),
  Field("btSave", &Self::btSave),
  Field("dcgFloors", &Self::dcgFloors),
  Field("etFloorID", &Self::etFloorID),
  Field("etFloorName", &Self::etFloorName),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("atOKExecute", &Self::atOKExecute),
  Method("lvCtrlsChange", &Self::lvCtrlsChange),
  Method("btSelectAllClick", &Self::btSelectAllClick),
  Method("btClearAllClick", &Self::btClearAllClick),
  Method("btSaveClick", &Self::btSaveClick))

namespace {

// These are positions in ilCtrls, so they must match the order in which FormCreate adds the
// pictures.
const int kSelected = 0;
const int kNotSelected = 1;

// The two pictures of the handset list: a handset in use (a green box with a
// tick) and one out of use (an empty grey box).
void AddStateImage(TImageList* List, bool Selected) {
  std::unique_ptr<TBitmap> b(new TBitmap);
  b->SetSize(List->Width(), List->Height());
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, b->Width(), b->Height()));
  c->Pen()->SetColor(Selected ? TColor(0x008000) : clGray);
  c->Brush()->SetColor(Selected ? TColor(0xC0F0C0) : TColor(0xF0F0F0));
  c->Rectangle(TRect(2, 2, b->Width() - 2, b->Height() - 2));
  if (Selected) {
    c->Pen()->SetWidth(2);
    c->MoveTo(4, 8);
    c->LineTo(7, 11);
    c->LineTo(12, 4);
  }
  // White is the mask colour, so the margin around the box turns transparent and the list's
  // background shows through.
  List->AddMasked(b.get(), clWhite);
}

}  // namespace

void TDeveSetForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  // Pictures already in the list would push the new ones away from positions 0 and 1.
  ilCtrls->Clear();
  AddStateImage(ilCtrls, true);
  AddStateImage(ilCtrls, false);
}

void TDeveSetForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  // Both data sets need their connection before LoadCtrls and the Open below use them.
  asFloorInfo->SetConnection(FUIf.Connection);
  atSlaveStation->SetConnection(FUIf.Connection);
  pgDevices->SetActivePage(tsFloors);
  LoadCtrls();
  // Closing first makes the query run again, so a window shown a second time reads the areas
  // afresh.
  asFloorInfo->Close();
  asFloorInfo->Open();
}

void TDeveSetForm::LoadCtrls() {
  // Without this a second load would add every handset again. An item keeps only the name and the
  // tick, not the row's ADDID, so btSaveClick finds it by its position.
  lvCtrls->Items()->Clear();
  atSlaveStation->Open();
  for (atSlaveStation->First(); !atSlaveStation->Eof(); atSlaveStation->Next()) {
    const bool selected = atSlaveStation->FieldByName("IsSelect")->AsBoolean();
    TListItem* item = lvCtrls->Items()->Add();
    item->SetCaption(atSlaveStation->FieldByName("ADDNAME")->AsString());
    item->SetChecked(selected);
    item->SetImageIndex(selected ? kSelected : kNotSelected);
  }
  atSlaveStation->Close();
}

void TDeveSetForm::lvCtrlsChange(TObject*, TListItem* Item, TItemChange Change) {
  if (!Item || Change != ctState) return;
  const int image = Item->Checked() ? kSelected : kNotSelected;
  // A state change can also be a mere move of the selection; the item is touched only when its
  // tick and picture disagree.
  if (Item->ImageIndex() != image) Item->SetImageIndex(image);
}

// Sets tick and picture together for the whole list. The table stays as it was until btSaveClick
// runs.
void TDeveSetForm::CheckAll(bool Checked) {
  for (int i = 0; i < lvCtrls->Items()->Count(); ++i) {
    TListItem* item = lvCtrls->Items()->Item(i);
    item->SetChecked(Checked);
    item->SetImageIndex(Checked ? kSelected : kNotSelected);
  }
}

void TDeveSetForm::btSelectAllClick(TObject*) { CheckAll(true); }
void TDeveSetForm::btClearAllClick(TObject*) { CheckAll(false); }

void TDeveSetForm::btSaveClick(TObject*) {
  atSlaveStation->Open();
  const int count = lvCtrls->Items()->Count();
  for (atSlaveStation->First(); !atSlaveStation->Eof(); atSlaveStation->Next()) {
    // The item at the row's ADDID (counting from 1); rows beyond the list
    // stay as they are.
    const int at = atSlaveStation->FieldByName("ADDID")->AsInteger();
    // With 8 items, ADDID 3 takes the item at index 2, while ADDID 0 or 9 is passed over.
    if (at < 1 || at > count) continue;
    TListItem* item = lvCtrls->Items()->Item(at - 1);
    TField* name = atSlaveStation->FieldByName("ADDNAME");
    TField* selected = atSlaveStation->FieldByName("IsSelect");
    // A row whose name and tick both match the list is not written, so saving an unchanged list
    // posts nothing.
    if (name->AsString() == item->Caption() && selected->AsBoolean() == item->Checked()) continue;
    // The row must be in edit state before its fields are set, and Post writes it before the loop
    // moves on.
    atSlaveStation->Edit();
    name->SetAsString(item->Caption());
    selected->SetAsBoolean(item->Checked());
    atSlaveStation->Post();
  }
  Application->MessageBox("保存成功", "提示", MB_OK);
  atSlaveStation->Close();
}

// Looks the box up by its component name, so channel 3 is "cbChannel3". The result is null when no
// component has that name or it is not a TDBCheckBox.
TDBCheckBox* TDeveSetForm::ChannelBox(int n) const {
  return dynamic_cast<TDBCheckBox*>(FindComponent("cbChannel" + IntToStr(n)));
}

// The OK action of the base has nothing to do here.
void TDeveSetForm::atOKExecute(TObject*) {}

void TDeveSetForm::FormClose(TObject* Sender, TCloseAction& Action) {
  // An area changed last is written before the window goes.
  if (asFloorInfo->Active() && (asFloorInfo->State() == dsEdit || asFloorInfo->State() == dsInsert))
    asFloorInfo->Post();
  // The base step comes after the post; if Post throws, it is not reached.
  TBaseForm::FormClose(Sender, Action);
}
