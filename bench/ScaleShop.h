#pragma once

// The shop databases of the scale measures: 300 sale bills a day up to the
// 31st of January 2018, whatever the size (3 lines, 3 line employees and a
// pay row per bill, a member and card per ten bills, 10,000 items of ten
// service kinds, 2,000 products of five product kinds in two units, 60
// employees of one job with the job's turnover bands, band rules of each
// turnover mode (whole, designated and of a category) and gain settings,
// packages among the items (a package bought on a line per twenty bills,
// with its inner items), a count-card line paid from its card's times per
// fifteen bills, one bill in four audited, a
// sale-out stock bill of a product per five bills and a bill of each other
// stock type in turn per twenty-five (purchases, returns, stock-taking,
// use, transfers; some in a larger unit, some left unaudited or voided), an
// audited check-work record (of a shift and an evaluation the shop keeps)
// for each of the day's first sixty bills, the
// employees' item day totals of each settled bill's lines as the
// back-calculation keeps them, the members' card history of ScaleCards.h,
// a wallet trade per five cash-paid bills and a deposit per thirty bills
// of ScaleTrades.h), each employee's day totals, each day's business figures (the last day's marked
// for the upload queue) and an in-shop expense bill a day (an income bill
// every third), the last day's upload queue, members' birthdays spread over
// the year, written straight through SQLite on the
// schema the program's first connection makes, and kept in a folder
// with a stamp of the upgrade script and the generator, made again when
// either changes. The benchmarks and the statement growth test read the
// same rows.
#include "BenchSchema.h"
#include "ScaleCards.h"
#include "ScaleTrades.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace quellix::bench::scale {

constexpr int kBillsPerDay = 300;
constexpr int kOpenToday = 20;
constexpr int kItems = 10000;
constexpr int kEmployees = 60;
constexpr int kShopId = 10001;
constexpr int kItemKinds = 10;
// Every this many items one is a package.
constexpr int kPackageEvery = 500;
constexpr int kFirstItemKind = 5001;
// The products (ProductItem rows of data type 1) follow the items' ids.
constexpr int kProducts = 2000;
constexpr int kFirstProduct = kItems + 1;
constexpr int kProductKinds = 5;
constexpr int kFirstProductKind = 5101;
constexpr int kUnitPiece = 5201;
constexpr int kUnitBox = 5202;
// The stock types other than the sale-out, written in turn.
constexpr int kOtherStockTypes[] = {1, 3, 4, 5, 6, 7, 8, 9};
inline int stockSign(int type) { return type == 1 || type == 3 || type == 5 || type == 8 ? 1 : -1; }
// The days an in-bill's batch lasts before the sales have taken it all.
constexpr int kBatchDays = 60;
inline int productOf(int n) { return kFirstProduct + n % kProducts; }
// The one job every employee holds.
constexpr int kJob = 6001;
// Bumped when the generator writes different rows.
constexpr int kGeneratorVersion = 19;
// Every size ends on this day, so its year holds the same 31 days at every
// size and a larger shop only has more years behind them.
inline const QDate kLastDay(2018, 1, 31);

inline QString scriptPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/UpgradeDataBase.bas"); }

// What a kept database was made from: the upgrade script and the generator.
inline QByteArray schemaStamp()
{
    QFile f(scriptPath());
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        h.addData(f.readAll());
    h.addData(QByteArray::number(kGeneratorVersion));
    return h.result().toHex();
}

