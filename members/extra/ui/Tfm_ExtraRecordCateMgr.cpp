/*
 * Manages the categories of one record kind and the fields of the selected category. The store
 * holds the state and the widgets mirror it: after a step showCate fills the category boxes,
 * showFields the grid, and UpdateButtons sets what is enabled. Category edits go into the store's
 * row through putCate as they are made, and the store calls behind the buttons go through run,
 * which shows a failure and answers false. While code fills the widgets m_quiet is raised, so that
 * their signals are not taken for user input.
 */
#include "Tfm_ExtraRecordCateMgr.h"
#include "core/tools/ShownDate.h"

#include "ExtraRecordUi.h"
#include "Tfm_ExtraRecordCateFieldInput.h"

#include "members/extra/ExtraFieldItems.h"
#include "members/extra/ExtraRecordCateStore.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The three number boxes share the range 0 to 9999; a stored value outside it is shown clamped.
QSpinBox *mgrSpin(const char *name, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 9999);
    return spin;
}

} // namespace

Tfm_ExtraRecordCateMgr::Tfm_ExtraRecordCateMgr(ICommonRemoteCall &remote, int kind, std::function<QDateTime()> now,
                                               const PickList &types, QWidget *parent)
    : QDialog(parent), m_store(std::make_unique<ExtraRecordCateStore>(remote, kind, std::move(now))), m_types(types)
{
    setObjectName(QStringLiteral("fm_ExtraRecordCateMgr"));
    setWindowTitle(QStringLiteral("附属记录种类管理"));
    m_cateSet = new QComboBox(this);
    m_cateSet->setObjectName(QStringLiteral("ComboBox_CateSet"));
    m_cateSet->setMinimumWidth(200);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("Edit_NewCateName"));
    m_newName->setMaxLength(50);
    m_btnNewCate = ExtraRecordUi::Button(QStringLiteral("新增种类"), "Btn_NewCate", this);
    m_btnDeleteCate = ExtraRecordUi::Button(QStringLiteral("删除当前种类"), "Btn_DeleteCate", this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("当前种类"), this), 0, 0);
    top->addWidget(m_cateSet, 0, 1);
    top->addWidget(m_btnDeleteCate, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("新种类名"), this), 1, 0);
    top->addWidget(m_newName, 1, 1);
    top->addWidget(m_btnNewCate, 1, 2);

    auto *cateBox = new QGroupBox(QStringLiteral("种类设置"), this);
    auto *cateForm = new QGridLayout(cateBox);
    m_code = new QLineEdit(cateBox);
    m_code->setObjectName(QStringLiteral("Edit_Code"));
    m_code->setReadOnly(true);
    m_name = new QLineEdit(cateBox);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    m_name->setMaxLength(50);
    m_createTime = new QLineEdit(cateBox);
    m_createTime->setObjectName(QStringLiteral("Edit_CreateTime"));
    m_createTime->setReadOnly(true);
    m_width = mgrSpin("Edit_FormWidth", cateBox);
    m_height = mgrSpin("Edit_FormHeight", cateBox);
    m_columns = mgrSpin("Edit_ColNumber", cateBox);
    m_isGlobal = new QCheckBox(QStringLiteral("是否为连锁公共附属记录种类"), cateBox);
    m_isGlobal->setObjectName(QStringLiteral("Check_IsGlobal"));
    cateForm->addWidget(new QLabel(QStringLiteral("种类编号"), cateBox), 0, 0);
    cateForm->addWidget(m_code, 0, 1);
    cateForm->addWidget(new QLabel(QStringLiteral("种类名称"), cateBox), 0, 2);
    cateForm->addWidget(m_name, 0, 3);
    cateForm->addWidget(new QLabel(QStringLiteral("创建时间"), cateBox), 1, 0);
    cateForm->addWidget(m_createTime, 1, 1);
    cateForm->addWidget(new QLabel(QStringLiteral("编辑栏列数"), cateBox), 1, 2);
    cateForm->addWidget(m_columns, 1, 3);
    auto *size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("宽"), cateBox));
    size->addWidget(m_width);
    size->addWidget(new QLabel(QStringLiteral("高"), cateBox));
    size->addWidget(m_height);
    cateForm->addWidget(new QLabel(QStringLiteral("记录编辑窗口尺寸"), cateBox), 2, 0);
    cateForm->addLayout(size, 2, 1, 1, 3);
    cateForm->addWidget(m_isGlobal, 3, 0, 1, 4);

    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("Grid_Fields"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("字段名称"), QStringLiteral("字段种类"),
                                       QStringLiteral("单位"), QStringLiteral("列表宽度"), QStringLiteral("列表显示"),
                                       QStringLiteral("下拉选择")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all columns, which would otherwise overwrite it; the name column
    // then takes the spare width.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_btnNewField = ExtraRecordUi::Button(QStringLiteral("新增字段"), "Btn_NewField", this);
    m_btnEditField = ExtraRecordUi::Button(QStringLiteral("编辑字段"), "Btn_EditField", this);
    m_btnDeleteField = ExtraRecordUi::Button(QStringLiteral("删除字段"), "Btn_DeleteField", this);
    m_btnUp = ExtraRecordUi::Button(QStringLiteral("顺序上移"), "Btn_MoveUp", this);
    m_btnDown = ExtraRecordUi::Button(QStringLiteral("顺序下移"), "Btn_MoveDown", this);
    auto *fieldButtons = new QVBoxLayout;
    for (QPushButton *b : {m_btnNewField, m_btnEditField, m_btnDeleteField, m_btnUp, m_btnDown})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch();
    auto *fields = new QHBoxLayout;
    fields->addWidget(m_grid, 1);
    fields->addLayout(fieldButtons);

    m_btnSaveCate = ExtraRecordUi::Button(QStringLiteral("保存当前种类"), "Btn_SaveCate", this);
    m_btnCancelChanges = ExtraRecordUi::Button(QStringLiteral("取消之前修改"), "Btn_CancelChanges", this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_btnSaveCate);
    bottom->addWidget(m_btnCancelChanges);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cateBox);
    layout->addLayout(fields, 1);
    layout->addLayout(bottom);
    resize(640, 520);

    // The combo index is passed on as the store's entry index. showCate runs even when SelectCate
    // fails, which puts the combo back on the entry the store still has selected.
    connect(m_cateSet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_quiet)
            return;
        run([&] { m_store->SelectCate(index); });
        showCate();
    });
    connect(m_btnNewCate, &QPushButton::clicked, this, [this] { NewCateClick(); });
    connect(m_btnDeleteCate, &QPushButton::clicked, this, [this] { DeleteCateClick(); });
    connect(m_btnSaveCate, &QPushButton::clicked, this, [this] { SaveCateClick(); });
    connect(m_btnCancelChanges, &QPushButton::clicked, this, [this] { CancelChangesClick(); });
    connect(m_btnNewField, &QPushButton::clicked, this, [this] { NewFieldClick(); });
    connect(m_btnEditField, &QPushButton::clicked, this, [this] { EditFieldClick(); });
    connect(m_btnDeleteField, &QPushButton::clicked, this, [this] { DeleteFieldClick(); });
    connect(m_btnUp, &QPushButton::clicked, this, [this] { MoveFieldClick(true); });
    connect(m_btnDown, &QPushButton::clicked, this, [this] { MoveFieldClick(false); });
    // A double click obeys the same rule as the edit button, whose enabled state comes from the
    // store.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_btnEditField->isEnabled())
            EditFieldClick();
    });
    // Keeps the store's current row in step with the grid. EditField, DeleteField and MoveField
    // are given no row, so the highlighted line and the store's row have to agree. The row is -1
    // when the grid has no current cell.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_quiet || row < 0)
            return;
        m_store->Fields().moveTo(row);
        UpdateButtons();
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { putCate("vhrName", t); });
    // valueChanged and toggled also fire when showCate sets the boxes; putCate drops those calls
    // by checking m_quiet.
    connect(m_width, &QSpinBox::valueChanged, this, [this](int v) { putCate("intFormWidth", v); });
    connect(m_height, &QSpinBox::valueChanged, this, [this](int v) { putCate("intFormHeight", v); });
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int v) { putCate("intColNumber", v); });
    // Stored as 1 or 0, while showCate takes any non-zero value as checked.
    connect(m_isGlobal, &QCheckBox::toggled, this, [this](bool on) { putCate("intIsGlobal", on ? 1 : 0); });
}

