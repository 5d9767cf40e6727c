/*
 * Shows one kind of base data as a tree with a single top node and, beside it, a list of the
 * entries under that node, with commands to create, edit, stop and enable entries. RefreshAll
 * drives the display: it rebuilds the tree first, then the list and the counts, because both of
 * these take the parent id from the top node. The commands change data through the store or the
 * editor dialog and then reload, so the widgets are not patched by hand for long. The
 * stopped-entries switch and the read-only flag are shared state that steers loading and the
 * commands.
 */
#include "items/ui/TfrmBaseData.h"

#include "core/gui/MessageService.h"
#include "core/gui/TTreeNodeData.h"
#include "core/gui/UPublicKWGui.h"
#include "core/tools/Exceptions.h"
#include "items/ui/TfrmBaseDataEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {


// Gives the caption of a tree node, with the code in brackets before the name: code 01 and name
// Cash become 〖01〗Cash.
QString nodeText(const QString &code, const QString &name)
{
    return QStringLiteral("〖") + code + QStringLiteral("〗") + name;
}

} // namespace

TfrmBaseData::TfrmBaseData(BaseDataStore &store, const QString &kindCaption, QWidget *parent)
    : QDialog(parent), m_store(store), m_kind(kindCaption)
{
    setWindowTitle(kindCaption);
    resize(760, 500);

    actNew = new QAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("新建(&N)..."), this);
    // Both stop commands read "停用" or "启用" once the editor shows.
    actStop = new QAction(QStringLiteral("启用(&S)"), this);
    actProperties = new QAction(QStringLiteral("属性(&P)"), this);
    actRefresh = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("刷新(&F)"), this);
    actExit = new QAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出(&X)"), this);
    actShowStopped = new QAction(QStringLiteral("显示禁用数据"), this);
    actShowStopped->setCheckable(true);
    actListNew = new QAction(QStringLiteral("新建(&D)..."), this);
    actListRefresh = new QAction(QStringLiteral("刷新(&F)"), this);
    actListStop = new QAction(QStringLiteral("启用(&S)"), this);
    actListProperties = new QAction(QStringLiteral("属性(&R)"), this);
    actAutoArrange = new QAction(QStringLiteral("自动排列(&A)"), this);
    actAutoArrange->setCheckable(true);
    // An action group is exclusive by default, so checking one view style unchecks the others. The
    // position in actViewStyles is the style number SetViewStyle expects: 0 large icons, 1 small
    // icons, 2 list, 3 details. Reordering these texts would break that mapping.
    auto *styles = new QActionGroup(this);
    for (const QString &text : {QStringLiteral("大图标(&G)"), QStringLiteral("小图标(&M)"), QStringLiteral("列表(&L)"),
                                QStringLiteral("详细信息(&D)")}) {
        QAction *a = styles->addAction(text);
        a->setCheckable(true);
        actViewStyles << a;
    }
    actViewStyles.last()->setChecked(true);

    auto *menuBar = new QMenuBar(this);
    QMenu *mnuOperate = menuBar->addMenu(QStringLiteral("操作(&O)"));
    mnuOperate->addAction(actNew);
    mnuOperate->addAction(actStop);
    mnuOperate->addAction(actProperties);
    mnuOperate->addSeparator();
    mnuOperate->addAction(actRefresh);
    mnuOperate->addSeparator();
    mnuOperate->addAction(actExit);
    QMenu *mnuView = menuBar->addMenu(QStringLiteral("查看(&V)"));
    mnuView->addAction(actShowStopped);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar entries are separate actions with shorter texts, so each has to be connected,
    // and tbNew also disabled, alongside its menu counterpart.
    tbNew = toolBar->addAction(actNew->icon(), QStringLiteral("新增"));
    QAction *tbRefresh = toolBar->addAction(actRefresh->icon(), QStringLiteral("刷新"));
    QAction *tbExit = toolBar->addAction(actExit->icon(), QStringLiteral("退出"));

    tvTree = new QTreeWidget(this);
    tvTree->setHeaderHidden(true);
    lvIcons = new QListWidget(this);
    lvDetails = new QTreeWidget(this);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("简码"), QStringLiteral("禁用")});
    lvDetails->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Both list widgets are filled with the same entries and only one is visible, so changing the
    // view needs no reload.
    stkList = new QStackedWidget(this);
    stkList->addWidget(lvIcons);
    stkList->addWidget(lvDetails);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(tvTree);
    splitter->addWidget(stkList);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 520});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    pnlKind = new QLabel(this);
    pnlAll = new QLabel(this);
    pnlActive = new QLabel(this);
    pnlStopped = new QLabel(this);
    for (QLabel *l : {pnlKind, pnlAll, pnlActive, pnlStopped}) {
        l->setMinimumWidth(120);
        status->addWidget(l, 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);

    // One context menu serves both list widgets. Its commands work on whichever list is in front,
    // because SelectedListId looks at the current page of the stack.
    mnuList = new QMenu(this);
    mnuList->addAction(actListNew);
    mnuList->addAction(actListRefresh);
    QMenu *mnuStyles = mnuList->addMenu(QStringLiteral("查看"));
    for (QAction *a : actViewStyles)
        mnuStyles->addAction(a);
    QMenu *mnuArrange = mnuList->addMenu(QStringLiteral("排列图标(&I)"));
    mnuArrange->addAction(actAutoArrange);
    mnuList->addSeparator();
    mnuList->addAction(actListStop);
    mnuList->addAction(actListProperties);
    for (QWidget *list : {static_cast<QWidget *>(lvIcons), static_cast<QWidget *>(lvDetails)}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &pos) { mnuList->exec(list->mapToGlobal(pos)); });
    }

    // Commands that reach the store go through guarded, so that a thrown error ends in a message
    // instead of leaving the slot.
    for (QAction *a : {actNew, tbNew, actListNew})
        connect(a, &QAction::triggered, this, [this] { guarded([this] { NewClick(); }); });
    for (QAction *a : {actRefresh, tbRefresh, actListRefresh})
        connect(a, &QAction::triggered, this, [this] { guarded([this] { RefreshAll(); }); });
    for (QAction *a : {actExit, tbExit})
        connect(a, &QAction::triggered, this, &QDialog::reject);
    for (QAction *a : {actStop, actListStop})
        connect(a, &QAction::triggered, this, [this] { guarded([this] { StopClick(); }); });
    connect(actProperties, &QAction::triggered, this, [this] { guarded([this] { TreePropertiesClick(); }); });
    connect(actListProperties, &QAction::triggered, this, [this] { guarded([this] { ListPropertiesClick(); }); });
    connect(actShowStopped, &QAction::toggled, this, [this](bool on) { guarded([this, on] { SetShowStopped(on); }); });
    for (int i = 0; i < actViewStyles.size(); ++i)
        connect(actViewStyles[i], &QAction::triggered, this, [this, i] { SetViewStyle(i); });
    // Turning sorting off does not bring back the earlier order, so the list is refilled from the
    // remembered entries. If the store gave B, A, switching on shows A, B and switching off shows
    // B, A again.
    connect(actAutoArrange, &QAction::toggled, this, [this](bool on) {
        lvIcons->setSortingEnabled(on);
        lvDetails->setSortingEnabled(on);
        if (on) {
            lvIcons->sortItems();
            lvDetails->sortItems(0, Qt::AscendingOrder);
        } else {
            fillList(m_listEntries);
        }
    });
    // The entries have no children of their own, so a click on any node but the top one empties
    // the list.
    connect(tvTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        guarded([this, node] {
            if (node == TopNode())
                showEntriesOfTop();
            else
                fillList({});
        });
    });
    connect(tvTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        guarded([this, node] {
            if (node == TopNode()) {
                showEntriesOfTop();
            } else {
                tvTree->setCurrentItem(node);
                // This may rebuild the tree and free node, so node must not be used after this
                // call. The list is emptied afterwards because the double-clicked node was an
                // entry, matching the single click.
                TreePropertiesClick();
                fillList({});
            }
        });
    });
    connect(lvIcons, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { ListPropertiesClick(); }); });
    connect(lvDetails, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { ListPropertiesClick(); }); });
    // Brings the stacked page in line with the details style already checked above.
    SetViewStyle(3);
}

