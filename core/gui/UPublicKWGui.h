#pragma once

#include "TTreeNodeData.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QComboBox;
class QTableView;
class QTreeWidgetItem;

namespace quellix {

// The widget routines the forms share: title-click sorting of list grids,
// fitting columns to their content, filling combo boxes from SQL, the data
// behind tree nodes, the digit key filter and the database-error box.
class UPublicKWGui
{
public:
    UPublicKWGui() = delete;

    // Title-click sort of a grid over query rows (a QSortFilterProxyModel
    // over a QSqlQueryModel): acts with more than one row; ascending, then
    // descending on the next click of the same title.
    static void SortAdoGridByTitle(QTableView *grid, int column);
    // The same for a grid over a MemTable (MemTableModel); memo columns are
    // not sorted.
    static void SortMemGridByTitle(QTableView *grid, int column);
    // Sizes columns from..to (to 0 = the last) to their content, at least 40
    // pixels; nothing with one column or fewer or no rows.
    static void AutoFitGridColumns(QTableView *grid, int fromIndex = 0, int toIndex = 0);

    // Rows with a blank text are skipped; the items are cleared first unless
    // append; a text already in the box becomes "text(key)" (or the item
    // count without a key field); keys go to the items' data.
    static void FillComboBoxFromSQL(const QSqlDatabase &db, QComboBox *combo, const QString &sql,
                                    const QString &textField, bool append = false,
                                    const QString &keyField = QString(), const QVariantList &params = {});
    // One item of those fills: a text already in the box becomes "text(key)",
    // or "text(n)" with the item count when the list has no keys, so two
    // equal names stay apart; the key goes to the item's data.
    static void AddComboItem(QComboBox *combo, const QString &text, bool withKey, const QString &key);

    // The record in Qt::UserRole of column 0 of a node.
    static void SetTreeNodeData(QTreeWidgetItem *node, const TTreeNodeData &data);
    static int GetTreeNodeID(const QTreeWidgetItem *node);
    static QString GetTreeNodeStr1(const QTreeWidgetItem *node);
    static QString GetTreeNodeStr2(const QTreeWidgetItem *node);
    static int GetTreeNodeKind(const QTreeWidgetItem *node);

    static bool IsNumberKey(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // Shows the message in a "提示" information box, hands it back in
    // message and ends the action silently (raises EAbort).
    [[noreturn]] static void ShowDatabaseError(const std::exception &e, QString &message);
};

} // namespace quellix
