// The reference for the start-up benchmark: the least a Qt Widgets program
// does to show a main window with a table view. Like ZELK with
// ZELK_EXIT_AFTER_SHOW=1 it prints "shown <ms>" (milliseconds since main
// began) once the window is shown, and quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication app(argc, argv);
  QMainWindow window;
  QStandardItemModel model(20, 8);
  auto* view = new QTableView(&window);
  view->setModel(&model);
  window.setCentralWidget(view);
  window.resize(1024, 700);
  window.show();
  QTimer::singleShot(0, &window, [&window, &sinceStart] {
    std::printf("shown %lld\n", static_cast<long long>(sinceStart.elapsed()));
    std::fflush(stdout);
    window.close();
  });
  return QApplication::exec();
}
