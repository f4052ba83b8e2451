// Grid family B's data-aware controls for the shown-equals-stored harness.
#include "ShownStored.h"

#include "db/DB.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhImpExp.h"
#include "gridB/DBLookupGridsEh.h"
#include "vcl/Forms.h"

namespace {

String TextOf(TWinControl* w) { return w->Text(); }

template <class T>
std::function<TWinControl*(TForm*, const TShownContext&)> Plain() {
  return [](TForm* f, const TShownContext&) -> TWinControl* { return new T(f); };
}

// What the grid's data rows show: each column's text, from the cell
// parameters the grid paints, read while it paints each cell (on the
// record the painting puts in place for the row).
class TGridBPaintedCells : public TObject {
 public:
  std::map<int, std::vector<std::pair<String, String>>> Rows;  // by the row's top
  void Draw(TObject*, const TRect& Rect, int, TColumnEh* Column, TGridDrawState) {
    TColCellParamsEh params;
    Column->FillCellParams(params);
    Rows[Rect.top].emplace_back(Column->FieldName(), params.Text);
  }
};
TShownCells GridBCells(TWinControl* w) {
  auto* g = dynamic_cast<TCustomDBGridEh*>(w);
  TGridBPaintedCells log;
  return PaintRows(g, g->DataLink(), [&](bool on) {
    if (on) g->OnDrawColumnCell = TDrawColumnEhCellEvent(&log, &TGridBPaintedCells::Draw);
    else g->OnDrawColumnCell = nullptr;
  }, log.Rows);
}

}  // namespace

String GridBColumn(TWinControl* Grid) {
  auto* g = dynamic_cast<TCustomDBGridEh*>(Grid);
  TField* f = g ? g->SelectedField() : nullptr;
  return f ? f->FieldName : String();
}

void AddGridBShownControls(std::vector<TShownControl>& Controls) {
  using K = TValueKind;
  Controls.push_back({"gridB_DBEditEh_Name", K::Text, "Name", Plain<TDBEditEh>(), TextOf, nullptr, true});
  Controls.push_back({"gridB_DBEditEh_Qty", K::Number, "Qty", Plain<TDBEditEh>(), TextOf});
  Controls.push_back({"gridB_DBEditEh_Rate", K::Number, "Rate", Plain<TDBEditEh>(), TextOf});
  Controls.push_back({"gridB_DBEditEh_Day", K::Date, "Day", Plain<TDBEditEh>(), TextOf});
  Controls.push_back({"gridB_DBEditEh_Born", K::Date, "Born", Plain<TDBEditEh>(), TextOf, DateOnlyText});
  // Money with a display format: shown formatted once left, stored as typed.
  Controls.push_back({"gridB_DBEditEh_PriceFormatted", K::Number, "Price",
                      Plain<TDBEditEh>(), TextOf, nullptr, false, false, nullptr,
                      [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetDisplayFormat("¥0.00"); }});
  // Money in its currency form: the field marked as money, no format.
  Controls.push_back({"gridB_DBEditEh_PriceCurrency", K::Number, "Price", Plain<TDBEditEh>(), TextOf, nullptr, false,
                      false, nullptr, [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetCurrency(true); }});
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
  Controls.push_back(GridControl("gridB_grid_DBGridEh", Plain<TDBGridEh>(), GridBCells));
  // The lookup grid over the list of names, its chosen key stored in the
  // field: it shows the chosen name, and a name the list lacks as none.
  Controls.push_back({"gridB_DBLookupGridEh_Name", K::List, "Name",
                      [](TForm* f, const TShownContext& x) -> TWinControl* {
                        auto* c = new TDBLookupGridEh(f);
                        c->SetListSource(x.NamesSource);
                        c->SetKeyField("Name");
                        c->SetListField("Name");
                        return c;
                      },
                      [](TWinControl* w) {
                        // The chosen key, the row the grid marks; with no
                        // key, or one the list lacks, it marks no row.
                        auto* g = dynamic_cast<TDBLookupGridEh*>(w);
                        const String key = g->KeyValue().IsNull() ? String() : g->KeyValue().AsString();
                        return String(key == "Cola" || key == "Juice" || key == "Tea" ? key : String());
                      },
                      [](TWinControl*, TField* f) {
                        const String v = f->AsString();
                        return String(v == "Cola" || v == "Juice" || v == "Tea" ? v : String());
                      }});
}

TWinControl* MakeGridB(TWinControl* Parent, TDataSource* Source, const std::vector<String>& Fields) {
  auto* grid = new TDBGridEh(Parent);
  grid->SetParent(Parent);
  grid->SetBounds(8, 8, Parent->ClientWidth() - 16, Parent->ClientHeight() - 16);
  for (const String& f : Fields) grid->Columns()->Add()->SetFieldName(f);
  grid->SetOptions(grid->Options() - TDBGridOptions{dgTitles});
  grid->SetDataSource(Source);
  return grid;
}

void ExportGridB(TWinControl* Grid, bool Csv, TMemoryStream& Out) {
  auto* g = dynamic_cast<TCustomDBGridEh*>(Grid);
  if (Csv) ExportGridToStream<TDBGridEhExportAsCSV>(g, &Out, true);
  else ExportGridToStream<TDBGridEhExportAsText>(g, &Out, true);
}

void ImportGridBText(TWinControl* Grid, TMemoryStream& In) {
  ImportGridFromStream<TDBGridEhImportAsText>(dynamic_cast<TCustomDBGridEh*>(Grid), &In, true);
}

char GridBCsvSeparator() { return ExportCsvSeparator; }
