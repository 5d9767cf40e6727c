/*
 * Lists member cards with their service charge dates, filtered by card type and charge status, and
 * changes the base date of one card or of a group sharing a date. Load reads everything into
 * m_rows; ApplyFilter puts the indexes of matching rows into m_shown and draws the grid from them.
 * A grid row therefore leads through m_shown to m_rows, and the three must stay in step.
 * ChangeBaseDate sends the change to the server first and then repeats it in m_rows, without
 * reading the list again. Load has to run before the list can show any cards.
 */
#include "Tfm_MemberCardServiceChargeBaseDate.h"

#include "CardTotalsGrid.h"
#include "cards/ReplyFieldText.h"
#include "Tfm_ChangeServiceChargeBaseDate.h"

#include "core/data/MemTable.h"
#include "core/data/NamedRecordSet.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The third entry of the status box, "已扣费失败": index 2 plus 1.
constexpr int kFailedStatus = 3;

// Takes the date part of a longer text, so "2024-05-01 08:00:00" gives 2024-05-01. Empty or
// unreadable text gives an invalid QDate, which stands for "no date" in this dialog.
QDate baseDateOf(const QString &text) { return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")); }
// An invalid date becomes an empty text, for a blank cell as well as for a blank request
// parameter.
QString baseDateText(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

} // namespace

QString Tfm_MemberCardServiceChargeBaseDate::CycleText(int cycle)
{
    switch (cycle) {
    case 1: return QStringLiteral("每月收取");
    case 2: return QStringLiteral("每季收取");
    case 3: return QStringLiteral("每年收取");
    // An unknown cycle, including the 0 that Load gets from an empty field, leaves the cell blank.
    default: return QString();
    }
}

Tfm_MemberCardServiceChargeBaseDate::Tfm_MemberCardServiceChargeBaseDate(const ServiceChargeFormServices &services,
                                                                         QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmMemberCardServiceChargeBaseDate"));
    setWindowTitle(QStringLiteral("会员卡收取服务费的基准日期"));
    m_cardType = new QComboBox(this);
    m_cardType->setObjectName(QStringLiteral("cbCardType"));
    m_cardType->setMinimumWidth(160);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("cbStatus"));
    // The order carries meaning: the index plus 1 is compared with a row's status and sent to the
    // server, so entries must not be moved or inserted without changing those codes.
    m_status->addItems({QStringLiteral("当前可扣费"), QStringLiteral("未到扣费日期"), QStringLiteral("已扣费失败"),
                        QStringLiteral("无扣费基准日期")});
    m_change = new QPushButton(QStringLiteral("更改基准日期"), this);
    m_change->setObjectName(QStringLiteral("btnChange"));
    // A push button in a QDialog is otherwise an auto-default one, and Enter could then start a
    // date change.
    m_change->setAutoDefault(false);
    m_grid = CardTotalsGrid::CellGrid(this);
    m_grid->setObjectName(QStringLiteral("gridCards"));
    // Eight columns in the same order as the cells list in ApplyFilter.
    m_grid->setColumnCount(8);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("卡类型"),
                                       QStringLiteral("收费基准日"), QStringLiteral("上个收费日"),
                                       QStringLiteral("收服务费\n周期"), QStringLiteral("收服务费\n金额"),
                                       QStringLiteral("收费失败原因")});
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("卡类型"), this));
    top->addWidget(m_cardType);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("收费状态过滤"), this));
    top->addWidget(m_status);
    top->addStretch(1);
    top->addWidget(m_change);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_count);
    resize(860, 480);

    connect(m_cardType, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    // ChangeBaseDate lets an Exception pass, so it is caught here, at the edge of the signal
    // handler, and shown.
    connect(m_change, &QPushButton::clicked, this, [this] {
        try {
            ChangeBaseDate();
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    // The question for the new date is a replaceable callable; by default it opens the date dialog
    // with this window as parent. It returns the date and sets sameForAll.
    AskNewDate = [this](const QDate &current, bool &sameForAll) {
        return Tfm_ChangeServiceChargeBaseDate::AskNewBaseDate(current, sameForAll, this);
    };
}

bool Tfm_MemberCardServiceChargeBaseDate::ShowBaseDates(const ServiceChargeFormServices &services, QWidget *parent)
{
    Tfm_MemberCardServiceChargeBaseDate dialog(services, parent);
    // Loading comes before exec, so an Exception from it reaches the caller without the dialog
    // having been shown.
    dialog.Load();
    dialog.exec();
    return dialog.Changed();
}

void Tfm_MemberCardServiceChargeBaseDate::Load()
{
    const QDomDocument reply = m_s.CallWaiting(QStringLiteral("card_servicecharge_getcardbasedateinfoset"), QString(),
                                               QStringLiteral("从服务端提取和下载会员卡收服务费的信息"));
    const QDomElement root = reply.documentElement();
    MemTable t;
    ReadNamedRecordSet(root, QStringLiteral("CardTypeSet"), t);
    // The blockers last to the end of the method. Without them, filling and resetting the boxes
    // would run ApplyFilter on a partly loaded list; the call at the end does it once.
    const QSignalBlocker blockType(m_cardType);
    const QSignalBlocker blockStatus(m_status);
    m_cardType->clear();
    // Id 0 is the entry that switches the type filter off in ApplyFilter.
    m_cardType->addItem(QStringLiteral("全部"), 0);
    for (t.first(); !t.eof(); t.next())
        m_cardType->addItem(QStringLiteral("%1:%2").arg(t.asString(QStringLiteral("vhrCode")), t.asString(QStringLiteral("vhrName"))),
                            t.asInteger(QStringLiteral("intID")));
    // Reuses t, so the card types must have been copied into the box by now.
    ReadNamedRecordSet(root, QStringLiteral("CardInfoSet"), t);
    m_rows.clear();
    const auto text = [&t](const char *name) { return ReplyFieldText(t, name); };
    for (t.first(); !t.eof(); t.next()) {
        Row r;
        // Conversions yield 0 for empty or unreadable text, so an incomplete record is still
        // listed rather than stopping the load.
        r.cardId = text("intCardID").toInt();
        r.cardNo = text("vhrCardNo");
        r.memberName = text("vhrMemberName");
        r.cardTypeName = text("vhrCardTypeName");
        r.cardTypeId = text("intCardTypeID").toInt();
        r.cycle = text("intServiceChargeCycle").toInt();
        r.price = text("decServiceChargePrice").toDouble();
        r.next = baseDateOf(text("dtmNextServiceChargeDate"));
        r.prior = baseDateOf(text("dtmPriorServiceChargeDate"));
        r.failCause = text("vhrFailCause").left(255);
        r.status = text("intStatus").toInt();
        m_rows.append(r);
    }
    // Each load starts from "全部" and the first status, whatever was chosen before.
    m_cardType->setCurrentIndex(0);
    m_status->setCurrentIndex(0);
    ApplyFilter();
}

// Returns copies in grid order; changing them does not touch m_rows.
QList<Tfm_MemberCardServiceChargeBaseDate::Row> Tfm_MemberCardServiceChargeBaseDate::ShownRows() const
{
    QList<Row> out;
    for (int i : m_shown)
        out.append(m_rows.at(i));
    return out;
}

void Tfm_MemberCardServiceChargeBaseDate::ApplyFilter(int keepCardId)
{
    // Index 0 means status 1, index 1 means status 2 and so on. There is no entry for every
    // status, so a row whose status is outside 1 to 4 is never shown.
    const int status = m_status->currentIndex() + 1;
    const int type = m_cardType->currentData().toInt();
    // Indexes rather than copies are kept, so ChangeBaseDate can write back to the row in m_rows.
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows.at(i);
        if (r.status == status && (type == 0 || r.cardTypeId == type))
            m_shown.append(i);
    }
    m_grid->setRowCount(int(m_shown.size()));
    // If the card to keep is not in the filtered list, the first row is selected.
    int current = 0;
    for (int row = 0; row < m_shown.size(); ++row) {
        const Row &r = m_rows.at(m_shown.at(row));
        if (r.cardId == keepCardId)
            current = row;
        const QStringList cells{r.cardNo,
                                r.memberName,
                                r.cardTypeName,
                                baseDateText(r.next),
                                baseDateText(r.prior),
                                CycleText(r.cycle),
                                QString::number(r.price, 'f', 2),
                                r.failCause};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    // Sets the current row, which ChangeBaseDate works on; with an empty list there is none and
    // the button below is disabled.
    if (!m_shown.isEmpty())
        m_grid->selectRow(current);
    m_change->setEnabled(!m_shown.isEmpty());
    m_count->setText(QStringLiteral("会员卡数：%1").arg(m_shown.size()));
}

void Tfm_MemberCardServiceChargeBaseDate::ChangeBaseDate()
{
    // A position in the grid, not in m_rows: with m_shown holding 2, 5 and 7, row 1 means
    // m_rows[5].
    const int at = m_grid->currentRow();
    if (at < 0 || at >= m_shown.size())
        return;
    const int status = m_status->currentIndex() + 1;
    // Refused before the user is asked for a date, as failed charges have to be dealt with in
    // another way first.
    if (status == kFailedStatus) {
        MessageService::warning(QStringLiteral("扣费失败的会员卡不能直接修改扣费基准日期，需要对对失败进行处理"),
                                MessageService::hintCaption(), this);
        return;
    }
    // Must be a copy. The loop at the end overwrites next in m_rows while comparing with row.next;
    // through a reference, the old date would be lost once this card's own row was updated, and
    // later rows sharing it would no longer match.
    const Row row = m_rows.at(m_shown.at(at));
    bool sameForAll = false;
    const QDate newDate = AskNewDate(row.next, sameForAll);
    // An unchanged date means nothing to do. Two invalid dates also compare equal, so a card
    // without a base date stays as it is if no date is given.
    if (newDate == row.next)
        return;
    QString params;
    if (sameForAll) {
        if (MessageService::question(QStringLiteral("确定成批修改会员卡的扣服务费基准日期吗 ?"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        // CardID 0 names no single card; the old date and the status describe the group instead.
        // RefDate is empty when the chosen card has no base date.
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QStringLiteral("0"));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("RefDate"), baseDateText(row.next));
        Tvx_StrTools::SetParamValue(params, QStringLiteral("Status"), QString::number(status));
    } else {
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(row.cardId));
    }
    Tvx_StrTools::SetParamValue(params, QStringLiteral("BaseDate"), baseDateText(newDate));
    // Comes before the local update: if it throws, m_rows and m_changed keep their state and the
    // grid still shows the old dates.
    m_s.Call(QStringLiteral("card_servicecharge_changebasedate"), params);
    // Each row keeps its status in this view until the list is read again.
    for (int i : std::as_const(m_shown)) {
        Row &r = m_rows[i];
        if (sameForAll ? r.next == row.next : r.cardId == row.cardId)
            r.next = newDate;
    }
    m_changed = true;
    // Redraws with the same filter. As the status is unchanged, the edited card is still listed
    // and stays selected.
    ApplyFilter(row.cardId);
}

} // namespace quellix
