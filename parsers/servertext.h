// Texts that come from a server, in UTF-8, on their way to the log, which is in the program's
// code page.
#pragma once
#include <stddef.h>

#include "os2.h"

// The code page the program's texts are in; 850 when the system cannot tell.
ULONG ProgramCodePage(void);

// Copies `length` bytes of the UTF-8 `text` (it ends earlier at a NUL or a line end) into
// `out` of `size` bytes in the program's code page: a tab becomes a space, other control
// characters are dropped, and a character the code page lacks, or a byte that is no UTF-8,
// becomes '?'.
void ServerTextToProgram(const char *text, size_t length, char *out, size_t size);
