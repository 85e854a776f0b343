// The names under which the sources are offered side by side: what their URLs fetch.
#pragma once
#include <stddef.h>

#include "core/forecast.h"

// A name with its "~" and its terminator.
#define SOURCE_NAME_SIZE 64

// Names the SOURCE_COUNT sources where they are offered together (the Refresh submenu, the
// hosts page), from the fields `urls` (NUL-terminated texts).
// - A source whose field is its default URL, is empty or names no host keeps its own name,
//   own[i], with the mnemonic that name carries.
// - Any other is named by the host its URL names, or by the place or position as typed.
//   When two sources would read the same, a URL's name says what tells it apart: the place
//   in it ("Moscow (wttr.in)", "52.52, 13.41 (api.open-meteo.com)"), else its port
//   ("127.0.0.1:8081"), else its path.
// - Its mnemonic is the first letter or digit of its name that no other source's mnemonic
//   and none of `taken` (the upper-case mnemonic letters of whatever else is shown beside
//   them, as a NUL-terminated text; may be null) uses, in any case. A name without such a
//   letter has none.
// Writes names[i] (SOURCE_NAME_SIZE bytes each, "~" before the mnemonic) and returns a bit
// (1 << i) for each source named after its field rather than by its own name.
unsigned NameSources(const char *const urls[SOURCE_COUNT], const char *const own[SOURCE_COUNT],
                     const char *taken, char (*names)[SOURCE_NAME_SIZE]);

// The letter after the first "~" of `text`, upper-cased, or 0 when it has none.
char MnemonicLetter(const char *text);
