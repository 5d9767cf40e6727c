/*
 * Polls for a card number with a timer that the constructor starts, so the first read comes once
 * the dialog's event loop runs. A failed read asks whether to try again, and Yes restarts the
 * timer after a second. A number is shown and closes the dialog as accepted, and Execute then
 * returns the box's text; closing it in another way gives an empty string.
 */
#include "TfrmVisualCardReadNO.h"

#include "core/gui/MessageService.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

TfrmVisualCardReadNO::TfrmVisualCardReadNO(Reader reader, QWidget *parent)
    : QDialog(parent), m_reader(std::move(reader))
{
    setWindowTitle(QStringLiteral("读取可视卡的卡号"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    C_CardNO = new QLineEdit(this);
    C_CardNO->setReadOnly(true);
    C_CardNO->setMinimumWidth(220);
    form->addRow(QStringLiteral("卡号:"), C_CardNO);
    layout->addLayout(form);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->showMessage(QStringLiteral("请插入会员卡..."));
    layout->addWidget(StatusBar);
    Timer = new QTimer(this);
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, &TfrmVisualCardReadNO::tick);
    Timer->start();
}

void TfrmVisualCardReadNO::tick()
{
    // The timer repeats every 100 ms, so left running it would read again during the 500 ms before
    // the dialog closes.
    Timer->stop();
    QString number;
    try {
        number = m_reader();
    } catch (const std::exception &) {
        // The printer's own text is not shown: the question says it all.
        if (MessageService::question(QStringLiteral("读卡失败,是否重新读卡."), QStringLiteral("读卡失败"),
                                     MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes)
            QTimer::singleShot(1000, Timer, [t = Timer] { t->start(); });
        else
            reject();
        return;
    }
    C_CardNO->setText(number);
    // An empty number is no failure: the timer stays stopped and the dialog stays open, without
    // another read.
    if (number.isEmpty()) {
        StatusBar->showMessage(QStringLiteral("无卡号"));
        return;
    }
    QCoreApplication::processEvents();
    // The number stays in view a moment before the dialog closes.
    QTimer::singleShot(500, this, &QDialog::accept);
}

QString TfrmVisualCardReadNO::Execute(const Reader &reader, QWidget *parent)
{
    TfrmVisualCardReadNO dialog(reader, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.C_CardNO->text() : QString();
}

} // namespace quellix
