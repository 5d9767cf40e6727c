/*
 * Shows a list of text lines, joined by line breaks, in a read-only modal window whose button ends
 * it.
 */
#include "TfrmReceiveFromSvrInfo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quellix {

TfrmReceiveFromSvrInfo::TfrmReceiveFromSvrInfo(const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("来自服务器的信息"));
    C_SvrInfo = new QPlainTextEdit(this);
    C_SvrInfo->setReadOnly(true);
    C_SvrInfo->setPlainText(lines.join(QLatin1Char('\n')));
    auto *close = new QPushButton(QStringLiteral("关  闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(C_SvrInfo, 1);
    layout->addLayout(buttons);
    resize(480, 320);
    // The size set above must be in place, since rect() is used to match the window's centre to
    // the screen's; without a primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmReceiveFromSvrInfo::Execute(const QStringList &lines, QWidget *parent)
{
    // The form lives on the stack, so Execute returns only after the user has closed it.
    TfrmReceiveFromSvrInfo form(lines, parent);
    form.exec();
}

QString TfrmReceiveFromSvrInfo::Text() const { return C_SvrInfo->toPlainText(); }

} // namespace quellix
