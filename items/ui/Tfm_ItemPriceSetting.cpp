/*
 * Edits unit prices in a grid whose rows are the items of one type and item category, and whose
 * price columns show the price category that the store has open. Values are read from
 * ItemPriceStore and written back cell by cell, so nothing is left to save at closing. ShowSetting
 * sets the flags, calls Build and then runs the form; Build creates the columns and opens the
 * first category, so it has to precede any loading of rows. Qt signals the form's own writes just
 * like the user's, so m_filling is raised around them and the slots do nothing while it is set.
 */
#include "items/ui/Tfm_ItemPriceSetting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "items/IItemServerLink.h"
#include "items/ItemStores.h"
#include "items/ItemPriceStore.h"
#include "items/ui/ItemsFormCommands.h"
#include "items/ui/Tfm_PriceCategorySyncServer.h"
#include "core/widgets/FrozenColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Text colour of a price that the selected category inherits instead of holding itself.
const QColor kGrey(0xAA, 0xAA, 0xAA);

} // namespace

// An exception from Build leaves before the flags are written back, so the caller's two values
// stay as they were. The upload flag is read back from the store because Synchronise can change it
// there while the form is open.
void Tfm_ItemPriceSetting::ShowSetting(const ItemsServices &services, bool maySynchronise, bool &autoUpload,
                                       bool &memberPriceSame, QWidget *parent)
{
    Tfm_ItemPriceSetting form(services, maySynchronise, parent);
    form.CheckBox_MemberPriceSame->setChecked(memberPriceSame);
    form.Store().SetAutoUpload(autoUpload);
    form.Build();
    form.exec();
    memberPriceSame = form.CheckBox_MemberPriceSame->isChecked();
    autoUpload = form.Store().AutoUpload();
}

Tfm_ItemPriceSetting::Tfm_ItemPriceSetting(const ItemsServices &services, bool maySynchronise, QWidget *parent)
    : QDialog(parent), m_services(services), m_maySynchronise(maySynchronise)
{
    // The stores and uploads pointers are dereferenced here and must be set. The server and dao
    // pointers may be null; Build and fillItemCategories test for that.
    m_store = services.stores->Prices(*services.uploads, services.runContext);
    setWindowTitle(QStringLiteral("设置项目单价"));
    resize(1000, 600);

    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特别操作"));
    QAction *actInitCate = special->addAction(QStringLiteral("初始化当前价格分类的项目价格"));
    QAction *actInitAll = special->addAction(QStringLiteral("初始化全部项目价格"));
    special->addSeparator();
    QAction *actSync = special->addAction(QStringLiteral("价格体系与服务端数据同步..."));

    ComboBox_PriceCate = new QComboBox(this);
    ComboBox_PriceCate->setMinimumWidth(150);
    btnChangeCateName = new QPushButton(QStringLiteral("修改种类名"), this);
    CheckBox_MemberPriceSame = new QCheckBox(QStringLiteral("修改会员价后是否使会员卡类型价与会员价相同"), this);
    lblItemCate = new QLabel(QStringLiteral("服务项目分类"), this);
    ComboBox_ItemCate = new QComboBox(this);
    ComboBox_ItemCate->setMinimumWidth(180);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("价格种类"), this));
    top->addWidget(ComboBox_PriceCate);
    top->addWidget(btnChangeCateName);
    top->addSpacing(16);
    top->addWidget(lblItemCate);
    top->addWidget(ComboBox_ItemCate);
    top->addSpacing(16);
    top->addWidget(CheckBox_MemberPriceSame);
    top->addStretch(1);

    grdPrices = new QTableWidget(this);
    grdPrices->verticalHeader()->hide();
    grdPrices->verticalHeader()->setDefaultSectionSize(22);
    // The row number, category, item and unit stay beside the card-type prices.
    FrozenColumns::Attach(grdPrices, 4);
    tabDataType = new QTabBar(this);
    tabDataType->setShape(QTabBar::RoundedSouth);
    // The tab index is used as the data type: 0 for services, 1 for products. Adding the first tab
    // already makes it current; the slots are connected further down, so that change cannot load
    // rows before Build has made the columns.
    tabDataType->addTab(QStringLiteral("1.服务项目"));
    tabDataType->addTab(QStringLiteral("2.产品项目"));

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    layout->addWidget(grdPrices, 1);
    layout->addWidget(tabDataType);

    // Slots run their work through this wrapper because an exception must not travel out of a slot
    // into Qt's event handling. Build is called directly by ShowSetting and stays outside it, so
    // its errors reach the caller.
    auto guarded = [this](const std::function<void()> &work) { ItemsFormCommands::RunShowingFailure(this, work); };
    connect(actInitCate, &QAction::triggered, this, [this, guarded] { guarded([this] { InitCategory(); }); });
    connect(actInitAll, &QAction::triggered, this, [this, guarded] { guarded([this] { InitAll(); }); });
    connect(actSync, &QAction::triggered, this, [this, guarded] { guarded([this] { Synchronise(); }); });
    connect(btnChangeCateName, &QPushButton::clicked, this, [this, guarded] { guarded([this] { RenameCategory(); }); });
    connect(ComboBox_PriceCate, &QComboBox::currentIndexChanged, this, [this, guarded] {
        if (!m_filling)
            guarded([this] { SelectCategory(ComboBox_PriceCate->currentData().toInt()); });
    });
    connect(ComboBox_ItemCate, &QComboBox::currentIndexChanged, this, [this, guarded] {
        if (!m_filling)
            guarded([this] { loadRows(); });
    });
    connect(tabDataType, &QTabBar::currentChanged, this, [this, guarded](int index) {
        if (!m_filling)
            guarded([this, index] { SelectDataType(index); });
    });
    // Text, colour and data changes of a cell all raise itemChanged, so without the m_filling test
    // drawing one cell could start several edits.
    connect(grdPrices, &QTableWidget::itemChanged, this, [this, guarded](QTableWidgetItem *item) {
        if (!m_filling)
            guarded([this, item] { EditCell(item->row(), item->column(), item->text()); });
    });
    AskName = [this](const QString &current) { return Tfm_ItemPriceSetting_ChangeCateName::AskName(current, this); };
}

