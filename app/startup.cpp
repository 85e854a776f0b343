// The reporting helpers and the settings file's name.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/tarsel.h"
#include "res/resids.h"

char *settingsPath;
HAB hab;
HMQ hmq;
HWND hwndMain;

char *LoadStr(ULONG id, char *buffer) {
  return WinLoadString(hab, NULLHANDLE, id, STRING_SIZE, buffer) > 0 ? buffer : nullptr;
}

void ShowErrorText(const char *text) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Error", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

void ShowErrorId(ULONG id) {
  char buffer[STRING_SIZE];
  if (!LoadStr(id, buffer)) buffer[0] = '\0';
  ShowErrorText(buffer);
}

char *OwnText(const char *text, char *buffer, ULONG size) {
  static const ULONG ownCodePage = 850;
  if (size == 0) return buffer;
  ULONG cp = WinQueryCp(hmq);
  if (cp == ownCodePage || !WinCpTranslateString(hab, ownCodePage, text, cp, size, buffer))
    snprintf(buffer, size, "%s", text);
  return buffer;
}

char *MakeSettingsPath(const char *exeName) {
  static const char fileName[] = "tarsel.ini";
  size_t n = strlen(exeName);
  char *path = (char *)malloc(n + sizeof(fileName));
  if (!path) return nullptr;
  memcpy(path, exeName, n + 1);
  char *slash = strrchr(path, '\\');
  if (slash)
    slash[1] = '\0';
  else
    path[0] = '\0';
  strcat(path, fileName);
  return path;
}

// The folder the platform gives ends in a backslash, so the rule keeps all of it.
char *SettingsPathFor(const char *exeName) {
  char folder[1024];
  if (DosQuerySettingsDir(exeName, sizeof(folder), folder) == NO_ERROR)
    return MakeSettingsPath(folder);
  return MakeSettingsPath(exeName);
}
