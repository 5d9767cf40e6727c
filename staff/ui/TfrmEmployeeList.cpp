/*
 * Shows the employees in a grid beside a tree of jobs and runs the commands on the selected row.
 * Two filters feed the grid, the job picked in the tree and the condition from the find dialog,
 * and setting one clears the other. Both are kept in members, so that a reload after an edit, a
 * deletion or a status change shows the same selection again. Commands take the employee from the
 * current row of m_list, write through m_store and then reload. Prepare has to run once after
 * construction, as the constructor loads no rows.
 */
#include "TfrmEmployeeList.h"
#include "staff/IStaffSystem.h"

#include "items/ItemStores.h"
#include "staff/StaffStores.h"
#include "ListGrid.h"
#include "TFram_EmployeeEnroll.h"
#include "TfrmEmployeeEdit.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "items/BaseDataStore.h"
#include "items/ui/TFram_BaseDataTree.h"
#include "core/widgets/HandlerGuard.h"
#include "staff/EmployeeEnrollStore.h"
#include "staff/EmployeeStore.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

constexpr int kJobsRoot = 2;

// Columns of m_list and the grid. The first four are the ones frozen in the constructor, so a
// reordering here changes what stays in view. The entries ending in false are kept out of the grid
// but must be loaded: CurrentEmployeeId and SelectEmployee work on intID.
const ListGrid::Column kEmployeeColumns[] = {
    {"vhrCode", "编码", FieldType::WideString},       {"vhrEmpCardCode", "卡号", FieldType::WideString},
    {"vhrName", "姓名", FieldType::WideString},       {"vhrSex", "性别", FieldType::WideString},
    {"dtmBirthday", "出生日期", FieldType::Date},      {"vhrCardNO", "身份证号", FieldType::WideString},
    {"decBasePay", "基本工资", FieldType::Float},      {"vhrStatus", "状态", FieldType::WideString},
    {"vhrJobName", "职务", FieldType::WideString},     {"vhrDeptName", "所属部门", FieldType::WideString},
    {"dtmWork", "入职日期", FieldType::Date},          {"vhrDiploma", "学历", FieldType::WideString},
    {"vhrAddress", "家庭住址", FieldType::WideString}, {"vrhNativePlace", "籍贯", FieldType::WideString},
    {"vhrPostNO", "邮编", FieldType::WideString},      {"vhrLinkTel", "联系电话", FieldType::WideString},
    {"vhrMobile", "移动电话", FieldType::WideString},  {"vhrEMail", "E_Mail", FieldType::WideString},
    {"vhrQQ", "QQ", FieldType::WideString},
    {"intID", "intID", FieldType::Integer, false},     {"intJobID", "intJobID", FieldType::Integer, false},
    {"intStatus", "intStatus", FieldType::Integer, false},
};

// Indexed by the status passed to ChangeStatus, so the order must stay 0, 1, 2.
const char *const kStatusDone[] = {"试用 办理成功！", "转正 办理成功！", "离职 办理成功！"};

} // namespace

