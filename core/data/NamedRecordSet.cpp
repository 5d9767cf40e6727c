/*
 * Finds one named record set in a server reply and rebuilds a table from it, defining the fields
 * before the rows are read.
 */
#include "NamedRecordSet.h"

#include "MemTable.h"
#include "Tvx_XMLTools.h"

namespace quellix {

void ReadNamedRecordSet(const QDomElement &root, const QString &name, MemTable &table)
{
    const QDomElement set = root.firstChildElement(name).firstChildElement(QStringLiteral("RecordSet"));
    // Cleared before the null check, so fields of an earlier load never outlive a missing set.
    table.clearFields();
    if (set.isNull())
        return;
    Tvx_XMLTools::DefineFieldsFromXml(set, table);
    Tvx_XMLTools::LoadDataSetFromXml(set, table);
}

} // namespace quellix
