// Print jobs on printer device contexts, with the Windows names and values:
// the device-mode record that describes a printer's settings, the document
// record, and StartDoc/StartPage/EndPage/EndDoc/AbortDoc.
//
// A printer DC comes from PrintCreateDC (print/PrintSystem.h). Each job is
// written as a PDF document, one PDF page per StartPage/EndPage, of the
// paper size of the DC; the device capabilities (GetDeviceCaps) describe the
// chosen paper at the printer's resolution.
#pragma once

#include "gdi/Gdi.h"

// Paper sizes (dmPaperSize)
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_USER = 256;

// Orientation (dmOrientation)
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// Fields of the record that hold a value (dmFields)
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;

constexpr int CCHDEVICENAME = 32;

// A printer's settings. The device name is UTF-8; names longer than the
// field are cut at a character boundary.
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0x0401;
  WORD dmDriverVersion = 0;
  WORD dmSize = sizeof(DEVMODE);
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_A4;
  short dmPaperLength = 0;  // tenths of a millimetre (DMPAPER_USER)
  short dmPaperWidth = 0;
  short dmScale = 100;
  short dmCopies = 1;
  short dmDefaultSource = 0;
  short dmPrintQuality = 0;  // dots per inch
  short dmColor = 2;
  short dmDuplex = 1;
  short dmYResolution = 0;
  short dmTTOption = 0;
  short dmCollate = 0;
};
using DEVMODEA = DEVMODE;
using DEVMODEW = DEVMODE;
using PDEVMODE = DEVMODE*;
using LPDEVMODE = DEVMODE*;

// The document of a job. lpszOutput, when set, is the file the PDF is
// written to instead of the printer's own destination.
struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;
  const char* lpszDatatype = nullptr;
  DWORD fwType = 0;
};
using DOCINFOA = DOCINFO;
using DOCINFOW = DOCINFO;

constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;

// StartDoc returns the job's number (> 0) or SP_ERROR (no printer DC, a job
// already running, the destination cannot be written). The other calls
// return a positive value or SP_ERROR. EndDoc with a page still open ends
// that page first; it reports SP_ERROR when the document could not be
// written or handed to the printer. AbortDoc discards the document.
int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
