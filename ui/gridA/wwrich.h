// The page setup dialog of the rich edit: its print margins in its own
// units, the paper when it lays its text out to the printer's page, and the
// printer and orientation chosen, which become the program's printer
// settings.
#pragma once

#include <cstddef>

#include "vcl/CommDlg.h"

class TwwCustomRichEdit;

class TwwPageSetupDialog : public TCommonDialog {
  QUILLA_CLASS(TwwPageSetupDialog, TCommonDialog)
 public:
  explicit TwwPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
  // The rich edit whose settings the dialog edits (set before Execute).
  TwwCustomRichEdit* RichEdit = nullptr;
  bool Execute() override;
};

// Places the dialog centred across the screen and a third of the way down.
UINT_PTR PageSetupHook(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
// Selects the printer a device-names block names, with the given settings,
// and frees the block.
void SetPrinterFromDevNames(HANDLE DeviceMode, HANDLE DeviceNames);
// A new memory block holding a copy of Size bytes (the printer's settings
// are copied so they stay untouched until OK), or null for none.
HANDLE CopyGlobalBlock(const void* Data, std::size_t Size);
// The device-names block of the current printer, or null when it has no
// settings block.
HANDLE GetPrinterDevNames();
