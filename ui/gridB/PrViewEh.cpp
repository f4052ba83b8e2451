// The page recorder and the preview box.
#include "gridB/PrViewEh.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "classes/Resources.h"
#include "gridB/DBGridEh.h"
#include "vcl/CommDlg.h"
#include "vcl/TaskProgress.h"

// Records printed pages as metafiles, shows them on a scrollable, zoomable sheet and sends them to
// a real printer. BeginDoc, NewPage and EndDoc must come in that order: a page can be drawn only
// once its canvas has been destroyed, which closes the metafile. The recorder tells the box about
// page counts and progress; the box lays out a page panel with a shadow, and the panel replays
// CurrentPage through DrawPage, scaled to its size. PrintWithDialog replays the same pages onto
// the printer's canvas. Sizes come from the recorder's own printer, or from fixed values when no
// printer is installed.
QUILLA_IMPLEMENT_CLASS(TPrinterPreview)
QUILLA_IMPLEMENT_CLASS(TDrawPanel)
QUILLA_PUBLISHED(TPreviewBox,
  Property("OnOpenPreviewer", &Self::OnOpenPreviewer),
  Property("OnPrinterPreviewChanged", &Self::OnPrinterPreviewChanged))

// ===========================================================================
// Cursors

namespace {

// The two cursor pictures, 32 x 32: '#' black, '.' white, anything else
// transparent. Stored as resources of the program: the hot spot (x, y) as
// two bytes, then the AND plane and the XOR plane, one bit a pixel.
constexpr const char* kMagnifier[32] = {
    "     ####                       ", "   ##....##                     ", "  #........#                    ",
    " #....##....#                   ", " #....##....#                   ", "#.....##.....#                  ",
    "#..########..#                  ", "#..########..#                  ", "#.....##.....#                  ",
    " #....##....#                   ", " #....##....#                   ", "  #........##                   ",
    "   ##....##.##                  ", "     ####  #.##                 ", "            #.##                ",
    "             #.##               ", "              #.#                ", "               #                 ",
    "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
constexpr const char* kHand[32] = {
    "       ##                       ", "   ## #..###                    ", "  #..##..#..#                   ",
    "  #..##..#..# #                 ", "   #..#..#..##.#                ", "   #..#..#..#..#                ",
    " ## #.......#..#                ", "#..##..........#                ", "#...#.........#                 ",
    " #............#                 ", "  #...........#                 ", "  #..........#                  ",
    "   #.........#                  ", "    #.......#                   ", "     #......#                   ",
    "     #......#                   ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};



struct CursorResources {
  // The constructor runs with the program's static initialisation, while the cursors themselves
  // are made only at the first call of Cursors(). The magnifier's hot spot is the middle of its
  // lens.
  CursorResources() : magnifier(CursorResourceData(kMagnifier, 6, 6)), hand(CursorResourceData(kHand, 8, 8)) {
    RegisterResource("MAGNIFIEREH", CursorResourceType, magnifier.data(), magnifier.size());
    RegisterResource("HANDEH", CursorResourceType, hand.data(), hand.size());
  }
  std::vector<unsigned char> magnifier, hand;
};
const CursorResources kCursorResources;

struct RegisteredCursors {
  TCursor Magnifier = RegisterCursorResource("MAGNIFIEREH");
  TCursor Hand = RegisterCursorResource("HANDEH");
};
const RegisteredCursors& Cursors() {
  // Built once, on first use. If registering throws, the object does not count as built and the
  // next call tries again.
  static const RegisteredCursors c;
  return c;
}

}  // namespace

std::vector<unsigned char> CursorResourceData(const char* const (&rows)[32], int hotX, int hotY) {
  // Two hot spot bytes, then two planes of 32 rows with 4 bytes each, 128 bytes a plane.
  std::vector<unsigned char> data(2 + 2 * 128, 0);
  data[0] = static_cast<unsigned char>(hotX);
  data[1] = static_cast<unsigned char>(hotY);
  unsigned char* andPlane = data.data() + 2;
  unsigned char* xorPlane = andPlane + 128;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char* row = rows[y];
      // Rows may be shorter than 32 characters, even empty; the rest of such a row is transparent.
      char c = static_cast<int>(std::char_traits<char>::length(row)) > x ? row[x] : ' ';
      const int byte = y * 4 + x / 8;
      // The leftmost pixel is the highest bit: x = 10, y = 3 lands in byte 13 with bit 0x20.
      const unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
      // Both bits clear give black, and a set XOR bit alone gives white. A set AND bit alone keeps
      // the screen's pixel, hence transparent.
      if (c == '#' || c == '.') {
        if (c == '.') xorPlane[byte] |= bit;
      } else {
        andPlane[byte] |= bit;
      }
    }
  return data;
}

TCursor RegisterCursorResource(const String& ResName) {
  HRSRC res = FindResource(HInstance, ResName.c_str(), CursorResourceType);
  const auto* data = res ? static_cast<const unsigned char*>(LockResource(LoadResource(HInstance, res))) : nullptr;
  // The size is checked before the planes are read, as CreateCursor takes 128 bytes from each
  // pointer.
  HCURSOR cursor = data && SizeofResource(HInstance, res) >= 2 + 256
                       ? CreateCursor(HInstance, data[0], data[1], 32, 32, data + 2, data + 2 + 128)
                       : nullptr;
  if (!cursor) throw EOutOfResources("Cannot load cursor resource");
  const HCURSOR arrow = Screen->Cursors(crDefault);
  int id = 1;
  // An id that answers with the default arrow is taken as free, so the search from 1 upwards finds
  // the first unused one.
  while (Screen->Cursors(id) != arrow) {
    if (++id >= 32768) {
      // The cursor has not been handed to Screen yet, so it must be destroyed here before the
      // throw.
      DestroyCursor(cursor);
      throw EOutOfResources("Too many user-defined cursors");
    }
  }
  Screen->SetCursors(id, cursor);
  return static_cast<TCursor>(id);
}

TCursor MagnifierCursor() { return Cursors().Magnifier; }
TCursor HandCursor() { return Cursors().Hand; }

// ===========================================================================
// Page recorder

TPrinterPreview::TPrinterPreview() : FPrinter(std::make_unique<TPrinter>()) {}

// The canvas records into a metafile held by FPages, so it has to go first, whatever order the
// members are declared in.
TPrinterPreview::~TPrinterPreview() { FCanvas.reset(); }

bool TPrinterPreview::NoPrinter() { return FPrinter->Printers()->Count() == 0; }

TPrinterCapabilities TPrinterPreview::Capabilities() { return FPrinter->Capabilities(); }
TStrings* TPrinterPreview::Fonts() { return FPrinter->Fonts(); }
HDC TPrinterPreview::Handle() { return FPrinter->Handle(); }
int TPrinterPreview::Copies() { return FPrinter->Copies(); }
TPrinterOrientation TPrinterPreview::Orientation() { return FPrinter->Orientation(); }
// Without a printer there is no device to ask, so fixed page measures keep the preview usable.
int TPrinterPreview::PageHeight() { return NoPrinter() ? kNoPrinterPageHeight : FPrinter->PageHeight(); }
int TPrinterPreview::PageWidth() { return NoPrinter() ? kNoPrinterPageWidth : FPrinter->PageWidth(); }
String TPrinterPreview::GetTitle() { return FPrinter->Title(); }

int TPrinterPreview::FullPageWidth() {
  if (NoPrinter()) return 2 * kNoPrinterOffsetX + kNoPrinterPageWidth;
  // The whole sheet is the printable width plus the unprintable margin, counted the same on both
  // sides.
  return PageWidth() + 2 * GetDeviceCaps(Handle(), PHYSICALOFFSETX);
}

int TPrinterPreview::FullPageHeight() {
  if (NoPrinter()) return 2 * kNoPrinterOffsetY + kNoPrinterPageHeight;
  return PageHeight() + 2 * GetDeviceCaps(Handle(), PHYSICALOFFSETY);
}

int TPrinterPreview::PrinterIndex() { return FPrinter->PrinterIndex(); }
TStrings* TPrinterPreview::Printers() { return FPrinter->Printers(); }
int TPrinterPreview::PixelsPerInchX() { return NoPrinter() ? kNoPrinterPixelsPerInch : GetDeviceCaps(Handle(), LOGPIXELSX); }
int TPrinterPreview::PixelsPerInchY() { return NoPrinter() ? kNoPrinterPixelsPerInch : GetDeviceCaps(Handle(), LOGPIXELSY); }
void TPrinterPreview::SetPrinterIndex(int Value) { FPrinter->SetPrinterIndex(Value); }
void TPrinterPreview::SetCopies(int Value) { FPrinter->SetCopies(Value); }
void TPrinterPreview::SetOrientation(TPrinterOrientation Value) { FPrinter->SetOrientation(Value); }
void TPrinterPreview::SetTitle(const String& Value) { FPrinter->SetTitle(Value); }

void TPrinterPreview::GetPrinter(String& ADevice, String& ADriver, String& APort, HANDLE& ADeviceMode) {
  FPrinter->GetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

void TPrinterPreview::SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                                 HANDLE ADeviceMode) {
  FPrinter->SetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

int TPrinterPreview::FontPixelsPerInch() {
  if (NoPrinter()) return kNoPrinterPixelsPerInch;
  // Where the two resolutions differ, the lower one sizes the fonts.
  return std::min(GetDeviceCaps(Handle(), LOGPIXELSX), GetDeviceCaps(Handle(), LOGPIXELSY));
}

std::unique_ptr<TMetafileCanvas> TPrinterPreview::CreatePageCanvas(TMetafile* Metafile, HDC Reference) {
  // The page's frame is the printable area in printer pixels, so that a
  // page replays at the origin with the printer's size.
  Metafile->SetWidth(PageWidth());
  Metafile->SetHeight(PageHeight());
  auto canvas = std::make_unique<TMetafileCanvas>(Metafile, Reference);
  // The point size is read before the resolution changes and set again after it, so that text
  // keeps its size in points at the printer's resolution.
  const int size = canvas->Font()->Size();
  canvas->Font()->PixelsPerInch = FontPixelsPerInch();
  canvas->Font()->SetSize(size);
  return canvas;
}

void TPrinterPreview::StartPage() {
  // The page is held through a pointer, so the metafile stays in place for the canvas even when
  // FPages grows and moves its elements.
  FPages.push_back(std::make_unique<TMetafile>());
  FCanvas = CreatePageCanvas(FPages.back().get(), Handle());
}

void TPrinterPreview::BeginDoc() {
  // The canvas of an unfinished document must be closed before the metafile it writes to is freed.
  FCanvas.reset();
  FPages.clear();
  StartPage();
  FPageNumber = 1;
  FAborted = false;
  FPrinting = true;
  if (FPreviewBox) {
    FPreviewBox->PageCount = 1;
    FPreviewBox->CurrentPage = 1;
    FPreviewBox->OnPrinterPreviewChanged(this);
  }
}

void TPrinterPreview::NewPage() {
  FPages.push_back(std::make_unique<TMetafile>());
  FCanvas.reset();  // completes the previous page
  // With the second page begun, the first is complete, so the sheet can be laid out for it.
  if (FPages.size() == 2 && FPreviewBox) FPreviewBox->LayoutPage();
  FCanvas = CreatePageCanvas(FPages.back().get(), Handle());
  ++FPageNumber;
  if (FPreviewBox) {
    // The page just begun is left out of the count, since it cannot be shown until it is closed.
    // With two pages started, the box offers one.
    FPreviewBox->PageCount = PageCount() - 1;
    FPreviewBox->OnOpenPreviewer(this);
    FPreviewBox->OnPrinterPreviewChanged(this);
  }
}

void TPrinterPreview::EndDoc() {
  // Closes the last page, so that it too can be drawn from here on.
  FCanvas.reset();
  if (FPreviewBox) {
    FPreviewBox->PageCount = PageCount();
    // A document of one page never went through NewPage, so its layout is done here.
    if (PageCount() == 1) FPreviewBox->LayoutPage();
  }
  FPageNumber = -1;
  FPrinting = false;
  // The handler and the grid belong to this document only: they are taken out and cleared before
  // being passed on, so the next document does not inherit them.
  TNotifyEvent handler = FPrinterSetupHandler;
  FPrinterSetupHandler = TNotifyEvent();
  TCustomDBGridEh* grid = Grid;
  Grid = nullptr;
  if (FPreviewBox) {
    FPreviewBox->PrinterSetupHandler = handler;
    FPreviewBox->SetGrid(grid);
    FPreviewBox->OnOpenPreviewer(this);
    FPreviewBox->OnPrinterPreviewChanged(this);
  }
}

void TPrinterPreview::DrawPage(TObject*, TCanvas* ACanvas, int PageNumber) {
  // Page numbers start at 1; one out of range draws nothing.
  if (PageNumber < 1 || PageNumber > PageCount()) return;
  TMetafile* page = FPages[static_cast<size_t>(PageNumber - 1)].get();
  // A page still being recorded has no picture yet.
  if (page->Empty()) return;
  // Drawn at the origin in printer pixels; placing and scaling are left to the mapping of the
  // target canvas.
  ACanvas->Draw(0, 0, page);
}

// ===========================================================================
// Page panel

TDrawPanel::TDrawPanel(TComponent* AOwner) : TPanel(AOwner) {
  // The mouse must be captured while a button is down, since MouseMove drags only while the panel
  // holds the capture.
  SetControlStyle((ControlStyle() - TControlStyle{csAcceptsControls}) + TControlStyle{csCaptureMouse});
  SetColor(clWhite);
  SetCursor(MagnifierCursor());
}

void TDrawPanel::CreateParams(TCreateParams& Params) {
  TPanel::CreateParams(Params);
  // Without these styles a change of size does not by itself repaint the whole panel; LayoutPage
  // invalidates it explicitly.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

TPreviewBox* TDrawPanel::Box() const { return dynamic_cast<TPreviewBox*>(Parent()); }

void TDrawPanel::Paint() {
  TPreviewBox* box = Box();
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  c->Brush()->SetColor(clWhite);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(client);
  if (!box) return;
  TPrinterPreview* recorder = box->PrinterPreview();
  const int offX = box->PrinterOffsetX(), offY = box->PrinterOffsetY();
  // The panel stands for the whole sheet, unprintable margins included, though a recorded page
  // covers only the printable area.
  const int fullW = recorder->PageWidth() + 2 * offX, fullH = recorder->PageHeight() + 2 * offY;
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (fullW <= 0 || fullH <= 0 || w <= 0 || h <= 0) return;
  HDC dc = c->Handle();
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, fullW, fullH, nullptr);
  SetViewportExtEx(dc, w, h, nullptr);
  // Maps printer pixels onto the panel. For a sheet 5000 wide shown 500 wide, ten printer pixels
  // make one on screen, and a margin of 100 puts the origin at 10.
  SetViewportOrgEx(dc, offX * w / fullW, offY * h / fullH, nullptr);
  c->Font()->PixelsPerInch = recorder->FontPixelsPerInch();
  if (box->PageCount > 0) recorder->DrawPage(this, c, box->CurrentPage);
  // Takes back the mapping, so that later drawing on this device context is in screen pixels
  // again.
  RestoreDC(dc, saved);
}

void TDrawPanel::MouseDown(TMouseButton Button, TShiftState Shift, int AX, int AY) {
  TPanel::MouseDown(Button, Shift, AX, AY);
  // The point where the page was gripped; MouseMove scrolls to keep it under the mouse.
  X = AX;
  Y = AY;
}

void TDrawPanel::MouseMove(TShiftState Shift, int AX, int AY) {
  TPanel::MouseMove(Shift, AX, AY);
  TPreviewBox* box = Box();
  if (!box || !Shift.Contains(ssLeft)) return;
  // A move message without real movement does not start a drag, so a plain click still ends with
  // the magnifier in MouseUp.
  if ((AX == X && AY == Y && Cursor() != HandCursor()) || GetCapture() != Handle()) return;
  if (Cursor() != HandCursor()) {
    // Windows sends no cursor messages while the mouse is captured, so the hand is also set
    // directly.
    SetCursor(HandCursor());
    ::SetCursor(Screen->Cursors(HandCursor()));
  }
  TControlScrollBar* v = box->VertScrollBar();
  TControlScrollBar* hz = box->HorzScrollBar();
  const int oldV = v->Position(), oldH = hz->Position();
  // Mouse positions are relative to the panel, which moves along with the scrolling. Gripped at
  // 100 and now at 90, the box scrolls by 10, the panel goes up by 10, and the same mouse spot
  // reads 100 again.
  v->SetPosition(oldV + Y - AY);
  hz->SetPosition(oldH + X - AX);
  // When the bar did not move, as at its end, the grip follows the mouse, so that turning back
  // scrolls at once.
  if (v->Position() == oldV) Y = AY;
  if (hz->Position() == oldH) X = AX;
}

void TDrawPanel::MouseUp(TMouseButton Button, TShiftState Shift, int AX, int AY) {
  TPanel::MouseUp(Button, Shift, AX, AY);
  TPreviewBox* box = Box();
  // The magnifier still showing means that no drag took place, so this is a click: it switches
  // between the whole page (mode 9) and 150 percent (mode 2).
  if (box && Button == mbLeft && Cursor() == MagnifierCursor()) {
    if (box->ViewMode() == 9) {
      const int oldH = Height(), oldW = Width(), oldL = Left(), oldT = Top();
      box->SetViewMode(2);
      // Scrolls so that the clicked spot stays close to the mouse. With height 400 growing to
      // 1200, a click at 100 and an old top of 8, the position is 300 + 16 - 8 - 100 = 208.
      if (oldH > 0) box->VertScrollBar()->SetPosition(Height() * AY / oldH + 16 - oldT - AY);
      if (oldW > 0) box->HorzScrollBar()->SetPosition(Width() * AX / oldW + 16 - oldL - AX);
    } else {
      box->SetViewMode(9);
    }
    return;
  }
  SetCursor(MagnifierCursor());
}

void TDrawPanel::CMCancelMode(TMessage& Message) {
  TPanel::Dispatch(Message);
  // A drag that is cancelled need not end in MouseUp, so the hand is put away here as well.
  if (Cursor() == HandCursor()) SetCursor(MagnifierCursor());
}

// ===========================================================================
// Preview box

namespace {
// The shadow under the page. Only its strips right of and below the page
// show; the rest lies under the page and is left out of its window, so that
// painting the shadow never covers the page.
class TShadowPanel : public TPanel {
 public:
  explicit TShadowPanel(TComponent* AOwner) : TPanel(AOwner) {}

 protected:
  void CreateWnd() override {
    TPanel::CreateWnd();
    // A window region belongs to one window handle, so it is set again whenever the window is
    // created anew.
    Shape();
  }
  void Resize() override {
    TPanel::Resize();
    Shape();
  }

 private:
  void Shape() {
    const int w = Width(), h = Height();
    // A panel of 4 pixels or less has no strip to cut out, and without a handle there is no window
    // to shape.
    if (!HandleAllocated() || w <= 4 || h <= 4) return;
    HRGN shape = CreateRectRgn(0, 0, w, h);
    HRGN page = CreateRectRgn(0, 0, w - 4, h - 4);
    // Leaves an L of 4 pixels: from 104 by 54, the area 100 by 50 at the top left is taken away.
    CombineRgn(shape, shape, page, RGN_DIFF);
    DeleteObject(page);
    // Windows owns the region after this call, so unlike the page region it is not deleted here.
    SetWindowRgn(Handle(), shape, TRUE);
  }
};
}  // namespace

TPreviewBox::TPreviewBox(TComponent* AOwner) : TScrollBox(AOwner) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls});
  FShadowPanel = new TShadowPanel(this);
  FShadowPanel->SetControlStyle(FShadowPanel->ControlStyle() - TControlStyle{csAcceptsControls});
  FShadowPanel->SetBevelOuter(bvNone);
  FShadowPanel->SetColor(static_cast<TColor>(RGB(64, 64, 64)));
  // A disabled window gets no mouse input, so clicks on the shadow go to the box beneath it.
  FShadowPanel->SetEnabled(false);
  FShadowPanel->SetTabOrder(0);
  FShadowPanel->SetParent(this);
  FDrawPanel = new TDrawPanel(this);
  FDrawPanel->SetBevelOuter(bvNone);
  FDrawPanel->SetCtl3D(false);
  FDrawPanel->SetBorderStyle(bsSingle);
  FDrawPanel->SetBounds(8, 8, FDrawPanel->Width(), FDrawPanel->Height());
  FDrawPanel->SetParent(this);
  FDrawPanel->BringToFront();  // the shadow stays under the page
  FPrinterPreview = std::make_unique<TPrinterPreview>();
  FPrinterPreview->SetPreviewBox(this);
  // With tracking on, the page moves while the thumb is being dragged, not just on release.
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
}

