// The seam between the ADO classes and a database engine: what the
// connection, the datasets and the commands ask of an engine, whichever it
// is (the SQLite file, SqliteEngine.h; a PostgreSQL server, PgEngine.h).
// Internal to the data-access layer.
//
// Rows read by a dataset are kept packed (PackRow); the packed format, its
// writer (TPackedRowWriter) and its readers (UnpackValue, PlainValue) are
// shared by every engine, so that the fields read the same whatever engine
// the rows came from. The per-row calls of a reading (Step, PackRow) are
// virtual here; the datasets call the file engine's own, non-virtual ones
// when the statement is the file engine's (see TSqliteStatement, final).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Variants.h"

class TSqliteDatabase;

// How a result column is to be read: its Jet type class.
enum class TJetKind { Unknown, Text, Memo, Boolean, Byte, Short, Long, AutoNumber, Single, Double, Currency, DateTime, Blob, Largeint };

TJetKind JetKindOfDeclType(const String& declType, int* width = nullptr);

// What the schema says of one column of a table.
struct TDbColumnInfo {
  String Name;
  String DeclType;  // the Jet type name as declared: "TEXT(16)", "CURRENCY" ...
  bool PrimaryKey = false;
  bool NotNull = false;
  int TextWidth = 0;  // n of TEXT(n); 0 for other types
  bool AutoNumber = false;
  bool HasDefault = false;
};

struct TDbTableInfo {
  String Name;
  std::vector<TDbColumnInfo> Columns;
  std::vector<int> PrimaryKey;  // column indexes in key order
  const TDbColumnInfo* Find(const String& column) const;
};

// An index of a table, as IndexDefs lists it.
struct TDbIndexInfo {
  String Name;
  String Fields;           // "a;b"
  String CaseInsFields;    // those of Fields compared without regard to case
  bool Unique = false;
  bool Primary = false;
};

// --- the packed row ------------------------------------------------------------
// A byte giving the width of the offsets (2, or 4 for rows past 64 KB), a
// table of offsets, one per column (0 for Null), then per column not Null a
// storage byte and its value: 8 bytes for a whole number, a double or an
// exact amount of money (ten-thousandths); a 32-bit length and the bytes
// for texts and blobs.
namespace packed {
constexpr unsigned char Integer = 1;  // the storage codes are SQLite's where they are the same
constexpr unsigned char Float = 2;
constexpr unsigned char Text = 3;
constexpr unsigned char Blob = 4;
constexpr unsigned char Null = 5;
constexpr unsigned char Money = 6;  // an exact amount, in ten-thousandths (a server's numeric)
}  // namespace packed

// Writes one packed row with offsets of type Offset; answers 0 when an
// offset does not fit Offset, else the bytes the row takes. Written while
// everything fits `room`, then only measured (the caller packs again into
// as much room as it answered).
template <class Offset>
class TPackedRowWriter {
 public:
  static constexpr std::size_t kWidth = sizeof(Offset);
  static constexpr std::size_t kNumber = 9;  // a storage byte and 8 bytes
  TPackedRowWriter(std::size_t columns, unsigned char* out, std::size_t room)
      : FN(columns), FOut(out), FRoom(room), FPos(1 + columns * kWidth) {
    FFits = room >= FPos + columns * kNumber;
    // Offset 0 (inside the header, never a value's) stands for Null: the
    // table starts as all Nulls and each value writes its own.
    if (FFits) {
      out[0] = static_cast<unsigned char>(kWidth);
      std::memset(out + 1, 0, columns * kWidth);
    }
  }
  // false when the offset of column i does not fit Offset: the row is then
  // to be packed with wider offsets.
  bool Number(std::size_t i, unsigned char code, const void* eightBytes) {
    if (!Place(i)) return false;
    if (FFits) {
      FOut[FPos] = code;
      std::memcpy(FOut + FPos + 1, eightBytes, 8);
    }
    FPos += kNumber;
    return true;
  }
  bool Int(std::size_t i, std::int64_t v) { return Number(i, packed::Integer, &v); }
  bool Double(std::size_t i, double v) { return Number(i, packed::Float, &v); }
  bool Money(std::size_t i, std::int64_t tenThousandths) { return Number(i, packed::Money, &tenThousandths); }
  bool Bytes(std::size_t i, unsigned char code, const void* bytes, std::uint32_t len) {
    if (!Place(i)) return false;
    if (FFits && FPos + 5 + len + (FN - i - 1) * kNumber > FRoom) FFits = false;
    if (FFits) {
      FOut[FPos] = code;
      std::memcpy(FOut + FPos + 1, &len, 4);
      if (len) std::memcpy(FOut + FPos + 5, bytes, len);
    }
    FPos += 5 + len;
    return true;
  }
  std::size_t Size() const { return FPos; }

