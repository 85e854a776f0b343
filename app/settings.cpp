// The settings record and tarsel.ini, its raw image: beside the executable in a portable
// folder, in the user's settings folder for an installed program (see SettingsPathFor).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/eventlog.h"
#include "app/settings.h"
#include "app/tarsel.h"
#include "net/reasons.h"
#include "res/resids.h"

SettingsRecord settings;

static HMTX SettingsMutex(void) {
  static HMTX mutex = [] {
    HMTX h = NULLHANDLE;
    DosCreateMutexSem(nullptr, &h, 0, FALSE);
    return h;
  }();
  return mutex;
}

void LockSettings(void) { DosRequestMutexSem(SettingsMutex(), SEM_INDEFINITE_WAIT); }
void UnlockSettings(void) { DosReleaseMutexSem(SettingsMutex()); }

static void Terminate(char *field, size_t size) { field[size - 1] = '\0'; }

void RepairSettings(SettingsRecord *rec) {
  if (rec->source > 2) rec->source = 2;
  for (auto &url : rec->url) Terminate(url, sizeof(url));
  ForecastTable &f = rec->forecast;
  if (f.dayCount < 0) f.dayCount = 0;
  if (f.dayCount > 10) f.dayCount = 10;
  for (ForecastDay &d : f.days) {
    Terminate(d.dayName, sizeof(d.dayName));
    Terminate(d.condition, sizeof(d.condition));
    if (d.conditionClass < 0 || d.conditionClass > 6) d.conditionClass = 6;
  }
  uint32_t v = rec->viewCommand;
  if (v != 0 && v != 502 && v != 503 && v != 504) rec->viewCommand = 504;
  Terminate(rec->proxyHost, sizeof(rec->proxyHost));
  Terminate(rec->proxyUser, sizeof(rec->proxyUser));
  Terminate(rec->proxyPassword, sizeof(rec->proxyPassword));
  Terminate(rec->statusText, sizeof(rec->statusText));
}

void LoadSettings(void) {
  HFILE file;
  ULONG action;
  APIRET rc = DosOpen(settingsPath, &file, &action, 0, FILE_ARCHIVED | FILE_READONLY,
                      OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
  LockSettings();
  memset(&settings, 0, sizeof(settings));
  if (rc == NO_ERROR) {
    ULONG got;
    DosRead(file, &settings, sizeof(settings), &got);
    DosClose(file);
    RepairSettings(&settings);
  } else {
    settings.source = 0;
    LoadStr(IDS_URL0, settings.url[0]);
    LoadStr(IDS_URL1, settings.url[1]);
    LoadStr(IDS_URL2, settings.url[2]);
    settings.celsius = 1;
    settings.viewCommand = 504;
    settings.proxyPort = 8080;
  }
  UnlockSettings();
}

static APIRET OpenForSave(HFILE *file) {
  ULONG action;
  return DosOpen(settingsPath, file, &action, 0, FILE_ARCHIVED,
                 OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                 OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, nullptr);
}

// Creates the folder that `name` lies in, and every missing folder above it. `name` is
// changed while this runs and is whole again when it returns.
static APIRET CreateFolderOf(char *name) {
  char *slash = strrchr(name, '\\');
  if (!slash || slash == name) return ERROR_PATH_NOT_FOUND;
  *slash = '\0';
  APIRET rc = DosCreateDir(name, nullptr);
  if (rc == ERROR_PATH_NOT_FOUND) {
    rc = CreateFolderOf(name);
    if (rc == NO_ERROR) rc = DosCreateDir(name, nullptr);
  }
  if (rc == ERROR_ALREADY_EXISTS) rc = NO_ERROR;
  *slash = '\\';
  return rc;
}

// A save that did not happen is said once, in one line on the standard error and the same
// line in the event log: the file's name, as the user's own desktop writes it (slashes
// between folders), the code and the reason in words.
static void ReportSaveFailure(APIRET rc) {
  char format[256];
  if (!LoadStr(IDS_SAVEFAILED, format)) return;
  char *name = DupString(settingsPath ? settingsPath : "");
  if (!name) return;
  for (char *p = name; *p; ++p)
    if (*p == '\\') *p = '/';
  const char *words = ReturnCodeWords(rc);
  size_t size = strlen(name) + sizeof(format) + strlen(words) + 16;
  char *line = (char *)malloc(size);
  if (line) {
    snprintf(line, size, format, name, (unsigned long)rc);
    AddWords(line, size, words);
    fprintf(stderr, "%s\n", line);
    LogEvent(line);
  }
  free(line);
  free(name);
}

APIRET SaveSettings(void) {
  HFILE file;
  APIRET rc = OpenForSave(&file);
  // An installed program's first save: its folder in the user's settings folder, and maybe
  // that folder too, are not there yet.
  if (rc == ERROR_PATH_NOT_FOUND && settingsPath) {
    char *name = DupString(settingsPath);
    if (name) {
      APIRET made = CreateFolderOf(name);
      rc = made == NO_ERROR ? OpenForSave(&file) : made;
    }
    free(name);
  }
  if (rc != NO_ERROR) {
    ReportSaveFailure(rc);
    return rc;
  }
  SettingsRecord image;
  LockSettings();
  memcpy(&image, &settings, sizeof(image));
  UnlockSettings();
  // The password never reaches the disk.
  memset(image.proxyPassword, 0, sizeof(image.proxyPassword));
  ULONG written = 0;
  APIRET writeRc = DosWrite(file, &image, sizeof(image), &written);
  if (writeRc == NO_ERROR && written != sizeof(image)) writeRc = ERROR_WRITE_FAULT;
  // A failed write makes the close drop the new file; the write's code says why.
  rc = DosClose(file);
  if (writeRc != NO_ERROR) rc = writeRc;
  if (rc != NO_ERROR) ReportSaveFailure(rc);
  return rc;
}
