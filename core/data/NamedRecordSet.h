#pragma once

#include <QDomElement>
#include <QString>

namespace quellix {

class MemTable;

// Fills `table` from the record set under root/name of a server reply: the
// table takes the set's own fields and rows; with no such set it is left
// without fields.
void ReadNamedRecordSet(const QDomElement &root, const QString &name, MemTable &table);

} // namespace quellix
