#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvant管理软件"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lorvant管理软件"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
