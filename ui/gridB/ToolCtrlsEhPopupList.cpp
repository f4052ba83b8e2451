// The dropped list's type-ahead and the images before its entries.
#include <algorithm>

#include "comctl/StdCtlCommon.h"
#include "gridB/DBGridEhEdit.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"

// Gives a drop-down list entries with pictures, entries read from an outside string list, and
// selection by typing. SetImages and SetExternalItems both choose the list style, and the outside
// list takes precedence: while it is set, images leave the style virtual. TypeAhead gathers typed
// characters in FSearchText and moves the selection, and DrawItem paints the picture and text when
// images are set.
void TPopupListboxEh::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  FImages = Value;
  // Owner-drawn entries make room for the images.
  if (!FExternalItems) SetStyle(Value ? lbOwnerDrawFixed : lbStandard);
  // The height only grows here: entries 13 high with images 16 high become 18, while entries
  // already 20 high stay so.
  if (Value) SetItemHeight(std::max(ItemHeight(), Value->Height() + 2));
  if (HandleAllocated()) RecreateWnd();
}

void TPopupListboxEh::SetExternalItems(TStrings* Value) {
  if (Value == FExternalItems) return;
  FExternalItems = Value;
  SetStyle(Value ? lbVirtualOwnerDraw : FImages ? lbOwnerDrawFixed : lbStandard);
  if (Value) SetCount(Value->Count());
}

void TPopupListboxEh::SupplyVirtualItem(TWinControl*, int Index, String& Data) {
  Data = FExternalItems && Index >= 0 && Index < FExternalItems->Count() ? FExternalItems->Strings(Index) : String();
}

bool TPopupListboxEh::TypeAhead(UINT Code) {
  if (Code == 8 || Code == 27) {
    FSearchText.clear();
    return false;
  }
  if (Code < 32) return false;
  const DWORD now = GetTickCount();
  // A pause of exactly 2000 ms still continues the text; a longer one starts a new search.
  if (now - SearchTick > 2000) FSearchText.clear();
  SearchTick = now;
  size_t chars = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): a two-byte
  // letter counts once.
  for (unsigned char c : FSearchText)
    if ((c & 0xC0) != 0x80) ++chars;
  // From 32 characters on, further ones are dropped, but the search still runs and the key counts
  // as handled.
  if (chars < 32) FSearchText += stdctl::Utf8Encode(Code);
  if (FExternalItems) {
    // The list keeps no texts of its own to search.
    for (int i = 0; i < Count(); ++i)
      if (AnsiStartsText(FSearchText, FExternalItems->Strings(i))) {
        // The first match in list order wins; without a match the selection stays where it was.
        SetItemIndex(i);
        break;
      }
  } else {
    SendMessage(Handle(), LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(FSearchText.c_str()));
  }
  return true;
}

void TPopupListboxEh::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (!FImages) {
    TCustomListBox::DrawItem(Index, Rect, State);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(Rect);
  int imageIndex = Index;
  if (OnGetItemImageIndex) OnGetItemImageIndex(Owner(), Index, imageIndex);
  // With images 16 wide the picture area spans 20 pixels and the text starts at offset 21.
  const TRect imageArea{Rect.left, Rect.top, Rect.left + FImages->Width() + 4, Rect.bottom};
  DrawListImage(c->Handle(), imageArea, FImages, State.Contains(odSelected), imageIndex);
  if (Index >= Count()) return;
  TRect text{Rect.left + FImages->Width() + 5, Rect.top, Rect.right, Rect.bottom};
  const String s = Items()->Strings(Index);
  DrawText(c->Handle(), s.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
