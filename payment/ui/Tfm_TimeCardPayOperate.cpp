/*
 * Settles a bill's items with the remaining counts of a count card. UseCard() loads the card's
 * items, match() sets them against the bill's payable items, and refresh() redraws both grids from
 * that data. Ticks in the grids go through TickPayable() and TickCardItem(), which change the data
 * or refuse, and then redraw. Complete() finally writes the settlement into the bill's items and
 * the pay line. The dialog works directly on the BillMultiPay it is given, so ticks and the line's
 * card id are changed there before Complete() runs.
 */
#include "Tfm_TimeCardPayOperate.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "payment/BillMultiPay.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString tick(bool on) { return on ? QStringLiteral("√") : QString(); }

// The flags leave out editing and selecting, so a click on the cell can do no more than toggle the
// box.
QTableWidgetItem *checkCell(bool on)
{
    auto *cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return cell;
}

} // namespace

Tfm_TimeCardPayOperate::Tfm_TimeCardPayOperate(int card, BillMultiPay &pay, int lineIndex, IPayCardLookUp *cards,
                                               QWidget *parent)
    : QDialog(parent), m_pay(pay), m_line(lineIndex), m_cards(cards)
{
    setWindowTitle(QStringLiteral("计次结算"));
    resize(960, 520);
    auto *layout = new QVBoxLayout(this);
    m_payableGrid = new QTableWidget(0, 8);
    m_payableGrid->setHorizontalHeaderLabels({QStringLiteral("确定结算"), QStringLiteral("服务项目/外卖项目"),
                                              QStringLiteral("数量"), QStringLiteral("次卡可支付项目|项目名"),
                                              QStringLiteral("次卡可支付项目|结算金额"),
                                              QStringLiteral("次卡可支付项目|需结次数"),
                                              QStringLiteral("是否已结"), QStringLiteral("本卡可结")});
    m_payableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_payableGrid->verticalHeader()->hide();
    // The card columns' captions are long: each column is as wide as its
    // caption, so none is cut.
    m_payableGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_payableGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_payableGrid, 1);
    m_cardGrid = new QTableWidget(0, 5);
    m_cardGrid->setHorizontalHeaderLabels({QStringLiteral("是否结算"), QStringLiteral("次卡结算项目"),
                                           QStringLiteral("结算次数"), QStringLiteral("剩余次数"),
                                           QStringLiteral("结后余次")});
    m_cardGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cardGrid->verticalHeader()->hide();
    m_cardGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_cardGrid, 1);
    auto *buttons = new QHBoxLayout;
    m_swipe = new QPushButton(QStringLiteral("刷    卡"));
    m_complete = new QPushButton(QStringLiteral("完成支付"));
    auto *cancel = new QPushButton(QStringLiteral("取消操作"));
    buttons->addWidget(m_swipe);
    buttons->addStretch();
    buttons->addWidget(m_complete);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_swipe, &QPushButton::clicked, this, &Tfm_TimeCardPayOperate::SwipeCard);
    connect(m_complete, &QPushButton::clicked, this, [this] { Complete(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_payableGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        // Ticks are handled only when they come from the user; m_refreshing screens out the
        // changes refresh() makes while filling the grid.
        if (!m_refreshing && cell->column() == 0)
            TickPayable(cell->row(), cell->checkState() == Qt::Checked);
    });
    connect(m_cardGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_refreshing && cell->column() == 0)
            TickCardItem(cell->row(), cell->checkState() == Qt::Checked);
    });

    // Starts with every unsettled item ticked and none marked as payable by the card; match()
    // narrows this down once a card is known.
    for (PayableItem &item : m_pay.payableItems()) {
        item.shouldPay = !item.payed();
        item.currCardCanPay = false;
    }
    if (card > 0)
        UseCard(card);
    refresh();
}

void Tfm_TimeCardPayOperate::fail(const QString &message) { MessageService::warning(message, MessageService::hintCaption(), this); }

