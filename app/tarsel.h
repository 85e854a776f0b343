// Process-wide values and the reporting helpers every part of the program uses.
#pragma once
#include "os2.h"

#define UM_SHOW_FORECAST (WM_USER + 101)
#define UM_SHOW_STATUS (WM_USER + 102)

extern char *settingsPath;
extern HAB hab;
extern HMQ hmq;
extern HWND hwndMain;
extern volatile int32_t refreshRunning;
extern TID workerTid;

char *LoadStr(ULONG id, char *buffer);   // buffer of 256 bytes; null when the id has no text
void ShowErrorText(const char *text);
void ShowErrorId(ULONG id);
// A literal text of the program, written in code page 850 as its resources are, in the code
// page the window shows texts in; cut to fit `size` bytes. Returns buffer.
char *OwnText(const char *text, char *buffer, ULONG size);

// The settings file's name: the executable's full name up to and including its last
// backslash, then "tarsel.ini". Only a backslash separates directories.
char *MakeSettingsPath(const char *exeName);
// The settings file of the program whose executable is exeName (its full name): an installed
// program keeps it in its folder under the user's settings folder, a portable folder beside
// the executable. Either way the name is made by MakeSettingsPath.
char *SettingsPathFor(const char *exeName);
