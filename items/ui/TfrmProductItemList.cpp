/*
 * Runs the window that lists products (mode 1) or services, either as a maintenance list or as a
 * picker for one or several items. The static entry points build the window, let Prepare fix mode
 * and kind, and then block in exec. A category click, the quick find and the filter dialog each
 * replace m_filter, and load fetches the rows under it, so these never add up. The grid's current
 * row moves the cursor of m_list, and the commands take their item id from that cursor. After a
 * change through m_store the rows are loaded again.
 */
#include "items/ui/TfrmProductItemList.h"

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "items/ItemStores.h"
#include "items/BaseDataStore.h"
#include "items/ui/TFram_ProductTypeTree.h"
#include "items/ui/TfrmProductItemEdit.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

namespace {


// Field, title and when it is shown: 0 always, 1 products only, 2 only
// with the right to see costs, 3 never.
struct Column
{
    const char *field;
    const char *title;
    FieldType type;
    int shown;
};

// Walked by index: entry i becomes field i of m_list, and setupColumns hides grid column i by the
// same number. An entry put among the first four changes which columns stay frozen. intID is never
// shown but has to stay, because CurrentItemId, reload, RebuildStock and SelectAll look it up by
// name.
const Column kColumns[] = {
    {"vhrCode", "编码", FieldType::WideString, 0},
    {"vhrName", "名称", FieldType::WideString, 0},
    {"vhrShortCode", "简码", FieldType::WideString, 0},
    {"vhrType", "分类", FieldType::WideString, 0},
    {"vhrUnit", "单位", FieldType::WideString, 0},
    {"decCost", "成本价", FieldType::Float, 2},
    {"decOutPrice", "零售价", FieldType::Float, 0},
    {"vhrGainType", "提成方式", FieldType::WideString, 3},
    {"decGainValue", "提成参数", FieldType::Float, 3},
    {"decTotalAmount", "库存量", FieldType::Float, 1},
    {"vhrSpec", "规格", FieldType::WideString, 1},
    {"vhrModel", "型号", FieldType::WideString, 1},
    {"decLowerLimit", "下限", FieldType::Float, 1},
    {"decUpperLimit", "上限", FieldType::Float, 1},
    {"vhrProducer", "生产商", FieldType::WideString, 1},
    {"vhrProvider", "供应商", FieldType::WideString, 1},
    {"vhrProducingArea", "产地", FieldType::WideString, 1},
    {"vhrNotSell", "外卖", FieldType::WideString, 1},
    {"bitIsStop", "是否停用", FieldType::Integer, 0},
    {"vhrRemark", "说明", FieldType::WideString, 0},
    {"intID", "intID", FieldType::Integer, 3},
};

} // namespace

void TfrmProductItemList::ShowItemList(const ItemsServices &services, int mode, QWidget *parent)
{
    TfrmProductItemList form(services, parent);
    form.Prepare(mode, pkList);
    form.exec();
}

// Needs both the accepted result and Picked, since m_picked is set only in ConfirmReturn after an
// empty list and a stopped item were refused. itemId is overwritten in either case, so a cancelled
// pick leaves 0 there and not the caller's old value. The form still exists after exec, which is
// why its current row can be read.
bool TfrmProductItemList::PickItem(const ItemsServices &services, int mode, int &itemId, QWidget *parent)
{
    TfrmProductItemList form(services, parent);
    form.Prepare(mode, pkSingle);
    const bool picked = form.exec() == QDialog::Accepted && form.Picked();
    itemId = picked ? form.CurrentItemId() : 0;
    return picked;
}

// Returns nothing: the ids reach the caller through the callback while the window is still open,
// and those already handed over stay handed over when the window is then left with Exit. Whatever
// the callback captures must live until exec returns.
void TfrmProductItemList::PickItems(const ItemsServices &services, int mode, PickCallback callback, QWidget *parent)
{
    TfrmProductItemList form(services, parent);
    form.Prepare(mode, pkMulti, std::move(callback));
    form.exec();
}

