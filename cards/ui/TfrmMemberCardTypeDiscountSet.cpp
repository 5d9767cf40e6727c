/*
 * Edits the discounts that a card type gives on service or product categories. Choosing a card
 * type or a tab ends in reload, which has the store fill m_rows and then lets showRows draw the
 * grid from it. A typed cell travels the other way, from itemChanged through SetDiscountText to
 * postRow, which writes the store first, then m_rows and the cell. Grid rows are matched to m_rows
 * by index, so neither may be sorted or filtered alone. While code writes cells, m_filling keeps
 * them from being taken for user edits.
 */
#include "TfrmMemberCardTypeDiscountSet.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A null discount gives an empty text, so a category without a setting looks different from one
// set to 0, which reads 0.00. A value of 0.8 reads 0.80.
QString discountText(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : QString::number(value.toDouble(), 'f', 2);
}

} // namespace

// The store is kept by reference and must outlive the dialog. Widgets and connections are complete
// before the first selection at the end, because that selection runs through SelectTab and reload,
// which use the title, the tabs and both grids.
TfrmMemberCardTypeDiscountSet::TfrmMemberCardTypeDiscountSet(UMemberCardTypeDiscountSet &store,
                                                             const QStringList &cardTypes, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("frmMemberCardTypeDiscountSet"));
    setWindowTitle(QStringLiteral("会员卡类型折扣设置"));

    m_types = new QTableWidget(int(cardTypes.size()), 2, this);
    m_types->setObjectName(QStringLiteral("gridCardType"));
    m_types->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("卡类型名称")});
    m_types->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_types->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_types->setSelectionMode(QAbstractItemView::SingleSelection);
    m_types->verticalHeader()->hide();
    m_types->horizontalHeader()->setStretchLastSection(true);
    // m_cardTypeIds gets one id per grid row in the same order, and currentCardTypeId looks it up
    // by row number, so sorting this grid would pair rows with the wrong ids.
    for (int i = 0; i < cardTypes.size(); ++i) {
        const QString &entry = cardTypes[i];
        m_cardTypeIds << Tvx_StrTools::GetParamValue(entry, QStringLiteral("intID")).toInt();
        m_types->setItem(i, 0, new QTableWidgetItem(Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrCode"))));
        m_types->setItem(i, 1, new QTableWidgetItem(Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrName"))));
    }
    m_count = new QLabel(QStringLiteral("记录数：%1").arg(cardTypes.size()), this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    auto *typeGroup = new QVBoxLayout;
    typeGroup->addWidget(new QLabel(QStringLiteral("会员卡类型"), this));
    typeGroup->addWidget(m_types, 1);
    typeGroup->addWidget(m_count);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("服务分类"));
    m_tabs->addTab(QStringLiteral("商品分类"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("gridDiscount"));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    auto *clear = new QAction(QStringLiteral("清除设置"), m_grid);
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The shortcut works only while the grid or one of its children has the focus; the grid also
    // offers the action as its context menu.
    clear->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(clear);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *clearButton = new QPushButton(QStringLiteral("清除设置"), this);
    clearButton->setObjectName(QStringLiteral("btnClear"));
    clearButton->setToolTip(QStringLiteral("清除设置"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press the button.
    clearButton->setAutoDefault(false);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *right = new QVBoxLayout;
    right->addWidget(m_title);
    right->addWidget(m_tabs);
    right->addWidget(m_grid, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(typeGroup, 2);
    layout->addLayout(right, 3);

    connect(m_types, &QTableWidget::currentCellChanged, this, [this](int row) { SelectCardType(row); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    // itemChanged also fires for cells written by code; without the m_filling test, filling the
    // grid would store the loaded discounts again.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == 1)
            SetDiscountText(item->row(), item->text());
    });
    connect(clear, &QAction::triggered, this, &TfrmMemberCardTypeDiscountSet::ClearSetting);
    connect(clearButton, &QPushButton::clicked, this, &TfrmMemberCardTypeDiscountSet::ClearSetting);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 480);
    // The bar already stands on tab 0, so no signal would set the title and headers. The discount
    // grid stays empty until setCurrentCell picks the first card type and its signal loads the
    // rows.
    SelectTab(0);
    if (!cardTypes.isEmpty())
        m_types->setCurrentCell(0, 0);
}

void TfrmMemberCardTypeDiscountSet::ShowCardTypeDiscountSet(UMemberCardTypeDiscountSet &store,
                                                            const QStringList &cardTypes, QWidget *parent)
{
    TfrmMemberCardTypeDiscountSet dialog(store, cardTypes, parent);
    dialog.exec();
}

// Gives 0 when no card type is current.
int TfrmMemberCardTypeDiscountSet::currentCardTypeId() const
{
    const int row = m_types->currentRow();
    return row >= 0 && row < m_cardTypeIds.size() ? m_cardTypeIds[row] : 0;
}

void TfrmMemberCardTypeDiscountSet::SelectCardType(int row)
{
    // For a row that is not current yet, setCurrentCell emits the signal that calls this method
    // again with the same row; there the test fails and the recursion ends.
    if (m_types->currentRow() != row)
        m_types->setCurrentCell(row, 0);
    reload();
}

void TfrmMemberCardTypeDiscountSet::SelectTab(int tab)
{
    // A cell still being typed is posted before the rows change.
    if (QWidget *editor = m_grid->focusWidget(); editor && editor != m_grid)
        m_grid->setFocus();
    // Changing the index re-enters this method through currentChanged, with the test false the
    // second time. After a click the index has already moved, so nothing is set here.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    const bool services = tab == 0;
    m_title->setText(services ? QStringLiteral("卡类型－＞服务分类折扣设置") : QStringLiteral("卡类型－＞商品分类折扣设置"));
    m_grid->setHorizontalHeaderLabels(
        {services ? QStringLiteral("服务分类名称") : QStringLiteral("商品分类名称"), QStringLiteral("折扣(0.01~1)")});
    reload();
}

void TfrmMemberCardTypeDiscountSet::reload()
{
    // Without a current card type there is no id to load for, so only the grid is emptied.
    if (m_types->currentRow() < 0) {
        m_grid->setRowCount(0);
        return;
    }
    try {
        // The services tab loads kind 3, the other tab kind 4.
        m_store.LoadCategories(currentCardTypeId(), m_tabs->currentIndex() == 0 ? 3 : 4, m_rows);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Runs after a failed load too, so that the grid keeps as many rows as m_rows.
    showRows();
}

void TfrmMemberCardTypeDiscountSet::showRows()
{
    m_filling = true;
    m_grid->setRowCount(m_rows.rowCount());
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        auto *name = new QTableWidgetItem(m_rows.textAt(row, m_rows.fieldIndex(QStringLiteral("vhrName"))));
        // The grid's edit triggers apply to the whole table, so the name column is made read-only
        // cell by cell.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, 0, name);
        auto *discount =
            new QTableWidgetItem(discountText(m_rows.valueAt(row, m_rows.fieldIndex(QStringLiteral("decDiscount")))));
        discount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, 1, discount);
    }
    m_filling = false;
}

void TfrmMemberCardTypeDiscountSet::SetDiscountText(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    m_rows.moveTo(row);
    // An empty optional means rejected text. It differs from an optional holding a null QVariant,
    // which postRow would take as clearing the discount.
    const std::optional<QVariant> discount = UMemberCardTypeDiscountSet::DiscountFromText(text);
    if (!discount) {
        // Not a number: the stored value stays.
        m_filling = true;
        m_grid->item(row, 1)->setText(discountText(m_rows.value(QStringLiteral("decDiscount"))));
        m_filling = false;
        return;
    }
    postRow(row, *discount);
}

// Writes one discount, or clears it when the value is null. The store comes first, so an exception
// there skips the changes to m_rows.
void TfrmMemberCardTypeDiscountSet::postRow(int row, const QVariant &discount)
{
    m_rows.moveTo(row);
    try {
        const int id = m_store.StoreDiscount(m_rows.asInteger(QStringLiteral("intID")), currentCardTypeId(),
                                             m_rows.asInteger(QStringLiteral("nItemTypeID")), discount);
        m_rows.edit();
        m_rows.setValue(QStringLiteral("decDiscount"), discount);
        // A positive id means that a record now exists: with 57 the row keeps 57 and the next edit
        // passes it on. Otherwise the three record fields become null, while nItemTypeID still
        // names the category for a later entry.
        m_rows.setValue(QStringLiteral("intID"), id > 0 ? QVariant(id) : QVariant());
        m_rows.setValue(QStringLiteral("intCardTypeID"), id > 0 ? QVariant(currentCardTypeId()) : QVariant());
        m_rows.setValue(QStringLiteral("intItemTypeID"),
                        id > 0 ? m_rows.value(QStringLiteral("nItemTypeID")) : QVariant());
        m_rows.post();
        m_filling = true;
        // Rewrites the typed text in the two-decimal form, so .5 becomes 0.50.
        m_grid->item(row, 1)->setText(discountText(discount));
        m_filling = false;
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMemberCardTypeDiscountSet::ClearSetting()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // A category without a discount has nothing to clear, so the user is not asked.
    if (m_rows.valueAt(row, m_rows.fieldIndex(QStringLiteral("decDiscount"))).isNull())
        return;
    if (MessageService::question(QStringLiteral("是否要清除设置?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    postRow(row, QVariant());
}

} // namespace quellix
