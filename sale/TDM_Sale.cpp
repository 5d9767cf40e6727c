/*
 * Holds one sale bill in memory as a row shaped like Sale_Bill and carries it through numbering,
 * saving, settling, voiding and deletion, beside the cashier's settings and the commission of line
 * employees. Edits stay in m_bill until SaveBill writes them, and m_storedBill is the copy
 * BillRowChanged compares with, so code that loads, saves or refreshes the row has to renew it.
 * The typed settings getters look in a cache that LoadSettings fills and the setters keep in step
 * with the profile store. AccountBill marks bills settled in the database only; ShowBillSettled
 * brings that to the row on screen, while QueueBillUpload and AccountUnionBills queue the upload
 * as separate steps.
 */
#include "TDM_Sale.h"

#include "BillRevokeHistory.h"
#include "core/common/IBackCalcQueue.h"
#include "ISaleStock.h"
#include "SaleBillList.h"
#include "SaleUnionBills.h"
#include "RotateCardsStore.h"
#include "SaleSettings.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "payment/BillMultiPay.h"
#include "data_access/Tdm_DAO.h"
#include "staff/EmployeeSettings.h"
#include "core/common/ISaleUploadQueue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace quellix {

namespace S = SaleSettings;

namespace {

// The same text is the kind handed to MakeNewCode and the vhrKey of the rule row that
// RenumberBills inserts.
const QString kBillCodeKind = QStringLiteral("前台收银单据号");
constexpr int kBillCodeRuleId = 10;
const QString kRenumberRight = QStringLiteral("重新生成收银单据号");
// System rows the commission arithmetic reads when an item has no mode.
constexpr int kBeforeCostGainInCost = 907;
constexpr int kUseItemOperateOrgRate = 908;
// The rule look-up switches of the old-style commission.
constexpr int kHasDefaultSetting = 905;
constexpr int kDistMember = 906;
constexpr int kDistCostMember = 920;
// CalcEntryGainOld writes these to intGainType, and they tell how to read decGainValue: with 19 it
// is a percentage, with 20 a sum for one unit sold.
constexpr int kGainPercent = 19;
constexpr int kGainFixed = 20;
// The business-figure groups a sale changes (the day recalculation of
// groups 1 and 6).
constexpr int kDayGroups[] = {1, 6};

// The rows loaded once at start-up; 202, 205 and 207 are read at each use.
// 255 loads with the other options of the item input dialog so the bar-code
// option keeps its state from one run to the next.
const ProfileSetting *const kLoaded[] = {
    &S::IsPriceReadOnly, &S::WomanDiscount, &S::ManDiscount, &S::AfterAccountSMS_SendMode, &S::AfterAccountPrint,
    &S::CentExchangeRate, &S::IsAutoLoadSaleList, &S::NewSalePurviewEnabled, &S::IsOnlySwipeCardOfSale,
    &S::SaleBillDateIsReadOnly, &S::MoneyTicketPayBeforeDiscount, &S::FixGainInBeforeCost,
    &S::CanPrintSaleForNoAccount, &S::CopyItemOptRateToPersTurnoverRate, &S::NeedVerifyAfterChangeARMoney,
    &S::RoundMiddleMoney, &S::AutoOpenCashdrawerOnAccount, &S::IsValidateAddCodeExist, &S::SalePrintPCBType,
    &S::ShowItemNote, &S::SalePrintPCardTPMVisible, &S::SalePrintPCardTRMVisible, &S::IsItemCostCalcTurnover,
    &S::CurPriceCate, &S::SalePrintCopies, &S::CanShowGainParam, &S::IsAutoAppendItem, &S::IsItemAmountAtTimeChange,
    &S::IsItemGainEmployeeAtTimeSet, &S::DefaultItemInputMode, &S::AutoShowConsumeItemInput,
    &S::DefaultNewItemSameLastItem, &S::WorkdayBeginTime, &S::PCardItemSalePrintMoney, &S::BuyerTelReadOnly,
    &S::AutoIntGreaterThanRound, &S::IsItemPriceAtTimeChange, &S::ItemDiscountAtTimeChange,
    &S::ItemAfterDiscountMoneyAtTimeChange, &S::IsItemNoteAtTimeChange, &S::AfterAccount_VisualCardPrintMode,
    &S::SaleBillStartItemMode, &S::CentExchangeIntegral, &S::CentExchangeMoney, &S::OpenCIIAfterSwipeCard,
    &S::AfterAccountAutoLoad, &S::AfterAccountAutoNew, &S::SaleBillCardNONewPOS, &S::ConsumeItemInputKV,
    &S::IsBarCodeEnterTail,
    &S::SaleEntryShowOrgPrice, &S::MemberPriceCanDiscount, &S::MemberCardGainCanChangeTurnover,
    &S::CardOptMappingItemDefaultItemCate, &S::BeforeCostCalcGainFactor, &S::BillDateCalcMode,
    &S::AfterSaveBillQueryNowPay, &S::SaleBillCanChangePriceCate,
};

// The three boolean codings share ReadBool, which receives the whole setting and so can see which
// coding applies. A coding not named here is read as text.
QVariant readTyped(const TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &s)
{
    switch (s.coding) {
    case ProfileCoding::Bool10:
    case ProfileCoding::BoolBlankOn:
    case ProfileCoding::BoolMinus1: return ProfileSettings::ReadBool(store, s);
    case ProfileCoding::Int: return ProfileSettings::ReadInt(store, s);
    case ProfileCoding::Real: return ProfileSettings::ReadReal(store, s);
    case ProfileCoding::Time: return ProfileSettings::ReadTime(store, s);
    default: return ProfileSettings::ReadText(store, s);
    }
}

// A discount is a factor above 0 and up to 1: 0.8 stays 0.8, while 0, -0.5 and 80 all become 1,
// which leaves the price as it is.
double discountInBounds(double value) { return value > 0 && value <= 1 ? value : 1; }
// Used by the setters of the exchange figures only; their getters answer whatever the store holds,
// zero included.
double positiveOrOne(double value) { return value > 0 ? value : 1; }

// Moments are stored in this layout, which dateTimeOf reads back and SQLite's date() understands.
// Fractions of a second are dropped.
QString dateTimeText(const QDateTime &moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime dateTimeOf(const QVariant &value)
{
    // The card password stamp comes from the bill row and may already be a date-time, while
    // columns read by a query can arrive as text.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString();
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text without exactly this time part, such as a bare date or one with a "T" in the middle,
    // falls back to its first ten characters at midnight. If those are no date either the result
    // is invalid, so callers that need a day test isValid().
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return moment;
}

} // namespace

TDM_Sale::TDM_Sale(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, DbLock &lock, Tdm_DAO &dao,
                   ISaleStock &stock, ISaleUploadQueue &upload, ISaleHost &host)
    : m_db(db), m_profile(profile), m_lock(lock), m_dao(dao), m_stock(stock), m_upload(upload),
      m_ctx(host), m_commission(dao, *this),
      m_navigator(db.database(), QStringLiteral("Sale_Bill"), QStringLiteral("intID"))
{
    // The bill's columns are read from the database here, so the connection must be open and
    // Sale_Bill must exist before this object is built.
    defineBillFields();
    // Gives a fresh row its starting values and a uGUID of its own, and sets the state to Opened.
    // LoadBill takes the hook off while it appends a stored row, because a stored bill keeps its
    // uGUID and ends in state Saved.
    m_bill.onNewRecord = [this](MemTable &t) {
        t.setValue(QStringLiteral("intIsAccount"), 0);
        t.setValue(QStringLiteral("intBackOut"), 0);
        t.setValue(QStringLiteral("intInStati"), 1);
        t.setValue(QStringLiteral("bitIsAssigner"), 0);
        t.setValue(QStringLiteral("uGUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        t.setValue(QStringLiteral("intStationID"), m_ctx.StationID());
        m_editState = Opened;
    };
}

TDM_Sale::~TDM_Sale() = default;

void TDM_Sale::defineBillFields()
{
    // The header keeps every column of Sale_Bill, typed by its declaration;
    // date columns are kept as date-times.
    QSqlQuery q = m_db.query(QStringLiteral("select name, type from pragma_table_info('Sale_Bill') order by cid"));
    QList<MemField> fields;
    while (q.next()) {
        MemField f;
        f.name = q.value(0).toString();
        const QString type = q.value(1).toString().toLower();
        // The order of these tests matters: a column whose name starts with dtm is a date-time
        // whatever its declared type says. After that any declaration starting with "int" is an
        // integer, only the exact word "real" is a float, and everything else, "numeric" included,
        // becomes text.
        if (f.name == QLatin1String("intID"))
            f.type = FieldType::Integer;
        else if (f.name.startsWith(QLatin1String("dtm")))
            f.type = FieldType::DateTime;
        else if (type.startsWith(QLatin1String("int")))
            f.type = FieldType::Integer;
        else if (type == QLatin1String("real"))
            f.type = FieldType::Float;
        else
            f.type = FieldType::String;
        fields.append(f);
    }
    m_bill.setFields(fields);
}

// ---- settings ---------------------------------------------------------------

void TDM_Sale::LoadSettings()
{
    // The cache is emptied first so that a repeated call also picks up changed rows. The business
    // day rule is built through cached(), so it has to follow, or the host would go on with the
    // former switch time.
    m_settings.clear();
    for (const ProfileSetting *s : kLoaded)
        m_settings.insert(s->id, readTyped(m_profile, *s));
    m_ctx.SetBusinessDayRule(GetBusinessDayRule());
    // A purge that fails leaves old rows for the next start; the cashier
    // works on.
    try {
        m_upload.PurgeUploaded();
    } catch (const Exception &e) {
        m_ctx.Log(QStringLiteral("UpLoadData PurgeUploaded Error: ") + e.message());
    }
}

QVariant TDM_Sale::cached(const ProfileSetting &s) const
{
    // A setting that is neither in kLoaded nor set during this run is read from the store at every
    // call and not kept. A cached one holds its value until a setter or LoadSettings changes it.
    auto it = m_settings.constFind(s.id);
    if (it != m_settings.constEnd())
        return *it;
    return readTyped(m_profile, s);
}

bool TDM_Sale::GetFlag(const ProfileSetting &s) const { return cached(s).toBool(); }
int TDM_Sale::GetNumber(const ProfileSetting &s) const { return cached(s).toInt(); }
double TDM_Sale::GetReal(const ProfileSetting &s) const { return cached(s).toDouble(); }
QString TDM_Sale::GetText(const ProfileSetting &s) const { return cached(s).toString(); }

void TDM_Sale::SetFlag(const ProfileSetting &s, bool on)
{
    // The store is written before the cache: should the write throw, the cache keeps the old value
    // and still agrees with the store. The other setters follow the same order.
    ProfileSettings::WriteBool(m_profile, s, on);
    m_settings.insert(s.id, on);
}

void TDM_Sale::SetNumber(const ProfileSetting &s, int value)
{
    ProfileSettings::WriteInt(m_profile, s, value);
    m_settings.insert(s.id, value);
    // The test sits in the general setter so that the mode reaches the host by whichever way it is
    // set. It must follow the insert above, since GetBusinessDayRule reads the cached value.
    if (s.id == S::BillDateCalcMode.id)
        m_ctx.SetBusinessDayRule(GetBusinessDayRule());
}

void TDM_Sale::SetReal(const ProfileSetting &s, double value)
{
    ProfileSettings::WriteReal(m_profile, s, value);
    m_settings.insert(s.id, value);
}

void TDM_Sale::SetText(const ProfileSetting &s, const QString &text)
{
    ProfileSettings::WriteText(m_profile, s, text);
    m_settings.insert(s.id, text);
}

// Bounded on reading as well as on writing, because the row may hold a value that did not come
// through these setters.
double TDM_Sale::GetWomanDiscount() const { return discountInBounds(GetReal(S::WomanDiscount)); }
double TDM_Sale::GetManDiscount() const { return discountInBounds(GetReal(S::ManDiscount)); }
void TDM_Sale::SetWomanDiscount(double value) { SetReal(S::WomanDiscount, discountInBounds(value)); }
void TDM_Sale::SetManDiscount(double value) { SetReal(S::ManDiscount, discountInBounds(value)); }
double TDM_Sale::GetCentExchangeIntegral() const { return GetReal(S::CentExchangeIntegral); }

double TDM_Sale::GetCentExchangeMoney() const
{
    // A shop that never set the money side keeps the older single rate.
    const double money = GetReal(S::CentExchangeMoney);
    return money != 0 ? money : GetReal(S::CentExchangeRate);
}

void TDM_Sale::SetCentExchangeIntegral(double value) { SetReal(S::CentExchangeIntegral, positiveOrOne(value)); }
void TDM_Sale::SetCentExchangeMoney(double value) { SetReal(S::CentExchangeMoney, positiveOrOne(value)); }

QTime TDM_Sale::GetWorkdayBeginTime() const
{
    // A missing or unreadable time means midnight, which makes the business day equal to the
    // calendar day.
    const QTime time = cached(S::WorkdayBeginTime).toTime();
    return time.isValid() ? time : QTime(0, 0);
}

void TDM_Sale::SetWorkdayBeginTime(const QTime &time)
{
    // The time has to be in the cache before the rule is built, or the host would be given the
    // previous switch time.
    ProfileSettings::WriteTime(m_profile, S::WorkdayBeginTime, time);
    m_settings.insert(S::WorkdayBeginTime.id, time);
    m_ctx.SetBusinessDayRule(GetBusinessDayRule());
}

int TDM_Sale::GetBillDateCalcMode() const { return GetNumber(S::BillDateCalcMode); }
void TDM_Sale::SetBillDateCalcMode(int mode) { SetNumber(S::BillDateCalcMode, mode); }

BusinessDayRule TDM_Sale::GetBusinessDayRule() const
{
    BusinessDayRule rule;
    rule.daySwitchTime = GetWorkdayBeginTime();
    rule.billDateCalcMode = GetBillDateCalcMode();
    return rule;
}

bool TDM_Sale::GetIsAutoCalcAddCode() const
{
    // Read from the store at each use and not from the cache. Only "1" switches it on; "T" or
    // "True", which ShopGainParams accepts for its flags, count as off here.
    return m_profile.GetValue(S::IsAutoCalcAddCode.id).trimmed() == QLatin1String("1");
}

int TDM_Sale::GetSaleBillFirstFocus() const { return ProfileSettings::ReadInt(m_profile, S::SaleBillFirstFocus); }
QString TDM_Sale::GetCashSMSContent() const { return m_profile.GetValue(S::AfterAccountSMS_SendContent.id); }

QString TDM_Sale::GetCardSMSContent() const
{
    // The card text lives in vhrValue1 of the very row whose ordinary value is the cash text,
    // hence the direct query.
    return m_db.scalar(QStringLiteral("select vhrValue1 from BasicData_SystemProfile where intID=?"),
                       {S::AfterAccountSMS_SendContent.id}, QString())
        .toString();
}

void TDM_Sale::SaveSMSContent(const QString &text)
{
    DbTransaction tx(m_db);
    const int id = S::AfterAccountSMS_SendContent.id;
    // exec answers the number of rows changed, so 0 means the row does not exist yet and has to be
    // inserted. The update touches vhrValue1 alone and leaves the cash text in the same row as it
    // was.
    if (m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue1=? where intID=?"), {text, id}) == 0)
        m_db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue1) "
                                 "values (?, ?, ?, ?)"),
                  {id, QString::fromLatin1(S::AfterAccountSMS_SendContent.category),
                   QString::fromLatin1(S::AfterAccountSMS_SendContent.key), text});
    tx.commit();
}

void TDM_Sale::SaveItemInputOptions(const ItemInputOptions &o)
{
    // One transaction holds the ten options of the dialog together, so that a failure part way
    // does not leave the store with a mixture of old and new ones.
    DbTransaction tx(m_db);
    SetFlag(S::IsAutoAppendItem, o.autoAppendItem);
    SetFlag(S::IsItemAmountAtTimeChange, o.amountAtTimeChange);
    SetFlag(S::IsItemGainEmployeeAtTimeSet, o.gainEmployeeAtTimeSet);
    SetNumber(S::DefaultItemInputMode, o.defaultInputMode);
    SetFlag(S::DefaultNewItemSameLastItem, o.newItemSameLastItem);
    SetFlag(S::IsItemPriceAtTimeChange, o.priceAtTimeChange);
    SetFlag(S::ItemDiscountAtTimeChange, o.discountAtTimeChange);
    SetFlag(S::ItemAfterDiscountMoneyAtTimeChange, o.afterDiscountMoneyAtTimeChange);
    SetFlag(S::IsItemNoteAtTimeChange, o.noteAtTimeChange);
    SetFlag(S::IsBarCodeEnterTail, o.barCodeEnterTail);
    tx.commit();
}

TDM_Sale::ItemInputOptions TDM_Sale::GetItemInputOptions() const
{
    ItemInputOptions o;
    o.autoAppendItem = GetFlag(S::IsAutoAppendItem);
    o.amountAtTimeChange = GetFlag(S::IsItemAmountAtTimeChange);
    o.gainEmployeeAtTimeSet = GetFlag(S::IsItemGainEmployeeAtTimeSet);
    o.defaultInputMode = GetNumber(S::DefaultItemInputMode);
    o.newItemSameLastItem = GetFlag(S::DefaultNewItemSameLastItem);
    o.priceAtTimeChange = GetFlag(S::IsItemPriceAtTimeChange);
    o.discountAtTimeChange = GetFlag(S::ItemDiscountAtTimeChange);
    o.afterDiscountMoneyAtTimeChange = GetFlag(S::ItemAfterDiscountMoneyAtTimeChange);
    o.noteAtTimeChange = GetFlag(S::IsItemNoteAtTimeChange);
    o.barCodeEnterTail = GetFlag(S::IsBarCodeEnterTail);
    return o;
}

// Goes to the profile store at each call and past m_settings, so LoadSettings has no effect on it.
bool TDM_Sale::GetFindBillByRotateCards() const { return m_profile.GetBool(929, false); }

void TDM_Sale::SetFindBillByRotateCards(bool on)
{
    m_profile.SetBool(929, QStringLiteral("System"), QStringLiteral("SaleBill_FindBillByRotateCardsEnabled"), on);
}

// ---- the bill on screen -------------------------------------------------------

QStringList TDM_Sale::BuyerTypeCaptions()
{
    return {QStringLiteral("1-散客女"), QStringLiteral("2-散客男"), QStringLiteral("3-会员"), QStringLiteral("4-无卡顾客")};
}

bool TDM_Sale::NewBill()
{
    // Closing and opening empties the table, so it holds one bill at a time. The appended row
    // takes its defaults from onNewRecord and is kept as stored at once, so BillRowChanged answers
    // false until something is edited. Nothing reaches the database here; intID stays null until
    // SaveBill inserts the bill.
    m_bill.close();
    m_bill.open();
    m_bill.append();
    m_bill.post();
    KeepBillRowAsStored();
    return true;
}

bool TDM_Sale::LoadBill(int billId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select * from Sale_Bill where intID=?"), {billId});
    // The former bill is cleared before the result is looked at, so after a false answer no bill
    // is on screen and CurrentBillID gives 0.
    m_bill.close();
    m_bill.open();
    if (!q.next())
        return false;
    // Loading is not an edit: the new-record defaults are not applied.
    auto defaults = std::move(m_bill.onNewRecord);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
    // before the append.
    m_bill.onNewRecord = nullptr;
    QVariantList values;
    const QSqlRecord record = q.record();
    for (const MemField &f : m_bill.fields()) {
        // Values are matched by column name and collected in the order of fields(), which is what
        // appendRecord goes by; the column order of the select does not matter.
        const QVariant v = q.value(record.indexOf(f.name));
        if (v.isNull())
            values.append(QVariant());
        else if (f.type == FieldType::DateTime)
            values.append(dateTimeOf(v));
        else
            values.append(v);
    }
    m_bill.appendRecord(values);
    m_bill.onNewRecord = std::move(defaults);
    m_editState = Saved;
    KeepBillRowAsStored();
    return true;
}

int TDM_Sale::CurrentBillID() const
{
    // 0 stands for no open row and equally for a new bill whose intID is still null, so a positive
    // answer means a bill that has an id.
    if (!m_bill.isActive() || m_bill.isEmpty())
        return 0;
    return m_bill.value(QStringLiteral("intID")).toInt();
}

void TDM_Sale::KeepBillRowAsStored()
{
    // Values are kept in the order of fields() because BillRowChanged walks both lists by index.
    // With no bill on screen the list stays empty.
    m_storedBill.clear();
    if (!m_bill.isActive() || m_bill.isEmpty())
        return;
    for (const MemField &f : m_bill.fields())
        m_storedBill.append(m_bill.value(f.name));
}

namespace {

// A value of the bill row compared with the one kept: an empty text is no
// value, numbers are compared as numbers (a REAL read back is the double
// written) and moments as moments.
bool sameBillValue(const QVariant &kept, const QVariant &now)
{
    const auto blank = [](const QVariant &v) { return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); };
    // Two blanks are equal, and a blank differs from any filled value, zero included: null against
    // 0 counts as a change.
    if (blank(kept) || blank(now))
        return blank(kept) && blank(now);
    const auto numeric = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // One numeric side is enough, as the same figure can come once as text and once as a number:
    // "12" equals 12. The tolerance absorbs rounding, so 0.1 + 0.2 equals 0.3.
    if (numeric(kept) || numeric(now))
        return qAbs(kept.toDouble() - now.toDouble()) < 1e-9;
    if (kept.typeId() == QMetaType::QDateTime || now.typeId() == QMetaType::QDateTime)
        return kept.toDateTime() == now.toDateTime();
    return kept.toString() == now.toString();
}

} // namespace