inline QDate lastDay(int) { return kLastDay; }
inline QDate firstDay(int bills) { return kLastDay.addDays(-((bills - 1) / kBillsPerDay)); }
inline QString billCode(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
// The additional number the generator gives bill `b` of the day `day`.
inline QString addCodeOf(const QDate &day, int ofDay)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(ofDay + 1, 4, 10, QLatin1Char('0'));
}
// One number a cashier typed by hand (a customer's own), among the numbers
// of the first tenth of bills: none of the generated ones holds "888", so a
// search of three or four of its characters finds this one bill at any size.
inline const QString kHandTypedAddCode = QStringLiteral("66668888");
inline int handTypedBill(int bills) { return bills / 10 - 5; }
// Whether the generator voids bill `b` while it is open (one in two hundred):
// it keeps no settle time.
inline bool voidedOpen(int b) { return b % 200 == 1; }
// Whether the generator voids bill `b` once settled (one in ninety-seven,
// and the day's thirty-first, so every day holds one).
inline bool voidedSettled(int b) { return b % 97 == 0 || (b - 1) % kBillsPerDay == 30; }
// Whether the generator merges bill `b` into the bill before it.
inline bool mergedIntoPrevious(int b) { return b % 50 == 0; }
inline QString cardNo(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }
// Member `m`'s birthday: the members spread over the days of the year
// (every day has some at every size), born over forty years.
inline QDate birthdayOf(int m) { return QDate(1970 + m % 40, 1, 1).addDays(m % 365); }
// Numbers spread as real ones are (a different number for every member),
// not a run that shares its first digits.
inline QString mobile(int i)
{
    return QStringLiteral("13%1").arg((qint64(i) * 387420489) % 1000000000, 9, 10, QLatin1Char('0'));
}

// Prepared inserts straight through SQLite: a few hundred thousand rows a
// second, where the program's own layers would take an hour for 1M bills.
class Writer
{
public:
    explicit Writer(sqlite3 *db) : m_db(db) {}
    ~Writer()
    {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
    }
    bool ok() const { return m_ok; }

