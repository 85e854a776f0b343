// The settings record and tarsel.ini, its raw image: beside the executable in a portable
// folder, in the user's settings folder for an installed program (see SettingsPathFor).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/eventlog.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/texts.h"
#include "res/resids.h"

char *settingsPath;
SettingsRecord settings;
SettingsExtension settingsExtension;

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
  if (rec->source >= SOURCE_COUNT) rec->source = SOURCE_COUNT - 1;
  for (auto &url : rec->url) Terminate(url, sizeof(url));
  ForecastTable &f = rec->forecast;
  if (f.dayCount < 0) f.dayCount = 0;
  if (f.dayCount > FORECAST_DAYS) f.dayCount = FORECAST_DAYS;
  for (ForecastDay &d : f.days) {
    Terminate(d.dayName, sizeof(d.dayName));
    Terminate(d.condition, sizeof(d.condition));
    if (d.conditionClass < 0 || d.conditionClass >= CONDITION_CLASS_COUNT)
      d.conditionClass = CONDITION_OTHER;
  }
  uint32_t v = rec->viewCommand;
  if (v != 0 && v != IDM_VIEW_ICON && v != IDM_VIEW_NAME && v != IDM_VIEW_DETAIL)
    rec->viewCommand = DEFAULT_VIEW_COMMAND;
  Terminate(rec->proxyHost, sizeof(rec->proxyHost));
  Terminate(rec->proxyUser, sizeof(rec->proxyUser));
  Terminate(rec->proxyPassword, sizeof(rec->proxyPassword));
  Terminate(rec->statusText, sizeof(rec->statusText));
  ClampWindowPlace(rec);
}

void ClampWindowPlace(SettingsRecord *rec) {
  if (rec->windowX < -WINDOW_PLACE_MAX) rec->windowX = -WINDOW_PLACE_MAX;
  if (rec->windowX > WINDOW_PLACE_MAX) rec->windowX = WINDOW_PLACE_MAX;
  if (rec->windowY < -WINDOW_PLACE_MAX) rec->windowY = -WINDOW_PLACE_MAX;
  if (rec->windowY > WINDOW_PLACE_MAX) rec->windowY = WINDOW_PLACE_MAX;
}

int ShowableTemperature(float celsius) {
  // Half a tenth beyond the bound still shows as the bound itself.
  const float bound = TEMPERATURE_SHOWN_MAX + 0.05f;
  return isfinite(celsius) && celsius > -bound && celsius < bound;
}

