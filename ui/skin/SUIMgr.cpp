/*
 * Finds and loads a skin file, then serves its colours, numbers, switches and pictures to the
 * controls that refer to the theme. SetThemeFile locates the file, loads it through FMgr and makes
 * the form's controls take the theme again; until a load succeeds the getters answer neutral
 * values. SharedPicture and SharedFinished keep finished bitmaps in the loaded file's Made map,
 * with their total size in MadeBytes, so a repeated request gets the same bitmap. TsuiSharedBitmap
 * lets a picture hold such a bitmap and copies it before changing it.
 */
#include "SUIMgr.h"

#include "SUI2Define.h"
#include "SUI2SkinReader.h"
#include "SUIPublic.h"
#include "shell/SysInfo.h"
#include "vcl/Forms.h"

QUILLA_PUBLISHED(TsuiFileTheme,
  Property("ThemeFile", &Self::ThemeFile, &Self::SetThemeFile),
  Property("Password", &Self::Password, &Self::SetPassword),
  Property("Ready", &Self::Ready, &Self::SetReady).Stored(false))

QUILLA_PUBLISHED(TsuiSharedBitmap)

void TsuiSharedBitmap::Assign(TPersistent* Source) {
  if (auto* shared = dynamic_cast<TsuiSharedBitmap*>(Source)) {
    // Only the pointer is taken, so both graphics now show the same pixels; a later resize goes
    // through Own and separates them.
    FBitmap = shared->FBitmap;
    SetTransparent(shared->Transparent());
    Changed(this);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    // A new bitmap is filled instead of the current one, which other graphics may still be
    // showing.
    auto own = std::make_shared<TBitmap>();
    own->Assign(bitmap);
    FBitmap = std::move(own);
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TsuiSharedBitmap::AssignTo(TPersistent* Dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(FBitmap.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

// Replaces the shared bitmap with a private copy before a change. Other holders keep the old one;
// with no bitmap yet, the copy starts empty.
TBitmap* TsuiSharedBitmap::Own() {
  auto own = std::make_shared<TBitmap>();
  if (FBitmap) own->Assign(FBitmap.get());
  FBitmap = std::move(own);
  return FBitmap.get();
}

void TsuiSharedBitmap::SetHeight(int Value) {
  Own()->SetHeight(Value);
  Changed(this);
}

void TsuiSharedBitmap::SetWidth(int Value) {
  Own()->SetWidth(Value);
  Changed(this);
}

void TsuiSharedBitmap::LoadFromStream(TStream* Stream) {
  // Reading goes into a separate bitmap, so a stream that raises an exception leaves the present
  // picture in place.
  auto own = std::make_shared<TBitmap>();
  own->LoadFromStream(Stream);
  FBitmap = std::move(own);
  Changed(this);
}

void TsuiSharedBitmap::SaveToStream(TStream* Stream) {
  TBitmap empty;
  (FBitmap ? FBitmap.get() : &empty)->SaveToStream(Stream);
}

void TsuiSharedBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  if (!Transparent()) {
    ACanvas->StretchDraw(Rect, FBitmap.get());
    return;
  }
  // Drawn with its transparent colour: on a copy, as the shared bitmap
  // stays as every control shows it.
  TBitmap copy;
  copy.Assign(FBitmap.get());
  copy.SetTransparent(true);
  ACanvas->StretchDraw(Rect, &copy);
}

namespace {

String FolderOf(UINT (*query)(char*, UINT)) {
  char buffer[1024] = {0};
  UINT n = query(buffer, sizeof buffer);
  // These queries return 0 on failure and the needed size when the buffer is too small. Both cases
  // give an empty string, which the folder search skips.
  if (n == 0 || n >= sizeof buffer) return String();
  return IncludeTrailingPathDelimiter(String(buffer, n));
}

}  // namespace

TsuiFileTheme::TsuiFileTheme(TComponent* AOwner) : TComponent(AOwner), FMgr(std::make_unique<TsuiFileThemeMgr>()) {}

TsuiFileTheme::~TsuiFileTheme() = default;

const String& TsuiFileTheme::LastError() const { return FMgr->LastError(); }

void TsuiFileTheme::SetThemeFile(const String& Value) {
  // Taken before FThemeFile changes, because the frame refresh below applies only when one skin
  // replaces another.
  bool wasEmpty = FThemeFile.empty();
  String found;
  if (!Value.empty()) {
    if (FileExists(Value)) {
      found = Value;
    } else {
      // Only the file name is searched for: a path ending in "blue.skn" that no longer exists is
      // tried as "blue.skn" in each folder, and the first match wins.
      String name = ExtractFileName(Value);
      const String folders[] = {ExtractFilePath(ParamStr(0)), FolderOf(&GetWindowsDirectory),
                                FolderOf(&GetSystemDirectory)};
      for (const String& folder : folders) {
        if (!folder.empty() && FileExists(folder + name)) {
          found = folder + name;
          break;
        }
      }
    }
  }
  if (found.empty()) return;
  // The path is kept even if the load then fails, so that SetPassword can try the same file again.
  FThemeFile = found;
  // The controls keep what they show until they ask again.
  FReady = FMgr->Load(found, FPassword);
  // After a failed load FReady is false, so the getters answer their neutral values, and the
  // controls are not told.
  if (!FReady) return;
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form) return;
  bool refreshFrame = false;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    // rfind with position 0 matches only at the start, so this tests for the class name prefix
    // "Tsui". Only components of the form that owns this theme are visited.
    if (c->ClassName().rfind("Tsui", 0) != 0 || !HasProperty(c, "FileTheme")) continue;
    if (GetObjectProp(c, "FileTheme") != this) continue;
    // Clearing the reference first makes the second assignment a real change, although the control
    // already points to this theme.
    SetObjectProp(c, "FileTheme", nullptr);
    SetObjectProp(c, "FileTheme", this);
    if (c->ClassName() == "TsuiForm" && !wasEmpty) refreshFrame = true;
  }
  // SWP_FRAMECHANGED makes Windows work out the window frame again; size, position, order and
  // activation stay as they are. Without a handle there is no frame to refresh.
  if (refreshFrame && form->HandleAllocated())
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TsuiFileTheme::SetPassword(const String& Value) {
  FPassword = Value;
  // An empty password is stored without a reload. Passing the member itself works because
  // SetThemeFile copies the path into found before it writes FThemeFile.
  if (!FPassword.empty() && !FThemeFile.empty()) SetThemeFile(FThemeFile);
}

int TsuiFileTheme::GetColor(int Index) const {
  // Before a successful load the getters answer 0, false or nullptr. As a colour, 0 is black.
  if (!FReady) return 0;
  return FMgr->GetInt(Skin2ColorKey(Index));
}

int TsuiFileTheme::GetInt(int Index) const {
  if (!FReady) return 0;
  return FMgr->GetInt(Skin2IntKey(Index));
}

bool TsuiFileTheme::GetBool(int Index) const {
  if (!FReady) return false;
  return FMgr->GetBool(Skin2BoolKey(Index));
}

std::uint64_t TsuiFileTheme::SharedBytes() const {
  TsuiSkinFile* file = FMgr->File();
  return file ? file->MadeBytes : 0;
}

TBitmap* TsuiFileTheme::GetBitmap(int Index) const {
  if (!FReady) return nullptr;
  return FMgr->GetBitmap(Skin2BitmapKey(Index));
}

void TsuiFileTheme::GetBitmapPart(int Index, TGraphic* Graphic, int FrameIndex, int FrameCount) const {
  if (!Graphic) return;
  // Cut once for every control that asks; the caller gets its own copy.
  if (std::shared_ptr<TBitmap> part = SharedPicture(Index, FrameIndex, FrameCount, pfDevice, false))
    Graphic->Assign(part.get());
}

std::shared_ptr<TBitmap> TsuiFileTheme::SharedPicture(int Index, int FrameIndex, int FrameCount, TPixelFormat Format,
                                                      bool Rotated) const {
  // The half turn goes into After, so the frame is cut from the picture as read and only then
  // turned.
  return SharedPicture(Index, FrameIndex, FrameCount, Format, TTurn::None, Rotated ? TTurn::Half : TTurn::None);
}

namespace {

void Turn(TBitmap* Bitmap, TsuiFileTheme::TTurn How) {
  switch (How) {
    case TsuiFileTheme::TTurn::None: break;
    case TsuiFileTheme::TTurn::Left: RotateBitmapLeft(Bitmap); break;
    case TsuiFileTheme::TTurn::Right: RotateBitmapRight(Bitmap); break;
    case TsuiFileTheme::TTurn::Half: RotateBitmap180(Bitmap); break;
  }
}

}  // namespace

std::shared_ptr<TBitmap> TsuiFileTheme::SharedPicture(int Index, int FrameIndex, int FrameCount, TPixelFormat Format,
                                                      TTurn Before, TTurn After) const {
  TBitmap* picture = GetBitmap(Index);
  if (!picture) return nullptr;
  TsuiSkinFile& file = *FMgr->File();
  // A zero index or count means the whole picture. Both are stored as 0 in the key, so frame 0 of
  // 4 and frame 0 of 0 share one entry.
  const bool whole = FrameCount == 0 || FrameIndex == 0;
  auto key = std::make_tuple(Index, whole ? 0 : FrameIndex, whole ? 0 : FrameCount, static_cast<int>(Format),
                             static_cast<int>(Before), static_cast<int>(After));
  if (auto it = file.Made.find(key); it != file.Made.end()) return it->second;
  std::shared_ptr<TBitmap> shared;
  if (whole && Format == pfDevice && Before == TTurn::None && After == TTurn::None) {
    // The reader's own picture, kept alive with its reader.
    shared = std::shared_ptr<TBitmap>(FMgr->SharedReader(), picture);
  } else {
    // What the part will take, known before it is made: a part over the
    // bound is not made at all.
    const std::uint64_t w = static_cast<std::uint64_t>(picture->Width());
    const std::uint64_t h = static_cast<std::uint64_t>(picture->Height());
    // Frames are cut across the width after the first turn, and a quarter turn swaps the sides. A
    // 120 by 30 picture in 4 frames takes 30 * 30 * 4 = 3600 bytes; turned left first, 30 / 4 = 7,
    // so 7 * 120 * 4 = 3360.
    const std::uint64_t cut = (Before == TTurn::Left || Before == TTurn::Right ? h : w);
    const std::uint64_t other = (Before == TTurn::Left || Before == TTurn::Right ? w : h);
    const std::uint64_t bytes = (whole ? cut : cut / static_cast<std::uint64_t>(std::max(FrameCount, 1))) * other * 4;
    // MadeBytes grows only after this test has passed, so the subtraction cannot go below zero. A
    // refusal is not stored in Made.
    if (bytes > kMaxSharedBytes - file.MadeBytes) return nullptr;
    shared = std::make_shared<TBitmap>();
    TBitmap turned;
    TBitmap* source = picture;
    if (Before != TTurn::None) {
      // The turn changes the bitmap in place, so it works on a copy and leaves the reader's
      // picture as read.
      turned.Assign(picture);
      Turn(&turned, Before);
      source = &turned;
    }
    if (whole) shared->Assign(source);
    else GetBitmapFrame(source, shared.get(), FrameCount, FrameIndex);
    if (Format != pfDevice) shared->SetPixelFormat(Format);
    Turn(shared.get(), After);
    file.MadeBytes += bytes;
  }
  file.Made[key] = shared;
  return shared;
}

std::shared_ptr<TBitmap> TsuiFileTheme::SharedFinished(int Index, int Recipe,
                                                       const std::function<void(TBitmap*)>& Finish) const {
  TBitmap* picture = GetBitmap(Index);
  if (!picture) return nullptr;
  TsuiSkinFile& file = *FMgr->File();
  // Told apart from the cut pictures by a format no cut picture has.
  auto key = std::make_tuple(Index, 0, 0, -1, Recipe, 0);
  // A hit returns without running Finish, so the same Index and Recipe must always stand for the
  // same change.
  if (auto it = file.Made.find(key); it != file.Made.end()) return it->second;
  // Counted from the size before Finish runs, so the figure holds for a Finish that keeps the
  // dimensions.
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(picture->Width()) * static_cast<std::uint64_t>(picture->Height()) * 4;
  if (bytes > kMaxSharedBytes - file.MadeBytes) return nullptr;
  auto made = std::make_shared<TBitmap>();
  made->Assign(picture);
  // Finish gets the copy, and the result is stored only afterwards; if it raises an exception,
  // neither Made nor MadeBytes has changed.
  Finish(made.get());
  file.MadeBytes += bytes;
  file.Made[key] = made;
  return made;
}
