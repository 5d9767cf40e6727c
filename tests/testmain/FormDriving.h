#pragma once

#include <QApplication>
#include <QString>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace quellix::test {

// Saves a picture of the form when QUELLIX_SHOTS names a folder, so a person
// can look at it.
inline void shot(QWidget &form, const char *name)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOTS");
    if (dir.isEmpty())
        return;
    form.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Runs `work` on the next modal dialog of type T once it is shown.
template <typename T>
void onNextModal(std::function<void(T *)> work)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            // A watch for windows left waiting leaves one alone while a test
            // drives it: the test's own waits bound it.
            QPointer<QWidget> driven(dialog);
            dialog->setProperty("quellixTestDriving", true);
            work(dialog);
            if (driven)
                driven->setProperty("quellixTestDriving", QVariant());
        }
    });
    timer->start();
}

} // namespace quellix::test
