#pragma once

#include "SoapCall.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace quellix {

// The card ledger the card-account verbs keep in the stand-in's SQLite file:
// per card its money account (the card row's balance and deposited part), its
// points, and account rows for time items, extra money and present money;
// every booking is a detail row with its id. The rules a real ledger keeps
// live here: no balance goes below zero, a detail is cancelled at most once,
// and a verb's bookings are one transaction, so a refused item leaves none.
class CardLedger
{
public:
    CardLedger() = delete;

    // Account categories as the shop program numbers them.
    enum Cate { Money = 1, TimeItem = 3, Extra = 4, Points = 5, Present = 6 };
    // Kinds of a detail row.
    enum Kind { Fund = 1, Pay = 2, Withdrawal = 3, Change = 4, ServiceCharge = 5 };

    // A refusal with the text the shop shows; the verb's transaction is
    // rolled back and the reply says Succeed="False".
    struct Refusal
    {
        QString cause;
    };

    // Opens the store for a logged-in shop, makes sure the tables exist and
    // runs `work` under the store's lock inside one transaction, committed
    // only when work returns; a Refusal rolls back and becomes the refused
    // reply. `commit` false rolls back even a good run (a trial booking).
    static QString run(const SoapCall &call, const std::function<QString(const QSqlDatabase &db, bool &commit)> &work);
    static QString run(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work);
    // The same for a verb that only reads: `work` reads a snapshot of the
    // file on this thread's read connection, beside the writes, without the
    // store's lock (a card's history must not stop every shop's booking).
    static QString read(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work);
    // Makes sure the ledger's tables exist, for a verb that reads them
    // outside run() (under the store's lock).
    static void ensureTables(const QSqlDatabase &db);

    // The decoded value of a parameter ('' when absent).
    static QString param(const QString &args, const char *name);
    static qint64 paramInt(const QString &args, const char *name);
    // An amount: a negative one is refused ("参数<name>不能为负数").
    static double paramNumber(const QString &args, const char *name);
    // The XML document in the parameter Data; refuses a malformed one.
    static QDomDocument dataDocument(const QString &args);

    // An attribute read as a number; a missing or malformed one refuses.
    static qint64 attrInt(const QDomElement &e, const char *name);
    static double attrNumber(const QDomElement &e, const char *name);
    // The same for an amount, which is never negative.
    static double attrAmount(const QDomElement &e, const char *name);
    // The part of `money` taken out of an account that counts as deposited
    // money: what the rest of the balance does not cover comes out of the
    // deposit, so present money is used first.
    static double fundPart(double balance, double fund, double money);

    // The answer of a "can the card ..." question: Can="True", or Can="False"
    // with the reason in Cause2.
    static QString canReply(const QString &whyNot);

    // A reply document whose root says Succeed="True".
    static QDomDocument okDocument();
    static QString text(const QDomDocument &doc) { return doc.toString(-1); }
    static QString number(double value);
    static QString now();
    // The time a booking is stamped with: to the millisecond, so that the
    // bookings of a card sort in the order they were made across its tables.
    static QString bookingTime();

    struct Card
    {
        qint64 id = 0;
        int state = 0;
        qint64 memberId = 0;
        qint64 cardTypeId = 0;
        QString cardNo;
        double money = 0, fund = 0, cent = 0;
    };
    // Refuses "会员卡账户不存在" for a card it does not keep; with `usable`
    // also "会员卡已挂失或已退卡" for a card that is not in use.
    static Card card(const QSqlDatabase &db, qint64 cardId, bool usable = true);
    // The part of a withdrawal of `money` from the card's money account that
    // comes out of its deposited money: all of it, since only paid money is
    // paid out. Refuses more than the balance ("卡内余额不足") and more than
    // the paid money ("可取金额不足"), the card's withdrawable money.
    static double withdrawableFund(const Card &card, double money);