bool TDM_Sale::BillRowChanged() const
{
    if (!m_bill.isActive() || m_bill.isEmpty())
        return false;
    const QList<MemField> &fields = m_bill.fields();
    // A snapshot of another length does not belong to this row; it counts as a change, and the
    // loop below can then index both lists freely.
    if (m_storedBill.size() != fields.size())
        return true;
    for (int i = 0; i < fields.size(); ++i)
        if (!sameBillValue(m_storedBill.at(i), m_bill.value(fields.at(i).name)))
            return true;
    return false;
}

void TDM_Sale::writeBill(bool isNew)
{
    QStringList columns;
    QVariantList values;
    for (const MemField &f : m_bill.fields()) {
        // The id is left out of both statements' values: on insert the database assigns it, and on
        // update it is the key in the where clause.
        if (f.name == QLatin1String("intID"))
            continue;
        columns.append(f.name);
        const QVariant v = m_bill.value(f.name);
        values.append(v.typeId() == QMetaType::QDateTime ? QVariant(dateTimeText(v.toDateTime())) : v);
    }
    if (isNew) {
        const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        m_db.exec(QStringLiteral("insert into Sale_Bill (") + columns.join(QLatin1Char(',')) + QStringLiteral(") values (")
                      + marks + QLatin1Char(')'),
                  values);
        return;
    }
    // A saved bill keeps its number: stock rows and the server know it by it.
    const int codeAt = int(columns.indexOf(QStringLiteral("vhrBillCode")));
    columns.removeAt(codeAt);
    values.removeAt(codeAt);
    QStringList sets;
    for (const QString &c : columns)
        sets.append(c + QStringLiteral("=?"));
    // The marks are filled by position, so the id comes last, after the values of the set list.
    // For the same reason the bill number had to leave columns and values at the same index.
    values.append(CurrentBillID());
    m_db.exec(QStringLiteral("update Sale_Bill set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where intID=?"),
              values);
}