TfrmProductItemList::TfrmProductItemList(const ItemsServices &services, QWidget *parent)
    : TfListFormBase(parent), m_services(services), m_list(std::make_unique<MemTable>())
{
    m_treeStore = services.stores->CodeTree(*services.uploads);
    m_store = services.stores->ItemList(*services.baseData, services.server, *services.stock);
    // The stored choice is read for each kind of window, but Prepare drops it again unless the
    // kind is pkMulti.
    m_multiSelect = m_store->GetMultiSelect();
    resize(1000, 620);

    for (const Column &c : kColumns) {
        MemField f;
        f.name = QString::fromLatin1(c.field);
        f.type = c.type;
        f.displayLabel = QString::fromUtf8(c.title);
        f.readOnly = true;
        m_list->addField(f);
    }
    m_list->open();

    QMenu *menu = addListMenu(QStringLiteral("操作"));
    actNew = addCommand(menu, QStringLiteral("新增(&N)..."), QStringLiteral("新增"), [this] { NewItem(); }, true);
    actEdit = addCommand(menu, QStringLiteral("修改(&E)..."), QStringLiteral("修改"), [this] { EditItem(); }, true);
    actStop = addCommand(menu, QStringLiteral("停用"), QStringLiteral("停用"), [this] { StopOrEnable(); }, true);
    menu->addSeparator();
    // load reads the check mark itself, so the command has nothing to pass on. With no id given to
    // reload, the selection goes back to the first row.
    actShowStopped = addCommand(menu, QStringLiteral("显示禁用项目"), QString(), [this] { reload(); });
    actShowStopped->setCheckable(true);
    // pnlFind and edtKey are created further down. The lambda captures this and reads the pointers
    // only when the command runs, so the order does not matter here.
    actFind = addCommand(menu, QStringLiteral("快速查找(&F8)"), QStringLiteral("查找"), [this] {
        pnlFind->setVisible(!pnlFind->isVisible());
        if (pnlFind->isVisible())
            edtKey->setFocus();
    });
    actFind->setShortcut(Qt::Key_F8);
    actFilter = addCommand(menu, QStringLiteral("过滤(&F)"), QStringLiteral("过滤"), [this] { FilterDialog(); });
    menu->addSeparator();
    // The recomputations stop where they fail; what they did stays done.
    actRenumber = addCommand(menu, QStringLiteral("重新计算编码"), QString(), [this] { RenumberCodes(); }, true);
    actShortCodes = addCommand(menu, QStringLiteral("重新计算简码"), QString(), [this] { RebuildShortCodes(); }, true);
    actStockCurrent = addCommand(menu, QStringLiteral("重新计算当前产品入出库"), QString(), [this] { RebuildStock(false); }, true);
    actStockAll = addCommand(menu, QStringLiteral("重新计算所有产品入出库"), QString(), [this] { RebuildStock(true); }, true);
    menu->addSeparator();
    addExitCommand(menu, QStringLiteral("退出(&X)"), QStringLiteral("退出"));
    // The toolbar shows its own action for this command, so the caption has to be changed in two
    // places; updateStopCaption allows for a null pointer here.
    m_stopToolAction = toolActionOf(actStop);

    frmTree = new TFram_ProductTypeTree(*m_treeStore, this);
    // Must be set before Prepare works on the tree, so that a click reported from there finds its
    // handler.
    frmTree->OnClick = [this](QObject *) { ApplyCategoryFilter(); };

    pnlFind = new QWidget(this);
    edtKey = new QComboBox(pnlFind);
    edtKey->setEditable(true);
    edtKey->setMaxVisibleItems(20);
    edtKey->setInsertPolicy(QComboBox::InsertAtTop);
    edtKey->setMinimumWidth(220);
    btnQuery = new QPushButton(QStringLiteral("查询(&Q)"), pnlFind);
    auto *hint = new QLabel(QStringLiteral("    输入拼音简码或汉字,回车(即确认键)后,光标自动进入表格,使用光标键(即向上或向下键)上下移动,"
                                           "回车(即确认键)直接选择相应项目"),
                            pnlFind);
    hint->setWordWrap(true);
    auto *findRow = new QHBoxLayout(pnlFind);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(new QLabel(QStringLiteral("关键词"), pnlFind));
    findRow->addWidget(edtKey);
    findRow->addWidget(btnQuery);
    findRow->addWidget(hint, 1);
    pnlFind->hide();

    grdItems = new QTableView(this);
    m_model = new MemTableModel(m_list.get(), this);
    grdItems->setModel(m_model);
    grdItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // A title click sorts by that column; the list itself comes by code.
    grdItems->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 marks no column, so the list starts without a sort arrow.
    grdItems->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(grdItems->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        QHeaderView *header = grdItems->horizontalHeader();
        // Only a repeated click on an ascending column turns the order round. For example, a first
        // click on column 6 sorts ascending, the second descending, the third ascending again, and
        // a click on column 1 after that starts ascending.
        const Qt::SortOrder order = header->sortIndicatorSection() == section && header->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        header->setSortIndicator(section, order);
        m_model->sort(section, order);
    });
    grdItems->verticalHeader()->setDefaultSectionSize(22);
    grdItems->installEventFilter(this);
    // Code, name, short code and category stay beside the prices scrolled to.
    FrozenColumns::Attach(grdItems, 4);

    btnConfirm = new QPushButton(QStringLiteral("确定返回(&C)"), this);
    btnSelectAll = new QPushButton(QStringLiteral("全选"), this);
    chkMultiSelect = new QCheckBox(QStringLiteral("多选"), this);
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkMultiSelect);
    buttons->addStretch(1);
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnExit);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(frmTree);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(pnlFind);
    rightLayout->addWidget(grdItems, 1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});

    QVBoxLayout *layout = layOutList();
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // reject makes exec return something other than Accepted, so PickItem reports false and 0.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { runGuarded([this] { QuickFind(); }); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { runGuarded([this] { ConfirmReturn(); }); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { runGuarded([this] { SelectAll(); }); });
    // Connected to clicked and not to toggled: Prepare calls setChecked, which emits toggled but
    // not clicked, so restoring the stored choice does not write it back to the store.
    connect(chkMultiSelect, &QCheckBox::clicked, this, [this](bool on) {
        runGuarded([this, on] {
            m_multiSelect = on;
            m_store->SetMultiSelect(on);
        });
    });
    connect(grdItems, &QTableView::doubleClicked, this, [this] { runGuarded([this] { ChooseRow(); }); });
    // Has to follow setModel, because the view gets a new selection model with each model and this
    // connection would stay with the old one. The view's row is used directly as the row of
    // m_list, so a proxy model that sorts or filters in between would make the commands act on the
    // wrong item.
    connect(grdItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_list->moveTo(current.row());
                updateStopCaption();
            });
    // The key field takes the focus as the combo box: what is typed reaches
    // its line edit through the box, past the line edit's own filters.
    edtKey->installEventFilter(this);
    edtKey->lineEdit()->installEventFilter(this);
}