TPreviewBox::~TPreviewBox() {
  // Cuts the recorder's link first, so that it does not call back into a box that is being
  // destroyed.
  if (FPrinterPreview) FPrinterPreview->SetPreviewBox(nullptr);
  SetGrid(nullptr);
}

void TPreviewBox::CreateParams(TCreateParams& Params) {
  TScrollBox::CreateParams(Params);
  // Keeps the box's own painting off the page and the shadow, which would flicker otherwise.
  Params.Style |= WS_CLIPCHILDREN;
}

void TPreviewBox::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollBox::Notification(AComponent, Operation);
  // The grid may be freed before the box; the pointer is dropped then.
  if (Operation == opRemove && AComponent == FGrid) SetGrid(nullptr);
}

void TPreviewBox::SetGrid(TCustomDBGridEh* Value) {
  if (Value == FGrid) return;
  // Notification is withdrawn from the old grid and asked of the new one, so just the current grid
  // reports its end.
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid) FGrid->FreeNotification(this);
  if (!ComponentState().Contains(csDestroying)) Changed();
}

void TPreviewBox::InvalidatePage() {
  Invalidate();
  FDrawPanel->Invalidate();
}

void TPreviewBox::GoToPage(int N) {
  if (N > PageCount) N = PageCount;
  // Tested after the upper limit, so a PageCount of 0 still gives page 1.
  if (N <= 0) N = 1;
  if (N == CurrentPage) return;
  CurrentPage = N;
  InvalidatePage();
  Changed();
}