    struct Account
    {
        qint64 id = 0;
        qint64 cardId = 0;
        int cate = 0;
        qint64 itemId = 0, packageId = 0, aCateId = 0;
        QString guid;
        int status = 0;
        double money = 0, fund = 0, times = 0;
    };
    // Refuses "会员卡账户不存在" for an account the ledger does not keep.
    static Account account(const QSqlDatabase &db, qint64 accountId);
    // The card's account of that kind, made (empty) when it has none yet.
    // lifeLimit is the last day it may be used; empty means no limit.
    static qint64 accountFor(const QSqlDatabase &db, qint64 cardId, int cate, qint64 itemId, qint64 packageId,
                             qint64 aCateId, const QString &lifeLimit);

    // One change of one account (money account and points: accountId 0),
    // recorded as a detail row; refuses when a balance would go below zero.
    struct Booking
    {
        qint64 cardId = 0;
        int cate = Money;
        qint64 accountId = 0;
        double money = 0, fund = 0, times = 0;
        int kind = Pay;
        QString billCode;
        QString guid;
    };
    static qint64 book(const QSqlDatabase &db, const Booking &booking);

    // A bill is known by its GUID, in one form wherever it comes in (braces
    // and case dropped): its bookings keep it (BillKey) beside their run's
    // key.
    static QString billKey(const QString &guid);
    // Whether bookings of the bill under `guid` stand that the run whose
    // booking key is `key` did not make: another run's, or bookings made
    // without a key. A bill settled again from a shop file restored from a
    // backup (or copied to another PC) comes under the same GUID and a run
    // of its own, and is refused with kSettledBefore.
    static bool otherRunStands(const QSqlDatabase &db, const QString &guid, const QString &key);
    // A booking key names one booking in all the ledger's tables (the
    // single verbs', the batch's bookings and the batch's reply): a request
    // under a key meets the booking it made before its answer was lost
    // (Ours: the same table, shop, card or member, amount and bill), or a
    // holder that is no answer to it (Taken), which refuses it with
    // kKeyTaken and tells it nothing of the holder.
    struct KeyedRequest
    {
        const char *table = "";
        qint64 owner = 0;
        // As the table keeps it, with its sign: a deposit's key is no
        // answer to a consumption of the same money. None: not compared.
        std::optional<double> amount;
        QString billCode;
        QString guid;
    };
    // Closed: the shop that made the key asked after it and was told that
    // nothing was booked under it: nothing ever is.
    enum class KeyHolder { Free, Ours, Taken, Closed };
    struct KeyLookUp
    {
        KeyHolder holder = KeyHolder::Free;
        qint64 id = 0;
    };
    static KeyLookUp lookUpKey(const QSqlDatabase &db, const QString &key, const KeyedRequest &request);
    // Closes `key` for the calling shop, so that no booking is made under
    // it after the shop was told none was: a request sent before the shop
    // asked, and late on the way, is refused.
    static void closeKey(const QSqlDatabase &db, const QString &key);
    // Whether any booking or batch reply holds `key`.
    static bool keyHeld(const QSqlDatabase &db, const QString &key);
    static const QString kKeyTaken;
    // The answer to a request that only asks after its key's booking when
    // the key holds none (the key is closed then).
    static const QString kNotBooked;
    // Whether a cancel under `key` (none for a booking made without) may
    // take back booking `id` of `table`: a keyed booking only under its own
    // key and from the shop that made it, a booking without one only by a
    // cancel without one, and, when the cancel names the card (cardId not
    // 0), only on that card. A booking the offline replay made goes back
    // only from the shop that replayed it and under its queued call's key
    // (by its id alone for a call an earlier version queued without one). A
    // detail id alone may be another booking's on a server restored from an
    // older copy, which hands its ids out again.
    static bool cancelMatches(const QSqlDatabase &db, const char *table, qint64 id, const QString &key,
                              qint64 cardId = 0);
    // A cancel that names a booking of another run (or none where one is
    // due) is refused with this.
    static const QString kNotThisBooking;
    // A single booking of the ledger (SvrAccountDetails) of card `c` sent
    // under its run's key, before anything is booked: the answer when there
    // is one already: the booking the same request made before (its answer
    // was lost, DetailID), or the refusal when another booking holds the
    // key, or when the shop only asks after it (findOnly) and none was made,
    // the key then closed for good. Nothing: book it (a card out of use is
    // refused), then keepKey.
    static std::optional<QString> keyedBooking(const QSqlDatabase &db, const QString &key, const Card &c, double amount,
                                               const QString &billCode, bool findOnly);
    // Whether the verb's parameters ask only after the key (FindOnly).
    static bool findOnly(const QString &args);
    // Keeps `key` on ledger booking `id` (nothing for an empty key).
    static void keepKey(const QSqlDatabase &db, qint64 id, const QString &key);
    // Whether a cancel under the run key `key` may take back ledger booking
    // `id`: a keyed booking only under its run's key (the booking's own, or
    // "<key>.<line>" of a run that booked several lines) and from the shop
    // that made it; a booking made without a key only by a cancel without one.
    static bool cancelMatchesRun(const QSqlDatabase &db, qint64 id, const QString &key);
    // Marks a booking row of `table` as the bill's.
    static void markBill(const QSqlDatabase &db, const char *table, qint64 id, const QString &guid);
    static const QString kSettledBefore;
    // Takes a detail's change back out; refuses an unknown detail and one
    // cancelled before.
    static void cancel(const QSqlDatabase &db, qint64 detailId);
    // The booking a detail recorded.
    static Booking detail(const QSqlDatabase &db, qint64 detailId);

