#include "WaitDialogBase.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace quellix {
namespace {

// A single border, a caption and no system buttons.
constexpr Qt::WindowFlags kShownFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags kHiddenFlags = Qt::Dialog | Qt::FramelessWindowHint;

} // namespace

WaitDialogBase::WaitDialogBase(QWidget *parent) : QDialog(parent, kShownFlags)
{
    setWindowModality(Qt::ApplicationModal);
}

void WaitDialogBase::centre()
{
    QRect area;
    if (const QWidget *p = parentWidget())
        area = p->window()->frameGeometry();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void WaitDialogBase::enterHiddenPhase()
{
    m_revealed = false;
    if (m_panel)
        m_panel->hide();
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(kHiddenFlags);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(1, 1);
    resize(1, 1);
    centre();
    if (m_loop)
        show();
}

void WaitDialogBase::reveal()
{
    if (m_revealed)
        return;
    m_revealed = true;
    // The translucent phase also switched the system background off.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    // New window flags re-create the window hidden; the modal loop is ours,
    // so it goes on and the dialog is shown again with its border.
    setWindowFlags(kShownFlags);
    setWindowModality(Qt::ApplicationModal);
    if (m_panel)
        m_panel->show();
    setMinimumSize(0, 0);
    adjustSize();
    centre();
    if (m_loop)
        show();
}

void WaitDialogBase::runModal()
{
    QEventLoop loop;
    m_loop = &loop;
    m_endRequested = false;
    if (m_revealed) {
        adjustSize();
        centre();
    }
    show();
    if (!m_endRequested)
        loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    hide();
}

void WaitDialogBase::endModal()
{
    m_endRequested = true;
    if (m_loop)
        m_loop->quit();
}

void WaitDialogBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WaitDialogBase::closeEvent(QCloseEvent *event)
{
    // Only the dialog's own outcome ends a wait.
    event->ignore();
}

void WaitDialogBase::reject()
{
}

} // namespace quellix
