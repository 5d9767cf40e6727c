/*
 * Lets the user put together the items and accounts inside a package, with their amounts, money
 * and validity. The rows live in PackageInnerItemsStore: each edit is handed to the store and
 * refreshGrid then rewrites the grid, the totals and the validity boxes from it, so the widgets
 * never have to be read as a whole. m_filling keeps those rewrites from coming back as edits. Load
 * must run before the dialog is shown, and done() is where the changes are saved, after a
 * question.
 */
#include "items/ui/Tfm_PackageInnerItemsSetting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"
#include "data_access/PickList.h"
#include "items/ItemStores.h"
#include "items/PackageInnerItemsStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Shown where a value does not apply to the row. EditCell takes the same text back as no value in
// the days and date columns.
const QString kNone = QStringLiteral("---");

// Formats with two decimals and then drops trailing zeros: 12.50 becomes 12.5 and 100.00 becomes
// 100. The decimals are always present before the cut, so the match begins at or after the point
// and zeros of the whole part survive.
QString number(double v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

} // namespace

// Load runs outside any handler, so its exception reaches the caller and the dialog does not
// appear. The result of exec() is not needed, because saving happens in done().
void Tfm_PackageInnerItemsSetting::Execute(const ItemsServices &services, int packageId, QWidget *parent)
{
    Tfm_PackageInnerItemsSetting dialog(services, parent);
    dialog.Load(packageId);
    dialog.exec();
}

Tfm_PackageInnerItemsSetting::Tfm_PackageInnerItemsSetting(const ItemsServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    // Stores, dao, uploads and remote are dereferenced and must be set; the server link is passed
    // on as a pointer.
    m_store = services.stores->PackageInnerItems(*services.dao, *services.uploads, services.server, *services.remote);
    setWindowTitle(QStringLiteral("套餐套内项目设定"));
    resize(980, 520);
    cbCategory = new QComboBox(this);
    cbCategory->setMinimumWidth(200);
    cbItem = new QComboBox(this);
    cbItem->setMinimumWidth(240);
    btnAdd = new QPushButton(QStringLiteral("加入新套内项目"), this);
    btnDelete = new QPushButton(QStringLiteral("删除当前套内项目"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(cbCategory);
    top->addWidget(cbItem, 1);
    top->addWidget(btnAdd);
    top->addWidget(btnDelete);

    grdItems = new QTableWidget(0, colCount, this);
    grdItems->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("项目种类"), QStringLiteral("项目名称"),
                                         QStringLiteral("套内项目|数量"), QStringLiteral("套内项目|单价"),
                                         QStringLiteral("套内项目|账户金额"), QStringLiteral("实收金额|比率%"),
                                         QStringLiteral("实收金额|金额"), QStringLiteral("有效时限|天数"),
                                         QStringLiteral("有效时限|到期日期")});
    // The titles' levels stand one above the other.
    for (int c = 0; c < colCount; ++c)
        grdItems->horizontalHeaderItem(c)->setText(grdItems->horizontalHeaderItem(c)->text().replace(QLatin1Char('|'), QLatin1Char('\n')));
    grdItems->verticalHeader()->hide();
    grdItems->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdItems->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    grdItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lblTotals = new QLabel(this);

    edtPackageDays = new QLineEdit(this);
    edtPackageDays->setMaximumWidth(70);
    edtPackageDate = new QLineEdit(this);
    edtPackageDate->setMaximumWidth(110);
    edtPackageDate->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    auto *validity = new QHBoxLayout;
    validity->addWidget(new QLabel(QStringLiteral("套餐有效时限"), this));
    validity->addWidget(new QLabel(QStringLiteral("购买之后有效天数"), this));
    validity->addWidget(edtPackageDays);
    validity->addWidget(new QLabel(QStringLiteral("天 或者 到"), this));
    validity->addWidget(edtPackageDate);
    validity->addWidget(new QLabel(QStringLiteral("之前(含当日)有效"), this));
    validity->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdItems, 1);
    layout->addWidget(lblTotals);
    layout->addLayout(validity);

    // Choosing a category replaces the item list. The test matters while Load fills the box, when
    // clearing it and adding the first entry already change the index.
    connect(cbCategory, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            fillItems();
    });
    connect(btnAdd, &QPushButton::clicked, this, &Tfm_PackageInnerItemsSetting::AddChosen);
    connect(btnDelete, &QPushButton::clicked, this, &Tfm_PackageInnerItemsSetting::DeleteCurrent);
    connect(grdItems, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            EditCell(item->row(), item->column(), item->text());
    });
    // editingFinished comes on Enter or when the focus leaves, so the store gets the finished text
    // and not every keystroke.
    connect(edtPackageDays, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            EditPackageDays(edtPackageDays->text());
    });
    connect(edtPackageDate, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            EditPackageDate(edtPackageDate->text());
    });
}

