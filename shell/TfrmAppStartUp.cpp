#include "TfrmAppStartUp.h"

#include "BrandTitle.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace quellix {

TfrmAppStartUp::TfrmAppStartUp(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("开始启动"));
    setFixedSize(440, 170);
    auto *title = makeBrandTitle(this);
    auto *label = new QLabel(QStringLiteral("系统正在启动，请稍候......"), this);
    label->setStyleSheet(QStringLiteral("color: #f0f4ff;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(label);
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
