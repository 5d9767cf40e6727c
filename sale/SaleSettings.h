/*
 * A table of compile-time descriptors with no logic of its own. Each entry ties a row number to a
 * category, a key, a coding and the text that stands in for a missing row, written in that same
 * coding. The constant's name repeats the key, so one search finds both the declaration and its
 * readers. Numbers run from 201 to 263 under "Sale" and from 501 to 523 under "Print", each used
 * once, with 222, 254 and 513 left out. Being inline, each constant is one object however many
 * sources include the header.
 */
#pragma once

#include "core/sys/ProfileSetting.h"

namespace quellix::SaleSettings {

// The cashier's settings rows (category "Sale") with their encodings and the
// values a missing row reads as. The cashier module reads them through
// ProfileSettings; the settings form writes them the same way.
using C = ProfileCoding;

// For Bool10 rows the last text is "0" for off or "1" for on. It decides how a shop that never
// stored the row behaves, so changing it changes such shops without any write to their data.
inline constexpr ProfileSetting IsPriceReadOnly{201, "Sale", "IsPriceReadOnly", C::Bool10, "0"};
inline constexpr ProfileSetting IsAutoCalcAddCode{202, "Sale", "IsAutoCalcAddCode", C::Bool10, "0"};
// The two discounts are separate Real rows. One can be stored while the other still reads as 1, so
// a reader has to fetch both and not infer one from the other.
inline constexpr ProfileSetting WomanDiscount{203, "Sale", "WomanDiscount", C::Real, "1"};
inline constexpr ProfileSetting ManDiscount{204, "Sale", "ManDiscount", C::Real, "1"};
// 4: the cursor starts on the card swipe; 2: the default place.
inline constexpr ProfileSetting SaleBillFirstFocus{205, "Sale", "SaleBillFirstFocus", C::Int, "2"};
// Int and not Bool10: the row holds a mode number, so a reader should compare values and not treat
// it as a plain yes or no. A missing row reads as mode 0.
inline constexpr ProfileSetting AfterAccountSMS_SendMode{206, "Sale", "AfterAccountSMS_SendMode", C::Int, "0"};
// The settlement SMS templates: vhrValue the cash one, vhrValue1 the card one.
inline constexpr ProfileSetting AfterAccountSMS_SendContent{207, "Sale", "AfterAccountSMS_SendContent", C::Text, ""};
inline constexpr ProfileSetting AfterAccountPrint{208, "Sale", "AfterAccountPrint", C::Int, "0"};
// Read where row 248 is missing or 0; nothing writes it.
inline constexpr ProfileSetting CentExchangeRate{209, "Sale", "CentExchangeRate", C::Real, "1"};
// Reads as on when the row is missing, so turning it off takes a stored "0"; deleting the row
// turns it on again.
inline constexpr ProfileSetting IsAutoLoadSaleList{210, "Sale", "IsAutoLoadSaleList", C::Bool10, "1"};
inline constexpr ProfileSetting NewSalePurviewEnabled{211, "Sale", "NewSalePurviewEnabled", C::Bool10, "0"};
inline constexpr ProfileSetting IsOnlySwipeCardOfSale{212, "Sale", "IsOnlySwipeCardOfSale", C::Bool10, "0"};
inline constexpr ProfileSetting SaleBillDateIsReadOnly{213, "Sale", "SaleBillDateIsReadOnly", C::Bool10, "0"};
inline constexpr ProfileSetting MoneyTicketPayBeforeDiscount{214, "Sale", "MoneyTicketPayBeforeDiscount", C::Bool10, "1"};
inline constexpr ProfileSetting FixGainInBeforeCost{215, "Sale", "FixGainInBeforeCost", C::Bool10, "1"};
inline constexpr ProfileSetting CanPrintSaleForNoAccount{216, "Sale", "CanPrintSaleForNoAccount", C::Bool10, "0"};
inline constexpr ProfileSetting CopyItemOptRateToPersTurnoverRate{217, "Sale", "CopyItemOptRateToPersTurnoverRate", C::Bool10, "0"};
inline constexpr ProfileSetting NeedVerifyAfterChangeARMoney{218, "Sale", "NeedVerifyAfterChangeARMoney", C::Bool10, "0"};
// Real, so a fractional amount survives storing. Reading it through an integer would cut 0.5 down
// to 0, the same value a missing row gives.
inline constexpr ProfileSetting RoundMiddleMoney{219, "Sale", "RoundMiddleMoney", C::Real, "0"};
inline constexpr ProfileSetting AutoOpenCashdrawerOnAccount{220, "Sale", "AutoOpenCashdrawerOnAccount", C::Bool10, "0"};
inline constexpr ProfileSetting IsValidateAddCodeExist{221, "Sale", "IsValidateAddCodeExist", C::Bool10, "0"};
// Number 222 is skipped just before this row. Numbers are written out and not counted up, so
// inserting or reordering lines here leaves the other rows' numbers as they are.
inline constexpr ProfileSetting SalePrintPCBType{223, "Sale", "SalePrintPCBType", C::Int, "0"};
inline constexpr ProfileSetting ShowItemNote{224, "Sale", "ShowItemNote", C::Bool10, "0"};
inline constexpr ProfileSetting SalePrintPCardTPMVisible{225, "Sale", "SalePrintPCardTPMVisible", C::Bool10, "1"};
inline constexpr ProfileSetting SalePrintPCardTRMVisible{226, "Sale", "SalePrintPCardTRMVisible", C::Bool10, "1"};
inline constexpr ProfileSetting IsItemCostCalcTurnover{227, "Sale", "IsItemCostCalcTurnover", C::Bool10, "0"};
// The missing value is 1, not 0. The same holds for the Int rows 229, 234, 246, 261 and 507, so
// for these a 0 can only come from a stored row and differs from "never set".
inline constexpr ProfileSetting CurPriceCate{228, "Sale", "CurPriceCate", C::Int, "1"};
inline constexpr ProfileSetting SalePrintCopies{229, "Sale", "SalePrintCopies", C::Int, "1"};
inline constexpr ProfileSetting CanShowGainParam{230, "Sale", "CanShowGainParam", C::Bool10, "1"};
// The options of the item input dialog, written together by that dialog.
inline constexpr ProfileSetting IsAutoAppendItem{231, "Sale", "IsAutoAppendItem", C::Bool10, "0"};
// This row and the next read as on when missing, while the dialog's IsAutoAppendItem above reads
// as off. A reader that assumes one common default for these options would get a fresh shop wrong.
inline constexpr ProfileSetting IsItemAmountAtTimeChange{232, "Sale", "IsItemAmountAtTimeChange", C::Bool10, "1"};
inline constexpr ProfileSetting IsItemGainEmployeeAtTimeSet{233, "Sale", "IsItemGainEmployeeAtTimeSet", C::Bool10, "1"};
inline constexpr ProfileSetting DefaultItemInputMode{234, "Sale", "DefaultItemInputMode", C::Int, "1"};
inline constexpr ProfileSetting AutoShowConsumeItemInput{235, "Sale", "AutoShowConsumeItemInput", C::Bool10, "0"};
inline constexpr ProfileSetting DefaultNewItemSameLastItem{236, "Sale", "DefaultNewItemSameLastItem", C::Bool10, "0"};
// The one row here with the Time coding. Its text is hours, minutes and seconds, and a missing row
// means midnight, so the working day then coincides with the calendar day.
inline constexpr ProfileSetting WorkdayBeginTime{237, "Sale", "WorkdayBeginTime", C::Time, "00:00:00"};
inline constexpr ProfileSetting PCardItemSalePrintMoney{238, "Sale", "PCardItemSalePrintMoney", C::Bool10, "1"};
inline constexpr ProfileSetting BuyerTelReadOnly{239, "Sale", "BuyerTelReadOnly", C::Bool10, "0"};
inline constexpr ProfileSetting AutoIntGreaterThanRound{240, "Sale", "AutoIntGreaterThanRound", C::Bool10, "1"};
// Rows 241 to 244 read as off when missing, unlike IsItemAmountAtTimeChange (232), which reads as
// on despite the similar name.
inline constexpr ProfileSetting IsItemPriceAtTimeChange{241, "Sale", "IsItemPriceAtTimeChange", C::Bool10, "0"};
inline constexpr ProfileSetting ItemDiscountAtTimeChange{242, "Sale", "ItemDiscountAtTimeChange", C::Bool10, "0"};
inline constexpr ProfileSetting ItemAfterDiscountMoneyAtTimeChange{243, "Sale", "ItemAfterDiscountMoneyAtTimeChange", C::Bool10, "0"};
inline constexpr ProfileSetting IsItemNoteAtTimeChange{244, "Sale", "IsItemNoteAtTimeChange", C::Bool10, "0"};
inline constexpr ProfileSetting AfterAccount_VisualCardPrintMode{245, "Sale", "AfterAccount_VisualCardPrintMode", C::Int, "0"};
inline constexpr ProfileSetting SaleBillStartItemMode{246, "Sale", "SaleBillStartItemMode", C::Int, "1"};
inline constexpr ProfileSetting CentExchangeIntegral{247, "Sale", "CentExchangeIntegral", C::Real, "1"};
// The 0 here means "not set" and sends the reader to CentExchangeRate. With neither row stored,
// this one reads 0, so row 209 is consulted and gives 1. A non-zero default would hide a rate a
// shop still keeps only in row 209.
inline constexpr ProfileSetting CentExchangeMoney{248, "Sale", "CentExchangeMoney", C::Real, "0"};
inline constexpr ProfileSetting OpenCIIAfterSwipeCard{249, "Sale", "OpenCIIAfterSwipeCard", C::Bool10, "0"};
inline constexpr ProfileSetting AfterAccountAutoLoad{250, "Sale", "AfterAccountAutoLoad", C::Bool10, "0"};
// Independent of AfterAccountAutoLoad above: both are off by default, and nothing in the table
// keeps both from being stored as on. The code that reads them has to settle which goes first.
inline constexpr ProfileSetting AfterAccountAutoNew{251, "Sale", "AfterAccountAutoNew", C::Bool10, "0"};
inline constexpr ProfileSetting SaleBillCardNONewPOS{252, "Sale", "SaleBillCardNONewPOS", C::Bool10, "0"};
inline constexpr ProfileSetting ConsumeItemInputKV{253, "Sale", "ConsumeItemInputKV", C::Int, "109"};
// Written by the item input dialog's options only; reads as off until then.
inline constexpr ProfileSetting IsBarCodeEnterTail{255, "Sale", "IsBarCodeEnterTail", C::Bool10, "0"};
inline constexpr ProfileSetting SaleEntryShowOrgPrice{256, "Sale", "SaleEntryShowOrgPrice", C::Bool10, "0"};
inline constexpr ProfileSetting MemberPriceCanDiscount{257, "Sale", "MemberPriceCanDiscount", C::Bool10, "0"};
inline constexpr ProfileSetting MemberCardGainCanChangeTurnover{258, "Sale", "MemberCardGainCanChangeTurnover", C::Bool10, "0"};
inline constexpr ProfileSetting CardOptMappingItemDefaultItemCate{259, "Sale", "CardOptMappingItemDefaultItemCate", C::Int, "0"};
inline constexpr ProfileSetting BeforeCostCalcGainFactor{260, "Sale", "BeforeCostCalcGainFactor", C::Bool10, "0"};
inline constexpr ProfileSetting BillDateCalcMode{261, "Sale", "BillDateCalcMode", C::Int, "1"};
// On by default, in contrast to the two AfterAccountAuto rows (250 and 251), which stay off until
// stored.
inline constexpr ProfileSetting AfterSaveBillQueryNowPay{262, "Sale", "AfterSaveBillQueryNowPay", C::Bool10, "1"};
inline constexpr ProfileSetting SaleBillCanChangePriceCate{263, "Sale", "SaleBillCanChangePriceCate", C::Bool10, "0"};

// The receipt's rows (category "Print"), printed by the cashier's bill printer.
inline constexpr ProfileSetting SaleBill_Width{501, "Print", "SaleBill_Width", C::Real, "5.6"};
// The four margins share the default 0.2 but are stored apart, so a shop may change one and keep
// the rest. The texts use a decimal point, whatever the workstation's locale shows.
inline constexpr ProfileSetting SaleBill_TopMargin{502, "Print", "SaleBill_TopMargin", C::Real, "0.2"};
inline constexpr ProfileSetting SaleBill_BottomMargin{503, "Print", "SaleBill_BottomMargin", C::Real, "0.2"};
inline constexpr ProfileSetting SaleBill_LeftMargin{504, "Print", "SaleBill_LeftMargin", C::Real, "0.2"};
inline constexpr ProfileSetting SaleBill_RightMargin{505, "Print", "SaleBill_RightMargin", C::Real, "0.2"};
inline constexpr ProfileSetting SaleBill_NullRow{506, "Print", "SaleBill_NullRow", C::Int, "0"};
inline constexpr ProfileSetting SaleBill_DefaultPrintFMT{507, "Print", "SaleBill_DefaultPrintFMT", C::Int, "1"};
inline constexpr ProfileSetting PrintSaleAssignerStr{508, "Print", "PrintSaleAssignerStr", C::Text, ""};
// This default is text for the customer, not a code, and it is not ASCII. The source has to keep
// the encoding the compiler expects, or shops without the row would get a garbled footer.
inline constexpr ProfileSetting PrintSaleFooterText{509, "Print", "PrintSaleFooterText", C::Text, "多谢惠顾,欢迎再次光临!"};
// Coded as Text although it looks like a number: the letters and the zeros inside it have to come
// back exactly as stored, which a numeric coding would not keep.
inline constexpr ProfileSetting OpenCashdrawerCommand{510, "Print", "OpenCashdrawerCommand", C::Text, "1B700041FF"};
inline constexpr ProfileSetting PrintSaleEmployeeTitle{511, "Print", "PrintSaleEmployeeTitle", C::Text, ""};
inline constexpr ProfileSetting MemberSignVisible{512, "Print", "MemberSignVisible", C::Bool10, "1"};
// This row and the unit row below read as off when missing, while the other Visible rows of the
// receipt, 512 and 516 to 523, read as on. A new receipt part needs the same choice, since
// existing shops get its default at once.
inline constexpr ProfileSetting PrintSaleBillRemarkVisible{514, "Print", "PrintSaleBillRemarkVisible", C::Bool10, "0"};
inline constexpr ProfileSetting PrintSaleBillUnitVisible{515, "Print", "PrintSaleBillUnitVisible", C::Bool10, "0"};
inline constexpr ProfileSetting PrintSaleBillEmployeeVisible{516, "Print", "PrintSaleBillEmployeeVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillAddCodeVisible{517, "Print", "PrintSaleBillAddCodeVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillPreferentialMoneyVisible{518, "Print", "PrintSaleBillPreferentialMoneyVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillAccountReceivableVisible{519, "Print", "PrintSaleBillAccountReceivableVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillFillDateVisible{520, "Print", "PrintSaleBillFillDateVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillLinkTelVisible{521, "Print", "PrintSaleBillLinkTelVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillAddressVisible{522, "Print", "PrintSaleBillAddressVisible", C::Bool10, "1"};
inline constexpr ProfileSetting PrintSaleBillWXShopQRCodeVisible{523, "Print", "PrintSaleBillWXShopQRCodeVisible", C::Bool10, "1"};

} // namespace quellix::SaleSettings
