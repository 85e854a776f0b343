// Code page tables, built once per code page (or pair) from the host iconv and kept for the
// life of the process. Readers take no lock: a table is published through an atomic pointer
// only after it is complete.
#include <QChar>
#include <algorithm>
#include <atomic>
#include <iconv.h>
#include <mutex>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "nls/nls.h"
#include "os2.h"

namespace nls {
namespace {

struct Candidate {
  ULONG cp;
  const char *iconvName;
};

// In ascending order; only those the host iconv knows are offered.
const Candidate kCandidates[] = {
    {437, "IBM437"},      {813, "ISO-8859-7"}, {819, "ISO-8859-1"}, {850, "IBM850"},
    {852, "IBM852"},      {855, "IBM855"},     {857, "IBM857"},     {860, "IBM860"},
    {861, "IBM861"},      {862, "IBM862"},     {863, "IBM863"},     {865, "IBM865"},
    {866, "IBM866"},      {869, "IBM869"},     {878, "KOI8-R"},     {912, "ISO-8859-2"},
    {915, "ISO-8859-5"},  {1125, "CP1125"},    {1250, "CP1250"},    {1251, "CP1251"},    {1252, "CP1252"},
    {1253, "CP1253"},     {1254, "CP1254"},    {1257, "CP1257"},
};
constexpr int kCandidateCount = (int)(sizeof kCandidates / sizeof kCandidates[0]);
constexpr char32_t kNoChar = 0xFFFD;

struct ByteTable {
  char32_t toUnicode[256];
  bool mapped[256];
  // (character, byte) pairs sorted by character, for the way back.
  struct Pair {
    char32_t u;
    unsigned char b;
  } reverse[256];
  int reverseCount;
  unsigned char upper[256];
};

std::mutex buildMutex;
std::atomic<ByteTable *> byteTables[kCandidateCount];
std::atomic<unsigned char *> pairTables[kCandidateCount][kCandidateCount];

int CandidateIndex(ULONG cp) {
  for (int i = 0; i < kCandidateCount; ++i)
    if (kCandidates[i].cp == cp) return i;
  return -1;
}

// Converts one byte through an open descriptor; false when it has no character.
bool ConvertByte(iconv_t cd, unsigned char b, char32_t *out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {(char)b};
  unsigned char outBuf[8];
  char *inPtr = in, *outPtr = (char *)outBuf;
  size_t inLeft = 1, outLeft = sizeof outBuf;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == (size_t)-1 || inLeft != 0) return false;
  if (sizeof outBuf - outLeft != 4) return false;
  *out = (char32_t)outBuf[0] | (char32_t)outBuf[1] << 8 | (char32_t)outBuf[2] << 16 |
         (char32_t)outBuf[3] << 24;
  return true;
}

int Lookup(const ByteTable *t, char32_t u) {
  int lo = 0, hi = t->reverseCount;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (t->reverse[mid].u < u)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < t->reverseCount && t->reverse[lo].u == u) return t->reverse[lo].b;
  return -1;
}

ByteTable *Build(int index) {
  iconv_t cd = iconv_open("UTF-32LE", kCandidates[index].iconvName);
  if (cd == (iconv_t)-1) return nullptr;
  ByteTable *t = new ByteTable;
  for (int b = 0; b < 256; ++b) {
    char32_t u;
    t->mapped[b] = ConvertByte(cd, (unsigned char)b, &u);
    t->toUnicode[b] = t->mapped[b] ? u : kNoChar;
  }
  iconv_close(cd);

  t->reverseCount = 0;
  for (int b = 0; b < 256; ++b)
    if (t->mapped[b]) t->reverse[t->reverseCount++] = {t->toUnicode[b], (unsigned char)b};
  // Stable, so where two bytes share a character the lower byte is the way back.
  std::stable_sort(t->reverse, t->reverse + t->reverseCount,
                   [](const ByteTable::Pair &a, const ByteTable::Pair &b) { return a.u < b.u; });

  for (int b = 0; b < 256; ++b) {
    t->upper[b] = (unsigned char)b;
    if (!t->mapped[b]) continue;
    char32_t up = QChar::toUpper(t->toUnicode[b]);
    if (up == t->toUnicode[b]) continue;
    int ub = Lookup(t, up);
    if (ub >= 0) t->upper[b] = (unsigned char)ub;
  }
  return t;
}

const ByteTable *Table(ULONG cp) {
  int index = CandidateIndex(cp);
  if (index < 0) return nullptr;
  ByteTable *t = byteTables[index].load(std::memory_order_acquire);
  if (t) return t;
  std::lock_guard<std::mutex> lock(buildMutex);
  t = byteTables[index].load(std::memory_order_relaxed);
  if (!t) {
    t = Build(index);
    // An unsupported page is remembered too, as a table with nothing mapped, so it is asked
    // of iconv only once.
    if (!t) {
      t = new ByteTable;
      memset(t, 0, sizeof *t);
      for (int b = 0; b < 256; ++b) t->toUnicode[b] = kNoChar, t->upper[b] = (unsigned char)b;
    }
    byteTables[index].store(t, std::memory_order_release);
  }
  return t;
}

bool Supported(const ByteTable *t) { return t && t->reverseCount > 0; }

std::atomic<ULONG> overrideCp{0};

ULONG EnvironmentCodePage() {
  static const ULONG cp = CodePageForEnvironment(getenv("CODEPAGE"), getenv("LC_ALL"),
                                                 getenv("LC_CTYPE"), getenv("LANG"));
  return cp;
}

