#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::MaterialSettings {

// The stock area's settings rows (category "Material"). The stock modules
// read them through ProfileSettings; the settings form writes them the same way.
using C = ProfileCoding;

inline constexpr ProfileSetting IsMaterialOutOfZero{401, "Material", "IsMaterialOutOfZero", C::Bool10, "1"};
inline constexpr ProfileSetting BuyInPriceFromCost{405, "Material", "BuyInPriceFromCost", C::Bool10, "0"};
inline constexpr ProfileSetting OutAmountFromStock{406, "Material", "OutAmountFromStock", C::Bool10, "0"};
inline constexpr ProfileSetting AmtAlertSMSTel{407, "Material", "AmtAlertSMSTel", C::Text, ""};
inline constexpr ProfileSetting IsUpdateProductStock{408, "Material", "IsUpdateProductStock", C::Bool10, "0"};
inline constexpr ProfileSetting InOut_Day_AutoUpLoad{412, "Material", "InOut_Day_AutoUpLoad", C::Bool10, "0"};
inline constexpr ProfileSetting AmountDiffNotValueMode{413, "Material", "AmountDiffNotValueMode", C::Int, "0"};
inline constexpr ProfileSetting BillDefaultRemark{414, "Material", "BillDefaultRemark", C::Text, ""};
inline constexpr ProfileSetting MaterialBillDateIsReadOnly{416, "Material", "MaterialBillDateIsReadOnly", C::Bool10, "0"};
inline constexpr ProfileSetting CanAllotConfirmChangePrice{417, "Material", "CanAllotConfirmChangePrice", C::Bool10, "0"};

} // namespace quellix::MaterialSettings
