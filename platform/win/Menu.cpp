// Menus as records behind HMENU handles: creation, items by command or by
// position, their state, text and owner data, and a window's menu bar and
// system menu. Drawing and tracking live in MenuTrack.cpp.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "win/MenuInternal.h"

namespace win {

namespace {

// Shared state behind the functions here: a call turns its HMENU into a MenuRec through `menus`,
// finds an item by command or position, and reads or edits it in place. `menus` owns the records
// through unique_ptr, so a MenuRec pointer survives a rehash but not DestroyMenu. `bars` and
// `systems` hold plain handles that may outlive their menu, so readers check them with
// MenuFromHandle first. Submenus are handles inside items as well, and DestroyMenu follows them.
struct MenuStore {
  std::unordered_map<HMENU, std::unique_ptr<MenuRec>> menus;
  std::unordered_map<HWND, HMENU> bars;     // window -> menu bar
  std::unordered_map<HWND, HMENU> systems;  // window -> changed copy of its system menu
  std::uintptr_t next = 0x10000;            // handles are never reused
};

MenuStore& Store() {
  static MenuStore s;
  return s;
}

HMENU NewMenu(bool popup) {
  auto rec = std::make_unique<MenuRec>();
  rec->handle = reinterpret_cast<HMENU>(Store().next);
  // The first menu gets 0x10000, the next 0x10004. Starting above 0xFFFF matters because
  // ItemFromFlags also stores a popup's handle as its item id, which therefore can't equal a
  // 16-bit command id.
  Store().next += 4;
  rec->popup = popup;
  HMENU h = rec->handle;
  Store().menus[h] = std::move(rec);
  return h;
}

// Finds an item by command (searching submenus too) or by position.
struct Found {
  // Null means not found; `index` counts within this menu, which may be a submenu of the one
  // searched.
  MenuRec* menu = nullptr;
  int index = -1;
  // The pointer is good until the item vector is next changed: an insert or erase can move the
  // records.
  MenuItemRec* item() const { return menu ? &menu->items[static_cast<std::size_t>(index)] : nullptr; }
};

// Depth-first in item order, so the first match wins, and an item inside a submenu is preferred to
// the id of the submenu's own entry. Separators are not skipped: one added with id 0 answers a
// search for 0.
Found FindByCommand(MenuRec* m, UINT id, int depth = 0) {
  // The depth limit ends the recursion when a menu contains itself, directly or through a submenu.
  // A stale submenu handle gives a null record and counts as no match.
  if (!m || depth > 32) return {};
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MenuItemRec& it = m->items[i];
    if (!it.sub && it.id == id) return {m, static_cast<int>(i)};
    if (it.sub) {
      Found f = FindByCommand(MenuFromHandle(it.sub), id, depth + 1);
      if (f.menu) return f;
      // A submenu may be addressed by its own id too.
      if (it.id == id) return {m, static_cast<int>(i)};
    }
  }
  return {};
}

// An unknown handle, a position past the end and an absent command all give an empty Found, so
// callers need just one test. By position the search stays in this menu; by command it may end in
// a submenu.
Found FindItem(HMENU menu, UINT item, bool byPosition) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return {};
  if (byPosition) {
    if (item >= m->items.size()) return {};
    return {m, static_cast<int>(item)};
  }
  return FindByCommand(m, item);
}

// Where a new item goes: before `position` (by command or position), or last.
int InsertIndex(MenuRec* m, HMENU menu, UINT position, bool byPosition, MenuRec** target) {
  *target = m;
  if (byPosition) {
    // A position of -1 arrives as 0xFFFFFFFF, which is past any real end, so it means append.
    if (position >= m->items.size()) return static_cast<int>(m->items.size());
    return static_cast<int>(position);
  }
  Found f = FindByCommand(m, position);
  // An unknown command also appends, to the menu the caller named, since `target` still points to
  // it.
  if (!f.menu) return static_cast<int>(m->items.size());
  (void)menu;
  *target = f.menu;
  return f.index;
}

