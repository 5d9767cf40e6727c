/*
 * Builds a dialog that manages operation kinds and the operations of the chosen kind on the left,
 * and the default kinds of categories and items in an ItemDefaultsPanel on the right. A change of
 * kinds goes through fillKinds, which refills the box and the panel and calls showOperations; that
 * reloads m_operations, redraws the grid and returns to browsing. Rows of the grid and indexes of
 * m_operations correspond, and the entry fields show the current row. m_opState decides what the
 * append and modify buttons do: start an entry while browsing, save or cancel it otherwise.
 * Closing the form also clears orphaned defaults from the store.
 */
#include "items/ui/Tfm_ItemOperateKindSetting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "items/ui/ItemDefaultsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {


// No rate gives an empty text and a rate of zero gives "0", so the two stay distinct on screen. Up
// to 10 significant digits are shown: 12.5 gives "12.5", and 33.3333333333 gives "33.33333333".
// The decimal sign is a point whatever the system's locale, matching the C locale used when
// saving.
QString rateText(const std::optional<double> &rate)
{
    return rate ? QString::number(*rate, 'g', 10) : QString();
}

} // namespace

Tfm_ItemOperateKindSetting::Tfm_ItemOperateKindSetting(ItemOperateKindStore &store, PickList categoriesOf3,
                                                       PickList categoriesOf4, PickList workRoles, bool readOnly,
                                                       QWidget *parent)
    : QDialog(parent), m_store(store), m_workRoles(std::move(workRoles)), m_readOnly(readOnly)
{
    resize(1000, 600);
    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特殊操作"));
    QAction *actInit = special->addAction(QStringLiteral("初始化项目(或项目种类)缺审操作种类设置"));

    // Left: the kinds and the operations of the chosen kind.
    auto *grpKinds = new QGroupBox(QStringLiteral("管理项目操作(角色)种类"), this);
    Edit_OperateKindCode = new QLineEdit(grpKinds);
    Edit_OperateKindCode->setReadOnly(true);
    Edit_OperateKindCode->setMaximumWidth(60);
    Edit_OperateKindName = new QLineEdit(grpKinds);
    Btn_AppendOperateKind = new QPushButton(QStringLiteral("新增操作种类"), grpKinds);
    Btn_DeleteCurrOperateKind = new QPushButton(QStringLiteral("删除当前种类"), grpKinds);
    ComboBox_OperateKind = new QComboBox(grpKinds);
    auto *newKind = new QHBoxLayout;
    newKind->addWidget(new QLabel(QStringLiteral("编号"), grpKinds));
    newKind->addWidget(Edit_OperateKindCode);
    newKind->addWidget(new QLabel(QStringLiteral("名称"), grpKinds));
    newKind->addWidget(Edit_OperateKindName, 1);
    newKind->addWidget(Btn_AppendOperateKind);
    auto *chooseKind = new QHBoxLayout;
    chooseKind->addWidget(new QLabel(QStringLiteral("操作种类"), grpKinds));
    chooseKind->addWidget(ComboBox_OperateKind, 1);
    chooseKind->addWidget(Btn_DeleteCurrOperateKind);

    DBGridEh_Operate = new QTableWidget(grpKinds);
    DBGridEh_Operate->setColumnCount(5);
    DBGridEh_Operate->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作名称"), QStringLiteral("操作比率"),
                                                 QStringLiteral("成本前提"), QStringLiteral("派工角色")});
    DBGridEh_Operate->verticalHeader()->setVisible(false);
    DBGridEh_Operate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Operate->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_Operate->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_Operate->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGridEh_Operate->horizontalHeader()->setStretchLastSection(true);

    edtOpCode = new QLineEdit(grpKinds);
    edtOpCode->setMaxLength(10);
    edtOpName = new QLineEdit(grpKinds);
    edtOpRate = new QLineEdit(grpKinds);
    edtOpRate->setValidator(new QDoubleValidator(edtOpRate));
    chkBeforeCost = new QCheckBox(QStringLiteral("该操作是否在成本前提成"), grpKinds);
    DBComboBoxEh_WorkRole = new QComboBox(grpKinds);
    // The blank entry with id 0 stands for no role. It is kept at index 0, where a new operation
    // starts and where an unknown role falls back.
    DBComboBoxEh_WorkRole->addItem(QString(), 0);
    // Reads the member, because the parameter was already moved into it by the initialiser list.
    for (const PickItem &r : m_workRoles)
        DBComboBoxEh_WorkRole->addItem(r.text, r.id);
    auto *rate = new QHBoxLayout;
    rate->addWidget(edtOpRate);
    rate->addWidget(new QLabel(QStringLiteral("%"), grpKinds));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("编号"), edtOpCode);
    fields->addRow(QStringLiteral("操作名称"), edtOpName);
    fields->addRow(QStringLiteral("操作比率"), rate);
    fields->addRow(QString(), chkBeforeCost);
    fields->addRow(QStringLiteral("派工角色"), DBComboBoxEh_WorkRole);
    Btn_Operate_Append = new QPushButton(QStringLiteral("新增操作"), grpKinds);
    Btn_Operate_Modify = new QPushButton(QStringLiteral("修改信息"), grpKinds);
    Btn_Operate_Delete = new QPushButton(QStringLiteral("删除操作"), grpKinds);
    auto *opButtons = new QHBoxLayout;
    opButtons->addWidget(Btn_Operate_Append);
    opButtons->addWidget(Btn_Operate_Modify);
    opButtons->addWidget(Btn_Operate_Delete);
    auto *left = new QVBoxLayout(grpKinds);
    left->addLayout(newKind);
    left->addLayout(chooseKind);
    left->addWidget(DBGridEh_Operate, 1);
    left->addLayout(fields);
    left->addLayout(opButtons);

    // Right: the defaults of categories and items.
    ItemDefaultsPanel::Texts texts;
    texts.tabCategories = QStringLiteral("1.项目种类缺省操作");
    texts.tabItems = QStringLiteral("2.项目缺省操作");
    texts.titleCategories = QStringLiteral("设置项目种类缺省操作类别");
    texts.titleItems = QStringLiteral("设置项目缺省操作类别");
    texts.columnCategoryValue = QStringLiteral("项目类别缺省操作种类");
    texts.columnItemValue = QStringLiteral("项目缺省操作种类");
    texts.noneText = QStringLiteral("无缺省操作种类");
    texts.inheritText = QStringLiteral("项目类别缺审操作变更后，该类别所属项目与类别统一设置");
    texts.countPrefix = QStringLiteral("记录数：");
    panel = new ItemDefaultsPanel(m_store.Defaults(), std::move(categoriesOf3), std::move(categoriesOf4), texts, this);
    // An alias for the panel's own check box, not a second one; ShowSetting uses it to pass the
    // setting in and out.
    CheckBox_ItemInheritedCate = panel->chkInherit;

    auto *splitter = new QSplitter(this);
    splitter->addWidget(grpKinds);
    splitter->addWidget(panel);
    splitter->setSizes({480, 520});
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(splitter);

    // Slots that may throw run inside guarded, so that no exception escapes into Qt's event loop.
    // The menu action is connected directly, since InitialiseDefaultsClick guards its store calls
    // itself.
    connect(actInit, &QAction::triggered, this, [this] { InitialiseDefaultsClick(); });
    connect(Btn_AppendOperateKind, &QPushButton::clicked, this, [this] { guarded([this] { Btn_AppendOperateKindClick(); }); });
    connect(Btn_DeleteCurrOperateKind, &QPushButton::clicked, this,
            [this] { guarded([this] { Btn_DeleteCurrOperateKindClick(); }); });
    connect(Btn_Operate_Append, &QPushButton::clicked, this, [this] { guarded([this] { Btn_Operate_AppendClick(); }); });
    connect(Btn_Operate_Modify, &QPushButton::clicked, this, [this] { guarded([this] { Btn_Operate_ModifyClick(); }); });
    connect(Btn_Operate_Delete, &QPushButton::clicked, this, [this] { guarded([this] { Btn_Operate_DeleteClick(); }); });
    // activated reports only the user's choice, so clearing and refilling the box in fillKinds
    // does not reload the operations for each step.
    connect(ComboBox_OperateKind, &QComboBox::activated, this, [this] { guarded([this] { showOperations(); }); });
    connect(DBGridEh_Operate, &QTableWidget::currentCellChanged, this, [this] {
        // Outside browsing the fields hold what the user is typing, and a change of the current
        // cell must not overwrite it.
        if (m_opState == OpState::Browse)
            showCurrentOperation();
    });
    // Comes last because it fills the boxes, the grid and the panel built above.
    LoadForm();
}

