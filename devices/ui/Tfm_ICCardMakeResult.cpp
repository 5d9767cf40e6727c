/*
 * Holds the operator in a modal loop after a card is made. ShowMade clears the flag and runs exec;
 * CloseByCardOut, called from inside that loop, sets the flag and ends it. Until then closeEvent
 * and reject refuse.
 */
#include "Tfm_ICCardMakeResult.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quellix {

Tfm_ICCardMakeResult::Tfm_ICCardMakeResult(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("制卡结果"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint));
    Panel_Info = new QLabel(this);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    Panel_Info->setFont(font);
    Panel_Info->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel_Info);
    setMinimumSize(247, 52);
}

void Tfm_ICCardMakeResult::ShowMade()
{
    // The box is reused for card after card; a flag left from the last one would let Escape close
    // it.
    m_closedByCardOut = false;
    Panel_Info->setText(QStringLiteral("制卡成功，请拔卡"));
    m_showing = true;
    exec();
    m_showing = false;
}

void Tfm_ICCardMakeResult::CloseByCardOut()
{
    m_closedByCardOut = true;
    done(QDialog::Accepted);
}

void Tfm_ICCardMakeResult::closeEvent(QCloseEvent *event)
{
    if (m_closedByCardOut)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void Tfm_ICCardMakeResult::reject()
{
    // Escape does not close it: the card must come out.
    if (m_closedByCardOut)
        QDialog::reject();
}

} // namespace quellix