Tfm_ItemPriceSetting::~Tfm_ItemPriceSetting() = default;

// Refills the ten categories, numbered 1 to 10, and keeps the number as each entry's data. The
// selection is restored under m_filling, so a rename refreshes the names without reopening the
// category.
void Tfm_ItemPriceSetting::fillCategories(int select)
{
    m_filling = true;
    ComboBox_PriceCate->clear();
    for (int n = 1; n <= 10; ++n)
        ComboBox_PriceCate->addItem(m_store->CategoryName(n), n);
    ComboBox_PriceCate->setCurrentIndex(ComboBox_PriceCate->findData(select));
    m_filling = false;
}

// The order matters: the card types decide the number of columns, the columns must exist before
// rows are drawn, and a category must be open before drawRow asks the store for prices. The member
// list is cleared first, so a second call does not double the card types.
void Tfm_ItemPriceSetting::Build()
{
    fillCategories(1);
    m_cardTypes.clear();
    // Without a server link the list is empty and the grid ends at the member price, with six
    // columns.
    const QStringList types = m_services.server ? m_services.server->CardTypeList() : QStringList();
    for (const QString &params : types)
        m_cardTypes << CardType{Tvx_StrTools::GetParamValue(params, QStringLiteral("intID")).toInt(),
                                Tvx_StrTools::GetParamValue(params, QStringLiteral("vhrName"))};
    QStringList headers{QStringLiteral("序号"), QStringLiteral("项目信息|项目类别"), QStringLiteral("项目信息|项目名称"),
                        QStringLiteral("项目信息|单位"), QStringLiteral("项目价格|基本价"), QStringLiteral("项目价格|会员价")};
    for (const CardType &c : m_cardTypes)
        headers << QStringLiteral("项目价格|会员卡类型价|") + c.name;
    grdPrices->setColumnCount(int(headers.size()));
    // The titles' levels stand one above the other.
    QStringList shown;
    for (const QString &h : headers)
        shown << QString(h).replace(QLatin1Char('|'), QLatin1Char('\n'));
    grdPrices->setHorizontalHeaderLabels(shown);
    grdPrices->setColumnWidth(colNo, 40);
    grdPrices->setColumnWidth(colName, 200);
    for (int c = colPrice; c < headers.size(); ++c)
        grdPrices->setColumnWidth(c, c >= colFirstCardType ? 110 : 90);
    m_store->OpenCategory(1);
    SelectDataType(0);
}

// Translates a grid column into a card type id. The card types start at column 6, so with three of
// them column 7 gives index 1, the second type, while column 5 gives -1 and column 9 gives 3; both
// are out of range and return 0.
int Tfm_ItemPriceSetting::CardTypeOfColumn(int column) const
{
    const int index = column - colFirstCardType;
    return index >= 0 && index < m_cardTypes.size() ? m_cardTypes.at(index).id : 0;
}

