// What the codes in the failure messages mean, in words, for the log.
#pragma once
#include <stddef.h>

#include "os2.h"

// Adds " (words)" after the failure message in `text`, within its buffer of `size` bytes;
// nothing when `words` is null.
void AddWords(char *text, size_t size, const char *words);
// A code of SOCK_ERRNO, or an error number of the standard library (the stack's codes are
// the host's error numbers).
const char *ErrorNumberWords(int code);
// A code of TCP_H_ERRNO.
const char *HostErrorWords(int code);
// A return code of the system's own calls (DosCreateThread, DosQueryCtryInfo, the file
// calls).
const char *ReturnCodeWords(ULONG rc);
