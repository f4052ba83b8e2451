// TsuiFileTheme: a component that names a skin file; skinned components
// whose FileTheme refers to it and whose UIStyle is FromThemeFile take their
// colours, pictures, integers and switches from it by key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "SUIThemes.h"
#include "classes/Component.h"
#include "vcl/Graphics.h"

// A skin file's picture as a graphic a TPicture holds: it draws the bitmap
// shared by every control showing the picture. A picture assigned from it
// shares the same bitmap; resizing it or loading into it gives it one of
// its own first. A bitmap assigned from it gets a copy of the pixels.
class TsuiSharedBitmap : public TGraphic {
  QUILLA_CLASS(TsuiSharedBitmap, TGraphic)
 public:
  TsuiSharedBitmap() = default;
  explicit TsuiSharedBitmap(std::shared_ptr<TBitmap> Bitmap) : FBitmap(std::move(Bitmap)) {}
  const std::shared_ptr<TBitmap>& Shared() const { return FBitmap; }
  void Assign(TPersistent* Source) override;
  bool Empty() const override { return !FBitmap || FBitmap->Empty(); }
  int Height() const override { return FBitmap ? FBitmap->Height() : 0; }
  void SetHeight(int Value) override;
  int Width() const override { return FBitmap ? FBitmap->Width() : 0; }
  void SetWidth(int Value) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  TBitmap* Own();
  std::shared_ptr<TBitmap> FBitmap;
};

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
  // How a picture is turned: a quarter to the left or the right, or half round.
  enum class TTurn { None, Left, Right, Half };
  // As above, the picture turned by Before before it is cut, the part
  // turned by After after. The pictures are made once for every theme of
  // the same skin file (and password): those made for the controls (all
  // but a whole picture as read) of all of them together take at most
  // kMaxSharedBytes at 4 bytes a pixel: past that a picture is not made,
  // and nullptr answers as for a picture the skin lacks.
  std::shared_ptr<TBitmap> SharedPicture(int Index, int FrameIndex, int FrameCount, TPixelFormat Format, TTurn Before,
                                         TTurn After) const;
  // The whole picture Index changed by Finish (given a copy to change), made
  // once for every control that asks with the same Recipe (a number the
  // asking control kind gives each way it finishes a picture), bounded
  // with the others.
  std::shared_ptr<TBitmap> SharedFinished(int Index, int Recipe, const std::function<void(TBitmap*)>& Finish) const;
  static constexpr std::uint64_t kMaxSharedBytes = std::uint64_t(128) << 20;
  // What the pictures made for the controls of the file's themes take (see
  // kMaxSharedBytes).
  std::uint64_t SharedBytes() const;

 private:
  String FThemeFile;
  String FPassword;
  bool FReady = false;
  // The reader and, shared with every theme of the file, the pictures
  // handed out, by index, frame, frame count, format and the turns before
  // and after cutting.
  std::unique_ptr<TsuiFileThemeMgr> FMgr;
};
