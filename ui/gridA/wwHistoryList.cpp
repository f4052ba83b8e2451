/*
 * Keeps a list of strings between runs, as one binary registry value or as the values of an INI
 * section. LoadHistory fills the list and merges it into a target; SaveHistory writes it back,
 * leaving out the oldest entries beyond a positive MaxSize. FLoaded ties the two together: it is
 * set once a load from a named store has run to its end, and the destructor saves only then.
 */
#include "wwHistoryList.h"

#include <algorithm>
#include <vector>

#include "Wwintl.h"
#include "Wwstr.h"
#include "rtl/IniFiles.h"
#include "shell/Registry.h"

QUILLA_PUBLISHED(TwwHistoryList,
  Property("Section", &Self::Section),
  Property("FileName", &Self::FileName, &Self::SetFileName),
  Property("MaxSize", &Self::MaxSize).Default(-1),
  Property("StorageType", &Self::StorageType).Default(stIniFile),
  Property("Enabled", &Self::Enabled).Default(false),
  Property("MRUEnabled", &Self::MRUEnabled).Default(false),
  Property("MRUMaxSize", &Self::MRUMaxSize).Default(2))

TwwHistoryList::TwwHistoryList() : FList(std::make_unique<TStringList>()) {}

TwwHistoryList::~TwwHistoryList() {
  // Without a completed load the list may lack the stored entries, and saving it would overwrite
  // them.
  if (FLoaded && !(Owner && Owner->ComponentState().Contains(csDesigning))) {
    try {
      SaveHistory();
    } catch (...) {
      // A history that cannot be stored is lost; the owner goes on closing.
    }
  }
}

void TwwHistoryList::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwHistoryList*>(Source)) {
    Section = s->Section;
    // Copies the field itself, not the result of FileName(), so a name left to default is still
    // worked out afresh in the copy.
    FFileName = s->FFileName;
    MaxSize = s->MaxSize;
    StorageType = s->StorageType;
    Enabled = s->Enabled;
    MRUEnabled = s->MRUEnabled;
    MRUMaxSize = s->MRUMaxSize;
    return;
  }
  TPersistent::Assign(Source);
}

String TwwHistoryList::FileName() const {
  if (!FFileName.empty()) return FFileName;
  String name = GlobalIntl ? GlobalIntl->IniFileName : String();
  // Registry storage gets no default here; an empty result makes loading and saving skip the
  // store.
  if (name.empty() && StorageType == stIniFile && Owner && !Owner->ComponentState().Contains(csDesigning))
    name = FileBaseName(ParamStr(0)) + ".ini";
  return name;
}

int TwwHistoryList::RecentCount() const {
  return Enabled && MRUEnabled ? std::min(MRUMaxSize, FList->Count()) : 0;
}

void TwwHistoryList::LoadHistory(TStrings* Target) {
  const String file = FileName();
  const bool stored = !Section.empty() && !file.empty();
  if (stored) {
    if (StorageType == stRegistry) {
      TRegistry reg;
      reg.SetRootKey(HKEY_CURRENT_USER);
      if (reg.OpenKey(file, true)) {
        // A value that does not exist yet has no size: nothing is read.
        const int size = reg.ValueExists(Section) ? reg.GetDataSize(Section) : 0;
        if (size > 0) {
          std::vector<char> bytes(static_cast<std::size_t>(size));
          const int read = reg.ReadBinaryData(Section, bytes.data(), size);
          FList->SetText(String(bytes.data(), static_cast<std::size_t>(std::clamp(read, 0, size))));
        }
        reg.CloseKey();
      }
    } else {
      FList->Clear();
      TIniFile ini(file);
      TStringList names;
      ini.ReadSection(Section, &names);
      for (int i = 0; i < names.Count(); ++i) FList->Add(ini.ReadString(Section, names.Strings(i), ""));
    }
  }
  // Runs without a store too, from whatever the list already holds.
  if (Target)
    for (int i = 0; i < FList->Count(); ++i)
      if (Target->IndexOf(FList->Strings(i)) < 0) Target->Add(FList->Strings(i));
  if (stored) FLoaded = true;
}

void TwwHistoryList::SaveHistory() {
  const String file = FileName();
  if (Section.empty() || file.empty()) return;
  if (StorageType == stRegistry) {
    // This branch shortens the list itself, while the INI branch only skips the older entries.
    if (MaxSize > 0)
      while (FList->Count() > MaxSize) FList->Delete(0);
    String text;
    for (int i = 0; i < FList->Count(); ++i) text += FList->Strings(i) + "\r\n";
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(file, true)) return;
    reg.WriteBinaryData(Section, text.data(), static_cast<int>(text.size()));
    reg.CloseKey();
    return;
  }
  TIniFile ini(file);
  // Entries left under keys that are not written again would otherwise come back at the next load.
  ini.EraseSection(Section);
  // With 5 entries and MaxSize 3, first is 2 and the keys written are 2, 3 and 4. Loading asks the
  // section for its key names, so they need not start at 0.
  const int first = MaxSize > 0 ? std::max(FList->Count() - MaxSize, 0) : 0;
  for (int i = first; i < FList->Count(); ++i) ini.WriteString(Section, IntToStr(i), FList->Strings(i));
}