// Copies the input into the row, then settles the number, writes the bill and lets the caller save
// its lines, all in one transaction. False means only that no bill is on screen; a failed write is
// thrown on to the caller after the row has been put in order.
bool TDM_Sale::SaveBill(const SaveInput &input)
{
    if (!m_bill.isActive() || m_bill.isEmpty())
        return false;
    m_bill.edit();
    m_bill.setValue(QStringLiteral("intCardID"), input.cardId);
    m_bill.setValue(QStringLiteral("intCardTypeID"), input.cardTypeId);
    m_bill.setValue(QStringLiteral("intCardBandCate"), input.cardBandCate);
    // The filler and the creation time are stamped together and once; later saves by another user
    // leave them alone.
    if (m_bill.value(QStringLiteral("intFillManID")).toInt() == 0) {
        m_bill.setValue(QStringLiteral("intFillManID"), m_ctx.UserID());
        m_bill.setValue(QStringLiteral("vhrFillMan"), m_ctx.UserName());
        m_bill.setValue(QStringLiteral("dtmCreateTime"), m_ctx.Now());
    }
    // The stored commission coefficient is kept above 0 and up to 1: 0.9 stays, while 0, a missing
    // value and 1.2 become 1.
    const double rate = m_bill.value(QStringLiteral("decGainMoneyRote")).toDouble();
    if (rate <= 0 || rate > 1)
        m_bill.setValue(QStringLiteral("decGainMoneyRote"), 1.0);
    if (NewStyle) {
        m_bill.setValue(QStringLiteral("decSaleTotal"), input.saleTotal);
        m_bill.setValue(QStringLiteral("decDiscountTotal"), input.discountTotal);
    }
    // Has to be read before the insert, because afterwards intID is filled, yet the steps that
    // follow and the recovery below still need to know that the bill was new.
    const bool isNew = m_bill.value(QStringLiteral("intID")).isNull();
    const QVariant proposedCode = m_bill.value(QStringLiteral("vhrBillCode"));
    try {
        DbTransaction tx(m_db);
        if (isNew) {
            // The number shown when the bill was opened may have been taken by
            // another workstation since; the number is settled here, under
            // the write lock, so two bills never share it.
            const QString proposed = proposedCode.toString().trimmed();
            const bool taken = proposed.isEmpty()
                || m_db.scalar(QStringLiteral("select count(*) from Sale_Bill where vhrBillCode=?"), {proposed}).toInt() > 0;
            if (taken)
                m_bill.setValue(QStringLiteral("vhrBillCode"), NextBillCode());
        }
        writeBill(isNew);
        // The new id must be in the row before saveEntries runs, since the lines are saved under
        // CurrentBillID(). It is fetched straight after the bill's insert, before the lines add
        // rows that would replace the last insert id.
        if (isNew)
            m_bill.setValue(QStringLiteral("intID"), int(m_db.lastInsertId()));
        m_bill.post();
        if (input.saveEntries)
            input.saveEntries(CurrentBillID());
        tx.commit();
    } catch (...) {
        // Nothing was written: a new bill is new again, with the number it
        // was opened with.
        if (isNew) {
            // The exception can come before or after post(), so the row may already have left edit
            // mode.
            if (!m_bill.isEditing())
                m_bill.edit();
            m_bill.setValue(QStringLiteral("intID"), QVariant());
            m_bill.setValue(QStringLiteral("vhrBillCode"), proposedCode);
        }
        // What the cashier entered stays in the row after a failed save. As m_storedBill is not
        // renewed on this path, BillRowChanged goes on reporting those edits as unsaved.
        if (m_bill.isEditing())
            m_bill.post();
        throw;
    }
    m_editState = Saved;
    KeepBillRowAsStored();
    return true;
}

