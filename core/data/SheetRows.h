#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace quellix {

// The rows of a sheet as a query gave them: field names and
// values, free of any connection, so a worker may fetch them and the window
// show them after the worker has ended.
struct SheetRows
{
    QStringList fields;
    std::vector<QVariantList> rows;

    int fieldIndex(const QString &name) const { return int(fields.indexOf(name)); }
    QVariant value(std::size_t row, const QString &name) const
    {
        const int i = fieldIndex(name);
        return i >= 0 && row < rows.size() ? rows[row].value(i) : QVariant();
    }
    int size() const { return int(rows.size()); }

    static SheetRows Read(QSqlQuery &q)
    {
        SheetRows r;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            r.fields << record.fieldName(i);
        while (q.next()) {
            QVariantList row;
            row.reserve(r.fields.size());
            for (int i = 0; i < r.fields.size(); ++i)
                row << (q.isNull(i) ? QVariant() : q.value(i));
            r.rows.push_back(std::move(row));
        }
        return r;
    }
};

} // namespace quellix
