#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::BusinessSettings {

// The daily business figures' settings row (category "Business").
inline constexpr ProfileSetting AutoUpLoad{801, "Business", "AutoUpLoad", ProfileCoding::Bool10, "0"};

} // namespace quellix::BusinessSettings
