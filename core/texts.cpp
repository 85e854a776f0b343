// The string table, the error box and the program's own literal texts.
#include "core/texts.h"

#include <stdio.h>

HAB hab;
HMQ hmq;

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
