// A pointer's SVG drawn at one size, in the format the platform shows pointers in. The images
// drawn when the program is built and those drawn while it runs for other sizes come from this
// one function, so a view gets the same pixels either way.
#pragma once
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace pm {

inline QImage DrawIcon(QSvgRenderer &svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, size, size));
  return image;
}

} // namespace pm
