#pragma once

#include "core/widgets/SheetGrid.h"

#include <QStringList>

class QDialog;
class QDomDocument;
class QHBoxLayout;
class QTableWidget;

namespace quellix {

class MemTable;

// The grid of the card totals: the shared sheet grid with its last column
// stretched and "合计" as the footer's caption, and the totals' loading of a
// reply and their close row.
class CardTotalsGrid : public SheetGrid
{
    Q_OBJECT
public:
    explicit CardTotalsGrid(QWidget *parent = nullptr);

    // "合计" in the footer under `footerCaptionColumn` (none: -1).
    void SetColumns(const QList<Column> &columns, int footerCaptionColumn = -1);

    // Reopens `rows` with the records of the reply's RecordSet (reply names
    // mapped as "reply=field").
    static void LoadReplyRows(const QDomDocument &reply, MemTable &rows, const QStringList &fieldMap = {});
    // A grid the form fills cell by cell, read-only and looking as the
    // totals do (whole rows chosen, the last column stretched).
    static QTableWidget *CellGrid(QWidget *parent);
    // The totals' bottom line: "关闭" at the right, closing the dialog.
    static QHBoxLayout *CloseButtonRow(QDialog *dialog);
};

} // namespace quellix
