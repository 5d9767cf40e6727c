/*
 * Drives the dialog from inside its own event loop by a chain of single-shot timers. next() waits
 * until ready() agrees, queues itself again and hands one line to run(), which sends events to the
 * dialog's widgets or presses its buttons; dump() writes the visible state through trace(). m_next
 * and m_waited carry the position and the waiting time from one timer call to the next. Once the
 * steps are used up, the chain goes on as a watchdog that closes a dialog still open.
 */
#include "TestScriptPlayer.h"

#include "TfrmFyndel.h"

#include "core/tools/ReplacingFile.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace quellix::fyndel {
namespace {

// Pause between steps and between checks. m_waited adds up these nominal pauses, not clock time,
// so 10000 / 5 = 2000 checks exhaust the limit.
constexpr int kStepDelayMs = 5;
constexpr int kGiveUpMs = 10000;

} // namespace

// A script that can't be opened still yields a player, with no steps, which ends by timing the
// dialog out.
std::unique_ptr<TestScriptPlayer> TestScriptPlayer::fromEnvironment(TfrmFyndel *form)
{
    const QString path = qEnvironmentVariable("FYNDEL_TEST_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    QStringList steps;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString &line : lines) {
            // Just the line end is cut: in "type ab " the last blank is part of the text to type.
            const QString step = line.endsWith(u'\r') ? line.chopped(1) : line;
            if (!step.trimmed().isEmpty() && !step.startsWith(u'#'))
                steps << step;
        }
    }
    return std::make_unique<TestScriptPlayer>(steps, form);
}

void TestScriptPlayer::trace(const QString &line)
{
    const QString path = qEnvironmentVariable("FYNDEL_TEST_TRACE");
    if (path.isEmpty())
        return;
    // Whole lines or none: the driving test never reads half a step.
    try {
        ReplacingFile::Append(path, (line + u'\n').toUtf8());
    } catch (const EFileWrite &e) {
        // A lost trace line is reported on stderr and does not stop the dialog.
        std::fprintf(stderr, "fyndel: the test trace was not written: %s\n", e.detail().toUtf8().constData());
    }
}

TestScriptPlayer::TestScriptPlayer(QStringList steps, TfrmFyndel *form)
    : m_steps(std::move(steps))
    , m_form(form)
{
}

void TestScriptPlayer::start()
{
    // The first step runs from the event loop, so start() can be called before the dialog's
    // exec().
    QTimer::singleShot(0, this, &TestScriptPlayer::next);
}

bool TestScriptPlayer::ready() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !m_form)
        return false;
    // A message box over the form counts as ready even before the form does: listLoaded() shows
    // load errors before it sets m_formShown, and a step has to dismiss them.
    if (modal != m_form || m_form->formShown())
        return true;
    // "early" steps act while the rows are still being read.
    return m_form->isLoading() && m_next < m_steps.size() && m_steps[m_next].startsWith(u"early ");
}

void TestScriptPlayer::next()
{
    if (!m_form)
        return; // the dialog is gone: the call is returning
    if (!ready()) {
        m_waited += kStepDelayMs;
        // When the limit is reached, the next step runs without being ready, rather than holding
        // up the script for good.
        if (m_waited < kGiveUpMs) {
            QTimer::singleShot(kStepDelayMs, this, &TestScriptPlayer::next);
            return;
        }
    }
    if (!m_shownTraced && m_form->formShown()) {
        m_shownTraced = true;
        trace(QStringLiteral("shown\t") + m_form->windowTitle());
    }
    if (m_next < m_steps.size()) {
        m_waited = 0;
        // A step may open a nested modal loop (a message box); the next step
        // has to be queued first so that it runs inside that loop.
        QTimer::singleShot(kStepDelayMs, this, &TestScriptPlayer::next);
        // m_next moves on before run() begins, so a next() inside a nested loop picks up the
        // following step and not this one again.
        run(m_steps[m_next++]);
        return;
    }
    // The script is over but the dialog is still up: a test must not hang.
    m_waited += kStepDelayMs;
    // The limit counts from the last step, which reset m_waited.
    if (m_waited < kGiveUpMs) {
        QTimer::singleShot(kStepDelayMs, this, &TestScriptPlayer::next);
        return;
    }
    trace(QStringLiteral("timeout"));
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    if (m_form)
        m_form->reject();
}

QWidget *TestScriptPlayer::keyTarget() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    // The modal window's own focus widget is used, which is known even while the window is not
    // active.
    QWidget *focus = modal->focusWidget();
    return focus ? focus : modal;
}

