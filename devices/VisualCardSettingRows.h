#pragma once

#include "core/common/SettingRows.h"

namespace quellix {

// The card devices' rows of the settings form: the card reader of the member
// page and the visual-card device with its buttons.
class VisualCardSettingRows : public ISettingsContribution
{
public:
    void AddSettingRows(SettingRows &m) override;
};

} // namespace quellix