// Defaulted here, where the stores and MemTable are complete types that unique_ptr can delete.
TfrmProductItemList::~TfrmProductItemList() = default;

// EAbort ends the work silently, and its clause stands first so that it stays silent even where
// Exception would match too. Other Exception objects become a warning box and the window stays
// usable; anything else passes through to the caller.
void TfrmProductItemList::runGuarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

// Mode, kind and callback are stored before the tree is touched, because a category click runs
// load, and load reads m_mode. Call it once before exec; the constructor leaves the list open but
// without rows.
void TfrmProductItemList::Prepare(int mode, PickerKind kind, PickCallback callback)
{
    m_mode = mode;
    m_kind = kind;
    m_callback = std::move(callback);
    setWindowTitle(mode == 1 ? QStringLiteral("产品项目") : QStringLiteral("服务项目"));
    const bool products = mode == 1;
    actStockCurrent->setVisible(products);
    actStockAll->setVisible(products);
    // A picker only picks: the maintenance commands stay with the list.
    const bool picker = kind != pkList;
    if (picker)
        setWriteCommandsVisible(false);
    btnSelectAll->setVisible(kind == pkMulti);
    chkMultiSelect->setVisible(kind == pkMulti);
    if (kind == pkMulti)
        chkMultiSelect->setChecked(m_multiSelect);
    else
        m_multiSelect = false;
    pnlFind->hide();
    frmTree->Init(mode);
    frmTree->SelectFirst();
    // The focus is set last: ApplyCategoryFilter gives it to the grid, and a picker should start
    // in the key field.
    if (picker) {
        reload();
        pnlFind->show();
        edtKey->setFocus();
    }
}

