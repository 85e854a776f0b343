// Code pages inside the platform: the process code page, byte <-> Unicode tables, case maps
// and byte-to-byte translation tables. Every table is built once, from the host iconv, and
// then lives for the whole process; lookups take no lock.
#pragma once
#include <stddef.h>

#include <string>

#include "os2def.h"

namespace nls {

// The code page the process runs under, read once from the environment by
// CodePageForEnvironment.
ULONG ProcessCodePage();

// The code page of a process whose environment holds these values (null: not set).
// CODEPAGE rules when it names a code page of CodePageList ("866", or "866,850" whose first
// page counts). Otherwise the locale decides, read as the C library reads the character type:
// LC_ALL, then LC_CTYPE, then LANG, an empty value counting as unset.
ULONG CodePageForEnvironment(const char *codepage, const char *lcAll, const char *lcCtype,
                             const char *lang);
// The code page the original system's users of a locale's language had ("ru_RU.UTF-8" gives
// 866, "pl_PL" 852), when this host can translate it; 850 for every other language, for C and
// POSIX, and for null.
ULONG CodePageForLocale(const char *locale);

// Converts UTF-8 text to code page `cp` into *out. False when the text holds a character the
// code page has no byte for, or is not UTF-8; *missing (when not null) then names that
// character, U+FFFD for a byte sequence that is not UTF-8.
bool Utf8ToCodePage(ULONG cp, const char *utf8, size_t length, std::string *out,
                    char32_t *missing);

// Appends character `u` to *out in UTF-8.
void AppendUtf8(char32_t u, std::string *out);

// Decodes one UTF-8 sequence at text[*pos] (of `length` bytes) and moves *pos past it; U+FFFD
// for a malformed, overlong or surrogate one, which ends at the first byte that breaks it.
char32_t NextUtf8(const unsigned char *text, size_t length, size_t *pos);

// The code pages this host can translate, in ascending order; sets *count.
const ULONG *CodePageList(ULONG *count);
bool IsCodePageSupported(ULONG cp);

// One byte of code page `cp` as Unicode. Bytes without a character, and any byte of a code
// page that is not supported, give U+FFFD.
char32_t ByteToUnicode(ULONG cp, unsigned char b);
// The byte of code page `cp` for `u`, or -1 when the code page has no such character.
int UnicodeToByte(ULONG cp, char32_t u);

// Upper-case map of a code page: every byte whose character has a capital that the same
// code page holds maps to it; all others map to themselves. Null for unsupported pages.
const unsigned char *UpperCaseMap(ULONG cp);

// Byte translation from `from` to `to`: bytes without a counterpart in `to` become
// kSubstitute; byte 0 stays 0. Null when either page is unsupported.
constexpr unsigned char kSubstitute = '?';
const unsigned char *TranslationTable(ULONG from, ULONG to);

// UTF-8, numbered 1208 as on the original system. It has no byte table: a translation that
// involves it goes character by character (TranslateWithUtf8). It is not in CodePageList, as
// no byte code page is it.
constexpr ULONG kUtf8 = 1208;
// Translates the NUL-terminated `src` from `from` to `to`, one of which may be kUtf8, into
// `dst` of `size` bytes, its NUL included; a text that does not fit is cut before the first
// character that does not fit whole. A character that `to` lacks, or a malformed UTF-8
// sequence, becomes kSubstitute (in UTF-8, U+FFFD). False when a code page is unsupported.
// `src` and `dst` may be the same buffer.
bool TranslateWithUtf8(ULONG from, const char *src, ULONG to, char *dst, size_t size);

// The character set of the terminal that reads the standard output and error: the locale's,
// as the C library would take it for LC_CTYPE from the environment ("UTF-8", "KOI8-R"), read
// once. A locale that is not installed still names its set ("de_DE.UTF-8"); one that names
// none is ASCII.
std::string TerminalCharset();
// A NUL-terminated text of the process code page in that set. A character the set lacks
// becomes kSubstitute; a set the host iconv does not know gets UTF-8.
std::string ForTerminal(const char *text);

// Test hook: takes the terminal's character set to be `set` from now on (null goes back to
// the environment's).
void OverrideTerminalCharset(const char *set);

// Test hook: runs the process under `cp` from now on (0 goes back to the environment's
// setting). A code page that is not supported is ignored and returns false.
bool OverrideProcessCodePage(ULONG cp);

} // namespace nls