void TfrmBaseData::ShowBaseData(BaseDataStore &store, const QString &kindCaption, QWidget *parent)
{
    TfrmBaseData form(store, kindCaption, parent);
    form.exec();
}

// The first load waits until the dialog is shown, so messages about a missing kind or parent
// appear over a visible window.
void TfrmBaseData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before loading, so a later show event does not load again, even if this first load
    // failed.
    m_shown = true;
    guarded([this] {
        // Start with the stopped entries hidden, which is why both stop commands read as stopping
        // rather than enabling.
        m_showStopped = false;
        actStop->setText(QStringLiteral("停用"));
        actListStop->setText(QStringLiteral("停用"));
        RefreshAll();
        setWindowTitle(m_kind);
    });
}

// Runs a command and turns its exceptions into a message box. EAbort is caught first and
// swallowed, so a command can end quietly by throwing it. Exceptions of types not listed here
// still get out.
void TfrmBaseData::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    } catch (const std::exception &e) {
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

QTreeWidgetItem *TfrmBaseData::TopNode() const { return tvTree->topLevelItemCount() ? tvTree->topLevelItem(0) : nullptr; }

// The order matters: the list and the counts read the parent id from the top node that LoadTree
// creates.
void TfrmBaseData::RefreshAll()
{
    LoadTree();
    LoadList();
    RefreshCounts();
}

void TfrmBaseData::LoadTree()
{
    if (m_kind.isEmpty()) {
        MessageService::question(QStringLiteral("未传入参数！"), MessageService::hintCaption(), MessageService::Buttons::OkCancel, this);
        return;
    }
    BaseDataStore::Entry top;
    // Returning before the clear leaves the previous tree in place when the top row is not found;
    // on the first load the tree stays empty and TopNode gives null.
    if (!m_store.FindTopRow(m_kind, top))
        return;
    tvTree->clear();
    auto *topNode = new QTreeWidgetItem(tvTree, {nodeText(top.code, m_kind)});
    topNode->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The id and code stored here are what the other methods later read back from the top node as
    // the parent of new and edited entries. The name is the kind itself, not one taken from the
    // row.
    UPublicKWGui::SetTreeNodeData(topNode, TTreeNodeData{top.id, top.code, m_kind, top.type});
    // The top node is already in the tree at this point, but without a valid id no entries are
    // loaded below it.
    if (top.id <= 0) {
        MessageService::information(QStringLiteral("未找到上级ID！"), MessageService::hintCaption(), this);
        return;
    }
    for (const BaseDataStore::Entry &e : m_store.Entries(top.id, m_showStopped)) {
        auto *node = new QTreeWidgetItem(topNode, {nodeText(e.code, e.name)});
        node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        UPublicKWGui::SetTreeNodeData(node, TTreeNodeData{e.id, e.code, e.name, e.type});
    }
    topNode->setExpanded(true);
}

// Without a top node the list is simply emptied. Otherwise the entries are read from the store
// again rather than copied from the tree, which keeps no short code or stopped mark.
void TfrmBaseData::showEntriesOfTop()
{
    QTreeWidgetItem *top = TopNode();
    fillList(top ? m_store.Entries(UPublicKWGui::GetTreeNodeID(top), m_showStopped) : QList<BaseDataStore::Entry>());
}

void TfrmBaseData::LoadList() { showEntriesOfTop(); }

void TfrmBaseData::fillList(const QList<BaseDataStore::Entry> &entries)
{
    // Remembers the store's order for the moment automatic arranging is switched off. That handler
    // passes m_listEntries itself, and assigning a QList to itself is harmless.
    m_listEntries = entries;
    lvIcons->clear();
    lvDetails->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const BaseDataStore::Entry &e : entries) {
        auto *item = new QListWidgetItem(icon, e.name, lvIcons);
        // Both widgets keep the entry's id under the same role, the details view in column 0, so
        // SelectedListId can answer for either of them.
        item->setData(Qt::UserRole, e.id);
        auto *row = new QTreeWidgetItem(lvDetails, {e.name, e.code, e.shortCode,
                                                    e.stopped ? QStringLiteral("是") : QStringLiteral("否")});
        row->setIcon(0, icon);
        row->setData(0, Qt::UserRole, e.id);
    }
    // Sorts by name after filling, so a reload keeps the arrangement the user chose.
    if (actAutoArrange->isChecked()) {
        lvIcons->sortItems();
        lvDetails->sortItems(0, Qt::AscendingOrder);
    }
}

