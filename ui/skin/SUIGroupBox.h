// Skinned group boxes: a frame in the style's border colour, open under its
// caption, that passes its style on to the controls placed directly in it.
#pragma once

#include "SUIImagePanel.h"

class TsuiCustomGroupBox : public TsuiCustomPanel {
  QUILLA_CLASS(TsuiCustomGroupBox, TsuiCustomPanel)
 public:
  explicit TsuiCustomGroupBox(TComponent* AOwner);

  // The group box's own caption; the control text stays a single space.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);

 protected:
  virtual void ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme);
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  String FCaption;
  TColor FBorderColor = clBlack;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;

 private:
  void CMFontChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  END_MESSAGE_MAP(TsuiCustomPanel)
};

class TsuiGroupBox : public TsuiCustomGroupBox {
  QUILLA_CLASS(TsuiGroupBox, TsuiCustomGroupBox)
 public:
  explicit TsuiGroupBox(TComponent* AOwner) : TsuiCustomGroupBox(AOwner) {}
};
