// The configuration dialog and its notebook pages.
#pragma once
#include "os2.h"

extern HWND hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage;

// Runs the dialog modally, with `icon` as its own (none when NULLHANDLE); TRUE when it was
// closed with OK, which alone changes the record.
BOOL OpenConfigDialog(HWND hwndOwner, HPOINTER icon);
MRESULT EXPENTRY ConfigDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL BuildNotebook(HWND hwnd);
MRESULT EXPENTRY PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY LogPageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void FillPages(void);
void CollectPages(void);
// Names source button `source` (0 to 2) on the hosts page after what its field holds now: the
// host, place or position it fetches, or the button's own name for its own site.
void NameSourceButton(int source);
// Fills the code page combo box of the options page: the empty entry, then "cp<n>" for each
// of `count` code pages, selecting the one equal to `selected`. A null list (it could not be
// allocated) leaves the empty entry alone.
void FillCodePageList(HWND hwndPage, const ULONG *codePages, ULONG count, ULONG selected);
