// The eight icons and their pointer handles: each loads, renders with its subject's colours at
// the sizes the views use, the framed ones share one frame, and handles are checked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/pm/pmint.h"
#include "pmtest.h"
#include "res/resids.h"

namespace {

const ULONG kIcons[] = {200, 201, 202, 203, 204, 205, 206, 250};
const ULONG kFramed[] = {ID_ICON_RAIN, ID_ICON_SHOWERS, ID_ICON_STORM, ID_ICON_SNOW};

enum Hue { Yellow, Blue, White, Grey, Green };
const char *kHueNames[] = {"yellow", "blue", "white", "grey", "green"};

bool IsHue(QRgb rgb, Hue h) {
  QColor c = QColor::fromRgba(rgb);
  if (c.alpha() < 200) return false;
  float hue = c.hsvHueF() * 360, sat = c.hsvSaturationF(), val = c.valueF();
  switch (h) {
  case Yellow: return hue >= 35 && hue <= 65 && sat > 0.5 && val > 0.6;
  case Blue: return hue >= 195 && hue <= 235 && sat > 0.35 && val > 0.25;
  case White: return sat < 0.06 && val > 0.95;
  case Grey: return sat < 0.15 && val > 0.3 && val < 0.85;
  case Green: return hue >= 90 && hue <= 150 && sat > 0.35 && val > 0.3;
  }
  return false;
}

QImage Render(HPOINTER h, int size) {
  return pm::PixmapFromPointer(h, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

double Share(const QImage &img, Hue h) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += IsHue(img.pixel(x, y), h);
  return n / double(img.width() * img.height());
}

double Coverage(const QImage &img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 128;
  return n / double(img.width() * img.height());
}

class Pointers : public ::testing::Test {
protected:
  void SetUp() override {
    hab = pmtest::Init();
    pmtest::ClearFailures();
    WinGetLastError(hab);
  }
  HAB hab = NULLHANDLE;
};

TEST_F(Pointers, EveryIconLoadsAndRendersAtTheViewSizes) {
  // Also leaves the renders beside the screenshots, one sheet per size, for a person to look at.
  const char *dir = getenv("TARSEL_SCREENSHOTS");
  const int sizes[] = {16, 20, 32, 40, 64};
  QImage sheet(8 * 72, 5 * 72, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter sheetPainter(&sheet);
  int column = 0;
  for (ULONG id : kIcons) {
    SCOPED_TRACE("icon " + std::to_string(id));
    HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(pm::IsValidPointer(h));
    int row = 0;
    for (int size : sizes) {
      QImage img = Render(h, size);
      ASSERT_EQ(img.width(), size);
      ASSERT_EQ(img.height(), size);
      // Enough of the square is drawn to read at this size, and not as a blot of one colour.
      EXPECT_GT(Coverage(img), 0.15) << size;
      std::set<QRgb> colours;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) colours.insert(img.pixel(x, y));
      EXPECT_GT(colours.size(), 4u) << size;
      sheetPainter.drawImage(column * 72 + (72 - size) / 2, row * 72 + (72 - size) / 2, img);
      ++row;
    }
    ++column;
    EXPECT_TRUE(WinDestroyPointer(h));
  }
  sheetPainter.end();
  if (dir && *dir) {
    QDir().mkpath(dir);
    EXPECT_TRUE(sheet.save(QString(dir) + "/icons.png"));
  }
}

TEST_F(Pointers, EachIconShowsItsSubjectsColours) {
  struct Case {
    ULONG id;
    std::vector<std::pair<Hue, double>> atLeast; // share of the 64-pixel square
  } cases[] = {
      {ID_ICON_SUNNY, {{Yellow, 0.12}, {Blue, 0.05}}},
      {ID_ICON_CLOUDY, {{White, 0.20}, {Grey, 0.04}}},
      {ID_ICON_RAIN, {{Blue, 0.12}}},
      {ID_ICON_SHOWERS, {{Blue, 0.15}}},
      {ID_ICON_STORM, {{Blue, 0.15}, {Yellow, 0.03}}},
      {ID_ICON_SNOW, {{Blue, 0.06}}},
      {ID_ICON_UNKNOWN, {{Blue, 0.15}}},
      {ID_ICON_APP, {{Blue, 0.25}, {Green, 0.06}}},
  };
  for (const Case &c : cases) {
    HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, c.id);
    ASSERT_NE(h, 0u);
    QImage img = Render(h, 64);
    for (auto [hue, share] : c.atLeast)
      EXPECT_GE(Share(img, hue), share) << "icon " << c.id << " " << kHueNames[hue];
    WinDestroyPointer(h);
  }
  // Nothing yellow in a cloud or a question mark: the sun and the bolt are the only yellow.
  for (ULONG id : {ID_ICON_CLOUDY, ID_ICON_UNKNOWN, ID_ICON_RAIN, ID_ICON_SNOW}) {
    HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
    EXPECT_LT(Share(Render(h, 64), Yellow), 0.005) << "icon " << id;
    WinDestroyPointer(h);
  }
}

TEST_F(Pointers, FramedIconsShareOneFrameAndDenseRainShowsMore) {
  std::map<ULONG, QImage> imgs;
  for (ULONG id : kFramed) {
    HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
    ASSERT_NE(h, 0u);
    imgs[id] = Render(h, 64);
    WinDestroyPointer(h);
  }
  const QImage &first = imgs[kFramed[0]];
  // Points on the frame's stroke, and the rounded-off corners.
  const QPoint stroke[] = {{3, 32}, {32, 3}, {60, 32}, {32, 60}, {3, 20}, {44, 60}};
  for (ULONG id : kFramed) {
    for (QPoint p : stroke) {
      EXPECT_EQ(imgs[id].pixel(p), first.pixel(p)) << "icon " << id << " at " << p.x() << "," << p.y();
      EXPECT_EQ(qAlpha(imgs[id].pixel(p)), 255);
    }
    for (QPoint p : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)})
      EXPECT_EQ(qAlpha(imgs[id].pixel(p)), 0) << "icon " << id;
  }
  // Light rain and dense rain must tell apart: count the pixels that differ from the frame's
  // background inside the frame.
  auto marks = [](const QImage &img) {
    QRgb background = img.pixel(8, 32);
    int n = 0;
    for (int y = 7; y < 57; ++y)
      for (int x = 7; x < 57; ++x) n += img.pixel(x, y) != background;
    return n;
  };
  EXPECT_GT(marks(imgs[ID_ICON_SHOWERS]), marks(imgs[ID_ICON_RAIN]) * 5 / 4);
}

