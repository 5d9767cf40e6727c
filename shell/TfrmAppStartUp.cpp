/*
 * Keeps a start-up window visible and current while the caller's work occupies the GUI thread.
 * ShowNow centres and paints it, and StartupStep then updates the label and the bar. Both repaint
 * and turn the event loop themselves, so the window does not wait for the caller to return to one.
 */
#include "TfrmAppStartUp.h"

#include "BrandTitle.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace quellix {

TfrmAppStartUp::TfrmAppStartUp(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("开始启动"));
    setFixedSize(440, 170);
    auto *title = makeBrandTitle(this);
    m_label = new QLabel(QStringLiteral("系统正在启动，请稍候......"), this);
    m_label->setStyleSheet(QStringLiteral("color: #f0f4ff;"));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
}

void TfrmAppStartUp::StartupStep(const QString &step, int done, int total)
{
    // A total of zero or less means there is nothing to count: the bare text stands alone and the
    // bar is hidden. Step 3 of 10 adds （3/10） to the text and fills the bar to 30 percent.
    const bool counted = total > 0;
    m_label->setText(counted ? QStringLiteral("%1（%2/%3）").arg(step).arg(done).arg(total) : step);
    m_bar->setVisible(counted);
    if (counted) {
        m_bar->setRange(0, total);
        m_bar->setValue(done);
    }
    // Many quick steps in a row are painted now and then, not each.
    if (m_lastPaint.isValid() && m_lastPaint.elapsed() < 40 && done != total)
        return;
    // Restarted only when painting, so the 40 ms run from the last painted step. The very first
    // step finds the timer invalid and is painted.
    m_lastPaint.start();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmAppStartUp::ShowNow()
{
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
    QApplication::processEvents();
}

void TfrmAppStartUp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x2f, 0x5f, 0xb3));
    g.setColorAt(1, QColor(0x5b, 0x8d, 0xd8));
    p.fillRect(rect(), g);
}

} // namespace quellix
