// contrast PICTURE UNITS_W UNITS_H X Y W H
// Measures how well the text in one area of a window's picture reads. The area is given in
// the window's own units: the picture is UNITS_W by UNITS_H of them, and the area starts X
// across and Y down from its upper left corner and is W by H. The background is the area's
// commonest colour. Runs of one colour 16 pixels long or longer, across or down, are lines
// (frames, grid lines, a selected row's band) and left out. Of the colours that remain,
// the text is the one furthest from the background that covers at least a few pixels: the
// cores of the letters, which smoothing leaves in the full text colour.
// Prints "background #rrggbb text #rrggbb contrast R" with R as the accessibility
// guidelines measure it, 1 to 21; exits 1 when the area holds no text, 2 on bad arguments.
#include <QColor>
#include <QImage>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <vector>

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4); }
double Luminance(QRgb c) {
  return 0.2126 * Linear(qRed(c) / 255.0) + 0.7152 * Linear(qGreen(c) / 255.0) +
         0.0722 * Linear(qBlue(c) / 255.0);
}
double Contrast(QRgb a, QRgb b) {
  double la = Luminance(a), lb = Luminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

const int kLeastTextPixels = 6;
const int kLeastLine = 16; // pixels; taller than any letter of the fonts measured

} // namespace

int main(int argc, char **argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: contrast PICTURE UNITS_W UNITS_H X Y W H\n");
    return 2;
  }
  QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    fprintf(stderr, "contrast: cannot read %s\n", argv[1]);
    return 2;
  }
  image = image.convertToFormat(QImage::Format_RGB32);
  double uw = atof(argv[2]), uh = atof(argv[3]);
  if (uw <= 0 || uh <= 0) return 2;
  double sx = image.width() / uw, sy = image.height() / uh;
  int x0 = (int)lround(atof(argv[4]) * sx), y0 = (int)lround(atof(argv[5]) * sy);
  int x1 = (int)lround((atof(argv[4]) + atof(argv[6])) * sx);
  int y1 = (int)lround((atof(argv[5]) + atof(argv[7])) * sy);
  x0 = qBound(0, x0, image.width()), x1 = qBound(0, x1, image.width());
  y0 = qBound(0, y0, image.height()), y1 = qBound(0, y1, image.height());
  if (x1 - x0 < 4 || y1 - y0 < 4) {
    fprintf(stderr, "contrast: the area is empty\n");
    return 2;
  }

  std::map<QRgb, int> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) counts[image.pixel(x, y) & 0xFFFFFF]++;
  QRgb back = 0;
  int most = -1;
  for (auto &[c, n] : counts)
    if (n > most) back = c, most = n;

  // Lines are long runs of one colour, across or down; the strokes of letters are short.
  int w = x1 - x0, h = y1 - y0;
  auto at = [&](int x, int y) { return image.pixel(x0 + x, y0 + y) & 0xFFFFFF; };
  std::vector<bool> line((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0, end; x < w; x = end) {
      for (end = x + 1; end < w && at(end, y) == at(x, y);) ++end;
      if (end - x >= kLeastLine)
        for (int i = x; i < end; ++i) line[(size_t)y * w + i] = true;
    }
  for (int x = 0; x < w; ++x)
    for (int y = 0, end; y < h; y = end) {
      for (end = y + 1; end < h && at(x, end) == at(x, y);) ++end;
      if (end - y >= kLeastLine)
        for (int i = y; i < end; ++i) line[(size_t)i * w + x] = true;
    }

  std::map<QRgb, int> rest;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!line[(size_t)y * w + x]) rest[at(x, y)]++;
  QRgb text = back;
  double best = 1.0;
  for (auto &[c, n] : rest)
    if (n >= kLeastTextPixels && c != back && Contrast(c, back) > best) text = c, best = Contrast(c, back);
  printf("background #%06x text #%06x contrast %.2f\n", back, text, best);
  return text == back ? 1 : 0;
}