// The length of a locale name's language part: the letters before the territory, the
// code set or the modifier ("ru" of "ru_RU.UTF-8", "sr" of "sr@latin").
size_t LanguageLength(const char *locale) {
  size_t n = 0;
  while (locale[n] && locale[n] != '_' && locale[n] != '.' && locale[n] != '@') ++n;
  return n;
}

} // namespace

ULONG CodePageForLocale(const char *locale) {
  // The pages the original system's users of each language worked in; every other language,
  // and the C and POSIX locales, had 850. Ukrainian has 1125, the page made for it: 866 has
  // no і, ї, є or ґ, so Ukrainian could be neither typed nor shown under it.
  static const struct {
    const char *language;
    ULONG cp;
  } kLanguages[] = {
      {"ru", 866}, {"uk", 1125}, {"be", 866}, {"bg", 866},
      {"cs", 852}, {"pl", 852}, {"hu", 852}, {"sk", 852}, {"sl", 852}, {"hr", 852}, {"ro", 852},
      {"tr", 857}, {"el", 869}, {"he", 862},
  };
  if (!locale) return CP_RESOURCES;
  size_t n = LanguageLength(locale);
  for (const auto &l : kLanguages)
    if (strlen(l.language) == n && strncasecmp(locale, l.language, n) == 0)
      return IsCodePageSupported(l.cp) ? l.cp : CP_RESOURCES;
  return CP_RESOURCES;
}

ULONG CodePageForEnvironment(const char *codepage, const char *lcAll, const char *lcCtype,
                             const char *lang) {
  if (codepage && *codepage) {
    char *end = nullptr;
    unsigned long v = strtoul(codepage, &end, 10);
    // The original setting may list a second page after a comma; the first one rules.
    if (end != codepage && (*end == '\0' || *end == ',') && v <= 0xFFFFFFFFul &&
        IsCodePageSupported((ULONG)v))
      return (ULONG)v;
  }
  // As the C library reads the character type: an empty variable counts as unset.
  const char *locale = lcAll && *lcAll ? lcAll : lcCtype && *lcCtype ? lcCtype : lang;
  return CodePageForLocale(locale && *locale ? locale : nullptr);
}

ULONG ProcessCodePage() {
  ULONG cp = overrideCp.load(std::memory_order_relaxed);
  return cp ? cp : EnvironmentCodePage();
}

bool OverrideProcessCodePage(ULONG cp) {
  if (cp != 0 && !IsCodePageSupported(cp)) return false;
  overrideCp.store(cp, std::memory_order_relaxed);
  return true;
}

const ULONG *CodePageList(ULONG *count) {
  static ULONG list[kCandidateCount];
  static ULONG n = [] {
    ULONG k = 0;
    for (int i = 0; i < kCandidateCount; ++i)
      if (Supported(Table(kCandidates[i].cp))) list[k++] = kCandidates[i].cp;
    return k;
  }();
  if (count) *count = n;
  return list;
}

bool IsCodePageSupported(ULONG cp) { return Supported(Table(cp)); }

char32_t ByteToUnicode(ULONG cp, unsigned char b) {
  const ByteTable *t = Table(cp);
  return t ? t->toUnicode[b] : kNoChar;
}

int UnicodeToByte(ULONG cp, char32_t u) {
  const ByteTable *t = Table(cp);
  if (!Supported(t)) return -1;
  return Lookup(t, u);
}

const unsigned char *UpperCaseMap(ULONG cp) {
  const ByteTable *t = Table(cp);
  return Supported(t) ? t->upper : nullptr;
}

const unsigned char *TranslationTable(ULONG from, ULONG to) {
  int fi = CandidateIndex(from), ti = CandidateIndex(to);
  if (fi < 0 || ti < 0) return nullptr;
  const ByteTable *src = Table(from), *dst = Table(to);
  if (!Supported(src) || !Supported(dst)) return nullptr;
  unsigned char *x = pairTables[fi][ti].load(std::memory_order_acquire);
  if (x) return x;
  std::lock_guard<std::mutex> lock(buildMutex);
  x = pairTables[fi][ti].load(std::memory_order_relaxed);
  if (!x) {
    x = new unsigned char[256];
    x[0] = 0;
    for (int b = 1; b < 256; ++b) {
      int d = src->mapped[b] ? Lookup(dst, src->toUnicode[b]) : -1;
      x[b] = d > 0 ? (unsigned char)d : kSubstitute;
    }
    pairTables[fi][ti].store(x, std::memory_order_release);
  }
  return x;
}

} // namespace nls

namespace nls {

char32_t NextUtf8(const unsigned char *text, size_t length, size_t *pos) {
  unsigned char c = text[(*pos)++];
  if (c < 0x80) return c;
  int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : -1) : c >= 0xC2 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t u = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (*pos >= length || (text[*pos] & 0xC0) != 0x80) return 0xFFFD;
    u = u << 6 | (text[(*pos)++] & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (u < kLeast[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0xFFFD;
  return u;
}

bool Utf8ToCodePage(ULONG cp, const char *utf8, size_t length, std::string *out,
                    char32_t *missing) {
  out->clear();
  const unsigned char *text = (const unsigned char *)utf8;
  size_t pos = 0;
  while (pos < length) {
    char32_t u = NextUtf8(text, length, &pos);
    // No code page holds U+FFFD, so text that is not UTF-8 is refused here too.
    int b = UnicodeToByte(cp, u);
    if (b < 0) {
      if (missing) *missing = u;
      return false;
    }
    out->push_back((char)b);
  }
  return true;
}

} // namespace nls
