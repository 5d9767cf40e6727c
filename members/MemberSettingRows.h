#pragma once

#include "core/common/SettingRows.h"

namespace quellix {

// The members' rows of the settings form: the member-card, deposit and WeChat
// groups of the member page, the fingerprint page and the member reminders.
class MemberSettingRows : public ISettingsContribution
{
public:
    void AddSettingRows(SettingRows &m) override;
};

} // namespace quellix
