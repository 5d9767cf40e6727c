/*
 * Searches settled sale lines by card number, customer name, item and dates, and shows them in a
 * grid that ends in a totals line. The constructor builds and connects the widgets, and Prepare
 * presets the filters, loads the combo boxes and runs the first query. A change runs down a chain:
 * the radio buttons refill the categories, and the chosen category refills the items.
 * btnQueryClick copies the widgets into a filter, has the records service fill m_lines and
 * rebuilds the grid from that table. showFooter has to come last, since it adds its line below the
 * rows already in the grid.
 */
#include "TfrmMemberCardSaleLog.h"

#include "MemberGrid.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_MemberRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardSaleLog::TfrmMemberCardSaleLog(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services))
{
    setObjectName(QStringLiteral("frmMemberCardSaleLog"));
    setWindowTitle(QStringLiteral("顾客消费历史记录"));
    // The table gets its fields and is opened here, so Lines() has a structure before the first
    // query has run.
    m_lines.setFields(TDM_MemberRecords::SaleLogFields());
    m_lines.open();

    m_byCard = new QCheckBox(QStringLiteral("会员卡号："), this);
    m_byCard->setObjectName(QStringLiteral("chkCard"));
    m_card = new QLineEdit(this);
    m_card->setObjectName(QStringLiteral("edtCard"));
    m_byName = new QCheckBox(QStringLiteral("顾客姓名："), this);
    m_byName->setObjectName(QStringLiteral("chkName"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_byItem = new QCheckBox(QStringLiteral("项目名称："), this);
    m_byItem->setObjectName(QStringLiteral("chkItem"));
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cbItem"));
    m_item->setMinimumWidth(140);
    m_byDate = new QCheckBox(QStringLiteral("消费日期："), this);
    m_byDate->setObjectName(QStringLiteral("chkDate"));
    m_start = new QDateEdit(this);
    m_start->setObjectName(QStringLiteral("dteStart"));
    m_end = new QDateEdit(this);
    m_end->setObjectName(QStringLiteral("dteEnd"));
    for (QDateEdit *d : {m_start, m_end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_services = new QRadioButton(QStringLiteral("服务项目"), this);
    m_services->setObjectName(QStringLiteral("rbServices"));
    m_products = new QRadioButton(QStringLiteral("销售产品"), this);
    m_products->setObjectName(QStringLiteral("rbProducts"));
    m_all = new QRadioButton(QStringLiteral("全部"), this);
    m_all->setObjectName(QStringLiteral("rbAll"));
    // Checked before the toggled signals are connected, so building the window loads no
    // categories. Prepare does the first load.
    m_services->setChecked(true);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbCategory"));
    m_category->setMinimumWidth(140);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("btnQuery"));
    auto *exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setObjectName(QStringLiteral("btnExport"));

    // m_byDate stands here twice because one box switches both ends of the date range.
    const QList<QPair<QCheckBox *, QWidget *>> pairs{
        {m_byCard, m_card}, {m_byName, m_name}, {m_byItem, m_item}, {m_byDate, m_start}, {m_byDate, m_end}};
    for (const auto &[box, edit] : pairs) {
        QWidget *e = edit;
        connect(box, &QCheckBox::toggled, e, &QWidget::setEnabled);
    }
    // Choosing another radio button sends toggled twice, off for the old one and on for the new
    // one. Acting on the "on" signal alone reloads the categories once per change.
    for (QRadioButton *r : {m_services, m_products, m_all})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                FillCategories();
        });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { FillItems(); });
    connect(query, &QPushButton::clicked, this, [this] { btnQueryClick(); });
    // m_grid is still null at this point. The lambda captures this and reads the member at the
    // click, when the grid has long been created.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        try {
            TGridExportDlg::ExportGrid(m_grid);
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });

    auto *filters = new QGridLayout;
    filters->addWidget(m_byCard, 0, 0);
    filters->addWidget(m_card, 0, 1);
    filters->addWidget(m_byName, 0, 2);
    filters->addWidget(m_name, 0, 3);
    filters->addWidget(m_byDate, 0, 4);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_start);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(m_end);
    filters->addLayout(dates, 0, 5);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(m_services);
    kinds->addWidget(m_products);
    kinds->addWidget(m_all);
    filters->addLayout(kinds, 1, 0, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("项目分类："), this), 1, 2);
    filters->addWidget(m_category, 1, 3);
    filters->addWidget(m_byItem, 1, 4);
    filters->addWidget(m_item, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(query);
    buttons->addWidget(exportButton);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdLines"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    resize(980, 520);
}

// Both arguments may be given, and then both boxes are ticked. With neither, the card box is
// ticked as a starting point and the query at the end returns at once, because both edits are
// empty.
void TfrmMemberCardSaleLog::Prepare(const QString &cardNo, const QString &name)
{
    if (!cardNo.isEmpty()) {
        m_card->setText(cardNo);
        m_byCard->setChecked(true);
    }
    if (!name.isEmpty()) {
        m_name->setText(name);
        m_byName->setChecked(true);
    }
    if (!m_byCard->isChecked() && !m_byName->isChecked())
        m_byCard->setChecked(true);
    // The dates are preset to the business date but their box is not ticked here, so the first
    // query goes out with byDate false unless the box was ticked beforehand.
    const QDate today = m_s.context.BusinessDate();
    m_start->setDate(today);
    m_end->setDate(today);
    FillCategories();
    // The toggled signal comes on a change of state, so a box that was never ticked has not yet
    // disabled its edit. The starting states are therefore set by hand.
    m_card->setEnabled(m_byCard->isChecked());
    m_name->setEnabled(m_byName->isChecked());
    m_item->setEnabled(m_byItem->isChecked());
    m_start->setEnabled(m_byDate->isChecked());
    m_end->setEnabled(m_byDate->isChecked());
    btnQueryClick();
}

