// TwwHistoryList: the entries typed into a combo box, kept between runs in
// the registry or an INI file; the combo shows the most recent ones first.
#pragma once

#include <memory>

#include "classes/Classes.h"
#include "rtl/Strings.h"

QUILLA_ENUM(TwwStorageType, stRegistry, stIniFile)

class TwwHistoryList : public TPersistent {
  QUILLA_CLASS(TwwHistoryList, TPersistent)
 public:
  TwwHistoryList();
  ~TwwHistoryList() override;
  void Assign(TPersistent* Source) override;

  String Section;
  // The set name, or the global settings' INI file, or the program's name with ".ini".
  String FileName() const;
  void SetFileName(const String& Value) { FFileName = Value; }
  int MaxSize = -1;
  TwwStorageType StorageType = stIniFile;
  bool Enabled = false;
  bool MRUEnabled = false;
  int MRUMaxSize = 2;

  // The combo box that owns the history.
  TComponent* Owner = nullptr;
  // The entries, oldest first.
  TStringList* List() const { return FList.get(); }
  bool Loaded() const { return FLoaded; }

  // Loads the stored entries and appends those the target lacks.
  void LoadHistory(TStrings* Target);
  void SaveHistory();
  int RecentCount() const;

 private:
  String FFileName;
  std::unique_ptr<TStringList> FList;
  bool FLoaded = false;
};
