/*
 * Gives the card totals a common look and a common way to take in a server reply. The grid itself
 * adds only its stretched column and footer caption to the shared sheet grid; the other helpers
 * are static and serve forms that have no such grid.
 */
#include "CardTotalsGrid.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QDialog>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace quellix {

CardTotalsGrid::CardTotalsGrid(QWidget *parent) : SheetGrid(parent)
{
    horizontalHeader()->setStretchLastSection(true);
}

void CardTotalsGrid::SetColumns(const QList<Column> &columns, int footerCaptionColumn)
{
    SheetGrid::SetColumns(columns, QStringLiteral("合计"), footerCaptionColumn);
}

void CardTotalsGrid::LoadReplyRows(const QDomDocument &reply, MemTable &rows, const QStringList &fieldMap)
{
    // Reopening comes before the look at the reply, so a reply without a RecordSet raises nothing
    // here and loads no rows.
    rows.close();
    rows.open();
    const QDomElement set = reply.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXmlEx(set, rows, fieldMap, QString(), true);
}

QTableWidget *CardTotalsGrid::CellGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QHBoxLayout *CardTotalsGrid::CloseButtonRow(QDialog *dialog)
{
    auto *close = new QPushButton(QStringLiteral("关闭"), dialog);
    // Inside a dialog a push button is auto-default, and Enter in another field could press it and
    // close the window.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // The row is made without a parent; the caller must add it to a layout, which then owns it.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    return row;
}

} // namespace quellix
