// TsuiFileTheme: a component that names a skin file; skinned components
// whose FileTheme refers to it and whose UIStyle is FromThemeFile take their
// colours, pictures, integers and switches from it by key.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "SUIThemes.h"
#include "classes/Component.h"
#include "vcl/Graphics.h"

class TsuiFileTheme : public TComponent {
  QUILLA_CLASS(TsuiFileTheme, TComponent)
 public:
  explicit TsuiFileTheme(TComponent* AOwner);
  ~TsuiFileTheme() override;

  // The file's path as found (given path, program folder, Windows folder,
  // system folder); a file found nowhere changes nothing.
  const String& ThemeFile() const { return FThemeFile; }
  void SetThemeFile(const String& Value);
  const String& Password() const { return FPassword; }
  // Stores the password and, when not empty, loads the file again.
  void SetPassword(const String& Value);
  // The last load succeeded.
  bool Ready() const { return FReady; }
  void SetReady(bool) {}
  // Why the last load failed ("" after a success or before any load).
  const String& LastError() const;

  // Index-based getters: the key tables of SUI2Define.
  int GetColor(int Index) const;
  int GetInt(int Index) const;
  bool GetBool(int Index) const;
  // The picture (owned by the reader) or nullptr.
  TBitmap* GetBitmap(int Index) const;
  // Frame FrameIndex of FrameCount (both non-zero), else the whole picture.
  void GetBitmapPart(int Index, TGraphic* Graphic, int FrameIndex, int FrameCount) const;
  // The same picture or frame for every control that shows it: made once
  // (in the given pixel format, pfDevice: as read; turned half round when
  // Rotated) and shared, so that many controls hold one copy. The controls
  // only draw it. nullptr when the skin has no such picture.
  std::shared_ptr<TBitmap> SharedPicture(int Index, int FrameIndex, int FrameCount, TPixelFormat Format,
                                         bool Rotated) const;

 private:
  String FThemeFile;
  String FPassword;
  bool FReady = false;
  std::unique_ptr<TsuiFileThemeMgr> FMgr;
  // The pictures handed out, by index, frame, frame count, format and turn.
  mutable std::map<std::tuple<int, int, int, int, bool>, std::shared_ptr<TBitmap>> FShared;
};
