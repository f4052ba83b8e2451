// Dragging controls: the drag starts with the button held on a control,
// follows the mouse through a hidden window that holds the capture, asks the
// controls under the mouse whether they take the source, and drops on the
// one that does when the button comes up.
#include <cstdlib>

#include "vcl/Forms.h"
#include "vcl/ImgList.h"

// Keeps one drag at a time in a shared static record. BeginDrag fills the record and gives the
// mouse capture to a window made for that drag, whose messages then drive MoveTo and Done. MoveTo
// waits for the threshold, asks the control under the mouse through DragOver and remembers the
// answer. Done empties the record first and only then delivers the drop and the finish, and
// EndDrag reaches the same Done from code.
QUILLA_PUBLISHED(TDragObject)
QUILLA_PUBLISHED(TBaseDragControlObject)
QUILLA_PUBLISHED(TDragControlObject)

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::Finished(TObject*, int, int, bool) {}

// Without acceptance the source first gets DragCanceled, then DoEndDrag with a null Target, so an
// end handler can tell the outcome from Target alone.
void TBaseDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted) {
  if (!Accepted) {
    FControl->DragCanceled();
    Target = nullptr;
  }
  FControl->DoEndDrag(Target, X, Y);
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? Control()->DragCursor : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages() { return Control()->GetDragImages(); }

// The one drag in progress.
struct QuillaDrag : TObject {
  TControl* control = nullptr;
  TDragObject* object = nullptr;
  bool ownsObject = false;
  bool active = false;  // the mouse went past the threshold
  TPoint start{};
  int threshold = DragThreshold;
  TControl* target = nullptr;
  bool accepted = false;
  HWND capture = nullptr;

  static QuillaDrag& Get() {
    static QuillaDrag drag;
    return drag;
  }

  // The source as OnDragOver and OnDragDrop see it.
  static TObject* SourceOf(TDragObject* obj) {
    // Handlers see the dragged control itself instead of its wrapper; other drag objects are
    // passed as they are.
    if (auto* c = dynamic_cast<TDragControlObject*>(obj)) return c->Control();
    return obj;
  }
  TObject* Source() const { return SourceOf(object); }

  static TPoint CursorPos() {
    POINT p;
    GetCursorPos(&p);
    return TPoint{p.x, p.y};
  }

  bool AskTarget(TControl* t, const TPoint& screen, TDragState state) {
    TPoint p = t->ScreenToClient(screen);
    bool accept = false;
    t->DragOver(Source(), p.x, p.y, state, accept);
    return accept;
  }

  void MoveTo(const TPoint& screen) {
    if (!active) {
      // Both distances must be below the threshold to keep waiting: with 5, a move of (3, 4) does
      // nothing and (5, 0) starts the drag.
      if (std::abs(screen.x - start.x) < threshold && std::abs(screen.y - start.y) < threshold) return;
      active = true;
    }
    object->DragPos = screen;
    TControl* t = FindDragTarget(screen, false);
    if (t != target) {
      if (target) AskTarget(target, screen, dsDragLeave);
      target = t;
      accepted = t && AskTarget(t, screen, dsDragEnter);
    }
    // A control just entered gets dsDragMove in the same pass, and that answer replaces the one
    // given to dsDragEnter.
    if (t) accepted = AskTarget(t, screen, dsDragMove);
    // DragTarget names only an accepting control, while target holds whichever one is under the
    // mouse, so a refusing control still gets its dsDragLeave.
    object->DragTarget = accepted ? target : nullptr;
    if (t) object->DragTargetPos = t->ScreenToClient(screen);
    if (TDragImageList* images = object->GetDragImages()) images->DragMove(screen.x, screen.y);
    TPoint p = t ? t->ScreenToClient(screen) : screen;
    if (Screen) ::SetCursor(Screen->Cursors(object->GetDragCursor(accepted, p.x, p.y)));
  }

  void Done(bool drop) {
    if (!control) return;
    TDragObject* obj = object;
    bool owns = ownsObject;
    // Before the threshold is passed there is no target, so a plain click drops nothing.
    TControl* t = active ? target : nullptr;
    bool take = drop && active && t && accepted;
    TPoint screen = CursorPos();
    HWND cap = capture;
    // The drag is over before anybody hears of it: handlers may start another.
    control = nullptr;
    object = nullptr;
    ownsObject = active = accepted = false;
    target = nullptr;
    capture = nullptr;
    // ReleaseCapture sends WM_CAPTURECHANGED to this window at once; control is already null, so
    // WndProc does not enter Done again.
    if (GetCapture() == cap) ReleaseCapture();
    if (cap) DeallocateHWnd(cap);
    if (TDragImageList* images = obj->GetDragImages()) images->EndDrag();
    obj->Cancelling = !drop;
    obj->Dropped = take;
    TPoint p = t ? t->ScreenToClient(screen) : screen;
    try {
      if (take) t->DragDrop(SourceOf(obj), p.x, p.y);
      obj->Finished(take ? t : nullptr, p.x, p.y, take);
    } catch (...) {
      // Only the default object made by BeginDrag is deleted here; one supplied through
      // OnStartDrag stays with its supplier.
      if (owns) delete obj;
      throw;
    }
    if (owns) delete obj;
  }

  void WndProc(TMessage& Message) {
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        if (control) MoveTo(CursorPos());
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        Done(true);
        break;
      case WM_CAPTURECHANGED:
        // LParam is the window gaining the capture; losing it to another window cancels the drag.
        if (control && reinterpret_cast<HWND>(Message.LParam) != capture) Done(false);
        break;
      case WM_SETCURSOR:
        // A nonzero result ends cursor processing, so the cursor set by MoveTo stays.
        Message.Result = 1;
        break;
      default:
        Message.Result = DefWindowProc(capture, Message.Msg, Message.WParam, Message.LParam);
    }
  }
};

