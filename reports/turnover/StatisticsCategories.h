#pragma once

#include "commission/KeyCorrelateCallbacks.h"
#include "data_access/PickList.h"

#include <QString>

#include <vector>

namespace quellix {

class DbConnection;

// One item kind put into a statistics category ("统计大类").
struct CategoryLink
{
    int itemKind = 0;
    int category = 0;
    QString categoryName;
    QString itemKindName;
    int parentId = 0; // 3 service item kinds, 4 product kinds
};

// The statistics categories the turnover sheets total under: groups
// (BaseData rows under 10) of service and product item kinds, linked by
// rows of type 1 of sys_KeyCorrelateSet. An item kind sits in one group at
// most; links of other types belong to other groupings and stay untouched.
class StatisticsCategories
{
public:
    explicit StatisticsCategories(DbConnection &db) : m_db(db) {}

    // Every link with its group and kind, by group name then kind code; the
    // links of one group are consecutive.
    std::vector<CategoryLink> CategoryList();
    // Every group (stopped ones too), its name with its id.
    void GroupList(PickList &list);
    // Active item kinds in no group, as "code:name".
    void FreeItemKinds(PickList &list);
    // The kinds of one group, as "code:name".
    void GroupItems(int category, PickList &list);
    int AppendCategory(const QString &name);
    void DeleteCategory(int category);
    int AppendLink(int category, int itemKind);
    void DeleteLink(int category, int itemKind);
    // What the grouping dialog stores through.
    KeyCorrelateCallbacks Callbacks();

    static constexpr int kGroupParent = 10;
    static constexpr int kLinkType = 1;

private:
    DbConnection &m_db;
};

} // namespace quellix
