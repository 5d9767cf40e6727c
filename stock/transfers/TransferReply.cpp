/*
 * Builds parameter strings for server calls and unpacks the XML replies into rows and typed
 * values. A caller checks a reply with Require or Succeeded, then reads root attributes and
 * Records, whose cells go through the converters. No state is kept between calls.
 */
#include "TransferReply.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

QString TransferReply::Params(const QList<QPair<QString, QString>> &entries)
{
    QString params;
    for (const auto &e : entries)
        Tvx_StrTools::SetParamValue(params, e.first, e.second);
    return params;
}

bool TransferReply::Succeeded(const QDomDocument &reply, QString &cause)
{
    // CheckResult can also throw; its message then becomes the cause, so callers see one kind of
    // failure.
    try {
        return Tvx_XMLTools::CheckResult(reply, cause);
    } catch (const Exception &e) {
        cause = e.message();
        return false;
    }
}

void TransferReply::Require(const QDomDocument &reply, const QString &prefix)
{
    QString cause;
    if (!Succeeded(reply, cause))
        throw Exception(prefix + cause);
}

QList<TransferReply::Row> TransferReply::Records(const QDomDocument &reply, const QString &path)
{
    // The path may name the record set itself or its parent; a set missing at either level gives
    // an empty list.
    QDomElement set = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), path, false);
    if (!set.isNull() && set.tagName() != QLatin1String("RecordSet"))
        set = set.firstChildElement(QStringLiteral("RecordSet"));
    QList<Row> rows;
    if (set.isNull())
        return rows;
    MemTable table;
    Tvx_XMLTools::DefineFieldsFromXml(set, table);
    Tvx_XMLTools::LoadDataSetFromXmlEx(set, table, {}, QString(), true);
    for (table.first(); !table.eof(); table.next()) {
        Row row;
        for (int f = 0; f < table.fieldCount(); ++f)
            row.insert(table.field(f).name, table.value(f));
        rows.append(row);
    }
    return rows;
}

QString TransferReply::RootAttribute(const QDomDocument &reply, const QString &name)
{
    return reply.documentElement().attribute(name);
}

QString TransferReply::Number(double value) { return QString::number(value, 'f', 2); }

QString TransferReply::Text(double value)
{
    QString text = QString::number(value, 'f', 2);
    // The loop stops at the point, so whole numbers keep their zeros: 100.00 gives 100, 12.50
    // gives 12.5, and -0.001 ends as 0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QDate TransferReply::ToDate(const QVariant &v) { return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

QDateTime TransferReply::ToTime(const QVariant &v)
{
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    // Taking 19 characters drops fractions of a second; other forms, such as a bare date, fall to
    // the ISO reader.
    const QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t : QDateTime::fromString(text, Qt::ISODate);
}

} // namespace quellix