void TfrmBaseData::RefreshCounts()
{
    pnlKind->setText(m_kind);
    QTreeWidgetItem *top = TopNode();
    if (!top) {
        pnlAll->clear();
        pnlActive->clear();
        pnlStopped->clear();
        return;
    }
    // The counts take no account of the stopped-entries switch, so they stay the same whichever
    // entries the list is showing.
    const BaseDataStore::Counts c = m_store.CountEntries(UPublicKWGui::GetTreeNodeID(top));
    pnlAll->setText(QStringLiteral("共：%1 个").arg(c.all));
    pnlActive->setText(QStringLiteral("启用：%1 个").arg(c.active));
    pnlStopped->setText(QStringLiteral("禁用：%1 个").arg(c.stopped));
}

// Disables the commands that create or stop entries. Properties stay available, because EditRow
// passes the flag on and the editor opens read-only.
void TfrmBaseData::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QAction *a : {actNew, tbNew, actListNew, actStop, actListStop})
        a->setEnabled(!readOnly);
}

// Returns the id of the new entry, or -1 when the parent id is below 1, the form is read-only, or
// the editor did not end in the Saved state. The read-only check here also covers calls that do
// not come from the disabled buttons.
int TfrmBaseData::NewRow(int parentId, const QString &parentCode)
{
    if (parentId < 1 || m_readOnly)
        return -1;
    TfrmBaseDataEdit dialog(m_store, m_kind, this);
    dialog.StartNew(parentId, parentCode);
    dialog.exec();
    // The editor may have saved entries and still end in another state. The caller sees -1 then
    // and does not reload, so the reload is done here to show what was saved.
    if (dialog.SavedAny() && dialog.State() != TfrmBaseDataEdit::Saved)
        RefreshAll();
    return dialog.State() == TfrmBaseDataEdit::Saved ? dialog.RowId() : -1;
}