void TPreviewBox::SetViewMode(int Mode) {
  if (Mode != FViewMode) {
    FViewMode = Mode;
    LayoutPage();
  }
  // Changed is called even when the mode stays the same; only the layout is skipped.
  Changed();
}

int TPreviewBox::PrinterPixelsPerInch() {
  return FPrinterPreview->NoPrinter() ? kNoPrinterPixelsPerInch
                                      : GetDeviceCaps(FPrinterPreview->Handle(), LOGPIXELSX);
}
int TPreviewBox::PrinterHorzSize() {
  return FPrinterPreview->NoPrinter() ? kNoPrinterHorzSize : GetDeviceCaps(FPrinterPreview->Handle(), HORZSIZE);
}
int TPreviewBox::PrinterVertSize() {
  return FPrinterPreview->NoPrinter() ? kNoPrinterVertSize : GetDeviceCaps(FPrinterPreview->Handle(), VERTSIZE);
}
int TPreviewBox::PrinterOffsetX() {
  return FPrinterPreview->NoPrinter() ? kNoPrinterOffsetX : GetDeviceCaps(FPrinterPreview->Handle(), PHYSICALOFFSETX);
}
int TPreviewBox::PrinterOffsetY() {
  return FPrinterPreview->NoPrinter() ? kNoPrinterOffsetY : GetDeviceCaps(FPrinterPreview->Handle(), PHYSICALOFFSETY);
}

