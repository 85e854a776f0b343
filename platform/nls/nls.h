// Code pages inside the platform: the process code page, byte <-> Unicode tables, case maps
// and byte-to-byte translation tables. Every table is built once, from the host iconv, and
// then lives for the whole process; lookups take no lock.
#pragma once
#include "os2def.h"

namespace nls {

// The code page the process runs under: 850, unless the platform setting CODEPAGE in the
// environment names another code page of CodePageList (CODEPAGE=866 for Russian pages).
ULONG ProcessCodePage();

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