bool TDM_Sale::DeleteBill()
{
    const int id = CurrentBillID();
    if (id <= 0)
        return false;
    DbTransaction tx(m_db);
    // Children are released first so that none is left pointing at a bill that is gone. The
    // package items are found through the bill's lines, so they must be deleted before the
    // Sale_BillEntry rows.
    ReleaseUnionChildren(id);
    m_db.exec(QStringLiteral("delete from Sale_PackageInnerItems where intSaleEntryID in "
                             "(select intID from Sale_BillEntry where intBillID=?)"),
              {id});
    m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleBillID=?"), {id});
    m_db.exec(QStringLiteral("delete from Sale_BillEntry where intBillID=?"), {id});
    m_db.exec(QStringLiteral("delete from Sale_Bill where intID=?"), {id});
    tx.commit();
    // The row on screen goes only after the commit, so a delete that throws leaves the bill
    // displayed.
    m_bill.close();
    m_editState = Idle;
    return true;
}

void TDM_Sale::ReleaseUnionChildren(int billId)
{
    // The children remain as bills of their own, and without a parent markSettled accepts them
    // singly again. No transaction is opened here; DeleteBill calls this inside its own.
    m_db.exec(QStringLiteral("update Sale_Bill set intParentBillID=null where intParentBillID=?"), {billId});
}

bool TDM_Sale::ClearEntryEmployees(int lineId)
{
    if (lineId <= 0)
        return false;
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID=?"), {lineId});
    // The line keeps the employees' names as text beside the employee rows, so both are cleared
    // together or GetLineEmployeeNames would still show people who were removed. The answer tells
    // whether the line exists, not whether it had employees.
    const int updated = m_db.exec(QStringLiteral("update Sale_BillEntry set vhrEmployeeName='' where intID=?"), {lineId});
    tx.commit();
    return updated > 0;
}

// ---- state checks ---------------------------------------------------------------

bool TDM_Sale::IsBillAccounted(int billId)
{
    // A database error and an unknown bill both answer false, just as an open bill does. The
    // binding test is the condition inside markSettled's update.
    try {
        return m_db.scalar(QStringLiteral("select ifnull(intIsAccount,0) from Sale_Bill where intID=?"), {billId}, 0).toInt()
            != 0;
    } catch (const DbError &) {
        return false;
    }
}

// A database error reaches the caller here, unlike in IsBillAccounted; a bill that does not exist
// answers false.
bool TDM_Sale::IsBillBackOut(int billId)
{
    return m_db.scalar(QStringLiteral("select ifnull(intBackOut,0) from Sale_Bill where intID=?"), {billId}, 0).toInt() != 0;
}

bool TDM_Sale::IsBillAudited(int billId)
{
    return m_db.scalar(QStringLiteral("select ifnull(intTrialer,0) from Sale_Bill where intID=?"), {billId}, 0).toInt() != 0;
}

int TDM_Sale::GetParentBill(int billId, QString &parentCode)
{
    parentCode.clear();
    if (billId <= 0)
        return 0;
    // The left join keeps the child's row even if the parent's row is missing: the parent id is
    // still answered and the code comes out empty.
    QSqlQuery q = m_db.query(QStringLiteral("select b.intParentBillID, p.vhrBillCode from Sale_Bill b "
                                            "left join Sale_Bill p on p.intID=b.intParentBillID where b.intID=?"),
                             {billId});
    if (!q.next() || q.value(0).toInt() <= 0)
        return 0;
    parentCode = q.value(1).toString();
    return q.value(0).toInt();
}

QString TDM_Sale::GetBillGUID(int billId)
{
    return m_db.scalar(QStringLiteral("select uGUID from Sale_Bill where intID=?"), {billId}, QString()).toString();
}

int TDM_Sale::FindBillByCode(const QString &billCode)
{
    return m_db.scalar(QStringLiteral("select intID from Sale_Bill where vhrBillCode=?"), {billCode}, 0).toInt();
}

// ---- settle, upload, void ------------------------------------------------------------

bool TDM_Sale::markSettled(int billId)
{
    // False covers an unknown bill, one already settled and one merged into a parent; the caller
    // cannot tell them apart from the answer.
    const int userId = m_ctx.UserID();
    const QString userName = m_ctx.UserName();
    const QString now = dateTimeText(m_ctx.Now());
    const QVariantList values{userId, userName, now, billId};
    // The claim and the check are one statement: of two workstations
    // settling the same bill at once, only one finds it unsettled, and a
    // bill merged into another meanwhile is never settled on its own.
    return m_db.exec(QStringLiteral("update Sale_Bill set intIsAccount=1, intAccountManID=?, vhrAccountMan=?, "
                                    "dtmAccountTime=? where intID=? and ifnull(intIsAccount,0)=0 "
                                    "and ifnull(intParentBillID,0)=0"),
                     values)
        > 0;
}

void TDM_Sale::ShowBillSettled(int billId)
{
    // Does nothing unless the settled bill is the one on screen. SaveBill writes back every column
    // but the id and, for a stored bill, the number, so a row still showing intIsAccount 0 would
    // reopen the settled bill at the next save.
    if (billId <= 0 || CurrentBillID() != billId)
        return;
    QSqlQuery q = m_db.query(QStringLiteral("select intIsAccount, dtmAccountTime, intAccountManID, vhrAccountMan"
                                            " from Sale_Bill where intID=?"),
                             {billId});
    if (!q.next())
        return;
    m_bill.edit();
    m_bill.setValue(QStringLiteral("intIsAccount"), q.value(0).toInt());
    m_bill.setValue(QStringLiteral("dtmAccountTime"), dateTimeOf(q.value(1)));
    m_bill.setValue(QStringLiteral("intAccountManID"), q.value(2).toInt());
    m_bill.setValue(QStringLiteral("vhrAccountMan"), q.value(3).toString());
    m_bill.post();
    // What is shown now is what is stored.
    KeepBillRowAsStored();
}

bool TDM_Sale::AccountBill(int billId)
{
    // The merged children are paid with the parent: they are settled in the
    // same transaction, so a failure leaves neither the parent nor any child
    // settled.
    try {
        DbTransaction tx(m_db);
        // The parent is claimed first, and only the workstation that wins the claim goes on to the
        // children.
        if (!markSettled(billId)) {
            tx.rollback();
            return false;
        }
        const int userId = m_ctx.UserID();
        const QString userName = m_ctx.UserName();
        const QString now = dateTimeText(m_ctx.Now());
        QList<int> ids;
        for (const QSqlRecord &child :
             m_db.records(QStringLiteral("select intID from Sale_Bill where intParentBillID=? order by intID"), {billId}))
            ids.append(child.value(0).toInt());
        // The children cannot go through markSettled, whose condition refuses a bill that has a
        // parent. They get the same user as the parent.
        for (int child : ids)
            m_db.exec(QStringLiteral("update Sale_Bill set intIsAccount=1, intAccountManID=?, vhrAccountMan=?, "
                                     "dtmAccountTime=? where intID=?"),
                      {userId, userName, now, child});
        tx.commit();
        return true;
    } catch (const DbError &) {
        // A database failure gives the same answer as a lost claim, and the transaction was never
        // committed. Exceptions of other types pass through.
        return false;
    }
}

