// The settings record and tarsel.ini, its raw image beside the executable.
#include <string.h>

#include "app/settings.h"
#include "app/tarsel.h"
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

APIRET SaveSettings(void) {
  HFILE file;
  ULONG action;
  APIRET rc = DosOpen(settingsPath, &file, &action, 0, FILE_ARCHIVED,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, nullptr);
  if (rc != NO_ERROR) return rc;
  SettingsRecord image;
  LockSettings();
  memcpy(&image, &settings, sizeof(image));
  UnlockSettings();
  // The password never reaches the disk.
  memset(image.proxyPassword, 0, sizeof(image.proxyPassword));
  ULONG written;
  DosWrite(file, &image, sizeof(image), &written);
  return DosClose(file);
}