Tfm_PackageInnerItemsSetting::~Tfm_PackageInnerItemsSetting()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

// The store is loaded first because the category entries and the rows are both taken from it.
// fillItems is called by hand once the list is complete, since its slot was held back during the
// filling.
void Tfm_PackageInnerItemsSetting::Load(int packageId)
{
    m_store->Load(packageId);
    m_filling = true;
    cbCategory->clear();
    PickList categories;
    m_store->CategoryEntries(categories);
    for (int i = 0; i < categories.count(); ++i)
        cbCategory->addItem(categories.text(i), categories.id(i));
    cbCategory->setCurrentIndex(0);
    m_filling = false;
    fillItems();
    refreshGrid();
}

// Offers the entries of the chosen category; the store is given both its position and its id. No
// slot listens to cbItem, so m_filling is not needed here. An empty list leaves index -1, which
// AddChosen turns into item 0.
void Tfm_PackageInnerItemsSetting::fillItems()
{
    PickList items;
    m_store->ItemEntries(cbCategory->currentIndex(), cbCategory->currentData().toInt(), items);
    cbItem->clear();
    for (int i = 0; i < items.count(); ++i)
        cbItem->addItem(items.text(i), items.id(i));
    cbItem->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// Rewrites everything shown from the store. It is also the way a refused edit is undone, because
// the store's values replace whatever the widgets contain.
void Tfm_PackageInnerItemsSetting::refreshGrid()
{
    m_filling = true;
    // Read before the row count changes, since removing rows can move the current cell.
    const int current = grdItems->currentRow();
    const QList<PackageInnerItemsStore::Row> &rows = m_store->Rows();
    grdItems->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PackageInnerItemsStore::Row &row = rows.at(r);
        const bool counted = row.type == PackageInnerItemsStore::pitCountedItem;
        const bool mayLimit = m_store->MayLimit(row);
        const QVariant price = PackageInnerItemsStore::UnitPrice(row);
        // The texts stand in column order, as the loop below writes texts[c] into column c; a new
        // column needs its place both here and in the header labels. An invalid amount, a missing
        // unit price, life days of zero or less and a null date come out as an empty cell.
        const QString texts[colCount] = {
            QString::number(r + 1),
            m_store->CategoryText(row),
            m_store->NameText(row),
            counted ? (row.amount.isValid() ? number(row.amount.toDouble()) : QString()) : kNone,
            price.isValid() ? number(price.toDouble()) : QString(),
            number(row.money),
            number(row.fundRate),
            number(PackageInnerItemsStore::ReceivedMoney(row)),
            !mayLimit ? kNone : (row.lifeDays.toInt() > 0 ? QString::number(row.lifeDays.toInt()) : QString()),
            !mayLimit ? kNone : row.lifeDate.toString(QStringLiteral("yy-MM-dd")),
        };
        for (int c = 0; c < colCount; ++c) {
            // Cells are written in place: this runs inside a cell's change signal.
            QTableWidgetItem *item = grdItems->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c >= colAmount && c != colDate)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grdItems->setItem(r, c, item);
            }
            item->setText(texts[c]);
            // The amount can be edited only in counted rows, while money, rate, days and date are
            // open in every row, even where days and date show the placeholder.
            const bool editable = (c == colAmount && counted) || c == colMoney || c == colRate || c == colDays || c == colDate;
            // Changing the flags raises itemChanged too, so it must stay under m_filling like the
            // text.
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        }
    }
    // Keeps the selection near where it was. After the last of five rows is deleted, current is 4
    // and the bound gives 3; with no current row, -1 becomes 0.
    if (!rows.isEmpty())
        grdItems->setCurrentCell(qBound(0, current, int(rows.size()) - 1), colName);
    const bool any = !rows.isEmpty();
    // An empty package leaves nothing to delete or edit, so both are disabled until AddChosen
    // brings a row.
    btnDelete->setEnabled(any);
    grdItems->setEnabled(any);
    lblTotals->setText(QStringLiteral("合计  账户金额: %1    实收金额: %2")
                           .arg(QString::number(m_store->TotalMoney(), 'f', 2), QString::number(m_store->TotalReceived(), 'f', 2)));
    const QVariant days = m_store->PackageLifeDays();
    edtPackageDays->setText(days.isValid() ? QString::number(days.toInt()) : QString());
    edtPackageDate->setText(m_store->PackageLifeDate().toString(QStringLiteral("yyyy-MM-dd")));
    m_filling = false;
}