// Makes the card the one that pays the line and rebuilds the card items from the service.
// TickPayable() calls it again for the same card, because match() removes items from the list and
// a new tick may need them back. Ticks set by hand in the card grid are lost in that rebuild.
void Tfm_TimeCardPayOperate::UseCard(int card)
{
    if (!m_cards)
        return;
    // Stored on the line right away, since Complete() takes the card id from there.
    m_pay.lines()[m_line].timeCardID = card;
    m_card = card;
    m_cardItems.clear();
    for (const CardTimeItem &entry : m_cards->PackageTimeItems(card)) {
        CardItem item;
        item.timeCardPayItemID = entry.timeCardPayItemID;
        item.payItem = entry.payItem;
        item.validSurplusTime = entry.validSurplusTime;
        item.accountID = entry.accountID;
        m_cardItems.append(item);
    }
    match();
    refresh();
}

// Adds up, for each card item, the counts needed by the ticked, unsettled bill items with the same
// id. If two ticked rows need 2 and 1, the item needs 3: with 5 left it is ticked for payment,
// with 2 left it is listed but not ticked.
void Tfm_TimeCardPayOperate::match()
{
    QList<PayableItem> &payable = m_pay.payableItems();
    for (PayableItem &row : payable)
        row.currCardCanPay = false;
    for (CardItem &item : m_cardItems) {
        double sum = 0;
        for (PayableItem &row : payable) {
            if (row.payItemID != item.timeCardPayItemID || row.payed())
                continue;
            if (row.shouldPay)
                sum += row.shouldPayTime;
            // Unticked rows are marked as well, so that the user can tick them again later.
            row.currCardCanPay = true;
            row.accountID = item.accountID;
        }
        if (sum > 0) {
            item.shouldPayTime = sum;
            // An item pays its whole sum or nothing; a balance that is too small is not used in
            // part.
            if (item.validSurplusTime >= sum)
                item.payed = true;
        }
    }
    // Rows this card cannot pay lose their tick, so Complete() will not find them selected.
    for (PayableItem &row : payable)
        if (!row.currCardCanPay && row.shouldPay)
            row.shouldPay = false;
    // A card item the bill does not need is not listed.
    m_cardItems.removeIf([](const CardItem &item) { return item.shouldPayTime <= 0; });
}

// Refuses a tick on a settled item or on one the card cannot pay; otherwise stores it and
// recalculates through UseCard(). When the card lists no items the second refusal is skipped, but
// match() takes the tick off again if the card does not cover the row. The return value is the
// refusal text, empty on success.
QString Tfm_TimeCardPayOperate::TickPayable(int row, bool on)
{
    PayableItem &item = m_pay.payableItems()[row];
    QString refused;
    if (on && item.payed())
        refused = QStringLiteral("该项目已经结算了");
    else if (on && !item.currCardCanPay && !m_cardItems.isEmpty())
        refused = QStringLiteral("当前卡不能用于支付该项目");
    if (refused.isEmpty()) {
        item.shouldPay = on;
        if (m_card > 0)
            UseCard(m_card);
    }
    // The box has already changed on screen, so it is redrawn from the data before the refusal is
    // shown.
    refresh();
    if (!refused.isEmpty())
        fail(refused);
    return refused;
}

QString Tfm_TimeCardPayOperate::TickCardItem(int row, bool on)
{
    CardItem &item = m_cardItems[row];
    QString refused;
    // Needing 3 with 2 left is refused; taking a tick off is not checked. The bill items keep
    // their own ticks, and Complete() passes over them while the card item is unticked.
    if (on && item.validSurplusTime < item.shouldPayTime)
        refused = QStringLiteral("该计次项目余额不足");
    else
        item.payed = on;
    refresh();
    if (!refused.isEmpty())
        fail(refused);
    return refused;
}