// CRC-32 (the polynomial of zip and PNG), bit by bit: the block is 24 bytes.
static uint32_t Crc32(const void *data, size_t size) {
  const unsigned char *p = (const unsigned char *)data;
  uint32_t crc = 0xFFFFFFFFu;
  while (size--) {
    crc ^= *p++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

int ReadSettingsBlock(const void *bytes, size_t size, SettingsExtension *ext) {
  memset(ext, 0, sizeof(*ext));
  SettingsBlock block;
  if (size < sizeof(block)) return 0;
  memcpy(&block, bytes, sizeof(block));
  if (memcmp(block.tag, SETTINGS_BLOCK_TAG, sizeof(block.tag)) != 0) return 0;
  if (block.version != SETTINGS_BLOCK_VERSION || block.length != SETTINGS_BLOCK_LENGTH) return 0;
  if (block.checksum != Crc32(&block, offsetof(SettingsBlock, checksum))) return 0;
  if (block.lastRefresh < 0 || block.refreshInterval > REFRESH_INTERVAL_MAX) return 0;
  if (block.firstDay != 0 && !ValidDate(block.firstDay)) return 0;
  ext->lastRefresh = block.lastRefresh;
  ext->firstDay = block.firstDay;
  ext->refreshInterval = block.refreshInterval;
  return 1;
}

void WriteSettingsBlock(const SettingsExtension *ext, SettingsBlock *block) {
  memset(block, 0, sizeof(*block));
  memcpy(block->tag, SETTINGS_BLOCK_TAG, sizeof(block->tag));
  block->version = SETTINGS_BLOCK_VERSION;
  block->length = SETTINGS_BLOCK_LENGTH;
  block->lastRefresh = ext->lastRefresh;
  block->firstDay = ext->firstDay;
  block->refreshInterval = ext->refreshInterval;
  block->checksum = Crc32(block, offsetof(SettingsBlock, checksum));
}

// The file as it is read and written: the record, then its block.
#pragma pack(push, 1)
struct SettingsImage {
  SettingsRecord record;
  SettingsBlock block;
};
#pragma pack(pop)
static_assert(sizeof(SettingsImage) == SETTINGS_FILE_SIZE);

void DefaultSettings(SettingsRecord *rec) {
  memset(rec, 0, sizeof(*rec));
  static_assert(sizeof(rec->url[0]) == STRING_SIZE, "a source's URL is a string-table text");
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (!LoadStr(IDS_URL0 + (ULONG)i, rec->url[i])) rec->url[i][0] = '\0';
  rec->celsius = 1;
  rec->viewCommand = DEFAULT_VIEW_COMMAND;
  rec->proxyPort = DEFAULT_PROXY_PORT;
}

// A settings file that is there but could not be opened or read (no read access, not a
// regular file, a read error) is never written over: what this run holds is not what the file
// holds. The code says why, at every save of the run.
static APIRET unreadFile = NO_ERROR;

// The open's codes for a file that is simply not there (the first start), or whose folder is
// not: nothing to keep.
static int NoFileThere(APIRET rc) {
  return rc == ERROR_OPEN_FAILED || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND;
}

void LoadSettings(void) {
  HFILE file;
  ULONG action;
  APIRET rc = DosOpen(settingsPath, &file, &action, 0, FILE_ARCHIVED | FILE_READONLY,
                      OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
  unreadFile = rc == NO_ERROR || NoFileThere(rc) ? NO_ERROR : rc;
  SettingsImage image;
  memset(&image, 0, sizeof(image));
  ULONG got = 0;
  if (rc == NO_ERROR) {
    // What a failed read delivered still fills the record, as a short file's bytes do.
    APIRET readRc = DosRead(file, &image, sizeof(image), &got);
    if (readRc != NO_ERROR) {
      unreadFile = readRc;
      got = 0;
    }
    DosClose(file);
  }
  LockSettings();
  memset(&settings, 0, sizeof(settings));
  // A file of the record alone, or with a block that cannot be used, leaves the defaults.
  size_t blockBytes = got > sizeof(image.record) ? got - sizeof(image.record) : 0;
  ReadSettingsBlock(&image.block, blockBytes, &settingsExtension);
  if (rc == NO_ERROR) {
    memcpy(&settings, &image.record, sizeof(settings));
    RepairSettings(&settings);
  } else {
    DefaultSettings(&settings);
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
  char *name = DupString(settingsPath ? settingsPath : "");
  if (!name) return;
  for (char *p = name; *p; ++p)
    if (*p == '\\') *p = '/';
  const char *words = ReturnCodeWords(rc);
  // Room for the whole name, whatever its length, beside the format and the words.
  size_t size = strlen(name) + STRING_SIZE + strlen(words) + 16;
  char *line = (char *)malloc(size);
  if (line && FormatFailure(line, size, IDS_SAVEFAILED, words, name, (unsigned long)rc)) {
    fprintf(stderr, "%s\n", line);
    LogEvent(line);
  }
  free(line);
  free(name);
}

APIRET ClaimSettingsFile(void) {
  if (!settingsPath) return ERROR_INVALID_PARAMETER;
  APIRET rc = DosClaimFile(settingsPath);
  if (rc == ERROR_PATH_NOT_FOUND) {
    char *name = DupString(settingsPath);
    if (!name) return ERROR_NOT_ENOUGH_MEMORY;
    rc = CreateFolderOf(name);
    free(name);
    // A folder that cannot be made holds no claim, of this copy or another.
    rc = rc == NO_ERROR ? DosClaimFile(settingsPath) : ERROR_PATH_NOT_FOUND;
  }
  return rc;
}

APIRET SaveSettings(void) {
  if (unreadFile != NO_ERROR) {
    ReportSaveFailure(unreadFile);
    return unreadFile;
  }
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
  // Record and block go out in one write to the file that replaces the old one at the close,
  // so the file is either the old image or the new one.
  SettingsImage image;
  LockSettings();
  memcpy(&image.record, &settings, sizeof(image.record));
  WriteSettingsBlock(&settingsExtension, &image.block);
  UnlockSettings();
  // The password never reaches the disk.
  memset(image.record.proxyPassword, 0, sizeof(image.record.proxyPassword));
  ULONG written = 0;
  APIRET writeRc = DosWrite(file, &image, sizeof(image), &written);
  if (writeRc == NO_ERROR && written != sizeof(image)) writeRc = ERROR_WRITE_FAULT;
  // A failed write makes the close drop the new file; the write's code says why.
  rc = DosClose(file);
  if (writeRc != NO_ERROR) rc = writeRc;
  if (rc != NO_ERROR) ReportSaveFailure(rc);
  return rc;
}