void TDM_Sale::queueDayRecalc(const QDate &date)
{
    if (!date.isValid())
        return;
    // Task numbers lie one above the group numbers: group 1 is queued as task 2 and group 6 as
    // task 7, from midnight of the day to the next midnight. The second argument, where
    // QueueBillRecalc passes a card id, is 0.
    for (int group : kDayGroups)
        m_ctx.AddBackCalcTask(group + 1, 0, QDateTime(date, QTime(0, 0)), QDateTime(date.addDays(1), QTime(0, 0)));
}

void TDM_Sale::QueueBillUpload(int billId, int uploadMode, const QDate &fillDate)
{
    const int shopId = m_ctx.ShopID();
    {
        // The block limits the lock to the three upload calls; the guard is gone before the day
        // recalculation is queued.
        DbLockGuard guard(m_lock, QStringLiteral("准备账单数据上传"));
        m_upload.QueueSaleBill(shopId, billId, uploadMode);
        m_upload.QueuePayItemTimeDetails(billId);
        m_upload.QueuePackageInnerItems(shopId, billId);
    }
    queueDayRecalc(fillDate);
}

bool TDM_Sale::AccountUnionBills(int billId)
{
    // AccountBill has already marked the children settled, so what remains is to queue the upload
    // and the day recalculation for them, each by its own fill date. The list is complete before
    // the first upload is queued.
    QList<QPair<int, QDate>> children;
    for (const QSqlRecord &q :
         m_db.records(QStringLiteral("select intID, dtmFillDate from Sale_Bill where intParentBillID=? order by intID"), {billId}))
        children.append({q.value(0).toInt(), dateTimeOf(q.value(1)).date()});
    for (const auto &[child, fillDate] : children)
        QueueBillUpload(child, 1, fillDate);
    return true;
}

bool TDM_Sale::BackOutBill(int billId, int uploadMode)
{
    QString code;
    QDate fillDate;
    bool settled = false;
    try {
        QSqlQuery q = m_db.query(QStringLiteral("select vhrBillCode, dtmFillDate, ifnull(intIsAccount,0) from Sale_Bill "
                                                "where intID=?"),
                                 {billId});
        if (!q.next())
            return false;
        // These are taken before anything is voided: the number finds the stock rows, the fill
        // date gives the day to recalculate, and the settled state decides about the upload.
        code = q.value(0).toString();
        fillDate = dateTimeOf(q.value(1)).date();
        settled = q.value(2).toInt() == 1;
    } catch (const DbError &) {
        return false;
    }
    // Stock is revoked before the bill is touched. If that is refused, the exception leaves the
    // bill unvoided, so it is not marked void while its goods are still booked out.
    if (!m_stock.RevokeBillsByOPKey(code))
        throw Exception(QStringLiteral("产品作废失败！"));
    try {
        DbTransaction tx(m_db);
        m_db.exec(QStringLiteral("update Sale_Bill set intBackOut=1, vhrBackOutMan=? where intID=?"),
                  {m_ctx.UserName(), billId});
        // Written in the same transaction as the void mark, so neither stands without the other.
        m_dao.AddBillRevokeRecord(1, billId);
        tx.commit();
    } catch (const DbError &) {
        return false;
    }
    queueDayRecalc(fillDate);
    QueueBillRecalc(billId, 2);
    // Only a bill that was settled is queued for the server again; voiding an open one ends with
    // the recalculation tasks.
    if (settled)
        m_upload.RequeueSaleBill(m_ctx.ShopID(), billId, uploadMode);
    return true;
}

void TDM_Sale::BackOutUnionChildren(int billId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID from Sale_Bill where intParentBillID=? order by intID"), {billId});
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    // Replacing the query closes the cursor before BackOutBill starts to write, because an
    // unfinished read can hold its lock in SQLite. Other methods here release their queries in the
    // same way.
    q = QSqlQuery();
    for (int child : ids)
        BackOutBill(child, 1);
}

void TDM_Sale::QueueBillRecalc(int billId, int mode)
{
    // An attached queue takes over the whole job; the single tasks below are built only when there
    // is none.
    if (m_backCalc) {
        m_backCalc->QueueBillRecalc(billId, mode);
        return;
    }
    QSqlQuery q = m_db.query(QStringLiteral("select dtmFillDate from Sale_Bill where intID=?"), {billId});
    if (!q.next())
        return;
    const QDate day = dateTimeOf(q.value(0)).date();
    q = QSqlQuery();
    if (!day.isValid())
        return;
    const QDateTime start(day, QTime(0, 0));
    const QDateTime end(day.addDays(1), QTime(0, 0));
    // The tasks cover the calendar day of the stored fill date, from midnight to midnight,
    // whatever the shop's switch time. A bill without a readable date has queued nothing by this
    // point.
    m_ctx.AddBackCalcTask(11, 0, start, end);
    const bool served = m_db.scalar(QStringLiteral("select count(*) from Sale_EntryEmployee where intSaleBillID=?"), {billId})
                            .toInt()
        > 0;
    // Tasks 1 and 12 are queued for bills with employee rows. Mode 3 queues them even if the bill
    // has no such row now.
    if (served || mode == 3) {
        m_ctx.AddBackCalcTask(1, 0, start, end);
        m_ctx.AddBackCalcTask(12, 0, start, end);
    }
    // The card comes from the bill's payment rows and not from its header, and task 10 is the one
    // here that carries an id.
    const int cardId = GetBillCardID(billId);
    if (cardId > 0)
        m_ctx.AddBackCalcTask(10, cardId, start, end);
}

// ---- card password stamp --------------------------------------------------------------

bool TDM_Sale::IsCardPwdChecked(int cardId)
{
    if (!m_bill.isActive() || m_bill.isEmpty())
        return false;
    // The check holds for the card it was made with; another card on the same bill has to be
    // checked again.
    if (m_bill.value(QStringLiteral("intCardID")).toInt() != cardId)
        return false;
    const QVariant stamp = m_bill.value(QStringLiteral("dtmBandCardCheckPwd"));
    if (!stamp.isValid() || stamp.isNull())
        return false;
    // The stamp lasts less than one day: at exactly one day after the check it no longer counts.
    return m_ctx.Now() < dateTimeOf(stamp).addDays(1);
}

void TDM_Sale::StampCardPwdCheck(int cardId)
{
    // Leaves the table in the mode it was found in. If the caller is already editing, a post here
    // would end that edit too early. ClearCardPwdCheck follows the same rule.
    const bool started = !m_bill.isEditing();
    if (started)
        m_bill.edit();
    m_bill.setValue(QStringLiteral("intCardID"), cardId);
    m_bill.setValue(QStringLiteral("dtmBandCardCheckPwd"), m_ctx.Now());
    if (started)
        m_bill.post();
}

void TDM_Sale::ClearCardPwdCheck()
{
    if (!m_bill.isActive() || m_bill.isEmpty() || m_bill.isNull(QStringLiteral("dtmBandCardCheckPwd")))
        return;
    const bool started = !m_bill.isEditing();
    if (started)
        m_bill.edit();
    m_bill.setValue(QStringLiteral("dtmBandCardCheckPwd"), QVariant());
    if (started)
        m_bill.post();
}

// ---- numbering ---------------------------------------------------------------------------

QString TDM_Sale::GetMaxBillCodeSQL()
{
    // Answers the text of a query, which NextBillCode hands to MakeNewCode. The starting number in
    // Sale_BillAccount counts only while Sale_Bill has no row at all; from the first bill on, the
    // stored numbers lead.
    const bool empty = m_db.scalar(QStringLiteral("select exists(select 1 from Sale_Bill)")).toInt() == 0;
    if (empty) {
        const QString base = m_db.scalar(QStringLiteral("select max(vhrBeginBillCode) from Sale_BillAccount"), {}, QString())
                                 .toString()
                                 .trimmed();
        if (!base.isEmpty())
            return QStringLiteral("select max(vhrBeginBillCode) as sMaxCode from Sale_BillAccount");
    }
    // On text, max() compares character by character, so the sequence relies on numbers of equal
    // width: "000010" comes after "000009", but "10" would come before "9".
    return QStringLiteral("select max(vhrBillCode) as sMaxCode from Sale_Bill");
}

QString TDM_Sale::NextBillCode()
{
    // An empty answer or "-1" is taken as no number to follow, and counting starts at 000001. The
    // query looks at stored bills, so within the transaction of SaveBill or RenumberBills each
    // call takes account of the numbers already written there.
    QString code = m_ctx.MakeNewCode(GetMaxBillCodeSQL(), kBillCodeKind);
    if (code.isEmpty() || code == QLatin1String("-1"))
        code = QStringLiteral("000001");
    return code;
}

