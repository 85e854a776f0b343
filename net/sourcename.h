// The name under which a source is offered: what its URL fetches.
#pragma once
#include <stddef.h>

// When `url` is not the default URL of `source` (0 to 2), its host, or a place or a position
// as typed, with "~" before the first letter as its mnemonic, into `name` (`size` bytes), and
// true. False when the source's own name stands: its default URL, an empty field, or a URL
// without a host.
bool SourceHostName(int source, const char *url, char *name, size_t size);
