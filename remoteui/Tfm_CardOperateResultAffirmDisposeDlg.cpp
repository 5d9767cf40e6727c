/*
 * Walks the user through a table of card operations and lets him cancel or ignore each one on the
 * server. Execute runs the dialog over the caller's table; ShowRecord redraws from the table's
 * current row after each move. Cancel and ignore both end in Dispose, which sends the record's ID,
 * waits for the answer and removes the row only on success. The table is shared with the caller,
 * so removed rows are gone there too, and the current row is the only record of position.
 */
#include "Tfm_CardOperateResultAffirmDisposeDlg.h"

#include "Tfm_RemoteCallWaitDlg.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The placeholders of both lines must match the order in which RecordText supplies its values. A
// null timesLine means the type has no counted form.
struct TypeTexts
{
    // Compared with the record's intType.
    int type;
    const char16_t *line;      // amount, bill code, server time (item first for type 13)
    const char16_t *timesLine; // the counted form, used when decTime is above 0 (or null)
    const char16_t *advice;
    const char16_t *cancelWait;
};

// What each kind of booking reads as. Types 5 and 7 concern the member (his
// credit account), every other one the card.
const TypeTexts kTypes[] = {
    {1, u"账户扣款[%s]对应单号为[%s]扣款时间为[服务器：%s]", u"账户扣次[%s]对应单号为[%s]扣次时间为[服务器：%s]",
     u"在客户端未找到对应的账单，建议撤销本次扣款重新开单", u"撤销会员卡账户扣款(或扣次)"},
    {2, u"账户存款[%s]对应单号为[%s]存款时间为[服务器：%s]", u"账户充次[%s]对应单号为[%s]充次时间为[服务器：%s]",
     u"在客户端未找到对应的存款单，建议撤销本次充值重新存款", u"撤销会员卡充值(或充次)"},
    {5, u"挂账[%s]对应单号为[%s]挂账时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的账单，建议撤销本次会员挂账重新开单", u"撤销会员挂账"},
    {7, u"挂账还款[%s]对应单号为[%s]还款时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的还款单，建议撤销本次会员还款重新操作挂账还款", u"撤销会员挂账还款"},
    {13, u"项目[%s]扣次[%s]对应单号为[%s]扣次时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的账单，建议撤销本次扣款重新开单", u"撤销计次项目扣次"},
    {15, u"卡积分冲减[%s]对应单号为[%s]冲减时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的账单，建议撤销本次积分冲减重新开单", u"撤销会员卡积分冲减"},
    {17, u"账户存款[%s]对应单号为[%s]存款时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的存款单，建议撤销本次充值重新存款", u""},
    {19, u"卡赠送账户消费[%s]对应单号为[%s]消费时间为[服务器：%s]", nullptr,
     u"在客户端未找到对应的帐单，建议撤销本次消费重新开单", u""},
};