// The item an old-style call (flags, id or submenu, text) describes.
MenuItemRec ItemFromFlags(UINT flags, UINT_PTR newItem, const char* text) {
  MenuItemRec it;
  // Type and state share one flags word in the old calls but are kept apart in the record; bits
  // outside both masks, such as MF_BYPOSITION, are dropped here.
  it.type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                     MFT_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(newItem);
    // A popup has no command of its own, so its id is the low 32 bits of its handle: submenu
    // 0x10004 can be found as item 0x10004.
    it.id = static_cast<UINT>(newItem);
  } else {
    it.id = static_cast<UINT>(newItem);
  }
  // `text` is a string only when no other flag claims it. Owner draw takes the pointer as item
  // data and is tested first, then a bitmap takes it as a handle; a separator ignores it.
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (!(flags & MF_SEPARATOR) && text) it.text = text;
  return it;
}

void Changed(MenuRec* m) {
  // A menu bar shows the change at the next DrawMenuBar; the class library
  // calls it. Nothing else caches the layout.
  (void)m;
}

// Copies the fields named in fMask and leaves the rest of the record as it was. The order counts:
// MIIM_TYPE sets type and content together, and the newer single-field masks after it override its
// result.
void ApplyInfo(MenuItemRec& it, const MENUITEMINFO* mii) {
  UINT mask = mii->fMask;
  if (mask & MIIM_TYPE) {
    it.type = mii->fType;
    if (mii->fType & MFT_BITMAP) {
      it.bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
      it.text.clear();
    } else if (!(mii->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
      it.text = mii->dwTypeData ? mii->dwTypeData : "";
    } else {
      // Separators and owner-drawn items have no text here; dwTypeData is not stored for them, and
      // owner data comes through MIIM_DATA instead.
      it.text.clear();
    }
  }
  // The bitmap bit stays as the item has it and the other type bits are replaced, because this
  // mask brings no bitmap with it.
  if (mask & MIIM_FTYPE) it.type = (it.type & MFT_BITMAP) | (mii->fType & ~MFT_BITMAP);
  if (mask & MIIM_STRING) it.text = mii->dwTypeData ? mii->dwTypeData : "";
  if (mask & MIIM_STATE) it.state = mii->fState;
  if (mask & MIIM_ID) it.id = mii->wID;
  if (mask & MIIM_SUBMENU) it.sub = mii->hSubMenu;
  if (mask & MIIM_CHECKMARKS) {
    it.checked = mii->hbmpChecked;
    it.unchecked = mii->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it.data = mii->dwItemData;
  if (mask & MIIM_BITMAP) it.bitmap = mii->hbmpItem;
}

// On entry `cch` is the buffer size including the terminator, on return the length without it. For
// "Open" and a size of 3, "Op" plus the terminator is written and cch becomes 2; with no buffer
// cch becomes 4, so a caller can ask for the length first.
void CopyText(const String& text, char* buffer, UINT* cch) {
  if (!buffer || *cch == 0) {
    *cch = static_cast<UINT>(text.size());
    return;
  }
  // The zero test above keeps `*cch - 1` from wrapping round to a huge unsigned count.
  std::size_t n = std::min<std::size_t>(text.size(), *cch - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  *cch = static_cast<UINT>(n);
}

HMENU BuildSystemMenu() {
  HMENU m = NewMenu(true);
  MenuFromHandle(m)->system = true;
  AppendMenu(m, MF_STRING, SC_RESTORE, "还原(&R)");
  AppendMenu(m, MF_STRING, SC_MOVE, "移动(&M)");
  AppendMenu(m, MF_STRING, SC_SIZE, "大小(&S)");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
  // Must follow the append of SC_CLOSE, as the default is looked up among existing items; FALSE
  // means by command.
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  return m;
}

}  // namespace

MenuRec* MenuFromHandle(HMENU menu) {
  if (!menu) return nullptr;
  auto it = Store().menus.find(menu);
  return it == Store().menus.end() ? nullptr : it->second.get();
}

HMENU WindowMenu(HWND hwnd) {
  auto it = Store().bars.find(hwnd);
  if (it == Store().bars.end()) return nullptr;
  // DestroyMenu clears the bar entry of barOwner alone. If one menu was attached to two windows,
  // the first window's entry goes stale when the menu dies and is dropped here.
  if (!MenuFromHandle(it->second)) {
    Store().bars.erase(it);
    return nullptr;
  }
  return it->second;
}

// An unknown menu is ignored. The previous bar's barOwner is not cleared here; SetMenu does that
// before it calls this.
void AttachWindowMenu(HWND hwnd, HMENU menu) {
  if (MenuRec* m = MenuFromHandle(menu)) {
    Store().bars[hwnd] = menu;
    m->barOwner = hwnd;
  }
}

// A window takes its current bar and its system menu with it, submenus included. A bar detached
// earlier with SetMenu is no longer found here and remains with the caller.
void MenuWindowDestroyed(HWND hwnd) {
  if (HMENU bar = WindowMenu(hwnd)) DestroyMenu(bar);
  Store().bars.erase(hwnd);
  auto s = Store().systems.find(hwnd);
  if (s != Store().systems.end()) {
    // The handle is read before the erase, which invalidates the iterator.
    HMENU m = s->second;
    Store().systems.erase(s);
    DestroyMenu(m);
  }
}

}  // namespace win

using namespace win;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return MenuFromHandle(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  auto it = Store().menus.find(menu);
  if (it == Store().menus.end()) return FALSE;
  // The record leaves the map before its submenus are visited. A menu that refers back to itself
  // is then no longer found, so the recursion ends with FALSE, and the local unique_ptr keeps the
  // items alive for the loop below.
  std::unique_ptr<MenuRec> rec = std::move(it->second);
  Store().menus.erase(it);
  if (rec->barOwner) {
    auto b = Store().bars.find(rec->barOwner);
    // barOwner may be out of date when the window has since been given another bar, so the entry
    // goes only if it still names this menu.
    if (b != Store().bars.end() && b->second == menu) Store().bars.erase(b);
  }
  for (MenuItemRec& item : rec->items)
    if (item.sub) DestroyMenu(item.sub);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, const char* text) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return FALSE;
  // Growing the vector can move the items, so don't hold a MenuItemRec reference across this call.
  m->items.push_back(ItemFromFlags(flags, newItem, text));
  Changed(m);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return FALSE;
  MenuRec* target = nullptr;
  // By command the reference item may sit in a submenu. The index then belongs to `target`, not to
  // `m`, and the insert must use the same menu.
  int at = InsertIndex(m, menu, position, (flags & MF_BYPOSITION) != 0, &target);
  target->items.insert(target->items.begin() + at, ItemFromFlags(flags, newItem, text));
  Changed(target);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text) {
  Found f = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!f.menu) return FALSE;
  MenuItemRec& it = *f.item();
  HMENU oldSub = it.sub;
  MenuItemRec fresh = ItemFromFlags(flags, newItem, text);
  // Owner data and check bitmaps survive the change, because the old-style call can't express
  // them; new data is taken only when MF_OWNERDRAW passes it in `text`.
  fresh.data = (flags & MF_OWNERDRAW) ? fresh.data : it.data;
  fresh.checked = it.checked;
  fresh.unchecked = it.unchecked;
  it = fresh;
  // A submenu replaced by something else is destroyed, as the system does.
  if (oldSub && oldSub != it.sub) DestroyMenu(oldSub);
  Changed(f.menu);
  return TRUE;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* mii) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m || !mii) return FALSE;
  // Fields not named in the mask keep the defaults of a new MenuItemRec.
  MenuItemRec it;
  ApplyInfo(it, mii);
  MenuRec* target = nullptr;
  int at = InsertIndex(m, menu, item, byPosition != 0, &target);
  target->items.insert(target->items.begin() + at, it);
  Changed(target);
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* mii) {
  Found f = FindItem(menu, item, byPosition != 0);
  if (!f.menu || !mii) return FALSE;
  ApplyInfo(*f.item(), mii);
  Changed(f.menu);
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* mii) {
  Found f = FindItem(menu, item, byPosition != 0);
  if (!f.menu || !mii) return FALSE;
  const MenuItemRec& it = *f.item();
  UINT mask = mii->fMask;
  // The older MIIM_TYPE and the newer MIIM_FTYPE both report the type; only the older one adds
  // content, handing back a bitmap handle in dwTypeData itself.
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) mii->fType = it.type;
  if (mask & MIIM_TYPE) {
    if (it.type & MFT_BITMAP) mii->dwTypeData = reinterpret_cast<char*>(it.bitmap);
    else if (!(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) CopyText(it.text, mii->dwTypeData, &mii->cch);
  }
  if (mask & MIIM_STRING) CopyText(it.text, mii->dwTypeData, &mii->cch);
  if (mask & MIIM_STATE) mii->fState = it.state;
  if (mask & MIIM_ID) mii->wID = it.id;
  if (mask & MIIM_SUBMENU) mii->hSubMenu = it.sub;
  if (mask & MIIM_CHECKMARKS) {
    mii->hbmpChecked = it.checked;
    mii->hbmpUnchecked = it.unchecked;
  }
  if (mask & MIIM_DATA) mii->dwItemData = it.data;
  if (mask & MIIM_BITMAP) mii->hbmpItem = it.bitmap;
  return TRUE;
}

