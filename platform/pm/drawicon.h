// The sizes pointers are shown at, and a pointer's SVG drawn at one size, in the format the
// platform shows pointers in. The images drawn when the program is built and those drawn while
// it runs for other sizes come from this one function, so a view gets the same pixels either
// way; the build draws exactly the sizes listed here, so nothing the program shows at start-up
// needs the SVG renderer.
#pragma once
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace pm {

// Icon sizes, in pixels, of the two views that show icons: the icon view's, and the name
// view's, which the detail view shares.
enum { kIconViewIcon = 40, kNameViewIcon = 24 };

// Every size a pointer is shown at: the views' two, and those a window icon offers the window
// manager to pick from for its title bar, task list and window switcher.
inline constexpr int kPointerSizes[] = {16, 20, kNameViewIcon, 32, kIconViewIcon, 64};

inline QImage DrawIcon(QSvgRenderer &svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, size, size));
  return image;
}

} // namespace pm
