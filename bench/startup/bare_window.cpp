// The smallest Qt Widgets program that shows one window. With --label the window also shows
// one line of text, which shows what starting the font machinery costs on its own.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <string.h>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.resize(360, 220);
  if (argc > 1 && strcmp(argv[1], "--label") == 0) {
    auto *label = new QLabel("Mon: 12.5\u00b0C ... 3.0\u00b0C", &window);
    label->move(10, 10);
  }
  window.show();
  return app.exec();
}
