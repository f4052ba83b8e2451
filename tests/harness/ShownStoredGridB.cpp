// Grid family B's data-aware controls for the shown-equals-stored harness.
#include "ShownStored.h"

#include "db/DB.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"
#include "vcl/Forms.h"

namespace {

String TextOf(TWinControl* w) { return w->Text(); }

template <class T>
std::function<TWinControl*(TForm*, const TShownContext&)> Plain() {
  return [](TForm* f, const TShownContext&) -> TWinControl* { return new T(f); };
}

}  // namespace

void AddGridBShownControls(std::vector<TShownControl>& Controls) {
  using K = TValueKind;
  Controls.push_back({"gridB_DBEditEh_Name", K::Text, "Name", Plain<TDBEditEh>(), TextOf, nullptr, true});
  Controls.push_back({"gridB_DBEditEh_Qty", K::Number, "Qty", Plain<TDBEditEh>(), TextOf});
  Controls.push_back({"gridB_DBEditEh_Rate", K::Number, "Rate", Plain<TDBEditEh>(), TextOf});
  Controls.push_back({"gridB_DBEditEh_Day", K::Date, "Day", Plain<TDBEditEh>(), TextOf});
  // Money with a display format: shown formatted once left, stored as typed.
  Controls.push_back({"gridB_DBEditEh_PriceFormatted", K::Number, "Price",
                      Plain<TDBEditEh>(), TextOf, nullptr, false, false, nullptr,
                      [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetDisplayFormat("¥0.00"); }});
  Controls.push_back({"gridB_DBComboBoxEh_Name", K::List, "Name",
                      [](TForm* f, const TShownContext&) -> TWinControl* {
                        auto* c = new TDBComboBoxEh(f);
                        auto* list = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"));
                        list->Add("Cola");
                        list->Add("Juice");
                        return c;
                      },
                      TextOf, nullptr, true, true});
  Controls.push_back({"gridB_DBCheckBoxEh_Flag", K::Bool, "Flag", Plain<TDBCheckBoxEh>(),
                      [](TWinControl* w) {
                        return String(dynamic_cast<TDBCheckBoxEh*>(w)->Checked() ? "checked" : "not checked");
                      },
                      [](TWinControl*, TField* f) {
                        return String(!f->IsNull() && f->AsBoolean() ? "checked" : "not checked");
                      }});
  Controls.push_back({"gridB_grid_DBGridEh", K::Grid, "", Plain<TDBGridEh>(), nullptr});
}