// Returns true only if the editor ended in the Saved state. A row id below 1 or a row that cannot
// be loaded gives false without opening the editor.
bool TfrmBaseData::EditRow(int rowId, const QString &parentCode)
{
    if (rowId < 1)
        return false;
    TfrmBaseDataEdit dialog(m_store, m_kind, this);
    // The flag is handed over before the row is loaded into the editor.
    dialog.SetReadOnly(m_readOnly);
    if (!dialog.LoadExisting(rowId, parentCode))
        return false;
    dialog.exec();
    return dialog.State() == TfrmBaseDataEdit::Saved;
}

void TfrmBaseData::NewClick()
{
    QTreeWidgetItem *top = TopNode();
    if (!top)
        return;
    // NewRow gives -1 when nothing needs showing or when it has already reloaded, so only a
    // positive id leads to a reload here.
    if (NewRow(UPublicKWGui::GetTreeNodeID(top), UPublicKWGui::GetTreeNodeStr1(top)) > 0)
        RefreshAll();
}

void TfrmBaseData::TreePropertiesClick()
{
    QTreeWidgetItem *node = tvTree->currentItem();
    if (!node) {
        MessageService::information(QStringLiteral("请选择项目节点！"), MessageService::hintCaption(), this);
        return;
    }
    // Nodes of kind 1 are system nodes and are refused with a message before the editor opens.
    if (UPublicKWGui::GetTreeNodeKind(node) == 1) {
        MessageService::information(TTreeNodeData::SystemNodeText(), MessageService::hintCaption(), this);
        return;
    }
    const int id = UPublicKWGui::GetTreeNodeID(node);
    // A current node exists, so the tree is not empty and TopNode cannot be null here.
    if (!EditRow(id, UPublicKWGui::GetTreeNodeStr1(TopNode())))
        return;
    BaseDataStore::Entry row;
    if (m_store.LoadRow(id, row))
        node->setText(0, nodeText(row.code, row.name));
    // This has to stay last: LoadTree clears the tree and with it frees node. The caption set just
    // above remains visible only if the top row is not found and the old tree is kept.
    RefreshAll();
}