// Fills the filter for the current data type: list 4 for products, list 3 for services. The entry
// for all has id 0 and is there even without a dao, so loadRows finds a current entry to read.
// Switching the type puts the filter back to all.
void Tfm_ItemPriceSetting::fillItemCategories()
{
    m_filling = true;
    lblItemCate->setText(m_dataType == 1 ? QStringLiteral("产品项目分类") : QStringLiteral("服务项目分类"));
    ComboBox_ItemCate->clear();
    ComboBox_ItemCate->addItem(QStringLiteral("全部"), 0);
    if (m_services.dao) {
        PickList list;
        m_services.dao->GetItemCategoryList(list, m_dataType == 1 ? 4 : 3, true);
        for (int i = 0; i < list.count(); ++i)
            ComboBox_ItemCate->addItem(list.text(i), list.id(i));
    }
    ComboBox_ItemCate->setCurrentIndex(0);
    m_filling = false;
}

// m_dataType is set first because both fillItemCategories and loadRows read it. The tab is moved
// under m_filling, or a call from code would enter this method a second time through
// currentChanged.
void Tfm_ItemPriceSetting::SelectDataType(int dataType)
{
    m_dataType = dataType;
    m_filling = true;
    tabDataType->setCurrentIndex(dataType);
    m_filling = false;
    fillItemCategories();
    loadRows();
}

// The rows do not depend on the price category, so only the price cells are redrawn. The
// initialisations and the synchronisation call this with the category already open, to show what
// they changed.
void Tfm_ItemPriceSetting::SelectCategory(int category)
{
    m_store->OpenCategory(category);
    for (int r = 0; r < grdPrices->rowCount(); ++r)
        drawRow(r);
}

// Rebuilds the rows for the current type and filter. m_rowItems gets the item id of each row at
// the same index; drawRow and EditCell find the item that way, so sorting the widget itself would
// attach prices to the wrong items.
void Tfm_ItemPriceSetting::loadRows()
{
    const QList<ItemPriceStore::ItemRow> rows = m_store->Items(m_dataType, ComboBox_ItemCate->currentData().toInt());
    m_filling = true;
    grdPrices->setRowCount(0);
    grdPrices->setRowCount(int(rows.size()));
    m_rowItems.clear();
    for (int r = 0; r < rows.size(); ++r) {
        const ItemPriceStore::ItemRow &row = rows.at(r);
        m_rowItems << row.id;
        const QString fixed[] = {QString::number(r + 1), row.categoryName, row.codeName, row.unitName};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(fixed[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The item's own price is kept with the cell because drawRow hands it to the store
            // again on each redraw, without fetching the rows anew. drawRow reads it from the
            // number column.
            item->setData(Qt::UserRole, QVariant::fromValue(row.outPrice));
            grdPrices->setItem(r, c, item);
        }
    }
    m_filling = false;
    for (int r = 0; r < rows.size(); ++r)
        drawRow(r);
}

// Redraws the price cells of one row from the store. The row is described to Display by its id and
// own price alone; the other fields keep their defaults.
void Tfm_ItemPriceSetting::drawRow(int row)
{
    if (row < 0 || row >= m_rowItems.size())
        return;
    ItemPriceStore::ItemRow item;
    item.id = m_rowItems.at(row);
    item.outPrice = grdPrices->item(row, colNo)->data(Qt::UserRole).toDouble();
    // The former state is put back at the end instead of false, so a caller that has raised the
    // flag itself keeps its protection.
    const bool was = m_filling;
    m_filling = true;
    for (int c = colPrice; c < grdPrices->columnCount(); ++c) {
        // Column 4 is the basic price, 5 the member price and 6 onwards a card type.
        // CardTypeOfColumn returns 0 for the first two. EditCell makes the same choice, and the
        // two must agree or a price would be stored under another kind than it is shown.
        const int type = c == colPrice ? ItemPriceStore::iptPrice
            : c == colMemberPrice      ? ItemPriceStore::iptMemberPrice
                                       : ItemPriceStore::iptCardTypePrice;
        const ItemPriceStore::Cell cell = m_store->Display(item, type, CardTypeOfColumn(c));
        // The cell is written in place: this runs inside its change signal.
        QTableWidgetItem *cellItem = grdPrices->item(row, c);
        if (!cellItem) {
            cellItem = new QTableWidgetItem;
            cellItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPrices->setItem(row, c, cellItem);
        }
        cellItem->setText(cell.text);
        cellItem->setForeground(cell.inherited ? QBrush(kGrey) : QBrush(grdPrices->palette().text()));
        // In price cells this role holds the inherited flag, unlike the fixed cells, where it
        // holds a price.
        cellItem->setData(Qt::UserRole, cell.inherited);
    }
    m_filling = was;
}

// Stores one typed price and redraws the whole row, since a changed member price may also change
// the card-type prices when the check box is set. Rows outside the list and the four fixed columns
// are ignored.
void Tfm_ItemPriceSetting::EditCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rowItems.size() || column < colPrice)
        return;
    const int type = column == colPrice ? ItemPriceStore::iptPrice
        : column == colMemberPrice      ? ItemPriceStore::iptMemberPrice
                                        : ItemPriceStore::iptCardTypePrice;
    const QString t = text.trimmed();
    bool ok = true;
    const double value = t.toDouble(&ok);
    try {
        if (!t.isEmpty() && !ok)
            throw Exception(QStringLiteral("项目价格数值有误"));
        // An empty cell is passed as an invalid QVariant, which is different from a price of zero:
        // blank text gives no value, "0" gives 0.0, and "12a" has already raised the error above.
        m_store->StorePrice(m_rowItems.at(row), type, CardTypeOfColumn(column), t.isEmpty() ? QVariant() : QVariant(value),
                            CheckBox_MemberPriceSame->isChecked());
    } catch (...) {
        // The refused text is still in the cell, so the stored value is drawn over it before the
        // error goes on to the wrapper that shows it.
        drawRow(row);
        throw;
    }
    drawRow(row);
}

