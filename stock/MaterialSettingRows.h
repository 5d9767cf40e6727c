#pragma once

#include "core/common/SettingRows.h"

namespace quellix {

// The stock rows of the settings form: the stock page and the stock alarm's
// SMS number among the reminders.
class MaterialSettingRows : public ISettingsContribution
{
public:
    void AddSettingRows(SettingRows &m) override;
};

} // namespace quellix
