/*
 * Edits the service steps of one item in a memory table shown by a grid. SetItem loads the table
 * and enables the buttons, AppendStep and DeleteStep change only the table, and SaveForItem hands
 * it to the store.
 */
#include "items/ui/TFram_SvrItemOperate.h"

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "items/SvrItemOperateStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

TFram_SvrItemOperate::TFram_SvrItemOperate(SvrItemOperateStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_steps(std::make_unique<MemTable>())
{
    grdSteps = new QTableView(this);
    // The model gets a bare pointer; the table itself belongs to m_steps.
    m_model = new MemTableModel(m_steps.get(), this);
    grdSteps->setModel(m_model);
    grdSteps->verticalHeader()->setDefaultSectionSize(22);
    btnAppend = new QPushButton(QStringLiteral("增加"), this);
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    // Both stay off until SetItem has loaded a table to work on.
    btnAppend->setEnabled(false);
    btnDelete->setEnabled(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAppend);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdSteps, 1);
    layout->addLayout(buttons);
    connect(btnAppend, &QPushButton::clicked, this, &TFram_SvrItemOperate::AppendStep);
    connect(btnDelete, &QPushButton::clicked, this, &TFram_SvrItemOperate::DeleteStep);
}

// Defined here because the header only declares MemTable, and unique_ptr needs the complete type
// to delete it.
TFram_SvrItemOperate::~TFram_SvrItemOperate() = default;

void TFram_SvrItemOperate::SetItem(int itemId)
{
    m_store.Load(*m_steps, itemId);
    // Titles are matched to fields by position, so they must follow the field order Load produces,
    // and there must be at least as many titles as fields.
    const char *titles[] = {"intID", "intItemID", "序号", "名称", "比例(%)", "成本前提成"};
    for (int i = 0; i < m_steps->fieldCount(); ++i)
        m_steps->fieldDef(i).displayLabel = QString::fromUtf8(titles[i]);
    m_model->setTable(m_steps.get());
    // The two id columns stay in the table for saving but are hidden from the user.
    grdSteps->setColumnHidden(0, true);
    grdSteps->setColumnHidden(1, true);
    grdSteps->setColumnWidth(2, 50);
    grdSteps->setColumnWidth(3, 200);
    btnAppend->setEnabled(true);
    btnDelete->setEnabled(true);
}

// The id is given at saving time, so steps loaded under 0 for a new item can be written under the
// id it has received since.
void TFram_SvrItemOperate::SaveForItem(int itemId) { m_store.SaveForItem(*m_steps, itemId); }

void TFram_SvrItemOperate::AppendStep()
{
    m_steps->checkBrowseMode();
    m_steps->append();
    // Posting at once makes the new row count in rowCount: after adding to three rows the count is
    // 4 and the row to select is 3. Column 3 is the name, where typing starts.
    m_steps->post();
    grdSteps->setFocus();
    grdSteps->setCurrentIndex(m_model->index(m_steps->rowCount() - 1, 3));
}

void TFram_SvrItemOperate::DeleteStep()
{
    // A row still being inserted is dropped by cancelling. Returning here matters, as remove would
    // go on to take another row.
    if (m_steps->isEditing() && m_steps->state() == MemTable::State::Insert) {
        m_steps->cancel();
        return;
    }
    if (!m_steps->isEmpty())
        m_steps->remove();
}

} // namespace quellix
