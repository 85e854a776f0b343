// Sample forecast pages in the layouts of the program's three sources.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <time.h>

namespace pagesrv {

enum class Charset { Cp1251, Cp866 };

struct Page {
  std::string head;    // everything before the padding
  std::string tail;    // everything after it: the forecast itself
  size_t padding = 0;  // bytes of filler lines between the two
  size_t Size() const { return head.size() + padding + tail.size(); }
};

struct Day {
  std::string label;     // in the page's own character set
  std::string condition; // likewise
  std::string icon;      // icon file stem for pages that show images ("cloudy", "snow")
  int highC = 0, lowC = 0;
};

// Ten days of plausible weather from `today` on; the same date and seed give the same days.
void MakeDays(int source, const struct tm &today, uint32_t seed, Charset charset, Day days[10]);

// The page of `source` (0, 1, 2) for those days, padded with filler lines to at least
// `minSize` bytes of body.
Page MakePage(int source, const Day days[10], size_t minSize);

// Writes filler lines for `count` bytes, starting `offset` bytes into the filler, into `out`
// (exactly `count` bytes). Filler is plain HTML text lines that hold none of the markers.
void Filler(size_t offset, size_t count, char *out);

// printf into a string, of at most 1023 bytes.
std::string Fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace pagesrv