// Defined where ExtraRecordCateStore is a complete type, which the smart pointer needs to delete
// it.
Tfm_ExtraRecordCateMgr::~Tfm_ExtraRecordCateMgr() = default;

bool Tfm_ExtraRecordCateMgr::Execute(QWidget *parent, int cateId, int kind, ICommonRemoteCall &remote,
                                     std::function<QDateTime()> now, const PickList &types)
{
    Tfm_ExtraRecordCateMgr form(remote, kind, std::move(now), types, parent);
    form.Init(cateId);
    form.exec();
    // Answers whether the store reports a change, not how the dialog was closed. It is read while
    // the form still lives, since the store goes with it.
    return form.m_store->Changed();
}

bool Tfm_ExtraRecordCateMgr::run(const std::function<void()> &work)
{
    // Run catches Exception alone; anything else thrown by the work passes through to the caller.
    return ExtraRecordUi::Run(this, work);
}

void Tfm_ExtraRecordCateMgr::Init(int cateId)
{
    run([&] {
        LoadCateSet(cateId);
        // The combo was filled with m_quiet raised, so its handler did not run and the start entry
        // has to be selected explicitly. If LoadCateSet raises, this is skipped, and showCate
        // below still brings the widgets in line with the store.
        m_store->SelectCate(m_store->Selected());
    });
    showCate();
}

