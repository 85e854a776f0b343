// WC_HOURGRAPH: one day's hours as a graph. The day runs from midnight to midnight along the
// bottom, with the hours marked; each point stands in the middle of the span it is for (the
// hour from 09:00 is drawn at 09:30), its chance of rain as a bar on the scale of 0 to 100 %
// at the right, its temperature as a point of a line on the scale of the day's temperatures at
// the left. The colours are the desktop's: the line in its text colour on its base colour, the
// bars halfway between its highlight colour and the base, so a dark theme stays legible.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <math.h>
#include <string.h>

#include "pmctl.h"

namespace pm {
namespace {

const int kDayMinutes = 24 * 60;

struct GraphState : ControlState {
  std::vector<HOURPOINT> points;
  QString unit;
};

GraphState *GraphOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!w || w->cls != WC_CLASSID(WC_HOURGRAPH)) return nullptr;
  return dynamic_cast<GraphState *>(w->state.get());
}

class GraphWidget : public QWidget {
public:
  GraphWidget(GraphState *state, QWidget *parent) : QWidget(parent), st(state) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Described as a chart to an assistive tool (access.cpp).
    setProperty("pm_chart", true);
  }
  GraphState *st;

  // The temperatures' scale: whole degrees from below the lowest to above the highest, at
  // least two apart, so a day of one temperature draws a flat line in the middle.
  void Scale(double *low, double *high) const {
    double lo = INFINITY, hi = -INFINITY;
    for (const HOURPOINT &p : st->points)
      if (isfinite(p.temperature)) lo = std::min(lo, (double)p.temperature), hi = std::max(hi, (double)p.temperature);
    if (!isfinite(lo)) lo = 0, hi = 0;
    lo = floor(lo);
    hi = ceil(hi);
    if (hi - lo < 2) {
      double middle = (lo + hi) / 2;
      lo = floor(middle - 1);
      hi = lo + 2;
    }
    *low = lo;
    *high = hi;
  }

  QString TemperatureLabel(double value) const {
    return QString::number((int)value) + st->unit;
  }

  // The area the points are drawn in: the widget less the room of the scales' labels.
  QRect PlotArea() const {
    QFontMetrics fm(font());
    double lo, hi;
    Scale(&lo, &hi);
    int left = std::max(fm.horizontalAdvance(TemperatureLabel(lo)),
                        fm.horizontalAdvance(TemperatureLabel(hi))) + 6;
    int right = fm.horizontalAdvance(QStringLiteral("100%")) + 6;
    int top = fm.height() / 2 + 2;
    int bottom = fm.height() + 4;
    return rect().adjusted(left, top, -right, -bottom);
  }

  // The minutes between the points: the span each stands for (an hour, or three).
  int Step() const {
    int step = 0;
    for (size_t i = 1; i < st->points.size(); ++i) {
      int d = (int)(st->points[i].minute - st->points[i - 1].minute);
      if (d > 0 && (step == 0 || d < step)) step = d;
    }
    return step > 0 ? step : 60;
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const QPalette &pal = palette();
    QColor back = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
    QColor highlight = pal.color(QPalette::Highlight);
    QColor bar((highlight.red() + back.red()) / 2, (highlight.green() + back.green()) / 2,
               (highlight.blue() + back.blue()) / 2);
    p.fillRect(rect(), back);
    QRect plot = PlotArea();
    if (plot.width() < 4 || plot.height() < 4) return;
    QFontMetrics fm(font());
    double lo, hi;
    Scale(&lo, &hi);
    double step = Step();
    auto xOf = [&](double minute) { return plot.left() + minute * plot.width() / kDayMinutes; };
    auto yOfTemperature = [&](double t) { return plot.bottom() + 1 - (t - lo) / (hi - lo) * plot.height(); };
    auto yOfChance = [&](double c) { return plot.bottom() + 1 - c / 100.0 * plot.height(); };

    // The frame and the hours along the bottom, every three hours where their labels fit.
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    int every = fm.horizontalAdvance(QStringLiteral("00")) * 3 / 2 <= plot.width() / 8 ? 3 : 6;
    for (int hour = 0; hour <= 24; hour += every) {
      int x = (int)lround(xOf(hour * 60));
      p.setPen(pal.color(QPalette::Mid));
      p.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
      p.setPen(text);
      QString label = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
      int w = fm.horizontalAdvance(label);
      p.drawText(QRect(x - w, plot.bottom() + 4, 2 * w, fm.height()), Qt::AlignCenter, label);
    }
    // The scales' ends, beside the plot's top and bottom edges.
    p.setPen(text);
    int leftWidth = plot.left() - 4, rightX = plot.right() + 4, rightWidth = width() - rightX;
    auto atEdge = [&](int y) { return y - fm.height() / 2; };
    p.drawText(QRect(0, atEdge(plot.top()), leftWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               TemperatureLabel(hi));
    p.drawText(QRect(0, atEdge(plot.bottom()), leftWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               TemperatureLabel(lo));
    p.drawText(QRect(rightX, atEdge(plot.top()), rightWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("100%"));
    p.drawText(QRect(rightX, atEdge(plot.bottom()), rightWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("0%"));

    // The bars, seven tenths of their span wide, under the line.
    p.setClipRect(plot);
    double barWidth = std::max(1.0, step * plot.width() / kDayMinutes * 0.7);
    for (const HOURPOINT &pt : st->points) {
      if (!isfinite(pt.chance) || pt.chance <= 0) continue;
      double c = std::min(100.0, (double)pt.chance);
      double x = xOf(pt.minute + step / 2);
      double top = yOfChance(c);
      p.fillRect(QRectF(x - barWidth / 2, top, barWidth, plot.bottom() + 1 - top), bar);
    }
    // The line, broken where a temperature is not known, with a dot at each point.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    bool drawing = false;
    std::vector<QPointF> dots;
    for (const HOURPOINT &pt : st->points) {
      if (!isfinite(pt.temperature)) {
        drawing = false;
        continue;
      }
      QPointF at(xOf(pt.minute + step / 2), yOfTemperature(pt.temperature));
      if (drawing)
        line.lineTo(at);
      else
        line.moveTo(at);
      drawing = true;
      dots.push_back(at);
    }
    p.setClipping(false);
    p.setPen(QPen(text, 2));
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(text);
    for (const QPointF &d : dots) p.drawEllipse(d, 2.5, 2.5);
  }
};

bool SetData(Window *w, GraphState *st, const HOURGRAPHDATA *data) {
  if (!data || data->cb < sizeof(HOURGRAPHDATA) || data->cPoints > HOURGRAPH_MAXPOINTS ||
      (data->cPoints && !data->aPoints)) {
    SetLastError(PMERR_INVALID_PARAMETER);
    return false;
  }
  std::vector<HOURPOINT> points(data->aPoints, data->aPoints + data->cPoints);
  for (const HOURPOINT &p : points)
    if (p.minute < 0 || p.minute > kDayMinutes) {
      SetLastError(PMERR_INVALID_PARAMETER);
      return false;
    }
  st->points = std::move(points);
  st->unit = data->pszUnit ? ToQt(data->pszUnit) : QString();
  if (w->widget) w->widget->update();
  return true;
}

} // namespace

QWidget *CreateHourGraph(Window *w, QWidget *parent, const void *, ULONG) {
  auto state = std::make_unique<GraphState>();
  auto *widget = new GraphWidget(state.get(), parent);
  w->state = std::move(state);
  return widget;
}

QRect HourGraphPlotArea(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  auto *graph = w ? dynamic_cast<GraphWidget *>(w->widget.data()) : nullptr;
  return graph ? graph->PlotArea() : QRect();
}

MRESULT EXPENTRY HourGraphProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  GraphState *st = GraphOf(hwnd);
  Window *w = FromHandle(hwnd);
  if (!st || !w) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
  case HGM_SETDATA:
    return MRFROMLONG(SetData(w, st, (const HOURGRAPHDATA *)PVOIDFROMMP(mp1)) ? TRUE : FALSE);
  case HGM_QUERYPOINTCOUNT:
    return MRFROMLONG(st->points.size());
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm
