// Choosing a dataset's order and jumping to a record by typing: the key
// combo lists the dataset's indexes (or, for datasets without index
// definitions, its visible text fields) and makes the picked one current;
// the incremental search edit searches the dataset shortly after each key.
#pragma once

#include <memory>

#include "Wwdbcomb.h"
#include "Wwtypes.h"
#include "vcl/Timer.h"

class TwwKeyCombo;

class TwwKeyDataLink : public TDataLink {
  QUILLA_CLASS(TwwKeyDataLink, TDataLink)
 public:
  explicit TwwKeyDataLink(TwwKeyCombo* Combo) : FCombo(Combo) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;

 private:
  TwwKeyCombo* FCombo;
};

using TwwKeyComboCloseUpEvent = TClosure<void(TwwKeyCombo* Sender, bool Select)>;

class TwwKeyCombo : public TwwDBCustomComboBox {
  QUILLA_CLASS(TwwKeyCombo, TwwDBCustomComboBox)
 public:
  explicit TwwKeyCombo(TComponent* AOwner);
  ~TwwKeyCombo() override;

  TDataSource* KeySource() const { return FKeyLink->DataSource(); }
  void SetKeySource(TDataSource* Value);
  bool ShowAllIndexes() const { return FShowAllIndexes; }
  void SetShowAllIndexes(bool Value);
  String PrimaryKeyName = "PrimaryKey";
  bool ForceFieldIndexes = false;
  bool InIndexSwitch[1] = {false};

  bool UsesFieldIndexes(TDataSet* DataSet);
  // Fills the list from the dataset; Grid (optional) says which fields are visible.
  void RefreshIndexList(TComponent* Grid = nullptr);
  void DataSetChangedHook();
  void OpenList() override;
  void CloseList(bool Accept) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TwwKeyComboCloseUpEvent OnKeyCloseUp;

 protected:
  void Change() override;

 private:
  bool FieldVisible(TField* Field, TComponent* Grid);
  String IndexLabel(TIndexDef* Def, TDataSet* DataSet, bool& Descending);
  std::unique_ptr<TwwKeyDataLink> FKeyLink;
  bool FShowAllIndexes = false;
  bool FKeepItems = false;
  bool FInChange = false;
};

QUILLA_ENUM(TwwSearchCaseSensitivity, wwcsAutoDetect, wwcsCaseSensitive, wwcsCaseInsensitive)

class TwwIncrementalSearch;
using TwwAfterSearchEvent = TClosure<void(TwwIncrementalSearch* Sender, bool MatchFound)>;
using TwwPerformSearchEvent = TClosure<void(TObject* Sender, TDataSet* LookupTable, String SearchField,
                                            String SearchValue, bool PerformLookup, bool& Found)>;

class TwwIncrementalSearch : public TCustomEdit {
  QUILLA_CLASS(TwwIncrementalSearch, TCustomEdit)
 public:
  explicit TwwIncrementalSearch(TComponent* AOwner);
  ~TwwIncrementalSearch() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String SearchField;
  void AssignSearchField(const String& Name) { SearchField = Name; }
  String GetSearchField();
  int SearchDelay = 0;
  int DefaultSearchDelay = 200;
  bool ShowMatchText = false;
  // The picture mask that filters typed characters; without one, with
  // PictureMaskFromField, the dataset's mask of the search field.
  String PictureMask;
  bool PictureMaskAutoFill = true;
  bool PictureMaskFromField = false;
  TwwSearchCaseSensitivity CaseSensitivity = wwcsAutoDetect;
  String LastSearchText;
  TTimer* Timer() const { return FTimer; }
  TwwEditFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }

  void Clear();
  void FinishPendingSearch(TObject* Sender = nullptr);
  // Drops a search still waiting for the pause in typing: a record chosen
  // otherwise stays chosen.
  void CancelPendingSearch() { FTimer->SetEnabled(false); }
  void PerformSearch();
  virtual void DoPerformCustomSearch(const String& FieldName, const String& Value, bool& Found);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

  TwwAfterSearchEvent OnAfterSearch;
  TwwPerformSearchEvent OnPerformCustomSearch;

 protected:
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  // Filters a typed character through the picture mask; answers whether
  // the mask handled it (wrote it or refused it).
  bool PictureKey(char32_t Key);
  // The picture mask of the search text (empty: none).
  String SearchPictureMask(bool& AutoFill);
  // Restarts the wait for a pause in typing after the text changed.
  void TextTyped(WORD Key);

 private:
  std::unique_ptr<TDataLink> FDataLink;
  std::unique_ptr<TwwEditFrame> FFrame;
  TTimer* FTimer = nullptr;
};
