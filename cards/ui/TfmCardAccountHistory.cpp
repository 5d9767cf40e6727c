/*
 * Shows the bookings of a member card's accounts in a dialog: two dependent combo boxes choose the
 * account and the counted item, and a grid lists the bookings with income, expense and balance.
 * Load() fills m_history, from which the combos and the grid are then drawn. A user's choice goes
 * through reloadDetails(), which asks the server for that account's bookings, stores them in
 * m_history and redraws the grid. Filling a combo raises the same signal as a user's choice, so
 * m_filling marks the program's own changes and keeps them from reaching the server.
 */
#include "TfmCardAccountHistory.h"
#include "core/tools/ShownDate.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A column under a band ("band|column") shows the band above its own title.
QString bandTitle(QString title) { return title.replace(QLatin1Char('|'), QLatin1Char('\n')); }

} // namespace

TfmCardAccountHistory::TfmCardAccountHistory(INeighbours &neighbours, QWidget *parent)
    : QDialog(parent), m_s(neighbours)
{
    setObjectName(QStringLiteral("fmCardAccountHistory"));
    setWindowTitle(QStringLiteral("会员卡账户变更明细"));
    m_cardNo = new QLabel(this);
    m_cardNo->setObjectName(QStringLiteral("lblCardNo"));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cbAccount"));
    m_account->setMinimumWidth(200);
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cbItem"));
    m_item->setMinimumWidth(160);
    m_showAll = new QCheckBox(QStringLiteral("显示作废或过期的套餐或账户"), this);
    m_showAll->setObjectName(QStringLiteral("chkShowAll"));
    auto *choices = new QFormLayout;
    choices->addRow(QStringLiteral("选择账户种类（或套餐）"), m_account);
    choices->addRow(QStringLiteral("选择套内计次项目"), m_item);
    auto *top = new QHBoxLayout;
    top->addWidget(m_cardNo);
    top->addLayout(choices);
    top->addWidget(m_showAll);
    top->addStretch();

    auto *box = new QGroupBox(QStringLiteral(" 账户操作历史明细"), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_grid = new QTableWidget(0, 8, box);
    m_grid->setObjectName(QStringLiteral("grdDetails"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("操作种类"), QStringLiteral("操作发生时间"),
                                       QStringLiteral("发生店铺名称"), bandTitle(QStringLiteral("账户金额(或积分、次数)|收入")),
                                       bandTitle(QStringLiteral("账户金额(或积分、次数)|支出")), bandTitle(QStringLiteral("账户金额(或积分、次数)|剩余")),
                                       QStringLiteral("相关单号")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 50);
    m_grid->setColumnWidth(2, 130);
    for (int column : {4, 5, 6})
        m_grid->setColumnWidth(column, 170);
    boxLayout->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box, 1);
    resize(980, 520);

    // clear() and the first addItem() of a refill change the current index too, so without the
    // m_filling test a refill would start this slot in the middle of its own work.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // The items depend on the account, so they are refilled before the bookings are read.
        // fillItems() mutes the item combo's slot meanwhile, which leaves one server request per
        // choice.
        fillItems();
        reloadDetails();
    });
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            reloadDetails();
    });
    // Toggling rebuilds the account list and goes back to its first entry; the earlier selection
    // is not kept.
    connect(m_showAll, &QCheckBox::toggled, this, [this] { fillAccounts(); });
}

void TfmCardAccountHistory::ShowCardAccountHistory(INeighbours &neighbours, int cardId, QWidget *parent)
{
    TfmCardAccountHistory dialog(neighbours, parent);
    dialog.Load(cardId);
    dialog.exec();
}

void TfmCardAccountHistory::Load(int cardId)
{
    // Both arguments are evaluated before m_history is touched, so a raise from either call leaves
    // the history and the widgets as they were.
    m_history.Load(m_s.AccountCateInfoSet(cardId), m_s.Today());
    m_cardNo->setText(QStringLiteral("会员卡号： ") + m_history.CardNo());
    m_showAll->setEnabled(m_history.IsPackageCard());
    // The grid is drawn here because fillAccounts() fills the combos without touching it.
    showDetails();
    fillAccounts();
}

void TfmCardAccountHistory::fillAccounts()
{
    // Refilling the choices never reloads the bookings.
    m_filling = true;
    m_account->clear();
    for (const CardAccountHistory::Entry &e : m_history.AccountEntries(m_showAll->isChecked()))
        m_account->addItem(e.text, e.value);
    m_account->setCurrentIndex(m_account->count() > 0 ? 0 : -1);
    // With one entry or none there is nothing to choose, so the combo is disabled.
    m_account->setEnabled(m_account->count() > 1);
    m_filling = false;
    fillItems();
}

void TfmCardAccountHistory::fillItems()
{
    // The earlier value is put back at the end instead of a plain false, so a call from inside a
    // larger refill would not lift that refill's guard too early.
    const bool filling = m_filling;
    m_filling = true;
    m_item->clear();
    for (const CardAccountHistory::Entry &e : m_history.ItemEntries(m_account->currentData().toInt()))
        m_item->addItem(e.text, e.value);
    m_item->setCurrentIndex(m_item->count() > 0 ? 0 : -1);
    m_item->setEnabled(m_item->count() > 1);
    m_filling = filling;
}

void TfmCardAccountHistory::reloadDetails()
{
    try {
        // The two choices are turned into the one account id the server is asked for. An empty
        // combo has no current data, so it contributes 0.
        const int accountId = m_history.DetailsAccountID(m_account->currentData().toInt(), m_item->currentData().toInt());
        const QDomDocument reply = m_s.AccountDetails(accountId);
        m_history.LoadDetails(reply.documentElement().firstChildElement(QStringLiteral("RecordSet")));
        // An exception above skips this redraw, and the grid then keeps the rows it had.
        showDetails();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfmCardAccountHistory::showDetails()
{
    MemTable &d = m_history.Details();
    m_grid->setRowCount(d.rowCount());
    // An unset amount gives an empty cell, while a zero shows as 0.00 and 12.5 as 12.50.
    const auto money = [](const QVariant &v) { return v.isValid() ? QString::number(v.toDouble(), 'f', 2) : QString(); };
    for (int r = 0; r < d.rowCount(); ++r) {
        const QDateTime at = d.valueAt(r, d.fieldIndex(QStringLiteral("dtmOPDateTime"))).toDateTime();
        // Cells are placed by position, so this order must match the header titles set in the
        // constructor.
        const QStringList cells{QString::number(r + 1),
                                d.textAt(r, d.fieldIndex(QStringLiteral("vhrDataType"))),
                                ShownDateTime(at, QStringLiteral("yyyy-MM-dd HH:mm")),
                                d.textAt(r, d.fieldIndex(QStringLiteral("vhrShopName"))),
                                money(d.valueAt(r, d.fieldIndex(QStringLiteral("decInMoney")))),
                                money(d.valueAt(r, d.fieldIndex(QStringLiteral("decOutMoney")))),
                                money(d.valueAt(r, d.fieldIndex(QStringLiteral("decBalance")))),
                                d.textAt(r, d.fieldIndex(QStringLiteral("vhrBillCode")))};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Leaves the last loaded booking selected; the test skips this for an account without
    // bookings.
    if (d.rowCount() > 0)
        m_grid->selectRow(d.rowCount() - 1);
}

} // namespace quellix
