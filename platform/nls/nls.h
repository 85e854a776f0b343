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

// Test hook: runs the process under `cp` from now on (0 goes back to the environment's
// setting). A code page that is not supported is ignored and returns false.
bool OverrideProcessCodePage(ULONG cp);

} // namespace nls