QString TDM_Sale::NextAddCode(const QDate &billDate, QString *firstOfDay)
{
    if (firstOfDay)
        firstOfDay->clear();
    try {
        // The number to continue from is sought in widening steps: the newest bill, today's
        // highest, the highest of the latest day with bills, then the highest of all. An empty
        // text is not null, so the first step can find a bill without a number, and the later
        // steps then take over.
        QString latest = m_db.scalar(QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode is not null "
                                                    "order by intID desc limit 1"),
                                     {}, QString())
                             .toString();
        bool restart = false;
        if (latest.isEmpty()) {
            const QString today = m_ctx.Now().date().toString(QStringLiteral("yyyy-MM-dd"));
            latest = m_db.scalar(QStringLiteral("select max(vhrAddCode) from Sale_Bill where date(dtmCreateTime)=?"), {today},
                                 QString())
                         .toString();
        }
        if (latest.isEmpty()) {
            // Set when neither the newest bill nor today's bills gave a number; the notice in
            // firstOfDay is written only in that case.
            restart = true;
            latest = m_db.scalar(QStringLiteral("select max(vhrAddCode) from Sale_Bill where date(dtmCreateTime)="
                                                "(select max(date(dtmCreateTime)) from Sale_Bill)"),
                                 {}, QString())
                         .toString();
            if (latest.isEmpty())
                latest = m_db.scalar(QStringLiteral("select max(vhrAddCode) from Sale_Bill"), {}, QString()).toString();
        }
        QString code;
        if (latest.isEmpty()) {
            // With no earlier number anywhere, the day in eight digits is followed by 0001, which
            // makes a number of twelve digits.
            code = billDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
        } else {
            bool ok = false;
            const qint64 number = latest.trimmed().toLongLong(&ok);
            // A number with letters, or one too long for 64 bits, cannot be counted on, so nothing
            // is proposed.
            if (!ok)
                return QString();
            // The whole text is counted as one number, so leading zeros are not kept: "0012" is
            // followed by "13".
            code = QString::number(number + 1);
        }
        if (restart && firstOfDay)
            *firstOfDay = billDate.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("的第一个附加号是：") + code
                + QStringLiteral("，你可根据实际情况更改此号");
        return code;
    } catch (const Exception &) {
        // A failure counts as no proposal, so opening a bill does not stop over an optional
        // number.
        return QString();
    }
}

bool TDM_Sale::IsAddCodeFree(int billId, const QString &code)
{
    // The number is optional, so an empty one is free for any bill. Voided bills give theirs back,
    // and the bill itself is left out of the count, so saving it again with the same number is no
    // clash.
    if (code.trimmed().isEmpty())
        return true;
    return m_db.scalar(QStringLiteral("select count(*) from Sale_Bill where vhrAddCode=? and ifnull(intBackOut,0)=0 "
                                      "and intID<>?"),
                       {code, billId})
               .toInt()
        == 0;
}

void TDM_Sale::ValidateAddCode(int billId, const QString &code)
{
    // The setting is tested first, so shops that allow repeated numbers skip the query and nothing
    // is thrown.
    if (GetFlag(S::IsValidateAddCodeExist) && !IsAddCodeFree(billId, code))
        throw Exception(QStringLiteral("附加号无效,附加号重复了!"));
}

bool TDM_Sale::CheckBillDate(QString &message, const QDate &date)
{
    message.clear();
    if (!GetFlag(S::SaleBillDateIsReadOnly))
        return true;
    const QVariant last = m_db.scalar(QStringLiteral("select dtmFillDate from Sale_Bill order by intID desc limit 1"));
    if (last.isNull())
        return true;
    const QDate lastDate = dateTimeOf(last).date();
    // Compared with the bill entered last, by id, which need not be the one with the latest date.
    // The same day is allowed, and an unreadable stored date blocks nothing.
    if (lastDate.isValid() && lastDate > date) {
        message = QStringLiteral("当前单据日期 【%1】，不能小于最后一笔单据的日期").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
        return false;
    }
    return true;
}

void TDM_Sale::RenumberBills()
{
    // The right decides, as in the cashier's menu, whoever the user is.
    if (!m_ctx.HasRight(kRenumberRight))
        throw Exception(QStringLiteral("没有操作权限"));
    DbTransaction tx(m_db);
    // The numbering rule is put back before any new number is made; when there is no row to
    // update, the insert below creates it with the same values.
    m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue='无', vhrValue1='1', vhrExplanation='6' "
                             "where intID=?"),
              {kBillCodeRuleId});
    if (m_db.scalar(QStringLiteral("select count(*) from BasicData_SystemProfile where intID=?"), {kBillCodeRuleId}).toInt()
        == 0)
        m_db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, vhrValue1, "
                                 "vhrExplanation) values (?, 'USERSET', ?, '无', '1', '6')"),
                  {kBillCodeRuleId, kBillCodeKind});
    // Settled, voided and listed bills are known by their numbers to stock
    // rows and to the server; only open bills are numbered again.
    const QString open = QStringLiteral("ifnull(intIsAccount,0)=0 and ifnull(intBackOut,0)=0 and intID not in "
                                        "(select intDataID from UpLoadData where vhrDataName='Sale_Bill')");
    QSqlQuery q = m_db.query(QStringLiteral("select intID from Sale_Bill where ") + open + QStringLiteral(" order by intID"));
    // The ids are gathered in id order before the numbers are cleared, so older bills receive
    // their new numbers first.
    QList<int> ids;
    while (q.next())
        ids.append(q.value(0).toInt());
    q = QSqlQuery();
    // Clearing all open numbers first leaves max() with the bills that keep theirs. With 000005 on
    // a settled bill and 000008 and 000012 on open ones, counting goes on from 000005 and not from
    // 000012. The transaction keeps a failure from leaving bills without a number.
    m_db.exec(QStringLiteral("update Sale_Bill set vhrBillCode=null where ") + open);
    for (int id : ids)
        m_db.exec(QStringLiteral("update Sale_Bill set vhrBillCode=? where intID=?"), {NextBillCode(), id});
    tx.commit();
}

void TDM_Sale::SetBillNumberingBase(DbConnection &db, const QString &billCode, const QString &addCode,
                                    const QDateTime &time)
{
    DbTransaction tx(db);
    // The former base is removed so that one row remains. GetMaxBillCodeSQL takes the maximum over
    // the table, and an old higher number would otherwise win over a new lower one.
    db.exec(QStringLiteral("delete from Sale_BillAccount"));
    db.exec(QStringLiteral("insert into Sale_BillAccount (vhrBeginBillCode, vhrBeginAddCode, dtmBeginTime) values (?, ?, ?)"),
              {billCode, addCode, dateTimeText(time)});
    tx.commit();
}

bool TDM_Sale::GetBillNumberingBase(QString &billCode, QString &addCode, QDateTime &time)
{
    QSqlQuery q = m_db.query(QStringLiteral("select vhrBeginBillCode, vhrBeginAddCode, dtmBeginTime from Sale_BillAccount "
                                            "order by intID desc limit 1"));
    // When no base has been set, the three output arguments are left as the caller passed them.
    if (!q.next())
        return false;
    billCode = q.value(0).toString();
    addCode = q.value(1).toString();
    time = dateTimeOf(q.value(2));
    return true;
}

QString TDM_Sale::GetLastAddCode()
{
    // "vhrAddCode<>''" leaves out NULL as ifnull() did, and unlike it lets the
    // index of bills with an additional number serve the walk.
    return m_db.scalar(QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode<>'' "
                                      "order by intID desc limit 1"),
                       {}, QString())
        .toString();
}

// ---- helpers -------------------------------------------------------------------------------

void TDM_Sale::GetBusinessDayRange(QDateTime &start, QDateTime &end, const QDate &date) const
{
    // With a switch time of 06:00 the range runs from 06:00 on the given date to 05:59:59 the next
    // morning; the end is the last second that still belongs to the day.
    start = QDateTime(date, GetWorkdayBeginTime());
    end = start.addDays(1).addSecs(-1);
}

bool TDM_Sale::GetEntriesDiscountTotal(bool withChildren, int billId, double &total)
{
    QString sql = QStringLiteral("select count(*), sum(decDiscountTotal) from Sale_BillEntry where intBillID=?");
    QVariantList values{billId};
    if (withChildren) {
        sql += QStringLiteral(" or intBillID in (select intID from Sale_Bill where intParentBillID=?)");
        values.append(billId);
    }
    QSqlQuery q = m_db.query(sql, values);
    // The count tells a bill without lines from one whose discounted totals add up to 0, as sum()
    // over no rows is null. For a bill without lines, total is left untouched.
    if (!q.next() || q.value(0).toInt() == 0)
        return false;
    total = q.value(1).toDouble();
    return true;
}

int TDM_Sale::GetBillCardID(int billId)
{
    // When no payment row of type 1 matches, max() gives null and the answer is 0, meaning no
    // card. If several cards paid, the one with the highest id is answered.
    return m_db.scalar(QStringLiteral("select max(intCardID) from Sale_BillPayDetails where intBillID=? and intType=1"),
                       {billId}, 0)
        .toInt();
}

