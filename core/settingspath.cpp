// The settings file's name.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/settings.h"
#include "res/resids.h"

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
