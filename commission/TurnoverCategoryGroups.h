#pragma once

#include "KeyCorrelateCallbacks.h"

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The turnover statistics categories (BaseData parent 100) and the item
// categories grouped under them (sys_KeyCorrelateSet kind 100), as the
// grouping dialog reads and writes them. An item category belongs to one
// statistics category at most.
class TurnoverCategoryGroups
{
public:
    TurnoverCategoryGroups(DbConnection &db, Tdm_DAO &dao);

    PickList Groups() const;
    // Item categories in use and in no group: service categories first.
    PickList UngroupedItems() const;
    KeyCorrelateCallbacks Callbacks();

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
};

} // namespace quellix
