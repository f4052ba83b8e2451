// Record-by-record filtering of a dataset by an application event: OnFilter
// is asked for every record the dataset reads, with an hourglass while
// records are being rejected and Escape to cancel; FilterFieldParam reads any
// field of the record under test from inside the event. One of these is
// owned by each of the family's dataset components.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Wwtypes.h"
#include "db/DB.h"

class TwwLocalFilter : public TObject {
 public:
  using TFilterEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
  using TEscapeEvent = std::function<void(TDataSet* DataSet)>;

  // `Short` gives the stored procedure's behaviour: the options neither
  // switch filtering off nor show the hourglass nor watch for Escape.
  explicit TwwLocalFilter(TDataSet* DataSet, bool Short = false);
  ~TwwLocalFilter();
  TwwLocalFilter(const TwwLocalFilter&) = delete;
  TwwLocalFilter& operator=(const TwwLocalFilter&) = delete;

  const TFilterEvent& OnFilter() const { return FOnFilter; }
  // Stores the event and installs it (or removes it when empty).
  void SetOnFilter(TFilterEvent Value);
  TEscapeEvent OnFilterEscape;
  TwwOnFilterOptions OnFilterOptions() const { return FOptions; }
  // Switching ofoEnabled off on an active dataset shows the records again.
  void SetOnFilterOptions(TwwOnFilterOptions Value);

  // Installs the event on the dataset (true), or removes it.
  bool InstallFilterCallback(bool WithCallback);
  // 1 to show the record the dataset is on, 0 to hide it.
  int FilterRecordCallback();
  // The arrow again after a fetch that showed the hourglass.
  void RestoreFilterCursor();
  // Any field of the record under test, valid inside OnFilter; the same
  // parameter object every time.
  TParam* FilterFieldParam(const String& FieldName);
  bool Installed() const { return FHandle != 0; }

 private:
  void Refetch();

  TDataSet* FDataSet;
  bool FShort;
  TFilterEvent FOnFilter;
  TwwOnFilterOptions FOptions{ofoEnabled, ofoShowHourGlass};
  // The engine's handle of the installed filter (0: none).
  int FHandle = 0;
  bool FInFilter = false;
  bool FInCallback = false;
  bool FHourGlass = false;
  int FCalls = 0;
  std::vector<unsigned char> FFieldBuffer;
  TParam FParam{"FilterField"};
};