    template <class... V>
    void insert(const char *sql, const V &...values)
    {
        sqlite3_stmt *&stmt = m_statements[sql];
        if (!stmt && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail(sql);
            return;
        }
        int i = 0;
        (bind(stmt, ++i, values), ...);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(sql);
        sqlite3_reset(stmt);
    }

private:
    static void bind(sqlite3_stmt *s, int i, int v) { sqlite3_bind_int64(s, i, v); }
    static void bind(sqlite3_stmt *s, int i, double v) { sqlite3_bind_double(s, i, v); }
    static void bind(sqlite3_stmt *s, int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    static void bind(sqlite3_stmt *s, int i, std::nullptr_t) { sqlite3_bind_null(s, i); }
    static void bind(sqlite3_stmt *s, int i, const QVariant &v)
    {
        if (v.isNull())
            sqlite3_bind_null(s, i);
        else
            bind(s, i, v.toString());
    }
    void fail(const char *sql)
    {
        if (m_ok)
            std::fprintf(stderr, "generator: %s: %s\n", sqlite3_errmsg(m_db), sql);
        m_ok = false;
    }

    sqlite3 *m_db;
    std::map<std::string, sqlite3_stmt *> m_statements;
    bool m_ok = true;
};

inline bool generate(const QString &file, int bills)
{
    {
        // The schema as the program's first connection makes it, in a
        // folder of this size's own.
        const QString making = file + QStringLiteral(".making");
        QDir(making).removeRecursively();
        QDir().mkpath(making);
        {
            auto db = bench::OpenBenchDatabase(making);
            if (!db)
                return false;
            db->close();
        }
        const bool moved = QFile::rename(making + QStringLiteral("/QuellixDB.db"), file);
        QDir(making).removeRecursively();
        if (!moved)
            return false;
    }
    sqlite3 *raw = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &raw) != SQLITE_OK)
        return false;
    sqlite3_exec(raw, "pragma synchronous=off; pragma cache_size=-262144; begin", nullptr, nullptr, nullptr);
    bool ok = true;
    {
        Writer w(raw);
        // Ten service kinds, the items spread over them.
        for (int k = 0; k < kItemKinds; ++k)
            w.insert("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (?,3,?,?,0)",
                     kFirstItemKind + k, QStringLiteral("K%1").arg(k + 1), QStringLiteral("服务类%1").arg(k + 1));
        for (int i = 1; i <= kItems; ++i)
            w.insert("insert into ProductItem (intID, vhrCode, vhrName, intGainType, decGainValue, intProItemType) "
                     "values (?,?,?,19,5,?)",
                     i, QStringLiteral("I%1").arg(i), QStringLiteral("项目%1").arg(i), kFirstItemKind + i % kItemKinds);
        // Every five-hundredth item is a package of two counted items and
        // a money part, as the item editor keeps them.
        for (int i = kPackageEvery; i <= kItems; i += kPackageEvery) {
            w.insert("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, decMoney) "
                     "values (?,1,?,5,0)",
                     i, i - 1);
            w.insert("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, decMoney) "
                     "values (?,2,0,0,200)",
                     i);
        }
        // The products, of five product kinds, counted in pieces (every
        // fifth in boxes of twelve), as the product editor writes them.
        for (int k = 0; k < kProductKinds; ++k)
            w.insert("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (?,4,?,?,0)",
                     kFirstProductKind + k, QStringLiteral("P%1").arg(k + 1), QStringLiteral("产品类%1").arg(k + 1));
        w.insert("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (?,6,'U1','支',0)", kUnitPiece);
        w.insert("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (?,6,'U2','盒',0)", kUnitBox);
        for (int i = 0; i < kProducts; ++i)
            w.insert("insert into ProductItem (intID, intDataType, vhrCode, vhrName, vhrSpec, intProItemType, intUnit, "
                     "intUnitUp, decUnitChangeRate, decOutPrice, decCostPrice, decLowerLimit, bitIsStop, intNotSell, "
                     "intGainType, decGainValue) values (?,1,?,?,?,?,?,?,12,68,30,?,?,0,19,5)",
                     kFirstProduct + i, QStringLiteral("G%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                     QStringLiteral("产品%1").arg(i + 1), QStringLiteral("%1ml").arg(100 + i % 5 * 100),
                     kFirstProductKind + i % kProductKinds, kUnitPiece, kUnitBox, double(i % 7 * 5),
                     i % 97 == 0 ? 1 : 0);
        w.insert("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (?,2,'J1','发型师',0)",
                 kJob);
        // The job's turnover bands and an employee's own, and the
        // calculation's settings as the commission settings window keeps them.
        for (const auto &[from, to, rate] : {std::tuple{0.0, 20000.0, 3.0}, std::tuple{20000.0, 50000.0, 5.0},
                                             std::tuple{50000.0, 99999999.0, 8.0}}) {
            // Of each mode the commission settings window writes: the whole
            // turnover (1), the designated share (2, with its own rate), and
            // the rules of one item kind written before modes were kept (null).
            for (const int mode : {1, 2})
                w.insert("insert into GainTurnoverByAreaJob (intJobID, decBeginTurnover, decEndTurnover, intItemKind, "
                         "intTurnoverCate, intBillKind, intGainType, decGainValue, intGainType_A, decGainValue_A, "
                         "intTurnoverMode) values (?,?,?,0,0,1,1,?,1,?,?)",
                         kJob, from, to, rate, rate + 2, mode);
            w.insert("insert into GainTurnoverByAreaJob (intJobID, decBeginTurnover, decEndTurnover, intItemKind, "
                     "intTurnoverCate, intBillKind, intGainType, decGainValue, intGainType_A, decGainValue_A, "
                     "intTurnoverMode) values (?,?,?,?,0,1,1,?,1,?,null)",
                     kJob, from, to, kFirstItemKind, rate, rate + 2);
            w.insert("insert into GainTurnoverByArea (intEmployeeID, decBeginTurnover, decEndTurnover, intItemKind, "
                     "intTurnoverCate, intBillKind, intGainType, decGainValue, intGainType_A, decGainValue_A, "
                     "intTurnoverMode) values (1001,?,?,0,0,1,1,?,1,?,1)",
                     from, to, rate + 1, rate + 3);
        }
        for (const auto &[id, key, value] : {std::tuple{108, "TurnoverGain_Every", "1"}, std::tuple{107, "DistSpecify", "1"},
                                             std::tuple{116, "TurnoverCalcMode", "1"}})
            w.insert("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                     "values (?,'Employee',?,?)",
                     id, QString::fromLatin1(key), QString::fromLatin1(value));
        for (int e = 1; e <= kEmployees; ++e)
            w.insert("insert into Employee (intID, vhrCode, vhrName, intJobID) values (?,?,?,?)", 1000 + e,
                     QStringLiteral("E%1").arg(e), QStringLiteral("员工%1").arg(e), kJob);
        // The shop's two shifts and its check-work evaluations, which
        // each day's record names.
        for (const auto &[id, name, begin, end] : {std::tuple{1, "早班", "09:00:00", "18:00:00"},
                                                   std::tuple{2, "晚班", "12:00:00", "22:00:00"}})
            w.insert("insert into CheckWorkClass (intID, intShowNO, vhrName, dtmBegin, dtmEnd) values (?,?,?,?,?)", id, id,
                     QString::fromUtf8(name), QString::fromLatin1(begin), QString::fromLatin1(end));
        for (const auto &[id, name, inOut, property, money] :
             {std::tuple{1, "迟到", 1, -1, 5.0}, std::tuple{2, "早退", 2, -1, 5.0}, std::tuple{3, "加班", 2, 1, 20.0}})
            w.insert("insert into CheckWorkStatus (intID, intShowNO, vhrName, intInOut, intProperty, decCWMoney) "
                     "values (?,?,?,?,?,?)",
                     id, id, QString::fromUtf8(name), inOut, property, money);
        w.insert("insert into Empl_ItemGainCalcMode (intID, vhrName, intCalcGainCate, intGainFactorMode, "
                 "intGainCalcBaseMode, intCostCalcBaseMode, intTurnoverCalcBaseMode) values (1,'m',1,1,1,1,1)");
        for (int t = 1; t <= 20; ++t)
            w.insert("insert into su_member_CardType (intID, vhrCode, vhrName, intSaleType) values (?,?,?,1)", t,
                     QStringLiteral("T%1").arg(t), QStringLiteral("卡类%1").arg(t));
        const int members = std::max(10, bills / 10);
        for (int m = 1; m <= members; ++m) {
            const QString code = QStringLiteral("M%1").arg(m, 7, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("会员%1").arg(m);
            const QString birthday = birthdayOf(m).toString(QStringLiteral("yyyy-MM-dd"));
            w.insert("insert into Member_Info (intID, vhrCode, vhrName, vhrMobilePhone, vhrBirthday) values (?,?,?,?,?)", m,
                     code, name, mobile(m), birthday);
            w.insert("insert into Member_CardInfo (intID, vhrCardNO, intMemberID, intCardTypeID, intStatus) "
                     "values (?,?,?,?,0)",
                     m, cardNo(m), m, 1 + m % 20);
            w.insert("insert into su_member_Info (intID, vhrCode, vhrName, vhrMobilePhone, vhrBirthDay, intIsDel) "
                     "values (?,?,?,?,?,0)",
                     m, code, name, mobile(m), birthday);
            w.insert("insert into su_member_CardInfo (intID, vhrCardNo, intMemberID, intCardTypeID, intSaleType, "
                     "intStatus) values (?,?,?,?,1,0)",
                     m, cardNo(m), m, 1 + m % 20);
            w.insert("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, decFundSurplus, "
                     "intTimeSurplus) values (?,?,1,300,200,0)",
                     2 * m, m);
            w.insert("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus) values (?,?,3,40)",
                     2 * m + 1, m);
        }
        int line = 0;
        int pay = 0;
        int stock = 0;
        for (int b = 1; b <= bills && w.ok(); ++b) {
            const QDate day = firstDay(bills).addDays((b - 1) / kBillsPerDay);
            const int ofDay = (b - 1) % kBillsPerDay;
            const QString fill = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            const QString created = day.toString(QStringLiteral("yyyy-MM-dd "))
                + QTime(9, 0).addSecs(ofDay * 120).toString(QStringLiteral("HH:mm:ss"));
            const bool open = b > bills - kOpenToday;
            const bool unsettled = open || voidedOpen(b);
            const bool voided = !open && (voidedSettled(b) || voidedOpen(b));
            const int card = b % 3 == 0 ? 1 + b % members : 0;
            const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            // The cashier window numbers every bill it opens; bills made
            // elsewhere carry none. This shop used the cashier window in its
            // first tenth of history only, so the newest bill with a number
            // lies far back, as in a shop that moved to another window.
            const bool withAddCode = b <= bills / 10;
            const QVariant addCode = !withAddCode        ? QVariant()
                                     : b == handTypedBill(bills) ? QVariant(kHandTypedAddCode)
                                                                 : QVariant(addCodeOf(day, ofDay));
            const QVariant parent = !open && mergedIntoPrevious(b) ? QVariant(b - 1) : QVariant();
            w.insert("insert into Sale_Bill (intID, vhrBillCode, vhrAddCode, uGUID, intStationID, dtmFillDate, "
                     "dtmCreateTime, intFillManID, vhrFillMan, intBuyerType, intCardID, decSaleTotal, decDiscountTotal, "
                     "decAccountReceivable, decGainMoneyRote, intIsAccount, intBackOut, intInStati, vhrRotateCardsCode, "
                     "dtmAccountTime, intAccountManID, intParentBillID, intTrialer) "
                     "values (?,?,?,?,1,?,?,1,'管理员',?,?,264,264,264,1,?,?,1,?,?,?,?,?)",
                     b, billCode(b), addCode, guid, fill, created, card ? 2 : 1, card, unsettled ? 0 : 1,
                     voided ? 1 : 0, QStringLiteral("A%1").arg(ofDay % 50), unsettled ? QVariant() : QVariant(created),
                     unsettled ? QVariant() : QVariant(1), parent,
                     !unsettled && b % 4 == 0 ? QVariant(1) : QVariant());
            for (int l = 0; l < 3; ++l) {
                ++line;
                // The last line of one settled bill in twenty buys a package,
                // with the card package the server opened for it.
                const bool package = l == 2 && b % 20 == 3 && !unsettled;
                const int item = package ? kPackageEvery * (1 + b % (kItems / kPackageEvery))
                                         : 1 + (b * 7 + l * 131) % kItems;
                w.insert("insert into Sale_BillEntry (intID, intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, "
                         "decAmount, decPrice, decTotal, decDiscountTotal, intBuyPackageID) values (?,?,1,?,?,?,1,88,88,88,?)",
                         line, b, item, QStringLiteral("I%1").arg(item), QStringLiteral("项目%1").arg(item),
                         package ? QVariant(b) : QVariant());
                if (package) {
                    w.insert("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney) "
                             "values (?,1,?,5,0)",
                             line, item - 1);
                    w.insert("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney) "
                             "values (?,2,0,0,200)",
                             line);
                }
                const int employee = 1001 + (b + l) % kEmployees;
                w.insert("insert into Sale_EntryEmployee (intID, intSaleBillID, intSaleEntryID, intEmployeeID, "
                         "vhrEmployeeCode, vhrEmployeeName, decRate, decGainMoney, decTurnoverMoney) "
                         "values (?,?,?,?,?,?,100,8.8,88)",
                         line, b, line, employee, QStringLiteral("E%1").arg(employee - 1000),
                         QStringLiteral("员工%1").arg(employee - 1000));
                // The line's day total of its employee and item (a day's
                // lines hardly repeat an employee's item: one row a line).
                if (!unsettled && !voided)
                    w.insert("insert into Empl_DayItemTurnover (intEmployeeID, intItemID, dtmDate, intGCount_M, "
                             "decAmount_M, intGCount_MS, decAmount_MS, intGCount_F, decAmount_F, intGCount_FS, "
                             "decAmount_FS, decTurnover_M, decServeTurnover, decServeTurnover_S, decProductTurnover, "
                             "decProductTurnover_S, decServeGainMoney, decServeGainMoney_S, decProductGainMoney, "
                             "decProductGainMoney_S, intUploadMark) values (?,?,?,1,1,0,0,0,0,0,0,88,88,0,0,0,8.8,0,0,0,0)",
                             employee, item, fill);
            }
            if (!unsettled) {
                ++pay;
                w.insert("insert into Sale_BillPayDetails (intID, intType, intBillID, intPayMode, decPayMoney, dtmPayTime, "
                         "intCardID, intCardDetailID) values (?,1,?,?,264,?,?,?)",
                         pay, b, card ? 4 : 1, created, card, card ? b : 0);
                // A card bill's first line paid from the card's times (pay
                // mode 7), as the payment keeps each paid item.
                if (card && b % 15 == 0) {
                    ++pay;
                    w.insert("insert into Sale_BillPayDetails (intID, intType, intBillID, intPayMode, decPayMoney, "
                             "dtmPayTime, intCardID) values (?,1,?,7,88,?,?)",
                             pay, b, created, card);
                    w.insert("insert into Sale_PayItemTimeDetails (intPayDetailID, intSaleEntryID, decPayMoney, decTime, "
                             "decTimeSurplus, decMoneySurplus, intAccountCate) values (?,?,88,1,4,0,?)",
                             pay, line - 2, b % 2 == 0 ? 5 : 3);
                }
            }
            // The day's check-work record of one employee, audited.
            if (ofDay < kEmployees)
                w.insert("insert into CheckWorkLog (intWorkClassID, vhrWorkClass, intEmployeeID, vhrEmployeeCode, "
                         "vhrEmployeeName, intInOut, intStatusID, vhrStatus, intProperty, decCWMoney, dtmFactTime, "
                         "intAuditing) values (1,'早班',?,?,?,1,1,'迟到',-1,5,?,1)",
                         1001 + ofDay, QStringLiteral("E%1").arg(ofDay + 1), QStringLiteral("员工%1").arg(ofDay + 1),
                         created);
            if (b % 5 == 0) {
                ++stock;
                w.insert("insert into Material_Bill (intID, intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, "
                         "vhrOPType, vhrOPKey, uSaleBillGUID) values (?,2,?,?,1,0,'销售',?,?)",
                         stock, billCode(b / 5), fill, billCode(b), guid);
                const int product = productOf(b * 7);
                w.insert("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName, intUnit, "
                         "decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate) "
                         "values (?,?,?,?,?,1,-1,68,68,0,1)",
                         stock, product, QStringLiteral("G%1").arg(product - kFirstProduct + 1, 5, 10, QLatin1Char('0')),
                         QStringLiteral("产品%1").arg(product - kFirstProduct + 1), kUnitPiece);
            }
            // A bill of the next other stock type, of two products: in-bills
            // of the last kBatchDays days still hold their batch (older ones
            // were sold out, first in first out), every third line is in
            // boxes of twelve; one in thirteen is left unaudited, one in
            // seventeen voided.
            if (b % 25 == 0) {
                const int n = b / 25;
                const int type = kOtherStockTypes[n % int(std::size(kOtherStockTypes))];
                const int sign = stockSign(type);
                ++stock;
                w.insert("insert into Material_Bill (intID, intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, "
                         "vhrOPType) values (?,?,?,?,?,?,'库房管理')",
                         stock, type, QStringLiteral("K%1").arg(n, 8, 10, QLatin1Char('0')), fill, n % 13 == 0 ? 0 : 1,
                         n % 17 == 0 ? 1 : 0);
                for (int l = 0; l < 2; ++l) {
                    const int product = productOf(n * 11 + l * 1009);
                    const double rate = (n + l) % 3 == 0 ? 12.0 : 1.0;
                    const double amount = rate > 1 ? 2.0 : 10.0;
                    w.insert("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName, "
                             "intUnit, decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate) "
                             "values (?,?,?,?,?,?,?,30,?,?,?)",
                             stock, product,
                             QStringLiteral("G%1").arg(product - kFirstProduct + 1, 5, 10, QLatin1Char('0')),
                             QStringLiteral("产品%1").arg(product - kFirstProduct + 1), rate > 1 ? kUnitBox : kUnitPiece,
                             amount, sign, amount * 30, sign > 0 && day.daysTo(kLastDay) < kBatchDays ? amount * rate : 0.0,
                             rate);
                }
            }
        }
        // Each day's business figures as the daily refresh keeps them (the
        // extra pay mode's takings among them), and the day's in-shop
        // expense bill, every third day an income bill too, audited.
        // The last day's figures changed since the upload switch was turned
        // off: each is marked for the upload queue, as the refresh marks it.
        int expense = 0;
        int figureRow = 0;
        for (QDate day = firstDay(bills); day <= kLastDay && w.ok(); day = day.addDays(1)) {
            const QString at = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            for (const int figure : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 111, 121}) {
                w.insert("insert into Business_Day (intID, dtmDate, intItemID, decValue) values (?,?,?,?)", ++figureRow, at,
                         figure, double(figure % 7 + 1) * 10);
                if (day == kLastDay)
                    w.insert("insert into TableUpdateRecords (vhrTableName, intKeyID) values ('Business_Day',?)", figureRow);
            }
            // Each employee's day totals, as the back-calculation keeps them.
            for (int e = 1; e <= kEmployees; ++e)
                w.insert("insert into Empl_DayTurnoverTotal (intEmployeeID, dtmDate, intSpecifyCount_F, decSItemTurnover, "
                         "decSpecifyTurnover_F, intSaleBillCount_F, decItemGainMoney_SItem, intUploadMark) "
                         "values (?,?,15,1320,1320,5,132,0)",
                         1000 + e, at);
            for (const int type : {1, 2}) {
                if (type == 2 && day.toJulianDay() % 3 != 0)
                    continue;
                ++expense;
                w.insert("insert into Expense_Bill (intID, vhrBillCode, dtmBillDate, intBillType, vhrDoMan, vhrFillMan, "
                         "dtmAuditTime, vhrAuditMan, intIsDel) values (?,?,?,?,'管理员','管理员',?,'管理员',0)",
                         expense, QStringLiteral("E%1").arg(expense, 8, 10, QLatin1Char('0')), at, type,
                         day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 20:00:00"));
                w.insert("insert into Expense_BillEntry (intBillID, vhrItemName, decPayMoney, intProperty) values (?,?,?,1)",
                         expense, type == 2 ? QStringLiteral("废品回收") : QStringLiteral("水电"), type == 2 ? 30.0 : 120.0);
            }
        }
        // The upload queue of the last day: its settled bills sent (the queue
        // keeps what it sent until the next start), today's open ones waiting.
        for (int b = std::max(1, bills - kBillsPerDay + 1); b <= bills && w.ok(); ++b)
            w.insert("insert into sys_UploadRecordsQueue (vhrTable, intKeyID, intAction, intOrder, intStatus) "
                     "values ('sale_bill',?,1,0,?)",
                     b, b > bills - kOpenToday ? QVariant() : QVariant(1));
        const auto dayOf = [bills](int b) { return firstDay(bills).addDays((b - 1) / kBillsPerDay); };
        const auto timeOf = [](int b) { return QTime(9, 0).addSecs(((b - 1) % kBillsPerDay) * 120); };
        const auto settled = [bills](int b) { return b <= bills - kOpenToday && !voidedOpen(b) && !voidedSettled(b); };
        const auto cardOf = [members](int b) { return b % 3 == 0 ? 1 + b % members : 0; };
        cards::writeHistory(w, bills, members, QStringLiteral("C"), dayOf, timeOf, settled, cardOf);
        ok = w.ok();
    }
    ok = ok && trades::WriteTradesAndDeposits(raw);
    // Each product's stock as the audits keep it: its kept balance.
    ok = ok
         && sqlite3_exec(raw,
                         "update ProductItem set decTotalAmount=ifnull((select decAmount from Material_StockBalance "
                         "where intMaterialID=ProductItem.intID), 0) where intDataType=1",
                         nullptr, nullptr, nullptr)
                == SQLITE_OK;
    sqlite3_exec(raw, ok ? "commit" : "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return ok;
}

// The kept database of `bills` sale bills, made when missing or stale.
inline QString ShopFile(const QString &folder, int bills)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/shop-%1.db").arg(bills);
    // Programs that run at once (the test run starts them side by side)
    // make a size once, one after the other.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        return QString();
    const QString stampFile = file + QStringLiteral(".stamp");
    const QByteArray stamp = schemaStamp();
    QFile s(stampFile);
    if (QFile::exists(file) && s.open(QIODevice::ReadOnly) && s.readAll() == stamp)
        return file;
    s.close();
    for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), stampFile})
        QFile::remove(f);
    QElapsedTimer t;
    t.start();
    std::fprintf(stderr, "making the %d-bill database under %s ...\n", bills, qPrintable(folder));
    if (!generate(file, bills))
        return QString();
    std::fprintf(stderr, "  made in %.1f s\n", t.elapsed() / 1000.0);
    if (s.open(QIODevice::WriteOnly))
        s.write(stamp);
    return file;
}

} // namespace quellix::bench::scale
