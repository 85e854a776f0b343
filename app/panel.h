// The icon in the desktop's panel: the weather now or today's on it, its tooltip and menu, and
// the main window hidden to it on close.
#pragma once
#include "os2.h"

// Brings the icon in line with the options and the forecast: made or removed, and its
// picture, tooltip and menu drawn from what the window shows now.
void UpdatePanel(HWND hwnd);
// The window's close: TRUE when it hid the window to the icon, which it does while the icon
// is in a panel and "close to the panel" is on, unless the session is ending (mp1 of
// WM_CLOSE) or "Quit" was picked.
BOOL CloseToPanel(HWND hwnd, MPARAM closeMp1);
// WM_STATUSICON and WM_STATUSHOST of the icon.
void PanelMessage(HWND hwnd, ULONG msg, MPARAM mp1);
// "Quit" in the icon's menu: the window closes as its close button closed it before.
void QuitFromPanel(HWND hwnd);
// After a refresh: one notice through the desktop's notification service when an hour of the
// forecast within the hours set passes the chance set, and another only when a new spell of
// rain begins. Without a notification service nothing is sent.
void TellOfRain(void);