namespace {
// The zooms of the fixed view modes 0 to 7.
constexpr std::array<int, 8> kZoom{500, 200, 150, 100, 75, 50, 25, 10};
}  // namespace

int TPreviewBox::ShownPercent() {
  if (FViewMode != 9) return FZoomPercent;
  // The page's width on screen at 100 percent: 4800 printer pixels at 600 per inch on a 96 per
  // inch screen make 768. A panel 384 wide then counts as 50 percent. Needed for mode 9, whose
  // FZoomPercent is a plain 100.
  const int pageScreen = FPrinterPreview->PageWidth() * Screen->PixelsPerInch() / std::max(1, PrinterPixelsPerInch());
  return pageScreen > 0 ? FDrawPanel->Width() * 100 / pageScreen : FZoomPercent;
}

void TPreviewBox::Zoom(bool In) {
  const int shown = ShownPercent();
  int mode = -1;
  for (int m = 0; m < static_cast<int>(kZoom.size()); ++m) {
    const int z = kZoom[static_cast<size_t>(m)];
    // Zooming in keeps the last larger entry, zooming out stops at the first smaller one. From 80
    // percent, in gives 100 (mode 3) and out gives 75 (mode 4).
    if (In ? z > shown : z < shown) mode = m;  // the nearest one: the list goes down
    if (!In && z < shown) break;
  }
  // Past either end of the list no entry fits, and the view stays as it is.
  if (mode >= 0) SetViewMode(mode);
}

