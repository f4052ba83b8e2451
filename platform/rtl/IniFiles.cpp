/*
 * Parses INI text into sections and lines, looks keys up and changes them there, and renders the
 * result back to a file. TIniContent does the work for two front ends: TMemIniFile holds one
 * content from construction and writes it on UpdateFile, while TIniFile loads the file for each
 * call and saves it again after a change. The typed reads and writes of the base class go through
 * the virtual ReadString and WriteString, so they behave alike on both. Reading also settles the
 * encoding, which is kept for the write so that a file stays in the encoding it had.
 */
#include "IniFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "PlainFile.h"
#include "Streams.h"

QUILLA_IMPLEMENT_CLASS(EIniFileException)
QUILLA_IMPLEMENT_CLASS(TCustomIniFile)
QUILLA_IMPLEMENT_CLASS(TMemIniFile)
QUILLA_IMPLEMENT_CLASS(TIniFile)

namespace {

// The file's bytes, or false when it cannot be read (a missing file, or
// anything but a plain file: a FIFO or a device in its place is neither
// waited for at the open nor read). An INI file is one the program keeps
// and writes itself: a link at its name is not followed.
bool ReadBytes(const String& fileName, std::string& bytes) {
  return ReadPlainFile(fileName, bytes, UINT64_MAX, nullptr, true) == TPlainFileRead::Done;
}

// Writes the file beside itself and renames it over the old one, so that a
// failed write never leaves a truncated file. The settings it holds are the
// account's alone: the new file is made 0600 under a name no one could
// choose beforehand.
bool WriteBytes(const String& fileName, const std::string& bytes) {
  String temp;
  // The temporary file has to be in the same directory, because rename cannot move a file across
  // file systems.
  const int fd = CreateTempFileBeside(fileName, temp);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before any byte is written; that is no error and the same
    // piece is tried again. A short write just advances done.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts before the old
  // file is replaced.
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Decodes file bytes: UTF-8 with its byte-order mark, else the given
// encoding, else GBK.
String DecodeFile(const std::string& bytes, TEncoding*& encoding) {
  // The choice is handed back through the reference, so the caller can later write with the same
  // encoding. An encoding already set is left alone, whatever the bytes start with.
  if (!encoding) encoding = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? TEncoding::UTF8 : TEncoding::GBK;
  return encoding->Decode(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// TIniContent

void TIniContent::Parse(const String& text) {
  FSections.clear();
  // Section 0 exists even for empty text, so lines ahead of the first header have a place to go
  // and back() is valid below.
  FSections.push_back(Section{});
  // One CR LF anywhere makes Render end all lines that way, so a file with mixed line ends comes
  // out uniform.
  FLineBreak = text.find("\r\n") != String::npos ? "\r\n" : "\n";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
    const String raw = text.substr(i, j - i);
    // CR LF, a lone CR and a lone LF each end one line; taking CR first keeps CR LF from yielding
    // an extra blank line.
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') ++j;
    i = j;

    const String line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      const std::size_t close = line.find(']');
      if (close != String::npos) {
        // Text after the closing bracket is not kept. A '[' line without one falls through and is
        // stored as an ordinary line.
        FSections.push_back(Section{Trim(line.substr(1, close - 1)), {}});
        continue;
      }
    }
    Entry e;
    e.Raw = raw;
    if (!line.empty() && line[0] != ';') {
      // The first '=' divides the line, so a value may hold more of them: "a = b=c" gives the name
      // "a" and the value "b=c". A line with nothing before the '=' has an empty name and is
      // therefore kept verbatim.
      const std::size_t eq = line.find('=');
      if (eq != String::npos) {
        e.Name = Trim(line.substr(0, eq));
        e.Value = Trim(line.substr(eq + 1));
      }
    }
    FSections.back().Entries.push_back(e);
  }
}

// Comments, blank lines and other lines without a name come out exactly as read. Keys are rebuilt
// from name and value, so "a = 1" is written as "a=1".
String TIniContent::Render() const {
  String r;
  for (std::size_t s = 0; s < FSections.size(); ++s) {
    const Section& sec = FSections[s];
    // Section 0 has no header of its own.
    if (s > 0) r += "[" + sec.Name + "]" + FLineBreak;
    for (const Entry& e : sec.Entries) r += (e.Name.empty() ? e.Raw : e.Name + "=" + e.Value) + FLineBreak;
  }
  return r;
}

// When a name occurs twice the first section wins. The pointer goes into the vector, so adding or
// erasing a section may invalidate it.
TIniContent::Section* TIniContent::FindSection(const String& name) {
  for (std::size_t s = 1; s < FSections.size(); ++s)
    if (SameText(FSections[s].Name, name)) return &FSections[s];
  return nullptr;
}

TIniContent::Entry* TIniContent::FindEntry(const String& section, const String& name) {
  Section* sec = FindSection(section);
  if (!sec) return nullptr;
  for (Entry& e : sec->Entries)
    if (!e.Name.empty() && SameText(e.Name, name)) return &e;
  return nullptr;
}

TIniContent::Section& TIniContent::AddSection(const String& name) {
  if (Section* sec = FindSection(name)) return *sec;
  // After Clear even section 0 is gone. Without this line the new section would take its place,
  // where FindSection does not look and Render writes no header.
  if (FSections.empty()) FSections.push_back(Section{});
  FSections.push_back(Section{name, {}});
  return FSections.back();
}

// Removes all sections of that name, not just the first. After an erase the next section has moved
// to index s, so s stays.
void TIniContent::EraseSection(const String& name) {
  for (std::size_t s = 1; s < FSections.size();) {
    if (SameText(FSections[s].Name, name)) FSections.erase(FSections.begin() + static_cast<long>(s));
    else ++s;
  }
}

// Removes the first matching key, the one FindEntry would return. Entries without a name are
// passed over, so comments cannot match.
void TIniContent::DeleteKey(const String& section, const String& name) {
  Section* sec = FindSection(section);
  if (!sec) return;
  for (auto it = sec->Entries.begin(); it != sec->Entries.end(); ++it) {
    if (!it->Name.empty() && SameText(it->Name, name)) {
      sec->Entries.erase(it);
      return;
    }
  }
}

void TIniContent::SetValue(const String& section, const String& name, const String& value) {
  if (Entry* e = FindEntry(section, name)) {
    e->Value = value;
    return;
  }
  Section& sec = AddSection(section);
  // A new key goes after the section's last key, ahead of trailing blank
  // lines and comments that separate it from the next section.
  std::size_t at = sec.Entries.size();
  while (at > 0 && sec.Entries[at - 1].Name.empty()) --at;
  // The section has no key yet. The new one then goes below its comments but above trailing blank
  // lines: with "; note" and a blank line, at ends as 1, between the two.
  if (at == 0) {
    at = sec.Entries.size();
    while (at > 0 && Trim(sec.Entries[at - 1].Raw).empty()) --at;
  }
  sec.Entries.insert(sec.Entries.begin() + static_cast<long>(at), Entry{name, value, {}});
}

// ---------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int def) {
  // StrToIntDef also reads "0x" and "$" hexadecimal.
  return StrToIntDef(ReadString(section, ident, ""), def);
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

// The default travels as 1 or 0 through ReadInteger, so "2" reads as true, and a missing key or a
// word such as "yes" gives def.
bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// A missing key is read as empty text, which is no number, so it ends in def just as unreadable
// text does.
double TCustomIniFile::ReadFloat(const String& section, const String& ident, double def) {
  return StrToFloatDef(ReadString(section, ident, ""), def);
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

// A section counts as existing only if it has at least one key; a bare header or one followed only
// by comments gives false.
bool TCustomIniFile::SectionExists(const String& section) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.IndexOf(ident) >= 0;
}

namespace {

// Fills the list with the keys, or with name=value items, leaving out comments and blank lines. An
// unknown section leaves the list empty. EndUpdate is also called when an exception passes
// through, so BeginUpdate stays paired.
void ListSection(TIniContent& content, const String& section, TStrings* strings, bool withValues) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (TIniContent::Section* sec = content.FindSection(section))
      for (const auto& e : sec->Entries)
        if (!e.Name.empty()) strings->Add(withValues ? e.Name + "=" + e.Value : e.Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void ListSections(TIniContent& content, TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    // Starts at 1 because section 0 is the nameless part before the first header. A name that
    // heads two sections is listed twice.
    for (std::size_t s = 1; s < content.Sections().size(); ++s) strings->Add(content.Sections()[s].Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

}  // namespace

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const String& fileName, TEncoding* encoding)
    : TCustomIniFile(fileName), FEncoding(encoding) {
  Load();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Load() {
  std::string bytes;
  FContent.Clear();
  // DecodeFile stores its choice in FEncoding, so an encoding found on the first successful read
  // also holds for later loads and for UpdateFile.
  if (ReadBytes(FileName(), bytes)) FContent.Parse(DecodeFile(bytes, FEncoding));
  else FContent.Parse("");
  FModified = false;
}

// Returns the value as it stands in the file, with any quotes around it; TIniFile strips one pair.
String TMemIniFile::ReadString(const String& section, const String& ident, const String& def) {
  const TIniContent::Entry* e = FContent.FindEntry(section, ident);
  return e ? e->Value : def;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  FContent.SetValue(section, ident, value);
  FModified = true;
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) { ListSection(FContent, section, strings, false); }
void TMemIniFile::ReadSections(TStrings* strings) { ListSections(FContent, strings); }
void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  ListSection(FContent, section, strings, true);
}

void TMemIniFile::EraseSection(const String& section) {
  FContent.EraseSection(section);
  FModified = true;
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  FContent.DeleteKey(section, ident);
  FModified = true;
}

void TMemIniFile::UpdateFile() {
  // FEncoding is still null when none was given and no file could be read; such a file is created
  // as GBK.
  TEncoding* enc = FEncoding ? FEncoding : TEncoding::GBK;
  // A UTF-8 file keeps its byte-order mark: without it the file would read
  // back as GBK.
  const std::string preamble = enc == TEncoding::UTF8 ? enc->Preamble() : std::string();
  if (!WriteBytes(FileName(), preamble + enc->Encode(FContent.Render())))
    throw EIniFileException("Unable to write to " + FileName());
  FModified = false;
}

// Nothing is renamed on disk. Without reload the content in memory stays and goes to the new name
// at the next UpdateFile.
void TMemIniFile::Rename(const String& fileName, bool reload) {
  FFileName = fileName;
  if (reload) Load();
}

void TMemIniFile::Clear() {
  FContent.Clear();
  // Parse sets up section 0 again and puts the line break back to LF.
  FContent.Parse("");
  FModified = true;
}

void TMemIniFile::GetStrings(TStrings* list) { list->SetText(FContent.Render()); }

// Replaces the whole content, sections included, and takes the line break from the list's text.
void TMemIniFile::SetStrings(const TStrings* list) {
  FContent.Parse(list->Text());
  FModified = true;
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(const String& fileName) : TCustomIniFile(fileName) {}

// Callers pass an uninitialised pointer; it is cleared first so that DecodeFile picks by the
// byte-order mark. For a file that cannot be read it stays null, and Save then uses GBK.
TIniContent TIniFile::Load(TEncoding*& encoding) const {
  TIniContent content;
  std::string bytes;
  encoding = nullptr;
  if (ReadBytes(FileName(), bytes)) content.Parse(DecodeFile(bytes, encoding));
  else content.Parse("");
  return content;
}

void TIniFile::Save(const TIniContent& content, TEncoding* encoding) const {
  if (!encoding) encoding = TEncoding::GBK;
  const std::string preamble = encoding == TEncoding::UTF8 ? encoding->Preamble() : std::string();
  if (!WriteBytes(FileName(), preamble + encoding->Encode(content.Render())))
    throw EIniFileException("Unable to write to " + FileName());
}

String TIniFile::ReadString(const String& section, const String& ident, const String& def) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  const TIniContent::Entry* e = content.FindEntry(section, ident);
  if (!e) return def;
  // The private-profile calls drop one pair of quotes around a value.
  const String& v = e->Value;
  // The length check keeps a lone quote character from counting as both ends of a pair. Quotes
  // that do not match stay: "'a" is returned whole.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Changing one value rewrites the whole file: it is loaded, altered in memory and saved in the
// encoding Load found.
void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  content.SetValue(section, ident, value);
  Save(content, enc);
}

void TIniFile::ReadSection(const String& section, TStrings* strings) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  ListSection(content, section, strings, false);
}

void TIniFile::ReadSections(TStrings* strings) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  ListSections(content, strings);
}

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  ListSection(content, section, strings, true);
}

void TIniFile::EraseSection(const String& section) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  // With nothing to remove the file is not rewritten, and a missing one is not created.
  if (!content.FindSection(section)) return;
  content.EraseSection(section);
  Save(content, enc);
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  TEncoding* enc;
  TIniContent content = Load(enc);
  // As in EraseSection, an absent key leaves the file untouched.
  if (!content.FindEntry(section, ident)) return;
  content.DeleteKey(section, ident);
  Save(content, enc);
}
