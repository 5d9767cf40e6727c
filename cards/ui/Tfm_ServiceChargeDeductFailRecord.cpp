/*
 * Lists failed service charges and sends the user's decision on them to the server. Load() fills
 * the grid and m_ids side by side, so a row number in one is the index in the other; Operate()
 * relies on this to find the record and removes from both together. The local list changes after
 * the server call has returned, so a call that raises leaves the record in place for another try.
 * SetButtons() follows each change of the list and disables the operations when it is empty.
 */
#include "Tfm_ServiceChargeDeductFailRecord.h"

#include "CardTotalsGrid.h"
#include "cards/ReplyFieldText.h"
#include "core/data/MemTable.h"
#include "core/data/NamedRecordSet.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Both texts are UTF-8 bytes and must go through QString::fromUtf8 before they are shown.
struct FailOperation
{
    const char *button;
    const char *question;
};

// The position is part of the protocol: entry type - 1 belongs to the Type value sent to the
// server, so the third entry is type 3. Reordering the rows would put a question over a different
// operation.
const FailOperation kFailOperations[4] = {
    {"将此次服务费挂账给会员", "确定要将服务费挂账到会员卡的会员 ?"},
    {"忽略此次服务费", "确定忽略此次服务费的收取 ?"},
    {"下次重新扣费", "确定设置本次扣费在下次计算时重新扣费 ?"},
    {"忽略全部失败", "确定忽略全部当前所列出的服务费收费 ?"},
};

} // namespace

Tfm_ServiceChargeDeductFailRecord::Tfm_ServiceChargeDeductFailRecord(const ServiceChargeFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmServiceChargeDeductFailRecord"));
    setWindowTitle(QStringLiteral("服务费收取失败记录"));
    m_grid = CardTotalsGrid::CellGrid(this);
    m_grid->setObjectName(QStringLiteral("gridFailRecords"));
    m_grid->setColumnCount(7);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("扣服务费操作时间"), QStringLiteral("基准日期"),
                                       QStringLiteral("服务费"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
                                       QStringLiteral("失败原因")});
    auto *buttons = new QHBoxLayout;
    for (int type = 1; type <= 4; ++type) {
        auto *b = new QPushButton(QString::fromUtf8(kFailOperations[type - 1].button), this);
        b->setObjectName(QStringLiteral("btnOperate%1").arg(type));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then trigger an
        // operation.
        b->setAutoDefault(false);
        // The type is captured by value, since the loop variable is gone when the click comes.
        // Errors from Operate() are caught here because exceptions must not travel through Qt's
        // event loop.
        connect(b, &QPushButton::clicked, this, [this, type] {
            try {
                Operate(type);
            } catch (const Exception &e) {
                MessageService::error(e.message(), MessageService::hintCaption(), this);
            }
        });
        m_buttons[type - 1] = b;
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(860, 440);
    // Nothing is loaded yet, so this disables the four buttons until Load() brings records.
    SetButtons();
}

void Tfm_ServiceChargeDeductFailRecord::ShowFailRecords(const ServiceChargeFormServices &services, QWidget *parent)
{
    Tfm_ServiceChargeDeductFailRecord dialog(services, parent);
    dialog.Load();
    dialog.exec();
}

int Tfm_ServiceChargeDeductFailRecord::RecordCount() const { return int(m_ids.size()); }

void Tfm_ServiceChargeDeductFailRecord::SetButtons()
{
    for (QPushButton *b : m_buttons)
        b->setEnabled(!m_ids.isEmpty());
}

// Replaces the list with the server's current one. The old rows are dropped after the reply has
// been read, so a failed download leaves them standing. m_creditKeys is kept, so a failure that
// turns up again after a reload still has its booking key.
void Tfm_ServiceChargeDeductFailRecord::Load()
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardTypeID"), QStringLiteral("0"));
    const QDomDocument reply = m_s.CallWaiting(QStringLiteral("card_servicecharge_getfailrecords"), params,
                                               QStringLiteral("正在从服务端下载会员卡收取服务费失败的数据"));
    MemTable t;
    ReadNamedRecordSet(reply.documentElement(), QStringLiteral("FailRecords"), t);
    const auto text = [&t](const char *name) { return ReplyFieldText(t, name); };
    m_ids.clear();
    m_grid->setRowCount(0);
    for (t.first(); !t.eof(); t.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_ids.append(text("intID").toInt());
        // The first 19 characters are exactly what the pattern covers; fractions of a second
        // behind them would make the parse fail. Text that does not parse is shown as it came.
        const QDateTime time = QDateTime::fromString(text("dtmTime").left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QStringList cells{QString::number(row + 1),
                                time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : text("dtmTime"),
                                text("dtmDate").left(10),
                                QString::number(text("decMoney").toDouble(), 'f', 2),
                                text("vhrCardNo"),
                                text("vhrMemberName"),
                                text("vhrCause").left(50)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    m_grid->resizeColumnsToContents();
    // Gives types 1 to 3 a current record at once, without a click in the grid first.
    if (!m_ids.isEmpty())
        m_grid->selectRow(0);
    SetButtons();
}

void Tfm_ServiceChargeDeductFailRecord::Operate(int type)
{
    const int at = m_grid->currentRow();
    // Type 4 works on the whole list and needs no current row; the others need one that has an
    // entry in m_ids. Anything else returns without a question.
    if (type < 1 || type > 4 || m_ids.isEmpty() || (type != 4 && (at < 0 || at >= m_ids.size())))
        return;
    if (MessageService::question(QString::fromUtf8(kFailOperations[type - 1].question), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("Type"), QString::number(type));
    // Type 4 sends ID 0 in place of a record's id.
    Tvx_StrTools::SetParamValue(params, QStringLiteral("ID"), type == 4 ? QStringLiteral("0") : QString::number(m_ids.at(at)));
    if (type == 1) {
        // The charge put on the member's credit goes under a key made for
        // this failure once: done again after a lost answer, the server
        // answers what it booked under it.
        QString &bookingKey = m_creditKeys[m_ids.at(at)];
        // bookingKey refers to the entry inside the hash, so the assignment stores the key before
        // the call goes out. It then survives an exception from the call.
        if (bookingKey.isEmpty())
            bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
        Tvx_StrTools::SetParamValue(params, QStringLiteral("BookingKey"), bookingKey);
    }
    m_s.Call(QStringLiteral("card_servicecharge_failoperate"), params);
    if (type == 4) {
        m_ids.clear();
        m_grid->setRowCount(0);
    } else {
        // The same index leaves both lists, then the first column is renumbered: taking the second
        // of four rows leaves 1, 3, 4, which becomes 1, 2, 3.
        m_ids.removeAt(at);
        m_grid->removeRow(at);
        for (int row = 0; row < m_grid->rowCount(); ++row)
            m_grid->item(row, 0)->setText(QString::number(row + 1));
    }
    SetButtons();
}

} // namespace quellix
