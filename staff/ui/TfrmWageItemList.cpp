/*
 * Lists the wage items and lets the user add, edit, stop and restart them. The menu actions carry
 * the work, while the toolbar buttons only trigger them, so both ways share one handler. Every
 * change goes through m_store or the item editor and ends in reload, which reads the list again
 * and brings the stop caption in line with the selected row. Whether stopped items are listed is
 * held solely in the check mark of actShowStop. Prepare loads the first rows and has to follow
 * construction.
 */
#include "TfrmWageItemList.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "ListGrid.h"
#include "TfrmWageItemEdit.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"
#include "staff/WageItemStore.h"

#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The intID column is hidden but required, as CurrentItemId reads it. updateStopCaption likewise
// depends on bitIsStop.
const ListGrid::Column kWageColumns[] = {
    {"vhrCode", "编码", FieldType::WideString, true},  {"vhrName", "项目名称", FieldType::WideString, true},
    {"vhrIsAdd", "性质", FieldType::WideString, true}, {"decMoney", "金额", FieldType::Float, true},
    {"intShowNO", "序号", FieldType::Integer, true},   {"bitIsStop", "停用", FieldType::Boolean, true},
    {"intID", "intID", FieldType::Integer, false},
};

} // namespace

TfrmWageItemList::TfrmWageItemList(const StaffServices &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_list(std::make_unique<MemTable>())
{
    setWindowTitle(QStringLiteral("工资项目设置"));
    resize(640, 420);
    // The system handle is captured by value, because the callback is used long after the services
    // parameter is gone.
    m_store = services.stores->WageItems(
        [s = services.system](const QString &sql, const QString &kind) { return s->MakeNewCode(sql, kind); });
    ListGrid::DefineColumns(*m_list, kWageColumns);

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("操作"));
    actNew = menu->addAction(QStringLiteral("新增(&N)"));
    actEdit = menu->addAction(QStringLiteral("修改(&E)"));
    actStop = menu->addAction(QStringLiteral("停用(&U)"));
    menu->addSeparator();
    actShowStop = menu->addAction(QStringLiteral("显示禁用项目"));
    actShowStop->setCheckable(true);
    menu->addSeparator();
    QAction *actExit = menu->addAction(QStringLiteral("退出(&X)"));

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *tbNew = toolBar->addAction(QStringLiteral("新增"));
    QAction *tbEdit = toolBar->addAction(QStringLiteral("修改"));
    tbStop = toolBar->addAction(QStringLiteral("停用"));
    QAction *tbExit = toolBar->addAction(QStringLiteral("退出"));
    // What SetReadOnly hides, menu entry and toolbar button alike. Edit is missing on purpose of
    // that method, which disables it instead.
    m_writeActions = {actNew, actStop, tbNew, tbStop};

    grdItems = ListGrid::Make(this, *m_list, m_model, false);
    grdItems->horizontalHeader()->setStretchLastSection(true);
    // Triggering the action and not the handler keeps a double click without effect while edit is
    // disabled.
    connect(grdItems, &QTableView::doubleClicked, this, [this] { actEdit->trigger(); });
    // Must come after ListGrid::Make: a view gets a new selection model whenever a model is set,
    // and a connection to an earlier one would no longer report row changes.
    connect(grdItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateStopCaption(); });

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(grdItems, 1);

    connect(actNew, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { mnuNewClick(); }); });
    connect(tbNew, &QAction::triggered, actNew, &QAction::trigger);
    connect(actEdit, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { mnuEditClick(); }); });
    connect(tbEdit, &QAction::triggered, actEdit, &QAction::trigger);
    connect(actStop, &QAction::triggered, this, [this] { HandlerGuard::Run(nullptr, [this] { mnuStopUsingClick(); }); });
    connect(tbStop, &QAction::triggered, actStop, &QAction::trigger);
    connect(actShowStop, &QAction::triggered, this,
            [this](bool on) { HandlerGuard::Run(nullptr, [this, on] { mnuShowStopClick(on); }); });
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
}

// Placed here, where the store and table types held by unique_ptr are complete.
TfrmWageItemList::~TfrmWageItemList() = default;

void TfrmWageItemList::Prepare()
{
    HandlerGuard::Run(nullptr, [this] { reload(); });
}

void TfrmWageItemList::SetReadOnly(bool readOnly)
{
    for (QAction *a : m_writeActions)
        a->setVisible(!readOnly);
    // The toolbar's edit button stays enabled, but it only triggers actEdit, and a disabled action
    // ignores that.
    actEdit->setEnabled(!readOnly);
}

// Puts the selection on the first row every time, so a command does not return to the item it
// worked on.
void TfrmWageItemList::reload()
{
    m_store->LoadList(*m_list, actShowStop->isChecked());
    ListGrid::HideHiddenColumns(grdItems, *m_list);
    if (!m_list->isEmpty())
        grdItems->selectRow(0);
    // Called directly because the row signal is not enough: an empty list selects nothing, and a
    // row that stays current sends no change although its stop flag may differ.
    updateStopCaption();
}

// Gives 0 without a current row, which the edit and stop commands take as nothing to do.
int TfrmWageItemList::CurrentItemId() const
{
    if (m_list->isEmpty() || m_list->currentRow() < 0)
        return 0;
    return m_list->asInteger(QStringLiteral("intID"));
}

void TfrmWageItemList::updateStopCaption()
{
    // The id test comes first so that bitIsStop is not read without a current row; an empty list
    // shows the stop caption.
    const bool stopped = CurrentItemId() > 0 && m_list->asInteger(QStringLiteral("bitIsStop")) != 0;
    actStop->setText(stopped ? QStringLiteral("启用(&U)") : QStringLiteral("停用(&U)"));
    tbStop->setText(stopped ? QStringLiteral("启用") : QStringLiteral("停用"));
}

void TfrmWageItemList::mnuNewClick()
{
    if (OpenEditor) {
        OpenEditor(TfrmWageItemEdit::ModeNew, 0);
    } else {
        TfrmWageItemEdit editor(m_services, TfrmWageItemEdit::ModeNew, 0, this);
        if (editor.Prepare())
            editor.exec();
    }
    // Needed even when the editor was cancelled, as its apply button may have stored items before
    // that.
    reload();
}

void TfrmWageItemList::mnuEditClick()
{
    const int id = CurrentItemId();
    if (id <= 0)
        return;
    if (OpenEditor) {
        OpenEditor(TfrmWageItemEdit::ModeEdit, id);
    } else {
        TfrmWageItemEdit editor(m_services, TfrmWageItemEdit::ModeEdit, id, this);
        if (editor.Prepare())
            editor.exec();
    }
    reload();
}

void TfrmWageItemList::mnuStopUsingClick()
{
    const int id = CurrentItemId();
    if (id <= 0)
        return;
    // The state is asked from the store rather than taken from the row shown, so the question fits
    // the stored state even if the list is out of date.
    const QString question = m_store->IsStopped(id) ? QStringLiteral("确定启用该项目吗?") : QStringLiteral("确定停用该项目吗?");
    if (MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    // Flips the state instead of setting one. A newly stopped item drops out of the list unless
    // stopped items are being shown.
    m_store->ToggleStop(id);
    reload();
}

void TfrmWageItemList::mnuShowStopClick(bool showStopped)
{
    // Has no effect after a click, when the mark is already set, but reload reads the mark, so a
    // direct call needs it. setChecked does not emit triggered, so the handler is not entered
    // again.
    actShowStop->setChecked(showStopped);
    reload();
}

} // namespace quellix