TfrmEmployeeList::TfrmEmployeeList(const StaffServices &services, QWidget *parent)
    : TfListFormBase(parent), m_services(services), m_list(std::make_unique<MemTable>())
{
    setWindowTitle(QStringLiteral("员工信息"));
    resize(1000, 600);
    m_treeStore = services.itemStores->CodeTree(*services.uploads);
    // The callbacks capture services.system itself and not the services parameter, because the
    // store keeps working after the constructor has returned.
    m_store = services.stores->Employees(
        [s = services.system](const QString &sql, const QString &kind) { return s->MakeNewCode(sql, kind); },
        [s = services.system](int employeeId) { s->QueueEmployee(employeeId); });
    m_enrollStore = services.stores->Enrollments();

    ListGrid::DefineColumns(*m_list, kEmployeeColumns);

    QMenu *menu = addListMenu(QStringLiteral("操作"));
    actNew = addCommand(menu, QStringLiteral("新增(&N)"), QStringLiteral("新增"), [this] { mnuNewClick(); }, true);
    actEdit = addCommand(menu, QStringLiteral("修改(&E)"), QStringLiteral("修改"), [this] { mnuEditClick(); });
    actDelete = addCommand(menu, QStringLiteral("删除(&D)"), QStringLiteral("删除"), [this] { mnuDelClick(); }, true);
    menu->addSeparator();
    actFind = addCommand(menu, QStringLiteral("查找(&F)"), QStringLiteral("查找"), [this] { mnuFindClick(); });
    menu->addSeparator();
    actTryUse = addCommand(menu, QStringLiteral("试用(&T)"), QString(), [this] { ChangeStatus(0); }, true);
    actTurnNormal = addCommand(menu, QStringLiteral("转正(&Z)"), QStringLiteral("转正"), [this] { ChangeStatus(1); }, true);
    actDimission = addCommand(menu, QStringLiteral("离职(&L)"), QStringLiteral("离职"), [this] { ChangeStatus(2); }, true);
    menu->addSeparator();
    addExitCommand(menu, QStringLiteral("退出(&X)"), QStringLiteral("退出"));

    frmJobs = new TFram_BaseDataTree(*m_treeStore, this);
    frmJobs->OnChange = [this](QObject *, QTreeWidgetItem *) { HandlerGuard::Run(nullptr, [this] { JobChanged(); }); };

    grdEmployees = ListGrid::Make(this, *m_list, m_model, true);
    // Goes through the action instead of calling mnuEditClick, so that a double click does nothing
    // while SetReadOnly has the action disabled.
    connect(grdEmployees, &QTableView::doubleClicked, this, [this] { actEdit->trigger(); });
    // Code, card, name and sex stay beside the columns scrolled to.
    FrozenColumns::Attach(grdEmployees, 4);

    chkTwoDigitCodes = new QCheckBox(QStringLiteral("自动产生的员工编号为 2 位（缺省情况下为 4 位）"), this);
    // Bound to clicked, which Qt emits for the user's clicks but not for setChecked. Prepare can
    // therefore show the stored setting without writing it back.
    connect(chkTwoDigitCodes, &QCheckBox::clicked, this, [this](bool on) { HandlerGuard::Run(nullptr, [this, on] { AutoGenerateCodeClick(on); }); });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(frmJobs);
    splitter->addWidget(grdEmployees);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 820});

    QVBoxLayout *layout = layOutList();
    layout->addWidget(splitter, 1);
    layout->addWidget(chkTwoDigitCodes);
}

// Defined here because the unique_ptr members need the complete store types to delete them, and
// the header only declares those.
TfrmEmployeeList::~TfrmEmployeeList() = default;

void TfrmEmployeeList::Prepare()
{
    HandlerGuard::Run(nullptr, [this] {
        chkTwoDigitCodes->setChecked(m_store->TwoDigitCodes());
        frmJobs->LoadTree(kJobsRoot);
        reload();
    });
}

void TfrmEmployeeList::SetReadOnly(bool readOnly)
{
    setWriteCommandsVisible(!readOnly);
    // Edit was not added as a write command, unlike the others that change data, so it stays
    // visible and is disabled separately.
    actEdit->setEnabled(!readOnly);
    chkTwoDigitCodes->setEnabled(!readOnly);
}

// Runs the current filters again. An id above 0 selects that employee; the default of -1 selects
// the first row. If the employee no longer matches the filters, SelectEmployee returns without
// selecting a row.
void TfrmEmployeeList::reload(int keepEmployeeId)
{
    m_store->LoadList(*m_list, m_jobId, m_condition, m_conditionParams);
    ListGrid::HideHiddenColumns(grdEmployees, *m_list);
    if (keepEmployeeId > 0)
        SelectEmployee(keepEmployeeId);
    else if (!m_list->isEmpty())
        grdEmployees->selectRow(0);
}

void TfrmEmployeeList::SelectEmployee(int employeeId)
{
    const int row = m_list->findRow(m_list->fieldIndex(QStringLiteral("intID")), employeeId);
    if (row < 0)
        return;
    // The table's own current row is moved as well as the grid's selection, since
    // CurrentEmployeeId reads the table.
    m_list->moveTo(row);
    grdEmployees->selectRow(row);
}