void Tfm_ExtraRecordCateMgr::LoadCateSet(int cateId)
{
    m_store->LoadCateSet(cateId);
    fillCateCombo();
}

void Tfm_ExtraRecordCateMgr::fillCateCombo()
{
    // Adding the first item to an empty combo makes it current and fires currentIndexChanged,
    // which would select a category in the middle of the fill.
    m_quiet = true;
    m_cateSet->clear();
    // Items are added in the order of Entries(), one for one, because combo positions and entry
    // indexes are used interchangeably. An entry without an id gets an empty value until SaveCate
    // fills it in.
    for (const auto &entry : m_store->Entries())
        m_cateSet->addItem(entry.text, entry.hasId ? QVariant(entry.id) : QVariant());
    m_cateSet->setCurrentIndex(m_store->Selected());
    m_quiet = false;
}

void Tfm_ExtraRecordCateMgr::putCate(const char *field, const QVariant &value)
{
    // Changes made by showCate are not edits, and without a loaded category there is no row to
    // write to.
    if (m_quiet || m_store->CateBase().isEmpty())
        return;
    // The first change opens the row for editing and later ones go on in the same edit. Typing two
    // letters in the name calls edit() once and setValue twice.
    if (!m_store->CateBase().isEditing())
        m_store->CateBase().edit();
    m_store->CateBase().setValue(QString::fromLatin1(field), value);
    UpdateButtons();
}

void Tfm_ExtraRecordCateMgr::showCate()
{
    m_quiet = true;
    MemTable &base = m_store->CateBase();
    m_code->setText(base.asString(QStringLiteral("vhrCode")));
    m_name->setText(base.asString(QStringLiteral("vhrName")));
    m_createTime->setText(ShownDateTime(base.asDateTime(QStringLiteral("dtmCreateTime")), QStringLiteral("yyyy-MM-dd HH:mm")));
    m_width->setValue(base.asInteger(QStringLiteral("intFormWidth")));
    m_height->setValue(base.asInteger(QStringLiteral("intFormHeight")));
    m_columns->setValue(base.asInteger(QStringLiteral("intColNumber")));
    m_isGlobal->setChecked(base.asInteger(QStringLiteral("intIsGlobal")) != 0);
    // Also undoes a choice in the combo that the store did not accept.
    m_cateSet->setCurrentIndex(m_store->Selected());
    // m_quiet is a plain flag, not a counter: showFields raises and lowers it itself, so it is
    // called after this span has ended. Calls nested inside the span would end it early.
    m_quiet = false;
    showFields();
}

void Tfm_ExtraRecordCateMgr::showFields()
{
    m_quiet = true;
    MemTable &fields = m_store->Fields();
    // The loop below reads each row by making it current in the store, so the position is
    // remembered here and restored afterwards.
    const int current = fields.currentRow();
    m_grid->setRowCount(fields.rowCount());
    for (int row = 0; row < fields.rowCount(); ++row) {
        fields.moveTo(row);
        const int type = fields.asInteger(QStringLiteral("intDataType"));
        // A type missing from the pick list gives -1 and leaves its cell blank.
        const int typeAt = m_types.indexOfId(type);
        const QStringList cells{fields.asString(QStringLiteral("intIndex")), fields.asString(QStringLiteral("vhrName")),
                                typeAt < 0 ? QString() : m_types.text(typeAt), fields.asString(QStringLiteral("vhrUnit")),
                                fields.asString(QStringLiteral("intListWidth")),
                                fields.asBoolean(QStringLiteral("bitListShow")) ? QStringLiteral("是") : QString(),
                                type == efShortString && !fields.asString(QStringLiteral("vhrItems")).isEmpty()
                                    ? QStringLiteral("是")
                                    : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // The remembered row may be gone after a delete: with current 3 and only three rows left (0 to
    // 2), nothing is selected here. Otherwise the store is moved back before the grid selects the
    // line, because the selection handler is muted and would not move it.
    if (current >= 0 && current < fields.rowCount()) {
        fields.moveTo(current);
        m_grid->selectRow(current);
    }
    m_quiet = false;
    UpdateButtons();
}

void Tfm_ExtraRecordCateMgr::UpdateButtons()
{
    // The store decides what is allowed and this only passes it on, so it has to run after
    // anything that changes the store's state or its current row.
    const ExtraRecordCateStore::Buttons b = m_store->UpdateButtons();
    m_btnNewCate->setEnabled(b.newCate);
    m_btnDeleteCate->setEnabled(b.deleteCate);
    m_btnSaveCate->setEnabled(b.saveCate);
    m_btnCancelChanges->setEnabled(b.cancelChanges);
    m_cateSet->setEnabled(b.cateCombo);
    m_btnNewField->setEnabled(b.newField);
    m_btnEditField->setEnabled(b.editField);
    m_btnDeleteField->setEnabled(b.deleteField);
    m_btnUp->setEnabled(b.moveUp);
    m_btnDown->setEnabled(b.moveDown);
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_width, m_height, m_columns})
        w->setEnabled(b.cateEdits);
    m_isGlobal->setEnabled(b.globalCheck);
}