// Kind 0 is asked for services and kind 1 for products; m_all asks for both, services first. Each
// category keeps its id as item data, which FillItems reads back.
void TfrmMemberCardSaleLog::FillCategories()
{
    // Clearing and refilling the combo would send currentIndexChanged midway and load items for a
    // half-built list. With the signals blocked, FillItems runs once, from the explicit call at
    // the end.
    const QSignalBlocker block(m_category);
    m_category->clear();
    QList<int> kinds;
    if (m_services->isChecked() || m_all->isChecked())
        kinds << 0;
    if (m_products->isChecked() || m_all->isChecked())
        kinds << 1;
    for (int kind : kinds) {
        QStringList names, ids;
        m_s.items.ItemCategories(kind, names, ids);
        // Names and ids are parallel lists; the loop stops at the shorter one, so a name without
        // an id is left out.
        for (int i = 0; i < names.size() && i < ids.size(); ++i)
            m_category->addItem(names.at(i), ids.at(i).toInt());
    }
    m_category->setCurrentIndex(m_category->count() > 0 ? 0 : -1);
    FillItems();
}

void TfrmMemberCardSaleLog::FillItems()
{
    // Cleared before the category is tested, so a missing category leaves an empty item list and
    // not the items of the previous one.
    m_item->clear();
    if (m_category->currentIndex() < 0)
        return;
    QStringList names, ids;
    m_s.items.CategoryItems(m_category->currentData().toInt(), names, ids);
    for (int i = 0; i < names.size() && i < ids.size(); ++i)
        m_item->addItem(names.at(i), ids.at(i).toInt());
    m_item->setCurrentIndex(m_item->count() > 0 ? 0 : -1);
}

void TfrmMemberCardSaleLog::btnQueryClick()
{
    m_status->clear();
    // With both edits empty nothing is searched: the status line is already blank, and the grid
    // keeps the rows it had.
    if (m_card->text().isEmpty() && m_name->text().isEmpty())
        return;
    TDM_MemberRecords::SaleLogFilter f;
    f.byCard = m_byCard->isChecked();
    f.cardNo = m_card->text();
    f.byName = m_byName->isChecked();
    f.name = m_name->text();
    // A ticked box with nothing chosen does not filter by item. In that case the index is -1 and
    // currentData() converts to the id 0, which names no chosen item.
    f.byItem = m_byItem->isChecked() && m_item->currentIndex() >= 0;
    f.itemId = m_item->currentData().toInt();
    f.itemName = m_item->currentText();
    f.byDate = m_byDate->isChecked();
    f.start = m_start->date();
    f.end = m_end->date();
    try {
        m_s.records.LoadSaleLog(f, m_lines);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        // Leaves before the grid is touched. The status stays blank, so no condition text is shown
        // for a query that failed.
        return;
    }
    // One column per field, in field order, so a field's index in m_lines is also its grid column.
    // The width set below and showFooter both count on this.
    QList<MemberGrid::Column> columns;
    for (const MemField &field : m_lines.fields())
        columns.append({field.name, field.label(), {}});
    MemberGrid::Setup(m_grid, columns);
    m_grid->setColumnWidth(m_lines.fieldIndex(QStringLiteral("消费日期")), 140);
    MemberGrid::Fill(m_grid, m_lines, columns);
    showFooter();
    // Built from the same filter the query used, so the text still describes the rows shown after
    // the user has changed the widgets.
    m_status->setText(QStringLiteral("查询条件：") + TDM_MemberRecords::SaleLogConditionText(f));
}

void TfrmMemberCardSaleLog::showFooter()
{
    // The footer is a last line of the grid: the count under the customer,
    // the sums under the quantity and the discounted amount.
    double amount = 0, money = 0;
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        amount += m_lines.valueAt(row, m_lines.fieldIndex(QStringLiteral("数量"))).toDouble();
        money += m_lines.valueAt(row, m_lines.fieldIndex(QStringLiteral("折扣金额"))).toDouble();
    }
    // The old row count is the index of the new line: with 3 rows the footer becomes row 3 and the
    // count 4.
    const int footer = m_grid->rowCount();
    m_grid->setRowCount(footer + 1);
    auto put = [&](const QString &field, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        // The grid takes ownership of the item, so it is not deleted here.
        m_grid->setItem(footer, m_lines.fieldIndex(field), item);
    };
    put(QStringLiteral("会员卡号"), QStringLiteral("合计"));
    put(QStringLiteral("顾客姓名"), QStringLiteral("共:") + QString::number(m_lines.rowCount()) + QStringLiteral("条"));
    put(QStringLiteral("数量"), QString::number(amount, 'f', 2));
    put(QStringLiteral("折扣金额"), QString::number(money, 'f', 2));
}

// The first query runs before exec(), so the window opens with its result. The call blocks until
// the dialog is closed, and the form is destroyed on return.
void TfrmMemberCardSaleLog::Execute(const MemberFormServices &services, const QString &cardNo, const QString &name,
                                    QWidget *parent)
{
    TfrmMemberCardSaleLog form(services, parent);
    form.Prepare(cardNo, name);
    form.exec();
}

} // namespace quellix
