/*
 * Two tools for combos that may show a stored value beyond what they list. The frames fill from a
 * query, then turn positions into ids and back, with FListed as the border between listed entries
 * and the extra one. The free functions do the same for a combo whose caller passes that border as
 * Listed.
 */
#include "UListFrames.h"

#include <memory>

#include "rtl/SysUtils.h"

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
  // Counted before an extra entry can exist, so FListed is also the position where SelectID will
  // put one.
  FListed = combo->Items()->Count();
  // Clear has already removed an extra entry; a flag left set would make SelectID delete a
  // position that is not there.
  FHasStored = false;
  SelectPosition(0);
}

void TNumberedListFrame::SelectPosition(int Index) {
  if (Index < 0 || Index >= FListed) return;
  Combo()->SetItemIndex(Index);
  FChosenID = Index + 1;
}

void TNumberedListFrame::SelectID(int ID, const String& Name) {
  TsuiComboBox* combo = Combo();
  // The earlier extra entry goes first, so there is never more than one and it sits at FListed.
  if (FHasStored) {
    combo->Items()->Delete(FListed);
    FHasStored = false;
  }
  if (ID >= 1 && ID <= FListed) {
    SelectPosition(ID - 1);
    return;
  }
  combo->Items()->Add(Name);
  FHasStored = true;
  FStoredID = ID;
  combo->SetItemIndex(FListed);
  FChosenID = ID;
}

int TNumberedListFrame::Count() { return FListed; }

void TNumberedListFrame::ComboChanged() {
  const int i = Combo()->ItemIndex();
  if (i >= 0 && i < FListed) FChosenID = i + 1;
  if (i == FListed && FHasStored) FChosenID = FStoredID;
}

void TMenuTypeListFrame::LoadMenuTypes() {
  Fill("select TypeName  from MenuType  Where TypeID>0 order by TypeID ");
}

void TMenuTypeListFrame::SelectType(int TypeID) {
  String name;
  // Only an id outside the list needs its name looked up. With 5 types listed, 3 passes an empty
  // name that SelectID ignores, while 0 or 9 is queried.
  if (TypeID < 1 || TypeID > Count()) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(Connection());
    q->SQL()->SetText("select TypeName from MenuType where TypeID = " + IntToStr(TypeID));
    q->Open();
    name = q->IsEmpty() ? IntToStr(TypeID) : q->FieldByName("TypeName")->AsString();
  }
  SelectID(TypeID, name);
}

void TMenuTypeListFrame::cbMenuTypeListChange(TObject*) { ComboChanged(); }

void TClientInfoListFrame::LoadClientTypes() {
  Fill("select ClientHHTypeName  from  ClientHHType  Where ClientHHTypeID>0 order by ClientHHTypeID ");
}

void TClientInfoListFrame::cbClientInfoListChange(TObject*) { ComboChanged(); }

int ShowStoredEntry(TCustomComboBox* Combo, int Listed, const String& Text) {
  // Deleting at Listed repeatedly works because later entries move up.
  TStrings* items = Combo->Items();
  while (items->Count() > Listed) items->Delete(Listed);
  int shown = -1;
  for (int i = 0; i < Listed && shown < 0; ++i)
    if (items->Strings(i) == Text) shown = i;
  if (shown < 0 && !Text.empty()) {
    items->Add(Text);
    shown = Listed;
  }
  Combo->SetItemIndex(shown);
  return shown;
}

void TStoredNumber::Show(TsuiNumberEdit* Edit, const Currency& Stored) {
  Edit->SetValue(Stored.ToDouble());
  FEdit = Edit;
  FStored = Stored;
  // Read back after SetValue, so Untouched compares text with text as the edit formats it, not
  // with the stored number.
  FShown = Edit->Text();
}

bool TStoredNumber::Untouched() const { return FEdit && FEdit->Text() == FShown; }

bool StoredEntrySelected(TCustomComboBox* Combo, int Listed) { return Combo->ItemIndex() >= Listed; }

int ShowStoredNumber(TCustomComboBox* Combo, int Listed, int Offset, int Stored, const String& ComSuffix) {
  const int position = Stored + Offset;
  String text;
  // With Listed 5 and Offset 1, stored 2 gives position 3, the fourth entry; stored 7 gives
  // position 8 and shows as COM7 plus the suffix; stored -2 gives position -1 and leaves the text
  // empty.
  if (position >= 0 && position < Listed)
    text = Combo->Items()->Strings(position);
  else if (Stored >= 1)
    text = "COM" + IntToStr(Stored) + ComSuffix;
  else if (position != -1)
    text = IntToStr(Stored);
  return ShowStoredEntry(Combo, Listed, text);
}

int ChosenNumber(TCustomComboBox* Combo, int Listed, int Offset, int Stored) {
  const int position = Combo->ItemIndex();
  // The inverse of ShowStoredNumber: with Offset 1, position 3 gives 2. Position -1 needs its own
  // test, as StoredEntrySelected is false for it.
  return position < 0 || StoredEntrySelected(Combo, Listed) ? Stored : position - Offset;
}
