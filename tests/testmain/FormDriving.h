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

// Runs `work` on the next modal dialog of type T once it is shown and
// `ready` holds for it. A dialog whose own work turns the event loop (a
// search that keeps the windows painted while its rows come) may be found
// from inside that work: waiting there would hold up the very work awaited,
// so what the test needs is asked here, on each turn, instead.
template <typename T>
void onNextModalWhen(std::function<bool(T *)> ready, std::function<void(T *)> work)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, work] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !ready(dialog))
            return;
        timer->stop();
        timer->deleteLater();
        // A watch for windows left waiting leaves one alone while a test
        // drives it: the test's own waits bound it.
        QPointer<QWidget> driven(dialog);
        dialog->setProperty("quellixTestDriving", true);
        work(dialog);
        if (driven)
            driven->setProperty("quellixTestDriving", QVariant());
    });
    timer->start();
}

// Runs `work` on the next modal dialog of type T once it is shown.
template <typename T>
void onNextModal(std::function<void(T *)> work)
{
    onNextModalWhen<T>([](T *) { return true; }, std::move(work));
}

} // namespace quellix::test