// Takes the item out but leaves its submenu alive, so the caller can attach it elsewhere or must
// destroy it. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Found f = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!f.menu) return FALSE;
  f.menu->items.erase(f.menu->items.begin() + f.index);
  Changed(f.menu);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Found f = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!f.menu) return FALSE;
  // Read before the erase, after which the item is gone.
  HMENU sub = f.item()->sub;
  f.menu->items.erase(f.menu->items.begin() + f.index);
  if (sub) DestroyMenu(sub);
  Changed(f.menu);
  return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Found f = FindItem(menu, item, (enable & MF_BYPOSITION) != 0);
  if (!f.menu) return static_cast<UINT>(-1);
  MenuItemRec& it = *f.item();
  UINT old = it.state & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is zero, so passing neither bit enables the item. For a grayed item that call
  // returns MF_GRAYED, the state before the change; an unknown item gives -1.
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  Changed(f.menu);
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Found f = FindItem(menu, item, (check & MF_BYPOSITION) != 0);
  if (!f.menu) return static_cast<DWORD>(-1);
  MenuItemRec& it = *f.item();
  DWORD old = it.state & MF_CHECKED;
  // MF_UNCHECKED is zero, so a missing MF_CHECKED bit clears the mark.
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  Changed(f.menu);
  return old;
}

