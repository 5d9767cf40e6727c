/*
 * Compares the shop's items with the server's copy and shows them in a filtered grid, or deletes
 * on the server those the shop lacks. ShowCompare drives both: it downloads the server's data,
 * lets the store build the comparison, then either sends the deletion or fills and runs the
 * dialog. The store holds the rows; the grid is rebuilt from them whenever a filter changes,
 * without another download.
 */
#include "items/ui/Tfm_ClientSvrItemCompare.h"

#include "items/ItemStores.h"
#include "core/common/IWaitingCall.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "items/ui/ItemsForms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A read-only tick of the grid.
QStandardItem *compareTick(bool on)
{
    // The check state is set as data while the item stays uncheckable: the tick is drawn, but a
    // click cannot change it.
    auto *item = new QStandardItem;
    item->setCheckable(false);
    item->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return item;
}

// Runs one call behind the wait dialog: 1 done, a quiet false when the
// user ended the wait; a failure is raised.
bool compareCall(const ItemsServices &services, const QString &verb, const QString &params, const QString &waitText,
                 QDomDocument &reply)
{
    // Filled by the call and used for answer 2. An answer outside 1 to 3 raises as well, so an
    // unexpected code cannot pass for success.
    QString errorText;
    switch (services.waitingCall->CallWaiting(verb, params, waitText, reply, errorText)) {
    case 1:
        return true;
    case 2:
        throw Exception(errorText);
    case 3:
        return false;
    default:
        throw Exception(QStringLiteral("未知错误"));
    }
}

} // namespace

// Both modes need the fresh comparison, because the deletion takes its ids from it. The form is
// built even for the deletion, since it owns the store, but is not shown then.
void Tfm_ClientSvrItemCompare::ShowCompare(const ItemsServices &services, int mode, QWidget *parent)
{
    Tfm_ClientSvrItemCompare form(services, parent);
    QDomDocument reply;
    if (!compareCall(services, ClientSvrItemCompareStore::DownloadVerb(), QString(),
                     QStringLiteral("从服务端下载所有项目(服务项目和产品项目)数据用于与本地项目数据进行比较"), reply))
        return;
    form.BuildComparison(reply);
    if (mode == DeleteServerOnly) {
        form.DeleteServerOnlyItems();
        return;
    }
    form.Prepare();
    form.exec();
}

// Keeps a reference to the services, so the caller's struct must outlive the form; the store is
// the form's own.
Tfm_ClientSvrItemCompare::Tfm_ClientSvrItemCompare(const ItemsServices &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_store(services.stores->ServerCompare())
{
    setWindowTitle(QStringLiteral("本地与服务端的项目(服务项目和产品)比较"));
    resize(900, 560);

    auto *filters = new QHBoxLayout;
    auto *codes = new QGroupBox(QStringLiteral("公共项目过滤"), this);
    auto *codesLayout = new QHBoxLayout(codes);
    // The three buttons share the group box as parent, which is what makes Qt treat them as one
    // exclusive choice.
    Radio_AllCodes = new QRadioButton(QStringLiteral("全部"), codes);
    Radio_PublicOnly = new QRadioButton(QStringLiteral("仅公共"), codes);
    Radio_NonPublicOnly = new QRadioButton(QStringLiteral("仅非公共"), codes);
    for (QRadioButton *r : {Radio_AllCodes, Radio_PublicOnly, Radio_NonPublicOnly})
        codesLayout->addWidget(r);
    Radio_AllCodes->setChecked(true);
    filters->addWidget(codes);

    auto *existence = new QGroupBox(QStringLiteral("存在方式过滤"), this);
    auto *existenceLayout = new QHBoxLayout(existence);
    ComboBox_Existence = new QComboBox(existence);
    // The order matters: CurrentFilter casts the index straight to the store's Existence value, so
    // entry 5, server only, becomes 5. A new entry has to match that enumeration.
    ComboBox_Existence->addItems({QStringLiteral("0.全部"), QStringLiteral("1.客户端服务端都有"), QStringLiteral("2.客户端有"),
                                  QStringLiteral("3.服务端有"), QStringLiteral("4.仅客户端有"), QStringLiteral("5.仅服务端有"),
                                  QStringLiteral("6.双方对应关系有问题")});
    existenceLayout->addWidget(ComboBox_Existence);
    filters->addWidget(existence);

    auto *category = new QGroupBox(QStringLiteral("分类过滤"), this);
    auto *categoryLayout = new QHBoxLayout(category);
    Radio_Services = new QRadioButton(QStringLiteral("服务项目"), category);
    Radio_Products = new QRadioButton(QStringLiteral("产品项目"), category);
    // Its own group: the public-code buttons are a choice of their own.
    auto *types = new QButtonGroup(this);
    types->addButton(Radio_Services);
    types->addButton(Radio_Products);
    Radio_Services->setChecked(true);
    ComboBox_Category = new QComboBox(category);
    ComboBox_Category->setMinimumContentsLength(12);
    categoryLayout->addWidget(Radio_Services);
    categoryLayout->addWidget(Radio_Products);
    categoryLayout->addWidget(ComboBox_Category, 1);
    filters->addWidget(category, 1);

    // The nine columns are filled by position in ApplyFilter; a change of the headings has to be
    // made there too.
    Model = new QStandardItemModel(0, 9, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("项目编号"), QStringLiteral("项目名称"),
                                      QStringLiteral("项目分类"), QStringLiteral("公共编号"), QStringLiteral("已停用否"),
                                      QStringLiteral("客户端有"), QStringLiteral("服务端有"), QStringLiteral("两方对应")});
    Grid = new QTableView(this);
    Grid->setModel(Model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);

    // Signals are connected last, so the initial choices above do not start a filter run while
    // controls are still missing. Each switch toggles two buttons, one off and one on; reacting
    // just to the one turned on filters once.
    for (QRadioButton *r : {Radio_AllCodes, Radio_PublicOnly, Radio_NonPublicOnly})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ApplyFilter();
        });
    connect(ComboBox_Existence, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(ComboBox_Category, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    // Services and products have different categories, so the list is refilled; that also
    // refreshes the grid.
    for (QRadioButton *r : {Radio_Services, Radio_Products})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                FillCategories();
        });
}

