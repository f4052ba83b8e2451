// The rich edit wrapper: TCustomRichEdit and TRichEdit over the control
// library's rich edit window, with the lines as a string list (loading and
// saving rich text unless PlainText), the character attributes of the
// selection and of new text, the paragraph attributes of the selection, find
// and printing.
#pragma once

#include <functional>
#include <memory>

#include "db/DB.h"  // TAlignment
#include "rtl/Strings.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"  // TScrollStyle

class TCustomRichEdit;

QUILLA_ENUM(TAttributeType, atSelected, atDefaultText)
QUILLA_ENUM(TConsistentAttribute, caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected)
using TConsistentAttributes = Set<TConsistentAttribute>;
QUILLA_ENUM(TNumberingStyle, nsNone, nsBullet)
QUILLA_ENUM(TSearchType, stWholeWord, stMatchCase)
using TSearchTypes = Set<TSearchType>;

// Character attributes of the selection (atSelected) or of the text typed
// where no other format applies (atDefaultText). Size is in points, Height
// in pixels of the screen.
class TTextAttributes : public TPersistent {
  QUILLA_CLASS(TTextAttributes, TPersistent)
 public:
  TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType);
  void Assign(TPersistent* Source) override;

  String Name();
  void SetName(const String& Value);
  int Size();
  void SetSize(int Value);
  int Height();
  void SetHeight(int Value);
  TColor Color();
  void SetColor(TColor Value);
  TFontStyles Style();
  void SetStyle(TFontStyles Value);
  TFontCharset Charset();
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch();
  void SetPitch(TFontPitch Value);
  bool Protected();
  void SetProtected(bool Value);
  // The attributes the whole selection shares.
  TConsistentAttributes ConsistentAttributes();

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void Get(void* Format);
  void Set(void* Format);
  TCustomRichEdit* FRichEdit;
  TAttributeType FType;
};

// Paragraph attributes of the paragraphs the selection touches. Indents are
// in points: FirstIndent of the first line, LeftIndent of the others
// relative to it, RightIndent from the right edge.
class TParaAttributes : public TPersistent {
  QUILLA_CLASS(TParaAttributes, TPersistent)
 public:
  explicit TParaAttributes(TCustomRichEdit* AOwner);
  void Assign(TPersistent* Source) override;

  TAlignment Alignment();
  void SetAlignment(TAlignment Value);
  int FirstIndent();
  void SetFirstIndent(int Value);
  int LeftIndent();
  void SetLeftIndent(int Value);
  int RightIndent();
  void SetRightIndent(int Value);
  TNumberingStyle Numbering();
  void SetNumbering(TNumberingStyle Value);
  // Tab stops in points.
  int Tab(int Index);
  void SetTab(int Index, int Value);
  int TabCount();
  void SetTabCount(int Value);

 private:
  void Get(void* Format);
  void Set(void* Format);
  TCustomRichEdit* FRichEdit;
};

// The lines of a rich edit (its display lines, as the window wraps them).
class TRichEditStrings : public TStrings {
  QUILLA_CLASS(TRichEditStrings, TStrings)
 public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
  int Count() const override;
  String Strings(int index) const override;
  void SetStrings(int index, const String& s) override;
  void Insert(int index, const String& s) override;
  void Delete(int index) override;
  void Clear() override;
  void SetText(const String& text) override;
  // Rich text unless the control is PlainText (plain text read as UTF-8 or
  // GBK, written as UTF-8); a file that is not rich text loads as text.
  // The encoding is not used: rich text carries its own code page.
  void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr) override;
  void SaveToStream(TStream* stream, TEncoding* encoding = nullptr) const override;

 private:
  TCustomRichEdit* FRichEdit;
};

using TRichEditProtectChange =
    TClosure<void(TObject* Sender, int StartPos, int EndPos, bool& AllowChange)>;
using TRichEditResizeEvent = TClosure<void(TObject* Sender, TRect Rect)>;
using TRichEditSaveClipboard = TClosure<void(TObject* Sender, int NumObjects, int NumChars, bool& SaveClipboard)>;


class TCustomRichEdit : public TWinControl {
  QUILLA_CLASS(TCustomRichEdit, TWinControl)
 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  // The lines: LoadFromFile and SaveToFile on them read and write rich
  // text (or plain text when PlainText is set).
  TRichEditStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value);
  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }

  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  void SetSelText(const String& Value);
  void SelectAll();
  void ClearSelection();
  void Clear();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool CanUndo();
  bool Modified();
  void SetModified(bool Value);
  // The position of the first match in [StartPos, StartPos + Length), or -1.
  int FindText(const String& SearchStr, int StartPos, int Length, TSearchTypes Options);
  // Prints through the installed print procedure.
  void Print(const String& Caption);
  // Lays the text out page by page onto a DC: `PageTwips` is the printable
  // rectangle in twips; NewPage runs between pages. Returns the page count.
  int PrintOnto(HDC DC, const TRect& PageTwips, const std::function<void()>& NewPage);
  // The page rectangle (in points of the printer) Print lays the text into;
  // empty means the printer's whole printable page.
  TRect PageRect{};

  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool HideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

  String GetText() const override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  TRichEditProtectChange OnProtectChange;
  TRichEditResizeEvent OnResizeRequest;
  TRichEditSaveClipboard OnSaveClipboard;

 protected:
  friend class TRichEditStrings;
  friend class TTextAttributes;
  friend class TParaAttributes;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Change();
  virtual void SelectionChange();
  virtual bool ProtectChange(int StartPos, int EndPos);
  virtual void RequestSize(const TRect& Rect);
  virtual bool SaveClipboard(int NumObj, int NumChars);
  // Streams the window's text in or out (rich text unless plain).
  void StreamIn(const std::string& Bytes, bool Selection, bool Plain);
  std::string StreamOut(bool Selection, bool Plain);

 public:
  void DefaultHandler(TMessage& Message) override;

 private:
  // Mouse buttons and moves reach the window class too (the control's own
  // mouse handling does not always pass them on).
  void WMMouse(TMessage& Message);
  bool FPassedOn = false;
  void CNCommand(TWMCommand& Message);
  void CNNotify(TWMNotify& Message);
  void CMFontChanged(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMColorChanged(TMessage& Message);

  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TTextAttributes> FSelAttributes;
  std::unique_ptr<TTextAttributes> FDefAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  std::string FSaved;  // the text kept while the window is re-created
  bool FHasSaved = false;
  bool FPlainText = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  bool FHideSelection = true;
  bool FHideScrollBars = true;
  bool FReadOnly = false;
  int FMaxLength = 0;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FModifiedSaved = false;
  TBorderStyle FBorderStyle = bsSingle;
  TAlignment FAlignment = taLeftJustify;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TWinControl)
};

class TRichEdit : public TCustomRichEdit {
  QUILLA_CLASS(TRichEdit, TCustomRichEdit)
 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};
