#pragma once

#include <QDomDocument>
#include <QString>
#include <QVariant>

namespace quellix {

class MemTable;

// Reads the record sets of a server reply into memory tables, and their
// fields leniently: a field the server left out reads as empty.
struct ReplySets
{
    // The set at `path` under the reply's root; an absent set leaves the
    // table without rows.
    static void Load(const QDomDocument &reply, const QString &path, MemTable &table);
    static QString Text(const MemTable &table, const char *name);
    static int Integer(const MemTable &table, const char *name);
    // Null when the server sent no such field.
    static QVariant Value(const MemTable &table, const char *name);
    static int Flag(const MemTable &table, const char *name);
};

} // namespace quellix
