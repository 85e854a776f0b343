// The settings in memory and their file, tarsel.ini: beside the executable in a portable
// folder, in the user's settings folder for an installed program (see SettingsPathFor). The
// file's bytes are made and read by core/settingsfile.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/dates.h"
#include "core/eventlog.h"
#include "core/reasons.h"
#include "core/settings.h"
#include "core/settingsfile.h"
#include "core/texts.h"
#include "res/resids.h"

char *settingsPath;
Settings settings;
Forecast forecast;
// The chunks of the file this program does not read, from the load to the next save.
static KeptChunks keptChunks;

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

void DefaultSettings(Settings *s) {
  memset(s, 0, sizeof(*s));
  static_assert(sizeof(s->url[0]) == STRING_SIZE, "a source's URL is a string-table text");
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (!LoadStr(IDS_URL0 + (ULONG)i, s->url[i])) s->url[i][0] = '\0';
  s->celsius = 1;
  s->viewCommand = DEFAULT_VIEW_COMMAND;
  s->proxyPort = DEFAULT_PROXY_PORT;
  s->rainChance = DEFAULT_RAIN_CHANCE;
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

void LoadSettings(RefreshStatus *status) {
  HFILE file;
  ULONG action;
  APIRET rc = DosOpen(settingsPath, &file, &action, 0, FILE_ARCHIVED | FILE_READONLY,
                      OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
  unreadFile = rc == NO_ERROR || NoFileThere(rc) ? NO_ERROR : rc;
  // The file's image, up to the most that is read; the record's bytes past the end of a
  // short file read as zero.
  unsigned char *image = (unsigned char *)calloc(1, SETTINGS_FILE_LIMIT);
  ULONG got = 0;
  if (rc == NO_ERROR) {
    // What a failed read delivered still fills the record, as a short file's bytes do.
    APIRET readRc = image ? DosRead(file, image, SETTINGS_FILE_LIMIT, &got) : ERROR_NOT_ENOUGH_MEMORY;
    if (readRc != NO_ERROR) {
      unreadFile = readRc;
      got = 0;
    }
    DosClose(file);
  }
  SettingsContents *contents = (SettingsContents *)calloc(1, sizeof(SettingsContents));
  if (!contents) {
    free(image);
    return;
  }
  if (rc == NO_ERROR) {
    ReadSettingsBytes(image, got, contents);
  } else {
    DefaultSettings(&contents->settings);
    ClearForecast(&contents->forecast);
  }
  free(image);
  LockSettings();
  settings = contents->settings;
  forecast = contents->forecast;
  if (status) *status = contents->status;
  FreeKeptChunks(&keptChunks);
  keptChunks = contents->kept;
  UnlockSettings();
  free(contents);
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
  size_t size = strlen(name) + 3 * (STRING_SIZE + strlen(words)) + 16;
  char *line = (char *)malloc(size);
  if (line && FormatFailure(line, size, IDS_SAVEFAILED, words, name, (unsigned long)rc)) {
    LogEvent(line);
    // The terminal's line in the terminal's character set, the name's bytes as they are.
    if (FormatFailureForTerminal(line, size, IDS_SAVEFAILED, words, name, (unsigned long)rc))
      fprintf(stderr, "%s\n", line);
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

// The file's image of the models and the kept chunks, malloc'd; null without memory.
static unsigned char *MakeImage(const RefreshStatus *status, size_t *size) {
  SettingsContents *contents = (SettingsContents *)calloc(1, sizeof(SettingsContents));
  if (!contents) return nullptr;
  LockSettings();
  contents->settings = settings;
  contents->forecast = forecast;
  if (status) contents->status = *status;
  contents->kept = keptChunks;
  unsigned char *image = WriteSettingsBytes(contents, size);
  UnlockSettings();
  free(contents);
  return image;
}

APIRET SaveSettings(const RefreshStatus *status) {
  if (unreadFile != NO_ERROR) {
    ReportSaveFailure(unreadFile);
    return unreadFile;
  }
  // Record and chunks go out in one write to the file that replaces the old one at the
  // close, so the file is either the old image or the new one.
  size_t size = 0;
  unsigned char *image = MakeImage(status, &size);
  if (!image) {
    ReportSaveFailure(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR_NOT_ENOUGH_MEMORY;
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
    free(image);
    ReportSaveFailure(rc);
    return rc;
  }
  ULONG written = 0;
  APIRET writeRc = DosWrite(file, image, (ULONG)size, &written);
  if (writeRc == NO_ERROR && written != size) writeRc = ERROR_WRITE_FAULT;
  free(image);
  // A failed write makes the close drop the new file; the write's code says why.
  rc = DosClose(file);
  if (writeRc != NO_ERROR) rc = writeRc;
  if (rc != NO_ERROR) ReportSaveFailure(rc);
  return rc;
}
