/*
 * Edits which bills are merged into a parent bill, using two grids as the working state. The
 * constructor loads the present children into the merged grid and remembers their ids; adding and
 * removing only move rows between the grids, and SaveClick hands the old and new id lists to the
 * store. Empty bills are the exception: they are created at once, so their ids are kept until a
 * save, and done offers to delete them when the dialog ends any other way. Read-only mode shows
 * the merged list and blocks the changes.
 */
#include "sale/ui/Tfm_UnionBillOperate.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kCaption = QStringLiteral("提示");

QTableWidget *billGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(0, 3, parent);
    grid->setHorizontalHeaderLabels({QStringLiteral("帐单号"), QStringLiteral("附加号"), QStringLiteral("开单时间")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(330);
    return grid;
}

// The bill and add numbers are read whole, whichever list a bill was
// added or moved into.
void showNumbersWhole(QTableWidget *grid)
{
    grid->resizeColumnToContents(0);
    grid->resizeColumnToContents(1);
}

} // namespace

Tfm_UnionBillOperate::Tfm_UnionBillOperate(SaleUnionBills &bills, int parentId, SaleUnionBills::CodeProvider codes,
                                           const QString &fillMan, int fillManId, bool readOnly, QWidget *parent)
    : QDialog(parent), m_bills(bills), m_parentId(parentId), m_codes(std::move(codes)), m_fillMan(fillMan),
      m_fillManId(fillManId), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("合入本单的帐单"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;

    auto *mergedBox = new QGroupBox(QStringLiteral("已合入本单的帐单"), this);
    auto *mergedLayout = new QVBoxLayout(mergedBox);
    m_merged = billGrid(mergedBox);
    mergedLayout->addWidget(m_merged);
    m_mergedCount = new QLabel(mergedBox);
    mergedLayout->addWidget(m_mergedCount);
    lists->addWidget(mergedBox, 1);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    m_add = new QPushButton(QStringLiteral("<- 加入帐单"), this);
    m_remove = new QPushButton(QStringLiteral("排除帐单 ->"), this);
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    lists->addLayout(middle);

    auto *candidateBox = new QGroupBox(QStringLiteral("可合入本单的未结帐单"), this);
    auto *candidateLayout = new QVBoxLayout(candidateBox);
    m_lastDay = new QCheckBox(QStringLiteral("仅列出最近一天的未结单"), candidateBox);
    candidateLayout->addWidget(m_lastDay);
    m_candidates = billGrid(candidateBox);
    candidateLayout->addWidget(m_candidates);
    m_candidateCount = new QLabel(candidateBox);
    candidateLayout->addWidget(m_candidateCount);
    lists->addWidget(candidateBox, 1);
    layout->addLayout(lists, 1);

    auto *emptyBox = new QGroupBox(QStringLiteral("加入空单"), this);
    auto *emptyLayout = new QGridLayout(emptyBox);
    emptyLayout->addWidget(new QLabel(QStringLiteral("客户种类"), emptyBox), 0, 0);
    m_guestKind = new QComboBox(emptyBox);
    // The item data, 1 or 2, is the guest kind that AddEmptyBill passes on.
    m_guestKind->addItem(QStringLiteral("散客女"), 1);
    m_guestKind->addItem(QStringLiteral("散客男"), 2);
    emptyLayout->addWidget(m_guestKind, 0, 1);
    emptyLayout->addWidget(new QLabel(QStringLiteral("帐 单 号"), emptyBox), 0, 2);
    m_billCode = new QLineEdit(emptyBox);
    emptyLayout->addWidget(m_billCode, 0, 3);
    emptyLayout->addWidget(new QLabel(QStringLiteral("附 加 号"), emptyBox), 0, 4);
    m_addCode = new QLineEdit(emptyBox);
    emptyLayout->addWidget(m_addCode, 0, 5);
    m_empty = new QPushButton(QStringLiteral("加入空单"), emptyBox);
    emptyLayout->addWidget(m_empty, 0, 6);
    layout->addWidget(emptyBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("确定保存"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &Tfm_UnionBillOperate::AddSelected);
    connect(m_remove, &QPushButton::clicked, this, &Tfm_UnionBillOperate::RemoveSelected);
    // The clicked cell's position is dropped, since a double click also makes its row the current
    // one that AddSelected reads.
    connect(m_candidates, &QTableWidget::cellDoubleClicked, this, [this] { AddSelected(); });
    connect(m_merged, &QTableWidget::cellDoubleClicked, this, [this] { RemoveSelected(); });
    connect(m_lastDay, &QCheckBox::toggled, this, [this] { loadCandidates(); });
    connect(m_empty, &QPushButton::clicked, this, &Tfm_UnionBillOperate::AddEmptyBill);
    connect(m_save, &QPushButton::clicked, this, &Tfm_UnionBillOperate::SaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const QList<SaleUnionBills::Bill> children = m_bills.Children(m_parentId);
    // The ids as they stood on opening; SaveUnionSet gets them beside the edited list.
    for (const SaleUnionBills::Bill &b : children)
        m_before.append(b.id);
    fill(m_merged, children);
    if (m_readOnly) {
        m_save->setEnabled(false);
        m_empty->setEnabled(false);
        m_lastDay->setEnabled(false);
    } else {
        // Needs the merged grid filled first, because the merged ids are left out of the
        // candidates.
        loadCandidates();
        proposeCodes();
    }
    // Read-only mode skips loadCandidates, so the counts and buttons are set here for it.
    refreshState();
    resize(860, 480);
}

void Tfm_UnionBillOperate::appendRow(QTableWidget *grid, const SaleUnionBills::Bill &b)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto *code = new QTableWidgetItem(b.billCode);
    // The bill id travels with the item of column 0; idsOf reads it back from there, so each row
    // must have this item.
    code->setData(Qt::UserRole, b.id);
    grid->setItem(row, 0, code);
    grid->setItem(row, 1, new QTableWidgetItem(b.addCode));
    grid->setItem(row, 2, new QTableWidgetItem(b.createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    showNumbersWhole(grid);
}

void Tfm_UnionBillOperate::fill(QTableWidget *grid, const QList<SaleUnionBills::Bill> &rows)
{
    grid->setRowCount(0);
    for (const SaleUnionBills::Bill &b : rows)
        appendRow(grid, b);
    grid->resizeColumnsToContents();
}

void Tfm_UnionBillOperate::loadCandidates()
{
    if (m_readOnly)
        return;
    QList<SaleUnionBills::Bill> rows;
    // Taken from the grid and not from the store, so moves not yet saved count. If the store
    // offers 5, 7 and 9 and 7 was already moved over, 5 and 9 are listed.
    const QList<int> merged = idsOf(m_merged);
    for (const SaleUnionBills::Bill &b : m_bills.Candidates(m_parentId, m_lastDay->isChecked()))
        if (!merged.contains(b.id))
            rows.append(b);
    fill(m_candidates, rows);
    refreshState();
}

void Tfm_UnionBillOperate::proposeCodes()
{
    // Without a provider both edits keep their text and the operator types the numbers.
    if (!m_codes)
        return;
    QString billCode;
    QString addCode;
    m_codes(billCode, addCode);
    m_billCode->setText(billCode);
    m_addCode->setText(addCode);
}

QList<int> Tfm_UnionBillOperate::idsOf(QTableWidget *grid) const
{
    QList<int> ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        ids.append(grid->item(r, 0)->data(Qt::UserRole).toInt());
    return ids;
}

// Moves a whole row to the end of the other grid and refreshes counts and buttons. Nothing is
// written to the store until SaveClick.
void Tfm_UnionBillOperate::moveRow(QTableWidget *from, QTableWidget *to, int row)
{
    // Also catches an empty grid, where the callers' fallback row 0 does not exist.
    if (row < 0 || row >= from->rowCount())
        return;
    const int at = to->rowCount();
    to->insertRow(at);
    // takeItem releases the item from the source grid, so the target can own it and removeRow
    // below does not delete it. The bill id moves along with column 0.
    for (int c = 0; c < from->columnCount(); ++c)
        to->setItem(at, c, from->takeItem(row, c));
    from->removeRow(row);
    showNumbersWhole(to);
    refreshState();
}

void Tfm_UnionBillOperate::AddSelected()
{
    if (m_readOnly)
        return;
    // With no current row the first one is moved, so repeated clicks can work through the list.
    moveRow(m_candidates, m_merged, m_candidates->currentRow() >= 0 ? m_candidates->currentRow() : 0);
}

void Tfm_UnionBillOperate::RemoveSelected()
{
    if (m_readOnly)
        return;
    moveRow(m_merged, m_candidates, m_merged->currentRow() >= 0 ? m_merged->currentRow() : 0);
}

// Creates the bill right away, before the merge set is saved, and puts it straight into the merged
// grid. On failure the typed numbers stay in the edits, so the operator can correct them and try
// again.
void Tfm_UnionBillOperate::AddEmptyBill()
{
    if (MessageService::question(QStringLiteral("确定新增该空帐单并合单到当前帐单吗 ?"), kCaption, MessageService::Buttons::YesNo,
                                 this)
        != MessageService::Answer::Yes)
        return;
    try {
        const SaleUnionBills::Bill bill =
            m_bills.CreateEmptyBill(m_guestKind->currentData().toInt(), m_billCode->text().trimmed(),
                                    m_addCode->text().trimmed(), m_fillMan, m_fillManId, m_codes);
        // Noted before the row is added, so done can offer to delete the bill if the dialog is
        // given up.
        m_created.append(bill.id);
        appendRow(m_merged, bill);
    } catch (const Exception &e) {
        MessageService::error(e.message(), kCaption, this);
        return;
    }
    // The numbers just used are replaced by a new proposal for the next empty bill.
    proposeCodes();
    refreshState();
}

// Saves after a confirmation. A failed save leaves the dialog open with its lists and m_created
// untouched, so the operator can retry or cancel.
void Tfm_UnionBillOperate::SaveClick()
{
    if (m_readOnly)
        return;
    if (MessageService::question(QStringLiteral("确定保存改动后的设定吗 ?"), kCaption, MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        // The result can be false although nothing failed; the dialog is accepted all the same,
        // and Execute reports this flag instead of the dialog code.
        m_saved = m_bills.SaveUnionSet(m_parentId, m_before, idsOf(m_merged));
    } catch (const Exception &e) {
        MessageService::error(e.message(), kCaption, this);
        return;
    }
    // The bills made here now belong to the merge set; nothing to give up.
    m_created.clear();
    accept();
}

// Accepting, the cancel button, Escape and the window's close button all end here, which makes it
// the one place to deal with bills created but not saved. Answering no keeps those bills.
void Tfm_UnionBillOperate::done(int result)
{
    if (result != QDialog::Accepted && !m_created.isEmpty()) {
        if (MessageService::question(QStringLiteral("是否删除本次新增的空帐单 ?"), kCaption, MessageService::Buttons::YesNo, this)
            == MessageService::Answer::Yes) {
            try {
                m_bills.DeleteBills(m_created);
            } catch (const Exception &e) {
                // A failed delete is only reported; the dialog closes anyway.
                MessageService::error(e.message(), kCaption, this);
            }
        }
        m_created.clear();
    }
    QDialog::done(result);
}

void Tfm_UnionBillOperate::refreshState()
{
    m_mergedCount->setText(QStringLiteral("加入的帐单数: ") + QString::number(m_merged->rowCount()));
    // Read-only, the candidates are never loaded.
    m_candidateCount->setText(m_readOnly ? QStringLiteral("可加入帐单数: 0")
                                         : QStringLiteral("可加入帐单数: ") + QString::number(m_candidates->rowCount()));
    // Stays enabled with no candidates listed, since moveRow ignores the click then.
    m_add->setEnabled(!m_readOnly);
    m_remove->setEnabled(!m_readOnly && m_merged->rowCount() > 0);
}

bool Tfm_UnionBillOperate::Execute(SaleUnionBills &bills, int parentId, SaleUnionBills::CodeProvider codes,
                                   const QString &fillMan, int fillManId, bool readOnly, QWidget *parent)
{
    Tfm_UnionBillOperate dialog(bills, parentId, std::move(codes), fillMan, fillManId, readOnly, parent);
    // The dialog code is not needed; a cancelled run leaves Saved() at its initial false.
    dialog.exec();
    return dialog.Saved();
}

} // namespace quellix
