// Build step: writes every icons/<id>.svg into one C++ table of pointer resources, with the
// SVG text and, for each size the program shows a pointer at, the image drawn from it.
//
// The program's window icon and view icons are then ready-made bitmaps: starting the program
// parses no SVG and draws none, which saves the SVG renderer and the painter's curve and
// gradient code their share of the start-up memory. Other sizes are drawn from the SVG text
// when they are first asked for. Both go through pm/drawicon.h, so the pixels are the same.
//
// Usage: render-icons OUT.cpp ICON.svg...
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <stdio.h>

#include <iterator>
#include <string>

#include "pm/drawicon.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: render-icons OUT.cpp ICON.svg...\n");
    return 2;
  }
  std::string body = "// Generated from res/icons by render-icons; do not edit.\n"
                     "#include \"pmres.h\"\n#include \"resources.h\"\n";
  std::string table = "const POINTERRESOURCE appPointers[] = {\n";
  char buf[64];
  for (int i = 2; i < argc; ++i) {
    QFile file(argv[i]);
    if (!file.open(QIODevice::ReadOnly)) {
      fprintf(stderr, "render-icons: cannot read %s\n", argv[i]);
      return 1;
    }
    QByteArray text = file.readAll();
    std::string name = QFileInfo(argv[i]).completeBaseName().toStdString();
    if (pm::DrawIcon(text, pm::kPointerSizes[0]).isNull()) {
      fprintf(stderr,
              "render-icons: %s is not an SVG image the renderer can draw, or Qt's SVG image "
              "plugin is missing\n",
              argv[i]);
      return 1;
    }
    body += "static const char svg_" + name + "[] = {";
    for (char c : text) {
      snprintf(buf, sizeof buf, "%d,", (int)(signed char)c);
      body += buf;
    }
    body += "0};\n";
    std::string bitmaps = "static const POINTERBITMAP bitmaps_" + name + "[] = {\n";
    for (int size : pm::kPointerSizes) {
      QImage image = pm::DrawIcon(text, size);
      std::string pixels = "static const ULONG pixels_" + name + "_" + std::to_string(size) + "[] = {";
      for (int y = 0; y < size; ++y) {
        const QRgb *line = (const QRgb *)image.constScanLine(y);
        for (int x = 0; x < size; ++x) {
          snprintf(buf, sizeof buf, "0x%08xu,", (unsigned)line[x]);
          pixels += buf;
        }
      }
      body += pixels + "};\n";
      bitmaps += "  {" + std::to_string(size) + ", pixels_" + name + "_" + std::to_string(size) + "},\n";
    }
    body += bitmaps + "};\n";
    table += "  {" + name + ", svg_" + name + ", " + std::to_string(text.size()) + ", bitmaps_" +
             name + ", " + std::to_string(std::size(pm::kPointerSizes)) + "},\n";
  }
  table += "};\nconst ULONG appPointerCount = sizeof(appPointers) / sizeof(appPointers[0]);\n";
  FILE *out = fopen(argv[1], "w");
  if (!out || fputs((body + table).c_str(), out) < 0 || fclose(out) != 0) {
    fprintf(stderr, "render-icons: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
