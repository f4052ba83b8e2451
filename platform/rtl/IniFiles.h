// INI files read and written the way the private-profile calls do: sections
// and keys are found without regard to case, a missing key or file gives the
// default, values are trimmed, a line starting with ';' is a comment. Files
// are GBK unless they start with the UTF-8 byte-order mark.
#pragma once

#include <memory>
#include <vector>

#include "Gbk.h"
#include "Strings.h"
#include "SysUtils.h"
#include "System.h"

QUILLA_EXCEPTION(EIniFileException, Exception)

class TCustomIniFile : public TObject {
  QUILLA_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const String& fileName) : FFileName(fileName) {}
  const String& FileName() const { return FFileName; }

  virtual String ReadString(const String& section, const String& ident, const String& def) = 0;
  virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
  // A value that is not a number gives the default; integers also read
  // "0x"-prefixed hexadecimal.
  int ReadInteger(const String& section, const String& ident, int def);
  void WriteInteger(const String& section, const String& ident, int value);
  // "0" is false, any other number true; other text gives the default.
  bool ReadBool(const String& section, const String& ident, bool def);
  void WriteBool(const String& section, const String& ident, bool value);  // "1" / "0"
  double ReadFloat(const String& section, const String& ident, double def);
  void WriteFloat(const String& section, const String& ident, double value);

  bool SectionExists(const String& section);
  virtual bool ValueExists(const String& section, const String& ident);
  // The keys of a section, the section names, and the section's lines as
  // name=value items.
  virtual void ReadSection(const String& section, TStrings* strings) = 0;
  virtual void ReadSections(TStrings* strings) = 0;
  virtual void ReadSectionValues(const String& section, TStrings* strings) = 0;
  virtual void EraseSection(const String& section) = 0;
  virtual void DeleteKey(const String& section, const String& ident) = 0;
  // Writes pending changes to the file.
  virtual void UpdateFile() = 0;

 protected:
  String FFileName;
};

// The parsed content of one INI file, kept in memory.
class TIniContent {
 public:
  struct Entry {
    String Name;   // empty for a line that is not name=value (kept verbatim)
    String Value;
    String Raw;
  };
  struct Section {
    String Name;
    std::vector<Entry> Entries;
  };

  void Parse(const String& text);
  // Lines end as they did in the parsed text (CR LF or LF).
  String Render() const;
  Section* FindSection(const String& name);
  Entry* FindEntry(const String& section, const String& name);
  Section& AddSection(const String& name);
  void EraseSection(const String& name);
  void DeleteKey(const String& section, const String& name);
  void SetValue(const String& section, const String& name, const String& value);
  void Clear() { FSections.clear(); }
  std::vector<Section>& Sections() { return FSections; }

 private:
  // Section 0 holds the lines before the first header (name empty).
  std::vector<Section> FSections;
  String FLineBreak = "\n";
};

// Keeps the whole file in memory; writes it back only on UpdateFile.
class TMemIniFile : public TCustomIniFile {
  QUILLA_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // A missing file is an empty one. With no encoding the file is read as UTF-8
  // when it carries the byte-order mark, else as GBK, and written back the
  // same way.
  explicit TMemIniFile(const String& fileName, TEncoding* encoding = nullptr);
  ~TMemIniFile() override;

  String ReadString(const String& section, const String& ident, const String& def) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  void UpdateFile() override;
  // Takes a new file name; with reload the content is read from it.
  void Rename(const String& fileName, bool reload);
  void Clear();
  void GetStrings(TStrings* list);
  void SetStrings(const TStrings* list);

 private:
  void Load();
  TIniContent FContent;
  TEncoding* FEncoding = nullptr;
  bool FModified = false;
};

// Reads the file afresh on every call and writes each change through to the
// file at once, as the private-profile calls do.
class TIniFile : public TCustomIniFile {
  QUILLA_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const String& fileName);

  String ReadString(const String& section, const String& ident, const String& def) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  // Nothing is pending: every write has reached the file. A write that cannot
  // reach the file raises EIniFileException "Unable to write to <file>".
  void UpdateFile() override {}

 private:
  TIniContent Load(TEncoding*& encoding) const;
  void Save(const TIniContent& content, TEncoding* encoding) const;
};