// Returns 0 when there is no current row; the callers treat 0 or less as nothing to do.
int TfrmEmployeeList::CurrentEmployeeId() const
{
    if (m_list->isEmpty() || m_list->currentRow() < 0)
        return 0;
    return m_list->asInteger(QStringLiteral("intID"));
}

void TfrmEmployeeList::JobChanged()
{
    QTreeWidgetItem *node = frmJobs->tvTree->currentItem();
    // The root shows every job.
    m_jobId = node && node->parent() ? frmJobs->SelectedNodeData() : 0;
    // Picking a job drops an earlier search, so the list shows the whole job and not the search
    // within it.
    m_condition.clear();
    m_conditionParams.clear();
    reload();
}

// A set OpenEditor replaces the dialog completely. Otherwise the dialog runs modally, and only if
// its Prepare succeeded. Callers reload in every case, because an editor that was cancelled may
// already have stored something with its apply button.
void TfrmEmployeeList::openEditor(int mode, int employeeId, int presetJob)
{
    if (OpenEditor) {
        OpenEditor(mode, employeeId, presetJob);
        return;
    }
    TfrmEmployeeEdit editor(m_services, mode, employeeId, presetJob, this);
    if (editor.Prepare())
        editor.exec();
}

void TfrmEmployeeList::mnuNewClick()
{
    // The job filter doubles as the preset job. After a search or on the root it is 0, so the new
    // employee starts without one.
    openEditor(TfrmEmployeeEdit::ModeNew, 0, m_jobId);
    reload();
    if (!m_list->isEmpty()) {
        m_list->last();
        grdEmployees->selectRow(m_list->currentRow());
    }
}

void TfrmEmployeeList::mnuEditClick()
{
    const int id = CurrentEmployeeId();
    if (id <= 0)
        return;
    openEditor(TfrmEmployeeEdit::ModeEdit, id, 0);
    reload(id);
}

void TfrmEmployeeList::mnuDelClick()
{
    const int id = CurrentEmployeeId();
    if (id <= 0)
        return;
    // Name and code come from the current row, so the text has to be built before the reload moves
    // it.
    const QString text = QStringLiteral("是否确定要删除员工：") + m_list->asString(QStringLiteral("vhrName"))
        + QLatin1Char(' ') + m_list->asString(QStringLiteral("vhrCode"));
    if (MessageService::question(text, MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // Nothing to take back from the fingerprint module when no fingerprint
    // of his is known here.
    if (m_enrollStore->HasAny(id))
        TFram_EmployeeEnroll::DeleteEmployeeEnroll(*m_services.enroll, *m_enrollStore, id);
    // Comes after the fingerprints are removed: if that step throws, the employee is not marked
    // and stays in the list.
    m_store->MarkDeleted(id);
    reload();
    MessageService::information(QStringLiteral("删除成功！"), MessageService::hintCaption(), this);
}

void TfrmEmployeeList::mnuFindClick()
{
    TQueryCondition condition;
    QString readable;
    // A search that is given up leaves the present filters and rows as they are.
    if (!findCondition(m_store->QuerySource(), grdEmployees, condition, readable))
        return;
    // The search covers every job, whatever node is selected in the tree.
    m_jobId = 0;
    m_condition = condition.sql;
    m_conditionParams = condition.params;
    reload();
}

// The status must be 0, 1 or 2, as it also picks the message from kStatusDone: 1 stores status 1
// and reports 转正. The reload keeps the same employee selected if he is still in the list.
void TfrmEmployeeList::ChangeStatus(int status)
{
    const int id = CurrentEmployeeId();
    if (id <= 0)
        return;
    m_store->SetStatus(id, status);
    reload(id);
    MessageService::information(QString::fromUtf8(kStatusDone[status]), MessageService::hintCaption(), this);
}

void TfrmEmployeeList::AutoGenerateCodeClick(bool twoDigits)
{
    m_store->SetTwoDigitCodes(twoDigits);
}

} // namespace quellix
