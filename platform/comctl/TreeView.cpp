// The tree-view window class. Items live in a linked hierarchy owned by the
// window; the rows on screen are the items whose ancestors are all expanded,
// kept in a list that is rebuilt when the shape of the tree changes, so that
// scrolling and hit testing are index arithmetic.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "CommCtrlInternal.h"
#include "TreeViewImageLists.h"
#include "comctl/ToolTipsApi.h"
#include "comctl/TreeViewApi.h"

namespace {

// Edit-control values the label editor uses.
constexpr DWORD kEsAutoHScroll = 0x0080;
constexpr UINT kEmSetSel = 0x00B1;

constexpr int kChildrenUnset = -2;  // no TVIF_CHILDREN given: the real children decide
constexpr int kStateSlot = 16;      // width of the state-image slot of check boxes
constexpr int kTextMax = 1024;

struct Item {
  Item* parent = nullptr;
  Item* first = nullptr;
  Item* last = nullptr;
  Item* next = nullptr;
  Item* prev = nullptr;
  String text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  int children = kChildrenUnset;
  UINT state = 0;
  LPARAM param = 0;
  int level = 0;
  int width = -1;  // measured label width, -1 until measured
  int row = -1;    // index in the rows at their last building
  // Being deleted (its branch is on its way out; no message reaches it),
  // and deleted (kept until the window's outermost message returns).
  bool dying = false;
  bool dead = false;
  // kItemLive while the item's memory is the item's. Freeing it writes
  // kItemFreed here (past where the allocator keeps its own links), so a
  // later look at an item freed too early fails CheckNotFreed instead of
  // reading on in what may be another object by then.
  std::uint32_t guard = kItemLive;

