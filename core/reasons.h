// What the codes in the failure messages mean, in words, for the log.
#pragma once
#include <stdarg.h>
#include <stddef.h>

#include "os2.h"

// Adds " (words)" after the failure message in `text`, within its buffer of `size` bytes;
// nothing when `words` is null.
void AddWords(char *text, size_t size, const char *words);

// A failure line: string `id` is the format, the arguments after `words` go into it (their
// types must be the ones the format names), and `words` (when not null) say what its code
// means. Every failure line of the program is made here, so they all read alike. Returns 0
// when the format cannot be loaded; the line then holds only the words.
int FormatFailure(char *line, size_t size, ULONG id, const char *words, ...);
// The same line for the standard error: the format and the words as a terminal shows them,
// in the character set of the user's locale rather than the process code page; the arguments
// go in as they are (a file name keeps the host's own bytes).
int FormatFailureForTerminal(char *line, size_t size, ULONG id, const char *words, ...);
// The same, for a caller that takes the arguments itself.
int FormatFailureList(char *line, size_t size, ULONG id, const char *words, va_list args);
// A code of SOCK_ERRNO, or an error number of the standard library (the stack's codes are
// the host's error numbers).
const char *ErrorNumberWords(int code);
// A code of TCP_H_ERRNO.
const char *HostErrorWords(int code);
// A return code of the system's own calls (DosCreateThread, DosQueryCtryInfo, the file
// calls).
const char *ReturnCodeWords(ULONG rc);
