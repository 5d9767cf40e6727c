/*
 * Searches bills and shows them in a read-only grid with two sums below it. Each find command
 * builds a fresh m_filter and calls Reload, which has m_list fill m_rows, titles the fields, hands
 * the table to the model again, picks a delegate per column and sums the rows. Refind repeats the
 * filter that was kept, and HasChanges counts with that same filter to tell whether the rows on
 * screen are out of date. Init only presets the search fields; rows come with a search. Opening a
 * bill and storing the hand-tag option are left to the two hooks.
 */
#include "sale/ui/TFram_SaleBillList.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The grid's titles by column; intID is kept but hidden.
const QList<QPair<QString, QString>> &columnTitles()
{
    // Reload matches these by field name, so their order here does not decide the order of the
    // columns. A field without an entry keeps the label it already has.
    static const QList<QPair<QString, QString>> titles{
        {QStringLiteral("vhrBillCode"), QStringLiteral("单据号")},
        {QStringLiteral("vhrBuyerCode"), QStringLiteral("顾客编码")},
        {QStringLiteral("vhrBuyerName"), QStringLiteral("顾客")},
        {QStringLiteral("vhrRotateCardsCode"), QStringLiteral("轮牌号")},
        {QStringLiteral("vhrAddCode"), QStringLiteral("附加号")},
        {QStringLiteral("vhrBuyerCardCode"), QStringLiteral("会员卡号")},
        {QStringLiteral("intBuyerType"), QStringLiteral("顾客类型")},
        {QStringLiteral("decSaleTotal"), QStringLiteral("消费合计")},
        {QStringLiteral("decDiscountTotal"), QStringLiteral("折后合计")},
        {QStringLiteral("decPreferentialMoney"), QStringLiteral("优惠金额")},
        {QStringLiteral("decAccountReceivable"), QStringLiteral("应收")},
        {QStringLiteral("vhrRemark"), QStringLiteral("说明")},
        {QStringLiteral("vhrFillMan"), QStringLiteral("制单人")},
        {QStringLiteral("dtmFillDate"), QStringLiteral("制单时间")},
        {QStringLiteral("dtmCreateTime"), QStringLiteral("开单时间")},
        {QStringLiteral("vhrAccountMan"), QStringLiteral("结算人")},
        {QStringLiteral("dtmAccountTime"), QStringLiteral("结算时间")},
    };
    return titles;
}

// The guest kind is shown by its name.
class BuyerTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the text changes; the cell's value stays the number. 3 reads as 会员, a kind outside 1 to
    // 4, such as 7, is shown as the number itself, and a null, which toInt turns into 0, ends in
    // the default branch and stays blank.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        switch (value.toInt()) {
        case 1: return QStringLiteral("散客女");
        case 2: return QStringLiteral("散客男");
        case 3: return QStringLiteral("会员");
        case 4: return QStringLiteral("无卡顾客");
        default: return value.isNull() ? QString() : QStyledItemDelegate::displayText(value, locale);
        }
    }
};

// Money shown with two decimals.
class MoneyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A null stays blank while a stored zero reads as 0.00, so the two can be told apart. The
    // locale is ignored: 1234.5 reads as 1234.50, without grouping.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 2);
    }
};

} // namespace

