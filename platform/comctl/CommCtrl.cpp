/*
 * Registers the window classes of the library's controls behind one process-wide call_once, so
 * repeated or concurrent calls run the registrations a single time; the Ex form checks its
 * argument and then takes the same path.
 */
#include "CommCtrl.h"

#include <mutex>

#include "CommCtrlInternal.h"

void InitCommonControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEditClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterTreeViewClass();
    RegisterListViewClass();
    RegisterStatusBarClass();
    RegisterTabControlClass();
    RegisterUpDownClass();
    RegisterProgressClass();
    RegisterTrackBarClass();
    RegisterToolTipsClass();
    RegisterHeaderClass();
    RegisterRichEditClass();
    RegisterMonthCalClass();
    RegisterDateTimePickClass();
  });
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  // A null pointer or a wrong dwSize fails before anything is registered; dwICC is not read.
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  InitCommonControls();
  return TRUE;
}
