/*
 * Describes the saved settings of the member area as compile-time constants, each joining an id, a
 * category, a key, a text coding and a default text. The constants hold no current values; they
 * are passed to the code that reads or writes a setting and tell it where the value lies and how
 * its text is read. Each key repeats the constant's name but is a separate string, so renaming a
 * constant leaves saved values reachable, while changing the key or id does not.
 */
#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::MemberSettings {

// The member area's settings rows (category "Member"). The member modules
// read them through ProfileSettings; the settings form writes them the same way.
using C = ProfileCoding;

// A shop sets its own default card password: a missing row gives none.
inline constexpr ProfileSetting MemberCardDefaultPassword{601, "Member", "MemberCardDefaultPassword", C::TrimmedText, ""};
inline constexpr ProfileSetting IsAutoMakeCardNOOfMemberEnroll{602, "Member", "IsAutoMakeCardNOOfMemberEnroll", C::Bool10, "0"};
// The only switch coded BoolBlankOn; the others use Bool10. Its default is "1", so the password is
// asked for unless the shop turns that off.
inline constexpr ProfileSetting NeedVerifyCardPwdOfMemberEnroll{603, "Member", "NeedVerifyCardPwdOfMemberEnroll", C::BoolBlankOn, "1"};
inline constexpr ProfileSetting BeforeMemberBirthRemindDays{604, "Member", "BeforeMemberBirthRemindDays", C::Int, "0"};
inline constexpr ProfileSetting CanGiveJFForMemberCardSaveMoney{605, "Member", "CanGiveJFForMemberCardSaveMoney", C::Bool10, "0"};
inline constexpr ProfileSetting NeedVerifyMemberCredit{606, "Member", "NeedVerifyMemberCredit", C::Bool10, "0"};
// AddSettingRows makes no form row for this one or the next.
inline constexpr ProfileSetting LastMemberFindItem{607, "Member", "LastMemberFindItem", C::Text, ""};
inline constexpr ProfileSetting LastMemberCardFindItem{608, "Member", "LastMemberCardFindItem", C::Text, ""};
inline constexpr ProfileSetting NeedCardPSWSafe{609, "Member", "NeedCardPSWSafe", C::Bool10, "0"};
inline constexpr ProfileSetting NeedVerifyCardPwdOfSaveMoney{610, "Member", "NeedVerifyCardPwdOfSaveMoney", C::Bool10, "1"};
inline constexpr ProfileSetting NeedVerifyCardPwdOfAccount{611, "Member", "NeedVerifyCardPwdOfAccount", C::Bool10, "1"};
inline constexpr ProfileSetting NeedAdminPSWForModifyCardType{612, "Member", "NeedAdminPSWForModifyCardType", C::Bool10, "0"};
// The form offers 0, 1 and 2 for this and the SMS setting below; the default "0" is 不显示.
inline constexpr ProfileSetting PCardTimeShowModeAfterSale{613, "Member", "PCardTimeShowModeAfterSale", C::Int, "0"};
inline constexpr ProfileSetting PCardTimeShowModeForSaleSMS{614, "Member", "PCardTimeShowModeForSaleSMS", C::Int, "0"};
// Lower end of the credit reminder range, with RemindMemberCreditEnd as its upper end.
inline constexpr ProfileSetting RemindMemberCreditBegin{615, "Member", "RemindMemberCreditBegin", C::Real, "0"};
inline constexpr ProfileSetting RemindMemberCreditEnd{616, "Member", "RemindMemberCreditEnd", C::Real, "0"};
inline constexpr ProfileSetting SaveMoneySendSMSMode{617, "Member", "SaveMoneySendSMSMode", C::Int, "0"};
inline constexpr ProfileSetting CanCardOperateClientAffirm{618, "Member", "CanCardOperateClientAffirm", C::Bool10, "1"};
inline constexpr ProfileSetting ExtraRecordDefaultCate{619, "Member", "ExtraRecordDefaultCate", C::Int, "0"};
inline constexpr ProfileSetting MemberRepaymentPrintBill{620, "Member", "MemberRepaymentPrintBill", C::Bool10, "0"};
inline constexpr ProfileSetting AutoDeductServiceCharge{621, "Member", "AutoDeductServiceCharge", C::Bool10, "0"};
// On by default: an expired card can still be spent from until the shop switches this off.
inline constexpr ProfileSetting MemberCardAtTermCanUse{622, "Member", "MemberCardAtTermCanUse", C::Bool10, "1"};
inline constexpr ProfileSetting CreateCardCanChangeMemberCode{623, "Member", "CreateCardCanChangeMemberCode", C::Bool10, "1"};
inline constexpr ProfileSetting SaleBillCheckCardPwdMode{624, "Member", "SaleBillCheckCardPwdMode", C::Int, "1"};
inline constexpr ProfileSetting AvailableCardOnlyShowMoneyBalance{625, "Member", "AvailableCardOnlyShowMoneyBalance", C::Bool10, "0"};

} // namespace quellix::MemberSettings
