/*
 * Runs a modal list of unsent reminder messages and sends them one by one, by category, or in
 * full. The embedded frame holds the selected category's rows in a table that the send methods
 * read, the sender delivers each message, and the queue logs what went out. Each send command that
 * passes its opening checks ends by reloading the frame and the total. The queue also holds the
 * open flag and shown count that decide whether the window may open.
 */
#include "TfrmNeedSMSSendQueue.h"

#include "TFram_SMSSendQueue.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "messaging/TDM_SMSSendQueue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kSendListCaption = QStringLiteral("提示");

QToolButton *sendListButton(QToolBar *bar, const QString &text)
{
    auto *b = new QToolButton(bar);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

} // namespace

TfrmNeedSMSSendQueue::TfrmNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent)
    : QDialog(parent), m_queue(queue), m_sender(sender)
{
    setWindowTitle(QStringLiteral("今日提醒短信发送列表"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    m_send = sendListButton(bar, QStringLiteral("发送短信"));
    m_sendCategory = sendListButton(bar, QStringLiteral("分类发送"));
    m_sendAll = sendListButton(bar, QStringLiteral("全部发送"));
    bar->addSeparator();
    m_refresh = sendListButton(bar, QStringLiteral("刷新"));
    m_close = sendListButton(bar, QStringLiteral("关闭"));
    layout->addWidget(bar);
    m_autoShow = new QCheckBox(QStringLiteral("当有短信(提醒)需要发送时,自动弹出."), this);
    layout->addWidget(m_autoShow);
    m_frame = new TFram_SMSSendQueue(queue, this);
    layout->addWidget(m_frame, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);

    connect(m_send, &QToolButton::clicked, this, &TfrmNeedSMSSendQueue::SendCurrent);
    connect(m_sendCategory, &QToolButton::clicked, this, &TfrmNeedSMSSendQueue::SendCategory);
    connect(m_sendAll, &QToolButton::clicked, this, &TfrmNeedSMSSendQueue::SendAll);
    connect(m_refresh, &QToolButton::clicked, this, &TfrmNeedSMSSendQueue::RefreshList);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Bound to clicked, which setChecked() does not emit, so loading the stored option in
    // showEvent does not write it back. The catch keeps a failed save from throwing through Qt's
    // event handling.
    connect(m_autoShow, &QCheckBox::clicked, this, [this](bool on) {
        try {
            m_queue.SetAutoShow(on);
        } catch (const Exception &e) {
            MessageService::information(e.message(), kSendListCaption, this);
        }
    });

    m_frame->Init();
}

// Clears the flag set in showEvent; until then ShowNeedSMSSendQueue refuses to open another
// window.
TfrmNeedSMSSendQueue::~TfrmNeedSMSSendQueue() { m_queue.SetListOpen(false); }

void TfrmNeedSMSSendQueue::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // A dialog can get further show events, for example when restored after being minimized. This
    // guard makes the open flag, the shown count and the first load happen once per window.
    m_shown = true;
    m_queue.SetListOpen(true);
    m_queue.CountShown();
    m_autoShow->setChecked(m_queue.AutoShowSMSSendQueue());
    m_frame->LoadSelectedList();
    writeStatus();
}

void TfrmNeedSMSSendQueue::writeStatus()
{
    m_status->setText(Format(QStringLiteral("总记录数:%d"), {m_frame->TotalUnsent()}));
}

void TfrmNeedSMSSendQueue::RefreshList()
{
    m_frame->RefreshNodeTexts();
    m_frame->LoadSelectedList();
    writeStatus();
}

void TfrmNeedSMSSendQueue::SendCurrent()
{
    MemTable &t = m_frame->dxMD_SMSSendQueue();
    if (!t.isActive() || t.isEmpty())
        return;
    const int category = t.asInteger(QStringLiteral("intCategory"));
    const QString content = t.asString(QStringLiteral("vhrContent"));
    // The sender may change this list, since the user can edit the numbers in the dialog. The log
    // therefore takes the first number left afterwards, and an emptied list logs nothing.
    QStringList numbers{t.asString(QStringLiteral("vhrSMSTel"))};
    QString result;
    if (m_sender.Send(numbers, content, result, true) && !numbers.isEmpty())
        m_queue.LogSentSMS(0, category, numbers.first(), content, m_sender.Now());
    RefreshList();
}

// Walks the table row by row, logging each message right after it is sent, so rows sent before a
// refusal stay logged. A refusal shows its reason and ends the walk. An inactive table counts as
// success, which lets SendAll go on to the next node.
bool TfrmNeedSMSSendQueue::sendListedRows()
{
    MemTable &t = m_frame->dxMD_SMSSendQueue();
    if (!t.isActive())
        return true;
    for (int row = 0; row < t.rowCount(); ++row) {
        t.moveTo(row);
        // The trimmed copy serves the blank test and is the number logged if the sender hands back
        // an empty list; the sender itself gets the stored text.
        const QString number = t.asString(QStringLiteral("vhrSMSTel")).trimmed();
        if (number.isEmpty())
            continue;
        const int category = t.asInteger(QStringLiteral("intCategory"));
        const QString content = t.asString(QStringLiteral("vhrContent"));
        QStringList numbers{t.asString(QStringLiteral("vhrSMSTel"))};
        QString result;
        if (!m_sender.Send(numbers, content, result, false)) {
            MessageService::information(result, kSendListCaption, this);
            return false;
        }
        m_queue.LogSentSMS(0, category, numbers.isEmpty() ? number : numbers.first(), content, m_sender.Now());
    }
    return true;
}

void TfrmNeedSMSSendQueue::SendCategory()
{
    if (MessageService::question(QStringLiteral("确定发送已选分类的短信吗?"), kSendListCaption, MessageService::Buttons::OkCancel,
                                 this) != MessageService::Answer::Ok)
        return;
    sendListedRows();
    RefreshList();
}

void TfrmNeedSMSSendQueue::SendAll()
{
    if (MessageService::question(QStringLiteral("确定发送所有短信吗?"), kSendListCaption, MessageService::Buttons::OkCancel,
                                 this) != MessageService::Answer::Ok)
        return;
    // sendListedRows reads whatever the frame has loaded, so each node must be selected and loaded
    // first. With three nodes and a refusal in the second, the third is not tried, but the list is
    // still refreshed.
    for (int i = 0; i < m_frame->NodeCount(); ++i) {
        m_frame->SelectNode(i);
        m_frame->LoadSelectedList();
        if (!sendListedRows())
            break;
    }
    RefreshList();
}

void TfrmNeedSMSSendQueue::ShowNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent)
{
    if (queue.ListOpen())
        return;
    TfrmNeedSMSSendQueue window(queue, sender, parent);
    window.exec();
}

void TfrmNeedSMSSendQueue::AutoShowNeedSMSSendQueue(TDM_SMSSendQueue &queue, ISender &sender, QWidget *parent)
{
    // The count rises on every first showing, so a list opened by hand also stops the automatic
    // one.
    if (queue.AutoShowSMSSendQueue() && queue.HasUnsent() && queue.ShownCount() == 0)
        ShowNeedSMSSendQueue(queue, sender, parent);
}

} // namespace quellix