 private:
  bool Place(std::size_t i) {
    if (FPos > static_cast<std::size_t>(static_cast<Offset>(~Offset(0)))) return false;
    if (FFits) {
      const Offset offset = static_cast<Offset>(FPos);
      std::memcpy(FOut + 1 + i * kWidth, &offset, kWidth);
    }
    return true;
  }
  std::size_t FN;
  unsigned char* FOut;
  std::size_t FRoom;
  std::size_t FPos;
  bool FFits;
};

inline std::size_t PackedRowLeastFor(std::size_t columns) { return 1 + columns * (2 + 9); }

// A column of a row packed by a statement's PackRow, read as the field of
// its Jet kind reads it.
Variant UnpackValue(const unsigned char* row, int column, TJetKind kind);
// The same column read plainly where its Variant would be a text, a whole
// number or a currency amount (Other otherwise).
TPlainValue PlainValue(const unsigned char* row, int column, TJetKind kind);
// A stored value as the field of its Jet kind reads it. Type is the storage
// code (packed::Integer ...); I (or the amount for Money), D and Text hold
// the value.
Variant JetValue(TJetKind kind, int type, std::int64_t i, double d, std::string_view text);

// --- statements and engines -------------------------------------------------------

class TDbStatement {
 public:
  virtual ~TDbStatement() = default;

  // true while there is a row; raises EDatabaseError on failure.
  virtual bool Step() = 0;
  virtual void Reset() = 0;
  virtual int ColumnCount() const = 0;
  virtual String ColumnName(int i) const = 0;
  // The Jet type name of a column ("TEXT(16)", "CURRENCY"), "" when the
  // engine cannot tell (a computed column whose values then tell).
  virtual String ColumnDeclType(int i) const = 0;
  virtual String ColumnTable(int i) const = 0;   // the base table of a plain column, or ""
  virtual String ColumnOrigin(int i) const = 0;  // its name in that table, or ""
  // The value of a column in the current row: 1 integer, 2 float, 3 text, 4 blob, 5 null.
  virtual int ColumnType(int i) const = 0;
  virtual std::int64_t ColumnInt(int i) const = 0;
  virtual double ColumnDouble(int i) const = 0;
  virtual String ColumnText(int i) const = 0;
  // The value read as a variant of the Jet kind given.
  virtual Variant ColumnValue(int i, TJetKind kind) const = 0;
  // The current row, every column, packed into `out` (see UnpackValue).
  // Returns the bytes the row takes; when that is more than `room`, what
  // was written is not to be used, and the row can be packed again into
  // that much room. PackedRowLeast is the room a row takes at least.
  virtual std::size_t PackRow(unsigned char* out, std::size_t room) const = 0;
  virtual std::size_t PackedRowLeast() const = 0;

