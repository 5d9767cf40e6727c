#pragma once

#include "data_access/PickList.h"

#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// What the grouping dialog asks its owner to store: groups made and
// deleted, and members put into or taken out of a group. Any may be empty;
// a command without its callback does nothing.
struct KeyCorrelateCallbacks
{
    // The new group's id.
    Hook<int(const QString &name)> OnAppendCategory{"KeyCorrelateCallbacks::OnAppendCategory"};
    Hook<void(int groupId)> OnDeleteCategory{"KeyCorrelateCallbacks::OnDeleteCategory"};
    Hook<void(int groupId, PickList &members)> OnGetCategoryItems{"KeyCorrelateCallbacks::OnGetCategoryItems"};
    // Above 0: stored.
    Hook<int(int groupId, int itemId)> OnAppendCorrItem{"KeyCorrelateCallbacks::OnAppendCorrItem"};
    Hook<void(int groupId, int itemId)> OnDeleteCorrItem{"KeyCorrelateCallbacks::OnDeleteCorrItem"};
};

} // namespace quellix
