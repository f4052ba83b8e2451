#include "UListFrames.h"

#include <memory>

QUILLA_PUBLISHED(TNumberedListFrame)

QUILLA_PUBLISHED(TMenuTypeListFrame,
  Field("cbMenuTypeList", &Self::cbMenuTypeList),
  Method("cbMenuTypeListChange", &Self::cbMenuTypeListChange))

QUILLA_PUBLISHED(TClientInfoListFrame,
  Field("cbClientInfoList", &Self::cbClientInfoList),
  Method("cbClientInfoListChange", &Self::cbClientInfoListChange))

void TNumberedListFrame::Fill(const String& Sql) {
  TsuiComboBox* combo = Combo();
  combo->Items()->Clear();
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  q->SQL()->SetText(Sql);
  q->Open();
  for (q->First(); !q->Eof(); q->Next()) combo->Items()->Add(q->Fields()->Fields(0)->AsString());
  q->Close();
  SelectPosition(0);
}

void TNumberedListFrame::SelectPosition(int Index) {
  TsuiComboBox* combo = Combo();
  if (Index < 0 || Index >= combo->Items()->Count()) return;
  combo->SetItemIndex(Index);
  FChosenID = Index + 1;
}

int TNumberedListFrame::Count() { return Combo()->Items()->Count(); }

void TNumberedListFrame::ComboChanged() {
  const int i = Combo()->ItemIndex();
  if (i >= 0) FChosenID = i + 1;
}

void TMenuTypeListFrame::LoadMenuTypes() {
  Fill("select TypeName  from MenuType  Where TypeID>0 order by TypeID ");
}

void TMenuTypeListFrame::cbMenuTypeListChange(TObject*) { ComboChanged(); }

void TClientInfoListFrame::LoadClientTypes() {
  Fill("select ClientHHTypeName  from  ClientHHType  Where ClientHHTypeID>0 order by ClientHHTypeID ");
}

void TClientInfoListFrame::cbClientInfoListChange(TObject*) { ComboChanged(); }
