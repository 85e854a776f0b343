// Test seams of the program itself (see testseam.h).
#include "app/testseam.h"

#include <stdlib.h>

ULONG refreshMinuteMs = REFRESH_MINUTE_MS;

void ReadTestSeams(void) {
  const char *text = getenv("TARSEL_TEST_MINUTE_MS");
  if (!text || !*text) return;
  char *end = nullptr;
  unsigned long ms = strtoul(text, &end, 10);
  if (*end == '\0' && ms >= 1 && ms <= REFRESH_MINUTE_MS) refreshMinuteMs = (ULONG)ms;
}