void TestScriptPlayer::sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWidget *target = keyTarget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void TestScriptPlayer::run(const QString &line)
{
    // For example, "early key Esc" loses its first 6 characters, and the rest splits at the first
    // blank into verb "key" and argument "Esc".
    const QString step = line.startsWith(u"early ") ? line.mid(6) : line;
    const qsizetype space = step.indexOf(u' ');
    const QString verb = space < 0 ? step : step.left(space);
    const QString arg = space < 0 ? QString() : step.mid(space + 1);
    QWidget *modal = QApplication::activeModalWidget();

    if (verb == u"type") {
        // Key code 0 matches no key, so the widget acts on the text alone.
        for (QChar c : arg)
            sendKey(0, Qt::NoModifier, QString(c));
    } else if (verb == u"key") {
        const QKeySequence sequence = QKeySequence::fromString(arg);
        if (sequence.isEmpty())
            return;
        const QKeyCombination combination = sequence[0];
        QString text;
        if (combination.key() == Qt::Key_Return || combination.key() == Qt::Key_Enter)
            text = QStringLiteral("\r");
        sendKey(combination.key(), combination.keyboardModifiers(), text);
    } else if (verb == u"click") {
        if (!modal)
            return;
        if (auto *button = modal->findChild<QAbstractButton *>(arg)) {
            button->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Message boxes name their buttons by caption, not object name.
            for (QAbstractButton *b : box->buttons())
                if (b->text().remove(u'&') == arg || arg == u"ok") {
                    // '&' marks the shortcut letter, so "Yes" finds "&Yes"; "ok" takes the first
                    // button, whatever its caption.
                    b->click();
                    break;
                }
        }
    } else if (verb == u"dblclick") {
        auto *grid = m_form ? m_form->findChild<QTableView *>(QStringLiteral("DBGEh_List")) : nullptr;
        if (!grid)
            return;
        const QModelIndex index = grid->model()->index(arg.toInt(), 0);
        const QPoint at = grid->visualRect(index).center();
        QWidget *viewport = grid->viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        // The order is that of a real double click: press, release, double click, release. Item
        // views take mouse events on their viewport, in its coordinates.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &twice);
        QMouseEvent release2(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        if (viewport)
            QApplication::sendEvent(viewport, &release2);
    } else if (verb == u"close") {
        if (modal)
            modal->close();
    } else if (verb == u"dump") {
        dump();
    } else if (verb == u"grab") {
        if (modal) {
            // The picture in memory first, put in place whole.
            QBuffer picture;
            picture.open(QIODevice::WriteOnly);
            // The file suffix picks the image format: "a.png" is saved as png.
            modal->grab().save(&picture, QFileInfo(arg).suffix().toLatin1().constData());
            try {
                ReplacingFile::Replace(arg, picture.data());
            } catch (const EFileWrite &e) {
                std::fprintf(stderr, "fyndel: the picture was not written: %s\n", e.detail().toUtf8().constData());
            }
        }
    }
}

void TestScriptPlayer::dump()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Checked first, because a message box can be open while the form is still loading.
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        trace(QStringLiteral("message\t") + box->text());
        return;
    }
    if (!m_form)
        return;
    if (m_form->isLoading()) {
        auto *wait = m_form->findChild<QWidget *>(QStringLiteral("waitPanel"));
        trace(QStringLiteral("loading\t%1\t%2").arg(m_form->windowTitle()).arg(wait && wait->isVisible()));
        return;
    }
    auto label = [this](int i) {
        auto *panel = m_form->findChild<QLabel *>(QStringLiteral("stat1Panel%1").arg(i));
        return panel ? panel->text() : QString();
    };
    auto *grid = m_form->findChild<QTableView *>(QStringLiteral("DBGEh_List"));
    auto *filter = m_form->findChild<QComboBox *>(QStringLiteral("DBEh_Where"));
    QWidget *focus = m_form->focusWidget();
    // An editable combo box may have the focus in its inner line edit; the trace names the combo
    // box either way.
    if (focus && filter && focus->parentWidget() == filter)
        focus = filter;
    // Six tab-separated fields follow the word "state"; -1 rows means that no grid was found.
    trace(QStringLiteral("state\t%1\t%2\t%3\t%4\t%5\t%6")
              .arg(m_form->windowTitle(), label(0), label(1))
              .arg(grid ? grid->model()->rowCount() : -1)
              .arg(filter ? filter->currentText() : QString(), focus ? focus->objectName() : QString()));
}

} // namespace quellix::fyndel
