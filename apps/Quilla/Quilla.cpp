// The point-of-sale program.
#include <cairo.h>

#include <cstring>
#include <iostream>
#include <vector>

#include "UMoveToServer.h"
#include "UPublicFunc.h"
#include "UQuillaMain.h"
#include "classes/Resources.h"
#include "display/Presenter.h"
#include "print/PrintSystem.h"
#include "vcl/Forms.h"
#include "win/Display.h"

namespace {

// A printout on the PDF printer is a file: the person is told where it is.
void TellPdfWritten(const String& File) {
  if (Application) Application->MessageBox("已打印为PDF文件：\n" + File, "提示", MB_OK | MB_ICONINFORMATION);
}

// The program's icon (a PNG among its resources, the same picture the
// installer puts beside the program for the desktop entries), as
// 0xAARRGGBB pixels; empty when it cannot be read.
std::vector<std::uint32_t> ProgramIcon(int& Width, int& Height) {
  std::vector<std::uint32_t> argb;
  HRSRC res = FindResource(HInstance, "MAINICON", RT_RCDATA);
  if (!res) return argb;
  struct TReader {
    const unsigned char* At;
    size_t Left;
  } reader{static_cast<const unsigned char*>(LockResource(LoadResource(HInstance, res))), SizeofResource(HInstance, res)};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(
      [](void* Closure, unsigned char* Data, unsigned int Length) {
        auto* r = static_cast<TReader*>(Closure);
        if (Length > r->Left) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(Data, r->At, Length);
        r->At += Length;
        r->Left -= Length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32) {
    cairo_surface_flush(png);
    Width = cairo_image_surface_get_width(png);
    Height = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    for (int y = 0; y < Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      for (int x = 0; x < Width; ++x) {
        // Cairo keeps colours multiplied by their alpha; the icon wants them whole.
        const std::uint32_t p = row[x], a = p >> 24;
        auto whole = [&](int shift) { return a ? (((p >> shift) & 0xFF) * 255 + a / 2) / a : 0u; };
        argb.push_back(a << 24 | whole(16) << 16 | whole(8) << 8 | whole(0));
      }
    }
  }
  cairo_surface_destroy(png);
  return argb;
}

}  // namespace

int main(int argc, char** argv) {
  // The technician's command that moves the shop's database file onto the
  // server the options file names; it shows no window.
  if (argc == 2 && String(argv[1]) == "--move-to-server") return MoveToServer(ProgramFolder(), std::cout);
  // The display first: a program that cannot show its window ends here,
  // before it takes the single-start lock or opens the database.
  std::unique_ptr<TPresenter> presenter = CreatePresenter();
  int width = 0, height = 0;
  const std::vector<std::uint32_t> icon = ProgramIcon(width, height);
  presenter->SetIcon(width, height, icon);
  StartDisplay(std::move(presenter));
  PrintSetPdfWrittenHandler(&TellPdfWritten);
  return QuillaMain();
}