// Gives the id of the entry selected in the visible list, or 0 if there is none. An item can be
// current, with the keyboard focus on it, without being selected, so both are checked to avoid
// acting on an entry the user did not pick.
int TfrmBaseData::SelectedListId() const
{
    if (stkList->currentWidget() == lvDetails) {
        QTreeWidgetItem *item = lvDetails->currentItem();
        return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
    }
    QListWidgetItem *item = lvIcons->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmBaseData::ListPropertiesClick()
{
    const int id = SelectedListId();
    if (id <= 0) {
        MessageService::information(QStringLiteral("请选择项目！"), MessageService::hintCaption(), this);
        return;
    }
    QTreeWidgetItem *top = TopNode();
    EditRow(id, top ? UPublicKWGui::GetTreeNodeStr1(top) : QString());
    // Reloads whether or not something was saved, unlike the tree's properties command.
    RefreshAll();
}

void TfrmBaseData::StopClick()
{
    if (m_readOnly)
        return;
    const int id = SelectedListId();
    if (id <= 0) {
        MessageService::information(QStringLiteral("请选择项目！"), MessageService::hintCaption(), this);
        return;
    }
    // With the disabled entries shown the same command enables them again.
    m_store.SetStopped(id, !m_showStopped);
    RefreshAll();
}

void TfrmBaseData::SetShowStopped(bool on)
{
    m_showStopped = on;
    // Keeps the menu check in step when the call does not come from the menu. setChecked then
    // emits toggled, which calls this method once more; that inner call finds the states equal, so
    // the recursion ends there.
    if (actShowStopped->isChecked() != on)
        actShowStopped->setChecked(on);
    const QString text = on ? QStringLiteral("启用") : QStringLiteral("停用");
    actStop->setText(text);
    actListStop->setText(text);
    RefreshAll();
}

// The style must be 0 to 3, since value() gives a null pointer for an index outside the list.
void TfrmBaseData::SetViewStyle(int style)
{
    m_viewStyle = style;
    // Checking the action emits toggled but not triggered, and only triggered is connected to this
    // method, so it does not call itself.
    actViewStyles.value(style)->setChecked(true);
    if (style == 3) {
        stkList->setCurrentWidget(lvDetails);
        return;
    }
    stkList->setCurrentWidget(lvIcons);
    if (style == 2) {
        lvIcons->setViewMode(QListView::ListMode);
        lvIcons->setIconSize(QSize(16, 16));
    } else {
        lvIcons->setViewMode(QListView::IconMode);
        // Only styles 0 and 1 reach this branch. Large icons use 32-pixel pictures in 96 by 64
        // cells filled row by row; small ones use 16-pixel pictures in wide, flat 120 by 24 cells
        // filled column by column.
        lvIcons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
        lvIcons->setGridSize(style == 0 ? QSize(96, 64) : QSize(120, 24));
        lvIcons->setFlow(style == 0 ? QListView::LeftToRight : QListView::TopToBottom);
        lvIcons->setResizeMode(QListView::Adjust);
        lvIcons->setWrapping(true);
    }
}

} // namespace quellix
