/*
 * Searches items again on every change of the key and returns the id of the one chosen. Execute
 * builds a picker, runs the first search and opens it; typed and backspace derive a new key and go
 * back through Search. The key is kept only as the text of m_keyLabel, and m_rows matches the grid
 * row for row.
 */
#include "sale/ui/TfrmFastSelItem.h"

#include "sale/TDM_Sale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quellix {

TfrmFastSelItem::TfrmFastSelItem(TDM_Sale &sale, bool product, QWidget *parent)
    : SaleItemPicker({QStringLiteral("选择"), QStringLiteral("名称"), QStringLiteral("简码"), QStringLiteral("编码"),
                      QStringLiteral("单价")},
                     1, parent),
      m_sale(sale), m_product(product)
{
    setWindowTitle(QStringLiteral("项目选择"));
    resize(520, 400);
    auto *layout = new QVBoxLayout(this);
    m_titleLabel = new QLabel(windowTitle(), this);
    m_titleLabel->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(m_titleLabel);
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(QStringLiteral("lblKey"));
    m_keyLabel->setFrameShape(QFrame::Box);
    layout->addWidget(m_keyLabel);
    m_grid->setColumnHidden(0, true);
    layout->addWidget(m_grid);
}

QString TfrmFastSelItem::Key() const
{
    return m_keyLabel->text();
}

int TfrmFastSelItem::Search(const QString &key)
{
    m_keyLabel->setText(key);
    m_rows = m_sale.SearchItems(key, m_product);
    // The grid gets exactly as many rows as m_rows, so choose can index m_rows with the grid's
    // row.
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const SaleItemPickList::Row &r = m_rows[std::size_t(i)];
        m_grid->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_grid->setItem(i, 1, new QTableWidgetItem(r.name));
        m_grid->setItem(i, 2, new QTableWidgetItem(r.shortCode));
        m_grid->setItem(i, 3, new QTableWidgetItem(r.code));
        m_grid->SetPrice(i, 4, r.outPrice);
    }
    if (!m_rows.empty())
        m_grid->selectRow(0);
    return int(m_rows.size());
}

void TfrmFastSelItem::choose()
{
    // With nothing found the picker stays open, so the key can still be changed.
    if (m_rows.empty())
        return;
    // No current row is reported as -1 and counts as the first row.
    const int row = std::max(0, m_grid->currentRow());
    m_chosen = m_rows[std::size_t(row)].id;
    accept();
}

void TfrmFastSelItem::backspace()
{
    QString key = Key();
    // Chopping an empty key leaves it empty, and the search still runs.
    key.chop(1);
    Search(key);
}

void TfrmFastSelItem::typed(const QString &text)
{
    // Spaces and control characters add nothing to the key.
    const QString added = text.trimmed();
    // Key "ab" and text " c" search for "abc".
    if (!added.isEmpty() && added.at(0).isPrint())
        Search(Key().trimmed() + added);
}

int TfrmFastSelItem::Execute(TDM_Sale &sale, const QString &key, bool product, QWidget *parent)
{
    TfrmFastSelItem picker(sale, product, parent);
    picker.setWindowTitle(product ? QStringLiteral("商品选择") : QStringLiteral("服务选择"));
    // A pop-up shows no title bar.
    picker.m_titleLabel->setText(picker.windowTitle());
    picker.Search(key);
    // Any end other than acceptance gives 0.
    return picker.RunPicker() == QDialog::Accepted ? picker.ChosenID() : 0;
}

} // namespace quellix
