/* Receipt-printer library: the C entry points the point-of-sale program
   imports by name from LibaryDir/libZTPrintIF.so.

   One job is ZTOpenPrinter .. ZTClosePrinter. The library buffers what the
   job prints and sends it to the port when the job closes, so a job that
   fails to open prints nothing. Text handed to ZTPrinterInfo is GBK. */
#ifndef ZTPRINTIF_H
#define ZTPRINTIF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZT_PORT_TEXT_SIZE 18

/* The open record, 22 bytes, passed by value: -1, then the port text
   ("USB", "TCP", "LPT1", "COM1", ...) with the unused bytes zero. A text of
   all 18 bytes has no terminating zero. */
#pragma pack(push, 1)
typedef struct ZTOpenRecord {
  int32_t Flag;
  char PortText[ZT_PORT_TEXT_SIZE];
} ZTOpenRecord;
#pragma pack(pop)

/* Nonzero when the port opened; 0 otherwise. */
int ZTOpenPrinter(ZTOpenRecord rec);
/* Prints len bytes of GBK text at the current line, without a feed (none
   for len 0). The calls of a job answer nonzero when taken, 0 outside a
   job. */
int ZTPrinterInfo(const char* text, int len);
int ZTPrinterLF(void);
/* Feeds n empty lines. */
int ZTPrinterNLine(int n);
/* 0 left; 1 and 2 centred; for the lines that follow. */
int ZTPrinterAlign(int mode);
/* (1, 1) double width and height; (0, 0) normal. */
int ZTPrinterFontSize(int width, int height);
/* 0 full cut, any other value a partial cut. */
int ZTPrinterCutPaper(int mode);
/* Pulses the cash drawer on pin 2 or pin 5; times in milliseconds. */
int ZTPrinterCtrMoneyBox(int pin, int onMs, int offMs);
/* Sends the job and closes the port: nonzero when the job reached the
   printer. The printer is given the time it needs to take the job, for as
   long as it keeps taking bytes. A printer that answered the status
   request at open has it only when it answers again once it has taken the
   job; one that never answers has it when it has taken every byte. */
int ZTClosePrinter(void);
/* Asked from another thread while ZTClosePrinter sends a job: the job's
   bytes the printer has taken so far and all its bytes; nonzero then, 0
   when no job is being sent. The program uses it, when the library has
   it, to tell which copy of a slip is printing. */
int ZTPrinterProgress(int32_t* taken, int32_t* total);

typedef int (*ZTOpenPrinterFn)(ZTOpenRecord);
typedef int (*ZTPrinterInfoFn)(const char*, int);
typedef int (*ZTPrinterLFFn)(void);
typedef int (*ZTPrinterNLineFn)(int);
typedef int (*ZTPrinterAlignFn)(int);
typedef int (*ZTPrinterFontSizeFn)(int, int);
typedef int (*ZTPrinterCutPaperFn)(int);
typedef int (*ZTPrinterCtrMoneyBoxFn)(int, int, int);
typedef int (*ZTClosePrinterFn)(void);
typedef int (*ZTPrinterProgressFn)(int32_t*, int32_t*);

#ifdef __cplusplus
}
#endif

#endif
