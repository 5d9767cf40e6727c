/*
 * Moves data from parameter texts, queries and other tables into in-memory tables, and computes a
 * check word over the fields of a row. The row copiers write each row between append or edit and
 * post, and on an exception cancel the target before passing it on. Both start at field 1, so
 * field 0 is never copied.
 */
#include "Tvx_DataSetTools.h"

#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "Tvx_DataTools.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {
namespace {

QStringList nameList(const QString &commaList)
{
    QStringList out;
    for (const QString &n : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool named(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void Tvx_DataSetTools::FillRecordFromParams(const QString &params, MemTable &table)
{
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString value = Tvx_StrTools::GetParamValue(params, table.field(f).name);
        // An empty result leaves the field as it was, so a parameter cannot blank a field.
        if (!value.isEmpty())
            table.setAsString(f, value);
    }
}

std::uint32_t Tvx_DataSetTools::FieldsCheckWord(const MemTable &table, const QString &includeFields,
                                                const QString &excludeFields, int &length)
{
    const QStringList include = nameList(includeFields);
    const QStringList exclude = nameList(excludeFields);
    QString joined;
    bool first = true;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString &name = table.field(f).name;
        // The exclude list counts only while the include list is empty: a name in both is taken.
        const bool take = include.isEmpty() ? !named(exclude, name) : named(include, name);
        if (!take || table.isNull(f))
            continue;
        // A null field adds no comma either, so 1, null, 3 joins as "1,3". The flag, unlike a test
        // for empty text, still puts a comma after a first value that is empty.
        if (!first)
            joined += QLatin1Char(',');
        joined += table.asString(f);
        first = false;
    }
    const QByteArray bytes = GbkCodec::encode(joined);
    // Counts the encoded bytes, not the characters of the joined text.
    length = int(bytes.size());
    return Tvx_DataTools::CheckWordBytes(bytes);
}

void Tvx_DataSetTools::CopyQueryToDataSet(QSqlQuery &source, MemTable &target)
{
    target.close();
    target.open();
    if (source.isActive() && source.isSelect()) {
        const QSqlRecord rec = source.record();
        std::vector<int> from(std::size_t(target.fieldCount()), -1);
        // Matched by name once, before the rows; -1 marks a field the query lacks, which the copy
        // then leaves unset.
        for (int f = 1; f < target.fieldCount(); ++f)
            from[std::size_t(f)] = rec.indexOf(target.field(f).name);
        target.disableControls();
        try {
            if (source.first()) {
                do {
                    target.append();
                    for (int f = 1; f < target.fieldCount(); ++f)
                        if (from[std::size_t(f)] >= 0)
                            target.setValue(f, source.value(from[std::size_t(f)]));
                    target.post();
                } while (source.next());
            }
        } catch (...) {
            target.cancel();
            target.enableControls();
            throw;
        }
        target.enableControls();
    }
    target.first();
}

void Tvx_DataSetTools::CopyMemDataRows(MemTable &source, MemTable &target, int count)
{
    // A count of 0 overwrites the target's current row with the source's, a negative one appends
    // every source row, and a positive one appends from the current row on: 3 with two rows left
    // appends two.
    if (!target.isActive())
        target.open();
    if (!source.isActive())
        return;
    // The loops below move the source's current row, so its place is kept and restored on success
    // and on failure.
    const qint64 mark = source.bookmark();
    // Fields pair up by position, not by name, as far as the narrower table goes.
    const int fields = std::min(source.fieldCount(), target.fieldCount());
    auto copyCurrent = [&]() {
        for (int f = 1; f < fields; ++f)
            target.setValue(f, source.value(f));
    };
    try {
        if (count == 0) {
            if (source.currentRow() >= 0 && target.currentRow() >= 0) {
                target.edit();
                copyCurrent();
                target.post();
            }
        } else if (count < 0) {
            source.first();
            while (!source.eof()) {
                target.append();
                copyCurrent();
                target.post();
                source.next();
            }
        } else if (source.currentRow() >= 0) {
            for (int n = 0; n < count && !source.eof(); ++n) {
                target.append();
                copyCurrent();
                target.post();
                source.next();
            }
        }
    } catch (...) {
        target.cancel();
        if (mark >= 0 && source.bookmarkValid(mark))
            source.gotoBookmark(mark);
        throw;
    }
    if (mark >= 0 && source.bookmarkValid(mark))
        source.gotoBookmark(mark);
}

QSqlQuery Tvx_DataSetTools::OpenQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    // Set before the query runs, as Qt requires; the caller can then only step forwards through
    // the result.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Exception(q.lastError().text());
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw Exception(q.lastError().text());
    return q;
}

} // namespace quellix