Tfm_ItemOperateKindSetting::~Tfm_ItemOperateKindSetting() = default;

// Runs the dialog modally. itemsFollowCategory goes both ways: it sets the check box before the
// form opens and takes its state afterwards, however the form was closed. Keeping the value
// between calls is up to the caller.
void Tfm_ItemOperateKindSetting::ShowSetting(ItemOperateKindStore &store, PickList categoriesOf3, PickList categoriesOf4,
                                             PickList workRoles, bool readOnly, bool &itemsFollowCategory,
                                             QWidget *parent)
{
    Tfm_ItemOperateKindSetting form(store, std::move(categoriesOf3), std::move(categoriesOf4), std::move(workRoles),
                                    readOnly, parent);
    form.CheckBox_ItemInheritedCate->setChecked(itemsFollowCategory);
    form.exec();
    itemsFollowCategory = form.CheckBox_ItemInheritedCate->isChecked();
}

// Lets the handlers refuse by throwing: EAbort ends a command without a word, and an Exception
// shows its text over this form. Whatever follows the throwing line in the command is skipped, and
// saving relies on that to keep the typed values.
void Tfm_ItemOperateKindSetting::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

// Reloads everything from the store, both at the end of construction and after the defaults were
// initialised.
void Tfm_ItemOperateKindSetting::LoadForm()
{
    QString caption = QStringLiteral("定制项目缺省操作(角色)种类");
    if (m_readOnly)
        caption += QStringLiteral("(仅查看)");
    setWindowTitle(caption);
    guarded([this] {
        Edit_OperateKindCode->setText(m_store.NextKindCode());
        fillKinds(-1);
        panel->SetReadOnly(m_readOnly);
    });
}