void Tfm_ExtraRecordCateMgr::NewCateClick()
{
    // On failure the typed name stays in its box to be corrected. On success the combo is filled
    // again from the store's entries, and showCate moves to the one it has selected.
    if (run([&] { m_store->CheckNewCateName(m_newName->text()); })) {
        m_newName->clear();
        fillCateCombo();
    }
    showCate();
}

void Tfm_ExtraRecordCateMgr::DeleteCateClick()
{
    if (MessageService::question(QStringLiteral("如果删除当前种类，该种类之前的全部记录将丢失，确定要删除吗?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this) != MessageService::Answer::Yes)
        return;
    run([&] { m_store->DeleteCate(); });
    // Filled from the store whether or not the delete succeeded, so the combo shows the entries
    // the store really holds.
    fillCateCombo();
    showCate();
}

// Asks nothing itself, so that reject can call it after its own question; SaveCateClick adds the
// question for the button.
void Tfm_ExtraRecordCateMgr::SaveCate()
{
    if (run([&] { m_store->SaveCate(m_isGlobal->isChecked()); })) {
        m_quiet = true;
        // An entry that had no id when the combo was filled has an empty value there. The id the
        // store now holds is put in without filling the combo again.
        if (m_store->Selected() >= 0)
            m_cateSet->setItemData(m_store->Selected(), m_store->Entries().at(m_store->Selected()).id);
        m_quiet = false;
    }
    showCate();
}

void Tfm_ExtraRecordCateMgr::SaveCateClick()
{
    if (MessageService::question(QStringLiteral("确定保存当前附加项目种类设置 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this) == MessageService::Answer::Yes)
        SaveCate();
}

void Tfm_ExtraRecordCateMgr::CancelChangesClick()
{
    if (MessageService::question(QStringLiteral("确定恢复当前种类编辑前的状态 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this) != MessageService::Answer::Yes)
        return;
    // showCate runs after a failed reload as well, so the boxes match whatever the store holds
    // then.
    run([&] { m_store->ReloadCate(); });
    showCate();
}

// Expects the field row to be in insert or edit state already. The answer of Init is not needed:
// after a post or a cancel the store's rows are final, and showFields draws them.
void Tfm_ExtraRecordCateMgr::openFieldDialog()
{
    Tfm_ExtraRecordCateFieldInput dialog(*m_store, m_types, this);
    dialog.Init();
    showFields();
}

void Tfm_ExtraRecordCateMgr::NewFieldClick()
{
    // AppendField comes first because the dialog tells a new field from an existing one by the
    // row's state. If it raises, no dialog opens.
    if (run([&] { m_store->AppendField(); }))
        openFieldDialog();
}

void Tfm_ExtraRecordCateMgr::EditFieldClick()
{
    if (run([&] { m_store->EditField(); }))
        openFieldDialog();
}

void Tfm_ExtraRecordCateMgr::DeleteFieldClick()
{
    if (MessageService::question(QStringLiteral("删除字段后，已有记录上的该字段内容将丢失，确定删除该字段吗 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this) != MessageService::Answer::Yes)
        return;
    run([&] { m_store->DeleteField(); });
    // Drawn again after a failure too, which keeps the grid lines and the store's rows numbered
    // alike.
    showFields();
}

void Tfm_ExtraRecordCateMgr::MoveFieldClick(bool up)
{
    run([&] { m_store->MoveField(up); });
    // The highlighted line is the row the store has current after the move, not the one that was
    // clicked.
    showFields();
}

void Tfm_ExtraRecordCateMgr::reject()
{
    // Escape and the window's close button come here too. Answering No leaves with the changes
    // unsaved.
    if (m_store->Modified() &&
        MessageService::question(QStringLiteral("当前种类设置已被改动过是否在退出前保存修改 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this) == MessageService::Answer::Yes) {
        SaveCate();
        // Still modified after SaveCate means the save did not go through. Its message has been
        // shown by then, and the window stays open so the edits are not lost.
        if (m_store->Modified())
            return;
    }
    QDialog::reject();
}

} // namespace quellix