// Assigns the ticked, unsettled bill items of each ticked card item to the pay line and adds up
// their money for it. If nothing was assigned, it reports that, returns the text and leaves the
// dialog open.
QString Tfm_TimeCardPayOperate::Complete()
{
    PayLine &line = m_pay.lines()[m_line];
    double money = 0;
    QStringList text;
    bool assigned = false;
    for (const CardItem &item : std::as_const(m_cardItems)) {
        if (!item.payed)
            continue;
        for (PayableItem &row : m_pay.payableItems()) {
            if (row.payItemID != item.timeCardPayItemID || !row.shouldPay || row.payed())
                continue;
            row.payDetailID = line.id;
            row.cardID = line.timeCardID;
            row.cardPayItemSurplus = item.afterPaySurplusTime();
            money += row.payMoney;
            // A flag and not the sum decides whether something was settled, so an item with an
            // amount of 0 still counts.
            assigned = true;
        }
        // One "name,count" entry per card item, joined by semicolons further down, as in
        // "X,3.00;Y,0.50".
        text << QStringLiteral("%1,%2").arg(item.payItem, QString::number(item.afterPaySurplusTime(), 'f', 2));
    }
    if (!assigned) {
        const QString refused = QStringLiteral("未选择当前次卡结算计次项目为支付");
        MessageService::error(refused, QString(), this);
        return refused;
    }
    if (m_cards) {
        // If the card cannot be read, an empty record stands in: the line still gets its money,
        // with the default number and name.
        const PayCardInfo info = m_cards->CardInfo(line.timeCardID).value_or(PayCardInfo());
        line.payMoney = money;
        line.cardNo = info.cardNo;
        line.memberName = info.memberName;
        if (!text.isEmpty())
            line.afterPayTimeCardSurplus = text.join(QLatin1Char(';'));
    }
    accept();
    return QString();
}

void Tfm_TimeCardPayOperate::SwipeCard()
{
    // Kind 2 admits count cards only. No device is passed, so the number and password are entered
    // by keyboard; a cancelled dialog returns 0 and changes nothing here.
    const int card = Tfm_RefreshCard::Execute(2, m_cards, nullptr, this);
    if (card > 0)
        UseCard(card);
}

// Rebuilds both grids from the bill's items and m_cardItems, with grid rows in list order because
// the tick handlers use the row as the list index.
void Tfm_TimeCardPayOperate::refresh()
{
    m_refreshing = true;
    const QList<PayableItem> &payable = m_pay.payableItems();
    m_payableGrid->setRowCount(int(payable.size()));
    for (int row = 0; row < payable.size(); ++row) {
        const PayableItem &item = payable.at(row);
        m_payableGrid->setItem(row, 0, checkCell(item.shouldPay));
        const QStringList cells{item.itemName, QString::number(item.amount), item.payItemName,
                                QString::number(item.payMoney, 'f', 2), QString::number(item.shouldPayTime),
                                tick(item.payed()), tick(item.currCardCanPay)};
        for (int c = 0; c < cells.size(); ++c)
            m_payableGrid->setItem(row, c + 1, new QTableWidgetItem(cells.at(c)));
    }
    m_cardGrid->setRowCount(int(m_cardItems.size()));
    for (int row = 0; row < m_cardItems.size(); ++row) {
        const CardItem &item = m_cardItems.at(row);
        m_cardGrid->setItem(row, 0, checkCell(item.payed));
        const double after = item.afterPaySurplusTime();
        // The count left after payment is shown only when above 0; otherwise the cell is blank.
        const QStringList cells{item.payItem, QString::number(item.shouldPayTime),
                                QString::number(item.validSurplusTime), after > 0 ? QString::number(after) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_cardGrid->setItem(row, c + 1, new QTableWidgetItem(cells.at(c)));
    }
    // Once a card is in use no other can be swiped in this dialog, and completing needs at least
    // one listed card item.
    m_swipe->setEnabled(m_card <= 0);
    m_complete->setEnabled(!m_cardItems.isEmpty());
    m_refreshing = false;
}

bool Tfm_TimeCardPayOperate::Execute(int card, BillMultiPay &pay, int lineIndex, IPayCardLookUp *cards, QWidget *parent)
{
    Tfm_TimeCardPayOperate dialog(card, pay, lineIndex, cards, parent);
    // Complete() is the one place that accepts, so true means the bill and the line have been
    // written.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quellix
