/*
 * Turns a record set of an XML reply into a MemTable and then reads single fields from it by
 * Latin-1 name. Each reader asks hasField before it touches the value, so a missing field gives a
 * fixed fallback.
 */
#include "items/ReplySets.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

namespace quellix {

void ReplySets::Load(const QDomDocument &reply, const QString &path, MemTable &table)
{
    const QDomElement set = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), path, false);
    if (set.isNull())
        return;
    // The fields come first because the rows are loaded into the fields defined here.
    Tvx_XMLTools::DefineFieldsFromXml(set, table);
    Tvx_XMLTools::LoadDataSetFromXml(set, table);
}

QString ReplySets::Text(const MemTable &table, const char *name)
{
    const QString field = QString::fromLatin1(name);
    return table.hasField(field) ? table.asString(field) : QString();
}

int ReplySets::Integer(const MemTable &table, const char *name)
{
    const QString field = QString::fromLatin1(name);
    return table.hasField(field) ? table.asInteger(field) : 0;
}

QVariant ReplySets::Value(const MemTable &table, const char *name)
{
    const QString field = QString::fromLatin1(name);
    return table.hasField(field) ? table.value(field) : QVariant();
}

int ReplySets::Flag(const MemTable &table, const char *name)
{
    const QString field = QString::fromLatin1(name);
    // The field test short-circuits, so asBoolean is not asked for a missing field.
    return table.hasField(field) && table.asBoolean(field) ? 1 : 0;
}

} // namespace quellix
