// The string table, the error box and the program's own literal texts.
#include "core/texts.h"

#include "res/resids.h"

// Loads the program's texts through `hab`, which must be set before the first load, and turns a
// failed load into null or an empty text, so an error box still opens without its words.
HAB hab;
HMQ hmq;

char *LoadStr(ULONG id, char *buffer) {
  return WinLoadString(hab, NULLHANDLE, id, STRING_SIZE, buffer) > 0 ? buffer : nullptr;
}

char *LoadTermStr(ULONG id, char *buffer, size_t size) {
  // With no room even for a terminator, `buffer` is left untouched; past here `buffer[0]` can be
  // written.
  if (size == 0) return buffer;
  // Room for a paragraph of the usage text in any language.
  char own[1024];
  if (WinLoadString(hab, NULLHANDLE, id, sizeof own, own) <= 0 ||
      DosTranslateForTerminal(own, (ULONG)size, buffer) != NO_ERROR)
    buffer[0] = '\0';
  return buffer;
}

// In an all-blank text the first loop takes `begin` up to `end`, so the second stops at once and
// the span is empty.
void TrimSpan(const char **begin, const char **end) {
  while (*begin < *end && IsBlank(**begin)) ++*begin;
  while (*end > *begin && IsBlank((*end)[-1])) --*end;
}

void TrimBlanks(char *text) {
  const char *begin = text, *end = text + strlen(text);
  TrimSpan(&begin, &end);
  size_t n = (size_t)(end - begin);
  // The ranges can overlap, hence memmove: "  ab " gives n = 2, and the terminator goes to
  // text[2].
  memmove(text, begin, n);
  text[n] = '\0';
}

void ShowErrorText(const char *text) {
  char title[STRING_SIZE];
  if (!LoadStr(IDS_ERRORTITLE, title)) title[0] = '\0';
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, title, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

void ShowErrorId(ULONG id) {
  char buffer[STRING_SIZE];
  if (!LoadStr(id, buffer)) buffer[0] = '\0';
  ShowErrorText(buffer);
}