// Runs after every load, so the right to see costs is asked afresh each time. decCost (2) needs
// that right, decTotalAmount (1) needs mode 1, and intID (3) matches none of the conditions and
// stays hidden.
void TfrmProductItemList::setupColumns()
{
    const bool showCost = m_services.UserShowCost();
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const Column &c = kColumns[i];
        bool shown = c.shown == 0 || (c.shown == 1 && m_mode == 1) || (c.shown == 2 && showCost);
        grdItems->setColumnHidden(i, !shown);
    }
}

void TfrmProductItemList::load()
{
    m_store->Load(*m_list, m_mode, actShowStopped->isChecked(), m_filter);
    setupColumns();
    if (!m_list->isEmpty())
        grdItems->selectRow(0);
    // Called directly because an empty list, or a row 0 that was already current, may give no
    // currentRowChanged, and the caption would then still describe the former row.
    updateStopCaption();
}

// An id of 0 or less, the default, leaves the first row selected as load did. The same happens
// when the id is no longer among the rows, for example after an item was stopped while stopped
// items are hidden.
void TfrmProductItemList::reload(int keepItemId)
{
    load();
    if (keepItemId > 0) {
        const int row = m_list->findRow(m_list->fieldIndex(QStringLiteral("intID")), keepItemId);
        if (row >= 0) {
            // The cursor is moved explicitly, since selectRow signals a change only when the
            // grid's current row really changes.
            m_list->moveTo(row);
            grdItems->selectRow(row);
        }
    }
}

// 0 means that there is no current item; ChooseRow relies on this when it tests for id > 0.
int TfrmProductItemList::CurrentItemId() const
{
    if (m_list->isEmpty() || m_list->currentRow() < 0)
        return 0;
    return m_list->asInteger(QStringLiteral("intID"));
}

// The caption names what the command will do, not the present state: a stopped item offers to
// enable. Without a current row it reads as for an active item.
void TfrmProductItemList::updateStopCaption()
{
    const bool stopped = !m_list->isEmpty() && m_list->currentRow() >= 0
        && m_list->asInteger(QStringLiteral("bitIsStop")) != 0;
    const QString caption = stopped ? QStringLiteral("启用") : QStringLiteral("停用");
    actStop->setText(caption);
    if (m_stopToolAction)
        m_stopToolAction->setText(caption);
}

void TfrmProductItemList::ApplyCategoryFilter()
{
    const QString filterText = frmTree->FilterText();
    // section with start 1 keeps everything behind the first equals sign: "a=5" gives "5", and a
    // text without the sign gives an empty string.
    m_filter = ProductItemListStore::CategoryFilter(filterText.section(QLatin1Char('='), 1));
    load();
    grdItems->setFocus();
}

// A blank key still builds a filter and loads, but is not remembered. The text goes to the filter
// untrimmed, and findText compares exactly, so the same key is not entered twice.
void TfrmProductItemList::QuickFind()
{
    const QString key = edtKey->currentText();
    m_filter = ProductItemListStore::QuickFindFilter(key);
    if (!key.trimmed().isEmpty() && edtKey->findText(key) < 0) {
        edtKey->blockSignals(true);
        edtKey->insertItem(0, key);
        // Keeps the 20 newest keys: with 20 entries the insert at the top makes 21, and the last
        // one, the oldest, is removed.
        while (edtKey->count() > 20)
            edtKey->removeItem(edtKey->count() - 1);
        // Makes the entry just inserted the current one, so the field goes on showing the key that
        // was typed. Signals are still blocked, so the change is not reported.
        edtKey->setCurrentIndex(0);
        edtKey->blockSignals(false);
    }
    load();
}

