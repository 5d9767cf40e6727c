#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::EmployeeSettings {

// The employee area's settings rows (category "Employee"): how commission
// and turnover are computed. The employee module reads them through
// ProfileSettings; the settings form writes them the same way.
using C = ProfileCoding;

// "0" the first way of computing item commission, "1" the second.
inline constexpr ProfileSetting CalcItemGainType{104, "Employee", "CalcItemGainType", C::Int, "0"};
// Texts the commission forms read as booleans ("-1"/"0" when they write).
inline constexpr ProfileSetting PersCategoryUpdatePersParam{105, "Employee", "PersCategoryUpdatePersParam", C::Text, "0"};
inline constexpr ProfileSetting TurnoverPersCategoryUpdatePersParam{106, "Employee", "TurnoverPersCategoryUpdatePersParam", C::Text, "0"};
inline constexpr ProfileSetting DistSpecify{107, "Employee", "DistSpecify", C::Bool10, "0"};
inline constexpr ProfileSetting TurnoverGain_Every{108, "Employee", "TurnoverGain_Every", C::Bool10, "0"};
inline constexpr ProfileSetting TurnoverGain_ItemKind{109, "Employee", "TurnoverGain_ItemKind", C::Bool10, "0"};
inline constexpr ProfileSetting DistProductItemGain{110, "Employee", "DistProductItemGain", C::Bool10, "0"};
inline constexpr ProfileSetting JobChangeEmployeeSync{111, "Employee", "JobChangeEmployeeSync", C::Bool10, "0"};
inline constexpr ProfileSetting DistBillKind{112, "Employee", "DistBillKind", C::Bool10, "0"};
inline constexpr ProfileSetting CreateCardGainBaseOFV{113, "Employee", "CreateCardGainBaseOFV", C::Bool10, "0"};
inline constexpr ProfileSetting TurnoverCalcMode{116, "Employee", "TurnoverCalcMode", C::Int, "1"};
// An empty value is the 1st; text that is no number reads as 0.
inline constexpr ProfileSetting MonthFirstDay{117, "Employee", "MonthFirstDay", C::Int, "1"};
inline constexpr ProfileSetting TurnoverGain_ItemKind_Section{118, "Employee", "TurnoverGain_ItemKind_Section", C::Bool10, "0"};
inline constexpr ProfileSetting AutoUploadEmpItemTurnover{119, "Employee", "AutoUploadEmpItemTurnover", C::Bool10, "0"};
inline constexpr ProfileSetting TurnoverBaseMoneyMode{120, "Employee", "TurnoverBaseMoneyMode", C::Int, "1"};
inline constexpr ProfileSetting CostBaseMoneyMode{121, "Employee", "CostBaseMoneyMode", C::Int, "1"};
inline constexpr ProfileSetting GainBaseMoneyMode{122, "Employee", "GainBaseMoneyMode", C::Int, "1"};
inline constexpr ProfileSetting TurnoverGainCalcCardTurnover{123, "Employee", "TurnoverGainCalcCardTurnover", C::Bool10, "0"};

} // namespace quellix::EmployeeSettings