// Builds the search fields, the grid and the labels first and connects them afterwards, so the
// presets made on the way run no handler. The model gets a pointer to m_rows, which stays the same
// object for the life of the widget; later loads refill it in place.
TFram_SaleBillList::TFram_SaleBillList(SaleBillList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    auto *layout = new QVBoxLayout(this);
    // Two columns: the list shares a 1024-wide screen with the bill, so its
    // search fields stack instead of running past the column's edge.
    auto *search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("从"), this), 0, 0);
    m_from = new QDateEdit(this);
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    search->addWidget(m_from, 0, 1);
    search->addWidget(new QLabel(QStringLiteral("到"), this), 1, 0);
    m_to = new QDateEdit(this);
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    search->addWidget(m_to, 1, 1);
    m_byState = new QCheckBox(QStringLiteral("结算"), this);
    m_byState->setChecked(true);
    search->addWidget(m_byState, 2, 0);
    m_state = new QComboBox(this);
    // The order is part of the search: FindClick casts the index of the entry to
    // SaleBillList::State, so an entry moved or inserted here changes which bills are found unless
    // the enum moves with it.
    m_state->addItems({QStringLiteral("未结算"), QStringLiteral("已结算"), QStringLiteral("全部")});
    search->addWidget(m_state, 2, 1);
    m_voided = new QCheckBox(QStringLiteral("作废"), this);
    search->addWidget(m_voided, 3, 0);
    auto *find = new QPushButton(QStringLiteral("开始查找"), this);
    find->setObjectName(QStringLiteral("btnFind"));
    search->addWidget(find, 3, 1);
    search->addWidget(new QLabel(QStringLiteral("附加号"), this), 4, 0);
    m_addCode = new QLineEdit(this);
    search->addWidget(m_addCode, 4, 1);
    auto *findAdd = new QPushButton(QStringLiteral("查找附加号"), this);
    findAdd->setObjectName(QStringLiteral("btnFindAddCode"));
    search->addWidget(findAdd, 5, 1);
    // The hand tag's button goes under its field, as the add code's does,
    // so the column stays as narrow as the rest of the search.
    m_handTagPanel = new QWidget(this);
    // Label, field and button sit in one panel so that showHandTags can hide all three with a
    // single call.
    auto *tagLayout = new QGridLayout(m_handTagPanel);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->addWidget(new QLabel(QStringLiteral("轮牌号"), m_handTagPanel), 0, 0);
    m_handTag = new QLineEdit(m_handTagPanel);
    tagLayout->addWidget(m_handTag, 0, 1);
    auto *findTag = new QPushButton(QStringLiteral("查找轮牌号"), m_handTagPanel);
    findTag->setObjectName(QStringLiteral("btnFindHandTag"));
    tagLayout->addWidget(findTag, 1, 1);
    search->addWidget(m_handTagPanel, 6, 0, 1, 2);
    // The option's long caption wraps beside its box.
    m_handTagOption = new QCheckBox(this);
    // The box has no text of its own, so a screen reader gets the caption from here.
    m_handTagOption->setAccessibleName(QStringLiteral("是否在列表里显示和搜索轮牌号码"));
    auto *optionCaption = new QLabel(QStringLiteral("是否在列表里显示和搜索轮牌号码"), this);
    optionCaption->setWordWrap(true);
    optionCaption->setBuddy(m_handTagOption);
    search->addWidget(m_handTagOption, 7, 0, Qt::AlignTop);
    search->addWidget(optionCaption, 7, 1);
    layout->addLayout(search);

    m_grid = new QTableView(this);
    m_model = new MemTableModel(&m_rows, m_grid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setSortingEnabled(true);
    // The view does not take ownership of a column delegate, so both have the grid as parent. They
    // are made once and handed to whichever columns need them in Reload.
    m_typeDelegate = new BuyerTypeDelegate(m_grid);
    m_moneyDelegate = new MoneyDelegate(m_grid);
    layout->addWidget(m_grid, 1);
    // The totals and the status wrap rather than widen the column.
    m_totals = new QLabel(this);
    m_totals->setWordWrap(true);
    layout->addWidget(m_totals);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(find, &QPushButton::clicked, this, &TFram_SaleBillList::FindClick);
    connect(findAdd, &QPushButton::clicked, this, &TFram_SaleBillList::FindAddCodeClick);
    connect(m_addCode, &QLineEdit::returnPressed, this, &TFram_SaleBillList::FindAddCodeClick);
    connect(findTag, &QPushButton::clicked, this, &TFram_SaleBillList::FindHandTagClick);
    connect(m_handTag, &QLineEdit::returnPressed, this, &TFram_SaleBillList::FindHandTagClick);
    // Voided bills are found whatever their settlement.
    connect(m_voided, &QCheckBox::toggled, this, [this](bool on) {
        // Acts only on being ticked. Ticking 作废 unticks 结算, whose handler then gets false and does
        // nothing, so the two cannot call each other in a circle. Both may be off together, but
        // not both on.
        if (on)
            m_byState->setChecked(false);
    });
    connect(m_byState, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_voided->setChecked(false);
    });
    connect(m_handTagOption, &QCheckBox::toggled, this, [this](bool on) {
        // The panel and the column follow at once, without a new search; the hook is called only
        // where one is set.
        showHandTags(on);
        if (OnHandTagOptionChanged)
            OnHandTagOptionChanged(on);
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &) {
        // The click has already made its row the current one, so the id is read from there. An id
        // of 0 means there is no bill to open.
        const int id = GetSelectedBillID();
        if (id > 0 && OnOpenBill)
            OnOpenBill(id);
    });
    // Hidden until Init or the check box says otherwise. This needs the model, which showHandTags
    // asks for the column, so it comes after the grid is built.
    showHandTags(false);
}

// Presets the search fields but does not search. Ticking 结算 also clears 作废 through its handler, so
// the preset is always unvoided bills of the one business day.
void TFram_SaleBillList::Init(const QDateTime &businessTime, bool handTagsShown)
{
    m_from->setDate(businessTime.date());
    m_to->setDate(businessTime.date());
    m_byState->setChecked(true);
    m_state->setCurrentIndex(0);
    // The option comes from the caller here, so the signal is blocked: otherwise the hook would
    // hand it straight back as if the cashier had switched it. The handler being skipped,
    // showHandTags has to be called directly.
    const QSignalBlocker blocker(m_handTagOption);
    m_handTagOption->setChecked(handTagsShown);
    showHandTags(handTagsShown);
}

void TFram_SaleBillList::showHandTags(bool shown)
{
    m_handTagPanel->setVisible(shown);
    // Looked up by name because the position depends on what was loaded. Without such a column
    // only the panel changes, and Reload calls this again once the rows are in.
    const int column = m_model->columnOfField(QStringLiteral("vhrRotateCardsCode"));
    if (column >= 0)
        m_grid->setColumnHidden(column, !shown);
}

