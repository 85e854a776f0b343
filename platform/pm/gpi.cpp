// Presentation spaces, as far as measuring text goes: a space carries the font of its window,
// and answers font metrics and text extents from Qt's metrics of that font.
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <map>
#include <mutex>
#include <string.h>

#include "nls/nls.h"
#include "pmint.h"

namespace pm {
namespace {

// WinGetPS stores a window's font in a table under a new handle, and the measuring calls copy that
// entry out under psMutex and work on the copy with the lock released. The font is captured once,
// when the space is made. A handle works until WinReleasePS erases its entry; after that,
// measuring with it fails with PMERR_INVALID_PARAMETER. Rectangles follow the PM convention that y
// grows upwards, while Qt's glyph boxes have y growing downwards.
struct PresentationSpace {
  HWND hwnd;
  QFont font;
};

std::mutex psMutex;
std::map<HPS, PresentationSpace> spaces;
// Handles are never reused, so a released one stays invalid. The high nibble keeps them apart
// from window handles and the anchor block.
ULONG nextPs = 0x50000001;

bool FindSpace(HPS hps, PresentationSpace *out) {
  std::lock_guard<std::mutex> lock(psMutex);
  auto it = spaces.find(hps);
  if (it == spaces.end()) return false;
  *out = it->second;
  return true;
}

// Cuts the name to size - 1 bytes and always terminates it: a 40-byte name in a 32-byte field
// keeps its first 31. size must be at least 1, or the subtraction wraps.
void CopyName(char *dest, size_t size, const QString &name) {
  std::string s = FromQt(name);
  size_t n = std::min(s.size(), size - 1);
  memcpy(dest, s.data(), n);
  dest[n] = '\0';
}

} // namespace
} // namespace pm

using namespace pm;

extern "C" HPS APIENTRY WinGetPS(HWND hwnd) {
  if (hwnd != HWND_DESKTOP && !IsValidHandle(hwnd)) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  // The font is worked out before psMutex is taken, so the lock covers just the counter and the
  // map.
  PresentationSpace ps{hwnd, FontFromNameSize(hwnd == HWND_DESKTOP ? std::string()
                                                                    : EffectiveFont(hwnd))};
  std::lock_guard<std::mutex> lock(psMutex);
  HPS hps = nextPs++;
  // After 0x5FFFFFFF the increment leaves the 0x5 range, so counting starts over at 0x50000001.
  if ((nextPs & 0xF0000000u) != 0x50000000u) nextPs = 0x50000001;
  spaces[hps] = ps;
  return hps;
}

extern "C" BOOL APIENTRY WinReleasePS(HPS hps) {
  std::lock_guard<std::mutex> lock(psMutex);
  // erase reports 0 for an unknown handle and for one already released, so a second release fails.
  if (spaces.erase(hps) == 0) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength,
                                             PFONTMETRICS pfmMetrics) {
  PresentationSpace ps;
  if (!FindSpace(hps, &ps) || !pfmMetrics || lMetricsLength <= 0) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  QFontMetrics fm(ps.font);
  QFontInfo info(ps.font);
  FONTMETRICS m;
  // Fields that are not set below reach the caller as zero.
  memset(&m, 0, sizeof m);
  CopyName(m.szFamilyname, sizeof m.szFamilyname, info.family());
  CopyName(m.szFacename, sizeof m.szFacename,
           info.bold() ? info.family() + QStringLiteral(" Bold") : info.family());
  m.usCodePage = (USHORT)nls::ProcessCodePage();
  m.lEmHeight = info.pixelSize();
  m.lXHeight = fm.xHeight();
  m.lMaxAscender = fm.ascent();
  m.lMaxDescender = fm.descent();
  // Qt measures glyph boxes from the baseline with y growing downwards, so the top of 'd' is
  // negative: -11 becomes an ascent of 11.
  m.lLowerCaseAscent = -fm.boundingRect(QLatin1Char('d')).top();
  m.lLowerCaseDescent = fm.boundingRect(QLatin1Char('p')).bottom();
  // With ascent 15, descent 4 and a 16 pixel em this gives 3; a font whose em exceeds its height
  // gives 0.
  m.lInternalLeading = std::max(0, fm.ascent() + fm.descent() - info.pixelSize());
  m.lExternalLeading = std::max(0, fm.leading());
  m.lAveCharWidth = fm.averageCharWidth();
  m.lMaxCharInc = fm.maxWidth();
  m.lEmInc = fm.horizontalAdvance(QLatin1Char('M'));
  m.lMaxBaselineExt = fm.height();
  // A caller with a shorter structure gets just its leading fields, and bytes beyond sizeof m in a
  // longer one stay untouched.
  memcpy(pfmMetrics, &m, std::min((size_t)lMetricsLength, sizeof m));
  return TRUE;
}

extern "C" LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl,
                                     LONG clrFore, LONG clrBack, ULONG flCmd) {
  PresentationSpace ps;
  if (!FindSpace(hps, &ps) || !lpchText || !prcl) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // These spaces have no surface to draw on; only measuring is offered.
  if (!(flCmd & DT_QUERYEXTENT)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means the text is NUL-terminated. The value returned at the end is this input
  // length, with any removed tildes still counted.
  LONG n = cchText < 0 ? (LONG)strlen(lpchText) : cchText;
  QString text = ToQt(lpchText, n);
  // Without DT_MNEMONIC a tilde is a character like any other.
  if (flCmd & DT_MNEMONIC) text.remove(QLatin1Char('~'));
  QFontMetrics fm(ps.font);
  LONG cx = fm.horizontalAdvance(text);
  LONG cy = fm.height();
  RECTL r = *prcl;
  // DT_CENTER wins over DT_RIGHT. In a rectangle from 0 to 100, a text 40 wide ends up at 30 to
  // 70; one wider than the rectangle sticks out on both sides.
  if (flCmd & DT_CENTER) {
    r.xLeft = prcl->xLeft + (prcl->xRight - prcl->xLeft - cx) / 2;
    r.xRight = r.xLeft + cx;
  } else if (flCmd & DT_RIGHT) {
    r.xLeft = prcl->xRight - cx;
  } else {
    r.xRight = prcl->xLeft + cx;
  }
  // One edge stays put and the other moves by one line height. By default the top is kept: yBottom
  // 10, yTop 50 and cy 16 give 34 to 50.
  if (flCmd & DT_BOTTOM) {
    r.yTop = prcl->yBottom + cy;
  } else if (flCmd & DT_VCENTER) {
    r.yBottom = prcl->yBottom + (prcl->yTop - prcl->yBottom - cy) / 2;
    r.yTop = r.yBottom + cy;
  } else {
    r.yBottom = prcl->yTop - cy;
  }
  *prcl = r;
  return n;
}
