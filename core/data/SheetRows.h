#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include "SheetRowStore.h"

namespace quellix {

// The rows of a sheet as a query gave them: field names and
// values, free of any connection, so a worker may fetch them and the window
// show them after the worker has ended. The rows keep typed cells (see
// SheetRowStore); a cell reads back as the QVariant the query gave.
struct SheetRows
{
    QStringList fields;
    SheetRowStore rows;

    int fieldIndex(const QString &name) const { return int(fields.indexOf(name)); }
    QVariant value(std::size_t row, const QString &name) const { return rows.value(row, fieldIndex(name)); }
    int size() const { return int(rows.size()); }

    static SheetRows Read(QSqlQuery &q)
    {
        SheetRows r;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            r.fields << record.fieldName(i);
        const int width = int(r.fields.size());
        r.rows.setWidth(width);
        std::vector<SheetCell> row(static_cast<std::size_t>(width));
        while (q.next()) {
            for (int i = 0; i < width; ++i) {
                const QVariant v = q.value(i);
                row[std::size_t(i)] = v.isNull() ? SheetCell() : r.rows.cellOf(v, i);
            }
            r.rows.appendRow(row.data());
        }
        return r;
    }
};

} // namespace quellix