void TFram_SaleBillList::FindClick()
{
    // A fresh filter, so that no text from an earlier search by number stays in it.
    m_filter = SaleBillList::Filter();
    m_filter.kind = SaleBillList::Filter::DateState;
    m_filter.from = m_from->date();
    m_filter.to = m_to->date();
    m_filter.byState = m_byState->isChecked();
    // Entry 0 is 未结算, 1 is 已结算 and 2 is 全部. The state is filled in even when 结算 is not ticked;
    // byState goes beside it to tell the two cases apart.
    m_filter.state = SaleBillList::State(m_state->currentIndex());
    m_filter.voided = m_voided->isChecked();
    Reload();
}

void TFram_SaleBillList::FindAddCodeClick()
{
    const QString text = m_addCode->text().trimmed();
    // Spaces alone count as empty. The method returns before m_filter is touched, so Refind and
    // HasChanges still work with the last search that really ran.
    if (text.isEmpty()) {
        MessageService::information(QStringLiteral("请输入附加号"), QStringLiteral("提示"), this);
        m_addCode->setFocus();
        return;
    }
    m_filter = SaleBillList::Filter();
    m_filter.kind = SaleBillList::Filter::AddCode;
    m_filter.text = text;
    Reload();
}

void TFram_SaleBillList::FindHandTagClick()
{
    const QString text = m_handTag->text().trimmed();
    if (text.isEmpty()) {
        MessageService::information(QStringLiteral("请输入轮牌号"), QStringLiteral("提示"), this);
        m_handTag->setFocus();
        return;
    }
    // The dates and the state on screen are not copied into this filter; it carries the kind and
    // the tag only.
    m_filter = SaleBillList::Filter();
    m_filter.kind = SaleBillList::Filter::RotateCard;
    m_filter.text = text;
    Reload();
}

void TFram_SaleBillList::Refind() { Reload(); }

void TFram_SaleBillList::Reload()
{
    // A new text would normally be painted when control returns to the event loop, which does not
    // happen before the load is over, so repaint draws it at once.
    m_status->setText(QStringLiteral("正在提取数..."));
    m_status->repaint();
    m_list.Load(m_filter, m_rows);
    // The titles go onto the fields after the load and before the model takes the table, so the
    // headers are built with them.
    for (int i = 0; i < m_rows.fieldCount(); ++i)
        for (const auto &[field, title] : columnTitles())
            if (m_rows.field(i).name == field)
                m_rows.fieldDef(i).displayLabel = title;
    // It is the same table as before, but Load filled it without going through the model, so it is
    // handed over again.
    m_model->setTable(&m_rows);
    // Delegates belong to column positions, not to fields. Every column is set on each load, and
    // the nullptr matters: it takes off a delegate that an earlier set of columns left at that
    // position.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_rows.field(c).name;
        if (field == QLatin1String("intBuyerType"))
            m_grid->setItemDelegateForColumn(c, m_typeDelegate);
        else if (field.startsWith(QLatin1String("dec")))
            m_grid->setItemDelegateForColumn(c, m_moneyDelegate);
        else
            m_grid->setItemDelegateForColumn(c, nullptr);
    }
    m_grid->setColumnHidden(m_model->columnOfField(QStringLiteral("intID")), true);
    // The columns may have changed with the load, so the hand-tag column is hidden or shown again
    // as the option stands.
    showHandTags(m_handTagOption->isChecked());
    // After the delegates are set, because the widths are measured from the text they display.
    m_grid->resizeColumnsToContents();
    showTotals();
    m_status->clear();
}

// Sums the rows held in memory, without another query. A null counts as 0: rows with 100, null and
// 50.5 give 150.50. With no rows both sums read 0.00.
void TFram_SaleBillList::showTotals()
{
    double sale = 0;
    double discounted = 0;
    const int saleField = m_rows.fieldIndex(QStringLiteral("decSaleTotal"));
    const int discountField = m_rows.fieldIndex(QStringLiteral("decDiscountTotal"));
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        sale += m_rows.valueAt(r, saleField).toDouble();
        discounted += m_rows.valueAt(r, discountField).toDouble();
    }
    m_totals->setText(QStringLiteral("消费合计: %1    折后合计: %2")
                          .arg(QString::number(sale, 'f', 2), QString::number(discounted, 'f', 2)));
}

// Compares counts only: 12 rows held and 13 counted now gives true. An edit to a bill that still
// matches the filter leaves the count alone and gives false.
bool TFram_SaleBillList::HasChanges() { return m_list.Count(m_filter) != m_rows.rowCount(); }

int TFram_SaleBillList::GetSelectedBillID() const
{
    if (m_rows.rowCount() == 0)
        return 0;
    const QModelIndex current = m_grid->currentIndex();
    // With rows but no current cell, the first row stands in, so 0 is returned for an empty list
    // but not for a missing selection. The grid's row number is used directly as the row in
    // m_rows.
    const int row = current.isValid() ? current.row() : 0;
    return m_rows.valueAt(row, m_rows.fieldIndex(QStringLiteral("intID"))).toInt();
}

} // namespace quellix
