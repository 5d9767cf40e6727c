/*
 * Runs a piece of work on a thread of its own while the caller turns a local event loop, and
 * answers with the failure's text. Progress and the end of the work are posted to the application
 * object, so the worker itself touches no widget. The error text is written before done is set and
 * read after the join.
 */
#include "TBackupWaitDlg.h"
#include "core/tools/FailureLog.h"

#include "core/tools/Exceptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <thread>

namespace quellix {

TBackupWaitDlg::TBackupWaitDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请稍候"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
}

QString TBackupWaitDlg::text() const { return m_text->text(); }
// A range of 0 to 0 is Qt's busy display. Run resets the value but not the range, so this may be
// called before Run.
void TBackupWaitDlg::ShowBusy() { m_bar->setRange(0, 0); }
int TBackupWaitDlg::progress() const { return m_bar->value(); }

void TBackupWaitDlg::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TBackupWaitDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the window while the work goes on.
    if (event->key() == Qt::Key_Escape && m_running)
        return;
    QDialog::keyPressEvent(event);
}

QString TBackupWaitDlg::Run(const QString &text, const Work &work, int showAfterMSec)
{
    m_text->setText(text);
    m_bar->setValue(0);
    adjustSize();

    struct Shared
    {
        std::atomic<bool> done{false};
        QString error;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    QPointer<TBackupWaitDlg> self(this);
    QPointer<QEventLoop> waiting(&loop);
    m_running = true;

    std::thread worker([shared, work, self, waiting] {
        try {
            work([self](int percent) {
                // Queued, so the worker does not wait for the window; self is tested when the call
                // is delivered, as the dialog may be gone by then.
                QMetaObject::invokeMethod(
                    qApp, [self, percent] { if (self) self->m_bar->setValue(percent); }, Qt::QueuedConnection);
            });
        } catch (const Exception &e) {
            // An empty answer means success, so a failure without a text gets a fixed one.
            shared->error = e.message().isEmpty() ? QStringLiteral("备份失败") : e.message();
        } catch (const std::exception &e) {
            shared->error = QString::fromUtf8(e.what());
        } catch (...) {
            // The worker's edge: the dialog shows the text, the log keeps it.
            FailureLog::WriteCurrent(QStringLiteral("备份失败"));
            shared->error = QStringLiteral("备份失败");
        }
        shared->done = true;
        QMetaObject::invokeMethod(qApp, [waiting] { if (waiting) waiting->quit(); }, Qt::QueuedConnection);
    });

    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, this, [this, shared] {
        // The work may have ended with its quit still queued behind this timeout.
        if (!shared->done)
            show();
    });
    if (showAfterMSec >= 0)
        showTimer.start(showAfterMSec);
    // If the work ends between this test and exec, its quit is still queued and gets delivered
    // inside the loop, so the wait cannot hang on it.
    if (!shared->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    m_running = false;
    hide();
    return shared->error;
}

} // namespace quellix
