// Descriptions of the extra edit buttons of grid columns.
#include "gridB/EditButtonsEh.h"

#include "classes/TypInfo.h"

QUILLA_PUBLISHED(TEditButtonEh,
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("Hint", &Self::Hint, &Self::SetHint),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs).Default(1),
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(0),
  Property("Style", &Self::Style, &Self::SetStyle).Default(ebsDropDownEh),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(false),
  Property("Width", &Self::Width, &Self::SetWidth).Default(0),
  Property("OnClick", &Self::OnClick),
  Property("OnDown", &Self::OnDown))

QUILLA_PUBLISHED(TVisibleEditButtonEh,
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(32808),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

QUILLA_PUBLISHED(TEditButtonsEh)

void TEditButtonEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TEditButtonEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetEnabled(s->FEnabled);
  SetHint(s->FHint);
  SetNumGlyphs(s->FNumGlyphs);
  SetShortCut(s->FShortCut);
  SetStyle(s->FStyle);
  SetVisible(s->FVisible);
  SetWidth(s->FWidth);
  OnClick = s->OnClick;
  OnDown = s->OnDown;
}

void TEditButtonEh::ExecuteClick(TObject* Sender, bool& Handled) {
  if (OnClick) OnClick(Sender, Handled);
}

TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection) {
  FVisible = true;
  FShortCut = 32808;  // Alt+Down
}

void TEditButtonsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChangeNotify) OnChangeNotify(Item);
}