// Returns null for a type not in the table; both callers test for that. The pointer refers to
// static data and stays valid.
const TypeTexts *typeTexts(int type)
{
    for (const TypeTexts &t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

// The records, the remote module and the wait dialog are borrowed and must outlive this dialog.
// Without a wait dialog from the caller the shared instance is used.
Tfm_CardOperateResultAffirmDisposeDlg::Tfm_CardOperateResultAffirmDisposeDlg(MemTable &records, bool mayAct,
                                                                             Tdm_RemoteSvr &remote,
                                                                             Tfm_RemoteCallWaitDlg *wait,
                                                                             QWidget *parent)
    : QDialog(parent),
      m_records(records),
      m_mayAct(mayAct),
      m_remote(remote),
      m_wait(wait ? wait : Tfm_RemoteCallWaitDlg::Instance())
{
    setObjectName(QStringLiteral("fm_CardOperateResultAffirmDisposeDlg"));
    setWindowTitle(QStringLiteral("会员卡操作服务端数据与客户端不符处理"));

    auto *note = new QLabel(QStringLiteral("说明：如果选择“暂不处理”该对话窗口将在 60 秒后再次出现，也可以\n"
                                           "设置为下次打开软件前不再出现(不推荐，有问题应该及时处理)。"),
                            this);
    note->setWordWrap(false);

    GroupBox_Info = new QGroupBox(this);
    Memo_Info = new QPlainTextEdit(GroupBox_Info);
    Memo_Info->setReadOnly(true);
    Memo_Info->setMinimumSize(520, 120);
    auto *groupLayout = new QVBoxLayout(GroupBox_Info);
    groupLayout->addWidget(Memo_Info);

    Btn_Prior = new QPushButton(QStringLiteral("上一个"), this);
    Btn_Next = new QPushButton(QStringLiteral("下一个"), this);
    Btn_Cancel = new QPushButton(QStringLiteral("撤销"), this);
    Btn_Ignore = new QPushButton(QStringLiteral("忽略"), this);
    Btn_Close = new QPushButton(QStringLiteral("暂不处理"), this);
    for (QPushButton *b : {Btn_Prior, Btn_Next, Btn_Cancel, Btn_Ignore, Btn_Close}) {
        // Qt makes buttons in a dialog auto-default; switching that off stops Enter from
        // triggering a cancel or ignore by accident.
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
    }
    CheckBox_PromptAgain = new QCheckBox(QStringLiteral("操作“暂不处理”之后本提示窗口在下次重新打开软件前不再出现"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Prior);
    buttons->addWidget(Btn_Next);
    buttons->addSpacing(24);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_Ignore);
    buttons->addStretch();
    buttons->addWidget(Btn_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(GroupBox_Info, 1);
    layout->addLayout(buttons);
    layout->addWidget(CheckBox_PromptAgain);

    setTabOrder(Memo_Info, Btn_Prior);
    setTabOrder(Btn_Prior, Btn_Next);
    setTabOrder(Btn_Next, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Ignore);
    setTabOrder(Btn_Ignore, Btn_Close);
    setTabOrder(Btn_Close, CheckBox_PromptAgain);

    // Cancel and ignore go through RunGuarded because Dispose can throw, and an exception must not
    // escape into Qt's event loop.
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { RunGuarded(&Tfm_CardOperateResultAffirmDisposeDlg::Btn_CancelClick); });
    connect(Btn_Ignore, &QPushButton::clicked, this, [this] { RunGuarded(&Tfm_CardOperateResultAffirmDisposeDlg::Btn_IgnoreClick); });
    connect(Btn_Next, &QPushButton::clicked, this, &Tfm_CardOperateResultAffirmDisposeDlg::Btn_NextClick);
    connect(Btn_Prior, &QPushButton::clicked, this, &Tfm_CardOperateResultAffirmDisposeDlg::Btn_PriorClick);
    connect(Btn_Close, &QPushButton::clicked, this, &Tfm_CardOperateResultAffirmDisposeDlg::Btn_CloseClick);

    // Starts at the first record wherever the caller left the table.
    if (m_records.isActive() && !m_records.isEmpty())
        m_records.first();
    ShowRecord();
    // The initial focus is on the button that changes nothing, so a stray key press does not
    // dispose of a record.
    Btn_Close->setFocus();
}

void Tfm_CardOperateResultAffirmDisposeDlg::Execute(MemTable &records, bool mayAct, bool &promptAgain,
                                                    Tdm_RemoteSvr &remote, Tfm_RemoteCallWaitDlg *wait,
                                                    QWidget *parent)
{
    Tfm_CardOperateResultAffirmDisposeDlg dlg(records, mayAct, remote, wait, parent);
    // The check box means "do not show again", the inverse of promptAgain: true comes in as
    // unticked, and a box ticked by the user goes back as false. It is read back however the
    // dialog was closed.
    dlg.CheckBox_PromptAgain->setChecked(!promptAgain);
    dlg.exec();
    promptAgain = !dlg.CheckBox_PromptAgain->isChecked();
}

// Builds the text from the member or card prefix, the booking line and the advice. For type 1 on
// card 1001 with decTime 3 it reads 会员卡[1001]账户扣次[3]…; with decTime 0 and decMoney 50 it reads
// 会员卡[1001]账户扣款[50]….
QString Tfm_CardOperateResultAffirmDisposeDlg::RecordText(const MemTable &records)
{
    const int type = records.asInteger(QStringLiteral("intType"));
    const QString prefix = Format(type == 5 || type == 7 ? QStringLiteral("会员[%s]") : QStringLiteral("会员卡[%s]"),
                                  {records.asString(QStringLiteral("vhrCardNo"))});
    const TypeTexts *t = typeTexts(type);
    // An unlisted type still shows whose record it is, without a booking line or advice.
    if (!t)
        return prefix;
    // Types without a counted line show decMoney even when decTime is above 0; type 13 is handled
    // apart below.
    const bool counted = t->timesLine && records.asFloat(QStringLiteral("decTime")) > 0;
    const QString bill = records.asString(QStringLiteral("vhrBillCode"));
    const QString at = records.asString(QStringLiteral("dtmTime"));
    QVariantList values;
    // Type 13's line has four placeholders, item name first, and shows decTime whatever its value.
    if (type == 13)
        values = {records.asString(QStringLiteral("vhrItemName")), records.asString(QStringLiteral("decTime")), bill, at};
    else
        values = {records.asString(counted ? QStringLiteral("decTime") : QStringLiteral("decMoney")), bill, at};
    return prefix + Format(text(counted ? t->timesLine : t->line), values) + text(t->advice);
}

QString Tfm_CardOperateResultAffirmDisposeDlg::CancelWaitContent(int type)
{
    const TypeTexts *t = typeTexts(type);
    return t ? text(t->cancelWait) : QString();
}

QString Tfm_CardOperateResultAffirmDisposeDlg::GroupCaption() const { return GroupBox_Info->title(); }
QString Tfm_CardOperateResultAffirmDisposeDlg::MemoText() const { return Memo_Info->toPlainText(); }

// Brings caption, memo and buttons in line with the table, so it must run after each change of row
// or removal.
void Tfm_CardOperateResultAffirmDisposeDlg::ShowRecord()
{
    const bool any = m_records.isActive() && !m_records.isEmpty();
    // currentRow counts from 0, so the first of three records shows as (1/3); an empty or inactive
    // table shows (0/0).
    GroupBox_Info->setTitle(Format(QStringLiteral("会员卡操作[客户端/服务端]不符记录 (%d/%d)"),
                                   {any ? m_records.currentRow() + 1 : 0, any ? m_records.rowCount() : 0}));
    Memo_Info->setPlainText(any ? RecordText(m_records) : QStringLiteral("无需要处理的记录"));
    // Previous and next stay enabled at the ends of the table, where their handlers leave the row
    // alone.
    for (QPushButton *b : {Btn_Next, Btn_Prior, Btn_Cancel, Btn_Ignore})
        b->setEnabled(any);
}

void Tfm_CardOperateResultAffirmDisposeDlg::Btn_NextClick()
{
    if (m_records.isActive() && m_records.currentRow() + 1 < m_records.rowCount())
        m_records.next();
    ShowRecord();
}

void Tfm_CardOperateResultAffirmDisposeDlg::Btn_PriorClick()
{
    if (m_records.isActive() && m_records.currentRow() > 0)
        m_records.prior();
    ShowRecord();
}

// Leaves the remaining records untouched in the caller's table.
void Tfm_CardOperateResultAffirmDisposeDlg::Btn_CloseClick() { reject(); }

void Tfm_CardOperateResultAffirmDisposeDlg::Btn_CancelClick()
{
    // The wait text is chosen from the current row before Dispose makes its checks; ShowRecord
    // keeps the button disabled while there is no row.
    Dispose(QStringLiteral("shop_cardoperateresultaffirmfeedback_cancel"),
            CancelWaitContent(m_records.asInteger(QStringLiteral("intType"))), QStringLiteral("撤销操作完成"));
}

void Tfm_CardOperateResultAffirmDisposeDlg::Btn_IgnoreClick()
{
    Dispose(QStringLiteral("shop_cardoperateresultaffirmfeedback_ignore"),
            QStringLiteral("忽略在客户端找不到对应的会员卡操作"), QStringLiteral("忽略操作完成"));
}

// Runs a button's step and shows what it throws as an error message, leaving the dialog open on
// the same record.
void Tfm_CardOperateResultAffirmDisposeDlg::RunGuarded(void (Tfm_CardOperateResultAffirmDisposeDlg::*step)())
{
    try {
        (this->*step)();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    } catch (const std::exception &e) {
        MessageService::error(QString::fromUtf8(e.what()), QString(), this);
    }
}

// Sends one verb for the current record and blocks in ShowWait until the outcome is known. The
// answer may come through the callback, as a returned document or as an exception; all three end
// in wait->Finish with the same waitNo.
void Tfm_CardOperateResultAffirmDisposeDlg::Dispose(const QString &verb, const QString &waitContent,
                                                    const QString &doneText)
{
    // Checked before anything is sent; RunGuarded shows the message.
    if (!m_mayAct)
        throw Exception(QStringLiteral("不能进行该项操作，可能是没有操作权限"));
    if (!m_records.isActive() || m_records.isEmpty())
        return;
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ID"), m_records.asString(QStringLiteral("intID")));

    Tfm_RemoteCallWaitDlg *wait = m_wait;
    // The number must exist before the call starts, since Finish can run before ShowWait is
    // reached.
    const int waitNo = wait->BeginWait();
    // The server's answer is a result document; a reply that cannot be read
    // fails with the reader's message.
    const auto finishWith = [wait, waitNo](const QString &reply) {
        try {
            QString cause;
            const bool ok = Tvx_XMLTools::CheckResult(Tvx_XMLTools::ParseXml(reply), cause);
            wait->Finish(ok, cause, waitNo);
        } catch (const Exception &e) {
            wait->Finish(false, e.message(), waitNo);
        }
    };
    try {
        const QDomDocument local = m_remote.CommonRemoteCall(
            verb, args, [wait, waitNo, finishWith](bool succeeded, const QString &errorText, const QString &reply) {
                if (succeeded)
                    finishWith(reply);
                else
                    wait->Finish(false, errorText, waitNo);
            });
        // A non-null document is an answer already in hand. It is turned back into text, without
        // added whitespace, to take the same path as a server reply.
        if (!local.isNull())
            finishWith(local.toString(-1));
    } catch (const Exception &e) {
        // A call that fails to start is finished as a failure too, so ShowWait below reports it
        // rather than waiting for a reply.
        wait->Finish(false, e.message(), waitNo);
    }

    QString error;
    const int outcome = wait->ShowWait(waitContent, error, 2, 0);
    switch (outcome) {
    case TimedWaitDialog::Succeeded:
        MessageService::information(doneText, QString(), this);
        // Removed only after the server confirmed, so a failed or interrupted record stays and can
        // be tried again.
        m_records.remove();
        // With the last record gone there is nothing left to show, so the dialog closes as
        // accepted.
        if (m_records.isEmpty()) {
            accept();
            return;
        }
        ShowRecord();
        return;
    case TimedWaitDialog::Failed:
        MessageService::error(QStringLiteral("操作失败：") + error, QString(), this);
        return;
    // Only the waiting ends here; the request is not recalled, so the server may still have
    // carried it out while the row stays in the table.
    case TimedWaitDialog::EndedByUser:
        MessageService::information(QStringLiteral("操作被人为中断"), QString(), this);
        return;
    default:
        // Reached for an outcome other than the three above; the row is kept and RunGuarded shows
        // the text.
        throw Exception(QStringLiteral("未知错误"));
    }
}

} // namespace quellix