TControl* DragControl() { return QuillaDrag::Get().control; }
TDragObject* DragObject() { return QuillaDrag::Get().object; }

bool TControl::Dragging() const { return QuillaDrag::Get().control == this; }

void TControl::BeginDrag(bool Immediate, int Threshold) {
  QuillaDrag& d = QuillaDrag::Get();
  if (d.control) return;
  TDragObject* obj = nullptr;
  DoStartDrag(obj);
  // Decided before the default object is made, while null still means that no handler supplied
  // one.
  d.ownsObject = obj == nullptr;
  if (!obj) obj = new TDragControlObject(this);
  d.control = this;
  d.object = obj;
  d.start = QuillaDrag::CursorPos();
  d.threshold = Threshold < 0 ? DragThreshold : Threshold;
  d.active = false;
  d.target = nullptr;
  d.accepted = false;
  // The button release will go to the capture window, so the control must not go on waiting for
  // it.
  if (FControlState.Contains(csLButtonDown)) FControlState.Exclude(csLButtonDown);
  d.capture = AllocateHWnd(TWndMethod(&d, &QuillaDrag::WndProc));
  SetCapture(d.capture);
  if (TDragImageList* images = obj->GetDragImages()) images->BeginDrag(d.capture, d.start.x, d.start.y);
  if (Immediate) {
    // With active already set, MoveTo skips the threshold and asks the control under the mouse
    // straight away.
    d.active = true;
    d.MoveTo(d.start);
  }
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) QuillaDrag::Get().Done(Drop);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    // A handler that leaves Accept alone accepts; a control without a handler refuses.
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) { OnDragDrop(this, Source, X, Y); }

void TControl::DoStartDrag(TDragObject*& DragObject) { OnStartDrag(this, DragObject); }

void TControl::DoEndDrag(TObject* Target, int X, int Y) { OnEndDrag(this, Target, X, Y); }
