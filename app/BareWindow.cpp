// quellix-bare-window: the smallest Qt program that shows one window; the
// start-up benchmark measures the program beside it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs("usage: quellix-bare-window\nShows one empty window (QUELLIX_QUIT_WHEN_SHOWN=1: quits once shown).\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "quellix-bare-window: unknown argument %s\n", argv[1]);
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lorvant管理软件"));
    window.resize(520, 330);
    window.show();
    if (qEnvironmentVariableIsSet("QUELLIX_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
