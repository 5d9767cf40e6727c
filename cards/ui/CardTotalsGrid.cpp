#include "CardTotalsGrid.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QDialog>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace quellix {

CardTotalsGrid::CardTotalsGrid(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void CardTotalsGrid::SetColumns(const QList<Column> &columns, int footerCaptionColumn)
{
    m_columns = columns;
    m_captionColumn = footerCaptionColumn;
    setColumnCount(int(columns.size()));
    QStringList titles;
    // "band|column" titles show the band above the column's own title.
    for (const Column &c : columns)
        titles << QString(c.title).replace(QLatin1Char('|'), QLatin1Char('\n'));
    setHorizontalHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, columns[i].hidden);
    Clear();
    resizeColumnsToContents();
}

void CardTotalsGrid::Clear()
{
    setRowCount(0);
    m_dataRows = 0;
    m_footer = false;
}

void CardTotalsGrid::Fill(MemTable &table, bool footer)
{
    Clear();
    m_dataRows = table.rowCount();
    m_footer = footer;
    setRowCount(m_dataRows + (footer ? 1 : 0));
    QList<double> sums(m_columns.size(), 0.0);
    for (int row = 0; row < m_dataRows; ++row) {
        for (int col = 0; col < m_columns.size(); ++col) {
            const Column &c = m_columns[col];
            QString text;
            if (c.field.isEmpty()) {
                text = QString::number(row + 1);
            } else {
                const int field = table.fieldIndex(c.field);
                const QVariant value = field >= 0 ? table.valueAt(row, field) : QVariant();
                text = c.show ? c.show(value) : value.toString();
                sums[col] += value.toDouble();
            }
            auto *item = new QTableWidgetItem(text);
            if (c.sum || c.field.isEmpty())
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(row, col, item);
        }
    }
    if (!footer) {
        resizeColumnsToContents();
        return;
    }
    QFont bold = font();
    bold.setBold(true);
    for (int col = 0; col < m_columns.size(); ++col) {
        const Column &c = m_columns[col];
        QString text = col == m_captionColumn ? QStringLiteral("合计") : QString();
        if (c.sum)
            text = c.sum(sums[col]);
        auto *item = new QTableWidgetItem(text);
        item->setFont(bold);
        item->setFlags(Qt::ItemIsEnabled);
        if (c.sum)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(m_dataRows, col, item);
    }
    resizeColumnsToContents();
}

QString CardTotalsGrid::FooterText(int column) const
{
    const QTableWidgetItem *cell = m_footer ? item(m_dataRows, column) : nullptr;
    return cell ? cell->text() : QString();
}

QString CardTotalsGrid::CellText(int row, int column) const
{
    const QTableWidgetItem *cell = row < m_dataRows ? item(row, column) : nullptr;
    return cell ? cell->text() : QString();
}

void CardTotalsGrid::LoadReplyRows(const QDomDocument &reply, MemTable &rows, const QStringList &fieldMap)
{
    rows.close();
    rows.open();
    const QDomElement set = reply.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(set, rows, fieldMap, QString(), true);
}

QHBoxLayout *CardTotalsGrid::CloseButtonRow(QDialog *dialog)
{
    auto *close = new QPushButton(QStringLiteral("关闭"), dialog);
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    return row;
}

} // namespace quellix
