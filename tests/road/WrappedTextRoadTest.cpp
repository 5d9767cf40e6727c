// Every window the main menu opens, on the demo home, at the first size it
// comes up at, within a 1024x768 screen: each word-wrapped explanation it
// shows is read whole, its lines at the width its column gives it, inside
// its parent. A window sized by its parts' hints alone may cut them (a
// wrapped label's hint guesses a wider line than its column has); such a
// window takes its first size from WindowPlacement::FitWrappedText.
#include "tests/road/RoadProgram.h"

#include "core/gui/MessageService.h"
#include "shell/TdmSystemWin.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using road::RoadProgram;

class WrappedTextRoad : public RoadProgram
{
};

// The wrapped labels of a window cut at its first size, each as
// "<window> \"<text>\": <height> of <needed> at <width>" or "... outside its parent".
QStringList cutLabels(QWidget *window)
{
    QStringList cut;
    const QString name = QString::fromLatin1(window->metaObject()->className());
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->wordWrap() || !label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        const QString what = QStringLiteral("%1 \"%2\"").arg(name, label->text().left(40));
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            cut << QStringLiteral("%1: %2 of %3 at %4").arg(what).arg(label->height()).arg(needed).arg(label->width());
        if (const QWidget *parent = label->parentWidget(); parent && !parent->rect().contains(label->geometry()))
            cut << QStringLiteral("%1: outside its parent").arg(what);
    }
    return cut;
}

TEST_F(WrappedTextRoad, EveryWindowOfTheMenuShowsItsWrappedExplanationsWhole)
{
    // Every question is left: a window that asks until it is answered yes
    // would otherwise hold the walk.
    MessageService::Script script;
    for (int i = 0; i < 5000; ++i)
        script.answer(MessageService::Answer::Cancel);
    // The smallest screen a shop's desk has; a test screen smaller than it
    // (offscreen's) is no bound of its own.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize bound(std::max(1024, screen.width()), std::max(768, screen.height()));
    QStringList cut;
    QStringList tooLarge;
    int wrapped = 0;
    const int opened = road::WalkMenuWindows(
        modules.shell->systemWin(), modules.shell->mainWindow().get(),
        [&](QWidget *w) {
            QApplication::processEvents();
            for (QLabel *label : w->findChildren<QLabel *>())
                wrapped += label->wordWrap() && label->isVisible() ? 1 : 0;
            cut << cutLabels(w);
            const QSize framed = w->frameGeometry().size();
            // A maximised window takes the screen it is given.
            if (!w->isMaximized() && (framed.width() > bound.width() || framed.height() > bound.height()))
                tooLarge << QStringLiteral("%1 %2x%3")
                                .arg(QString::fromLatin1(w->metaObject()->className()))
                                .arg(framed.width())
                                .arg(framed.height());
        },
        false);
    // The walk reached the windows it is about, wrapped explanations among them.
    EXPECT_GT(opened, 50);
    EXPECT_GT(wrapped, 0);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tooLarge.isEmpty()) << tooLarge.join(QLatin1Char('\n')).toStdString();
}

} // namespace
