// The yardstick for kivora's start-up: an empty Qt main window of kivora's
// size, shown offscreen, painted twice round the event loop and saved as a
// PNG, the way `kivora --screenshot OUT FILE --first-paint` does it. Timed
// as a whole process beside kivora (see the README's figures).
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: empty_window OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1049, 690);
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Taken and saved as kivora takes and saves a screenshot.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window.winId());
    const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG", 80);
    std::fflush(nullptr);
    std::_Exit(saved ? 0 : 1);
}
