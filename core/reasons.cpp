// What the codes in the failure messages mean, in words.
#include "core/reasons.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "core/texts.h"
#include "res/resids.h"

namespace {

// Turns numeric codes into words from the string table and builds the failure lines that carry
// them. ErrorNumberWords, HostErrorWords and ReturnCodeWords each search a table of their own,
// since one number, such as 2, means something different in each family. Find does the search and
// WordsOf loads the text, keeping it per thread. A caller passes the words to a FormatFailure
// function, which formats the message first and then has AddWords append them.
struct ErrorWords {
  long code;
  ULONG id; // the words in the string table
};

// The words of string `id`, loaded once for each thread that asks. The callers hand the words
// on as they would a literal text, so they stay put for as long as the thread runs; the
// string table does not change while the program runs.
const char *WordsOf(ULONG id) {
  // A text's slot is its id's distance from IDS_W_FIRST, with no check, so an id added to a table
  // below must lie between IDS_W_FIRST and IDS_W_LAST.
  constexpr int kCount = IDS_W_LAST - IDS_W_FIRST + 1;
  static thread_local char words[kCount][STRING_SIZE];
  char *text = words[id - IDS_W_FIRST];
  // An empty slot means not loaded yet. After a failed load it is empty again, so the caller gets
  // "" rather than null and the next call tries once more.
  if (text[0] == '\0' && !LoadStr(id, text)) text[0] = '\0';
  return text;
}

// The first match wins, and a code the table lacks gets the general words, so the result is never
// null.
const char *Find(const ErrorWords *table, size_t count, long code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return WordsOf(table[i].id);
  return WordsOf(IDS_W_UNKNOWN);
}

} // namespace

void AddWords(char *text, size_t size, const char *words) {
  if (!words) return;
  size_t n = strnlen(text, size);
  // With 15 characters in a buffer of 16 there is no room for even one more, so the text stays as
  // it is. With a little room, snprintf cuts the addition and still ends it with a zero.
  if (n + 1 >= size) return;
  snprintf(text + n, size - n, " (%s)", words);
}

