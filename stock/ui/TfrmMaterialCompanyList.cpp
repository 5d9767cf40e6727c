/*
 * Shows the suppliers in a grid and runs the commands on them. The rows live in m_rows, which the
 * store fills and the grid reads through m_model; the commands on one supplier act on the current
 * row of m_rows, so that row has to follow the grid. Quick find, the filter dialog and the
 * disabled switch do no loading of their own: they set m_condition, m_params or m_disabled and
 * call LoadList, which applies the three together. The other commands change the store and reload
 * the same way, so the chosen filter survives them.
 */
#include "TfrmMaterialCompanyList.h"

#include "StockForms.h"
#include "TfrmMaterialCompanyEdit.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/widgets/TfQueryListFind.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Pairs a field name of the loaded rows with the heading shown for it. The headings are UTF-8 and
// have to be decoded as such.
struct Column
{
    const char *name;
    const char *title;
};

// Shown in this order; the rest of the row stays hidden.
const Column kColumns[] = {{"intShowNO", "序号"},      {"vhrCode", "编码"},        {"vhrName", "名称"},
                           {"vhrLinkMan", "联系人"},   {"vhrLinkTel", "联系电话"}, {"vhrPrincipal", "负责人"},
                           {"vhrPrincipalTel", "负责人电话"}, {"vhrBankNO", "银行账号"}, {"vhrPostCode", "邮编"},
                           {"vhrFax", "传真"},         {"intStatus", "状态"},      {"vhrAddress", "地址"},
                           {"txtRemark", "备注"}};

} // namespace

TfrmMaterialCompanyList::TfrmMaterialCompanyList(MaterialCompanyStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_rows(std::make_unique<MemTable>())
{
    setWindowTitle(QStringLiteral("供货商管理"));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [this, bar](const QString &text, const std::function<void()> &run) {
        return StockForms::AddButton(bar, text, this, run);
    };
    button(QStringLiteral("新增"), [this] { AddCompany(); });
    button(QStringLiteral("修改"), [this] { EditCompany(); });
    button(QStringLiteral("删除"), [this] { DeleteCompany(); });
    btnStatus = button(QStringLiteral("停用"), [this] { ToggleStatus(); });
    bar->addSeparator();
    button(QStringLiteral("查找"), [this] { m_findPanel->setVisible(!m_findPanel->isVisible()); });
    button(QStringLiteral("过滤"), [this] { Filter(); });
    // The click handler is empty because this button works by its checked state, through toggled
    // below.
    QToolButton *disabled = button(QStringLiteral("显示禁用项目"), [] {});
    disabled->setCheckable(true);
    connect(disabled, &QToolButton::toggled, this, [this](bool on) { ShowDisabled(on); });
    button(QStringLiteral("退出"), [this] { close(); });

    m_findPanel = new QWidget(this);
    auto *find = new QHBoxLayout(m_findPanel);
    find->addWidget(new QLabel(QStringLiteral("查询条件  编码"), m_findPanel));
    edtFindCode = new QLineEdit(m_findPanel);
    find->addWidget(edtFindCode);
    find->addWidget(new QLabel(QStringLiteral("名称"), m_findPanel));
    edtFindName = new QLineEdit(m_findPanel);
    find->addWidget(edtFindName);
    auto *run = new QPushButton(QStringLiteral("查询(&Q)"), m_findPanel);
    auto *back = new QPushButton(QStringLiteral("返回(&C)"), m_findPanel);
    find->addWidget(run);
    find->addWidget(back);
    find->addStretch();
    connect(run, &QPushButton::clicked, this, [this] { QuickFind(); });
    connect(back, &QPushButton::clicked, m_findPanel, &QWidget::hide);
    connect(edtFindCode, &QLineEdit::returnPressed, edtFindName, qOverload<>(&QWidget::setFocus));
    edtFindCode->installEventFilter(this);
    edtFindName->installEventFilter(this);
    m_findPanel->hide();

    m_grid = new QTableView(this);
    m_model = new MemTableModel(m_rows.get(), this);
    // The model holds a plain pointer to m_rows, which stays owned by this dialog; see the
    // destructor for the order this demands.
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { EditCompany(); });
    // Moves the table's current row to the clicked one. Without this, edit, delete and the status
    // switch would act on another supplier than the one selected.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        m_rows->moveTo(index.row());
        updateStatusButton();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_findPanel);
    layout->addWidget(m_grid, 1);
    resize(900, 560);
    // The editor takes over the title of this window. Being a replaceable function, it is what
    // AddCompany and EditCompany call instead of the dialog itself.
    OpenEditor = [this](int id) { TfrmMaterialCompanyEdit::Execute(m_store, id, windowTitle(), this); };
}

// Members are destroyed before QObject deletes the child widgets, so the grid would outlive the
// rows it displays. Deleting it here, while m_rows still exists, avoids that, and also takes it
// off the list of children to delete.
TfrmMaterialCompanyList::~TfrmMaterialCompanyList()
{
    delete m_grid;
    m_grid = nullptr;
}

void TfrmMaterialCompanyList::Execute(MaterialCompanyStore &store, QWidget *parent)
{
    TfrmMaterialCompanyList list(store, parent);
    list.LoadList();
    list.exec();
}