  virtual int ParameterCount() const = 0;
  virtual String ParameterName(int i) const = 0;  // 1-based, as ":name" or "" for "?"
  virtual void Bind(int i, const Variant& v) = 0;  // 1-based
  virtual void BindText(int i, const String& s) = 0;
  virtual void BindInt(int i, std::int64_t v) = 0;
  virtual void BindDouble(int i, double v) = 0;
  virtual void BindNull(int i) = 0;
  virtual void ClearBindings() = 0;

  // The tables the statement reads and writes (lower case), and whether what
  // it reads can be known at all (see TDbEngine::ReadingStamp).
  std::vector<String> Reads, Writes;
  bool Opaque = true;
};

class TDbEngine {
 public:
  virtual ~TDbEngine() = default;

  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The file engine behind this one, or nullptr on a server (for the work
  // done on the database file itself: copies, checks, locks).
  virtual TSqliteDatabase* File() { return nullptr; }
  // What the connection names: the file's path, or "server/database".
  virtual String Where() const = 0;

  // A Jet text (the program's SQL) in the engine's dialect.
  virtual String Translate(const String& jet) const = 0;
  // A table's or column's name as the statements the layer writes name it.
  virtual String QuoteName(const String& name) const = 0;

  // Runs one statement already in the engine's dialect; answers the rows it changed.
  virtual int Execute(const String& sql) = 0;
  // A statement of its own (the file engine's Prepare answers its own kind).
  virtual std::unique_ptr<TDbStatement> NewStatement(const String& sql) = 0;
  // The statement of a text read again and again, prepared once and kept
  // while the connection lasts (see TSqliteDatabase::PrepareKept).
  virtual TDbStatement& PrepareKept(const String& sql, bool Unbind = true) = 0;
  // Runs every statement of a text in turn, calling Bind on each before it
  // runs; answers the rows the statements changed.
  virtual int Run(const String& sql, const std::function<void(TDbStatement&)>& Bind) = 0;
  virtual int Changes() const = 0;

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual int TransactionLevel() const = 0;
  // Savepoints around one write of a dataset, so that it is all or nothing
  // even inside a transaction the program began.
  virtual void Savepoint() = 0;
  virtual void Release() = 0;
  virtual void RollbackToSavepoint() = 0;

  // The columns of a table, read from the schema; nullptr when no such table.
  virtual const TDbTableInfo* Table(const String& name) = 0;
  virtual std::vector<TDbIndexInfo> Indexes(const String& table) = 0;

  // --- the rows a dataset writes back -------------------------------------
  // The condition matching one key column (quoted) to a parameter, Null
  // matching Null (a column of the table's primary key, KeyColumn, holds
  // no Null); and the value bound for it from the value read.
  virtual String KeyTerm(const String& quotedColumn, TJetKind kind, bool KeyColumn) const = 0;
  // A date is matched as the number it was read as (both engines compare
  // the stored value read as a date): a stored text that is no date reads
  // as Null there, as it does in the engine's own reading.
  Variant KeyValue(const Variant& read, TJetKind kind) const {
    if (kind != TJetKind::DateTime) return read;
    return read.IsNull() || read.IsEmpty() || read.IsString() ? Null() : Variant(read.RawDouble());
  }
  // Whether an insert reads back what the engine assigned by "RETURNING
  // <columns>" (else by the row id of the last insert: ReadBackSql).
  virtual bool InsertReturns() const = 0;
  // The select reading back the row just inserted (its row id bound as ?).
  virtual String ReadBackSql(const String& columns, const String& quotedTable) const = 0;
  virtual std::int64_t LastInsertRowId() const = 0;

  // A number that stays the same while nothing a statement reading the
  // tables Reads can have changed (see TSqliteDatabase::ReadingStamp); -1
  // when that cannot be told.
  virtual std::int64_t ReadingStamp(const std::vector<String>& Reads, bool Opaque) = 0;
  // Grows whenever anything may have changed at all.
  virtual std::int64_t EverythingStamp() const = 0;

  [[noreturn]] virtual void RaiseError(const String& context = {}) const = 0;
};
