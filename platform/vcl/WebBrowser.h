// The web view: shows an HTML page from a local file or a plain http://
// address, drawn by the platform's own page renderer. Loading runs in the
// background; the control reports the page's title and the end of each
// navigation through its events. A page that cannot be loaded (no such
// file, no network, a secure address, a server that does not answer in
// time) shows an empty view and still completes, quietly.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Timer.h"
#include "web/WebPage.h"

using TWebBrowserTitleChange = TClosure<void(TObject* ASender, const String& Text)>;
// URL is the address of the page that finished.
using TWebBrowserNavigateComplete2 = TClosure<void(TObject* ASender, const String& URL)>;
using TWebBrowserDocumentComplete = TClosure<void(TObject* ASender, const String& URL)>;

struct TWebBrowserJob;

class TWebBrowser : public TWinControl {
  QUILLA_CLASS(TWebBrowser, TWinControl)
 public:
  explicit TWebBrowser(TComponent* AOwner);
  ~TWebBrowser() override;

  // Starts loading a local file (a path, with / or \ separators, or a
  // file:// address) or an http:// address. Returns at once; Busy stays
  // true until the page is shown.
  void Navigate(const String& URL);
  // Loads the page shown again.
  void Refresh();
  // Abandons the loading in progress; the page shown stays.
  void Stop();
  void GoBack();
  void GoForward();
  bool Busy() const { return FBusy; }
  // The address of the page shown (after redirects).
  String LocationURL() const { return FLocationURL; }
  // The title of the page shown (its address when it has none).
  String LocationName() const { return FLocationName; }

  // How long a page may take to arrive, in milliseconds.
  int Timeout() const { return FTimeout; }
  void SetTimeout(int Value) { FTimeout = Value > 0 ? Value : 1; }

  // The page shown, laid out for the control's width.
  const TWebPage& Page();
  int ScrollTop() const { return FScrollY; }
  void SetScrollTop(int Value);
  int MaxScroll();

  TWebBrowserTitleChange OnTitleChange;
  TWebBrowserNavigateComplete2 OnNavigateComplete2;
  TWebBrowserDocumentComplete OnDocumentComplete;
  TWebBrowserTitleChange GetOnTitleChange() const { return OnTitleChange; }
  void SetOnTitleChange(const TWebBrowserTitleChange& Value) { OnTitleChange = Value; }
  TWebBrowserNavigateComplete2 GetOnNavigateComplete2() const { return OnNavigateComplete2; }
  void SetOnNavigateComplete2(const TWebBrowserNavigateComplete2& Value) { OnNavigateComplete2 = Value; }
  TWebBrowserDocumentComplete GetOnDocumentComplete() const { return OnDocumentComplete; }
  void SetOnDocumentComplete(const TWebBrowserDocumentComplete& Value) { OnDocumentComplete = Value; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  void StartLoad(const String& URL);
  void PollTimer(TObject* Sender);
  void Finish(bool Ok, const std::string& Body, const String& ContentType, const String& FinalUrl);
  bool LoadImage(const String& Url, HBITMAP& Bitmap, int& Width, int& Height);
  void EnsureLayout();
  void UpdateScrollBar();
  void WMVScroll(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);

  TWebPage FPage;
  std::shared_ptr<TWebBrowserJob> FJob;
  std::unique_ptr<TTimer> FPoll;
  std::vector<String> FHistory;
  int FHistoryIndex = -1;
  bool FBusy = false;
  bool FLayoutDirty = true;
  int FTimeout = 5000;
  int FScrollY = 0;
  int FPressedLink = -1;
  unsigned FNavigation = 0;
  String FLocationURL, FLocationName;  // of the page shown
  String FPendingURL;                   // of the page being loaded

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMVScroll)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TMessage, WMSetCursor)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_KEYDOWN, TMessage, WMKeyDown)
  END_MESSAGE_MAP(TWinControl)
};