int TDM_Sale::FirstBill() { return m_navigator.GetFirstKey(); }
int TDM_Sale::PriorBill(int billId) { return m_navigator.GetPriorKey(billId); }
int TDM_Sale::NextBill(int billId) { return m_navigator.GetNextKey(billId); }
int TDM_Sale::LastBill() { return m_navigator.GetLastKey(); }

// ---- line commission -----------------------------------------------------------------------

SaleLineGains::Params TDM_Sale::ShopGainParams()
{
    namespace E = EmployeeSettings;
    SaleLineGains::Params p;
    // The five rows in one statement, prepared once: the hook runs for every
    // line entered.
    QHash<int, QString> rows;
    {
        DaoStatement &q = m_dao.Statement(QStringLiteral("select intID, vhrValue from BasicData_SystemProfile where intID in "
                                                         "(@nKind, @nCostBase, @nGainBase, @nBeforeCost, @nOrgRate)"));
        q.setParam(QStringLiteral("@nKind"), E::CalcItemGainType.id);
        q.setParam(QStringLiteral("@nCostBase"), E::CostBaseMoneyMode.id);
        q.setParam(QStringLiteral("@nGainBase"), E::GainBaseMoneyMode.id);
        q.setParam(QStringLiteral("@nBeforeCost"), kBeforeCostGainInCost);
        q.setParam(QStringLiteral("@nOrgRate"), kUseItemOperateOrgRate);
        DaoCursor c = q.open();
        while (c.next())
            rows.insert(c.value(0).toInt(), c.value(1).toString());
    }
    // A missing row or one that is no number falls back to the setting's default text; value
    // starts at 0 in case that cannot be read either.
    auto number = [&rows](const ProfileSetting &s) {
        int value = 0;
        if (!TDM_Model_BasicData_SystemProfile::ParseInt(rows.value(s.id), &value))
            TDM_Model_BasicData_SystemProfile::ParseInt(QString::fromLatin1(s.defaultText), &value);
        return value;
    };
    // A missing row counts as off, and only these three spellings, untrimmed, count as on.
    auto flag = [&rows](int id) {
        const QString v = rows.value(id);
        return v == QLatin1String("1") || v == QLatin1String("T") || v == QLatin1String("True");
    };
    const QString kind = rows.value(E::CalcItemGainType.id).trimmed();
    const QString kindText = kind.isEmpty() ? QStringLiteral("0") : kind;
    // The calculation numbers its kinds one higher than the store does: stored 0 or blank gives 1,
    // stored 1 gives 2, and any other text gives 0.
    p.kind = kindText == QLatin1String("0") ? 1 : kindText == QLatin1String("1") ? 2 : 0;
    p.factorMode = GetFlag(S::BeforeCostCalcGainFactor) ? 2 : 1;
    p.costBase = number(E::CostBaseMoneyMode);
    p.gainBase = number(E::GainBaseMoneyMode);
    p.fixNotMultiAmount = false;
    p.fixBeforeCost = GetFlag(S::FixGainInBeforeCost);
    p.useOperateRate = flag(kUseItemOperateOrgRate);
    p.beforeCostGainInCost = flag(kBeforeCostGainInCost);
    return p;
}

SaleLineGains::TurnoverParams TDM_Sale::ShopTurnoverParams()
{
    SaleLineGains::TurnoverParams params;
    // Both base modes come from the profile store at every call, so a change made in the employee
    // settings applies without LoadSettings; only the item cost switch goes through the cache.
    params.turnoverBase = ProfileSettings::ReadInt(m_profile, EmployeeSettings::TurnoverBaseMoneyMode);
    params.itemCostCounts = GetFlag(S::IsItemCostCalcTurnover);
    params.costBase = ProfileSettings::ReadInt(m_profile, EmployeeSettings::CostBaseMoneyMode);
    return params;
}

std::vector<SaleLineGains::Gain> TDM_Sale::CalcLineGains(int modeId, const SaleLineGains::Line &line,
                                                         const std::vector<SaleLineGains::Employee> &employees)
{
    return m_commission.LineGains(modeId, line, employees);
}

std::vector<double> TDM_Sale::CalcTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                                 const std::vector<SaleLineGains::TurnoverEmployee> &employees)
{
    return m_commission.LineTurnoverShares(modeId, line, employees);
}

// ---- the old-style cashier's line employees --------------------------------------------

int TDM_Sale::InsertEntryEmployee(int billId, int lineId, int employeeId, const QString &code, const QString &name)
{
    // The row starts with gain type 0 and no money; CalcEntryGainOld fills in the figures later.
    m_db.exec(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, vhrEmployeeCode, "
                             "vhrEmployeeName, intGainType, decGainValue, decGainMoney, bitIsAssigner) "
                             "values (?, ?, ?, ?, ?, 0, 0, 0, 0)"),
              {billId, lineId, employeeId, code, name});
    return int(m_db.lastInsertId());
}

void TDM_Sale::SyncEntryEmployees(int billId, int lineId, const QString &codes)
{
    if (codes.trimmed().isEmpty()) {
        ClearEntryEmployees(lineId);
        return;
    }
    DbTransaction tx(m_db);
    QList<int> kept;
    // Dot and semicolon both separate codes, so "A1.A2;A3" names three employees; empty parts are
    // skipped below.
    const QStringList parts = QString(codes).replace(QLatin1Char('.'), QLatin1Char(';')).split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QString code = part.trimmed();
        if (code.isEmpty())
            continue;
        // min() picks one row when the employee stands on the line more than once, and the surplus
        // rows then fall to the delete below. A code typed twice finds the row that its first
        // mention has just added.
        QSqlQuery q = m_db.query(QStringLiteral("select e.intID, e.vhrCode, e.vhrName, ifnull(e.bitIsDel,0), "
                                                "(select min(s.intID) from Sale_EntryEmployee s where s.intSaleEntryID=? "
                                                "and s.intEmployeeID=e.intID) from Employee e where e.vhrCode=?"),
                                 {lineId, code});
        if (!q.next())
            continue;
        const int employeeId = q.value(0).toInt();
        const QString employeeCode = q.value(1).toString();
        const QString name = q.value(2).toString();
        const bool deleted = q.value(3).toInt() != 0;
        const QVariant existing = q.value(4);
        q = QSqlQuery();
        // An employee already on the line keeps the row with its figures, even one deleted from
        // the staff since. A deleted employee is not added anew.
        if (!existing.isNull())
            kept.append(existing.toInt());
        else if (!deleted)
            kept.append(InsertEntryEmployee(billId, lineId, employeeId, employeeCode, name));
    }
    // If none of the codes led to a row, nothing is deleted, so a mistyped list does not strip the
    // line of its employees. Only a blank list clears them, at the top.
    if (!kept.isEmpty()) {
        QStringList marks;
        QVariantList values{lineId};
        for (int id : kept) {
            marks.append(QStringLiteral("?"));
            values.append(id);
        }
        m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID=? and intID not in (")
                      + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                  values);
    }
    tx.commit();
}

