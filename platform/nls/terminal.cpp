// Text for the terminal. The standard output and error are read in a terminal, whose character
// set is the locale's (UTF-8 as a rule), not the process code page, which is the windows'.
// So a text of the program goes out in that set: its characters are the process code page's,
// each becomes UTF-8, and, for a terminal of another set, that set through the host iconv.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <mutex>
#include <string>

#include "nls/nls.h"
#include "os2.h"

namespace nls {
namespace {

const char *NonEmpty(const char *s) { return s && *s ? s : nullptr; }

// The character set of the locale the C library would take for LC_CTYPE from the environment.
// Asked of a locale object of its own, so the process's locale (which Qt sets in its turn) is
// left alone. A locale that is not installed still names its set ("de_DE.UTF-8"); one that
// names none is taken as ASCII, as the C library would run it.
std::string LocaleCharset() {
  if (locale_t l = newlocale(LC_CTYPE_MASK, "", (locale_t)0)) {
    std::string set = nl_langinfo_l(CODESET, l);
    freelocale(l);
    return set;
  }
  const char *name = NonEmpty(getenv("LC_ALL"));
  if (!name) name = NonEmpty(getenv("LC_CTYPE"));
  if (!name) name = NonEmpty(getenv("LANG"));
  const char *dot = name ? strchr(name, '.') : nullptr;
  if (!dot) return "ANSI_X3.4-1968";
  std::string set = dot + 1;
  return set.substr(0, set.find('@'));
}

bool IsUtf8(const std::string &set) {
  return strcasecmp(set.c_str(), "UTF-8") == 0 || strcasecmp(set.c_str(), "UTF8") == 0;
}

// UTF-8 text in character set `set`; a character the set lacks becomes kSubstitute. False
// when the host iconv does not know the set.
bool FromUtf8(const std::string &set, const std::string &utf8, std::string *out) {
  iconv_t cd = iconv_open(set.c_str(), "UTF-8");
  if (cd == (iconv_t)-1) return false;
  out->clear();
  char *in = const_cast<char *>(utf8.data());
  size_t inLeft = utf8.size();
  char buffer[256];
  while (inLeft > 0) {
    char *to = buffer;
    size_t toLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
    out->append(buffer, (size_t)(to - buffer));
    if (rc != (size_t)-1 || errno == E2BIG) continue;
    // A character the set has no place for: one substitute, and on after its bytes.
    *out += (char)kSubstitute;
    size_t pos = 0;
    NextUtf8((const unsigned char *)in, inLeft, &pos);
    in += pos;
    inLeft -= pos;
  }
  iconv_close(cd);
  return true;
}

// The tests' choice of a terminal's set, in place of the environment's.
std::mutex setMutex;
std::string *overrideSet;

} // namespace

std::string TerminalCharset() {
  static const std::string set = LocaleCharset();
  std::lock_guard<std::mutex> lock(setMutex);
  return overrideSet ? *overrideSet : set;
}

void OverrideTerminalCharset(const char *set) {
  std::lock_guard<std::mutex> lock(setMutex);
  delete overrideSet;
  overrideSet = set ? new std::string(set) : nullptr;
}

std::string ForTerminal(const char *text) {
  std::string utf8;
  for (size_t i = 0; text[i]; ++i) {
    unsigned char b = (unsigned char)text[i];
    char32_t u = b < 0x80 ? b : ByteToUnicode(ProcessCodePage(), b);
    AppendUtf8(u, &utf8);
  }
  std::string set = TerminalCharset(), out;
  if (IsUtf8(set) || !FromUtf8(set, utf8, &out)) return utf8;
  return out;
}

} // namespace nls

extern "C" APIRET APIENTRY DosTranslateForTerminal(PCSZ pszText, ULONG cbDest, PCHAR pchDest) {
  if (!pszText || !pchDest || cbDest == 0) return ERROR_INVALID_PARAMETER;
  std::string out = nls::ForTerminal(pszText);
  if (out.size() + 1 > cbDest) return ERROR_BUFFER_OVERFLOW;
  memcpy(pchDest, out.c_str(), out.size() + 1);
  return NO_ERROR;
}
