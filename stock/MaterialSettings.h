/*
 * Declares the stock settings as compile-time constants, each with its number, category, key,
 * coding and default. Callers pass the constant itself, so key, coding and default are stated in
 * one place. Being inline, the constants can be included by many source files without clashing at
 * link time.
 */
#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::MaterialSettings {

// The stock area's settings rows (category "Material"). The stock modules
// read them through ProfileSettings; the settings form writes them the same way.
using C = ProfileCoding;

// Defaults are written as text whatever the coding is, so a switch that starts on has "1" here and
// one that starts off has "0".
inline constexpr ProfileSetting IsMaterialOutOfZero{401, "Material", "IsMaterialOutOfZero", C::Bool10, "1"};
inline constexpr ProfileSetting UpgradeMaterialDB{402, "Material", "UpgradeMaterialDB", C::Text, "2009-03-15"};
// Print formats are kept in separate settings, so changing the format under one key leaves the
// others alone.
inline constexpr ProfileSetting SaleOutPrintFMTNO{403, "Material", "SaleOutPrintFMTNO", C::Int, "0"};
inline constexpr ProfileSetting BuyInPrintFMTN{404, "Material", "BuyInPrintFMTN", C::Int, "0"};
inline constexpr ProfileSetting BuyInPriceFromCost{405, "Material", "BuyInPriceFromCost", C::Bool10, "0"};
inline constexpr ProfileSetting OutAmountFromStock{406, "Material", "OutAmountFromStock", C::Bool10, "0"};
inline constexpr ProfileSetting AmtAlertSMSTel{407, "Material", "AmtAlertSMSTel", C::Text, ""};
inline constexpr ProfileSetting IsUpdateProductStock{408, "Material", "IsUpdateProductStock", C::Bool10, "0"};
inline constexpr ProfileSetting UsePrintFMTNO{409, "Material", "UsePrintFMTNO", C::Int, "0"};
inline constexpr ProfileSetting MaterialBillIntellisense{410, "Material", "MaterialBillIntellisense", C::Bool10, "1"};
inline constexpr ProfileSetting ProductMultiSelect{411, "Material", "ProductMultiSelect", C::Bool10, "0"};
inline constexpr ProfileSetting InOut_Day_AutoUpLoad{412, "Material", "InOut_Day_AutoUpLoad", C::Bool10, "0"};
// Edited on the settings form as a choice of three: prompt, delete the line or ignore.
inline constexpr ProfileSetting AmountDiffNotValueMode{413, "Material", "AmountDiffNotValueMode", C::Int, "0"};
inline constexpr ProfileSetting BillDefaultRemark{414, "Material", "BillDefaultRemark", C::Text, ""};
// Coded as a number, so the "1" here is a mode and not a switch turned on.
inline constexpr ProfileSetting MaterialUsePriceCalcMode{415, "Material", "MaterialUsePriceCalcMode", C::Int, "1"};
inline constexpr ProfileSetting MaterialBillDateIsReadOnly{416, "Material", "MaterialBillDateIsReadOnly", C::Bool10, "0"};
inline constexpr ProfileSetting CanAllotConfirmChangePrice{417, "Material", "CanAllotConfirmChangePrice", C::Bool10, "0"};
inline constexpr ProfileSetting AfterAllotCompletedPrint{418, "Material", "AfterAllotCompletedPrint", C::Bool10, "0"};
inline constexpr ProfileSetting ClearShopAllotPriceAfterAPC{419, "Material", "ClearShopAllotPriceAfterAPC", C::Bool10, "0"};
// Takes the next free number at the end of the list instead of a place beside the other print
// formats, so the existing numbers stay put.
inline constexpr ProfileSetting BuyerBackPrintFMTNO{420, "Material", "BuyerBackPrintFMTNO", C::Int, "0"};

} // namespace quellix::MaterialSettings