void TPreviewBox::ZoomIn() { Zoom(true); }
void TPreviewBox::ZoomOut() { Zoom(false); }

void TPreviewBox::LayoutPage() {
  // These lower limits of 1 protect the divisions below from a device that answers 0.
  const int dpi = std::max(1, PrinterPixelsPerInch());
  const int horz = std::max(1, PrinterHorzSize()), vert = std::max(1, PrinterVertSize());
  const int pageWidth = FPrinterPreview->PageWidth();
  const int cw = ClientWidth(), ch = ClientHeight();
  int w = 0, h = 0, left = 8, top = 8;
  if (FViewMode < 8) {
    const int z = kZoom[static_cast<size_t>(std::max(0, FViewMode))];
    // The bars go back to the start before the new ranges are set, so a new layout begins at the
    // page's top left.
    VertScrollBar()->SetPosition(0);
    HorzScrollBar()->SetPosition(0);
    // 4800 pixels at 600 per inch and zoom 100 on a 96 per inch screen give 768. The height
    // follows from the paper's millimetres: 768 * 280 / 200 = 1075.
    w = pageWidth * z * Screen->PixelsPerInch() / dpi / 100;
    h = w * vert / horz;
    // The 16 pixels are the margin of 8 on either side of the page.
    VertScrollBar()->SetRange(h + 16);
    HorzScrollBar()->SetRange(w + 16);
    // A page smaller than the client area is centred; otherwise it keeps the margin of 8.
    if (cw > w + 16) left = (cw - w) / 2;
    if (ch > h + 16) top = (ch - h) / 2;
    FZoomPercent = z;
  } else if (FViewMode == 8) {
    VertScrollBar()->SetPosition(0);
    HorzScrollBar()->SetPosition(0);
    // Mode 8 fits the width. Room for the vertical bar is set aside whether it shows or not, so
    // its coming and going does not alter the width.
    w = Width() - 20 - GetSystemMetrics(SM_CXVSCROLL);
    h = w * vert / horz;
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    const int ppi = form ? form->PixelsPerInch : Screen->PixelsPerInch();
    const int pageScreen = pageWidth * ppi / dpi;
    FZoomPercent = pageScreen > 0 ? w * 100 / pageScreen : 100;
    VertScrollBar()->SetRange(h + 16);
    HorzScrollBar()->SetRange(0);
  } else {
    VertScrollBar()->SetRange(0);
    HorzScrollBar()->SetRange(0);
    VertScrollBar()->SetPosition(0);
    HorzScrollBar()->SetPosition(0);
    // The remaining modes show the whole page: it is fitted by height first, then by width if it
    // is too wide. In a client of 416 by 616, height 600 gives width 428 on 200 by 280 paper, so
    // it becomes 400 by 560.
    h = ch - 16;
    w = h * horz / vert;
    if (w > cw - 16) {
      w = cw - 16;
      h = w * vert / horz;
    }
    left = (cw - w) / 2;
    top = (ch - h) / 2;
    FZoomPercent = 100;
  }
  FDrawPanel->Invalidate();
  // Positions inside a scrolled box are relative to its scrolled origin.
  const int sx = HorzScrollBar()->Position(), sy = VertScrollBar()->Position();
  // A very small window makes the computed size negative; it is held at 0.
  FDrawPanel->SetBounds(left - sx, top - sy, std::max(0, w), std::max(0, h));
  FShadowPanel->SetBounds(left + 4 - sx, top + 4 - sy, std::max(0, w), std::max(0, h));
}

