#pragma once

#include "data_access/PickList.h"

#include <QString>

#include <functional>

namespace quellix {

// What the grouping dialog asks its owner to store: groups made and
// deleted, and members put into or taken out of a group. Any may be empty;
// a command without its callback does nothing.
struct KeyCorrelateCallbacks
{
    // The new group's id.
    std::function<int(const QString &name)> OnAppendCategory;
    std::function<void(int groupId)> OnDeleteCategory;
    std::function<void(int groupId, PickList &members)> OnGetCategoryItems;
    // Above 0: stored.
    std::function<int(int groupId, int itemId)> OnAppendCorrItem;
    std::function<void(int groupId, int itemId)> OnDeleteCorrItem;
};

} // namespace quellix