// Only the store changes here. The grid keeps its old rows until Prepare or a filter change reads
// the new ones.
void Tfm_ClientSvrItemCompare::BuildComparison(const QDomDocument &reply)
{
    m_store->BuildComparison(reply);
}

// Call it after BuildComparison, as filling the categories ends by showing the store's rows.
void Tfm_ClientSvrItemCompare::Prepare()
{
    FillCategories();
}

void Tfm_ClientSvrItemCompare::FillCategories()
{
    PickList list;
    if (Radio_Products->isChecked())
        m_services.dao->GetProductCategoryList(list);
    else
        m_services.dao->GetServiceCategoryList(list);
    {
        // Clearing and refilling the box would emit index changes and filter the grid against a
        // half-filled list. The blocker ends with this block, and one ApplyFilter follows.
        const QSignalBlocker block(ComboBox_Category);
        ComboBox_Category->clear();
        // This entry carries 0 where the others carry their category id, so CurrentFilter passes 0
        // when no category is chosen.
        ComboBox_Category->addItem(QStringLiteral("全部"), 0);
        for (int i = 0; i < list.count(); ++i)
            ComboBox_Category->addItem(list.text(i), list.id(i));
        ComboBox_Category->setCurrentIndex(0);
    }
    ApplyFilter();
}

ClientSvrItemCompareStore::Filter Tfm_ClientSvrItemCompare::CurrentFilter() const
{
    ClientSvrItemCompareStore::Filter filter;
    filter.publicity = Radio_PublicOnly->isChecked()      ? ClientSvrItemCompareStore::pubOnly
                       : Radio_NonPublicOnly->isChecked() ? ClientSvrItemCompareStore::pubNone
                                                          : ClientSvrItemCompareStore::pubAll;
    // An empty choice has index -1, which is raised to 0, the entry for all items.
    filter.existence = ClientSvrItemCompareStore::Existence(qMax(0, ComboBox_Existence->currentIndex()));
    // 0 stands for services and 1 for products, as in the item list's modes.
    filter.dataType = Radio_Products->isChecked() ? 1 : 0;
    filter.category = ComboBox_Category->currentData().toInt();
    return filter;
}

void Tfm_ClientSvrItemCompare::ApplyFilter()
{
    // Removing the rows keeps the column headings, which clearing the model would drop.
    Model->removeRows(0, Model->rowCount());
    // Numbers the rows shown, so it starts again at 1 with each filter.
    int number = 0;
    for (const ClientSvrItemCompareStore::Row &row : m_store->Rows(CurrentFilter())) {
        // The cells follow the order of the headings, and the model takes ownership of them. A
        // side's tick needs an id above 0: localId 0 with globalId 8 leaves the client column
        // blank and ticks the server column.
        QList<QStandardItem *> cells{new QStandardItem(QString::number(++number)), new QStandardItem(row.code),
                                     new QStandardItem(row.name),   new QStandardItem(row.cateName),
                                     new QStandardItem(row.globalCode), compareTick(row.stopped),
                                     compareTick(row.localId > 0),  compareTick(row.globalId > 0),
                                     compareTick(row.BothSides())};
        Model->appendRow(cells);
    }
    Grid->resizeColumnsToContents();
}

// Needs BuildComparison first, which supplies the server-only ids. If the user ends the wait, it
// returns without the closing message; a failure is raised to the caller.
void Tfm_ClientSvrItemCompare::DeleteServerOnlyItems()
{
    // Sent also when empty: the server then has nothing to delete.
    QDomDocument reply;
    if (!compareCall(m_services, ClientSvrItemCompareStore::DeleteVerb(),
                     ClientSvrItemCompareStore::DeleteParams(m_store->ServerOnlyIds()),
                     QStringLiteral("将服务端有本地没有的项目提交到服务端删除"), reply))
        return;
    // Shown over the parent, because this form itself is not on screen in the deletion mode.
    MessageService::information(QStringLiteral("项目删除完成"), MessageService::hintCaption(), parentWidget());
}

} // namespace quellix
