#pragma once

#include "core/common/SettingRows.h"

namespace quellix {

// The cashier's rows of the settings form: the cashier, SMS and WeChat groups
// of the basic page, its rows on the staff, member and visual-card pages, and
// the receipt page.
class SaleSettingRows : public ISettingsContribution
{
public:
    void AddSettingRows(SettingRows &m) override;
};

} // namespace quellix
