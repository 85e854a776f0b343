// The sizes pointers are shown at, and a pointer's SVG drawn at one size, in the format the
// platform shows pointers in. The images drawn when the program is built and those drawn while
// it runs for other sizes come from this one function, so a view gets the same pixels either
// way; the build draws exactly the sizes listed here, so nothing the program shows at start-up
// needs the SVG renderer.
//
// The SVG is drawn through Qt's image reader, whose SVG plugin brings the renderer library in
// when the first drawing is asked for: the program is not linked with it, so a start-up that
// shows only ready-made sizes never maps it.
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

namespace pm {

// Icon sizes, in pixels, of the two views that show icons: the icon view's, and the name
// view's, which the detail view shares.
enum { kIconViewIcon = 40, kNameViewIcon = 24 };

// Every size a pointer is shown at: the views' two, and those a window icon offers the window
// manager to pick from for its title bar, task list and window switcher.
inline constexpr int kPointerSizes[] = {16, 20, kNameViewIcon, 32, kIconViewIcon, 64};

// The SVG text `svg` drawn into a transparent square of `size` pixels, antialiased, as
// premultiplied ARGB; a null image when the text is no SVG the renderer can draw or the
// renderer's plugin is missing.
inline QImage DrawIcon(const QByteArray &svg, int size) {
  QByteArray text = svg; // shares the data; the buffer only reads it
  QBuffer buffer(&text);
  QImageReader reader(&buffer, "svg");
  reader.setScaledSize(QSize(size, size));
  QImage image = reader.read();
  if (image.isNull()) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace pm
