// Reading and writing components in the text form format.
//
// A form's constructor loads its layout with InitInheritedComponent(this,
// classid(TForm)): the form files of its class and of each ancestor class
// (embedded by quilla_forms in CMake) are applied in turn, ancestor first, so
// a descendant's `inherited` entries change what its ancestor made. After the
// whole tree is read, references by name are resolved (also into other loaded
// roots: `DataSource = DinDB.dsMenu`), events are bound to the root's
// published methods by name, and every component read gets Loaded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classes/Component.h"
#include "classes/FormText.h"
#include "rtl/Streams.h"
#include "rtl/Strings.h"

class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
  QUILLA_CLASS(TFiler, TObject)
 public:
  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  // The object that the written one descends from (nullptr: none).
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren = false;

  // Extra data of an object under a property name. The reader calls ReadData
  // when the form file has that name; the writer calls WriteData when HasData.
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // The same for raw bytes, written as `{ hex }`.
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;

 protected:
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
};

// What several readers share while one root is loaded from its own and its
// ancestors' form files: the components read and the references to resolve.
struct TLoadSession;

class TReader : public TFiler {
  QUILLA_CLASS(TReader, TFiler)
 public:
  explicit TReader(const String& Text);
  explicit TReader(TStream* Stream);
  // Reads a form resource's tree parsed once for every reader of it.
  explicit TReader(std::shared_ptr<const TFormObject> Tree);
  ~TReader() override;

  // Reads the whole text onto Root (nullptr: a new component of the class the
  // text names, owned by Owner), resolves references and calls Loaded.
  TComponent* ReadRootComponent(TComponent* Root, TComponent* Owner = nullptr);
  // Reads the properties and children of the object being read into Instance
  // (what TComponent::ReadState does).
  void ReadData(TComponent* Instance);

  TComponent* Owner() const { return FOwner; }
  // The component whose block encloses the one being read.
  TComponent* Parent() const { return FParent; }
  // The line of the property or value being read.
  int Line() const { return FLine; }

  // Values, for DefineProperty readers. Each raises EReadError naming the
  // line when the form file holds something else.
  TValueType NextValue() const;
  bool EndOfList() const;
  void ReadListBegin();
  void ReadListEnd();
  int64_t ReadInteger();
  int64_t ReadInt64() { return ReadInteger(); }
  double ReadFloat();
  Currency ReadCurrency();
  TDateTime ReadDate();
  String ReadString();
  String ReadIdent();
  bool ReadBoolean();
  char ReadChar();
  // A nested list of strings: ( 'a' 'b' ).
  void ReadStrings(TStrings* Strings);
  void ReadCollection(TCollection* Collection);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  // Applies one form text as a layer onto an existing root within a session
  // (used for visual form inheritance).
  void ReadLayer(TComponent* Root, TLoadSession& Session);

  [[noreturn]] void Error(const String& Message) const;

 private:
  friend struct TLoadSession;
  const TFormValue& TakeValue(const char* what);
  void ReadProperties(TPersistent* Instance, const std::vector<TFormProperty>& Props, const String& Path);
  void ReadProperty(TPersistent* Instance, const TFormProperty& Prop, const String& Path);
  void ReadPropValue(TPersistent* Instance, PPropInfo Info, const TFormValue& Value, const String& Where);
  void ReadChild(const TFormObject& Node);
  void ApplyCollection(TCollection* Collection, const TFormValue& Value, const String& Where);
  [[noreturn]] void PropError(const String& Where, const String& Message, int Line) const;

  // The parsed text: parsed by the reader, or shared with other readers of
  // the same form resource (FShared).
  const TFormObject& Tree() const { return FShared ? *FShared : FTree; }
  TFormObject FTree;
  std::shared_ptr<const TFormObject> FShared;
  bool FParsed = false;
  String FText;
  TLoadSession* FSession = nullptr;
  std::unique_ptr<TLoadSession> FOwnSession;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  const TFormObject* FNode = nullptr;
  String FRootFileName;  // the root's name as the text writes it
  int FLine = 0;
  // The property being resolved through DefineProperties, and its value.
  String FPropName;
  const TFormValue* FPropValue = nullptr;
  bool FPropHandled = false;
  // Values of a defined property not yet taken; lists push a level.
  std::vector<std::vector<const TFormValue*>> FPending;
  std::vector<size_t> FPendingPos;
};

class TWriter : public TFiler {
  QUILLA_CLASS(TWriter, TFiler)
 public:
  TWriter() = default;
  // The text goes to Stream when the writer is flushed or destroyed.
  explicit TWriter(TStream* Stream) : FStream(Stream) {}
  ~TWriter() override;

  // Writes Root with its children: `object Name: TClass ... end`.
  void WriteRootComponent(TComponent* Root);
  void WriteComponent(TComponent* Component);
  // The properties and children of Instance (what TComponent::WriteState does).
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);

  // Values, for DefineProperty writers.
  void WriteInteger(int64_t Value);
  void WriteFloat(double Value);
  void WriteCurrency(const Currency& Value);
  void WriteDate(TDateTime Value);
  void WriteString(const String& Value);
  void WriteIdent(const String& Ident);
  void WriteBoolean(bool Value);
  void WriteChar(char Value);
  // A variant: Null, nil, a number, True/False or a string (see TPropVariant).
  void WriteVariant(const TPropVariant& Value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteStrings(const TStrings* Strings);
  void WriteCollection(TCollection* Collection);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  const String& Text() const { return FText; }
  void FlushBuffer();

 private:
  void WriteProperty(TPersistent* Instance, PPropInfo Info);
  void BeginProperty(const String& Name);
  void Value(const String& Token);
  void NewLine();
  String ReferenceName(TComponent* Component) const;

  TStream* FStream = nullptr;
  size_t FFlushed = 0;
  String FText;
  int FIndent = 0;
  String FPrefix;  // path of the persistent whose properties are written
  int FListDepth = 0;
  bool FFirstInList = false;
  TPersistent* FDefining = nullptr;
};

// ---------------------------------------------------------------------------
// Loading and saving whole roots.

// Reads a root from form text (nullptr: create the class the text names, with Owner).
TComponent* ReadComponentText(const String& Text, TComponent* Instance = nullptr, TComponent* Owner = nullptr);
// The form text of a component and everything it streams.
String WriteComponentText(TComponent* Instance);
TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance);
void WriteComponentResFile(const String& FileName, TComponent* Instance);

// Form files compiled into the program, found by class name (TfrmMain) or
// unit name (FmMain), case ignored.
void RegisterFormResource(const char* Name, const char* Text, size_t Length);
const String* FindFormResource(const String& Name);
// Reads the embedded form of that name into Instance; false when there is none.
bool ReadComponentRes(const String& ResName, TComponent* Instance);
// Applies the forms of Instance's class and of its ancestors below
// RootAncestor, ancestor first, then resolves references and calls Loaded on
// the components read. Layers already applied to Instance are skipped, so a
// constructor may call it for its own class after its ancestor's constructor
// did for the ancestor. False when none of the classes has a form file.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

// Roots that other forms may refer to by name (data modules, forms). A root
// read from a form file is added; it leaves when freed.
void AddGlobalRoot(TComponent* Root);
void RemoveGlobalRoot(TComponent* Root);
TComponent* FindGlobalComponent(const String& Name);
// An extra search, as the class library's Screen provides for its forms.
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
