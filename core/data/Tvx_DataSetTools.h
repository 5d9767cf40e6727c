#pragma once

#include "MemTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <cstdint>

namespace quellix {

// Small helpers over in-memory tables that the data modules share: filling a
// record from a parameter string, the check word of a record the upload queue
// sends, and the row copies TDMSys offers the forms.
class Tvx_DataSetTools
{
public:
    Tvx_DataSetTools() = delete;

    // For every field, in order, the parameter of the same name is assigned
    // to the pending record when it is not empty (the caller puts the table
    // in edit or insert state and posts).
    static void FillRecordFromParams(const QString &params, MemTable &table);

    // The check word of the current record's values joined with ",": a field
    // is taken when includeFields names it, or, with includeFields empty,
    // when excludeFields does not (comma-separated, case-blind); nulls are
    // left out. length receives the GBK byte length of the joined text.
    static std::uint32_t FieldsCheckWord(const MemTable &table, const QString &includeFields,
                                         const QString &excludeFields, int &length);

    // Closes and reopens target, then appends every row of source (an
    // executed query) copying every target field but the first from the
    // source column of the same name; ends on the target's first row.
    static void CopyQueryToDataSet(QSqlQuery &source, MemTable &target);

    // Copies rows by position from the second field on (the first is a row
    // number): count 0 edits target's current row from source's current row,
    // -1 appends every source row, N > 0 appends N rows (fewer at the end)
    // from source's current row. Opens a closed target; nothing when source
    // is closed. Source's position is restored when still valid.
    static void CopyMemDataRows(MemTable &source, MemTable &target, int count);

    // Runs a select on a bare connection with its values bound by position
    // ("?") exactly as given, and answers it forward-only, before its first
    // row. The pick-list and combo fills of the forms read through it.
    // Raises Exception with the driver's text.
    static QSqlQuery OpenQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});
};

} // namespace quellix