// Marks one item and clears the others in the range. With ids 10, 11 and 12 at positions 3, 4 and
// 5 and `check` 11, position 4 gets the mark and 3 and 5 lose theirs.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool byPos = (flags & MF_BYPOSITION) != 0;
  Found f = FindItem(menu, check, byPos);
  if (!f.menu) return FALSE;
  MenuRec* m = f.menu;
  // The range lies in the menu that holds the checked item.
  int lo = -1, hi = -1;
  if (byPos) {
    lo = static_cast<int>(first);
    hi = static_cast<int>(last);
  } else {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      // Entries with a submenu can't bound the range, since their id may be just a handle value.
      if (m->items[i].id == first && !m->items[i].sub) lo = static_cast<int>(i);
      if (m->items[i].id == last && !m->items[i].sub) hi = static_cast<int>(i);
    }
  }
  if (lo < 0 || hi < 0) return FALSE;
  if (lo > hi) std::swap(lo, hi);
  // A last position past the end is cut to the last item, so the loop stays within the vector.
  hi = std::min(hi, static_cast<int>(m->items.size()) - 1);
  for (int i = lo; i <= hi; ++i) {
    MenuItemRec& it = m->items[static_cast<std::size_t>(i)];
    if (i == f.index) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      // The radio type is left on, and only the mark goes.
      it.state &= ~MF_CHECKED;
    }
  }
  Changed(m);
  return TRUE;
}

