#pragma once
#include "os2.h"

MRESULT EXPENTRY MainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The Refresh submenu's item of a source: IDM_SOURCE0 onwards, and the last source's item
// for any value out of range (a source a file or a test made up).
USHORT SourceMenuItem(unsigned source);
// The source a Refresh submenu item stands for; -1 for any other command.
int MenuItemSource(USHORT item);
