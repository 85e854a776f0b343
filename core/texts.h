// The program's texts and the process-wide handles every layer uses: the string table, the
// error box, the one bounded copy of a text, and the messages the worker posts.
#pragma once
#include <string.h>

#include "os2.h"

#define UM_SHOW_FORECAST (WM_USER + 101)
#define UM_SHOW_STATUS (WM_USER + 102)
// Another start of the program on the same settings file asks this copy to come forward.
#define UM_COME_FORWARD (WM_USER + 103)
// The main window opens the hours of day mp1 (an index into the forecast's days), once the
// key or the click that asked for them has been dealt with.
#define UM_SHOW_DAY (WM_USER + 110)

// The anchor block and message queue of the main thread, set once at start-up.
extern HAB hab;
extern HMQ hmq;

// The size of the buffer LoadStr fills: the longest string-table text and its terminator.
#define STRING_SIZE 256

char *LoadStr(ULONG id, char *buffer);   // buffer of STRING_SIZE bytes; null when no text
// String `id` as a terminal shows it, for the standard output and error: in the character set
// of the user's locale rather than the process code page, in `buffer` of `size` bytes; an
// empty text when there is none or it does not fit.
char *LoadTermStr(ULONG id, char *buffer, size_t size);
void ShowErrorText(const char *text);
void ShowErrorId(ULONG id);

// The program's one bounded copy: the text at `src`, up to its terminator and at most
// `length` bytes, into `dst` of `size` bytes, cut to fit and always terminated. It never
// reads more of `src` than it copies, so a stored field that lacks its terminator is copied
// safely into a buffer of its own size.
inline void CopyTextPart(char *dst, size_t size, const char *src, size_t length) {
  if (size == 0) return;
  size_t limit = length < size - 1 ? length : size - 1;
  size_t n = 0;
  while (n < limit && src[n] != '\0') ++n;
  memcpy(dst, src, n);
  dst[n] = '\0';
}

// A blank: a space or a tab, what the program trims from the ends of a text.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The text between `*begin` and `*end` without the blanks around it.
void TrimSpan(const char **begin, const char **end);
// The text at `text` without the blanks around it, in place.
void TrimBlanks(char *text);

// The same for the whole text at `src`.
inline void CopyText(char *dst, const char *src, size_t size) {
  CopyTextPart(dst, size, src, size - 1);
}
