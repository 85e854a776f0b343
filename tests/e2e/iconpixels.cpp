// iconpixels SVG SIZE
// Prints the program's icon SVG drawn at SIZE x SIZE pixels, as a status icon hands it to a
// panel: ARGB, not premultiplied, each pixel's four bytes in network order, in hex on one line.
// It draws through the same function the program's build and its views draw with.
#include <QFile>
#include <stdio.h>
#include <stdlib.h>

#include "drawicon.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: iconpixels SVG SIZE\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QImage image = pm::DrawIcon(file.readAll(), atoi(argv[2]));
  if (image.isNull()) return 1;
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb *line = (const QRgb *)image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) printf("%08x", (unsigned)line[x]);
  }
  printf("\n");
  return 0;
}
