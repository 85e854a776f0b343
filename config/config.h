// The configuration dialog and its notebook pages.
#pragma once
#include "os2.h"

extern HWND hwndHostsPage, hwndOptionsPage, hwndLogPage, hwndAboutPage;

void OpenConfigDialog(HWND hwndOwner);
MRESULT EXPENTRY ConfigDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL BuildNotebook(HWND hwnd);
MRESULT EXPENTRY PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY LogPageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void FillPages(void);
void CollectPages(void);
void TrimBlanks(char *text);
