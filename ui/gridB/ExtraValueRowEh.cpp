// The description of the special row of lookup lists and grid columns.
#include "gridB/ExtraValueRowEh.h"

#include "classes/TypInfo.h"
#include "vcl/Controls.h"

namespace {

// Color() and Font() report the owner's look while the row has none of its own, so these tests
// look at the own flags instead. Storing an inherited colour would send it through SetColor on
// loading and cut the link to the owner.
bool ColorStored(const TSpecRowEh* Row) { return Row->ColorIsOwn(); }
bool FontStored(const TSpecRowEh* Row) { return Row->FontIsOwn(); }
bool ValueStored(const TSpecRowEh* Row) { return !Row->Value().IsNull(); }

// Codes 1 to 31 separate cells; code 0, the space and bytes from 128 up remain cell text.
bool IsControlChar(char C) {
  const auto u = static_cast<unsigned char>(C);
  return u >= 1 && u <= 31;
}

}  // namespace

// The Default values repeat the field initialisers in the header. Change both together, or an
// unstored property loads with a different value.
QUILLA_PUBLISHED(TSpecRowEh,
  Property("CellsText", &Self::CellsText, &Self::SetCellsText),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&ColorStored),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&FontStored),
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(32814),
  Property("ShowIfNotInKeyList", &Self::ShowIfNotInKeyList, &Self::SetShowIfNotInKeyList).Default(true),
  Property("Value", &Self::Value, &Self::SetValue).Stored(&ValueStored),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(false))

TSpecRowEh::TSpecRowEh(TPersistent* Owner) : FOwner(Owner) {
  FFont = std::make_unique<TFont>();
  // Copied before OnChange is connected, so the initial copy leaves FFontIsOwn false.
  if (TFont* f = OwnerFont()) FFont->Assign(f);
  FFont->OnChange = TNotifyEvent(this, &TSpecRowEh::FontChanged);
  FCellStrings = std::make_unique<TStringList>();
  FValue = Null();
}

// Detaches the handler so the font cannot call FontChanged while this object is being torn down.
TSpecRowEh::~TSpecRowEh() { FFont->OnChange = TNotifyEvent(); }

TFont* TSpecRowEh::OwnerFont() const {
  auto* c = dynamic_cast<TControl*>(FOwner);
  return c ? c->Font() : nullptr;
}

void TSpecRowEh::NotifyRowChange() {
  if (FChangeHoldCount == 0 && OnChangeNotify) OnChangeNotify(this);
}

// With nested holds the last release notifies, even if nothing changed meanwhile. A surplus
// release leaves the count at zero but still notifies.
void TSpecRowEh::ReleaseChanges() {
  if (FChangeHoldCount > 0) --FChangeHoldCount;
  NotifyRowChange();
}

void TSpecRowEh::SetCellsText(const String& Value) {
  if (Value == FCellsText) return;
  FCellsText = Value;
  ParseCellsText(FCellStrings.get(), Value);
  NotifyRowChange();
}

String TSpecRowEh::CellTextAt(int Index) const {
  if (Index < 0 || Index >= FCellStrings->Count()) return String();
  return FCellStrings->Strings(Index);
}

TColor TSpecRowEh::Color() const {
  if (FColorIsOwn) return FColor;
  if (auto* c = dynamic_cast<TCustomControl*>(FOwner)) return c->Color();
  return FColor;
}

// The first call counts even if the colour stays the same: clWindow set on a new row makes the
// colour its own and notifies.
void TSpecRowEh::SetColor(TColor Value) {
  if (FColorIsOwn && Value == FColor) return;
  FColor = Value;
  FColorIsOwn = true;
  NotifyRowChange();
}

TFont* TSpecRowEh::Font() const {
  TFont* owner = OwnerFont();
  if (!FFontIsOwn && owner && owner != FFont.get()) {
    // Follow the owner's font quietly: this is not a change of our own.
    TNotifyEvent keep = FFont->OnChange;
    // With the handler connected, this copy would reach FontChanged, set FFontIsOwn and end the
    // link to the owner.
    FFont->OnChange = TNotifyEvent();
    FFont->Assign(owner);
    FFont->OnChange = keep;
  }
  return FFont.get();
}

// FFontIsOwn is not set here but in FontChanged, which the font's OnChange calls; direct edits of
// the font that Font() returns arrive there too.
void TSpecRowEh::SetFont(TFont* Value) {
  if (Value && Value != FFont.get()) FFont->Assign(Value);
}

void TSpecRowEh::FontChanged(TObject*) {
  FFontIsOwn = true;
  NotifyRowChange();
}

void TSpecRowEh::SetShowIfNotInKeyList(bool Value) {
  if (Value == FShowIfNotInKeyList) return;
  FShowIfNotInKeyList = Value;
  NotifyRowChange();
}

void TSpecRowEh::SetValue(const Variant& Value) {
  // Null is tested apart, so == compares just two non-Null values.
  if (Value.IsNull() ? FValue.IsNull() : (!FValue.IsNull() && Value == FValue)) return;
  FValue = Value;
  NotifyRowChange();
}

void TSpecRowEh::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  NotifyRowChange();
}

void TSpecRowEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSpecRowEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  HoldChanges();
  // The destructor releases the hold even if a setter throws.
  struct Release {
    TSpecRowEh* r;
    ~Release() { r->ReleaseChanges(); }
  } release{this};
  SetCellsText(s->CellsText());
  SetColor(s->Color());
  if (s->FontIsOwn()) SetFont(s->Font());
  SetShortCut(s->ShortCut());
  SetShowIfNotInKeyList(s->ShowIfNotInKeyList());
  SetValue(s->Value());
  SetVisible(s->Visible());
}

// Splits in one pass: a;"b;c" gives a and b;c, and a;;b gives a, an empty cell and b. A trailing
// ";" adds no cell, and empty text leaves the list empty.
void TSpecRowEh::ParseCellsText(TStrings* Strings, const String& Text) {
  Strings->BeginUpdate();
  struct End {
    TStrings* s;
    ~End() { s->EndUpdate(); }
  } end{Strings};
  Strings->Clear();
  const size_t n = Text.size();
  size_t i = 0;
  auto skipControls = [&] {
    while (i < n && IsControlChar(Text[i])) ++i;
  };
  skipControls();
  while (i < n) {
    String cell;
    if (Text[i] == '"') {
      // Two quotes inside stand for one; an unterminated quote runs to the end.
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          if (i + 1 < n && Text[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += Text[i++];
      }
    } else {
      // UTF-8 continuation bytes are never ";" nor control characters, so
      // stepping bytes keeps multi-byte characters whole.
      while (i < n && Text[i] != ';' && !IsControlChar(Text[i])) cell += Text[i++];
    }
    Strings->Add(cell);
    skipControls();
    // The ";" is optional here: a control character or a closing quote has already ended the cell,
    // so a, line break, b gives two cells.
    if (i < n && Text[i] == ';') {
      ++i;
      skipControls();
    }
  }
}
