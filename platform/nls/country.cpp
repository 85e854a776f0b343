// Country information, case mapping and code page translation for the system's code.
#include <string.h>

#include "nls/nls.h"
#include "os2.h"
#include "testseam.h"

static_assert(sizeof(COUNTRYINFO) == 44, "COUNTRYINFO is a 44-byte record");

namespace {
// Code page 0 in a COUNTRYCODE means the one the process runs under.
ULONG ResolveCodePage(const COUNTRYCODE *pcc) {
  return pcc->codepage ? pcc->codepage : nls::ProcessCodePage();
}
} // namespace

extern "C" APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci,
                                            PULONG pcbActual) {
  ULONG code = ERROR_NLS_NO_COUNTRY_FILE;
  if (pm::InjectedFailure("DosQueryCtryInfo", &code)) return code;
  if (!pcc || !pci || !pcbActual) return ERROR_INVALID_PARAMETER;
  ULONG cp = ResolveCodePage(pcc);
  if (!nls::IsCodePageSupported(cp)) return ERROR_NLS_INVALID_CODEPAGE;

  // One country only, with the conventions of the system's default one.
  COUNTRYINFO info;
  memset(&info, 0, sizeof info);
  info.country = pcc->country ? pcc->country : 1;
  info.codepage = cp;
  info.fsDateFmt = 0; // month, day, year
  strcpy(info.szCurrency, "$");
  strcpy(info.szThousandsSeparator, ",");
  strcpy(info.szDecimal, ".");
  strcpy(info.szDateSeparator, "/");
  strcpy(info.szTimeSeparator, ":");
  info.fsCurrencyFmt = 0;
  info.cDecimalPlace = 2;
  info.fsTimeFmt = 0; // 12-hour clock
  strcpy(info.szDataSeparator, ",");

  ULONG n = cb < sizeof info ? cb : (ULONG)sizeof info;
  memcpy(pci, &info, n);
  *pcbActual = n;
  return n < sizeof info ? ERROR_NLS_TABLE_TRUNCATED : NO_ERROR;
}

extern "C" APIRET APIENTRY DosMapCase(ULONG cb, PCOUNTRYCODE pcc, PCHAR pch) {
  if (!pcc || (!pch && cb)) return ERROR_INVALID_PARAMETER;
  const unsigned char *map = nls::UpperCaseMap(ResolveCodePage(pcc));
  if (!map) return ERROR_NLS_INVALID_CODEPAGE;
  unsigned char *p = (unsigned char *)pch;
  for (ULONG i = 0; i < cb; ++i) p[i] = map[p[i]];
  return NO_ERROR;
}

extern "C" ULONG APIENTRY WinQueryCpList(HAB hab, ULONG ccpMax, PULONG prgcp) {
  ULONG count = 0;
  const ULONG *list = nls::CodePageList(&count);
  if (prgcp)
    for (ULONG i = 0; i < ccpMax && i < count; ++i) prgcp[i] = list[i];
  return count;
}

extern "C" ULONG APIENTRY WinQueryCp(HMQ) { return nls::ProcessCodePage(); }

// cchDestMax is the size of the target buffer, its NUL included: a longer text is cut so that
// it still ends inside the buffer. Source and target may be the same buffer.
extern "C" BOOL APIENTRY WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst,
                                              ULONG cchDestMax, PSZ pchDest) {
  if (!pszSrc || !pchDest || cchDestMax == 0) return FALSE;
  if (cpSrc == nls::kUtf8 || cpDst == nls::kUtf8)
    return nls::TranslateWithUtf8(cpSrc, pszSrc, cpDst, pchDest, cchDestMax) ? TRUE : FALSE;
  const unsigned char *table = nls::TranslationTable(cpSrc, cpDst);
  if (!table) return FALSE;
  const unsigned char *src = (const unsigned char *)pszSrc;
  unsigned char *dst = (unsigned char *)pchDest;
  ULONG i = 0;
  for (; i + 1 < cchDestMax && src[i]; ++i) dst[i] = table[src[i]];
  dst[i] = '\0';
  return TRUE;
}
