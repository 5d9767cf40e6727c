/*
 * Edits the employees attached to one sale line in a modeless dialog, working directly on the
 * shared data set ADOQ_SaleEmp. ShowLine fills the pick list, opens the rows of the line and adds
 * an empty one; after that the signals of the data set keep the count label and m_state current.
 * Closing the dialog saves when m_state is Appended or Edited. Loading, saving and deleting go
 * through runShown, which turns an Exception into a message and lets the caller carry on.
 */
#include "sale/ui/TfrmSaleEntryEmployee.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/PickListDelegate.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "sale/TDM_Sale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Shows the check box of the designated flag without its word and the
// chosen employee like any text.
class SaleEmpGridModel : public QIdentityProxyModel
{
public:
    SaleEmpGridModel(MemTableModel *source, QObject *parent) : QIdentityProxyModel(parent), m_source(source)
    {
        setSourceModel(source);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The column is recognised by its field name and not by its number, so both rules hold
        // wherever the source model places the field.
        const QString field = m_source->headerData(index.column(), Qt::Horizontal, MemTableModel::FieldNameRole).toString();
        if (role == Qt::DisplayRole && field == QLatin1String("bitIsAssigner"))
            return QVariant();
        if (role == Qt::TextAlignmentRole && field == QLatin1String("intEmployeeID"))
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

private:
    MemTableModel *m_source;
};

} // namespace

TfrmSaleEntryEmployee::TfrmSaleEntryEmployee(TDM_Sale &sale, QWidget *parent)
    : QDialog(parent), m_sale(sale)
{
    setModal(false);
    resize(360, 320);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdEmployees"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_model = new MemTableModel(&m_sale.ADOQ_SaleEmp(), this);
    m_grid->setModel(new SaleEmpGridModel(m_model, this));
    layout->addWidget(m_grid, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    layout->addWidget(m_count);
    m_item = new QLabel(QStringLiteral("项目："), this);
    m_item->setObjectName(QStringLiteral("lblItem"));
    layout->addWidget(m_item);
    auto *buttons = new QHBoxLayout;
    const struct
    {
        const char *text;
        const char *name;
        void (TfrmSaleEntryEmployee::*slot)();
    } defs[] = {{"增加", "btnAdd", &TfrmSaleEntryEmployee::AddRow},
                {"保存", "btnSave", &TfrmSaleEntryEmployee::SaveRows},
                {"删除", "btnDelete", &TfrmSaleEntryEmployee::DeleteRow}};
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromUtf8(d.text), this);
        b->setObjectName(QString::fromUtf8(d.name));
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("btnQuit"));
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    // The data set tells the dialog what changed.
    MemTable &rows = m_sale.ADOQ_SaleEmp();
    connect(&rows, &MemTable::rowInserted, this, [this] { updateCount(); });
    // SaveRows and DeleteRow remove rows too and so pass through here; that is why they set Saved
    // after their work and not before it.
    connect(&rows, &MemTable::rowRemoved, this, [this] {
        m_state = Edited;
        updateCount();
    });
    // States other than Insert and Edit leave m_state alone, so posting a row does not make the
    // dialog forget that something changed.
    connect(&rows, &MemTable::stateChanged, this, [this, &rows] {
        if (rows.state() == MemTable::State::Insert)
            m_state = Appended;
        else if (rows.state() == MemTable::State::Edit)
            m_state = Edited;
    });
}

TfrmSaleEntryEmployee::~TfrmSaleEntryEmployee()
{
    // The grid and its models are children of the dialog and go later, in the base class; the grid
    // lets go of its model first.
    m_grid->setModel(nullptr);
}

