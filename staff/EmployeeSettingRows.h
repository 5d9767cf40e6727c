#pragma once

#include "core/common/SettingRows.h"

namespace quellix {

// The employees' rows of the settings form: the commission and turnover
// rules of the staff page, the dispatch flags, and the card-issue commission
// base on the member page.
class EmployeeSettingRows : public ISettingsContribution
{
public:
    void AddSettingRows(SettingRows &m) override;
};

} // namespace quellix
