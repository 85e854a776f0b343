// What the codes in the failure messages mean, in words.
#include "net/reasons.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/tarsel.h"

namespace {

struct ErrorWords {
  long code;
  const char *words;
};

const char *Find(const ErrorWords *table, size_t count, long code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].words;
  return "unknown error";
}

} // namespace

void AddWords(char *text, size_t size, const char *words) {
  if (!words) return;
  size_t n = strnlen(text, size);
  if (n + 1 >= size) return;
  snprintf(text + n, size - n, " (%s)", words);
}

int FormatFailureList(char *line, size_t size, ULONG id, const char *words, va_list args) {
  char format[STRING_SIZE];
  int loaded = LoadStr(id, format) != nullptr;
  if (!loaded) format[0] = '\0';
  vsnprintf(line, size, format, args);
  AddWords(line, size, words);
  return loaded;
}

int FormatFailure(char *line, size_t size, ULONG id, const char *words, ...) {
  va_list args;
  va_start(args, words);
  int loaded = FormatFailureList(line, size, id, words, args);
  va_end(args);
  return loaded;
}

const char *ErrorNumberWords(int code) {
  static const ErrorWords table[] = {
      {ECONNREFUSED, "connection refused"},
      {ETIMEDOUT, "timed out"},
      {ECONNRESET, "connection reset by the server"},
      {ECONNABORTED, "connection aborted"},
      {EPIPE, "connection closed by the server"},
      {ENOTCONN, "not connected"},
      {EHOSTUNREACH, "no route to host"},
      {EHOSTDOWN, "host is down"},
      {ENETUNREACH, "network unreachable"},
      {ENETDOWN, "network is down"},
      {ENETRESET, "connection dropped by the network"},
      {EADDRINUSE, "address in use"},
      {EADDRNOTAVAIL, "address not available"},
      {EAFNOSUPPORT, "address family not supported"},
      {EINTR, "interrupted"},
      {EINVAL, "invalid argument"},
      {EBADF, "bad descriptor"},
      {ENOBUFS, "no buffer space"},
      {ENOMEM, "not enough memory"},
      {EMFILE, "too many open files"},
      {ENFILE, "too many open files in the system"},
      {EACCES, "permission denied"},
      {EPERM, "operation not permitted"},
      {ENOENT, "no such file or directory"},
      {ENOTDIR, "not a directory"},
      {ENAMETOOLONG, "file name too long"},
      {ENOSPC, "no space left on the device"},
      {EDQUOT, "disk quota exceeded"},
      {EROFS, "read-only file system"},
      {EIO, "input/output error"},
  };
  return Find(table, sizeof(table) / sizeof(table[0]), code);
}

const char *HostErrorWords(int code) {
  // The resolver's four codes.
  static const ErrorWords table[] = {
      {1, "host not found"},
      {2, "timed out, try again"},
      {3, "name server failure"},
      {4, "no address for this name"},
  };
  return Find(table, sizeof(table) / sizeof(table[0]), code);
}

const char *ReturnCodeWords(ULONG rc) {
  static const ErrorWords table[] = {
      {ERROR_FILE_NOT_FOUND, "file not found"},
      {ERROR_PATH_NOT_FOUND, "no such folder"},
      {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
      {ERROR_ACCESS_DENIED, "access denied"},
      {ERROR_WRITE_FAULT, "write fault"},
      {ERROR_OPEN_FAILED, "cannot be opened"},
      {ERROR_DISK_FULL, "disk full"},
      {ERROR_FILENAME_EXCED_RANGE, "name too long"},
      {ERROR_ALREADY_EXISTS, "already exists"},
      {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
      {ERROR_INVALID_PARAMETER, "invalid parameter"},
      {ERROR_MAX_THRD_REACHED, "too many threads"},
      {ERROR_NLS_NO_COUNTRY_FILE, "no country information"},
      {ERROR_NLS_TABLE_TRUNCATED, "country information cut short"},
      {ERROR_NLS_INVALID_CODEPAGE, "code page not supported"},
      {ERROR_GEN_FAILURE, "general failure"},
      {ERROR_WRITE_PROTECT, "read-only"},
      {ERROR_READ_FAULT, "read fault"},
      {ERROR_NOT_REGULAR_FILE, "not a regular file"},
      {ERROR_IS_LINK, "a link that is not followed"},
      {ERROR_NOT_FILE_OWNER, "belongs to another user"},
  };
  return Find(table, sizeof(table) / sizeof(table[0]), (long)rc);
}
