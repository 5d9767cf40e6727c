/*
 * Collects the digits of a hand card from the keyboard and returns them as text. In reader mode a
 * restarted timer closes the dialog after the last digit; in manual mode Enter does.
 */
#include "Tfm_RefreshHandCard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace quellix {

Tfm_RefreshHandCard::Tfm_RefreshHandCard(bool manualMode, QWidget *parent) : QDialog(parent), m_manual(manualMode)
{
    setWindowTitle(QStringLiteral("刷手牌"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("手 牌 号")));
    m_number = new QLineEdit;
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::NoFocus);
    m_number->setMinimumWidth(200);
    layout->addWidget(m_number);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(ReaderPauseMSec);
    // The timer is restarted by each digit, so it fires 300 ms after the last one and not after
    // the first.
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

QString Tfm_RefreshHandCard::Number() const { return m_number->text(); }

void Tfm_RefreshHandCard::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Escape) {
        // A pending timeout must not accept a cancelled entry. The text is cleared as well,
        // because Execute() returns it without looking at the dialog result.
        m_timer->stop();
        m_number->clear();
        reject();
    } else if (event->key() == Qt::Key_Backspace) {
        m_number->backspace();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_manual)
            accept();
    } else if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        m_number->setText(m_number->text() + text);
        // A reader types its digits in one burst: a pause ends the number.
        if (!m_manual)
            m_timer->start();
    }
}

void Tfm_RefreshHandCard::Execute(bool manualMode, QString &number, QWidget *parent)
{
    Tfm_RefreshHandCard dialog(manualMode, parent);
    dialog.exec();
    number = dialog.Number();
}

} // namespace quellix
