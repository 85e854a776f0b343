// Server texts into the program's code page.
#include "parsers/servertext.h"

#include "core/texts.h"

ULONG ProgramCodePage(void) {
  ULONG cp = WinQueryCp(hmq);
  return cp ? cp : CP_RESOURCES;
}

void ServerTextToProgram(const char *text, size_t length, char *out, size_t size) {
  if (size == 0) return;
  // The bytes up to the line end first, still UTF-8: a log line is one line.
  char utf8[1024];
  size_t n = 0;
  for (size_t i = 0; i < length && n + 1 < sizeof utf8; ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\n' || c == '\r' || c == '\0') break;
    if (c == '\t') c = ' ';
    if (c < 0x20 || c == 0x7F) continue;
    utf8[n++] = (char)c;
  }
  utf8[n] = '\0';
  if (!WinCpTranslateString(hab, CP_UTF8, utf8, ProgramCodePage(), (ULONG)size, out)) {
    // A code page the platform cannot translate: only ASCII is sure to read the same.
    size_t k = 0;
    for (size_t i = 0; i < n && k + 1 < size; ++i)
      out[k++] = (unsigned char)utf8[i] < 0x80 ? utf8[i] : '?';
    out[k] = '\0';
  }
}
