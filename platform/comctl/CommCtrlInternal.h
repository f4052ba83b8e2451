// Inside the control library: each control unit registers its window
// classes with the window system through its own function, called once
// by InitCommonControls.
#pragma once

void RegisterEditClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterTreeViewClass();
void RegisterListViewClass();
void RegisterStatusBarClass();
void RegisterTabControlClass();
void RegisterUpDownClass();
void RegisterProgressClass();
void RegisterTrackBarClass();
void RegisterToolTipsClass();
void RegisterHeaderClass();
void RegisterRichEditClass();
void RegisterMonthCalClass();
void RegisterDateTimePickClass();