void TfrmSaleEntryEmployee::ShowLine(int lineId, const QString &itemCode, const QString &itemName)
{
    runShown([&] {
        MemTable &rows = m_sale.ADOQ_SaleEmp();
        rows.close();
        PickList employees;
        m_sale.GetServingEmployees(employees);
        // A column without a delegate of its own gives null here, and so does a delegate of
        // another class; in both cases a new pick list is made.
        auto *pick = qobject_cast<PickListDelegate *>(m_grid->itemDelegateForColumn(0));
        if (!pick) {
            pick = new PickListDelegate(m_grid);
            m_grid->setItemDelegateForColumn(0, pick);
        }
        pick->clear();
        for (const PickItem &e : employees)
            pick->add(e.text, QString::number(e.id));
        m_grid->viewport()->update();
        // Kind 1 gives the product title, and any other value the service title.
        setWindowTitle(m_kind == 1 ? QStringLiteral("【销售产品】－服务员工") : QStringLiteral("【服务项目】－服务员工"));
        m_item->setText(QStringLiteral("项目：") + itemCode + QLatin1Char('-') + itemName);
        m_sale.OpenEntryEmployees(lineId);
        // The pick list sits on the employee column, wherever the model puts it.
        const int employeeColumn = m_model->columnOfField(QStringLiteral("intEmployeeID"));
        // The pick list was filled on column 0. If the employee field turns out to be column 2,
        // say, the delegate moves to 2 and column 0 gets the grid's standard delegate back.
        if (employeeColumn != 0) {
            m_grid->setItemDelegateForColumn(employeeColumn, m_grid->itemDelegateForColumn(0));
            m_grid->setItemDelegateForColumn(0, nullptr);
        }
        for (int c = 0; c < rows.fieldCount(); ++c)
            m_grid->setColumnHidden(c, !rows.field(c).visible);
        m_grid->horizontalHeader()->setSectionResizeMode(employeeColumn, QHeaderView::Stretch);
        AddRow();
        // Because the state starts as Appended, a dialog that is opened and closed untouched still
        // runs SaveRows, which is where the empty row is dropped.
        m_state = Appended;
        updateCount();
    });
    // This stands outside runShown, so the dialog appears even when loading raised an Exception.
    show();
}

int TfrmSaleEntryEmployee::EmployeeColumn() const
{
    return m_model->columnOfField(QStringLiteral("intEmployeeID"));
}

void TfrmSaleEntryEmployee::AddRow()
{
    MemTable &rows = m_sale.ADOQ_SaleEmp();
    if (!rows.isActive())
        return;
    rows.checkBrowseMode();
    // The grid shows stored rows only: the new row is stored empty and
    // dropped again when it stays so.
    rows.append();
    rows.post();
    m_state = Appended;
    const int employeeColumn = m_model->columnOfField(QStringLiteral("intEmployeeID"));
    m_grid->setCurrentIndex(m_model->index(std::max(0, rows.currentRow()), employeeColumn));
}

void TfrmSaleEntryEmployee::SaveRows()
{
    MemTable &rows = m_sale.ADOQ_SaleEmp();
    if (!rows.isActive())
        return;
    runShown([&] {
        rows.checkBrowseMode();
        // The test below looks at the row reached here. It is dropped when both intID and
        // intEmployeeID are null; a new row with an employee, or a stored row whose employee was
        // cleared, stays.
        rows.last();
        // A new row left without employee is not kept.
        if (rows.rowCount() > 0 && rows.isNull(QStringLiteral("intID")) && rows.isNull(QStringLiteral("intEmployeeID")))
            rows.remove();
        if (rows.rowCount() > 0)
            m_sale.PostEntryEmployees(m_kind);
    });
    m_state = Saved;
    updateCount();
}

void TfrmSaleEntryEmployee::DeleteRow()
{
    MemTable &rows = m_sale.ADOQ_SaleEmp();
    if (!rows.isActive())
        return;
    // A deletion is posted at once instead of waiting for the dialog to close, and also when no
    // row is left, so that removing the last employee is passed on too.
    runShown([&] {
        rows.checkBrowseMode();
        if (rows.rowCount() > 0)
            rows.remove();
        m_sale.PostEntryEmployees(m_kind);
    });
    m_state = Saved;
    updateCount();
}

// Just the project's Exception is caught; other exception types pass on to the caller. After a
// caught one, the statements behind the runShown call still run.
void TfrmSaleEntryEmployee::runShown(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmSaleEntryEmployee::updateCount()
{
    m_count->setText(QStringLiteral("共：# 人").replace(QLatin1Char('#'), QString::number(m_sale.ADOQ_SaleEmp().rowCount())));
}

// m_closing is set while SaveRows runs, because an error message shown there takes the activation
// away from the dialog, and changeEvent must not start a second close from inside the first.
void TfrmSaleEntryEmployee::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; what was changed is saved first.
    if (!m_closing && (m_state == Appended || m_state == Edited)) {
        m_closing = true;
        SaveRows();
        m_closing = false;
    }
    QDialog::closeEvent(event);
}

// A message box or another modal window also deactivates this dialog; while one is open the dialog
// stays, and it closes when the activation goes elsewhere.
void TfrmSaleEntryEmployee::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Going back to the cashier closes the dialog, as "退出" does.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !m_closing
        && !QApplication::activeModalWidget())
        close();
}

} // namespace quellix
