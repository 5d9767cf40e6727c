// quellix-bare-window: the smallest Qt program that shows one window; the
// start-up benchmark measures the program beside it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lorvant管理软件"));
    window.resize(520, 330);
    window.show();
    if (qEnvironmentVariableIsSet("QUELLIX_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
