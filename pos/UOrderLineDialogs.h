// The small dialogs of the order windows: the remark of one line or of the
// whole order, a new quantity, the price of a market-price dish and the
// number of portions, with the remark picker frame two of them share. The
// dialogs only collect values; the opener writes them.
#pragma once

#include "UDBEditBaseForm.h"
#include "db/ADODB.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The preset remarks of the table Additional in a list, and the remark text.
class TMenoInfoFrame : public TFrame {
  QUILLA_CLASS(TMenoInfoFrame, TFrame)
 public:
  explicit TMenoInfoFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TsuiComboBox* cbMemoInfo = nullptr;
  TsuiEdit* etMemoInfo = nullptr;

  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  void LoadMemos();
  // A chosen preset remark becomes the text, or is appended after ";".
  void cbMemoInfoSelect(TObject* Sender);

 private:
  TADOConnection* FConnection = nullptr;
};

// "项目备注": the remark of the current line, optionally for every line.
class TOrderMemoForm : public TDBEditBaseForm {
  QUILLA_CLASS(TOrderMemoForm, TDBEditBaseForm)
 public:
  explicit TOrderMemoForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiGroupBox* gbMemo = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* lbMenuName = nullptr;
  TMenoInfoFrame* MenoFr = nullptr;
  TsuiButton* btClear = nullptr;
  TsuiCheckBox* cbAllApp = nullptr;

  void FormShow(TObject* Sender);
  void btClearClick(TObject* Sender);
  void atOKExecute(TObject* Sender);
};

// "时价商品": the price and quantity of a market-price dish.
class TTimeMenuForm : public TDBEditBaseForm {
  QUILLA_CLASS(TTimeMenuForm, TDBEditBaseForm)
 public:
  explicit TTimeMenuForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TsuiEdit* etMenuName = nullptr;
  TsuiNumberEdit* etTimePrice = nullptr;
  TsuiNumberEdit* etMenuNum = nullptr;
  TMenoInfoFrame* MenoFr = nullptr;
  TsuiButton* btClear = nullptr;

  void FormShow(TObject* Sender);
  void etTimePriceKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void atOKExecute(TObject* Sender);
  // The price as typed, exactly, and the quantity, once OK has accepted them.
  const Currency& Price() const { return FPrice; }
  double Quantity() const { return FQuantity; }

 private:
  Currency FPrice;
  double FQuantity = 0;
};

// "修改数量": a new quantity, greater than 0.
class TMenuNumFrom : public TDBEditBaseForm {
  QUILLA_CLASS(TMenuNumFrom, TDBEditBaseForm)
 public:
  explicit TMenuNumFrom(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TLabel* lbMenuName = nullptr;
  TsuiNumberEdit* etMenuNum = nullptr;

  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);
  // The quantity once OK has accepted it.
  double Quantity() const { return FQuantity; }

 private:
  double FQuantity = 0;
};

// "输入份数": the number of portions.
class TOtherNumForm : public TDBEditBaseForm {
  QUILLA_CLASS(TOtherNumForm, TDBEditBaseForm)
 public:
  explicit TOtherNumForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TsuiNumberEdit* etOtherNum = nullptr;

  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);
};

// The dialogs as the order windows run them for the pending dish and the
// current line. Each answers false when the dialog was cancelled.
// The market price: on OK the dish takes the typed quantity, the price (also
// as its OtherPrice) and the remark.
bool AskMarketPrice(const TUIf& UIf, TOrderMenuXHV& Menu);
// The portions: on OK the dish's OtherNum; a text that is not a whole number
// raises and the dish is not taken.
bool AskPortions(const TUIf& UIf, TOrderMenuXHV& Menu);
// A new quantity for the line named Name, starting at Num.
bool AskLineQuantity(const TUIf& UIf, const String& Name, double& Num);
// The refusal of a quantity of 0 or less, as the quantity dialogs and the
// cashier's add step show it.
extern const char* const QuantityNotPositiveText;
// Whether the quantity `Edit` shows can be stored: a number, above 0, that
// QuantityRefusal passes; otherwise says why and puts the focus back on it
// with its text selected.
bool QuantityFits(TsuiNumberEdit* Edit);
// Why the quantity `Edit` shows cannot be stored, without a word to the
// user; empty when it can.
String QuantityFieldRefusal(TsuiNumberEdit* Edit);
// The remark of the line named Name, and whether it goes to every line.
bool AskLineMemo(const TUIf& UIf, const String& Name, String& Memo, bool& AllLines);
