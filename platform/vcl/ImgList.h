// Image lists: images of one size kept together with their masks, drawn
// normally, transparently, selected (blended) or with the disabled look;
// and the list functions behind HIMAGELIST handles.
#pragma once

#include <vector>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// ---------------------------------------------------------------------------
// The handle-based interface.

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;
constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count);
// Adds as many images as the bitmap is wide (a strip); returns the first index or -1.
int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask);
// Pixels of colour `mask` become transparent (mask bit 1, image pixel black).
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF mask);
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask);
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon);  // i = -1 adds
BOOL ImageList_Remove(HIMAGELIST himl, int i);                  // i = -1 removes all
BOOL ImageList_Copy(HIMAGELIST dst, int iDst, HIMAGELIST src, int iSrc, UINT flags);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style);
// rgbBk: CLR_NONE transparent, CLR_DEFAULT the list's background colour.
// rgbFg: the blend colour of ILD_BLEND25/50, CLR_DEFAULT the highlight.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);  // removes all images
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);

// Dragging one image of a list over the screen: its picture is drawn above
// every window, held at its hot spot, until the drag ends. One at a time.
// BeginDrag copies image i (a drag already going on ends first); DragEnter
// shows it with the hot spot at (x, y) of the window rectangle of hwndLock
// (the screen's for null); DragMove moves it, in the same coordinates;
// DragShowNolock hides and shows it; DragLeave hides it; EndDrag removes it.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL fShow);
BOOL ImageList_DragLeave(HWND hwndLock);
void ImageList_EndDrag();

// ---------------------------------------------------------------------------
// The component.

QUILLA_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
QUILLA_ENUM(TImageType, itImage, itMask)

class TCustomImageList;

// Told when the list it is registered with changes (controls showing images).
class TChangeLink : public TObject {
  QUILLA_CLASS(TChangeLink, TObject)
 public:
  ~TChangeLink() override;
  TCustomImageList* Sender = nullptr;
  TNotifyEvent OnChange;
  virtual void Change();
};

class TCustomImageList : public TComponent {
  QUILLA_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(TComponent* AOwner, int AWidth, int AHeight);  // CreateSize
  ~TCustomImageList() override;
  void Assign(TPersistent* Source) override;

  int Add(TBitmap* Image, TBitmap* Mask);
  int AddMasked(TBitmap* Image, TColor MaskColor);
  int AddIcon(TIcon* Image);
  void AddImages(TCustomImageList* Value);
  void Insert(int Index, TBitmap* Image, TBitmap* Mask);
  void InsertMasked(int Index, TBitmap* Image, TColor MaskColor);
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
  void Delete(int Index);
  void Clear();
  void Move(int CurIndex, int NewIndex);

  // Draws with the list's DrawingStyle and ImageType; Enabled false gives
  // the disabled look (highlight and shadow outlines of the image).
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled = true);
  // The image on the list's background colour (or clWindow when clNone).
  void GetBitmap(int Index, TBitmap* Image);

  HIMAGELIST Handle();
  // Adopts a handle; with ShareImages the list does not destroy it.
  void SetHandle(HIMAGELIST Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  int Count();
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value);
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const { return FImageType; }
  void SetImageType(TImageType Value);
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value);
  bool ShareImages = false;
  int AllocBy = 4;

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  // Form data: the images as a bitmap strip and mask strip.
  void DefineProperties(TFiler* Filer) override;

 private:
  void Recreate();
  void CheckIndex(int Index);
  void ReadLeft(TStream* Stream);
  void WriteLeft(TStream* Stream);

  HIMAGELIST FHandle = nullptr;
  int FWidth = 16, FHeight = 16;
  TColor FBkColor = clNone, FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FMasked = true;
  int FUpdateCount = 0;
  bool FChanged = false;
  std::vector<TChangeLink*> FClients;
};

class TImageList : public TCustomImageList {
  QUILLA_CLASS(TImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
};

// An image list whose image follows the mouse during a drag: SetDragImage
// picks the image and its hot spot, BeginDrag/DragMove/EndDrag move it.
// With ShowOnScreen the picture is also drawn on the screen, above every
// window, while it is dragged and showing (the drag functions above);
// otherwise only its place is kept.
class TDragImageList : public TCustomImageList {
  QUILLA_CLASS(TDragImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
  ~TDragImageList() override;
  bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
  TPoint DragHotspot() const { return FHotspot; }
  void SetDragHotspot(const TPoint& Value) { FHotspot = Value; }
  int DragIndex() const { return FDragIndex; }
  // X and Y are the mouse in the coordinates of Window (the screen's for null).
  bool BeginDrag(HWND Window, int X, int Y);
  bool DragMove(int X, int Y);
  bool EndDrag();
  bool Dragging() const { return FDragging; }
  void ShowDragImage();
  void HideDragImage();
  bool DragImageShowing() const { return FShowing; }
  // Where the image's top left corner is now.
  TPoint DragImagePos() const { return TPoint{FPos.x - FHotspot.x, FPos.y - FHotspot.y}; }
  TCursor DragCursor = crDrag;
  bool ShowOnScreen = false;

 private:
  int FDragIndex = 0;
  TPoint FHotspot{};
  TPoint FPos{};
  HWND FWindow = nullptr;
  bool FDragging = false;
  bool FShowing = false;
  bool FOnScreen = false;  // this drag's picture is on the screen
};