// Reloads with the current filter, rebuilds the visible columns and puts the current row on the
// first one. A failure is shown as a message and does not reach the caller.
void TfrmMaterialCompanyList::LoadList()
{
    try {
        m_store.Load(*m_rows, m_disabled, m_condition, m_params);
        // Everything is hidden first, so a field appears only if kColumns names it.
        for (int i = 0; i < m_rows->fieldCount(); ++i)
            m_rows->fieldDef(i).visible = false;
        for (const Column &c : kColumns) {
            const int at = m_rows->fieldIndex(QLatin1String(c.name));
            // A field absent from the loaded rows is skipped rather than treated as an error.
            if (at >= 0) {
                m_rows->fieldDef(at).visible = true;
                m_rows->fieldDef(at).displayLabel = QString::fromUtf8(c.title);
            }
        }
        // Handed over again once the labels and visibility are set, as the model's columns come
        // from these fields.
        m_model->setTable(m_rows.get());
        for (int i = 0; i < m_rows->fieldCount(); ++i)
            m_grid->setColumnHidden(i, !m_rows->field(i).visible);
        // The columns in the list's own order, whatever the table's is.
        int visual = 0;
        for (const Column &c : kColumns) {
            const int at = m_rows->fieldIndex(QLatin1String(c.name));
            // moveSection works with screen positions while "at" is a field index, and earlier
            // moves shift the positions, hence visualIndex. If the first heading is placed at 0
            // and the second one's field is now at position 5, it moves from 5 to 1. A missing
            // field uses up no position.
            if (at >= 0)
                m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(at), visual++);
        }
        m_rows->first();
    } catch (const std::exception &e) {
        // The load may have stopped halfway, so the model is given the table in whatever state it
        // is now.
        m_model->setTable(m_rows.get());
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    updateStatusButton();
}

// The caption names what a click would do: disable for status 0, enable otherwise. An empty list
// shows the disable caption, since there is no row to read.
void TfrmMaterialCompanyList::updateStatusButton()
{
    const bool inUse = m_rows->isEmpty() || m_rows->asInteger(QStringLiteral("intStatus")) == 0;
    btnStatus->setText(inUse ? QStringLiteral("停用") : QStringLiteral("启用"));
}

void TfrmMaterialCompanyList::selectId(int id)
{
    // The supplier may have dropped out of the list, for instance through the filter; then no row
    // is selected.
    if (m_rows->locate(QStringLiteral("intID"), id))
        m_grid->selectRow(m_rows->currentRow());
    updateStatusButton();
}

void TfrmMaterialCompanyList::AddCompany()
{
    if (!m_rows->isActive())
        LoadList();
    // Id 0 opens the editor on a new supplier.
    OpenEditor(0);
    LoadList();
    if (!m_rows->isEmpty()) {
        // Goes to the end of the reloaded list, whether or not the editor saved anything.
        m_rows->last();
        m_grid->selectRow(m_rows->currentRow());
    }
}

void TfrmMaterialCompanyList::EditCompany()
{
    if (m_rows->isEmpty())
        return;
    // Read before the editor opens, because LoadList refills the rows and returns to the first
    // one.
    const int id = m_rows->asInteger(QStringLiteral("intID"));
    OpenEditor(id);
    LoadList();
    selectId(id);
}

void TfrmMaterialCompanyList::DeleteCompany()
{
    if (m_rows->isEmpty())
        return;
    if (MessageService::question(QStringLiteral("是否确定要删除 ") + m_rows->asString(QStringLiteral("vhrName")),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        // The list is reloaded and success announced only when the store returns true; an
        // exception is shown as a warning instead.
        if (m_store.Delete(m_rows->asInteger(QStringLiteral("intID")))) {
            LoadList();
            MessageService::information(QStringLiteral("删除成功！"), MessageService::hintCaption(), this);
        }
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

void TfrmMaterialCompanyList::ToggleStatus()
{
    if (m_rows->isEmpty())
        return;
    try {
        // Status 0 becomes 1 and anything else becomes 0.
        m_store.SetStatus(m_rows->asInteger(QStringLiteral("intID")), m_rows->asInteger(QStringLiteral("intStatus")) == 0 ? 1 : 0);
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    // Runs after a failure too, so the list shows the status the store really holds.
    LoadList();
}

void TfrmMaterialCompanyList::ShowDisabled(bool on)
{
    m_disabled = on;
    LoadList();
}

void TfrmMaterialCompanyList::QuickFind()
{
    // The condition and its parameters belong together, so the old values are cleared before the
    // new ones are collected. This also replaces whatever Filter() had set.
    m_params.clear();
    m_condition = MaterialCompanyStore::QuickFindCondition(edtFindCode->text().trimmed(), edtFindName->text().trimmed(), m_params);
    LoadList();
}

bool TfrmMaterialCompanyList::eventFilter(QObject *watched, QEvent *event)
{
    if (StockForms::WalkByArrows(watched, event, this))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmMaterialCompanyList::Filter()
{
    TQueryCondition condition;
    std::unique_ptr<MemTable> rows;
    QString readable;
    try {
        // Cancelling leaves the earlier condition in force.
        if (!TfQueryListFind::Execute(m_store.QuerySource(), m_grid, condition, rows, readable, this))
            return;
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return;
    }
    // The condition is passed on with a leading "and": "a = 1" becomes " and a = 1". An empty one
    // removes the filter, including that of a quick find.
    m_condition = condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition.sql;
    m_params = condition.params;
    LoadList();
}

} // namespace quellix