// Returns 0 when the box has no selection, which the other methods take as no kind.
int Tfm_ItemOperateKindSetting::SelectedKindId() const
{
    return ComboBox_OperateKind->currentIndex() >= 0 ? ComboBox_OperateKind->currentData().toInt() : 0;
}

// Reloads the kinds and selects selectId, or the first kind for -1.
void Tfm_ItemOperateKindSetting::fillKinds(int selectId)
{
    PickList kinds;
    m_store.Kinds(kinds);
    ComboBox_OperateKind->clear();
    for (const PickItem &k : kinds)
        ComboBox_OperateKind->addItem(k.text, k.id);
    // If the box holds ids 4, 6, 8, asking for 8 gives index 2, and asking for a missing id gives
    // -1, raised to 0 below. With no kinds the index is -1, and setOpState then disables the
    // operation buttons.
    const int index = selectId > 0 ? ComboBox_OperateKind->findData(selectId) : 0;
    ComboBox_OperateKind->setCurrentIndex(kinds.isEmpty() ? -1 : qMax(index, 0));
    panel->SetChoices(kinds);
    showOperations();
}

// Reads the chosen kind's operations again and goes back to browsing on the first row, dropping
// any entry in progress. Callers that want another row selected must do so afterwards.
void Tfm_ItemOperateKindSetting::showOperations()
{
    // The list is replaced before the grid is touched, because changing the grid can move the
    // current cell and have the fields filled from this list.
    m_operations = SelectedKindId() > 0 ? m_store.Operations(SelectedKindId()) : QList<ItemOperateKindStore::Operation>();
    DBGridEh_Operate->clearContents();
    DBGridEh_Operate->setRowCount(int(m_operations.size()));
    for (int row = 0; row < m_operations.size(); ++row) {
        const auto &op = m_operations[row];
        // indexOfId gives a negative index for a role that is not in the list; its cell then stays
        // blank.
        const int role = m_workRoles.indexOfId(op.workRole);
        const QStringList cells{op.code, op.name, rateText(op.rate), op.beforeCostGain ? QStringLiteral("是") : QStringLiteral(""),
                                role >= 0 ? m_workRoles.text(role) : QString()};
        for (int col = 0; col < cells.size(); ++col)
            DBGridEh_Operate->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    if (!m_operations.isEmpty())
        DBGridEh_Operate->setCurrentCell(0, 0);
    // Also refreshes the fields. The cell signal alone would not do, as it stays silent when the
    // current cell was already the first one.
    setOpState(OpState::Browse);
}

// Copies the current row's operation into the fields. With no row, or one beyond the list, a
// default Operation is shown instead, so an empty kind does not keep the previous kind's values.
void Tfm_ItemOperateKindSetting::showCurrentOperation()
{
    const int row = DBGridEh_Operate->currentRow();
    const ItemOperateKindStore::Operation op = row >= 0 && row < m_operations.size() ? m_operations[row]
                                                                                      : ItemOperateKindStore::Operation();
    edtOpCode->setText(op.code);
    edtOpName->setText(op.name);
    edtOpRate->setText(rateText(op.rate));
    chkBeforeCost->setChecked(op.beforeCostGain);
    DBComboBoxEh_WorkRole->setCurrentIndex(qMax(0, DBComboBoxEh_WorkRole->findData(op.workRole)));
}

// The one place that switches between browsing, adding and editing, and that sets captions, locks
// and colours to match. It reads the selected kind and m_operations, so both must be up to date
// before the call.
void Tfm_ItemOperateKindSetting::setOpState(OpState state)
{
    m_opState = state;
    const bool editing = state != OpState::Browse;
    const bool hasKind = SelectedKindId() > 0;
    // While an entry is open, these two buttons become save and cancel, and their click handlers
    // branch on the same state.
    Btn_Operate_Append->setText(editing ? QStringLiteral("保存修改") : QStringLiteral("新增操作"));
    Btn_Operate_Modify->setText(editing ? QStringLiteral("取消修改") : QStringLiteral("修改信息"));
    Btn_AppendOperateKind->setEnabled(!editing);
    Btn_DeleteCurrOperateKind->setEnabled(!editing && hasKind);
    ComboBox_OperateKind->setEnabled(!editing && hasKind);
    Btn_Operate_Append->setEnabled(hasKind);
    // Cancelling must stay possible for the first operation of a kind, when the list is still
    // empty; starting a change needs at least one row.
    Btn_Operate_Modify->setEnabled(hasKind && (editing || !m_operations.isEmpty()));
    Btn_Operate_Delete->setEnabled(!editing && hasKind && !m_operations.isEmpty());
    // Locking the grid keeps the current row fixed, so a save writes to the operation whose
    // editing was started. The kind box above is locked for the same reason.
    DBGridEh_Operate->setEnabled(!editing);
    for (QLineEdit *e : {edtOpCode, edtOpName, edtOpRate}) {
        e->setReadOnly(!editing);
        QPalette p = e->palette();
        // Read-only fields take the tooltip background, so the user can see whether typing is
        // possible.
        p.setColor(QPalette::Base, palette().color(editing ? QPalette::Base : QPalette::ToolTipBase));
        e->setPalette(p);
    }
    chkBeforeCost->setEnabled(editing);
    DBComboBoxEh_WorkRole->setEnabled(editing);
    // Leaving an entry restores the fields from the list. On entering one this must not run, or it
    // would overwrite the values prepared for a new operation.
    if (!editing)
        showCurrentOperation();
}

void Tfm_ItemOperateKindSetting::Btn_AppendOperateKindClick()
{
    // If the store throws, the typed name stays in its field and the list is not reloaded.
    // Otherwise the new kind is selected and the next code is proposed.
    const int id = m_store.AppendKind(Edit_OperateKindName->text(), m_readOnly);
    fillKinds(id);
    Edit_OperateKindCode->setText(m_store.NextKindCode());
    Edit_OperateKindName->clear();
}

void Tfm_ItemOperateKindSetting::Btn_DeleteCurrOperateKindClick()
{
    // The refusal comes before the question, and its text is shown by guarded.
    if (m_readOnly)
        throw Exception(QStringLiteral("不能删除当前操作类别，可能是没有操作权限"));
    const int id = SelectedKindId();
    if (id <= 0)
        return;
    if (MessageService::question(QStringLiteral("确定删除当前操作类别 ?"), MessageService::hintCaption()) != MessageService::Answer::Yes)
        return;
    m_store.DeleteKind(id, m_readOnly);
    // The deleted kind can no longer be selected, so the form moves to the first one left.
    fillKinds(-1);
    Edit_OperateKindCode->setText(m_store.NextKindCode());
}

// Serves two steps of one button: while browsing it opens an empty entry, otherwise it saves the
// fields as a new or changed operation.
void Tfm_ItemOperateKindSetting::Btn_Operate_AppendClick()
{
    ItemOperateKindStore::CheckMayAppendOperation(m_readOnly);
    if (m_opState == OpState::Browse) {
        // The proposed code remains editable, up to the field's limit of 10 characters.
        edtOpCode->setText(m_store.NextOperationCode(SelectedKindId()));
        edtOpName->clear();
        edtOpRate->clear();
        chkBeforeCost->setChecked(false);
        DBComboBoxEh_WorkRole->setCurrentIndex(0);
        setOpState(OpState::Adding);
        // The focus is set after the state change, when the field accepts typing.
        edtOpName->setFocus();
        return;
    }
    ItemOperateKindStore::Operation op;
    const int row = DBGridEh_Operate->currentRow();
    // Editing starts from a copy of the loaded operation, so members without a field here, such as
    // its id, go back to the store unchanged. Adding starts from a default Operation.
    if (m_opState == OpState::Editing && row >= 0 && row < m_operations.size())
        op = m_operations[row];
    op.kindId = SelectedKindId();
    op.code = edtOpCode->text().trimmed();
    op.name = edtOpName->text();
    bool ok = false;
    // A text that is no number, including an empty one, is saved as no rate and not as zero:
    // "12.5" gives 12.5, "0" gives 0, and an empty field gives nullopt.
    const double rate = QLocale::c().toDouble(edtOpRate->text().trimmed(), &ok);
    op.rate = ok ? std::optional<double>(rate) : std::nullopt;
    op.beforeCostGain = chkBeforeCost->isChecked();
    op.workRole = DBComboBoxEh_WorkRole->currentData().toInt();
    // When this throws, the form remains in adding or editing with the typed values, because the
    // return to browsing happens only in showOperations.
    const int id = m_store.SaveOperation(op, m_readOnly);
    showOperations();
    // Reloading selected the first row, so the saved operation is looked up by id. If it comes
    // back third, cell (2, 0) becomes current, and as the form is browsing again, the fields
    // follow.
    for (int i = 0; i < m_operations.size(); ++i)
        if (m_operations[i].id == id)
            DBGridEh_Operate->setCurrentCell(i, 0);
}

// Opens the current row for editing, or cancels an open entry. Cancelling needs no store call: the
// return to browsing refills the fields from m_operations.
void Tfm_ItemOperateKindSetting::Btn_Operate_ModifyClick()
{
    ItemOperateKindStore::CheckMayModifyOperation(m_readOnly);
    if (m_opState == OpState::Browse) {
        if (DBGridEh_Operate->currentRow() < 0)
            return;
        setOpState(OpState::Editing);
        edtOpName->setFocus();
    } else {
        setOpState(OpState::Browse);
    }
}

void Tfm_ItemOperateKindSetting::Btn_Operate_DeleteClick()
{
    if (m_readOnly)
        throw Exception(QStringLiteral("不能删除当前操作，可能是没有权限"));
    const int row = DBGridEh_Operate->currentRow();
    // Checked before the question, so the user is not asked to confirm when no operation is
    // selected.
    if (row < 0 || row >= m_operations.size())
        return;
    if (MessageService::question(QStringLiteral("确定删除当前操作项目 ?"), MessageService::hintCaption()) != MessageService::Answer::Yes)
        return;
    m_store.DeleteOperation(m_operations[row].id, m_readOnly);
    showOperations();
}

// Asks first and then resets the defaults in the store and reloads the form. A failure in the
// store skips both the reload and the success message.
void Tfm_ItemOperateKindSetting::InitialiseDefaultsClick()
{
    if (m_readOnly) {
        MessageService::information(QStringLiteral("不能进行该操作，可能是没有操作权限"), MessageService::hintCaption(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定初始化项目(或项目种类)缺省操作种类设置 ?"), MessageService::hintCaption())
        != MessageService::Answer::Yes)
        return;
    guarded([this] {
        m_store.InitialiseDefaults(m_readOnly);
        LoadForm();
        MessageService::information(QStringLiteral("项目(或项目种类)缺省操作种类设置已初始化"), MessageService::hintCaption(), this);
    });
}

// accept, reject and closing the window all end here in a QDialog, so the cleanup runs whichever
// way the user leaves. It is guarded so that an Exception from the store shows a message but does
// not keep the form open.
void Tfm_ItemOperateKindSetting::done(int result)
{
    // Defaults that name a kind deleted meanwhile go with the form.
    guarded([this] { m_store.Defaults().RemoveOrphans(); });
    QDialog::done(result);
}

} // namespace quellix