TEST_F(Pointers, SvgsKeepToWhatTheTinyRendererDraws) {
  for (ULONG id : kIcons) {
    PVOID res = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_POINTER, id, &res), (APIRET)NO_ERROR) << id;
    const POINTERRESOURCE *p = (const POINTERRESOURCE *)res;
    std::string svg(p->svg, p->length);
    for (const char *bad : {"<text", "<filter", "<image", "<script", "<foreignObject", "<mask"})
      EXPECT_EQ(svg.find(bad), std::string::npos) << "icon " << id << " uses " << bad;
    EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos) << "icon " << id;
  }
}

// The images compiled in beside each SVG are what the SVG draws, pixel for pixel, at every
// size they were made for, and cover every size the title bar and the views show.
TEST_F(Pointers, ReadyMadeImagesAreWhatTheSvgDraws) {
  for (ULONG id : kIcons) {
    SCOPED_TRACE("icon " + std::to_string(id));
    PVOID res = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_POINTER, id, &res), (APIRET)NO_ERROR);
    const POINTERRESOURCE *p = (const POINTERRESOURCE *)res;
    QSvgRenderer svg(QByteArray(p->svg, (qsizetype)p->length));
    ASSERT_TRUE(svg.isValid());
    std::set<int> made;
    for (ULONG i = 0; i < p->cBitmaps; ++i) {
      int size = (int)p->bitmaps[i].size;
      made.insert(size);
      QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
      }
      QImage ready((const uchar *)p->bitmaps[i].pixels, size, size, size * 4,
                   QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(ready, drawn) << "size " << size;
    }
    EXPECT_EQ(made, (std::set<int>{16, 20, 24, 32, 40, 64}));
  }
}

// A size nothing was made ready for is drawn from the SVG when asked for, with the same
// pixels the renderer draws; an icon carries such sizes too when asked.
TEST_F(Pointers, OtherSizesAreDrawnFromTheSvg) {
  for (ULONG id : kIcons) {
    PVOID res = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_POINTER, id, &res), (APIRET)NO_ERROR);
    const POINTERRESOURCE *p = (const POINTERRESOURCE *)res;
    QSvgRenderer svg(QByteArray(p->svg, (qsizetype)p->length));
    HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
    ASSERT_NE(h, 0u);
    for (int size : {12, 48, 100}) {
      QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
      }
      QImage shown = pm::PixmapFromPointer(h, size).toImage().convertToFormat(
          QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(shown, drawn) << "icon " << id << " size " << size;
    }
    EXPECT_TRUE(WinDestroyPointer(h));
  }
}