void TfrmProductItemList::FilterDialog()
{
    // The former filter is dropped first, so a list that it had emptied is loaded in full before
    // the dialog opens over the grid. Leaving early below keeps m_filter empty for the next load.
    m_filter = {};
    if (m_list->isEmpty())
        load();
    TQueryCondition condition;
    QString readable;
    if (!findCondition(m_store->QuerySource(), grdItems, condition, readable))
        return;
    const bool showCost = m_services.UserShowCost();
    // The check looks for the column title in the readable condition. It has to match the title of
    // decCost in kColumns, so a change to that title must be made here too.
    if (!showCost && readable.contains(QStringLiteral("成本价"))) {
        MessageService::information(QStringLiteral("你没有权力查询成本价"), MessageService::hintCaption(), this);
        return;
    }
    // The leading " and " makes the text a continuation of a where clause, and the values travel
    // beside it as parameters. An empty condition leaves the filter empty, so the load below is
    // not narrowed.
    if (!condition.isEmpty())
        m_filter = {QStringLiteral(" and ") + condition.sql, condition.params};
    load();
}

// When OpenEditor is set it takes the place of the dialog and gets the same four facts. Neither
// way reports a result, so the callers load the list again whatever happened in the editor.
void TfrmProductItemList::openEditor(bool isNew, int itemId, int defaultCategory)
{
    if (OpenEditor) {
        OpenEditor(m_mode, isNew, itemId, defaultCategory);
        return;
    }
    TfrmProductItemEdit editor(m_services, this);
    editor.setWindowTitle(windowTitle());
    editor.Prepare(m_mode, isNew ? TfrmProductItemEdit::stNew : TfrmProductItemEdit::stEdit, itemId, defaultCategory);
    editor.exec();
}

void TfrmProductItemList::NewItem()
{
    // The result is not looked at, so a missing right can stop the command only by an exception.
    // It therefore has to come before any other step.
    m_services.NeedPurview(m_mode == 1 ? 402 : 104);
    if (m_list->isEmpty())
        load();
    openEditor(true, 0, frmTree->SelectedCategoryId());
    load();
    // The editor hands back no id, so the new item cannot be looked up by reload; the last row is
    // selected in its place.
    if (!m_list->isEmpty()) {
        m_list->last();
        grdItems->selectRow(m_list->currentRow());
    }
}

void TfrmProductItemList::EditItem()
{
    m_services.NeedPurview(m_mode == 1 ? 402 : 104);
    if (m_list->isEmpty())
        return;
    // Taken before the editor opens, because reload refills m_list and the cursor then no longer
    // stands for this item.
    const int id = CurrentItemId();
    openEditor(false, id, 0);
    reload(id);
}

void TfrmProductItemList::StopOrEnable()
{
    m_services.NeedPurview(m_mode == 1 ? 402 : 104);
    if (m_list->isEmpty())
        return;
    const int id = CurrentItemId();
    // Asks the store and not the bitIsStop column of the loaded row, which may be older than the
    // stored state.
    const bool stopped = m_store->IsStopped(id);
    // A product stopped while it holds stock leaves that stock out of every
    // sale and stock bill: the manager hears how much before he agrees.
    const double held = stopped ? 0 : m_store->StockHeld(id);
    // Three cases: a stopped item gets the enable question, an active one with stock held, say
    // 12.5, gets the question with that amount in it, and an active one with 0 gets the plain stop
    // question. The stock is not asked for when the item is to be enabled.
    const QString question = stopped   ? QStringLiteral("确定启用该项目吗?")
                             : held != 0 ? QStringLiteral("该产品还有库存 %1,停用后将不能再选用,确定停用该项目吗?").arg(FloatToStr(held))
                                         : QStringLiteral("确定停用该项目吗?");
    if (MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::OkCancel, this) != MessageService::Answer::Ok)
        return;
    m_store->ToggleStop(id);
    reload(id);
}

void TfrmProductItemList::RenumberCodes()
{
    m_services.NeedPurview(m_mode == 1 ? 402 : 104);
    // Only the mode is passed, so the current filter does not limit which items are renumbered. An
    // exception here skips both the load and the success message.
    m_store->RenumberCodes(m_mode);
    load();
    MessageService::information(QStringLiteral("操作成功"), MessageService::hintCaption(), this);
}

void TfrmProductItemList::RebuildShortCodes()
{
    m_services.NeedPurview(m_mode == 1 ? 402 : 104);
    m_store->RebuildShortCodes(m_mode);
    load();
    MessageService::information(QStringLiteral("操作成功"), MessageService::hintCaption(), this);
}

