// What every operation and generic verb of the server reaches: the rows each
// member, card, card-type, points and ledger verb names, so that ChainScope
// refuses a request naming another chain's rows before the verb runs, and
// for the rest whether they keep to the caller's own session or touch no
// chain's data, and what each takes (DoorBounds: how many arguments or
// parameters, how long, which are names), checked before it does any work;
// and every plain HTTP path the server answers, its reach, its secret and
// its bounds alike.
// Kept in one table so that what a chain can reach is read in one place; an
// operation or verb missing here is refused outright.
#include "ChainScope.h"
#include "HttpRouteRegistry.h"

#include "core/tools/InputLimits.h"

namespace quellix {
namespace {
namespace file_ChainScopeDeclarations {

using K = ChainScope::Kind;
using F = ChainScope::From;
using D = ChainScope::Declaration;
using R = ChainScope::Reach;
using T = DoorBounds::Takes;

// What each door takes (DoorBounds), by kind. An operation: its SOAP
// arguments, at most 40 (a call may name each field its record kinds
// carry), and how long: numbers, dates, flags, names and a short
// text; one record or a few rows as XML; a shop's table rows or a
// fingerprint template.
const T few(40, DoorBounds::ShortChars);
const T record(40, DoorBounds::RecordChars);
const T batch(40, DoorBounds::BatchChars);
// A generic verb: the parameters of its string; ids, amounts and dates; a
// set, a record or a document among them; a shop's bookings replayed.
const T ids(32, DoorBounds::ShortChars);
const T sets(32, DoorBounds::RecordChars);
const T replayed(32, DoorBounds::BatchChars);
// The arguments that name something.
const T shopFew = few.with({"shopid"});
const T nShopFew = few.with({"nShopID"});
const T bookingFew = few.with({"nShopID", "sBillCode", "sBillGUID", "sBookingKey"});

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
const D m1("WSMember", "GetMemberXMLString", {shop, arg("id", K::Member)}, shopFew);
const D m2("WSMember", "GetJoinMemberListXMLString", {shop}, shopFew);
const D m3("WSMember", "GetMemberMobilePhoneListByBirthday2", {shop}, shopFew);
const D m4("WSMember", "GetMemberMaxCode", {shop}, shopFew);
const D m5("WSMember", "InsertMemberR", {argRecord("memberxml", "ShopID", K::Shop)}, record);
const D m6("WSMember", "UpdateMember",
           {argRecord("memberxml", "ShopID", K::Shop), argRecord("memberxml", "ID", K::Member)}, record);
const D m7("WSMember", "DeleteMember", {shop, arg("id", K::Member)}, shopFew);
const D m8("WSMember", "CheckDeleteMember", {arg("id", K::Member)}, few);
const D m9("WSMember", "CheckMemberSameCode", {shop, arg("id", K::Member)}, shopFew);
const D m10("WSMember", "CheckMemberSameName", {shop, arg("id", K::Member)}, shopFew);
const D m11("WSMember", "GetMemberLogByMember", {shop, arg("memberid", K::Member)}, shopFew);
const D m12("WSMember", "GetMemberLogTotalRecordsByMember", {shop, arg("memberid", K::Member)}, shopFew);
const D m13("WSMember", "InsertMemberLog",
            {argRecord("xmlmemberloginfo", "ShopID", K::Shop), argRecord("xmlmemberloginfo", "MemberID", K::Member)}, record);
const D m14("WSMember", "UpdateMemberLog",
            {argRecord("xmlmemberloginfo", "ShopID", K::Shop), argRecord("xmlmemberloginfo", "MemberID", K::Member),
             argRecord("xmlmemberloginfo", "ID", K::MemberLog)}, record);
const D m15("WSMember", "DeleteMemberLog", {shop, arg("id", K::MemberLog)}, shopFew);
const D m16("WSMember", "GetMemberImageLogByMember", {shop, arg("memberid", K::Member)}, shopFew);
const D m17("WSMember", "GetMemberImageLogTotalRecordsByMember", {shop, arg("memberid", K::Member)}, shopFew);
const D m18("WSMember", "InsertMemberImageLog",
            {argRecord("xmlmemberimageloginfo", "ShopID", K::Shop),
             argRecord("xmlmemberimageloginfo", "MemberID", K::Member)}, batch);
const D m19("WSMember", "UpdateMemberImageLog",
            {argRecord("xmlmemberimageloginfo", "ShopID", K::Shop),
             argRecord("xmlmemberimageloginfo", "MemberID", K::Member),
             argRecord("xmlmemberimageloginfo", "ID", K::MemberLog)}, batch);
const D m20("WSMember", "DeleteMemberImageLog", {shop, arg("id", K::MemberLog)}, shopFew);
const D m21("WSMember", "GetMemberRemind", {shop, arg("memberid", K::Member)}, shopFew);
const D m22("WSMember", "GetMemberRemindCount", {shop}, shopFew);
const D m23("WSMember", "UpdateMemberRemind",
            {shop, argRowRecordSet("strxml", "intMemberID", K::Member), argRowRecordSet("strxml", "intID", K::MemberRemind)}, record.with({"shopid"}));
const D m24("WSMember", "DeleteMemberRemind", {shop, arg("mrid", K::MemberRemind)}, shopFew);
const D m25("WSMember", "GetMemberTotalRecordsByLookUp", {shop}, record.with({"shopid"}));
const D m26("WSMember", "GetMemberByLookUp", {shop}, record.with({"shopid"}));
const D m27("WSMember", "MemberCredit_GenerateConsumeDetail", {nShop, arg("nMemberID", K::Member)}, bookingFew);
const D m28("WSMember", "MemberCredit_ConsumeCancel", {nShop, arg("nDetailID", K::CreditDetail)}, bookingFew);
const D m29("WSMember", "MemberCredit_AccountBackMoney", {nShop, arg("nMemberID", K::Member)}, bookingFew);
const D m30("WSMember", "MemberCredit_GetInfo", {nShop, arg("nMemberID", K::Member)}, nShopFew);
const D m31("WSMember", "MemberCredit_AccountDetails", {nShop, arg("nMemberID", K::Member)}, nShopFew);
const D m32("WSMember", "MemberCredit_ShopTimeRangeOptTotal", {nShop}, nShopFew);

// WSMemberCard: cards, their passwords, states, money account and points.
const auto cardId = arg("id", K::Card);
const auto cardNo = arg("cardno", K::CardNo);
const D c1("WSMemberCard", "GetMemberCardXMLString", {cardId}, few);
const D c2("WSMemberCard", "GetMemberCardByCardNO", {cardNo}, few.with({"cardno"}));
const D c3("WSMemberCard", "CheckMemberSameCardNO", {cardId}, few);
const D c4("WSMemberCard", "CheckMemberCardSafeKey", {cardNo}, few.with({"cardno", "safekey"}));
const D c5("WSMemberCard", "InsertMemberCardR",
           {argRecord("membercardinfoxml", "ShopID", K::Shop), argRecord("membercardinfoxml", "MemberID", K::Member),
            argRecord("membercardinfoxml", "CardTypeID", K::CardType)}, record);
const D c6("WSMemberCard", "UpdateMemberCard",
           {argRecord("membercardinfoxml", "ShopID", K::Shop), argRecord("membercardinfoxml", "ID", K::Card),
            argRecord("membercardinfoxml", "MemberID", K::Member), argRecord("membercardinfoxml", "CardTypeID", K::CardType)}, record);
const D c7("WSMemberCard", "UpdatePWMemberCard", {cardId}, few.with({"password", "newcardpsw"}));
const D c8("WSMemberCard", "UpdateSKMemberCard", {cardId}, few.with({"safekey"}));
const D c9("WSMemberCard", "LossMemberCard", {cardId}, few);
const D c10("WSMemberCard", "ActiveMemberCard", {cardId}, few);
const D c11("WSMemberCard", "ChangeMemberCard", {cardId}, few);
const D c12("WSMemberCard", "BackMemberCard", {cardId}, few);
const D c13("WSMemberCard", "CheckMemberCardPW", {cardId}, few.with({"password"}));
const D c14("WSMemberCard", "Member_AccountConsume", {cardId}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c15("WSMemberCard", "Member_AccountConsumeCancel", {arg("nADID", K::CardAccountDetail)}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c16("WSMemberCard", "Member_AccountSufficient", {cardId}, few);
const D c17("WSMemberCard", "Member_AccountWithdrawal", {cardId}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c18("WSMemberCard", "GetMemberCardTotalRecordsByLookUp", {shop}, record.with({"shopid"}));
const D c19("WSMemberCard", "GetMemberCardByLookUp", {shop}, record.with({"shopid"}));
const D c20("WSMemberCard", "CardCent_GenerateAddCentDetail", {arg("nCardID", K::Card)}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c21("WSMemberCard", "CardCent_GenerateDescCentDetail", {arg("nCardID", K::Card)}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c22("WSMemberCard", "CardCent_AddCentCancel", {arg("nDetailID", K::CentDetail)}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));
const D c23("WSMemberCard", "CardCent_DescCentCancel", {arg("nDetailID", K::CentDetail)}, few.with({"sBillCode", "sBillGUID", "sBookingKey"}));

// WSMemberCardType.
const auto typeId = arg("id", K::CardType);
const D t1("WSMemberCardType", "GetMemberCardTypeXMLString", {shop, typeId}, shopFew);
const D t2("WSMemberCardType", "GetMemberCardTypeListXMLString", {shop}, shopFew);
const D t3("WSMemberCardType", "GetMemberCardTypeMaxCode", {shop}, shopFew);
const D t4("WSMemberCardType", "InsertMemberCardTypeR", {argRecord("membercardtypexml", "ShopID", K::Shop)}, record);
const D t5("WSMemberCardType", "UpdateMemberCardType",
           {argRecord("membercardtypexml", "ShopID", K::Shop), argRecord("membercardtypexml", "ID", K::CardType)}, record);
const D t6("WSMemberCardType", "DeleteMemberCardType", {shop, typeId}, shopFew);
const D t7("WSMemberCardType", "StopMemberCardType", {shop, typeId}, shopFew);
const D t8("WSMemberCardType", "CheckMemberCardTypeSameCode", {shop, typeId}, shopFew);
const D t9("WSMemberCardType", "CheckMemberCardTypeSameName", {shop, typeId}, shopFew);

// WSBasic: the member fingerprint templates (the server keeps members' only;
// their owner is a member).
const D e1("WSBasic", "EnrollSave", {nShop, arg("nEnrollID", K::Enroll), arg("nIdentityID", K::Member)}, batch.with({"nShopID"}));
const D e2("WSBasic", "EnrollLoad", {nShop, arg("nEnrollID", K::Enroll)}, nShopFew);
// Lists the templates of the caller's chain only.
const D e3("WSBasic", "GetEnrollCheckWordSet", {nShop}, nShopFew);
const D e4("WSBasic", "UpdateEnrollIdentity", {nShop, arg("nEnrollID", K::Enroll), arg("nIdentity", K::Member)}, nShopFew);
const D e5("WSBasic", "FreeIdentityEnroll", {nShop, arg("nIdentityID", K::Member)}, nShopFew);
const D e6("WSBasic", "FreeSpecifyEnroll", {nShop, arg("nEnrollID", K::Enroll)}, nShopFew);

// WSBasic: the log-in, the shop's addresses and what its session holds.
const D b1("WSBasic", "GetTOKEN", R::Open, few);
const D b2("WSBasic", "Login3", R::Open, few.with({"user", "password", "sLoginCookie"}));
const D b3("WSBasic", "IsLogined", R::Open, few);
const D b4("WSBasic", "ShopLogout", R::Open, few.with({"sLoginCookie"}));
const D b5("WSBasic", "DoHeartbeat", R::Open, few);
const D b6("WSBasic", "Svr_GetShopServiceBaseURL2", R::Open, few);
const D b7("WSBasic", "GetUrlOfBackUpService2", R::Open, few);
// Its template figures count the caller's chain only.
const D b8("WSBasic", "GetShopBasicInfo2", R::Open, few);
// The notifications of the caller's chain (and those addressed to none).
const D b9("WSBasic", "GetToShopNotifySet", R::Own, few);
const D b10("WSBasic", "GetToShopNotifyStatus", R::Own, few);
const D b11("WSBasic", "ToShopNotifyReceiveComplete", R::Own, record);
// Kept under the caller's web account.
const D b12("WSBasic", "TableRecordsUpload", R::Own, batch.with({"nShopID", "sTableName"}));
const D b13("WSBasic", "TableRecordsUpload2", R::Own, batch.with({"nShopID", "sTableName"}));
// Each verb declares its own reach below.
const D b14("WSBasic", "CommonRemoteCall", R::Own, batch.with({"sCallName"}));

// The client-access service: proven by the serial's protection password.
const char *const kClientAccess = "WebService_ClientAccess";
const D a1(kClientAccess, "GetClientBasicInfo", R::Open, few);
const D a2(kClientAccess, "GetOperateToken", R::Open, few);
const D a3(kClientAccess, "CheckOnlineProtectPassword", R::Open, few.with({"sSerialNumber", "sProtectPassword"}));
const D a4(kClientAccess, "UpdateOnlineProtectPassword", R::Open, few.with({"sSerialNumber", "sOldPassword", "sNewPassword"}));
const D a5(kClientAccess, "GetOnlineProtectInfo", R::Open, few);
const D a6(kClientAccess, "SendProtectPwdToEmail", R::Open, few.with({"sSerialNumber", "sEmail"}));
const D a7(kClientAccess, "SendProtectPwdToMobilePhone", R::Open, few.with({"sSerialNumber", "sMobilePhone"}));
const D a8(kClientAccess, "RequestUploadFileToBaiduCloudStorage", R::Open, few);
const D a9(kClientAccess, "BaiduCloudStorageCompleteNotify", R::Open, few);
const D a10(kClientAccess, "RequestDownloadFileFromBaiduCloudStorage", R::Open, few);
const D a11(kClientAccess, "BaiduCloudStorageGetClientUploadFileInfoSet", R::Open, few);

// The SMS service: its own session, logged in with a serial the server knows;
// the balance is that serial's chain's.
const char *const kSMS = "WebService_SMSOperate";
const D s1(kSMS, "GetOperateToken", R::Open, few);
const D s2(kSMS, "OperateLogin", R::Open, few.with({"sSerialNumber", "sProtectPassword"}));
const D s3(kSMS, "IsLogined", R::Open, few);
const D s4(kSMS, "GetAccountStatus", R::Open, few);
const D s5(kSMS, "GetAccountDayChangeDetails", R::Open, few);
const D s6(kSMS, "SendSMS", R::Open, record);
const D s7(kSMS, "SendSMS_2", R::Open, record);
// The shop's check of the SMS key: its own web account's session.
const D s8(kSMS, "CheckLoginKey", R::Own, few);

// The generic verbs (their shop, nShopID, is checked for every verb).
const auto card = param("CardID", K::Card);
const auto cardType = param("CardTypeID", K::CardType);
const auto fundMode = param("FundModeID", K::FundMode);
const D g1("", "CardType_DefaultFundModeFundDetails", {cardType}, ids);
const D g2("", "CardType_DeleteFundMode", {fundMode}, ids);
const D g3("", "CardType_FundMode_GetInfo", {fundMode}, ids);
const D g4("", "CardType_FundMode_UpdateInfo", {fundMode}, sets);
const D g5("", "CardType_GetFundModeSet", {cardType}, ids);
const D g6("", "CardType_GetIDByCardID", {card}, ids);
const D g7("", "CardType_GetTimeItemSet", {cardType}, ids);
const D g8("", "CardType_NewFundMode", {cardType}, sets);
const D g9("", "CardType_SpecifyFundModeFundDetails", {fundMode}, sets);
const D g10("", "CardType_TimeItemTimeRateSet", {cardType}, ids);
const D g11("", "cardtype_getinfoset", {}, ids);
const D g12("", "Card_AccountsFund_2", {card}, ids.with({"BillCode"}));
const D g13("", "Card_AvailableCard_ChangeTimeItem", {card, param("AccountID", K::CardAccount)}, ids);
const D g14("", "Card_AvailableCard_ClearNonBalanceTimeAccounts", {card}, ids);
const D g15("", "Card_BatchPay",
            {dataAttr("CardID", K::Card), dataAttr("AccountID", K::CardAccount), dataAttr("MemberID", K::Member)}, sets.with({"BillCode", "BookingKey", "GUID"}));
// Its details are read through the ledger, which refuses another chain's.
const D g16("", "Card_BatchPayCancel", {}, sets);
const D g17("", "Card_CanBackCard", {card}, ids);
const D g18("", "Card_CanFund", {card}, ids);
const D g19("", "Card_CanWithdrawal", {card}, ids);
const D g20("", "Card_CardTypeTimeItemTimeRateSet", {card}, ids);
const D g21("", "Card_GetAccountInfoSet", {card}, ids);
const D g22("", "Card_GetMoneyAccountInfo", {card}, ids);
const D g23("", "Card_GetTimeItemAccountInfoSet", {card}, ids);
const D g24("", "Card_MoneyAccountFund", {card}, ids.with({"BillCode"}));
const D g25("", "Card_MoneyAccountWithdrawal", {card}, ids.with({"BillCode"}));
const D g26("", "Card_MoneyCardToAvailableCard", {card, param("NewCardTypeID", K::CardType)}, ids);
const D g27("", "Card_TimeItemsTimeChange_2", {card}, sets);
const D g28("", "account_initialize_cent", {card, param("nCardID", K::Card)}, ids);
const D g29("", "account_initialize_cent_shop", {card, param("nCardID", K::Card)}, ids);
const D g30("", "card_accountdetailbatchcancel", {paramList("DetailIDSet", K::AccountDetail)}, sets);
const D g31("", "card_billpackageblankout",
            {dataElement("DetailID", K::AccountDetail), dataElement("PackageID", K::CardPackage),
             dataElement("AccountID", K::CardAccount)}, sets);
const D g32("", "card_checkparentcard", {param("ParentCardID", K::Card), param("ParentCardNo", K::CardNo)}, ids.with({"ParentCardNo"}));
const D g33("", "card_clearparentcard", {card}, ids);
const D g34("", "card_getaccountcateinfoset", {card}, ids);
const D g35("", "card_getaccountdetails", {card, param("AccountID", K::CardAccount)}, ids);
const D g36("", "card_getavailablecardsynthesisdata", {card}, ids);
const D g37("", "card_servicecharge_makerange", {}, sets);
const D g38("", "card_servicecharge_carddeductcharge", {card}, sets);
const D g39("", "card_servicecharge_getfailrecords", {}, sets);
const D g40("", "card_servicecharge_failoperate", {param("ID", K::ServiceChargeFail)}, sets);
const D g41("", "card_servicecharge_getcardbasedateinfoset", {}, sets);
const D g42("", "card_servicecharge_changebasedate", {card}, sets);
const D g43("", "card_setparentcard", {card, param("ParentCardID", K::Card), param("ParentCardNo", K::CardNo)}, ids.with({"ParentCardNo"}));
const D g44("", "cardtype_cardbacthchangetype",
            {param("CardTypeIDNew", K::CardType), param("CardTypeIDOld", K::CardType)}, ids);
const D g45("", "cardtype_cardtogetherchangediscountandtimerate", {cardType}, ids);
const D g46("", "cardtype_getcardset", {cardType}, ids);
const D g47("", "cardtype_getinfo", {cardType}, ids);
const D g48("", "cardtype_newcode", {}, ids);
const D g49("", "cardtype_updateinfo", {dataAttr("CardTypeID", K::CardType)}, sets);
const D g50("", "membercredit_withdrawalandcreditback", {card}, ids.with({"WithdrawalBillCode", "BackCreditBillCode", "BookingKey"}));
// The extra account categories are the server's own list, the same for
// every chain.
const D g51("", "shop_cardextraaccountcate_getset", {}, sets);
const D g52("", "shop_cardextraaccountcate_update", {}, sets);
const D g53("", "shop_cardspecialtiesoperatehistory", {}, sets);
const D g54("", "shop_availablecardtimeitemcheck_gettimeitemset", {}, sets);
const D g55("", "shop_availablecardtimeitemcheck_changeinvaliditems", {}, sets);
const D g56("", "weixin_moneyticketconfirm", {param("TicketShopID", K::ChainShop)}, ids);
const D g57("", "weixin_tempmembercardconfirm", {card, param("TempCardID", K::Card)}, ids);
// The mirror's download: it answers the rows of the caller's chain only.
const D g58("", "shop_downloadincrsyncdata", {}, sets);
// The mirror's bookings replayed: the ledger refuses another chain's card.
const D g59("", "localredu_remotecall", {}, replayed);

// Verbs on what the caller's own web account or chain keeps, chosen by the
// verb from the session: items, prices, employees, transfers, extra records,
// wallet trades.
const D o1("", "Shop_DownloadShopItems", R::Own, ids);
const D o2("", "Shop_DownloadHeadShopItems", R::Own, ids);
const D o3("", "shop_downloadshopitemdata", R::Own, ids);
const D o4("", "Shop_DeleteAllNonRefItems", R::Own, ids);
const D o5("", "shop_deletespecifyitemset", R::Own, sets);
const D o6("", "shop_getclientsvrdatacorrset", R::Own, ids);
const D o7("", "shop_downloaditempricedata", R::Own, ids);
const D o8("", "shop_deleteallitempricedata", R::Own, ids);
const D o9("", "shop_downloadshopemployeedata", R::Own, ids);
const D o10("", "shop_deletespecifyEmployeeset", R::Own, sets);
const D o11("", "shop_deleteallnonrefemployee", R::Own, ids);
const D o12("", "shop_getonlinequeryautologintoken", R::Own, ids);
const D o13("", "store_getproductallotbilldetails", R::Own, sets);
const D o14("", "store_getproductallotprice", R::Own, sets);
const D o15("", "store_allotbillcommit", R::Own, sets);
const D o16("", "store_allotbillcancel", R::Own, sets);
const D o17("", "Store_ProductAllotShopConfirm", R::Own, sets);
const D o18("", "store_getshopproductallotinfopage", R::Own, sets);
const D o19("", "Store_GetShopAllotProductOperateSet", R::Own, sets);
const D o20("", "store_shopallotrequestbillcreateready", R::Own, sets);
const D o21("", "Store_AllotReuqestBillCommit", R::Own, sets);
const D o22("", "Store_AllotRequestBillCancel", R::Own, sets);
const D o23("", "Store_GetShopProductAllotReuqestBillSheetPage", R::Own, sets);
const D o24("", "Store_GetAllotRequestBillDetails", R::Own, sets);
const D o25("", "store_stopallotrequestdisposeinfoset", R::Own, sets);
const D o26("", "store_getallotrequestbillinfo", R::Own, sets);
const D o27("", "store_allotrequesttransallotbill", R::Own, sets);
const D o28("", "store_backallotrequest", R::Own, sets);
const D o29("", "store_getproductallotpricedata", R::Own, sets);
const D o30("", "store_setproductallotprice", R::Own, sets);
const D o31("", "extrarecord_getpageinfo", R::Own, sets);
const D o32("", "extrarecord_saverecord", R::Own, sets);
const D o33("", "extrarecord_deleterecord", R::Own, sets);
const D o34("", "extrarecord_getcateset", R::Own, sets);
const D o35("", "extrarecord_newcatecode", R::Own, sets);
const D o36("", "extrarecord_loadcate", R::Own, sets);
const D o37("", "extrarecord_savecate", R::Own, sets);
const D o38("", "extrarecord_deletecate", R::Own, sets);
const D o39("", "alipay_pay", R::Own, sets);
const D o40("", "alipay_cancel", R::Own, sets);
const D o41("", "alipay_refund", R::Own, sets);
const D o42("", "alipay_gettraderecords", R::Own, sets);
// The shop reports its own key map's figures for its next start-up check.
const D o43("", "shop_recordlocalglobalkeycorrsetcheckdata", R::Own, sets);
// A new chain code for an item, counted within the caller's chain.
const D o44("", "Shop_GetNewItemGlobalCode", R::Own, ids);
// The caller's own shop's details, as the operator set them.
const D o45("", "shop_getshopdetails", R::Own, ids);

// The plain HTTP paths (HttpRouteRegistry), each as it is registered: what
// it reaches, the secret it compares and what it takes (its query
// parameters by name, its body and its path).
using H = HttpRouteRegistry::Declaration;
using Door = HttpRouteRegistry::Door;
using Reach = Door::Reach;
constexpr qint64 kBody = InputLimits::MaxRequestBodyBytes;
// The SOAP services: each operation declares its own above.
const H h1(HttpRouteRegistry::ServicesMethod, HttpRouteRegistry::ServicesPattern, Door{Reach::Operations, {}, {}, {}, kBody, 256});
// A shop's sale data, proven by its key (or its session).
const H h2("POST", R"(/[Uu][Pp][Ll][Oo][Aa][Dd]\.ashx)", Door{Reach::Shop, {GuessLimiter::Kind::ShopKey}, {"Key"}, {}, kBody, 64});
// A shop's pictures, proven alike; the upload's body is the picture.
const H h3("GET", R"(/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\.ashx)",
           Door{Reach::Shop, {GuessLimiter::Kind::ShopKey}, {"Command", "Image", "ShopID", "Key"}, {}, 0, 64});
const H h4("POST", R"(/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\.ashx)",
           Door{Reach::Shop, {GuessLimiter::Kind::ShopKey}, {"Command", "Image", "ShopID", "Key"}, {}, kBody, 64});
// A picture, by the name only its shop's record gives out.
const H h5("GET", R"(/CommandImages/([0-9A-Fa-f]{16}\.jpg))", Door{Reach::MadeKey, {}, {}, {}, 0, 64});
// A cloud file, by the key the server made for its upload.
const H h6("PUT", R"(/CloudStorage/([0-9A-Fa-f]{32}))", Door{Reach::MadeKey, {}, {}, {}, kBody, 64});
const H h7("GET", R"(/CloudStorage/([0-9A-Fa-f]{32}))", Door{Reach::MadeKey, {}, {}, {}, 0, 64});
// The upgrade files the operator put up.
const H h8("GET", R"(/Quellix/.+)", Door{Reach::Open, {}, {}, {}, 0, 512});
const H h9("GET", R"(/VerUpgrade/.+)", Door{Reach::Open, {}, {}, {}, 0, 512});
// The pages the program opens, with what it puts in their addresses.
const H h10("GET", R"(/Halvorine/asp/OnlineStartInfo_Quellix\.aspx)",
            Door{Reach::Open, {}, {"SerialNumber", "ClientExtraID"}, {"UKeyCategory"}, 0, 128});
const H h11("GET", R"(/WeixinSample/WeiX/ShopInf\.aspx)", Door{Reach::Open, {}, {}, {"E_ShopID", "Version"}, 0, 128});
const H h12("GET", R"(/AjaxBin/Brige\.ashx)", Door{Reach::Open, {}, {}, {"E_ShopID", "Version"}, 0, 128});
const H h13("GET", R"(/LorvantSC/StartPage\.aspx)",
            Door{Reach::Open, {}, {}, {"E_ShopID", "Version", "E_SerialNumber"}, 0, 128});

} // namespace file_ChainScopeDeclarations
} // namespace
} // namespace quellix