    // A last day of use in its one stored form: '' for no limit, never NULL.
    static QString lifeLimitText(const QString &date);
    // The SQL test that the account (table alias `alias`, may be empty) can
    // be used today: open, and either without a last day or not past it.
    // Rows an older server stored with a NULL last day read as unlimited.
    static QString usableToday(const QString &alias);

    // The card's accounts as a record set under parent: its money account
    // (category 1, item -1), its points (5) and every account row, with the
    // totals and the parts available today (none of a stopped or expired
    // account).
    static void appendAccountInfoSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId);
    // The card's bought packages as a record set under parent.
    static void appendPackageSet(const QSqlDatabase &db, QDomElement parent, qint64 cardId);

    // The element FundDetails of a deposit mode: its totals as attributes
    // (AlonePresent only when the mode sets it) and its lines as a record set.
    // An empty element for mode 0.
    static QDomElement fundDetails(const QSqlDatabase &db, QDomDocument &doc, qint64 fundModeId);

    // The uses a deposit of `money` buys on a card of that type: on a count
    // card (sale kind 2) money / TimeMoney * TimeRate, cut to whole uses;
    // 0 on any other card. Raises the fault "计次卡每次金额必须大于0" for a
    // count card whose time money is 0 or less, when money is deposited.
    static int countCardTimes(const QSqlDatabase &db, qint64 cardTypeId, double money);

    // A member's credit limit as kept (SvrCreditAccounts.CreditLimitMoney):
    // 0 is no limit, as the shop's mirror reads the same kept value, so the
    // server and the mirror answer one limit for one member; a limit below
    // 0 is never kept (the operator's command refuses it).
    static bool creditWithinLimit(double surplusAfter, double keptLimit);
    // The limit as MemberCredit_GetInfo answers it: "-1" for no limit.
    static QString creditLimitAnswer(double keptLimit);
    // Member credit: a consumption put on the member's credit account (its
    // prepaid part back in prepaid), and its cancel.
    static qint64 creditConsume(const QSqlDatabase &db, qint64 memberId, double money, const QString &billCode,
                                double &prepaid);
    static qint64 creditBack(const QSqlDatabase &db, qint64 memberId, double money, const QString &billCode);
    static void creditCancel(const QSqlDatabase &db, qint64 detailId);
};

} // namespace quellix