// With all set, the ids are those of the rows now in m_list: if a category filter shows 30
// products, 30 ids go to the store. Otherwise the list holds the current item alone. The ids are
// copied out before load replaces the rows.
void TfrmProductItemList::RebuildStock(bool all)
{
    if (m_list->isEmpty())
        return;
    QList<int> ids;
    if (all) {
        const int field = m_list->fieldIndex(QStringLiteral("intID"));
        for (int r = 0; r < m_list->rowCount(); ++r)
            ids << m_list->valueAt(r, field).toInt();
    } else {
        ids << CurrentItemId();
    }
    m_store->RebuildStock(ids);
    load();
    MessageService::information(QStringLiteral("操作成功"), MessageService::hintCaption(), this);
}

// Double click, Return, Enter and Space in the grid all end here, and the kind decides: the list
// opens the editor, the single picker confirms, the multi picker hands the id to the callback.
void TfrmProductItemList::ChooseRow()
{
    switch (m_kind) {
    case pkList:
        EditItem();
        return;
    case pkSingle:
        ConfirmReturn();
        return;
    case pkMulti:
        break;
    }
    const int id = CurrentItemId();
    if (m_callback && id > 0) {
        // Caught here and not left to runGuarded, so that the code below still decides whether the
        // window closes. The success message comes only in multi-select, where the window stays
        // open and would otherwise give no sign.
        try {
            if (!m_callback(id))
                MessageService::information(QStringLiteral("选择失败."), MessageService::hintCaption(), this);
            else if (m_multiSelect)
                MessageService::information(QStringLiteral("选择成功."), MessageService::hintCaption(), this);
        } catch (const Exception &e) {
            MessageService::warning(e.message(), MessageService::hintCaption(), this);
        }
    }
    if (!m_multiSelect)
        accept();
}

void TfrmProductItemList::ConfirmReturn()
{
    // The plain list has nobody to return an item to, so the button only hides the find panel and
    // the window stays open.
    if (m_kind == pkList) {
        pnlFind->hide();
        return;
    }
    if (m_list->isEmpty())
        return;
    // A stopped item can be the current row when stopped ones are shown, so it is refused here and
    // the window stays open for another choice.
    if (m_list->asInteger(QStringLiteral("bitIsStop")) != 0) {
        MessageService::error(QStringLiteral("该项目已经停用!"), QString(), this);
        return;
    }
    m_picked = true;
    accept();
}

// Hands over every loaded row in list order and ignores what the callback answers. If the callback
// throws, runGuarded shows the message, the remaining ids are not handed over and the window stays
// open. The callback must not reload or change m_list, as the loop reads it row by row.
void TfrmProductItemList::SelectAll()
{
    if (m_callback) {
        const int field = m_list->fieldIndex(QStringLiteral("intID"));
        for (int r = 0; r < m_list->rowCount(); ++r)
            m_callback(m_list->valueAt(r, field).toInt());
    }
    accept();
}

bool TfrmProductItemList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the table view, which would otherwise handle it
        // itself.
        if (watched == grdItems && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            runGuarded([this] { ChooseRow(); });
            return true;
        }
        if (watched == edtKey || watched == edtKey->lineEdit()) {
            QLineEdit *line = edtKey->lineEdit();
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // No search is needed here, as each key release before has already run one; Return
                // only takes the focus to the rows found.
                grdItems->setFocus();
                return true;
            }
            // The arrows leave the field only at its ends and with nothing selected. With "abc"
            // typed, Right at position 3 goes to the next widget, while at position 2 it just
            // moves the cursor; Left does the same at position 0.
            if (key->key() == Qt::Key_Left && line->cursorPosition() == 0 && !line->hasSelectedText()) {
                focusNextPrevChild(false);
                return true;
            }
            if (key->key() == Qt::Key_Right && line->cursorPosition() == line->text().size() && !line->hasSelectedText()) {
                focusNextPrevChild(true);
                return true;
            }
        }
    }
    // Searches on release and not on press, because this filter sees a press before the line edit
    // has taken the character, and currentText would lack it.
    if (event->type() == QEvent::KeyRelease && (watched == edtKey || watched == edtKey->lineEdit())) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return changes no text, and a search would load the list again and throw the selection
        // back to the first row.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            runGuarded([this] { QuickFind(); });
    }
    // All other events go on to the base class, whose answer decides whether they reach the
    // watched widget.
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
