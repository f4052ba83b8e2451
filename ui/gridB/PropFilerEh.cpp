// The registry of read-property interceptors and the form interceptor.
#include "gridB/PropFilerEh.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "classes/TypInfo.h"

// Keeps a list that pairs a target class with the class that intercepts its stored properties, and
// supplies the interceptor for forms. The form interceptor's constructor copies the form's present
// state into its fields, the property setters overwrite those fields as values are read, and
// AfterRead scales the result and applies it to the form. Until AfterRead runs the form itself is
// unchanged, and the getters of the bounds read the form, not the fields.
QUILLA_IMPLEMENT_CLASS(TStoragePropertyInterceptor)
QUILLA_PUBLISHED(TFormStoragePropertyInterceptor,
  Property("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl),
  Property("Height", &Self::Height, &Self::SetHeight),
  Property("Left", &Self::Left, &Self::SetLeft),
  Property("PixelsPerInch", &Self::PixelsPerInch, &Self::SetPixelsPerInch),
  Property("Top", &Self::Top, &Self::SetTop),
  Property("Width", &Self::Width, &Self::SetWidth),
  Property("WindowState", &Self::WindowState, &Self::SetWindowState))

namespace {

// A function-local static exists from the first call on, so registrations made while the program's
// statics are being built find a usable list.
std::vector<std::pair<TClass, TClass>>& Interceptors() {
  static std::vector<std::pair<TClass, TClass>> list;
  return list;
}

// Value * M / D with half of D added for rounding, in 64 bits so that the product cannot overflow:
// 103 from 96 to 120 dpi is (12360 + 48) / 96 = 129. A D of zero or less returns Value unchanged.
int Scale(int Value, int M, int D) {
  if (D <= 0 || M == D) return Value;
  return static_cast<int>((static_cast<long long>(Value) * M + D / 2) / D);
}

[[maybe_unused]] const bool formInterceptorRegistered = [] {
  RegisterReadInterceptor(classid(TCustomForm), classid(TFormStoragePropertyInterceptor));
  return true;
}();

}  // namespace

void RegisterReadInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& list = Interceptors();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == TargetClass; }),
             list.end());
  list.emplace_back(TargetClass, InterceptorClass);
}

void UnregisterReadInterceptor(TClass TargetClass, TClass InterceptorClass) {
  auto& list = Interceptors();
  list.erase(std::remove(list.begin(), list.end(), std::make_pair(TargetClass, InterceptorClass)), list.end());
}

// Compares for the exact class: a class derived from a registered one gets nullptr here.
TClass ReadInterceptorFor(TClass TargetClass) {
  for (const auto& e : Interceptors())
    if (e.first == TargetClass) return e.second;
  return nullptr;
}

TRect FormNormalBounds(TCustomForm* Form) {
  if (Form->WindowState() != wsNormal && Form->HandleAllocated()) {
    WINDOWPLACEMENT wp{};
    if (GetWindowPlacement(Form->Handle(), &wp)) return wp.rcNormalPosition;
  }
  return TRect{Form->Left(), Form->Top(), Form->Left() + Form->Width(), Form->Top() + Form->Height()};
}

TFormStoragePropertyInterceptor::TFormStoragePropertyInterceptor(TObject* Target)
    : TStoragePropertyInterceptor(Target) {
  // Seeding the fields from the form means that a property missing from the stored data keeps its
  // present value in AfterRead.
  if (TCustomForm* form = Form()) {
    TRect r = FormNormalBounds(form);
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
    FPixelsPerInch = form->PixelsPerInch;
    FWindowState = form->WindowState();
    FActiveControl = form->ActiveControl();
  }
}

int TFormStoragePropertyInterceptor::Left() const { return Form() ? FormNormalBounds(Form()).left : 0; }
int TFormStoragePropertyInterceptor::Top() const { return Form() ? FormNormalBounds(Form()).top : 0; }
int TFormStoragePropertyInterceptor::Width() const {
  if (!Form()) return 0;
  TRect r = FormNormalBounds(Form());
  return r.right - r.left;
}
int TFormStoragePropertyInterceptor::Height() const {
  if (!Form()) return 0;
  TRect r = FormNormalBounds(Form());
  return r.bottom - r.top;
}

void TFormStoragePropertyInterceptor::SetLeft(int Value) {
  FLeft = Value;
  // Only Left and Top set this flag; a stored size alone does not count as a position.
  FPositionPresent = true;
}

void TFormStoragePropertyInterceptor::SetTop(int Value) {
  FTop = Value;
  FPositionPresent = true;
}

void TFormStoragePropertyInterceptor::AfterRead() {
  const int screenPpi = Screen ? Screen->PixelsPerInch() : 96;
  const int h = Scale(FHeight, screenPpi, FPixelsPerInch), l = Scale(FLeft, screenPpi, FPixelsPerInch);
  const int t = Scale(FTop, screenPpi, FPixelsPerInch), w = Scale(FWidth, screenPpi, FPixelsPerInch);
  TCustomForm* form = Form();
  if (!form) return;
  // The state goes first because the choice below between placement and plain bounds depends on
  // it.
  form->SetWindowState(FWindowState);
  if (FActiveControl) form->SetActiveControl(FActiveControl);
  if (form->WindowState() != wsNormal && form->HandleAllocated()) {
    WINDOWPLACEMENT wp{};
    GetWindowPlacement(form->Handle(), &wp);
    wp.rcNormalPosition = RECT{l, t, l + w, t + h};
    SetWindowPlacement(form->Handle(), &wp);
  } else {
    form->SetBounds(l, t, w, h);
  }
  // A centring form would discard the position just read when it is shown, so it becomes
  // poDesigned, but only if Left or Top was read and the form is not being designed.
  if ((form->Position() == poScreenCenter || form->Position() == poDesktopCenter) &&
      !form->ComponentState().Contains(csDesigning) && FPositionPresent)
    form->SetPosition(poDesigned);
}