// The dialog starts from the stored name, not from the combo box text, which comes from
// CategoryName. Cancelling returns that same name, and the list is refilled only when the store
// reports a change.
void Tfm_ItemPriceSetting::RenameCategory()
{
    const int category = ComboBox_PriceCate->currentData().toInt();
    const QString stored = m_store->StoredCategoryName(category);
    const QString answer = AskName ? AskName(stored) : stored;
    if (m_store->RenameCategory(category, answer))
        fillCategories(category);
}

// The name in both messages comes from the combo box, while the store works on the category it has
// open; SelectCategory keeps the two together. Drawing again through SelectCategory comes before
// the closing message, so the new prices are already visible behind it.
void Tfm_ItemPriceSetting::InitCategory()
{
    const QString name = ComboBox_PriceCate->currentText();
    if (MessageService::question(QStringLiteral("确定初始化“") + name + QStringLiteral("”价格分类的价格吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store->InitCategory();
    SelectCategory(m_store->Category());
    MessageService::information(QStringLiteral("“") + name + QStringLiteral("”价格分类初始化完成"), MessageService::hintCaption(), this);
}

void Tfm_ItemPriceSetting::InitAll()
{
    if (MessageService::question(QStringLiteral("确定初始化全部项目单价 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store->InitAll();
    SelectCategory(m_store->Category());
    MessageService::information(QStringLiteral("全部项目单价初始化完成"), MessageService::hintCaption(), this);
}

// The permission is tested when the command is used, so the menu entry stays enabled and a refusal
// is reported as an error. The upload flag passes through a local variable because the dialog
// takes it by reference and the store offers only a getter and a setter. The category is reopened
// however the dialog ended.
void Tfm_ItemPriceSetting::Synchronise()
{
    if (!m_maySynchronise)
        throw Exception(QStringLiteral("当前操作者没有获得该操作的权限"));
    bool autoUpload = m_store->AutoUpload();
    Tfm_PriceCategorySyncServer::ShowSync(m_services, autoUpload, this);
    m_store->SetAutoUpload(autoUpload);
    SelectCategory(m_store->Category());
}

// ---------------------------------------------------------------------------

QString Tfm_ItemPriceSetting_ChangeCateName::AskName(const QString &current, QWidget *parent)
{
    // Closing the window counts as rejecting, so it returns the current name as well. An accepted
    // text is passed on as typed, neither trimmed nor tested for being empty.
    Tfm_ItemPriceSetting_ChangeCateName dialog(current, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.edtName->text() : current;
}

Tfm_ItemPriceSetting_ChangeCateName::Tfm_ItemPriceSetting_ChangeCateName(const QString &current, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改价格种类名称"));
    edtName = new QLineEdit(current, this);
    btnOK = new QPushButton(QStringLiteral("确定修改"), this);
    btnCancel = new QPushButton(QStringLiteral("取消修改"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("新价格种类名称"), this));
    layout->addWidget(edtName);
    layout->addLayout(buttons);
    // accept and reject set the result of exec() that AskName tests.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace quellix