// The message comes first, so the refused text can still be seen behind it; the refresh then puts
// the stored values back.
void Tfm_PackageInnerItemsSetting::showError(const QString &text)
{
    MessageService::error(text, QString(), this);
    refreshGrid();
}

// Position 1 of the category list stands for accounts and goes to AddAccount; every other position
// adds an item. This relies on the order in which the store delivers its category entries.
void Tfm_PackageInnerItemsSetting::AddChosen()
{
    try {
        const int index = cbCategory->currentIndex();
        int row = -1;
        if (index == 1)
            row = m_store->AddAccount(cbItem->currentIndex(), cbItem->currentData().toInt());
        else
            row = m_store->AddItem(cbItem->currentIndex() >= 0 ? cbItem->currentData().toInt() : 0);
        // The new row exists in the grid only after the refresh, so the cursor can be placed on
        // its money cell no earlier.
        refreshGrid();
        grdItems->setCurrentCell(row, colMoney);
        grdItems->setFocus();
    } catch (const Exception &e) {
        showError(e.message());
    }
}

// The grid row is used directly as the index into the store's rows, so it is checked against their
// number before the question is asked.
void Tfm_PackageInnerItemsSetting::DeleteCurrent()
{
    const int row = grdItems->currentRow();
    if (row < 0 || row >= m_store->Rows().size())
        return;
    if (MessageService::question(QStringLiteral("确定要删除列表中当前套内项目 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store->RemoveRow(row);
    refreshGrid();
}

// Passes one cell to the setter of its column. All cells are refreshed afterwards because unit
// price, received money and the totals are derived from the row's values. Columns without a setter
// return without a refresh.
void Tfm_PackageInnerItemsSetting::EditCell(int row, int column, const QString &text)
{
    try {
        const QString t = text.trimmed();
        switch (column) {
        case colAmount:
            // An empty text is passed as no amount, not as 0; "5" is passed as 5.0.
            m_store->SetAmount(row, t.isEmpty() ? QVariant() : QVariant(t.toDouble()));
            break;
        case colMoney:
            m_store->SetMoney(row, t.toDouble());
            break;
        case colRate:
            m_store->SetFundRate(row, t.toDouble());
            break;
        case colDays:
            m_store->SetLifeDays(row, t.isEmpty() || t == kNone ? QVariant() : QVariant(t.toInt()));
            break;
        case colDate:
            // The placeholder becomes a null date. Other text goes through the helper that
            // EditPackageDate uses as well, although the grid shows two-digit years and the box
            // four-digit ones.
            m_store->SetLifeDate(row, t == kNone ? QDate() : Tvx_DateTimeTools::GridCellDate(t));
            break;
        default:
            return;
        }
        refreshGrid();
    } catch (const Exception &e) {
        showError(e.message());
    }
}

// An empty box means no limit in days and is passed as an invalid QVariant. The refresh rewrites
// both validity boxes, so they show what the store holds after the change.
void Tfm_PackageInnerItemsSetting::EditPackageDays(const QString &text)
{
    try {
        const QString t = text.trimmed();
        m_store->SetPackageLifeDays(t.isEmpty() ? QVariant() : QVariant(t.toInt()));
        refreshGrid();
    } catch (const Exception &e) {
        showError(e.message());
    }
}

void Tfm_PackageInnerItemsSetting::EditPackageDate(const QString &text)
{
    try {
        m_store->SetPackageLifeDate(Tvx_DateTimeTools::GridCellDate(text));
        refreshGrid();
    } catch (const Exception &e) {
        showError(e.message());
    }
}

// accept, reject and the window's close button all end up here, so this one place covers every way
// of closing. Closing can leave the focus in a validity box without editingFinished having come,
// which is why the boxes are read before Modified is asked. Answering no closes without calling
// Save.
void Tfm_PackageInnerItemsSetting::done(int result)
{
    // An edit still open in the validity boxes counts as a change.
    if (edtPackageDays->hasFocus())
        EditPackageDays(edtPackageDays->text());
    if (edtPackageDate->hasFocus())
        EditPackageDate(edtPackageDate->text());
    if (m_store->Modified()) {
        if (MessageService::question(QStringLiteral("保存所做的修改吗 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes) {
            try {
                m_store->Save();
            } catch (const Exception &e) {
                MessageService::error(e.message(), QString(), this);
                // Returning before QDialog::done keeps the dialog open after a failed save, with
                // the edits still in the store for another try.
                return;
            }
        }
    }
    QDialog::done(result);
}

} // namespace quellix
