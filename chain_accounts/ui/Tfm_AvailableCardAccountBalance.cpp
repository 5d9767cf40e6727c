/*
 * Shows what a card still holds and lets the user move value between its money account and its
 * time items through an editable grid. The data module holds the figures and applies the rules:
 * handlers change the module first and then redraw from it. The constructor only builds widgets,
 * so Load has to run before the dialog is shown. The commands go through run, which turns an
 * Exception into a message box, while a cell edit has its own catch because it must also restore
 * the old values. m_filling mutes the change signals of the grid and the package box while code
 * fills them.
 */
#include "Tfm_AvailableCardAccountBalance.h"

#include "Tfm_AvailableCardTimeItemChange.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The order is shared with the header labels in the constructor and the cell list in showRows, so
// a new column must be added at the same place in all three. cCount is last and gives the number
// of columns.
enum BalanceColumn { cNo, cCode, cName, cChange, cTime, cMoney, cTimeLeft, cAccountLeft, cFundLeft, cChangeTime, cChangeMoney, cCount };

QString balanceMoney(double value) { return QString::number(value, 'f', 2); }

} // namespace

// The dialog keeps a reference to data, which must outlive it. Options are moved into m_o first,
// and everything below reads m_o, not the emptied parameter.
Tfm_AvailableCardAccountBalance::Tfm_AvailableCardAccountBalance(AvailableCardAccountBalance &data, Options options,
                                                                 QWidget *parent)
    : QDialog(parent), m_data(data), m_o(std::move(options))
{
    setObjectName(QStringLiteral("fmAvailableCardAccountBalance"));
    setWindowTitle(QStringLiteral("通卡账户剩余 & 计次余次调整"));
    // The default picker is the modal item dialog. It sits in a public member, so another function
    // can be put in its place after construction, and ChangeItem will call that one.
    SelectNewItem = [this](const QString &current, const QStringList &names, const QList<int> &ids) {
        return Tfm_AvailableCardTimeItemChange::SelectNewItem(current, names, ids, this);
    };
    // The lists are fetched once and serve both the box for new items and the picker in
    // ChangeItem. Without an ItemList callback they stay empty, and AddItem then has nothing to
    // add.
    if (m_o.ItemList)
        m_o.ItemList(m_itemNames, m_itemIds);

    // The object name is the link to showTotals, which finds each label by it. Renaming one side
    // alone leaves the label blank without an error.
    const auto field = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(90);
        label->setFrameShape(QFrame::StyledPanel);
        return label;
    };
    auto *money = new QGroupBox(QStringLiteral("储值账户"), this);
    auto *moneyForm = new QFormLayout(money);
    moneyForm->addRow(QStringLiteral("账户余额"), field("decMoneySurplus"));
    moneyForm->addRow(QStringLiteral("存款余额"), field("decMoneyFundSurplus"));
    moneyForm->addRow(QStringLiteral("储值账户变动参考金额"), field("decFundMoneyFromMoney"));
    moneyForm->addRow(QStringLiteral("调后余额"), field("decMoneyAfterChanged"));
    auto *card = new QGroupBox(QStringLiteral("卡总体情况"), this);
    auto *cardForm = new QFormLayout(card);
    cardForm->addRow(QStringLiteral("积分余额"), field("decCentSurplus"));
    cardForm->addRow(QStringLiteral("账户余额"), field("decTotalAccountMoney"));
    cardForm->addRow(QStringLiteral("存款余额"), field("decTotalFundSurplus"));
    if (m_o.newStyle) {
        auto *note = new QLabel(QStringLiteral("注：此处的金额是“卡金”账户和“普通项目计次”账户金额之和。"), card);
        note->setWordWrap(true);
        cardForm->addRow(note);
    }
    m_total = new QRadioButton(QStringLiteral("账户总额"), this);
    m_total->setObjectName(QStringLiteral("rbTotal"));
    m_total->setChecked(true);
    m_available = new QRadioButton(QStringLiteral("可用余额"), this);
    m_available->setObjectName(QStringLiteral("rbAvailable"));
    auto *kinds = new QVBoxLayout;
    kinds->addWidget(m_total);
    kinds->addWidget(m_available);
    kinds->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(money);
    top->addWidget(card);
    top->addLayout(kinds);

    auto *items = new QGroupBox(QStringLiteral("项目计次账户"), this);
    auto *itemsLayout = new QVBoxLayout(items);
    // These widgets exist in the new style only. Their pointers stay null otherwise, so code that
    // both styles run must test them first, as showAll does with m_packageDates.
    if (m_o.newStyle) {
        m_package = new QComboBox(items);
        m_package->setObjectName(QStringLiteral("cbPackage"));
        m_package->setMinimumWidth(220);
        m_showAllPackages = new QCheckBox(QStringLiteral("显示已作废或过期的套餐"), items);
        m_showAllPackages->setObjectName(QStringLiteral("chkShowAllPackages"));
        m_packageDates = new QLabel(items);
        m_packageDates->setObjectName(QStringLiteral("lblPackageDates"));
        auto *packages = new QHBoxLayout;
        packages->addWidget(new QLabel(QStringLiteral("选择套餐"), items));
        packages->addWidget(m_package);
        packages->addWidget(m_showAllPackages);
        packages->addWidget(m_packageDates);
        packages->addStretch();
        itemsLayout->addLayout(packages);
        // fillPackages clears and refills the box, which emits this signal as well; the flag keeps
        // those passing indexes from being selected in the module.
        connect(m_package, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                run([this] {
                    m_data.SelectPackage(m_package->currentData().toInt());
                    showAll();
                });
        });
        connect(m_showAllPackages, &QCheckBox::toggled, this, [this] { fillPackages(); });
    }
    m_grid = new QTableWidget(0, cCount, items);
    m_grid->setObjectName(QStringLiteral("grdAccount"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No. "), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("改"),
                                       QStringLiteral("次数比|次数"), QStringLiteral("次数比|金额"),
                                       QStringLiteral("账户剩余|次数"), QStringLiteral("账户剩余|账户额"),
                                       QStringLiteral("账户剩余|存款额"), QStringLiteral("次数调整|次数"),
                                       QStringLiteral("次数调整|账户额")});
    m_grid->verticalHeader()->setVisible(false);
    for (const auto &[column, width] : QList<std::pair<int, int>>{{cNo, 40}, {cCode, 60}, {cName, 150}, {cChange, 30}})
        m_grid->setColumnWidth(column, width);
    itemsLayout->addWidget(m_grid, 1);
    // cellChanged also fires when showRows puts its items in. Without the guard, each redraw would
    // be taken for typing and start another edit.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            cellEdited(row, column);
    });
    // The cells of this column serve as buttons: they are not editable, and a click opens the item
    // change for that row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == cChange)
            ChangeItem(row);
    });
    m_newItem = new QComboBox(items);
    m_newItem->setObjectName(QStringLiteral("cbNewItem"));
    m_newItem->setMinimumWidth(220);
    // Stops at the shorter list, so three names with two ids give two entries and no read past the
    // end.
    for (int i = 0; i < m_itemNames.size() && i < m_itemIds.size(); ++i)
        m_newItem->addItem(m_itemNames.at(i), m_itemIds.at(i));
    auto *add = new QPushButton(QStringLiteral("加入新计次项目"), items);
    add->setObjectName(QStringLiteral("btnAddItem"));
    m_apply = new QPushButton(QStringLiteral("计次数量调整"), items);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    auto *clear = new QPushButton(QStringLiteral("清除卡中无余次的计次项目"), items);
    clear->setObjectName(QStringLiteral("btnClear"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them while the user
    // is working in the grid.
    for (QPushButton *b : {add, m_apply, clear, close})
        b->setAutoDefault(false);
    auto *commands = new QHBoxLayout;
    commands->addWidget(m_newItem);
    commands->addWidget(add);
    commands->addWidget(m_apply);
    commands->addWidget(clear);
    commands->addStretch();
    commands->addWidget(close);
    itemsLayout->addLayout(commands);
    connect(add, &QPushButton::clicked, this, [this] { AddItem(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyTimeChange(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearEmptyItems(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(items, 1);
    if (m_o.newStyle) {
        auto *extras = new QGroupBox(QStringLiteral("卡附加金额账户"), this);
        auto *extrasLayout = new QVBoxLayout(extras);
        m_extras = new QTableWidget(0, 5, extras);
        m_extras->setObjectName(QStringLiteral("grdExtra"));
        m_extras->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("账户名称"), QStringLiteral("创建日期"),
                                             QStringLiteral("到期日期"), QStringLiteral("账户余额")});
        // showExtras creates items with their default flags, which allow editing; this setting is
        // what keeps the table read-only.
        m_extras->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_extras->verticalHeader()->setVisible(false);
        m_showDisabled = new QCheckBox(QStringLiteral("是否显示已被禁用的账户"), extras);
        m_showExpired = new QCheckBox(QStringLiteral("是否显示已过期的账户"), extras);
        auto *boxes = new QHBoxLayout;
        boxes->addWidget(m_showDisabled);
        boxes->addWidget(m_showExpired);
        boxes->addStretch();
        extrasLayout->addLayout(boxes);
        extrasLayout->addWidget(m_extras);
        layout->addWidget(extras);
        connect(m_showDisabled, &QCheckBox::toggled, this, [this] { showExtras(); });
        connect(m_showExpired, &QCheckBox::toggled, this, [this] { showExtras(); });
    }
    // One connection covers both radio buttons: as siblings they exclude each other, so choosing
    // either one toggles m_total. It is made after setChecked(true) above, so building the dialog
    // does not trigger a redraw before the card is loaded.
    connect(m_total, &QRadioButton::toggled, this, [this] { showAll(); });
    resize(1000, m_o.newStyle ? 700 : 560);
}

// The error box belongs to the caller's window, since the dialog is not on screen yet when Load
// fails.
void Tfm_AvailableCardAccountBalance::ShowAccountBalance(AvailableCardAccountBalance &data, const Options &options,
                                                         int cardId, QWidget *parent)
{
    Tfm_AvailableCardAccountBalance dialog(data, options, parent);
    try {
        dialog.Load(cardId);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), parent);
        return;
    }
    dialog.exec();
}

// The refusal is thrown and not shown, so the opener has to handle it; a load error, in contrast,
// is already shown by ShowAccountBalance. A sale type of 2, for example, throws before the card is
// loaded.
void Tfm_AvailableCardAccountBalance::ShowPackageCardBalance(AvailableCardAccountBalance &data, const Options &options,
                                                             int cardId, int saleType, QWidget *parent)
{
    if (saleType != 3)
        throw Exception(QStringLiteral("此功能只对通卡有效"));
    ShowAccountBalance(data, options, cardId, parent);
}

// An Exception from the module's Load passes to the caller. One from selecting the package inside
// fillPackages is shown by run, and loading goes on.
void Tfm_AvailableCardAccountBalance::Load(int cardId)
{
    m_data.Load(cardId);
    if (m_o.newStyle)
        fillPackages();
    showAll();
}

// Searches the whole widget tree below the dialog and gives null for an unknown name, so callers
// must test the result.
QLabel *Tfm_AvailableCardAccountBalance::Field(const QString &name) const { return findChild<QLabel *>(name); }

// An Exception ends the work at the point of the throw, so a showAll placed after the failing call
// does not run and the screen keeps its former figures. Exceptions of other types pass through.
void Tfm_AvailableCardAccountBalance::run(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

// Rebuilds the box and keeps the selected package when it is still listed. With the values 0, 12
// and 15 and package 15 selected, select becomes 3 - 1 = 2. If 15 is no longer listed, select
// stays 0 and the choice falls back to the first entry.
void Tfm_AvailableCardAccountBalance::fillPackages()
{
    m_filling = true;
    m_package->clear();
    int select = 0;
    for (const auto &e : m_data.PackageEntries(m_showAllPackages->isChecked())) {
        m_package->addItem(e.text, e.value);
        if (e.value == m_data.SelectedPackage())
            select = m_package->count() - 1;
    }
    m_package->setCurrentIndex(select);
    m_filling = false;
    // The box's own signal was muted above, so the choice is handed to the module here. This
    // matters when the selection fell back to another package. An empty box yields 0.
    run([this] {
        m_data.SelectPackage(m_package->currentData().toInt());
        showAll();
    });
}

void Tfm_AvailableCardAccountBalance::showAll()
{
    showTotals();
    showRows();
    showExtras();
    if (m_packageDates) {
        // Stays empty for package 0 or when no package matches, which clears the label of the
        // package shown before. left(10) keeps the first ten characters of the creation time, the
        // date part of a yyyy-MM-dd text. An invalid limit date leaves its caption without a
        // value.
        QString dates;
        for (const auto &p : m_data.Packages())
            if (p.id == m_data.SelectedPackage() && p.id != 0)
                dates = QStringLiteral("套餐购买日期 ") + p.createTime.left(10) + QStringLiteral("  套餐到期日期 ")
                        + (p.limitDate.isValid() ? p.limitDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        m_packageDates->setText(dates);
    }
}

// The radio button picks between a figure and its twin ending in 2. The reference amount and the
// points have no twin and read the same in both views.
void Tfm_AvailableCardAccountBalance::showTotals()
{
    const auto &t = m_data.GetTotals();
    const bool total = m_total->isChecked();
    const QList<std::pair<const char *, double>> values{
        {"decMoneySurplus", total ? t.moneySurplus : t.moneySurplus2},
        {"decMoneyFundSurplus", total ? t.moneyFundSurplus : t.moneyFundSurplus2},
        {"decFundMoneyFromMoney", t.fundMoneyFromMoney},
        {"decMoneyAfterChanged", total ? t.moneyAfterChanged : t.moneyAfterChanged2},
        {"decCentSurplus", t.centSurplus},
        {"decTotalAccountMoney", total ? t.totalAccountMoney : t.totalAccountMoney2},
        {"decTotalFundSurplus", total ? t.totalFundSurplus : t.totalFundSurplus2}};
    for (const auto &[name, value] : values)
        if (QLabel *label = Field(QLatin1String(name)))
            label->setText(balanceMoney(value));
    // The button follows the module's flag and is refreshed here only, so code that changes a row
    // must call this afterwards, as cellEdited does.
    m_apply->setEnabled(t.shouldChange);
}

// Rebuilds the cells from the module. Grid row r stands for Rows()[r], and cellEdited and
// ChangeItem use the row number as that index, so the grid must not be sorted or filtered on its
// own.
void Tfm_AvailableCardAccountBalance::showRows()
{
    m_filling = true;
    const bool total = m_total->isChecked();
    auto &rows = m_data.Rows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const auto &row = rows.at(r);
        // Follows the order of BalanceColumn. The two rate cells stay blank unless the row has a
        // rate with a count above zero: 10 for 200 shows "10" and "200.00", while a count of 0
        // shows neither.
        const QStringList cells{QString::number(row.no),
                                row.itemCode,
                                row.itemName,
                                QStringLiteral("改"),
                                row.hasTimeRate && row.time > 0 ? QString::number(row.time) : QString(),
                                row.hasTimeRate && row.time > 0 ? balanceMoney(row.money) : QString(),
                                QString::number(total ? row.timeSurplus : row.timeSurplus2),
                                balanceMoney(total ? row.accountSurplus : row.accountSurplus2),
                                balanceMoney(total ? row.fundSurplus : row.fundSurplus2),
                                QString::number(row.changeTime),
                                balanceMoney(row.changeMoney)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // The changed count may be typed by anyone, the changed money only with canEditMoney.
            // New items are editable by default, so the flag has to be taken away from the other
            // cells.
            const bool editable = c == cChangeTime || (c == cChangeMoney && m_o.canEditMoney);
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            // A tinted background tells the user that the money column is locked here.
            if (c == cChangeMoney && !m_o.canEditMoney)
                item->setBackground(palette().toolTipBase());
            m_grid->setItem(r, c, item);
        }
    }
    // A plain flag and not a counter: showRows leaves it false whatever it was before, so it must
    // not be called from inside another filling section.
    m_filling = false;
}

// The check on the table also covers the two check boxes read below, which are created together
// with it. An entry without an account shows an empty balance, so it can be told from one with
// 0.00.
void Tfm_AvailableCardAccountBalance::showExtras()
{
    if (!m_extras)
        return;
    const bool total = m_total->isChecked();
    const auto extras = m_data.ExtraAccounts(m_showDisabled->isChecked(), m_showExpired->isChecked());
    m_extras->setRowCount(int(extras.size()));
    for (int r = 0; r < extras.size(); ++r) {
        const auto &e = extras.at(r);
        const QStringList cells{e.code, e.name, e.createTime.left(10), e.lifeLimitDate.left(10),
                                e.hasAccount ? balanceMoney(total ? e.moneySurplus : e.moneySurplus2) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_extras->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

// Passes one typed figure to the module and posts the row. r refers into the module's own list
// during these calls, so the setters and PostRow must not rebuild that list.
void Tfm_AvailableCardAccountBalance::cellEdited(int row, int column)
{
    auto &r = m_data.Rows()[row];
    // Both figures are saved whichever column was edited, because the catch restores them as a
    // pair.
    const double oldTime = r.changeTime, oldMoney = r.changeMoney;
    // Text that is not a number arrives as 0: "abc" is handled like a typed 0.
    const double value = m_grid->item(row, column)->text().toDouble();
    try {
        if (column == cChangeTime)
            m_data.SetChangeTime(row, value);
        else if (column == cChangeMoney)
            m_data.SetChangeMoney(row, value);
        else
            return;
        m_data.PostRow(row);
    } catch (const Exception &e) {
        r.changeTime = oldTime;
        r.changeMoney = oldMoney;
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Runs after success and after failure: the typed text is replaced by what the module now
    // holds, and the totals and the apply button follow.
    showRows();
    showTotals();
}

// The module words the question before anything changes; if it throws there, run shows the reason
// and nothing is applied.
void Tfm_AvailableCardAccountBalance::ApplyTimeChange()
{
    run([this] {
        const QString question = m_data.ApplyQuestion(m_o.operationsAllowed);
        if (MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        // Remembered so that a failed apply can put the cursor back in the changed-count cell of
        // that row. The rethrow leaves the message to run.
        const int current = m_grid->currentRow();
        try {
            m_data.ApplyTimeChange(m_o.operationsAllowed);
        } catch (const Exception &) {
            m_grid->setCurrentCell(current, cChangeTime);
            throw;
        }
        // Redrawn before the message, so the new figures are already visible behind it.
        showAll();
        MessageService::information(QStringLiteral("项目计次账户与储值账户间的调整成功"), MessageService::hintCaption(), this);
    });
}

// Calls the module's ChangeTimeItem twice: first with id 0, where an exception ends the work
// through run, then with the id that was picked.
void Tfm_AvailableCardAccountBalance::ChangeItem(int row)
{
    run([this, row] {
        if (m_data.Rows().isEmpty())
            return;
        // The refusals come before the picker.
        m_data.ChangeTimeItem(row, 0, m_o.operationsAllowed);
        const int id = SelectNewItem(m_data.Rows().at(row).itemName, m_itemNames, m_itemIds);
        // A cancelled picker returns 0, and picking the item the row already counts changes
        // nothing; both end without a message.
        if (id <= 0 || id == m_data.Rows().at(row).itemId)
            return;
        m_data.ChangeTimeItem(row, id, m_o.operationsAllowed);
        showAll();
        MessageService::information(QStringLiteral("计次项目变更完成"), MessageService::hintCaption(), this);
    });
}

// The right is checked before the question, so a user without it is not asked to confirm something
// that would then be refused. The throw reaches the user as run's message box.
void Tfm_AvailableCardAccountBalance::ClearEmptyItems()
{
    run([this] {
        if (!m_o.operationsAllowed)
            throw Exception(QStringLiteral("不能进行操作，可能无此操作权限"));
        if (MessageService::question(AvailableCardAccountBalance::ClearQuestion(), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        m_data.ClearEmptyTimeItems(m_o.operationsAllowed);
        showAll();
        MessageService::information(QStringLiteral("清除本卡无余次计次项目操作完成"), MessageService::hintCaption(), this);
    });
}

// With no entry selected, as when the item list is empty, this does nothing. Otherwise the module
// adds the item, and the redraw brings its row into the grid.
void Tfm_AvailableCardAccountBalance::AddItem()
{
    run([this] {
        if (m_newItem->currentIndex() < 0)
            return;
        m_data.AddItem(m_newItem->currentData().toInt());
        showAll();
    });
}

} // namespace quellix
