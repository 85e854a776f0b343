// 8-bit texts of the process code page become Unicode only here, where widgets show them.
#include <QFontDatabase>
#include <QPalette>
#include <QApplication>

#include <math.h>
#include <utility>

#include "nls/nls.h"
#include "pmint.h"

namespace pm {

QString ToQt(const char *text, int length) {
  if (!text) return QString();
  if (length < 0) length = (int)strlen(text);
  ULONG cp = nls::ProcessCodePage();
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i) {
    char32_t u = nls::ByteToUnicode(cp, (unsigned char)text[i]);
    out += QString::fromUcs4(&u, 1);
  }
  return out;
}

std::string FromQt(const QString &text) {
  ULONG cp = nls::ProcessCodePage();
  std::string out;
  for (char32_t u : text.toUcs4()) {
    int b = nls::UnicodeToByte(cp, u);
    out += b < 0 ? '?' : (char)b;
  }
  return out;
}

void OwnTextInPlace(char *text, size_t length) {
  ULONG cp = nls::ProcessCodePage();
  if (cp == CP_RESOURCES) return;
  const unsigned char *table = nls::TranslationTable(CP_RESOURCES, cp);
  if (!table) return;
  for (size_t i = 0; i < length; ++i) text[i] = (char)table[(unsigned char)text[i]];
}

std::string OwnText(const char *text) {
  std::string out = text ? text : "";
  OwnTextInPlace(out.data(), out.size());
  return out;
}

QString MnemonicToQt(const std::string &text) {
  QString q = ToQt(text.c_str(), (int)text.size());
  QString out;
  for (QChar c : q) {
    if (c == '&')
      out += "&&";
    else if (c == '~')
      out += '&';
    else
      out += c;
  }
  return out;
}

QString ElideLabel(const QString &label, const QFontMetrics &metrics, int width) {
  // The text as it is drawn, and where its mnemonic letter is in it.
  QString plain;
  qsizetype mnemonic = -1;
  for (qsizetype i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != '&' && mnemonic < 0) mnemonic = plain.size();
    }
    plain += label[i];
  }
  if (metrics.horizontalAdvance(plain) <= width) return label;
  // Qt cuts between characters (never inside a letter or a surrogate pair) and appends the
  // ellipsis; what it keeps is a prefix of the text.
  QString cut = metrics.elidedText(plain, Qt::ElideRight, width);
  qsizetype kept = cut.endsWith(QChar(0x2026)) ? cut.size() - 1 : cut.size();
  QString out;
  for (qsizetype i = 0; i < kept; ++i) {
    if (i == mnemonic) out += '&';
    out += plain[i];
    if (plain[i] == '&') out += '&';
  }
  if (kept < plain.size()) out += QChar(0x2026);
  return out;
}

// The system's font names, mapped to fonts every Debian desktop has, at the same size and
// weight.
QFont FontFromNameSize(const std::string &nameSize) {
  QFont font(QStringLiteral("DejaVu Sans"), 9);
  if (nameSize.empty()) return font;
  size_t dot = nameSize.find('.');
  int points = dot == std::string::npos ? 0 : atoi(nameSize.substr(0, dot).c_str());
  std::string face = dot == std::string::npos ? nameSize : nameSize.substr(dot + 1);
  bool bold = false;
  if (face.size() > 5 && face.compare(face.size() - 5, 5, " Bold") == 0) {
    bold = true;
    face.resize(face.size() - 5);
  }
  QString family = QStringLiteral("DejaVu Sans");
  if (face == "Times New Roman" || face == "Tms Rmn" || face == "Times")
    family = QStringLiteral("DejaVu Serif");
  else if (face == "System Monospaced" || face == "Courier")
    family = QStringLiteral("DejaVu Sans Mono");
  font = QFont(family, points > 0 ? points : 9);
  font.setBold(bold);
  return font;
}

std::string EffectiveFont(HWND hwnd) {
  for (Window *w = FromHandle(hwnd); w; w = FromHandle(w->parent))
    if (!w->fontNameSize.empty()) return w->fontNameSize;
  return std::string();
}

QColor ColorFromIndex(LONG index) {
  switch (index) {
  case CLR_WHITE: return QColor(255, 255, 255);
  case CLR_BLACK: return QColor(0, 0, 0);
  case CLR_BACKGROUND: return QColor(255, 255, 255);
  case CLR_BLUE: return QColor(0, 0, 255);
  case CLR_RED: return QColor(255, 0, 0);
  case CLR_PINK: return QColor(255, 0, 255);
  case CLR_GREEN: return QColor(0, 255, 0);
  case CLR_CYAN: return QColor(0, 255, 255);
  case CLR_YELLOW: return QColor(255, 255, 0);
  case CLR_NEUTRAL: return QColor(0, 0, 0);
  case CLR_DARKGRAY: return QColor(128, 128, 128);
  case CLR_DARKBLUE: return QColor(0, 0, 128);
  case CLR_DARKRED: return QColor(128, 0, 0);
  case CLR_DARKPINK: return QColor(128, 0, 128);
  case CLR_DARKGREEN: return QColor(0, 128, 0);
  case CLR_DARKCYAN: return QColor(0, 128, 128);
  case CLR_BROWN: return QColor(128, 128, 0);
  case CLR_PALEGRAY: return QColor(204, 204, 204);
  case SYSCLR_DIALOGBACKGROUND: return QApplication::palette().color(QPalette::Window);
  case SYSCLR_WINDOW: return QApplication::palette().color(QPalette::Base);
  case SYSCLR_WINDOWTEXT: return QApplication::palette().color(QPalette::Text);
  default: return QColor();
  }
}

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4); }

double Luminance(const QColor &c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

const double kLegible = 4.5;

// The background a colour index stands for. White and pale grey are the system's own
// backgrounds for lists and for everything else; they follow the desktop.
QColor BackgroundFromIndex(LONG index, const QPalette &pal) {
  switch (index) {
  case CLR_WHITE:
  case CLR_BACKGROUND:
  case SYSCLR_WINDOW: return pal.color(QPalette::Base);
  case CLR_PALEGRAY:
  case SYSCLR_DIALOGBACKGROUND: return pal.color(QPalette::Window);
  default: return ColorFromIndex(index);
  }
}

// The text colour that goes with a background: the desktop's own pairs for its base and
// window colours, else black or white, whichever reads better.
QColor PairedText(const QColor &back, const QPalette &pal) {
  if (back == pal.color(QPalette::Base)) return pal.color(QPalette::Text);
  if (back == pal.color(QPalette::Window)) return pal.color(QPalette::WindowText);
  QColor black(0, 0, 0), white(255, 255, 255);
  return Contrast(black, back) >= Contrast(white, back) ? black : white;
}

} // namespace

double Contrast(const QColor &a, const QColor &b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

ControlColours ColoursOf(const Window *w, QPalette::ColorRole ownBack) {
  QPalette pal = QApplication::palette();
  ControlColours c;
  c.back = w->hasBackground ? BackgroundFromIndex(w->backgroundIndex, pal) : pal.color(ownBack);
  QColor paired = PairedText(c.back, pal);
  c.text = paired;
  if (w->hasForeground) {
    LONG index = w->foregroundIndex;
    // Black and the window text are the system's own text colour; blue is its link colour.
    QColor own = index == CLR_BLACK || index == CLR_NEUTRAL || index == SYSCLR_WINDOWTEXT
                     ? paired
                 : index == CLR_BLUE ? pal.color(QPalette::Link)
                                     : ColorFromIndex(index);
    if (own.isValid() && Contrast(own, c.back) >= kLegible) c.text = own;
  }
  return c;
}

} // namespace pm
