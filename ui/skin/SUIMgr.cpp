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

namespace {

String FolderOf(UINT (*query)(char*, UINT)) {
  char buffer[1024] = {0};
  UINT n = query(buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return String();
  return IncludeTrailingPathDelimiter(String(buffer, n));
}

}  // namespace

TsuiFileTheme::TsuiFileTheme(TComponent* AOwner) : TComponent(AOwner), FMgr(std::make_unique<TsuiFileThemeMgr>()) {}

TsuiFileTheme::~TsuiFileTheme() = default;

const String& TsuiFileTheme::LastError() const { return FMgr->LastError(); }

void TsuiFileTheme::SetThemeFile(const String& Value) {
  bool wasEmpty = FThemeFile.empty();
  String found;
  if (!Value.empty()) {
    if (FileExists(Value)) {
      found = Value;
    } else {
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
  FThemeFile = found;
  FShared.clear();  // the controls keep what they show until they ask again
  FReady = FMgr->Load(found, FPassword);
  if (!FReady) return;
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form) return;
  bool refreshFrame = false;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    if (c->ClassName().rfind("Tsui", 0) != 0 || !HasProperty(c, "FileTheme")) continue;
    if (GetObjectProp(c, "FileTheme") != this) continue;
    SetObjectProp(c, "FileTheme", nullptr);
    SetObjectProp(c, "FileTheme", this);
    if (c->ClassName() == "TsuiForm" && !wasEmpty) refreshFrame = true;
  }
  if (refreshFrame && form->HandleAllocated())
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TsuiFileTheme::SetPassword(const String& Value) {
  FPassword = Value;
  if (!FPassword.empty() && !FThemeFile.empty()) SetThemeFile(FThemeFile);
}

int TsuiFileTheme::GetColor(int Index) const {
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

TBitmap* TsuiFileTheme::GetBitmap(int Index) const {
  if (!FReady) return nullptr;
  return FMgr->GetBitmap(Skin2BitmapKey(Index));
}

void TsuiFileTheme::GetBitmapPart(int Index, TGraphic* Graphic, int FrameIndex, int FrameCount) const {
  TBitmap* picture = GetBitmap(Index);
  if (!picture || !Graphic) return;
  if (FrameCount != 0 && FrameIndex != 0) {
    TBitmap frame;
    GetBitmapFrame(picture, &frame, FrameCount, FrameIndex);
    Graphic->Assign(&frame);
  } else {
    Graphic->Assign(picture);
  }
}

std::shared_ptr<TBitmap> TsuiFileTheme::SharedPicture(int Index, int FrameIndex, int FrameCount, TPixelFormat Format,
                                                      bool Rotated) const {
  TBitmap* picture = GetBitmap(Index);
  if (!picture) return nullptr;
  const bool whole = FrameCount == 0 || FrameIndex == 0;
  auto key = std::make_tuple(Index, whole ? 0 : FrameIndex, whole ? 0 : FrameCount, static_cast<int>(Format), Rotated);
  if (auto it = FShared.find(key); it != FShared.end()) return it->second;
  std::shared_ptr<TBitmap> shared;
  if (whole && Format == pfDevice && !Rotated) {
    // The reader's own picture, kept alive with its reader.
    shared = std::shared_ptr<TBitmap>(FMgr->SharedReader(), picture);
  } else {
    shared = std::make_shared<TBitmap>();
    if (whole) shared->Assign(picture);
    else GetBitmapFrame(picture, shared.get(), FrameCount, FrameIndex);
    if (Format != pfDevice) shared->SetPixelFormat(Format);
    if (Rotated) RotateBitmap180(shared.get());
  }
  FShared[key] = shared;
  return shared;
}