TEST_F(Pointers, IconCarriesEverySizeTheViewsAskFor) {
  HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
  ASSERT_NE(h, 0u);
  QIcon icon = pm::IconFromPointer(h);
  ASSERT_FALSE(icon.isNull());
  std::set<int> sizes;
  for (QSize s : icon.availableSizes()) sizes.insert(s.width());
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 64})) << "the sizes made ready at build time";
  // Renders are cached per size: the second ask hands back the same pixmap.
  EXPECT_EQ(pm::PixmapFromPointer(h, 48).cacheKey(), pm::PixmapFromPointer(h, 48).cacheKey());
  EXPECT_TRUE(pm::PixmapFromPointer(h, 0).isNull());
  EXPECT_TRUE(pm::PixmapFromPointer(h, -16).isNull());
  EXPECT_TRUE(WinDestroyPointer(h));
}

TEST_F(Pointers, LoadFailures) {
  struct Case {
    const char *what;
    HWND desktop;
    HMODULE module;
    ULONG id;
    ULONG error;
  } cases[] = {
      {"no such icon", HWND_DESKTOP, NULLHANDLE, 207, PMERR_RESOURCE_NOT_FOUND},
      {"a dialog id that has no icon", HWND_DESKTOP, NULLHANDLE, IDD_CONFIG, PMERR_RESOURCE_NOT_FOUND},
      {"icon id 0", HWND_DESKTOP, NULLHANDLE, 0, PMERR_RESOURCE_NOT_FOUND},
      {"another module", HWND_DESKTOP, 0x1234, ID_ICON_APP, PMERR_RESOURCE_NOT_FOUND},
      {"not the desktop", HWND_OBJECT, NULLHANDLE, ID_ICON_APP, PMERR_INVALID_HWND},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(WinLoadPointer(c.desktop, c.module, c.id), 0u) << c.what;
    EXPECT_EQ(WinGetLastError(hab), c.error) << c.what;
  }
}

TEST_F(Pointers, InjectedFailureFailsOnceWithItsCode) {
  pmtest::FailNext("WinLoadPointer:250", PMERR_INSUFFICIENT_MEMORY);
  HPOINTER sun = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY);
  EXPECT_NE(sun, 0u) << "only icon 250 was to fail";
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP), 0u);
  EXPECT_EQ(WinGetLastError(hab), (ULONG)PMERR_INSUFFICIENT_MEMORY);
  HPOINTER app = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
  EXPECT_NE(app, 0u) << "the failure is for one call only";
  // Without a code of its own the failure reads as a missing resource.
  pmtest::FailNext("WinLoadPointer", 0);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_CLOUDY), 0u);
  EXPECT_EQ(WinGetLastError(hab), (ULONG)PMERR_RESOURCE_NOT_FOUND);
  WinDestroyPointer(sun);
  WinDestroyPointer(app);
}

TEST_F(Pointers, HandlesAreCheckedAndGoStaleWhenDestroyed) {
  HPOINTER a = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY);
  HPOINTER b = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_SUNNY);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(WinDestroyPointer(a));
  EXPECT_FALSE(pm::IsValidPointer(a));
  EXPECT_TRUE(pm::PixmapFromPointer(a, 32).isNull());
  EXPECT_TRUE(pm::IconFromPointer(a).isNull());
  EXPECT_FALSE(WinDestroyPointer(a));
  EXPECT_EQ(WinGetLastError(hab), (ULONG)PMERR_INVALID_HPTR);
  // The other handle to the same icon lives on.
  EXPECT_TRUE(pm::IsValidPointer(b));
  EXPECT_FALSE(pm::PixmapFromPointer(b, 32).isNull());
  // A new pointer may take the freed slot, but never the old handle's value.
  HPOINTER c = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_CLOUDY);
  ASSERT_NE(c, 0u);
  EXPECT_NE(c, a);
  EXPECT_FALSE(pm::IsValidPointer(a));

  const HPOINTER foreign[] = {
      0u, HWND_DESKTOP, hab, 0x80010001u, 0xFFFFFFFFu,
      c ^ 0x00010000u,          // same slot, another generation
      (c & 0xFFFF0000u) | 0xFFFFu, // a slot that was never handed out
  };
  for (HPOINTER h : foreign) {
    EXPECT_FALSE(pm::IsValidPointer(h)) << std::hex << h;
    EXPECT_TRUE(pm::PixmapFromPointer(h, 16).isNull()) << std::hex << h;
    EXPECT_FALSE(WinDestroyPointer(h)) << std::hex << h;
    EXPECT_EQ(WinGetLastError(hab), (ULONG)PMERR_INVALID_HPTR) << std::hex << h;
  }
  EXPECT_TRUE(WinDestroyPointer(b));
  EXPECT_TRUE(WinDestroyPointer(c));
}

TEST_F(Pointers, OnlyTheMainThreadLoadsPointers) {
  HPOINTER h = 1;
  ULONG error = 0;
  // The last error belongs to the thread that made the call.
  std::thread worker([&] {
    h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_ICON_APP);
    error = WinGetLastError(hab);
  });
  worker.join();
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(error, (ULONG)PMERR_CALL_FROM_WRONG_THREAD);
}

} // namespace
