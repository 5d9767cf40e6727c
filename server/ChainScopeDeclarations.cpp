// What every operation and generic verb of the server reaches: the rows each
// member, card, card-type, points and ledger verb names, so that ChainScope
// refuses a request naming another chain's rows before the verb runs, and
// for the rest whether they keep to the caller's own session or touch no
// chain's data. Kept in one table so that what a chain can reach is read in
// one place; an operation or verb missing here is refused outright.
#include "ChainScope.h"

namespace quellix {
namespace {
namespace file_ChainScopeDeclarations {

using K = ChainScope::Kind;
using F = ChainScope::From;
using D = ChainScope::Declaration;
using R = ChainScope::Reach;

constexpr ChainScope::Ref arg(const char *name, K kind) { return {F::Arg, name, nullptr, kind}; }
constexpr ChainScope::Ref argRecord(const char *name, const char *field, K kind) { return {F::ArgRecord, name, field, kind}; }
constexpr ChainScope::Ref argRowRecordSet(const char *name, const char *field, K kind)
{
    return {F::ArgRowRecordSet, name, field, kind};
}
constexpr ChainScope::Ref param(const char *name, K kind) { return {F::Param, name, nullptr, kind}; }
constexpr ChainScope::Ref paramList(const char *name, K kind) { return {F::ParamList, name, nullptr, kind}; }
constexpr ChainScope::Ref dataAttr(const char *field, K kind) { return {F::DataAttribute, "Data", field, kind}; }
constexpr ChainScope::Ref dataElement(const char *field, K kind) { return {F::DataElement, "Data", field, kind}; }

const auto shop = arg("shopid", K::Shop);
const auto nShop = arg("nShopID", K::Shop);

// WSMember: members, their logs, reminders and credit accounts.
const D m1("WSMember", "GetMemberXMLString", {shop, arg("id", K::Member)});
const D m2("WSMember", "GetJoinMemberListXMLString", {shop});
const D m3("WSMember", "GetMemberMobilePhoneListByBirthday2", {shop});
const D m4("WSMember", "GetMemberMaxCode", {shop});
const D m5("WSMember", "InsertMemberR", {argRecord("memberxml", "ShopID", K::Shop)});
const D m6("WSMember", "UpdateMember",
           {argRecord("memberxml", "ShopID", K::Shop), argRecord("memberxml", "ID", K::Member)});
const D m7("WSMember", "DeleteMember", {shop, arg("id", K::Member)});
const D m8("WSMember", "CheckDeleteMember", {arg("id", K::Member)});
const D m9("WSMember", "CheckMemberSameCode", {shop, arg("id", K::Member)});
const D m10("WSMember", "CheckMemberSameName", {shop, arg("id", K::Member)});
const D m11("WSMember", "GetMemberLogByMember", {shop, arg("memberid", K::Member)});
const D m12("WSMember", "GetMemberLogTotalRecordsByMember", {shop, arg("memberid", K::Member)});
const D m13("WSMember", "InsertMemberLog",
            {argRecord("xmlmemberloginfo", "ShopID", K::Shop), argRecord("xmlmemberloginfo", "MemberID", K::Member)});
const D m14("WSMember", "UpdateMemberLog",
            {argRecord("xmlmemberloginfo", "ShopID", K::Shop), argRecord("xmlmemberloginfo", "MemberID", K::Member),
             argRecord("xmlmemberloginfo", "ID", K::MemberLog)});
const D m15("WSMember", "DeleteMemberLog", {shop, arg("id", K::MemberLog)});
const D m16("WSMember", "GetMemberImageLogByMember", {shop, arg("memberid", K::Member)});
const D m17("WSMember", "GetMemberImageLogTotalRecordsByMember", {shop, arg("memberid", K::Member)});
const D m18("WSMember", "InsertMemberImageLog",
            {argRecord("xmlmemberimageloginfo", "ShopID", K::Shop),
             argRecord("xmlmemberimageloginfo", "MemberID", K::Member)});
const D m19("WSMember", "UpdateMemberImageLog",
            {argRecord("xmlmemberimageloginfo", "ShopID", K::Shop),
             argRecord("xmlmemberimageloginfo", "MemberID", K::Member),
             argRecord("xmlmemberimageloginfo", "ID", K::MemberLog)});
const D m20("WSMember", "DeleteMemberImageLog", {shop, arg("id", K::MemberLog)});
const D m21("WSMember", "GetMemberRemind", {shop, arg("memberid", K::Member)});
const D m22("WSMember", "GetMemberRemindCount", {shop});
const D m23("WSMember", "UpdateMemberRemind",
            {shop, argRowRecordSet("strxml", "intMemberID", K::Member), argRowRecordSet("strxml", "intID", K::MemberRemind)});
const D m24("WSMember", "DeleteMemberRemind", {shop, arg("mrid", K::MemberRemind)});
const D m25("WSMember", "GetMemberTotalRecordsByLookUp", {shop});
const D m26("WSMember", "GetMemberByLookUp", {shop});
const D m27("WSMember", "MemberCredit_GenerateConsumeDetail", {nShop, arg("nMemberID", K::Member)});
const D m28("WSMember", "MemberCredit_ConsumeCancel", {nShop, arg("nDetailID", K::CreditDetail)});
const D m29("WSMember", "MemberCredit_AccountBackMoney", {nShop, arg("nMemberID", K::Member)});
const D m30("WSMember", "MemberCredit_GetInfo", {nShop, arg("nMemberID", K::Member)});
const D m31("WSMember", "MemberCredit_AccountDetails", {nShop, arg("nMemberID", K::Member)});
const D m32("WSMember", "MemberCredit_ShopTimeRangeOptTotal", {nShop});

// WSMemberCard: cards, their passwords, states, money account and points.
const auto cardId = arg("id", K::Card);
const auto cardNo = arg("cardno", K::CardNo);
const D c1("WSMemberCard", "GetMemberCardXMLString", {cardId});
const D c2("WSMemberCard", "GetMemberCardByCardNO", {cardNo});
const D c3("WSMemberCard", "CheckMemberSameCardNO", {cardId});
const D c4("WSMemberCard", "CheckMemberCardSafeKey", {cardNo});
const D c5("WSMemberCard", "InsertMemberCardR",
           {argRecord("membercardinfoxml", "ShopID", K::Shop), argRecord("membercardinfoxml", "MemberID", K::Member),
            argRecord("membercardinfoxml", "CardTypeID", K::CardType)});
const D c6("WSMemberCard", "UpdateMemberCard",
           {argRecord("membercardinfoxml", "ShopID", K::Shop), argRecord("membercardinfoxml", "ID", K::Card),
            argRecord("membercardinfoxml", "MemberID", K::Member), argRecord("membercardinfoxml", "CardTypeID", K::CardType)});
const D c7("WSMemberCard", "UpdatePWMemberCard", {cardId});
const D c8("WSMemberCard", "UpdateSKMemberCard", {cardId});
const D c9("WSMemberCard", "LossMemberCard", {cardId});
const D c10("WSMemberCard", "ActiveMemberCard", {cardId});
const D c11("WSMemberCard", "ChangeMemberCard", {cardId});
const D c12("WSMemberCard", "BackMemberCard", {cardId});
const D c13("WSMemberCard", "CheckMemberCardPW", {cardId});
const D c14("WSMemberCard", "Member_AccountConsume", {cardId});
const D c15("WSMemberCard", "Member_AccountConsumeCancel", {arg("nADID", K::CardAccountDetail)});
const D c16("WSMemberCard", "Member_AccountSufficient", {cardId});
const D c17("WSMemberCard", "Member_AccountWithdrawal", {cardId});
const D c18("WSMemberCard", "GetMemberCardTotalRecordsByLookUp", {shop});
const D c19("WSMemberCard", "GetMemberCardByLookUp", {shop});
const D c20("WSMemberCard", "CardCent_GenerateAddCentDetail", {arg("nCardID", K::Card)});
const D c21("WSMemberCard", "CardCent_GenerateDescCentDetail", {arg("nCardID", K::Card)});
const D c22("WSMemberCard", "CardCent_AddCentCancel", {arg("nDetailID", K::CentDetail)});
const D c23("WSMemberCard", "CardCent_DescCentCancel", {arg("nDetailID", K::CentDetail)});

// WSMemberCardType.
const auto typeId = arg("id", K::CardType);
const D t1("WSMemberCardType", "GetMemberCardTypeXMLString", {shop, typeId});
const D t2("WSMemberCardType", "GetMemberCardTypeListXMLString", {shop});
const D t3("WSMemberCardType", "GetMemberCardTypeMaxCode", {shop});
const D t4("WSMemberCardType", "InsertMemberCardTypeR", {argRecord("membercardtypexml", "ShopID", K::Shop)});
const D t5("WSMemberCardType", "UpdateMemberCardType",
           {argRecord("membercardtypexml", "ShopID", K::Shop), argRecord("membercardtypexml", "ID", K::CardType)});
const D t6("WSMemberCardType", "DeleteMemberCardType", {shop, typeId});
const D t7("WSMemberCardType", "StopMemberCardType", {shop, typeId});
const D t8("WSMemberCardType", "CheckMemberCardTypeSameCode", {shop, typeId});
const D t9("WSMemberCardType", "CheckMemberCardTypeSameName", {shop, typeId});

// WSBasic: the member fingerprint templates (the server keeps members' only;
// their owner is a member).
const D e1("WSBasic", "EnrollSave", {nShop, arg("nEnrollID", K::Enroll), arg("nIdentityID", K::Member)});
const D e2("WSBasic", "EnrollLoad", {nShop, arg("nEnrollID", K::Enroll)});
// Lists the templates of the caller's chain only.
const D e3("WSBasic", "GetEnrollCheckWordSet", {nShop});
const D e4("WSBasic", "UpdateEnrollIdentity", {nShop, arg("nEnrollID", K::Enroll), arg("nIdentity", K::Member)});
const D e5("WSBasic", "FreeIdentityEnroll", {nShop, arg("nIdentityID", K::Member)});
const D e6("WSBasic", "FreeSpecifyEnroll", {nShop, arg("nEnrollID", K::Enroll)});

// WSBasic: the log-in, the shop's addresses and what its session holds.
const D b1("WSBasic", "GetTOKEN", R::Open);
const D b2("WSBasic", "Login3", R::Open);
const D b3("WSBasic", "IsLogined", R::Open);
const D b4("WSBasic", "ShopLogout", R::Open);
const D b5("WSBasic", "DoHeartbeat", R::Open);
const D b6("WSBasic", "Svr_GetShopServiceBaseURL2", R::Open);
const D b7("WSBasic", "GetUrlOfBackUpService2", R::Open);
// Its template figures count the caller's chain only.
const D b8("WSBasic", "GetShopBasicInfo2", R::Open);
// The notifications of the caller's chain (and those addressed to none).
const D b9("WSBasic", "GetToShopNotifySet", R::Own);
const D b10("WSBasic", "GetToShopNotifyStatus", R::Own);
const D b11("WSBasic", "ToShopNotifyReceiveComplete", R::Own);
// Kept under the caller's web account.
const D b12("WSBasic", "TableRecordsUpload", R::Own);
const D b13("WSBasic", "TableRecordsUpload2", R::Own);
// Each verb declares its own reach below.
const D b14("WSBasic", "CommonRemoteCall", R::Own);

// The client-access service: proven by the serial's protection password.
const char *const kClientAccess = "WebService_ClientAccess";
const D a1(kClientAccess, "GetClientBasicInfo", R::Open);
const D a2(kClientAccess, "GetOperateToken", R::Open);
const D a3(kClientAccess, "CheckOnlineProtectPassword", R::Open);
const D a4(kClientAccess, "UpdateOnlineProtectPassword", R::Open);
const D a5(kClientAccess, "GetOnlineProtectInfo", R::Open);
const D a6(kClientAccess, "SendProtectPwdToEmail", R::Open);
const D a7(kClientAccess, "SendProtectPwdToMobilePhone", R::Open);
const D a8(kClientAccess, "RequestUploadFileToBaiduCloudStorage", R::Open);
const D a9(kClientAccess, "BaiduCloudStorageCompleteNotify", R::Open);
const D a10(kClientAccess, "RequestDownloadFileFromBaiduCloudStorage", R::Open);
const D a11(kClientAccess, "BaiduCloudStorageGetClientUploadFileInfoSet", R::Open);

// The SMS service: its own session, logged in with a serial the server knows;
// the balance is that serial's chain's.
const char *const kSMS = "WebService_SMSOperate";
const D s1(kSMS, "GetOperateToken", R::Open);
const D s2(kSMS, "OperateLogin", R::Open);
const D s3(kSMS, "IsLogined", R::Open);
const D s4(kSMS, "GetAccountStatus", R::Open);
const D s5(kSMS, "GetAccountDayChangeDetails", R::Open);
const D s6(kSMS, "SendSMS", R::Open);
const D s7(kSMS, "SendSMS_2", R::Open);
// The shop's check of the SMS key: its own web account's session.
const D s8(kSMS, "CheckLoginKey", R::Own);

// The generic verbs (their shop, nShopID, is checked for every verb).
const auto card = param("CardID", K::Card);
const auto cardType = param("CardTypeID", K::CardType);
const auto fundMode = param("FundModeID", K::FundMode);
const D g1("", "CardType_DefaultFundModeFundDetails", {cardType});
const D g2("", "CardType_DeleteFundMode", {fundMode});
const D g3("", "CardType_FundMode_GetInfo", {fundMode});
const D g4("", "CardType_FundMode_UpdateInfo", {fundMode});
const D g5("", "CardType_GetFundModeSet", {cardType});
const D g6("", "CardType_GetIDByCardID", {card});
const D g7("", "CardType_GetTimeItemSet", {cardType});
const D g8("", "CardType_NewFundMode", {cardType});
const D g9("", "CardType_SpecifyFundModeFundDetails", {fundMode});
const D g10("", "CardType_TimeItemTimeRateSet", {cardType});
const D g11("", "cardtype_getinfoset", {});
const D g12("", "Card_AccountsFund_2", {card});
const D g13("", "Card_AvailableCard_ChangeTimeItem", {card, param("AccountID", K::CardAccount)});
const D g14("", "Card_AvailableCard_ClearNonBalanceTimeAccounts", {card});
const D g15("", "Card_BatchPay",
            {dataAttr("CardID", K::Card), dataAttr("AccountID", K::CardAccount), dataAttr("MemberID", K::Member)});
// Its details are read through the ledger, which refuses another chain's.
const D g16("", "Card_BatchPayCancel", {});
const D g17("", "Card_CanBackCard", {card});
const D g18("", "Card_CanFund", {card});
const D g19("", "Card_CanWithdrawal", {card});
const D g20("", "Card_CardTypeTimeItemTimeRateSet", {card});
const D g21("", "Card_GetAccountInfoSet", {card});
const D g22("", "Card_GetMoneyAccountInfo", {card});
const D g23("", "Card_GetTimeItemAccountInfoSet", {card});
const D g24("", "Card_MoneyAccountFund", {card});
const D g25("", "Card_MoneyAccountWithdrawal", {card});
const D g26("", "Card_MoneyCardToAvailableCard", {card, param("NewCardTypeID", K::CardType)});
const D g27("", "Card_TimeItemsTimeChange_2", {card});
const D g28("", "account_initialize_cent", {card, param("nCardID", K::Card)});
const D g29("", "account_initialize_cent_shop", {card, param("nCardID", K::Card)});
const D g30("", "card_accountdetailbatchcancel", {paramList("DetailIDSet", K::AccountDetail)});
const D g31("", "card_billpackageblankout",
            {dataElement("DetailID", K::AccountDetail), dataElement("PackageID", K::CardPackage),
             dataElement("AccountID", K::CardAccount)});
const D g32("", "card_checkparentcard", {param("ParentCardID", K::Card), param("ParentCardNo", K::CardNo)});
const D g33("", "card_clearparentcard", {card});
const D g34("", "card_getaccountcateinfoset", {card});
const D g35("", "card_getaccountdetails", {card, param("AccountID", K::CardAccount)});
const D g36("", "card_getavailablecardsynthesisdata", {card});
const D g37("", "card_servicecharge_makerange", {});
const D g38("", "card_servicecharge_carddeductcharge", {card});
const D g39("", "card_servicecharge_getfailrecords", {});
const D g40("", "card_servicecharge_failoperate", {param("ID", K::ServiceChargeFail)});
const D g41("", "card_servicecharge_getcardbasedateinfoset", {});
const D g42("", "card_servicecharge_changebasedate", {card});
const D g43("", "card_setparentcard", {card, param("ParentCardID", K::Card), param("ParentCardNo", K::CardNo)});
const D g44("", "cardtype_cardbacthchangetype",
            {param("CardTypeIDNew", K::CardType), param("CardTypeIDOld", K::CardType)});
const D g45("", "cardtype_cardtogetherchangediscountandtimerate", {cardType});
const D g46("", "cardtype_getcardset", {cardType});
const D g47("", "cardtype_getinfo", {cardType});
const D g48("", "cardtype_newcode", {});
const D g49("", "cardtype_updateinfo", {dataAttr("CardTypeID", K::CardType)});
const D g50("", "membercredit_withdrawalandcreditback", {card});
// The extra account categories are the server's own list, the same for
// every chain.
const D g51("", "shop_cardextraaccountcate_getset", {});
const D g52("", "shop_cardextraaccountcate_update", {});
const D g53("", "shop_cardspecialtiesoperatehistory", {});
const D g54("", "shop_availablecardtimeitemcheck_gettimeitemset", {});
const D g55("", "shop_availablecardtimeitemcheck_changeinvaliditems", {});
const D g56("", "weixin_moneyticketconfirm", {param("TicketShopID", K::ChainShop)});
const D g57("", "weixin_tempmembercardconfirm", {card, param("TempCardID", K::Card)});
// The mirror's download: it answers the rows of the caller's chain only.
const D g58("", "shop_downloadincrsyncdata", {});
// The mirror's bookings replayed: the ledger refuses another chain's card.
const D g59("", "localredu_remotecall", {});

// Verbs on what the caller's own web account or chain keeps, chosen by the
// verb from the session: items, prices, employees, transfers, extra records,
// wallet trades.
const D o1("", "Shop_DownloadShopItems", R::Own);
const D o2("", "Shop_DownloadHeadShopItems", R::Own);
const D o3("", "shop_downloadshopitemdata", R::Own);
const D o4("", "Shop_DeleteAllNonRefItems", R::Own);
const D o5("", "shop_deletespecifyitemset", R::Own);
const D o6("", "shop_getclientsvrdatacorrset", R::Own);
const D o7("", "shop_downloaditempricedata", R::Own);
const D o8("", "shop_deleteallitempricedata", R::Own);
const D o9("", "shop_downloadshopemployeedata", R::Own);
const D o10("", "shop_deletespecifyEmployeeset", R::Own);
const D o11("", "shop_deleteallnonrefemployee", R::Own);
const D o12("", "shop_getonlinequeryautologintoken", R::Own);
const D o13("", "store_getproductallotbilldetails", R::Own);
const D o14("", "store_getproductallotprice", R::Own);
const D o15("", "store_allotbillcommit", R::Own);
const D o16("", "store_allotbillcancel", R::Own);
const D o17("", "Store_ProductAllotShopConfirm", R::Own);
const D o18("", "store_getshopproductallotinfopage", R::Own);
const D o19("", "Store_GetShopAllotProductOperateSet", R::Own);
const D o20("", "store_shopallotrequestbillcreateready", R::Own);
const D o21("", "Store_AllotReuqestBillCommit", R::Own);
const D o22("", "Store_AllotRequestBillCancel", R::Own);
const D o23("", "Store_GetShopProductAllotReuqestBillSheetPage", R::Own);
const D o24("", "Store_GetAllotRequestBillDetails", R::Own);
const D o25("", "store_stopallotrequestdisposeinfoset", R::Own);
const D o26("", "store_getallotrequestbillinfo", R::Own);
const D o27("", "store_allotrequesttransallotbill", R::Own);
const D o28("", "store_backallotrequest", R::Own);
const D o29("", "store_getproductallotpricedata", R::Own);
const D o30("", "store_setproductallotprice", R::Own);
const D o31("", "extrarecord_getpageinfo", R::Own);
const D o32("", "extrarecord_saverecord", R::Own);
const D o33("", "extrarecord_deleterecord", R::Own);
const D o34("", "extrarecord_getcateset", R::Own);
const D o35("", "extrarecord_newcatecode", R::Own);
const D o36("", "extrarecord_loadcate", R::Own);
const D o37("", "extrarecord_savecate", R::Own);
const D o38("", "extrarecord_deletecate", R::Own);
const D o39("", "alipay_pay", R::Own);
const D o40("", "alipay_cancel", R::Own);
const D o41("", "alipay_refund", R::Own);
const D o42("", "alipay_gettraderecords", R::Own);
// The shop reports its own key map's figures for its next start-up check.
const D o43("", "shop_recordlocalglobalkeycorrsetcheckdata", R::Own);

} // namespace file_ChainScopeDeclarations
} // namespace
} // namespace quellix