void TPreviewBox::Resize() {
  TScrollBox::Resize();
  // Sizing can happen before the page panel has been made.
  if (!FDrawPanel) return;
  // The fitted modes depend on the window's size. A fixed zoom is laid out again only when there
  // is room to centre the page; otherwise the scroll position is kept.
  if (FViewMode == 8 || FViewMode == 9 || ClientWidth() > FDrawPanel->Width() + 16 ||
      ClientHeight() > FDrawPanel->Height() + 16)
    LayoutPage();
}

// Asks for the arrow keys, which a dialog would otherwise use to move the focus; KeyDown scrolls
// with them.
void TPreviewBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TPreviewBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Keys and the wheel go to the focused window, so a click on the box takes the focus.
  if (CanFocus()) SetFocus();
  TScrollBox::MouseDown(Button, Shift, X, Y);
}

void TPreviewBox::KeyDown(WORD& Key, TShiftState Shift) {
  TScrollBox::KeyDown(Key, Shift);
  TControlScrollBar* v = VertScrollBar();
  TControlScrollBar* hz = HorzScrollBar();
  const bool ctrl = Shift.Contains(ssCtrl);
  // A page step is one line step short of the window, so a strip of the old view remains visible.
  const int vPage = ClientHeight() - v->Increment(), hPage = ClientWidth() - hz->Increment();
  switch (Key) {
    case VK_PRIOR: v->SetPosition(ctrl ? 0 : v->Position() - vPage); break;
    case VK_NEXT: v->SetPosition(ctrl ? v->Range() : v->Position() + vPage); break;
    case VK_UP: v->SetPosition(v->Position() - (ctrl ? vPage : v->Increment())); break;
    case VK_DOWN: v->SetPosition(v->Position() + (ctrl ? vPage : v->Increment())); break;
    case VK_HOME:
      hz->SetPosition(0);
      if (ctrl) v->SetPosition(0);
      break;
    case VK_END:
      hz->SetPosition(hz->Range());
      if (ctrl) v->SetPosition(v->Range());
      break;
    case VK_LEFT: hz->SetPosition(hz->Position() - (ctrl ? hPage : hz->Increment())); break;
    case VK_RIGHT: hz->SetPosition(hz->Position() + (ctrl ? hPage : hz->Increment())); break;
    case VK_ADD:
    case VK_OEM_PLUS: ZoomIn(); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: ZoomOut(); break;
    default: break;
  }
}

