/*
 * Shows the inbox's messages one at a time in a modal viewer. The inbox owns the current position:
 * the buttons only ask it to move, and its change signal makes the viewer redraw. Opening starts
 * at the first message, and closing removes read mail once.
 */
#include "TfrmNotifyMsg.h"

#include "messaging/TDM_Notify.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quellix {

TfrmNotifyMsg::TfrmNotifyMsg(TDM_Notify &inbox, QWidget *parent) : QDialog(parent), m_inbox(inbox)
{
    setWindowTitle(QStringLiteral("及时消息"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setMinimumSize(340, 140);
    top->addWidget(m_memo, 1);
    layout->addLayout(top);

    auto *bottom = new QHBoxLayout;
    m_info = new QLabel(QStringLiteral("消息:无"), this);
    bottom->addWidget(m_info, 1);
    m_prior = new QPushButton(QStringLiteral("上一条"), this);
    m_next = new QPushButton(QStringLiteral("下一条"), this);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    // Without auto-default, Enter triggers Close even while another button has the focus.
    for (QPushButton *b : {m_prior, m_next, m_close}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    m_close->setDefault(true);
    layout->addLayout(bottom);

    connect(m_prior, &QPushButton::clicked, this, [this] { m_inbox.MovePrior(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_inbox.MoveNext(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_inbox, &TDM_Notify::CurrentChanged, this, &TfrmNotifyMsg::refresh);
}

void TfrmNotifyMsg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_active)
        return;
    // Set before moving, so a change signal from MoveFirst already updates the counter. Later show
    // events return above and keep the user's place.
    m_active = true;
    m_inbox.MoveFirst();
    refresh();
}

void TfrmNotifyMsg::refresh()
{
    const QString text = m_inbox.CurrentMessage();
    // Rewriting identical text would reset the cursor and scroll position.
    if (m_memo->toPlainText() != text)
        m_memo->setPlainText(text);
    if (m_active)
        m_info->setText(m_inbox.GetCounterText());
}

void TfrmNotifyMsg::done(int result)
{
    // However the viewer closes, the first message read leaves the inbox.
    if (!m_closed) {
        // Both flags change before the removal: a repeated done() cannot remove a second message,
        // and a refresh triggered by the removal leaves the counter alone.
        m_closed = true;
        m_active = false;
        m_inbox.RemoveReadMessage(false);
    }
    QDialog::done(result);
}

void TfrmNotifyMsg::ShowNotifyMsg(TDM_Notify &inbox, QWidget *parent)
{
    // With no active window either, the parent is null and the viewer opens as an independent
    // window.
    TfrmNotifyMsg viewer(inbox, parent ? parent : QApplication::activeWindow());
    viewer.exec();
}

} // namespace quellix