int FormatFailureList(char *line, size_t size, ULONG id, const char *words, va_list args) {
  char format[STRING_SIZE];
  int loaded = LoadStr(id, format) != nullptr;
  if (!loaded) format[0] = '\0';
  // This uses up `args`; a caller that needs the arguments again must copy the list beforehand.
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

int FormatFailureForTerminal(char *line, size_t size, ULONG id, const char *words, ...) {
  // A letter of the code page takes up to three bytes in UTF-8.
  char format[3 * STRING_SIZE], termWords[3 * STRING_SIZE];
  int loaded = LoadTermStr(id, format, sizeof format)[0] != '\0';
  // Words that cannot be translated are left out of the line, rather than shown in the wrong
  // character set.
  bool hasWords = words && DosTranslateForTerminal(words, sizeof termWords, termWords) == NO_ERROR;
  va_list args;
  va_start(args, words);
  vsnprintf(line, size, format, args);
  va_end(args);
  AddWords(line, size, hasWords ? termWords : nullptr);
  return loaded;
}

// The entries use the errno names, so the table follows whatever numbers the host gives them.
const char *ErrorNumberWords(int code) {
  static const ErrorWords table[] = {
      {ECONNREFUSED, IDS_W_ECONNREFUSED},
      {ETIMEDOUT, IDS_W_ETIMEDOUT},
      {ECONNRESET, IDS_W_ECONNRESET},
      {ECONNABORTED, IDS_W_ECONNABORTED},
      {EPIPE, IDS_W_EPIPE},
      {ENOTCONN, IDS_W_ENOTCONN},
      {EHOSTUNREACH, IDS_W_EHOSTUNREACH},
      {EHOSTDOWN, IDS_W_EHOSTDOWN},
      {ENETUNREACH, IDS_W_ENETUNREACH},
      {ENETDOWN, IDS_W_ENETDOWN},
      {ENETRESET, IDS_W_ENETRESET},
      {EADDRINUSE, IDS_W_EADDRINUSE},
      {EADDRNOTAVAIL, IDS_W_EADDRNOTAVAIL},
      {EAFNOSUPPORT, IDS_W_EAFNOSUPPORT},
      {EINTR, IDS_W_EINTR},
      {EINVAL, IDS_W_EINVAL},
      {EBADF, IDS_W_EBADF},
      {ENOBUFS, IDS_W_ENOBUFS},
      {ENOMEM, IDS_W_ENOMEM},
      {EMFILE, IDS_W_EMFILE},
      {ENFILE, IDS_W_ENFILE},
      {EACCES, IDS_W_EACCES},
      {EPERM, IDS_W_EPERM},
      {ENOENT, IDS_W_ENOENT},
      {ENOTDIR, IDS_W_ENOTDIR},
      {ENAMETOOLONG, IDS_W_ENAMETOOLONG},
      {ENOSPC, IDS_W_ENOSPC},
      {EDQUOT, IDS_W_EDQUOT},
      {EROFS, IDS_W_EROFS},
      {EIO, IDS_W_EIO},
  };
  return Find(table, sizeof(table) / sizeof(table[0]), code);
}

const char *HostErrorWords(int code) {
  // The resolver's four codes.
  static const ErrorWords table[] = {
      {1, IDS_W_HOST1},
      {2, IDS_W_HOST2},
      {3, IDS_W_HOST3},
      {4, IDS_W_HOST4},
  };
  // 0, or anything else outside 1 to 4, gets the general words.
  return Find(table, sizeof(table) / sizeof(table[0]), code);
}

const char *ReturnCodeWords(ULONG rc) {
  static const ErrorWords table[] = {
      {ERROR_FILE_NOT_FOUND, IDS_W_FILENOTFOUND},
      {ERROR_PATH_NOT_FOUND, IDS_W_PATHNOTFOUND},
      {ERROR_TOO_MANY_OPEN_FILES, IDS_W_TOOMANYOPENFILES},
      {ERROR_ACCESS_DENIED, IDS_W_ACCESSDENIED},
      {ERROR_WRITE_FAULT, IDS_W_WRITEFAULT},
      {ERROR_OPEN_FAILED, IDS_W_OPENFAILED},
      {ERROR_DISK_FULL, IDS_W_DISKFULL},
      {ERROR_FILENAME_EXCED_RANGE, IDS_W_FILENAMEEXCEDRANGE},
      {ERROR_ALREADY_EXISTS, IDS_W_ALREADYEXISTS},
      {ERROR_NOT_ENOUGH_MEMORY, IDS_W_NOTENOUGHMEMORY},
      {ERROR_INVALID_PARAMETER, IDS_W_INVALIDPARAMETER},
      {ERROR_MAX_THRD_REACHED, IDS_W_MAXTHRDREACHED},
      {ERROR_NLS_NO_COUNTRY_FILE, IDS_W_NLSNOCOUNTRYFILE},
      {ERROR_NLS_TABLE_TRUNCATED, IDS_W_NLSTABLETRUNCATED},
      {ERROR_NLS_INVALID_CODEPAGE, IDS_W_NLSINVALIDCODEPAGE},
      {ERROR_GEN_FAILURE, IDS_W_GENFAILURE},
      {ERROR_WRITE_PROTECT, IDS_W_WRITEPROTECT},
      {ERROR_READ_FAULT, IDS_W_READFAULT},
      {ERROR_NOT_REGULAR_FILE, IDS_W_NOTREGULARFILE},
      {ERROR_IS_LINK, IDS_W_ISLINK},
      {ERROR_NOT_FILE_OWNER, IDS_W_NOTFILEOWNER},
  };
  // The cast fits the unsigned code to the signed type Find compares. NO_ERROR has no entry, so
  // ask only after a failure.
  return Find(table, sizeof(table) / sizeof(table[0]), (long)rc);
}