bool TPreviewBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The base class, and through it any wheel handler, goes first; what it has handled is not
  // scrolled twice.
  if (TScrollBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (Shift.Contains(ssCtrl)) {
    Zoom(WheelDelta > 0);
    return true;
  }
  // When the page fits in height there is nothing to scroll, so the wheel turns pages instead.
  // GoToPage holds the number within the document.
  if (VertScrollBar()->Range() < ClientHeight()) {
    GoToPage(WheelDelta < 0 ? CurrentPage + 1 : CurrentPage - 1);
  } else {
    // Stays at 3 if the system setting cannot be read.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // The step grows with the zoom: an increment of 8, three lines and 150 percent give 36 pixels.
    const int step = VertScrollBar()->Increment() * static_cast<int>(lines) * FZoomPercent / 100;
    VertScrollBar()->SetPosition(VertScrollBar()->Position() + (WheelDelta < 0 ? step : -step));
  }
  return true;
}

bool TPreviewBox::PrintWithDialog() {
  // The dialog and Printer() work on the global printer, so the recorder's own one takes its place
  // meanwhile. Each way out of this method must put the previous one back.
  TPrinter* previous = ::SetPrinter(FPrinterPreview->OwnPrinter());
  // Declared outside the try block so that each exit can destroy it while the recorder's printer
  // is still the global one.
  std::unique_ptr<TPrintDialog> dialog;
  bool printed = false;
  try {
    dialog = std::make_unique<TPrintDialog>(Owner());
    dialog->SetOptions(dialog->Options() + TPrintDialogOptions{poPageNums});
    dialog->SetMinPage(1);
    dialog->SetMaxPage(PageCount);
    dialog->SetFromPage(1);
    dialog->SetToPage(PageCount);
    TPrinter* p = Printer();
    // The page the preview was laid out for.
    auto page = [p] { return std::tuple(p->PageWidth(), p->PageHeight(), GetDeviceCaps(p->Handle(), LOGPIXELSX)); };
    // Stays all zero if the printer cannot be asked, so that real measures read after the dialog
    // count as a change.
    std::tuple<int, int, int> laidOut{};
    try {
      laidOut = page();
    } catch (const EPrinter&) {
    }
    if (dialog->Execute() && FPrinterPreview->PageCount() > 0) {
      const bool allPages = dialog->PrintRange() != prPageNums;
      try {
        // The user may have picked another printer or paper in the dialog; the pages are then
        // recorded anew before printing.
        if (LayoutHandler && page() != laidOut) {
          LayoutHandler(this);
        }
      } catch (const EPrinter& e) {
        ShowPrintFailure(e.Message);
        dialog.reset();
        ::SetPrinter(previous);
        return false;
      }
      // The range is read only now, because a new layout may have changed the number of pages.
      const int from = allPages ? 1 : std::max(1, dialog->FromPage());
      const int to = allPages ? FPrinterPreview->PageCount() : std::min(FPrinterPreview->PageCount(), dialog->ToPage());
      bool cancelled = false;
      try {
        TPrintProgress progress(to - from + 1);
        p->BeginDoc();
        for (int i = from; i <= to && !cancelled; ++i) {
          FPrinterPreview->DrawPage(this, p->Canvas(), i);
          cancelled = !progress.PageDone(i - from + 1);
          // A new sheet is started only between pages: printing 2 to 4 calls NewPage twice, so no
          // blank sheet follows.
          if (i < to && !cancelled) p->NewPage();
        }
        // A cancelled job is aborted rather than ended, and the method then returns false.
        if (cancelled) p->Abort();
        else p->EndDoc();
        printed = !cancelled;
      } catch (const EPrinter& e) {
        // BeginDoc itself may have failed, so Abort is called only if a job is open.
        if (p->Printing()) p->Abort();
        ShowPrintFailure(e.Message);
      }
      if (cancelled) ShowPrintCancelled();
    }
  } catch (...) {
    // Same order as on the normal way out: the dialog goes first, then the previous printer
    // returns, and the exception passes on.
    dialog.reset();
    ::SetPrinter(previous);
    throw;
  }
  dialog.reset();
  ::SetPrinter(previous);
  return printed;
}

void TPreviewBox::PrinterSetup() {
  // As in PrintWithDialog, setup acts on the recorder's printer, and the previous one returns on
  // both ways out.
  TPrinter* previous = ::SetPrinter(FPrinterPreview->OwnPrinter());
  try {
    if (PrinterSetupHandler) {
      PrinterSetupHandler(this);
    } else {
      TPrinterSetupDialog dialog(Owner());
      // Another printer or paper changes the sheet's proportions, so the page is laid out again; a
      // cancelled dialog leaves it alone.
      if (dialog.Execute()) LayoutPage();
    }
  } catch (...) {
    ::SetPrinter(previous);
    throw;
  }
  ::SetPrinter(previous);
}
