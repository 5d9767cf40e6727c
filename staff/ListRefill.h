#pragma once

#include "core/data/MemTable.h"

#include <QSqlQuery>

namespace quellix {

// Fills a list table afresh from a query, keeping the fields (and titles) a
// form defined; a table without fields takes the query's.
inline void RefillList(MemTable &list, QSqlQuery &query)
{
    list.disableControls();
    list.open();
    list.emptyTable();
    list.fillFromQuery(query, list.fieldCount() == 0);
    list.enableControls();
    list.first();
}

} // namespace quellix