BOOL HiliteMenuItem(HWND /*hwnd*/, HMENU menu, UINT item, UINT hilite) {
  Found f = FindItem(menu, item, (hilite & MF_BYPOSITION) != 0);
  if (!f.menu) return FALSE;
  MenuItemRec& it = *f.item();
  it.state = (it.state & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  MenuRec* m = MenuFromHandle(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// A submenu entry gives -1, the same as a bad position; use GetSubMenu to tell them apart.
UINT GetMenuItemID(HMENU menu, int pos) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItemRec& it = m->items[static_cast<std::size_t>(pos)];
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(pos)].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Found f = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!f.menu) return static_cast<UINT>(-1);
  const MenuItemRec& it = *f.item();
  // The radio bit is left out of the combined flags.
  UINT result = (it.type & ~MFT_RADIOCHECK) | it.state;
  if (it.sub) {
    MenuRec* sub = MenuFromHandle(it.sub);
    // For a submenu the item count goes above the low byte: three items and a grayed entry give
    // 0x300 | MF_POPUP | MF_GRAYED = 0x311. State bits above the low byte are dropped to make
    // room, and a submenu already destroyed counts as 0 items.
    result = ((sub ? static_cast<UINT>(sub->items.size()) : 0) << 8) | MF_POPUP | (result & 0xFF);
  }
  return result;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int maxCount, UINT flags) {
  Found f = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!f.menu) return 0;
  const String& text = f.item()->text;
  // Without a buffer the result is the full length, not counting the terminator.
  if (!buffer || maxCount <= 0) return static_cast<int>(text.size());
  UINT cch = static_cast<UINT>(maxCount);
  CopyText(text, buffer, &cch);
  return static_cast<int>(cch);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return FALSE;
  // Cleared before the lookup, so at most one default remains. A failed lookup therefore still
  // leaves the menu without a default, and item -1 asks for just that.
  for (MenuItemRec& it : m->items) it.state &= ~MFS_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  Found f = FindItem(menu, item, byPos != 0);
  // The search by command also enters submenus, but a default must be a direct item of this menu.
  if (!f.menu || f.menu != m) return FALSE;
  f.item()->state |= MFS_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT /*flags*/) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return static_cast<UINT>(-1);
  // Looks at direct items only and returns the first one marked.
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return byPos ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w->Child()) return FALSE;
  // Checked before the old bar is detached, so a bad handle leaves the window as it was.
  if (menu && !MenuFromHandle(menu)) return FALSE;
  if (HMENU old = WindowMenu(hwnd)) {
    // The old bar is detached, not destroyed, and clearing barOwner breaks its link to this
    // window. Setting the same menu again simply links it anew.
    if (MenuRec* m = MenuFromHandle(old)) m->barOwner = nullptr;
    Store().bars.erase(hwnd);
  }
  if (menu) AttachWindowMenu(hwnd, menu);
  // The bar changes the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w->Child()) return nullptr;
  return WindowMenu(hwnd);
}

BOOL DrawMenuBar(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !WindowMenu(hwnd)) return FALSE;
  // The bar may have grown or shrunk (it wraps): recompute the frame.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// The menu is built on the first request and kept, so later calls return the same handle with the
// caller's changes. Reverting destroys it and returns null; the next plain call builds a fresh
// one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return nullptr;
  auto it = Store().systems.find(hwnd);
  if (revert) {
    if (it != Store().systems.end()) {
      HMENU m = it->second;
      Store().systems.erase(it);
      DestroyMenu(m);
    }
    return nullptr;
  }
  // DestroyMenu doesn't touch `systems`, so an entry may name a dead menu; it is then rebuilt and
  // overwritten below.
  if (it != Store().systems.end() && MenuFromHandle(it->second)) return it->second;
  HMENU m = BuildSystemMenu();
  Store().systems[hwnd] = m;
  return m;
}

LONG GetMenuCheckMarkDimensions() {
  // Width in the low word, height in the high word: 15 by 15 gives 0x000F000F.
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}
