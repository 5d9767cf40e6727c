#pragma once

#include <QStringList>

namespace quellix {

// The item categories of a kind (0 service items, 1 products) and the items
// of a category, as pickers list them. Start-up implements it over the item
// data module.
class IItemCategoryLists
{
public:
    virtual ~IItemCategoryLists() = default;

    virtual void ItemCategories(int kind, QStringList &names, QStringList &ids) = 0;
    virtual void CategoryItems(int categoryId, QStringList &names, QStringList &ids) = 0;
};

} // namespace quellix