QString TDM_Sale::CalcEntryGainOld(int lineId)
{
    // The left joins keep the line readable when its bill or item is missing; p.intID is fetched
    // to tell a missing item from one whose figures are all zero.
    QSqlQuery q = m_db.query(QStringLiteral("select e.intItemID, ifnull(e.decDiscountTotal,0), ifnull(e.decAmount,0), "
                                            "b.intBuyerType, ifnull(b.intCardTypeID,0), ifnull(b.decGainMoneyRote,0), "
                                            "ifnull(p.decCost,0), ifnull(p.bitCostPercent,0), ifnull(p.decGainRate,0), p.intID "
                                            "from Sale_BillEntry e left join Sale_Bill b on b.intID=e.intBillID "
                                            "left join ProductItem p on p.intID=e.intItemID where e.intID=?"),
                             {lineId});
    if (!q.next())
        return QString();
    const int itemId = q.value(0).toInt();
    const double discountTotal = q.value(1).toDouble();
    const double amount = q.value(2).toDouble();
    // Buyer type 3, the member, looks up rules of kind 2; every other type, a missing one
    // included, uses kind 1.
    const int billKind = q.value(3).toInt() == 3 ? 2 : 1;
    const int cardTypeId = q.value(4).toInt();
    const double coefficient = q.value(5).toDouble();
    const double itemCost = q.value(6).toDouble();
    const bool costPercent = q.value(7).toInt() != 0;
    const double itemGainRate = q.value(8).toDouble();
    const bool hasItem = !q.value(9).isNull();
    q = QSqlQuery();

    struct Row
    {
        int id;
        QString name;
        double storedMoney;
        double rate = 0;
        double value = 0;
        int kind = 0;
        double money = 0;
    };
    QList<Row> rows;
    QSqlQuery r = m_db.query(QStringLiteral("select intID, intEmployeeID, max(ifnull(intItemOperate,0),0), "
                                            "max(ifnull(intItemOperate2,0),0), ifnull(bitIsAssigner,0), "
                                            "ifnull(decGainMoney,0), vhrEmployeeName from Sale_EntryEmployee "
                                            "where intSaleEntryID=? order by intID"),
                             {lineId});
    // The rows are copied out first, so the cursor is closed before the rule look-ups and updates
    // that follow.
    QList<QList<QVariant>> raw;
    while (r.next())
        raw.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6)});
    r = QSqlQuery();
    QStringList names;
    for (const QList<QVariant> &v : raw) {
        const QString name = v[6].toString().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    // The names are collected before this exit, so a line without a known item still answers them
    // while its stored figures stay untouched.
    if (!hasItem || itemId <= 0)
        return names.join(QLatin1Char(';'));

    const bool useDefault = m_profile.GetBool(kHasDefaultSetting, false);
    const bool distGain = m_profile.GetBool(kDistMember, false);
    const bool distCost = m_profile.GetBool(kDistCostMember, false);
    for (const QList<QVariant> &v : raw) {
        double gr = 0, gv = 0, grA = 0, gvA = 0, cr = 0, cv = 0;
        m_dao.GetItemGainSettings(v[1].toInt(), itemId, v[2].toInt(), v[3].toInt(), billKind, cardTypeId, true, useDefault,
                                  distGain, distCost, gr, gv, grA, gvA, cr, cv);
        // A rule that gives only one kind of customer a figure gives it to both.
        if (gr == 0)
            gr = grA;
        else if (grA == 0)
            grA = gr;
        if (gv == 0)
            gv = gvA;
        else if (gvA == 0)
            gvA = gv;
        Row row{v[0].toInt(), v[6].toString(), v[5].toDouble()};
        const bool designated = v[4].toInt() != 0;
        // The figures with the suffix A apply where bitIsAssigner is set on the employee's row,
        // the plain ones elsewhere.
        row.rate = designated ? grA : gr;
        row.value = designated ? gvA : gv;
        rows.append(row);
    }

    // decCost is either a percentage of the line's total or a sum for one unit. With a total of
    // 300 and 2 units, a decCost of 10 costs 30 as a percentage and 20 as a sum.
    const double cost = costPercent ? itemCost * discountTotal / 100 : itemCost * amount;
    const double net = discountTotal - cost;
    const bool byItemRate = ProfileSettings::ReadText(m_profile, EmployeeSettings::CalcItemGainType).trimmed()
        == QLatin1String("1");
    DbTransaction tx(m_db);
    if (byItemRate) {
        const double c = coefficient > 0 ? coefficient : 1;
        // The employees share one pool. A net of 100 at an item rate of 10 gives a pool of 10; a
        // fixed value of 1 for each of 2 units takes 2, and rates of 3 and 1 divide the remaining
        // 8 into 6 and 2. The coefficient then scales percentage shares and fixed sums alike.
        double pool = net * itemGainRate / 100;
        double rateSum = 0;
        for (Row &row : rows) {
            if (row.rate > 0) {
                row.kind = kGainPercent;
                rateSum += row.rate;
            } else {
                row.kind = kGainFixed;
                // Fixed sums leave the pool before it is divided, so this pass must finish over
                // all rows before the first percentage share is worked out.
                pool -= row.value * amount;
            }
        }
        for (Row &row : rows) {
            if (row.kind == kGainPercent)
                row.money = rateSum == 0 ? 0 : c * pool * row.rate / rateSum;
            else
                row.money = row.value * amount * c;
            m_db.exec(QStringLiteral("update Sale_EntryEmployee set intGainType=?, decGainValue=?, decGainMoney=? where intID=?"),
                      {row.kind, row.kind == kGainPercent ? row.rate : row.value, row.money, row.id});
        }
    } else {
        for (Row &row : rows) {
            // Without the pool each employee is figured alone: a rate of 5 on a net of 100 gives
            // 5. If a rule has both a rate and a fixed value, the rate wins.
            if (row.rate > 0) {
                row.kind = kGainPercent;
                row.money = net * row.rate / 100;
            } else {
                row.kind = kGainFixed;
                row.money = amount * row.value;
            }
            if (coefficient > 0)
                row.money *= coefficient;
            // A row whose money has not moved is left as stored, its gain type and value included.
            if (qAbs(row.money - row.storedMoney) > 1e-9)
                m_db.exec(QStringLiteral("update Sale_EntryEmployee set intGainType=?, decGainValue=?, decGainMoney=? "
                                         "where intID=?"),
                          {row.kind, row.kind == kGainPercent ? row.rate : row.value, row.money, row.id});
        }
    }
    tx.commit();
    return names.join(QLatin1Char(';'));
}

// ---- what the cashier's windows read and keep -----------------------------------

std::unique_ptr<SaleEntryLines> TDM_Sale::MakeEntryLines(const SaleEntryLines::Options &options)
{
    return std::make_unique<SaleEntryLines>(m_db, options);
}

std::unique_ptr<SaleOldEntryLines> TDM_Sale::MakeOldEntryLines(SaleOldEntryLines::Card &card)
{
    return std::make_unique<SaleOldEntryLines>(*this, m_db, card);
}

bool TDM_Sale::HasEnoughStock(int productId, double quantity)
{
    // Bill kind 2: a sale takes the goods out of stock.
    return m_stock.HasEnoughStock(2, productId, quantity);
}

void TDM_Sale::LoadItemPickList(SaleItemPickList &list)
{
    list.Reload(m_db);
}

std::vector<SaleItemPickList::Row> TDM_Sale::SearchItems(const QString &key, bool product)
{
    return SaleItemPickList::Search(m_db, key, product);
}

void TDM_Sale::GetServingEmployees(PickList &list)
{
    list.clear();
    // Deleted employees and those with intStatus 2 are left out; a missing status counts as
    // serving.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode || '-' || vhrName from Employee "
                                            "where bitIsDel=0 and ifnull(intStatus,0)<>2 order by vhrCode"));
    while (q.next())
        list.append(q.value(1).toString(), q.value(0).toInt());
}

QString TDM_Sale::GetLineEmployeeNames(int lineId)
{
    return m_db.scalar(QStringLiteral("select ifnull(vhrEmployeeName,'') from Sale_BillEntry where intID=?"), {lineId},
                       QString())
        .toString();
}

std::unique_ptr<BillMultiPay> TDM_Sale::MakeBillPayment()
{
    // The payment reads the business clock of the sale's host.
    ISaleHost *host = &m_ctx;
    // The clock callback keeps a plain pointer to the host, so the host has to outlive the payment
    // object.
    return std::make_unique<BillMultiPay>(m_db, [host] { return host->Now(); });
}

std::unique_ptr<SaleBillList> TDM_Sale::MakeBillList()
{
    return std::make_unique<SaleBillList>(m_db);
}

QString TDM_Sale::BillFinderSql(const QStringList &columns)
{
    // The column names enter the statement as they are, so callers must pass real columns of
    // Sale_Bill and at least one of them; an empty list gives no valid select.
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from Sale_Bill");
}

std::unique_ptr<SaleUnionBills> TDM_Sale::MakeUnionBills()
{
    return std::make_unique<SaleUnionBills>(m_db, m_ctx, m_calendarDay);
}

bool TDM_Sale::BillCodeExists(const QString &code)
{
    // The answer holds for this moment only; SaveBill tests a new bill's number again inside its
    // transaction.
    return m_db.scalar(QStringLiteral("select count(*) from Sale_Bill where vhrBillCode=?"), {code}).toInt() > 0;
}

void TDM_Sale::RunInTransaction(const std::function<void()> &work)
{
    // If work throws, the commit is not reached and its writes are undone. They have to go through
    // this same connection to be covered.
    DbTransaction tx(m_db);
    work();
    tx.commit();
}

QString TDM_Sale::GetItemCodeName(int itemId)
{
    return m_db.scalar(QStringLiteral("select ifnull(vhrCode,'') || ifnull(vhrName,'') from ProductItem where intID=?"),
                       {itemId}, QString())
        .toString();
}

RotateCardsStore &TDM_Sale::RotateCards()
{
    // Made at first use and kept from then on, so later calls answer the same store. RevokeHistory
    // works in the same way.
    if (!m_rotateCards)
        m_rotateCards = std::make_unique<RotateCardsStore>(m_db);
    return *m_rotateCards;
}

BillRevokeHistory &TDM_Sale::RevokeHistory()
{
    if (!m_revokeHistory)
        m_revokeHistory = std::make_unique<BillRevokeHistory>(m_db);
    return *m_revokeHistory;
}

} // namespace quellix