  static constexpr std::uint32_t kItemLive = 0x17E4117Eu;
  static constexpr std::uint32_t kItemFreed = 0xF4EEDF4Eu;
  static void operator delete(void* p, std::size_t size) {
    *static_cast<volatile std::uint32_t*>(&static_cast<Item*>(p)->guard) = kItemFreed;
    ::operator delete(p, size);
  }
};

// A held item is looked at only while its memory is its own: the window
// frees deleted items once no message of it is being handled, and whatever
// looks at one later is a fault that would read freed memory.
void CheckNotFreed(const Item* i) {
  if (i->guard == Item::kItemLive) return;
  std::fprintf(stderr, "tree view: item %p used after it was freed\n", static_cast<const void*>(i));
  std::abort();
}

// Whether an item was deleted (it may still be kept until the outermost
// message returns).
bool Dead(const Item* i) {
  CheckNotFreed(i);
  return i->dead;
}

HTREEITEM H(Item* i) { return reinterpret_cast<HTREEITEM>(i); }

// Every notification may reach a handler that deletes items or the window
// itself. No item (and not the window's state) is freed while any message
// of the window is still being handled: a deleted item is only marked and
// kept until the outermost message returns, so whatever an outer message
// holds stays readable, and each holder checks Alive after a notification.
struct Tree {
  HWND hwnd = nullptr;
  Item root;
  int busy = 0;                  // messages of the window being handled
  std::vector<Item*> graveyard;  // deleted items, freed when none is
  bool gone = false;             // the window went; freed when none is
  std::uint64_t shape = 0;       // counts links made and broken
  std::uint64_t rowsBuilt = 0;   // counts the buildings of the rows
  std::unordered_set<Item*> items;
  // Items lately found among the items, each in a slot chosen by its
  // address: painting and the messages a row's custom drawing sends name
  // the rows of a page, their parents and their siblings many times over,
  // and the set of all items is slow to search. A slot is cleared when its
  // item is freed, so each names one of the items.
  static constexpr size_t kKnownSlots = 256;
  std::array<const Item*, kKnownSlots> known{};
  std::uint64_t freed = 0;  // how many items were freed so far
  Item* caret = nullptr;
  Item* drop = nullptr;
  int top = 0;  // index of the first row shown
  int xPos = 0;
  int indent = 19;
  int itemHeight = 16;
  int textHeight = 13;
  int explicitHeight = 0;
  int maxWidth = 0;
  HIMAGELIST normal = nullptr;
  HIMAGELIST stateList = nullptr;
  COLORREF bk = CLR_NONE, fg = CLR_NONE, line = CLR_DEFAULT;
  HFONT font = nullptr;
  HWND tooltips = nullptr;
  bool ownTooltips = false;
  Item* hot = nullptr;  // the item under the pointer, for the tooltip
  HWND edit = nullptr;
  Item* editItem = nullptr;
  WNDPROC editProc = nullptr;
  bool focused = false;
  bool redraw = true;
  HBRUSH dots = nullptr;  // the dotted-line pattern, for dotsFg on dotsBk
  COLORREF dotsFg = 0, dotsBk = 0;
  HDC measureDC = nullptr;  // while painting: the DC labels are measured on
  bool rowsDirty = true;
  bool barsDirty = true;  // the scroll bars wait for the next paint or scroll
  std::vector<Item*> rows;
  // What the scroll bars were last told, to tell them only of changes.
  int barCount = -1, barPage = -1, barTop = -1, barWidth = -1, barClient = -1, barX = -1;
};

Tree* Get(HWND hwnd) { return reinterpret_cast<Tree*>(GetWindowLongPtr(hwnd, 0)); }

// Counts the window's messages being handled; when the outermost returns,
// the items deleted meanwhile (and the window's state, once it went) are
// freed.
class TBusy {
 public:
  explicit TBusy(Tree* t) : FTree(t) { ++t->busy; }
  ~TBusy() {
    if (--FTree->busy > 0) return;
    std::vector<Item*> dead;
    dead.swap(FTree->graveyard);
    for (Item* i : dead) delete i;
    if (FTree->gone) delete FTree;
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  Tree* FTree;
};


DWORD Style(Tree* t) { return static_cast<DWORD>(GetWindowLong(t->hwnd, GWL_STYLE)); }

const Item*& KnownSlot(Tree* t, const Item* i) {
  auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(i));
  return t->known[(a * 0x9E3779B97F4A7C15ull) >> 56];
}

// An item of the window that messages may name: not one being deleted.
bool Known(Tree* t, const Item* i) {
  if (!i) return false;
  const Item*& slot = KnownSlot(t, i);
  if (slot == i) return !i->dying;
  if (!t->items.count(const_cast<Item*>(i))) return false;
  slot = i;
  return !i->dying;
}

// Whether an item held across a notification is still in the tree.
bool Alive(const Item* i) { return i && !Dead(i) && !i->dying; }

Item* Valid(Tree* t, HTREEITEM h) {
  auto* i = reinterpret_cast<Item*>(h);
  return Known(t, i) ? i : nullptr;
}

bool HasKids(const Item* i) {
  if (i->children == kChildrenUnset) return i->first != nullptr;
  return i->children != 0;
}

bool Expanded(const Item* i) { return (i->state & TVIS_EXPANDED) != 0; }

// ---------------------------------------------------------------------------
// Rows and geometry

void BuildRows(Tree* t) {
  if (!t->rowsDirty) return;
  ++t->rowsBuilt;
  t->rows.clear();
  Item* i = t->root.first;
  while (i) {
    i->row = static_cast<int>(t->rows.size());
    t->rows.push_back(i);
    if (i->first && Expanded(i)) {
      i = i->first;
      continue;
    }
    while (i && !i->next) i = i->parent == &t->root ? nullptr : i->parent;
    if (i) i = i->next;
  }
  t->rowsDirty = false;
}

int RowOf(Tree* t, const Item* item) {
  BuildRows(t);
  // Walk up: an item is on a row only if all its ancestors are expanded.
  for (const Item* p = item->parent; p && p != &t->root; p = p->parent)
    if (!Expanded(p)) return -1;
  if (item->row >= 0 && item->row < static_cast<int>(t->rows.size()) && t->rows[static_cast<size_t>(item->row)] == item)
    return item->row;
  auto it = std::find(t->rows.begin(), t->rows.end(), item);
  return it == t->rows.end() ? -1 : static_cast<int>(it - t->rows.begin());
}

RECT Client(Tree* t) {
  RECT rc{};
  GetClientRect(t->hwnd, &rc);
  return rc;
}

int PageRows(Tree* t) {
  RECT rc = Client(t);
  return std::max(1, static_cast<int>((rc.bottom - rc.top) / t->itemHeight));
}

bool RootLines(Tree* t) {
  DWORD s = Style(t);
  return (s & TVS_LINESATROOT) && (s & (TVS_HASLINES | TVS_HASBUTTONS));
}

bool HasStateSlot(Tree* t) { return t->stateList || (Style(t) & TVS_CHECKBOXES); }

struct Geometry {
  int buttonX = 0;  // centre of the item's own button column, or -1
  int stateX = 0, stateW = 0;
  int imageX = 0, imageW = 0;
  int labelX = 0;
};

int ImageOf(Tree* t, Item* i, bool selected);

Geometry Layout(Tree* t, Item* i) {
  Geometry g;
  int cols = i->level + (RootLines(t) ? 1 : 0);
  int x = -t->xPos;
  g.buttonX = cols > 0 ? x + (cols - 1) * t->indent + t->indent / 2 : -1;
  x += cols * t->indent;
  g.stateX = x;
  if (HasStateSlot(t)) {
    int cx = kStateSlot, cy = 0;
    if (t->stateList) comctl_images::Size(t->stateList, &cx, &cy);
    g.stateW = cx;
  }
  x += g.stateW;
  g.imageX = x;
  if (t->normal && ImageOf(t, i, false) != I_IMAGENONE) {
    int cx = 0, cy = 0;
    comctl_images::Size(t->normal, &cx, &cy);
    g.imageW = cx + 2;
  }
  x += g.imageW;
  g.labelX = x;
  return g;
}

HFONT Font(Tree* t) { return t->font ? t->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void UpdateItemHeight(Tree* t) {
  if (t->explicitHeight > 0) {
    t->itemHeight = t->explicitHeight;
    return;
  }
  HDC dc = GetDC(t->hwnd);
  HGDIOBJ old = SelectObject(dc, Font(t));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(t->hwnd, dc);
  t->textHeight = tm.tmHeight;
  int h = std::max<int>(tm.tmHeight + 3, 16);
  int cx = 0, cy = 0;
  if (comctl_images::Size(t->normal, &cx, &cy)) h = std::max(h, cy);
  if (comctl_images::Size(t->stateList, &cx, &cy)) h = std::max(h, cy);
  if (!(Style(t) & TVS_NONEVENHEIGHT) && (h & 1)) ++h;
  t->itemHeight = h;
}

// ---------------------------------------------------------------------------
// Notifications

void FillItem(Item* i, TVITEM* out, UINT mask) {
  out->mask = mask;
  out->hItem = H(i);
  if (!i) return;
  out->state = i->state;
  out->stateMask = 0xFFFF;
  out->lParam = i->param;
  out->iImage = i->image;
  out->iSelectedImage = i->selectedImage;
  out->cChildren = HasKids(i) ? 1 : 0;
}

LRESULT NotifyTree(Tree* t, UINT code, UINT action, Item* oldItem, Item* newItem, POINT pt = POINT{}) {
  // A deleted item's value names what its owner freed: it is told of no more.
  if (oldItem && Dead(oldItem)) oldItem = nullptr;
  if (newItem && Dead(newItem)) newItem = nullptr;
  NMTREEVIEW nm;
  nm.action = action;
  FillItem(oldItem, &nm.itemOld, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  FillItem(newItem, &nm.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  nm.ptDrag = pt;
  return SendNotify(t->hwnd, code, &nm.hdr);
}

String TextOf(Tree* t, Item* i) {
  if (!i->textCallback) return i->text;
  if (Dead(i)) return String();
  NMTVDISPINFO di;
  char buffer[kTextMax] = {};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = H(i);
  di.item.state = i->state;
  di.item.lParam = i->param;
  di.item.pszText = buffer;
  di.item.cchTextMax = kTextMax;
  SendNotify(t->hwnd, TVN_GETDISPINFO, &di.hdr);
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return String();
  String s(di.item.pszText);
  if (di.item.mask & TVIF_DI_SETITEM) {
    i->text = s;
    i->textCallback = false;
  }
  return s;
}

int ImageOf(Tree* t, Item* i, bool selected) {
  int v = selected ? i->selectedImage : i->image;
  if (v != I_IMAGECALLBACK) return v;
  if (Dead(i)) return I_IMAGENONE;
  NMTVDISPINFO di;
  di.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  di.item.hItem = H(i);
  di.item.state = i->state;
  di.item.lParam = i->param;
  SendNotify(t->hwnd, TVN_GETDISPINFO, &di.hdr);
  int r = selected ? di.item.iSelectedImage : di.item.iImage;
  if (di.item.mask & TVIF_DI_SETITEM) (selected ? i->selectedImage : i->image) = r;
  return r;
}

// ---------------------------------------------------------------------------
// Scrolling

void Invalidate(Tree* t) {
  if (t->redraw) InvalidateRect(t->hwnd, nullptr, TRUE);
}

void UpdateScrollBars(Tree* t) {
  if (!t->redraw) return;
  t->barsDirty = false;
  BuildRows(t);
  DWORD s = Style(t);
  int count = static_cast<int>(t->rows.size());
  int page = PageRows(t);
  t->top = std::clamp(t->top, 0, std::max(0, count - page));
  RECT rc = Client(t);
  if (!(s & TVS_NOSCROLL) && (count != t->barCount || page != t->barPage || t->top != t->barTop)) {
    t->barCount = count;
    t->barPage = page;
    t->barTop = t->top;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, count - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = t->top;
    SetScrollInfo(t->hwnd, SB_VERT, &si, TRUE);
  }
  rc = Client(t);
  if (!(s & (TVS_NOSCROLL | TVS_NOHSCROLL)) &&
      (t->maxWidth != t->barWidth || rc.right - rc.left != t->barClient || t->xPos != t->barX)) {
    t->barWidth = t->maxWidth;
    t->barClient = rc.right - rc.left;
    {
      SCROLLINFO h;
      h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      h.nMax = std::max(0, t->maxWidth - 1);
      h.nPage = static_cast<UINT>(std::max<LONG>(1, rc.right - rc.left));
      h.nPos = t->xPos;
      SetScrollInfo(t->hwnd, SB_HORZ, &h, TRUE);
      t->xPos = GetScrollPos(t->hwnd, SB_HORZ);
      t->barX = t->xPos;
    }
  }
}

// The shape of the tree changed: rows and scroll bars are brought up to
// date when next needed (painting, scrolling), so that adding many items
// costs no more than adding them with redrawing off.
void Changed(Tree* t) {
  t->rowsDirty = true;
  t->barsDirty = true;
  Invalidate(t);
}

void SyncBars(Tree* t) {
  if (t->barsDirty) UpdateScrollBars(t);
}

void ScrollTo(Tree* t, int top) {
  SyncBars(t);
  BuildRows(t);
  int count = static_cast<int>(t->rows.size());
  top = std::clamp(top, 0, std::max(0, count - PageRows(t)));
  if (top == t->top) return;
  t->top = top;
  if (t->redraw) {
    SetScrollPos(t->hwnd, SB_VERT, top, TRUE);
    t->barTop = top;
  }
  Invalidate(t);
}

void EnsureVisible(Tree* t, Item* i) {
  bool opened = false;
  for (Item* p = i->parent; p && p != &t->root; p = p->parent)
    if (!Expanded(p)) {
      p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
      opened = true;
    }
  if (opened) Changed(t);
  int row = RowOf(t, i);
  if (row < 0) return;
  int page = PageRows(t);
  if (row < t->top) ScrollTo(t, row);
  else if (row >= t->top + page) ScrollTo(t, row - page + 1);
}

// ---------------------------------------------------------------------------
// Selection and expansion

void InvalidateItem(Tree* t, Item* i) {
  if (!i || !t->redraw) return;
  int row = RowOf(t, i);
  if (row < 0) return;
  RECT rc = Client(t);
  rc.top = (row - t->top) * t->itemHeight;
  rc.bottom = rc.top + t->itemHeight;
  InvalidateRect(t->hwnd, &rc, TRUE);
}

bool IsAncestor(const Item* a, const Item* i);
bool Expand(Tree* t, Item* i, UINT code);

// Moves the caret; the parent may refuse with TRUE to TVN_SELCHANGING.
bool Select(Tree* t, Item* i, UINT action) {
  if (i == t->caret) {
    if (i) EnsureVisible(t, i);
    return true;
  }
  Item* old = t->caret;
  if (NotifyTree(t, TVN_SELCHANGING, action, old, i)) return false;
  if (old && !Alive(old)) old = nullptr;  // deleted by the handler
  if (i && !Alive(i)) return false;
  if (old) {
    old->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    InvalidateItem(t, old);
  }
  t->caret = i;
  if (i) {
    i->state |= TVIS_SELECTED | TVIS_FOCUSED;
    EnsureVisible(t, i);
    InvalidateItem(t, i);
  }
  NotifyTree(t, TVN_SELCHANGED, action, old, i);
  // One open branch at a time: the new item opens, the old one's branch shuts.
  if ((Style(t) & TVS_SINGLEEXPAND) && action != TVC_UNKNOWN && Alive(i)) {
    for (Item* o = old; o && o != &t->root && Alive(o);) {
      Item* up = o->parent;
      if (o != i && !IsAncestor(o, i) && Expanded(o)) Expand(t, o, TVE_COLLAPSE);
      if (!Alive(i)) return true;
      o = up;
    }
    if (t->caret == i) Expand(t, i, TVE_EXPAND);
  }
  return true;
}

bool IsAncestor(const Item* a, const Item* i) {
  for (const Item* p = i ? i->parent : nullptr; p; p = p->parent)
    if (p == a) return true;
  return false;
}

bool Expand(Tree* t, Item* i, UINT code) {
  if (!i) return false;
  UINT action = code & 0x3;
  bool open = Expanded(i);
  if (action == TVE_TOGGLE) action = open ? TVE_COLLAPSE : TVE_EXPAND;
  if (action != TVE_EXPAND && action != TVE_COLLAPSE) return false;
  if (!HasKids(i)) return false;
  if ((action == TVE_EXPAND) == open) {
    if (action == TVE_COLLAPSE && (code & TVE_COLLAPSERESET)) i->state &= ~TVIS_EXPANDEDONCE;
    return true;
  }
  if (NotifyTree(t, TVN_ITEMEXPANDING, action, nullptr, i)) return false;
  if (!Alive(i)) return false;
  if (action == TVE_EXPAND) {
    i->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    i->state &= ~TVIS_EXPANDED;
    if (code & TVE_COLLAPSERESET) i->state &= ~TVIS_EXPANDEDONCE;
  }
  Changed(t);
  NotifyTree(t, TVN_ITEMEXPANDED, action, nullptr, i);
  if (!Alive(i)) return false;
  // A caret hidden inside a collapsed branch moves to the branch.
  if (action == TVE_COLLAPSE && t->caret && IsAncestor(i, t->caret)) Select(t, i, TVC_UNKNOWN);
  return Alive(i);
}

// The item and every branch under it that opens, in pre-order. Trees nest
// to any depth, so the walk follows the links instead of recursing. A
// handler that deletes the item or the one being opened ends the walk.
void ExpandAll(Tree* t, Item* top) {
  if (!Expand(t, top, TVE_EXPAND) || !Alive(top)) return;
  Item* i = top->first;
  while (i) {
    const bool opened = Expand(t, i, TVE_EXPAND);
    if (!Alive(top) || !Alive(i)) return;
    if (opened && i->first) {
      i = i->first;
      continue;
    }
    while (i != top && !i->next) i = i->parent;
    i = i == top ? nullptr : i->next;
  }
}

// State image index 1 = unchecked, 2 = checked: a check-box toggle.
void ToggleCheck(Tree* t, Item* i) {
  if (!i || !(Style(t) & TVS_CHECKBOXES)) return;
  UINT idx = (i->state & TVIS_STATEIMAGEMASK) >> 12;
  UINT next = idx == 2 ? 1 : 2;
  i->state = (i->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next);
  InvalidateItem(t, i);
}

// ---------------------------------------------------------------------------
// Items

void ApplyItem(Tree* t, Item* i, const TVITEM& it) {
  if (it.mask & TVIF_TEXT) {
    i->textCallback = it.pszText == LPSTR_TEXTCALLBACK;
    i->text = (!i->textCallback && it.pszText) ? String(it.pszText) : String();
    i->width = -1;
  }
  if (it.mask & TVIF_IMAGE) i->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) i->selectedImage = it.iSelectedImage;
  if (it.mask & TVIF_PARAM) i->param = it.lParam;
  if (it.mask & TVIF_CHILDREN) i->children = it.cChildren;
  if (it.mask & TVIF_STATE) {
    // Selection and focus follow the caret; the rest is the caller's.
    UINT mask = it.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);
    bool wasOpen = Expanded(i);
    i->state = (i->state & ~mask) | (it.state & mask);
    if (Expanded(i) != wasOpen) t->rowsDirty = true;
    if ((it.stateMask & TVIS_SELECTED) && (it.state & TVIS_SELECTED) && t->caret != i) Select(t, i, TVC_UNKNOWN);
    if (!Alive(i)) return;
    if ((it.stateMask & TVIS_DROPHILITED)) t->drop = (it.state & TVIS_DROPHILITED) ? i : (t->drop == i ? nullptr : t->drop);
  }
}

int CompareText(const String& a, const String& b) {
  return strcasecmp(a.c_str(), b.c_str());
}

Item* Insert(Tree* t, const TVINSERTSTRUCT* is) {
  Item* parent = &t->root;
  if (is->hParent && is->hParent != TVI_ROOT) {
    parent = Valid(t, is->hParent);
    if (!parent) return nullptr;
  }
  auto* i = new Item;
  i->parent = parent;
  i->level = parent == &t->root ? 0 : parent->level + 1;
  t->items.insert(i);
  ApplyItem(t, i, is->item);
  i->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
  Item* after = nullptr;  // nullptr: at the front
  HTREEITEM where = is->hInsertAfter;
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (where == TVI_SORT) {
    // The texts are asked for: a handler may change the tree meanwhile.
    const std::uint64_t shape = t->shape;
    String key = TextOf(t, i);
    after = nullptr;
    for (Item* c = parent->first; c && t->shape == shape && CompareText(TextOf(t, c), key) <= 0; c = c->next)
      after = c;
    if (parent != &t->root && !Alive(parent)) {
      t->items.erase(i);
      if (const Item*& slot = KnownSlot(t, i); slot == i) slot = nullptr;
      if (t->drop == i) t->drop = nullptr;
      delete i;
      return nullptr;
    }
    if (t->shape != shape) after = parent->last;
  } else {
    Item* sibling = where && where != TVI_LAST ? Valid(t, where) : nullptr;
    after = sibling && sibling->parent == parent ? sibling : parent->last;
  }
  i->prev = after;
  i->next = after ? after->next : parent->first;
  if (i->prev) i->prev->next = i;
  else parent->first = i;
  if (i->next) i->next->prev = i;
  else parent->last = i;
  ++t->shape;
  Changed(t);
  return i;
}

void Unlink(Tree* t, Item* i) {
  ++t->shape;
  Item* p = i->parent;
  if (i->prev) i->prev->next = i->next;
  else p->first = i->next;
  if (i->next) i->next->prev = i->prev;
  else p->last = i->prev;
  i->prev = i->next = nullptr;
}

void FreeOne(Tree* t, Item* i, bool notify);

// Marks an item and every item under it as being deleted: no message
// reaches them any more, so a handler told of one of them cannot delete
// the branch a second time while it is freed.
void MarkDying(Item* top) {
  Item* i = top;
  for (;;) {
    i->dying = true;
    if (i->first) {
      i = i->first;
      continue;
    }
    while (i != top && !i->next) i = i->parent;
    if (i == top) return;
    i = i->next;
  }
}

// Frees an item (taken out of the tree) and its children, children first,
// telling the parent of each. The walk goes down and back up the links, so
// any depth is freed without recursion.
void Free(Tree* t, Item* top, bool notify) {
  MarkDying(top);
  t->rowsDirty = true;  // the rows may name the items freed below
  Item* i = top;
  for (;;) {
    if (Item* c = i->first) {
      Unlink(t, c);
      i = c;
      continue;
    }
    Item* parent = i->parent;
    bool last = i == top;
    FreeOne(t, i, notify);
    if (last) return;
    i = parent;
  }
}

void FreeOne(Tree* t, Item* i, bool notify) {
  if (notify) NotifyTree(t, TVN_DELETEITEM, 0, i, nullptr);
  if (t->caret == i) t->caret = nullptr;
  if (t->drop == i) t->drop = nullptr;
  if (t->editItem == i) t->editItem = nullptr;
  if (t->hot == i) t->hot = nullptr;
  if (const Item*& slot = KnownSlot(t, i); slot == i) slot = nullptr;
  ++t->freed;
  t->items.erase(i);
  i->dead = true;
  if (t->busy > 0) t->graveyard.push_back(i);
  else delete i;
}

void EndEdit(Tree* t, bool cancel);

bool Delete(Tree* t, HTREEITEM h) {
  if (!h || h == TVI_ROOT) {
    if (t->edit) EndEdit(t, true);
    while (Item* c = t->root.first) {
      Unlink(t, c);
      Free(t, c, true);
    }
    t->caret = t->drop = nullptr;
    t->top = 0;
    t->xPos = 0;
    t->maxWidth = 0;
    Changed(t);
    return true;
  }
  Item* i = Valid(t, h);
  if (!i) {
    // An item whose branch is being freed already: its owner lets it go,
    // and is told no more about it.
    auto* going = reinterpret_cast<Item*>(h);
    if (!t->items.count(going)) return false;
    going->param = 0;
    return true;
  }
  if (t->edit && t->editItem && (t->editItem == i || IsAncestor(i, t->editItem))) {
    EndEdit(t, true);
    if (!Alive(i)) return true;  // deleted by the handler of the edit's end
  }
  bool hadCaret = t->caret && (t->caret == i || IsAncestor(i, t->caret));
  Item* successor = i->next ? i->next : i->prev ? i->prev : (i->parent != &t->root ? i->parent : nullptr);
  if (hadCaret) {
    // The caret leaves with the item; the next sibling (or the previous,
    // or the parent) takes it.
    Item* old = t->caret;
    old->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    t->caret = nullptr;
  }
  Item* parent = i->parent;
  Unlink(t, i);
  Free(t, i, true);
  if (parent != &t->root && !parent->first) parent->state &= ~TVIS_EXPANDED;
  Changed(t);
  if (hadCaret && Alive(successor) && !t->caret) Select(t, successor, TVC_UNKNOWN);
  return true;
}

Item* NextRow(Tree* t, Item* i, int delta) {
  int row = RowOf(t, i);
  if (row < 0) return nullptr;
  int r = row + delta;
  if (r < 0 || r >= static_cast<int>(t->rows.size())) return nullptr;
  return t->rows[r];
}

// Only the questions about rows build the rows: walking the items after
// each change of a large tree (deleting, moving, expanding) stays linear.
HTREEITEM GetNext(Tree* t, UINT code, HTREEITEM h) {
  Item* i = Valid(t, h);
  switch (code) {
    case TVGN_ROOT: return H(t->root.first);
    case TVGN_CARET: return H(t->caret);
    case TVGN_DROPHILITE: return H(t->drop);
    case TVGN_FIRSTVISIBLE:
      BuildRows(t);
      return t->rows.empty() ? nullptr : H(t->rows[std::min<size_t>(t->top, t->rows.size() - 1)]);
    case TVGN_LASTVISIBLE:
      BuildRows(t);
      return t->rows.empty() ? nullptr : H(t->rows.back());
    default: break;
  }
  if (!i) return code == TVGN_CHILD && (!h || h == TVI_ROOT) ? H(t->root.first) : nullptr;
  switch (code) {
    case TVGN_NEXT: return H(i->next);
    case TVGN_PREVIOUS: return H(i->prev);
    case TVGN_PARENT: return i->parent == &t->root ? nullptr : H(i->parent);
    case TVGN_CHILD: return H(i->first);
    case TVGN_NEXTVISIBLE: return H(NextRow(t, i, 1));
    case TVGN_PREVIOUSVISIBLE: return H(NextRow(t, i, -1));
    default: return nullptr;
  }
}

void CopyText(const String& s, char* out, int size) {
  if (!out || size <= 0) return;
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  // Never cut a UTF-8 sequence in half.
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

bool GetItem(Tree* t, TVITEM* it) {
  Item* i = Valid(t, it->hItem);
  if (!i) return false;
  if (it->mask & TVIF_TEXT) {
    if (i->textCallback) CopyText(TextOf(t, i), it->pszText, it->cchTextMax);
    else CopyText(i->text, it->pszText, it->cchTextMax);
  }
  if (it->mask & TVIF_IMAGE) it->iImage = i->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = i->selectedImage;
  if (it->mask & TVIF_PARAM) it->lParam = i->param;
  if (it->mask & TVIF_STATE) it->state = i->state & it->stateMask;
  if (it->mask & TVIF_CHILDREN) it->cChildren = i->children == kChildrenUnset ? (i->first ? 1 : 0) : i->children;
  return true;
}

int LabelWidth(Tree* t, Item* i, HDC dc) {
  // Callback texts change only with TVM_SETITEM (which forgets the width).
  if (i->width >= 0) return i->width;
  String s = TextOf(t, i);
  SIZE sz{};
  if (!dc) dc = t->measureDC;
  HDC own = dc ? nullptr : GetDC(t->hwnd);
  HDC d = dc ? dc : own;
  HGDIOBJ old = SelectObject(d, Font(t));
  GetTextExtentPoint32(d, s.c_str(), static_cast<int>(s.size()), &sz);
  SelectObject(d, old);
  if (own) ReleaseDC(t->hwnd, own);
  i->width = sz.cx + 4;
  return i->width;
}

bool ItemRect(Tree* t, Item* i, bool textOnly, RECT* rc) {
  int row = RowOf(t, i);
  if (row < 0) return false;
  RECT c = Client(t);
  rc->top = (row - t->top) * t->itemHeight;
  rc->bottom = rc->top + t->itemHeight;
  if (!textOnly) {
    rc->left = c.left;
    rc->right = c.right;
    return true;
  }
  Geometry g = Layout(t, i);
  rc->left = g.labelX;
  rc->right = g.labelX + LabelWidth(t, i, nullptr);
  return true;
}

Item* HitTest(Tree* t, TVHITTESTINFO* info) {
  RECT c = Client(t);
  POINT p = info->pt;
  info->flags = 0;
  info->hItem = nullptr;
  if (p.y < c.top) info->flags |= TVHT_ABOVE;
  if (p.y >= c.bottom) info->flags |= TVHT_BELOW;
  if (p.x < c.left) info->flags |= TVHT_TOLEFT;
  if (p.x >= c.right) info->flags |= TVHT_TORIGHT;
  if (info->flags) return nullptr;
  BuildRows(t);
  int row = t->top + p.y / t->itemHeight;
  if (row < 0 || row >= static_cast<int>(t->rows.size())) {
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  Item* i = t->rows[row];
  Geometry g = Layout(t, i);
  info->hItem = H(i);
  int half = t->indent / 2;
  if (g.buttonX >= 0 && p.x < g.stateX) {
    bool onButton = (Style(t) & TVS_HASBUTTONS) && HasKids(i) && p.x >= g.buttonX - half && p.x < g.buttonX + half;
    info->flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (p.x < g.stateX) {
    info->flags = TVHT_ONITEMINDENT;
  } else if (p.x < g.stateX + g.stateW) {
    info->flags = TVHT_ONITEMSTATEICON;
  } else if (p.x < g.imageX + g.imageW) {
    info->flags = TVHT_ONITEMICON;
  } else if (p.x < g.labelX + LabelWidth(t, i, nullptr)) {
    info->flags = TVHT_ONITEMLABEL;
  } else {
    info->flags = TVHT_ONITEMRIGHT;
  }
  if (!Alive(i)) {
    // Deleted by the handler asked for its image or text.
    info->hItem = nullptr;
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  return i;
}

// ---------------------------------------------------------------------------
// Label editing

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetParent(hwnd);
  Tree* t = tree ? Get(tree) : nullptr;
  // Without its tree (going away) the editor still ends in its own class's
  // procedure, which frees what the editor holds.
  WNDPROC base = t && t->editProc ? t->editProc : reinterpret_cast<WNDPROC>(GetClassLongPtr(hwnd, GCLP_WNDPROC));
  if (!base) base = DefWindowProc;
  if (t && t->edit == hwnd) {
    TBusy busy(t);  // the edit's end reaches handlers: items stay until it is over
    switch (msg) {
      case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(base, hwnd, msg, wParam, lParam);
      case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
          EndEdit(t, wParam == VK_ESCAPE);
          return 0;
        }
        break;
      case WM_CHAR:
        if (wParam == '\r' || wParam == 0x1B) return 0;
        break;
      case WM_KILLFOCUS: {
        LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
        if (t->edit == hwnd) EndEdit(t, false);
        return r;
      }
      default: break;
    }
  }
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

HWND BeginEdit(Tree* t, Item* i) {
  if (t->edit) EndEdit(t, false);
  if (!Alive(i)) return nullptr;
  EnsureVisible(t, i);
  if (!Select(t, i, TVC_UNKNOWN) || !Alive(i)) return nullptr;
  NMTVDISPINFO di;
  String text = TextOf(t, i);
  if (!Alive(i)) return nullptr;
  FillItem(i, &di.item, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (SendNotify(t->hwnd, TVN_BEGINLABELEDIT, &di.hdr)) return nullptr;
  if (!Alive(i)) return nullptr;
  UpdateWindow(t->hwnd);
  if (!Alive(i) || t->edit) return nullptr;
  RECT rc{};
  ItemRect(t, i, true, &rc);  // may ask a handler for the image
  if (!Alive(i) || t->edit) return nullptr;
  RECT c = Client(t);
  int width = std::max<int>(rc.right - rc.left + 24, 60);
  width = std::min<int>(width, std::max<int>(c.right - rc.left, 20));
  HWND edit = CreateWindowEx(0, "EDIT", text.c_str(), WS_CHILD | WS_BORDER | kEsAutoHScroll, rc.left, rc.top, width,
                             rc.bottom - rc.top, t->hwnd, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font(t)), 0);
  t->edit = edit;
  t->editItem = i;
  t->editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
  SendMessage(edit, kEmSetSel, 0, static_cast<LPARAM>(-1));
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

void EndEdit(Tree* t, bool cancel) {
  HWND edit = t->edit;
  if (!edit) return;
  Item* i = t->editItem;
  t->edit = nullptr;
  t->editItem = nullptr;
  int n = GetWindowTextLength(edit);
  String text(static_cast<size_t>(n), '\0');
  if (n > 0) GetWindowText(edit, text.data(), n + 1);
  if (Alive(i)) {
    NMTVDISPINFO di;
    FillItem(i, &di.item, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
    di.item.pszText = cancel ? nullptr : text.data();
    di.item.cchTextMax = cancel ? 0 : n + 1;
    LRESULT accept = SendNotify(t->hwnd, TVN_ENDLABELEDIT, &di.hdr);
    if (!cancel && accept && Alive(i)) {
      i->text = text;
      i->textCallback = false;
      i->width = -1;
      InvalidateItem(t, i);
    }
  }
  bool hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  t->editProc = nullptr;
  if (hadFocus && IsWindow(t->hwnd)) SetFocus(t->hwnd);
  Invalidate(t);
}

// ---------------------------------------------------------------------------
// Painting

// Dotted lines are strips of a checkerboard brush (every other pixel in
// the line colour), one fill per line instead of one call per dot.
HBRUSH DotBrush(Tree* t, COLORREF fg, COLORREF bk) {
  if (t->dots && t->dotsFg == fg && t->dotsBk == bk) return t->dots;
  if (t->dots) DeleteObject(t->dots);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixelV(mem, x, y, ((x + y) & 1) ? bk : fg);
  SelectObject(mem, old);
  DeleteDC(mem);
  t->dots = CreatePatternBrush(bmp);
  DeleteObject(bmp);
  t->dotsFg = fg;
  t->dotsBk = bk;
  return t->dots;
}

void DottedV(HDC dc, HBRUSH dots, int x, int y1, int y2) {
  RECT r{x, y1, x + 1, y2};
  if (y2 > y1) FillRect(dc, &r, dots);
}
void DottedH(HDC dc, HBRUSH dots, int x1, int x2, int y) {
  RECT r{x1, y, x2, y + 1};
  if (x2 > x1) FillRect(dc, &r, dots);
}

void FillSolid(HDC dc, const RECT& rc, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

void DrawButton(HDC dc, int cx, int cy, bool open, COLORREF bk) {
  RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillSolid(dc, box, bk);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
  FrameRect(dc, &box, frame);
  DeleteObject(frame);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, cx - 2, cy, nullptr);
  LineTo(dc, cx + 3, cy);
  if (!open) {
    MoveToEx(dc, cx, cy - 2, nullptr);
    LineTo(dc, cx, cy + 3);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

UINT ItemStateBits(Tree* t, Item* i) {
  UINT s = 0;
  if (i->state & TVIS_SELECTED) s |= CDIS_SELECTED;
  if (i == t->caret && t->focused) s |= CDIS_FOCUS;
  if (!IsWindowEnabled(t->hwnd)) s |= CDIS_DISABLED;
  if (i->state & TVIS_DROPHILITED) s |= CDIS_MARKED;
  if ((Style(t) & TVS_CHECKBOXES) && ((i->state & TVIS_STATEIMAGEMASK) >> 12) == 2) s |= CDIS_CHECKED;
  return s;
}

void PaintItem(Tree* t, HDC dc, Item* i, const RECT& row, COLORREF fg, COLORREF textBk, COLORREF bk) {
  DWORD style = Style(t);
  Geometry g = Layout(t, i);
  int mid = (row.top + row.bottom) / 2;
  COLORREF lineColour = t->line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : t->line;
  // Lines: this item's connector and the verticals of its ancestors that
  // have later siblings.
  if (style & TVS_HASLINES) {
    int x = g.buttonX;
    if (x >= 0) {
      HBRUSH dots = DotBrush(t, lineColour, bk);
      bool top = i->parent == &t->root && !i->prev;
      DottedV(dc, dots, x, top ? mid : row.top, i->next ? row.bottom : mid + 1);
      DottedH(dc, dots, x, g.stateX, mid);
      int ax = x - t->indent;
      for (Item* a = i->parent; a && a != &t->root && ax >= -t->indent; a = a->parent, ax -= t->indent)
        if (a->next && (a->parent != &t->root || RootLines(t))) DottedV(dc, dots, ax, row.top, row.bottom);
    }
  }
  if ((style & TVS_HASBUTTONS) && g.buttonX >= 0 && HasKids(i)) DrawButton(dc, g.buttonX, mid, Expanded(i), bk);
  UINT stateIndex = (i->state & TVIS_STATEIMAGEMASK) >> 12;
  if (g.stateW > 0 && stateIndex > 0) {
    if (t->stateList) {
      int cx = 0, cy = 0;
      comctl_images::Size(t->stateList, &cx, &cy);
      comctl_images::Draw(t->stateList, static_cast<int>(stateIndex), dc, g.stateX, mid - cy / 2, false);
    } else {
      RECT box{g.stateX + 1, mid - 6, g.stateX + 14, mid + 7};
      UINT s = DFCS_BUTTONCHECK | DFCS_FLAT | (stateIndex == 2 ? DFCS_CHECKED : 0);
      if (!IsWindowEnabled(t->hwnd)) s |= DFCS_INACTIVE;
      DrawFrameControl(dc, &box, DFC_BUTTON, s);
    }
  }
  bool selected = (i->state & TVIS_SELECTED) != 0;
  if (g.imageW > 0) {
    int cx = 0, cy = 0;
    comctl_images::Size(t->normal, &cx, &cy);
    int image = ImageOf(t, i, selected);
    comctl_images::Draw(t->normal, image, dc, g.imageX, mid - cy / 2, (i->state & TVIS_CUT) != 0,
                        (i->state & TVIS_OVERLAYMASK) >> 8);
  }
  String text = TextOf(t, i);
  RECT label{g.labelX, row.top, g.labelX + LabelWidth(t, i, dc), row.bottom};
  if (style & TVS_FULLROWSELECT) label.right = std::max(label.right, row.right);
  if (textBk != bk) FillSolid(dc, label, textBk);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  TextOut(dc, label.left + 2, mid - t->textHeight / 2, text.c_str(), static_cast<int>(text.size()));
  if (i == t->caret && t->focused) DrawFocusRect(dc, &label);
}

// While a tree paints, the labels whose rectangles its custom drawing asks
// for are measured on one DC of the screen's kind, as on the window's own.
struct MeasuringDC {
  Tree* t;
  HDC old;
  explicit MeasuringDC(Tree* tree) : t(tree), old(tree->measureDC) {
    if (!old) t->measureDC = CreateCompatibleDC(nullptr);
  }
  ~MeasuringDC() {
    if (old) return;
    DeleteDC(t->measureDC);
    t->measureDC = nullptr;
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
};

void Paint(Tree* t, HDC dc, const RECT& update) {
  BuildRows(t);
  MeasuringDC measuring(t);
  RECT c = Client(t);
  bool enabled = IsWindowEnabled(t->hwnd);
  COLORREF bk = t->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : t->bk;
  COLORREF fgDefault = !enabled ? GetSysColor(COLOR_GRAYTEXT) : t->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : t->fg;
  HGDIOBJ oldFont = SelectObject(dc, Font(t));
  NMTVCUSTOMDRAW cd;
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = c;
  cd.clrText = fgDefault;
  cd.clrTextBk = bk;
  LRESULT pre = SendNotify(t->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  if (pre & CDRF_SKIPDEFAULT) {
    SelectObject(dc, oldFont);
    return;
  }
  FillSolid(dc, update, bk);
  BuildRows(t);  // the first notification may have changed the tree
  const std::uint64_t rowsBuilt = t->rowsBuilt;
  int first = t->top + std::max<int>(0, update.top) / t->itemHeight;
  int last = std::min<int>(static_cast<int>(t->rows.size()) - 1, t->top + (update.bottom - 1) / t->itemHeight);
  DWORD style = Style(t);
  for (int r = first; r <= last; ++r) {
    Item* i = t->rows[r];
    RECT row{c.left, (r - t->top) * t->itemHeight, c.right, (r - t->top + 1) * t->itemHeight};
    bool selected = (i->state & TVIS_SELECTED) || (i->state & TVIS_DROPHILITED);
    COLORREF fg = fgDefault, textBk = bk;
    if ((i->state & TVIS_DROPHILITED) || (selected && t->focused && !t->drop)) {
      fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
      textBk = GetSysColor(COLOR_HIGHLIGHT);
    } else if (selected && (style & TVS_SHOWSELALWAYS) && !t->drop) {
      textBk = GetSysColor(COLOR_BTNFACE);
    }
    LRESULT itemResult = CDRF_DODEFAULT;
    if (pre & CDRF_NOTIFYITEMDRAW) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.nmcd.rc = row;
      cd.nmcd.dwItemSpec = reinterpret_cast<UINT_PTR>(i);
      cd.nmcd.uItemState = ItemStateBits(t, i);
      cd.nmcd.lItemlParam = i->param;
      cd.clrText = fg;
      cd.clrTextBk = textBk;
      cd.iLevel = i->level;
      TVITEMPAINTFACTS facts;
      Item* parent = i->parent == &t->root ? nullptr : i->parent;
      facts.hParent = H(parent);
      facts.hNext = H(i->next);
      facts.hPrev = H(i->prev);
      facts.parentParam = parent ? parent->param : 0;
      facts.nextParam = i->next ? i->next->param : 0;
      facts.prevParam = i->prev ? i->prev->param : 0;
      facts.state = i->state;
      facts.cChildren = i->children == kChildrenUnset ? (i->first ? 1 : 0) : i->children;
      ItemRect(t, i, true, &facts.rcText);  // may ask a handler for the image
      if (t->rowsDirty || t->rowsBuilt != rowsBuilt || !Alive(i)) break;
      cd.facts = &facts;
      itemResult = SendNotify(t->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
      cd.facts = nullptr;
      // A handler that changed the rows ends this pass: the rows kept here may
      // name deleted items, and the change has asked for a paint of its own.
      if (t->rowsDirty || t->rowsBuilt != rowsBuilt || !Alive(i)) break;
      fg = cd.clrText;
      textBk = cd.clrTextBk;
      if (!(itemResult & CDRF_NEWFONT)) SelectObject(dc, Font(t));
    }
    if (!(itemResult & CDRF_SKIPDEFAULT)) PaintItem(t, dc, i, row, fg, textBk, bk);
    if (t->rowsDirty || t->rowsBuilt != rowsBuilt || !Alive(i)) break;
    t->maxWidth = std::max(t->maxWidth, t->xPos + Layout(t, i).labelX + std::max(i->width, 0));
    if (t->rowsDirty || t->rowsBuilt != rowsBuilt || !Alive(i)) break;
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      cd.nmcd.rc = row;
      SendNotify(t->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
      if (t->rowsDirty || t->rowsBuilt != rowsBuilt) break;
    }
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    cd.nmcd.rc = c;
    cd.nmcd.dwItemSpec = 0;
    cd.nmcd.uItemState = 0;
    cd.nmcd.lItemlParam = 0;
    SendNotify(t->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  }
  SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------
// Input

// After a left press on an item: waits for the release (consumed) or for the
// pointer to move far enough to start a drag.
bool TrackPress(Tree* t, POINT start) {
  int dx = std::max(GetSystemMetrics(SM_CXDRAG), 2), dy = std::max(GetSystemMetrics(SM_CYDRAG), 2);
  HWND self0 = t->hwnd;
  SetCapture(self0);
  bool drag = false;
  for (;;) {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_LBUTTONUP && m.hwnd == t->hwnd) break;
      if (m.message == WM_MOUSEMOVE && m.hwnd == t->hwnd) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        if (std::abs(p.x - start.x) > dx || std::abs(p.y - start.y) > dy) {
          drag = true;
          break;
        }
        continue;
      }
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if ((m.message >= WM_LBUTTONDOWN && m.message <= WM_MOUSELAST) || m.message == WM_KEYDOWN) {
        // Another button or a key ends the wait; it is handled as usual.
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (!IsWindow(self0)) return false;
        break;
      }
      HWND self = t->hwnd;
      TranslateMessage(&m);
      DispatchMessage(&m);
      if (!IsWindow(self) || Get(self) != t) return false;  // gone while waiting
      if (GetCapture() != t->hwnd) break;
      continue;
    }
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
    WaitMessage();
  }
  if (GetCapture() == self0) ReleaseCapture();
  return drag;
}

void LeftDown(Tree* t, POINT p) {
  if (GetFocus() != t->hwnd) SetFocus(t->hwnd);
  if (t->edit) EndEdit(t, false);
  TVHITTESTINFO hit;
  hit.pt = p;
  Item* i = HitTest(t, &hit);
  DWORD style = Style(t);
  NMHDR click;
  if (!i) {
    SendNotify(t->hwnd, NM_CLICK, &click);
    return;
  }
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Expand(t, i, TVE_TOGGLE);
    SendNotify(t->hwnd, NM_CLICK, &click);
    return;
  }
  bool onRow = (hit.flags & TVHT_ONITEM) || ((style & TVS_FULLROWSELECT) && (hit.flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)));
  if (!onRow) {
    SendNotify(t->hwnd, NM_CLICK, &click);
    return;
  }
  if (!(hit.flags & TVHT_ONITEMSTATEICON)) Select(t, i, TVC_BYMOUSE);
  HWND self = t->hwnd;
  bool drag = TrackPress(t, p);
  if (!IsWindow(self) || Get(self) != t || !Alive(i)) return;
  if (drag) {
    if (!(style & TVS_DISABLEDRAGDROP)) NotifyTree(t, TVN_BEGINDRAG, 0, nullptr, i, p);
    return;
  }
  NMHDR nm;
  if (SendNotify(t->hwnd, NM_CLICK, &nm)) return;
  if ((hit.flags & TVHT_ONITEMSTATEICON) && Alive(i)) ToggleCheck(t, i);
}

// NM_DBLCLK carries a bare header; the parent hit-tests for the item.
void DoubleClick(Tree* t, POINT p) {
  TVHITTESTINFO hit;
  hit.pt = p;
  Item* i = HitTest(t, &hit);
  if (GetFocus() != t->hwnd) SetFocus(t->hwnd);
  // The second press of a double click selects as the first did.
  if (i && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) Select(t, i, TVC_BYMOUSE);
  NMHDR nm;
  if (!Alive(i)) i = nullptr;
  if (SendNotify(t->hwnd, NM_DBLCLK, &nm)) return;
  if (!Alive(i)) return;
  if (hit.flags & TVHT_ONITEMSTATEICON) {
    ToggleCheck(t, i);
    return;
  }
  if (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) Expand(t, i, TVE_TOGGLE);
}

void KeyDown(Tree* t, WPARAM vk) {
  NMTVKEYDOWN kd;
  kd.wVKey = static_cast<WORD>(vk);
  if (SendNotify(t->hwnd, TVN_KEYDOWN, &kd.hdr)) return;
  BuildRows(t);
  if (t->rows.empty()) return;
  Item* c = t->caret;
  int row = c ? RowOf(t, c) : -1;
  int n = static_cast<int>(t->rows.size());
  auto go = [&](int r) { Select(t, t->rows[std::clamp(r, 0, n - 1)], TVC_BYKEYBOARD); };
  switch (vk) {
    case VK_UP: go(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(n - 1); break;
    case VK_PRIOR: go(row - (PageRows(t) - 1)); break;
    case VK_NEXT: go(row + (PageRows(t) - 1)); break;
    case VK_LEFT:
      if (!c) go(0);
      else if (Expanded(c) && HasKids(c)) Expand(t, c, TVE_COLLAPSE);
      else if (c->parent != &t->root) Select(t, c->parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (!c) go(0);
      else if (HasKids(c) && !Expanded(c)) Expand(t, c, TVE_EXPAND);
      else if (c->first && Expanded(c)) Select(t, c->first, TVC_BYKEYBOARD);
      break;
    case VK_ADD: if (c) Expand(t, c, TVE_EXPAND); break;
    case VK_SUBTRACT: if (c) Expand(t, c, TVE_COLLAPSE); break;
    case VK_MULTIPLY: if (c) ExpandAll(t, c); break;
    case VK_SPACE: if (c) ToggleCheck(t, c); break;
    case VK_F2: if (c && (Style(t) & TVS_EDITLABELS)) BeginEdit(t, c); break;
    case VK_RETURN: {
      NMHDR nm;
      SendNotify(t->hwnd, NM_RETURN, &nm);
      break;
    }
    default: break;
  }
}

void VScroll(Tree* t, WORD code) {
  int page = PageRows(t);
  switch (code) {
    case SB_LINEUP: ScrollTo(t, t->top - 1); break;
    case SB_LINEDOWN: ScrollTo(t, t->top + 1); break;
    case SB_PAGEUP: ScrollTo(t, t->top - page); break;
    case SB_PAGEDOWN: ScrollTo(t, t->top + page); break;
    case SB_TOP: ScrollTo(t, 0); break;
    case SB_BOTTOM: ScrollTo(t, 1 << 30); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(t->hwnd, SB_VERT, &si);
      ScrollTo(t, si.nTrackPos);
      break;
    }
    default: break;
  }
}

void HScroll(Tree* t, WORD code) {
  RECT c = Client(t);
  int pos = t->xPos, page = c.right - c.left;
  switch (code) {
    case SB_LINELEFT: pos -= 8; break;
    case SB_LINERIGHT: pos += 8; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = t->maxWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(t->hwnd, SB_HORZ, &si);
      pos = si.nTrackPos;
      break;
    }
    default: return;
  }
  pos = std::clamp(pos, 0, std::max(0, t->maxWidth - page));
  if (pos == t->xPos) return;
  t->xPos = pos;
  SetScrollPos(t->hwnd, SB_HORZ, pos, TRUE);
  t->barX = pos;
  Invalidate(t);
}

// The tree's own tooltip shows the whole label of an item cut off at the
// right edge of the window.
void CreateTooltips(Tree* t) {
  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, t->hwnd, nullptr,
                            nullptr, nullptr);
  if (!tip) return;
  TOOLINFO ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = t->hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(t->hwnd);
  ti.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  t->tooltips = tip;
  t->ownTooltips = true;
}

void TooltipText(Tree* t, NMTTDISPINFO* di) {
  // The pointer may have reached the item just now, before the tree saw the move.
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(t->hwnd, &p);
  TVHITTESTINFO hit;
  hit.pt = p;
  Item* i = HitTest(t, &hit);
  if (!i || !(hit.flags & TVHT_ONITEMLABEL)) return;
  t->hot = i;
  RECT rc{};
  if (!ItemRect(t, i, true, &rc)) return;
  RECT c = Client(t);
  if (rc.right <= c.right && rc.left >= c.left) return;  // shown whole already
  String text = TextOf(t, i);
  CopyText(text, di->szText, static_cast<int>(sizeof di->szText));
}

LRESULT HandleMessage(Tree* t, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      UpdateItemHeight(t);
      UpdateScrollBars(t);
      if (!(Style(t) & TVS_NOTOOLTIPS)) CreateTooltips(t);
      return 0;
    case WM_DESTROY:
      if (t->edit) EndEdit(t, true);
      Delete(t, TVI_ROOT);
      if (t->ownTooltips && IsWindow(t->tooltips)) DestroyWindow(t->tooltips);
      t->tooltips = nullptr;
      return 0;
    case WM_MOUSEMOVE: {
      // A new item under the pointer takes the tip down; it comes back for
      // the new item after the delay.
      TVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Item* i = HitTest(t, &hit);
      if (!(hit.flags & TVHT_ONITEMLABEL)) i = nullptr;
      if (i != t->hot) {
        t->hot = i;
        if (t->tooltips) SendMessage(t->tooltips, TTM_POP, 0, 0);
      }
      return 0;
    }
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      if (h && t->tooltips && h->hwndFrom == t->tooltips && (h->code == TTN_GETDISPINFO || h->code == TTN_NEEDTEXTW)) {
        TooltipText(t, reinterpret_cast<NMTTDISPINFO*>(h));
        return 0;
      }
      break;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtr(hwnd, 0, 0);
      while (Item* c = t->root.first) {
        Unlink(t, c);
        Free(t, c, false);
      }
      if (t->dots) DeleteObject(t->dots);
      t->dots = nullptr;
      t->gone = true;  // freed once the outermost message returns
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      for (Item* i : t->items) i->width = -1;
      UpdateItemHeight(t);
      Changed(t);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_SETREDRAW:
      t->redraw = wParam != 0;
      DefWindowProc(hwnd, msg, wParam, lParam);
      if (t->redraw) {
        UpdateScrollBars(t);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      UpdateScrollBars(t);
      Invalidate(t);
      return 0;
    case WM_STYLECHANGED:
      if ((Style(t) & TVS_NOTOOLTIPS) && t->ownTooltips) {
        DestroyWindow(t->tooltips);
        t->tooltips = nullptr;
        t->ownTooltips = false;
      } else if (!(Style(t) & TVS_NOTOOLTIPS) && !t->tooltips) {
        CreateTooltips(t);
      }
      UpdateItemHeight(t);
      Changed(t);
      return 0;
    case WM_ENABLE: Invalidate(t); return 0;
    case WM_SETFOCUS:
      t->focused = true;
      Invalidate(t);
      {
        NMHDR nm;
        SendNotify(hwnd, NM_SETFOCUS, &nm);
      }
      return 0;
    case WM_KILLFOCUS:
      t->focused = false;
      Invalidate(t);
      {
        NMHDR nm;
        SendNotify(hwnd, NM_KILLFOCUS, &nm);
      }
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint pass fills the background
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
      RECT update = wParam ? Client(t) : ps.rcPaint;
      SyncBars(t);
      Paint(t, dc, update);
      if (!wParam) EndPaint(hwnd, &ps);
      UpdateScrollBars(t);
      return 0;
    }
    case WM_PRINTCLIENT: {
      Paint(t, reinterpret_cast<HDC>(wParam), Client(t));
      return 0;
    }
    case WM_LBUTTONDOWN:
      LeftDown(t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONDBLCLK:
      DoubleClick(t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    }
    case WM_RBUTTONUP: {
      NMHDR nm;
      if (!SendNotify(hwnd, NM_RCLICK, &nm)) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(t, wParam); return 0;
    case WM_VSCROLL: SyncBars(t); VScroll(t, LOWORD(wParam)); return 0;
    case WM_HSCROLL: SyncBars(t); HScroll(t, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
      int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      ScrollTo(t, t->top + lines);
      return 0;
    }

    case TVM_INSERTITEM: {
      auto* is = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
      return is ? reinterpret_cast<LRESULT>(Insert(t, is)) : 0;
    }
    case TVM_DELETEITEM: return Delete(t, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return Expand(t, Valid(t, reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (!rc) return FALSE;
      HTREEITEM h = nullptr;
      std::memcpy(&h, static_cast<const void*>(rc), sizeof h);
      Item* i = Valid(t, h);
      return i && ItemRect(t, i, wParam != 0, rc);
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->items.size());
    case TVM_GETINDENT: return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max<int>(static_cast<int>(wParam), 6);
      Invalidate(t);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? t->stateList : wParam == TVSIL_NORMAL ? t->normal
                                                                                                      : nullptr);
    case TVM_SETIMAGELIST: {
      auto list = reinterpret_cast<HIMAGELIST>(lParam);
      HIMAGELIST old;
      if (wParam == TVSIL_STATE) {
        old = t->stateList;
        t->stateList = list;
      } else if (wParam == TVSIL_NORMAL) {
        old = t->normal;
        t->normal = list;
      } else {
        return 0;
      }
      UpdateItemHeight(t);
      Changed(t);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(GetNext(t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* i = Valid(t, h);
      if (h && !i) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET: return Select(t, i, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          if (t->drop) t->drop->state &= ~TVIS_DROPHILITED;
          t->drop = i;
          if (i) i->state |= TVIS_DROPHILITED;
          Invalidate(t);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!i) return FALSE;
          EnsureVisible(t, i);
          int row = RowOf(t, i);
          if (row >= 0) ScrollTo(t, row);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEM: return GetItem(t, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: {
      auto* it = reinterpret_cast<const TVITEM*>(lParam);
      Item* i = it ? Valid(t, it->hItem) : nullptr;
      if (!i) return FALSE;
      ApplyItem(t, i, *it);
      Changed(t);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      Item* i = Valid(t, reinterpret_cast<HTREEITEM>(wParam));
      return i ? static_cast<LRESULT>(i->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginEdit(t, Valid(t, reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t->edit);
    case TVM_ENDEDITLABELNOW:
      if (!t->edit) return FALSE;
      EndEdit(t, wParam != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT: return PageRows(t);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      return info ? reinterpret_cast<LRESULT>(HitTest(t, info)) : 0;
    }
    case TVM_ENSUREVISIBLE: {
      Item* i = Valid(t, reinterpret_cast<HTREEITEM>(lParam));
      if (!i) return FALSE;
      EnsureVisible(t, i);
      return TRUE;
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
      Item* parent = &t->root;
      const TVSORTCB* cb = msg == TVM_SORTCHILDRENCB ? reinterpret_cast<const TVSORTCB*>(lParam) : nullptr;
      HTREEITEM h = cb ? cb->hParent : reinterpret_cast<HTREEITEM>(lParam);
      if (h && h != TVI_ROOT) parent = Valid(t, h);
      if (!parent || (msg == TVM_SORTCHILDRENCB && (!cb || !cb->lpfnCompare))) return FALSE;
      std::vector<Item*> kids;
      for (Item* c = parent->first; c; c = c->next) kids.push_back(c);
      // The comparison reaches the owner: once it adds or deletes an item,
      // it is asked no more and the order is left as it was.
      const std::uint64_t shape = t->shape;
      if (cb) {
        std::stable_sort(kids.begin(), kids.end(), [&](Item* a, Item* b) {
          return t->shape == shape && cb->lpfnCompare(a->param, b->param, cb->lParam) < 0;
        });
      } else {
        std::stable_sort(kids.begin(), kids.end(), [&](Item* a, Item* b) {
          return t->shape == shape && CompareText(TextOf(t, a), TextOf(t, b)) < 0;
        });
      }
      if (t->shape != shape || (parent != &t->root && !Alive(parent))) return FALSE;
      parent->first = parent->last = nullptr;
      Item* prev = nullptr;
      for (Item* k : kids) {
        k->prev = prev;
        k->next = nullptr;
        if (prev) prev->next = k;
        else parent->first = k;
        prev = k;
      }
      parent->last = prev;
      Changed(t);
      return TRUE;
    }
    case TVM_SETTOOLTIPS: {
      HWND old = t->tooltips;
      t->tooltips = reinterpret_cast<HWND>(wParam);
      t->ownTooltips = false;  // the old one is now the caller's
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(t->tooltips);
    case TVM_SETITEMHEIGHT: {
      int old = t->itemHeight;
      t->explicitHeight = static_cast<int>(static_cast<SHORT>(LOWORD(wParam)));
      UpdateItemHeight(t);
      Changed(t);
      return old;
    }
    case TVM_GETITEMHEIGHT: return t->itemHeight;
    case TVM_SETBKCOLOR: {
      COLORREF old = t->bk;
      t->bk = static_cast<COLORREF>(lParam);
      Invalidate(t);
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(t->bk));
    case TVM_SETTEXTCOLOR: {
      COLORREF old = t->fg;
      t->fg = static_cast<COLORREF>(lParam);
      Invalidate(t);
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<LONG>(t->fg));
    case TVM_SETLINECOLOR: {
      COLORREF old = t->line;
      t->line = static_cast<COLORREF>(lParam);
      Invalidate(t);
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETLINECOLOR: return static_cast<LRESULT>(static_cast<LONG>(t->line));
    case TVM_CREATEDRAGIMAGE: {
      Item* i = Valid(t, reinterpret_cast<HTREEITEM>(lParam));
      if (!i || !ImageList_Create || !ImageList_Add) return 0;
      RECT rc{};
      if (!ItemRect(t, i, true, &rc)) {
        rc.left = 0;
        rc.right = LabelWidth(t, i, nullptr);
        rc.top = 0;
        rc.bottom = t->itemHeight;
      }
      int imageW = 0, cy = 0;
      comctl_images::Size(t->normal, &imageW, &cy);
      int w = (rc.right - rc.left) + imageW, h = t->itemHeight;
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
      ReleaseDC(nullptr, screen);
      HGDIOBJ oldBmp = SelectObject(mem, bmp);
      RECT all{0, 0, w, h};
      FillSolid(mem, all, GetSysColor(COLOR_WINDOW));
      comctl_images::Draw(t->normal, ImageOf(t, i, false), mem, 0, (h - cy) / 2, false);
      HGDIOBJ oldFont = SelectObject(mem, Font(t));
      SetBkMode(mem, TRANSPARENT);
      SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
      String text = TextOf(t, i);
      RECT tr{imageW + 2, 0, w, h};
      DrawText(mem, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SelectObject(mem, oldFont);
      SelectObject(mem, oldBmp);
      DeleteDC(mem);
      HIMAGELIST list = ImageList_Create(w, h, comctl_images::kColor24, 1, 0);
      if (list) ImageList_Add(list, bmp, nullptr);
      DeleteObject(bmp);
      return reinterpret_cast<LRESULT>(list);
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tree* t = Get(hwnd);
  if (!t) {
    if (msg == WM_NCCREATE) {
      t = new Tree;
      t->hwnd = hwnd;
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(t));
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  TBusy busy(t);
  return HandleMessage(t, hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTreeViewClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = TreeProc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_TREEVIEW;
  RegisterClass(&wc);
}
