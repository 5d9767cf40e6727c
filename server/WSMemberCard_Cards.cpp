// The card records of WSMemberCard: reading, adding, changing and the card's
// life cycle (loss, activation, change of number, return). A card number is
// unique within its chain only: chains sharing the server each issue their
// own numbers, and a number names the card of the caller's chain.
#include "CardLedger.h"
#include "CardNumbers.h"
#include "ChainScope.h"
#include "GuessLimiter.h"
#include "MemberServiceData.h"
#include "ServerDiskFull.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SlowHashShare.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/CardSecretHash.h"

#include <QSqlDatabase>

#include <future>
#include <optional>

namespace quellix {
namespace {
namespace file_WSMemberCard_Cards {

using D = MemberServiceData;

// The card record as the services send it, with its owner and type. The
// password and the protection code stay on the server: they are checked
// and changed by their own operations and never sent back; a card that has
// a protection code shows a mask in its place, so a screen knows it is set.
const QString kCardColumns = QStringLiteral(
    "SELECT k.ID, k.ShopID, k.CardNO, k.MemberID, m.Code AS MemberCode, m.Name AS MemberName, m.Sex, m.Birth,"
    " m.IsCNBirth, m.Tel, m.MobilePhone, m.PostCode, m.CardID, m.Address, k.CardTypeID, t.Code AS CardTypeCode,"
    " t.Name AS CardTypeName, t.Discount, 0 AS Credit, t.SaleType, t.TimeMoney, t.TimeRate, k.TimeSurplus AS Time,"
    " k.TimeSurplus AS Time2, k.AccountSurplus AS Balance, k.AccountSurplus AS Balance2, k.FundSurplus,"
    " k.FundSurplus AS FundSurplus2, k.Cent AS JF, k.State AS Status,"
    " CASE k.State WHEN 1 THEN '挂失' WHEN 2 THEN '退卡' ELSE '' END AS StatusReason, k.Remark, k.CreateMan,"
    " k.CreateTime, k.EditMan, k.EditTime, t.JFRate, m.SketchImage, m.MainImage, %1 AS ShopName, 0 AS CardProperty,"
    " m.PYCode AS ShortCode, k.AccountSurplus AS MoneySurplus, 0 AS CreditLimitMoney, k.ID AS AccountID,"
    " k.LiftTerminateTime, k.AccountSurplus AS TotalAccountMoney, k.FundSurplus AS ValidSurplusFundMoney,"
    " t.GainMoneyRote, t.AccountMinimumMoney, p.CardNO AS vhrParentCardNo, k.ParentCardID AS intParentCardID,"
    " k.AccountSurplus AS MoneyAccountBalance, k.AccountSurplus AS MoneyAccountBalance2, k.CardTypeID AS CardTypeID2,"
    " ifnull(c.AccountSurplus, 0) AS decMemberCreditBalance, 0 AS decPresentMoneyBalance,"
    " k.CanDeductSCharge AS intCanDeductSCharge, k.CanSendNotifySMS AS intCanSendNotifySMS,"
    " ifnull(t.CanFundAgain, 1) AS intCanFundAgain,"
    " CASE WHEN ifnull(k.SafeKey, '')='' THEN '' ELSE '******' END AS SafeKey FROM SvrCards k LEFT JOIN SvrMembers m ON m.ID=k.MemberID"
    " LEFT JOIN SvrCardTypes t ON t.ID=k.CardTypeID LEFT JOIN SvrCards p ON p.ID=k.ParentCardID"
    " LEFT JOIN SvrCreditAccounts c ON c.MemberID=k.MemberID")
                                     .arg(ShopSession::nameSql(QStringLiteral("k.ShopUser")));

enum CardState { Normal = 0, Lost = 1, Returned = 2 };

QString cardRows(const SoapCall &call, const QString &where, const QVariantList &values)
{
    return D::recordSetReply(call, kCardColumns + where, values);
}

bool changeCard(const SoapCall &call, const QString &set, const QVariantList &values, const QString &condition = QString())
{
    QVariantList binds = values;
    binds << call.argInt(QStringLiteral("id"));
    return D::open(call).withDatabase([&](const QSqlDatabase &db) {
        return D::exec(db, QStringLiteral("UPDATE SvrCards SET ") + set + QStringLiteral(" WHERE ID=?") + condition, binds)
                   .numRowsAffected()
            > 0;
    });
}

// A held card left alone with its number's form once the other took a new
// number is that number's card again.
void releaseLoneHeld(const QSqlDatabase &db, const QString &key)
{
    D::exec(db, QStringLiteral("UPDATE SvrCards SET CardHeld=0 WHERE CardKey=? AND CardHeld<>0 AND ShopID") + ChainScope::callerShopsSql()
                    + QStringLiteral(" AND (SELECT count(*) FROM SvrCards o WHERE o.CardKey=? AND o.ShopID")
                    + ChainScope::callerShopsSql() + QStringLiteral(")=1"),
            {key, key});
}

// The key a card has now ('' when there is no such card).
QString keyOfCard(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT CardKey FROM SvrCards WHERE ID=?"), {id});
    return q.next() ? q.value(0).toString() : QString();
}

// The look-up's conditions: card number, member and card type, when given.
QString lookUpWhere(const SoapCall &call, QVariantList &binds)
{
    QString where = QStringLiteral(" WHERE k.ShopID") + ChainScope::callerShopsSql();
    // The look-up names the card's fields; the record's own are k's.
    const QString lookup = call.arg(QStringLiteral("lookup"));
    for (const char *key : {"CardNO", "MemberID", "CardTypeID"}) {
        const QString name = QString::fromLatin1(key);
        const QString value = [&] {
            for (const QString &part : lookup.split(QLatin1Char(';')))
                if (part.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
                    return part.section(QLatin1Char('='), 1);
            return QString();
        }();
        if (value.isEmpty())
            continue;
        // A number names its card by its one form.
        if (name == QLatin1String("CardNO")) {
            where += QStringLiteral(" AND ") + CardNumbers::namedBy(QStringLiteral("k."));
            binds << CardNumbers::key(value);
            continue;
        }
        where += QStringLiteral(" AND k.") + name + QStringLiteral("=?");
        binds << value;
    }
    return where;
}

SoapResult getMemberCardXMLString(const SoapCall &call)
{
    return SoapResult::text(cardRows(call, QStringLiteral(" WHERE k.ID=?"), {call.argInt(QStringLiteral("id"))}));
}

SoapResult getMemberCardByCardNO(const SoapCall &call)
{
    return SoapResult::text(cardRows(call,
                                     QStringLiteral(" WHERE ") + CardNumbers::namedBy(QStringLiteral("k.")) + QStringLiteral(" AND k.ShopID")
                                         + ChainScope::callerShopsSql(),
                                     {CardNumbers::key(call.arg(QStringLiteral("cardno")))}));
}

SoapResult checkMemberSameCardNO(const SoapCall &call)
{
    const int found = D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE ") + CardNumbers::takenBy()
                                          + QStringLiteral(" AND ID<>? AND ShopID") + ChainScope::callerShopsSql(),
                                {CardNumbers::key(call.arg(QStringLiteral("cardno"))), call.argInt(QStringLiteral("id"))});
    // True when no other card has the number: it may be used.
    return SoapResult::boolean(found == 0);
}

// A secret kept in an old form (the fast hash, or plain from before hashing)
// is made again in the slow form once a right check proved the text.
// `column` is one of our own two names, never outside input.
void rehashIfOld(const QSqlDatabase &db, const QString &column, qint64 id, const QString &stored, const QString &typed)
{
    if (!CardSecretHash::NeedsRehash(stored))
        return;
    D::exec(db, QStringLiteral("UPDATE SvrCards SET ") + column + QStringLiteral("=? WHERE ID=? AND ") + column + QStringLiteral("=?"),
            {CardSecretHash::Make(typed), id, stored});
}

// Whether the typed text is the card's password or safe key (`column`, one
// of our own two names). Only a card that exists is counted (the chain check
// already refused another chain's), so nobody locks a card before it is
// issued. The try goes through the card's one count (GuessLimiter::check),
// and the slow hash is verified outside the store's lock in a place of the
// chain's share of hashing: a flood of guesses neither holds up the other
// chains' requests nor takes the server's memory.
// An empty entry on a card that has the secret is a password not typed yet:
// answered false (the shop asks for it) and never counted, as it is one
// single text with nothing to guess; on a card without one it passes.
bool secretMatches(const SoapCall &call, GuessLimiter::Kind kind, const QString &column, const QString &where,
                   const QVariant &card, const QString &typed)
{
    // The place comes first, so a flood answered busy costs the store nothing;
    // an empty entry is never hashed and needs none.
    std::optional<SlowHashShare::Place> place;
    if (!typed.isEmpty())
        place.emplace(SlowHashShare::takeOrRefuse(ChainScope::chainOf(call)));
    ServerStore &store = D::open(call);
    struct Found
    {
        qint64 id = 0;
        QString stored;
    };
    const Found found = store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, ") + column + QStringLiteral(" FROM SvrCards WHERE ") + where, {card});
        if (!q.next())
            return Found{};
        const Found f{q.value(0).toLongLong(), q.value(1).toString()};
        // A card without a safe key has none to guess.
        if (f.stored.isEmpty() && kind == GuessLimiter::Kind::CardSafeKey)
            return Found{};
        return f;
    });
    if (found.id == 0 || (typed.isEmpty() && !found.stored.isEmpty()))
        return false;
    const auto outcome = GuessLimiter::check(
        store, {{kind, QString::number(found.id)}},
        [&] {
            GuessLimiter::noteCompared(kind);
            return CardSecretHash::Matches(found.stored, typed);
        },
        true);
    if (outcome.verdict == GuessLimiter::Verdict::Refused)
        throw SoapFaultError(outcome.why);
    if (outcome.verdict == GuessLimiter::Verdict::Wrong)
        return false;
    // Only a keeping of the card: the old hash still checks the secret, and
    // the next right try makes the new one. A disk that refuses it does not
    // make a right secret wrong, nor the answer a failure.
    try {
        store.withDatabase([&](const QSqlDatabase &db) {
            rehashIfOld(db, column, found.id, found.stored, typed);
            return 0;
        });
    } catch (const std::exception &e) {
        const QString cause = QString::fromUtf8(e.what());
        if (!ServerDiskFull::IsDiskFailure(cause))
            throw;
        ServerDiskFull::Log(QStringLiteral("card secret rehash"), cause);
    }
    return true;
}

// A new secret's slow hash, made in a place of the caller's chain's share.
QString hashInShare(const SoapCall &call, const QString &secret)
{
    const SlowHashShare::Place place = SlowHashShare::takeOrRefuse(ChainScope::chainOf(call));
    return CardSecretHash::Make(secret);
}

SoapResult checkMemberCardSafeKey(const SoapCall &call)
{
    const bool checked = secretMatches(call, GuessLimiter::Kind::CardSafeKey, QStringLiteral("SafeKey"),
                                       CardNumbers::namedBy() + QStringLiteral(" AND ShopID") + ChainScope::callerShopsSql(),
                                       CardNumbers::key(call.arg(QStringLiteral("cardno"))), call.arg(QStringLiteral("safekey")));
    return SoapResult::text(D::valueRows({{QStringLiteral("Checked"), checked ? QStringLiteral("1") : QStringLiteral("0")}}));
}

SoapResult insertMemberCardR(const SoapCall &call)
{
    const QHash<QString, QString> card = D::readRecord(call.arg(QStringLiteral("membercardinfoxml")));
    const double money = call.argMoney(QStringLiteral("accountmoney"));
    const double fund = call.argMoney(QStringLiteral("fundmoney"));
    if (money < 0 || fund < 0 || fund > money)
        throw SoapFaultError(QStringLiteral("存款金额有误"));
    const QString cardNo = CardNumbers::written(card.value(QStringLiteral("CardNO")));
    // The number's form is made here, before the store's lock.
    const QString cardKey = CardNumbers::key(cardNo);
    if (cardKey.isEmpty())
        throw SoapFaultError(QStringLiteral("卡号不能为空"));
    const auto flag = [&](const char *name) {
        const QString v = card.value(QString::fromLatin1(name));
        return v.isEmpty() ? 1 : v.toInt();
    };
    // The two slow hashes (64 MB and most of a second each on a busy
    // machine) are made side by side and before the store's lock: made under
    // it, one after the other, they held every call of every shop, the
    // issuing program's own among them, for their whole time.
    // Both take a place of the chain's share of hashing; with room for one
    // only they are made one after the other.
    QString password, safeKey;
    if (auto both = SlowHashShare::take(ChainScope::chainOf(call), 2)) {
        auto passwordHash = std::async(std::launch::async,
                                       [typed = card.value(QStringLiteral("Password"))] { return CardSecretHash::Make(typed); });
        safeKey = CardSecretHash::Make(card.value(QStringLiteral("SafeKey")));
        password = passwordHash.get();
    } else {
        const SlowHashShare::Place one = SlowHashShare::takeOrRefuse(ChainScope::chainOf(call));
        password = CardSecretHash::Make(card.value(QStringLiteral("Password")));
        safeKey = CardSecretHash::Make(card.value(QStringLiteral("SafeKey")));
    }
    // The card is the issuing shop's: the session's own.
    const qint64 shop = ChainScope::actingShop(call, card.value(QStringLiteral("ShopID")).toLongLong());
    // The card, its uses and the counts lifted are one write: a shop told
    // the card was issued finds it whole, one told it was refused finds none.
    const qint64 id = D::open(call).withDatabase([&](const QSqlDatabase &db) -> qint64 {
        D::Transaction tx(db);
        // A number whose form a card of the chain has (a held one too) is that card's.
        QSqlQuery same = D::exec(db, QStringLiteral("SELECT 1 FROM SvrCards WHERE ") + CardNumbers::takenBy() + QStringLiteral(" AND ShopID")
                                         + ChainScope::callerShopsSql(),
                                 {cardKey});
        if (same.next())
            return 0;
        // A first deposit on a count card buys its uses as any deposit does.
        const int times = CardLedger::countCardTimes(db, card.value(QStringLiteral("CardTypeID")).toInt(), money);
        QSqlQuery q = D::exec(db,
                              QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, CardKey, MemberID, CardTypeID, Password,"
                                             " SafeKey, AccountSurplus, FundSurplus, Remark, CreateMan, CreateTime,"
                                             " EditMan, EditTime, LiftTerminateTime, CanDeductSCharge, CanSendNotifySMS, ShopUser)"
                                             " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                              {shop, cardNo, cardKey,
                               card.value(QStringLiteral("MemberID")).toInt(),
                               card.value(QStringLiteral("CardTypeID")).toInt(),
                               password, safeKey, money, fund, card.value(QStringLiteral("Remark")),
                               card.value(QStringLiteral("CreateMan")), card.value(QStringLiteral("CreateTime")),
                               card.value(QStringLiteral("EditMan")), card.value(QStringLiteral("EditTime")),
                               card.value(QStringLiteral("LiftTerminateTime")), flag("intCanDeductSCharge"),
                               flag("intCanSendNotifySMS"), D::requestShop()});
        const qint64 newId = q.lastInsertId().toLongLong();
        if (times > 0)
            D::exec(db, QStringLiteral("UPDATE SvrCards SET TimeSurplus=? WHERE ID=?"), {times, newId});
        // A count left under the number (kept from before the cards were
        // counted only once issued) is not the new card's.
        for (const auto kind : {GuessLimiter::Kind::CardPassword, GuessLimiter::Kind::CardSafeKey})
            GuessLimiter::lift(call.server->store(), kind, QString::number(newId));
        tx.commit();
        return newId;
    });
    if (id == 0)
        throw SoapFaultError(QStringLiteral("卡号已经存在: ") + cardNo);
    return SoapResult::text(QString::number(id));
}

SoapResult updateMemberCard(const SoapCall &call)
{
    const QHash<QString, QString> card = D::readRecord(call.arg(QStringLiteral("membercardinfoxml")));
    const int id = card.value(QStringLiteral("ID")).toInt();
    // The number's form is made here, before the store's lock.
    const QString cardNo = CardNumbers::written(card.value(QStringLiteral("CardNO")));
    const QString key = CardNumbers::key(cardNo);
    if (key.isEmpty())
        throw SoapFaultError(QStringLiteral("卡号不能为空"));
    const bool done = D::open(call).withDatabase([&](const QSqlDatabase &db) {
        // A card keeps its own number's form (held or not); another form is
        // the card's only when no card of the chain has it, and settles a
        // held card.
        QSqlQuery own = D::exec(db, QStringLiteral("SELECT CardKey, CardHeld FROM SvrCards WHERE ID=?"), {id});
        const bool keeps = own.next() && own.value(0).toString() == key;
        const int held = keeps ? own.value(1).toInt() : 0;
        own.finish();
        QSqlQuery same = D::exec(db, QStringLiteral("SELECT 1 FROM SvrCards WHERE ") + CardNumbers::takenBy()
                                         + QStringLiteral(" AND ID<>? AND ShopID") + ChainScope::callerShopsSql(),
                                 {key, id});
        if (!keeps && same.next())
            throw SoapFaultError(QStringLiteral("卡号已经存在: ") + cardNo);
        same.finish();
        // The password and the protection code change only through their own
        // operations; the balances only through bookings.
        const auto flag = [&](const char *name) {
            const QString v = card.value(QString::fromLatin1(name));
            return v.isEmpty() ? 1 : v.toInt();
        };
        const QString before = keyOfCard(db, id);
        const bool changed = D::exec(db, QStringLiteral("UPDATE SvrCards SET CardNO=?, CardKey=?, CardHeld=?, MemberID=?, CardTypeID=?, Remark=?,"
                                          " EditMan=?, EditTime=?, LiftTerminateTime=?, CanDeductSCharge=?, CanSendNotifySMS=?"
                                          " WHERE ID=?"),
                       {cardNo, key, held, card.value(QStringLiteral("MemberID")).toInt(),
                        card.value(QStringLiteral("CardTypeID")).toInt(), card.value(QStringLiteral("Remark")),
                        card.value(QStringLiteral("EditMan")), card.value(QStringLiteral("EditTime")),
                        card.value(QStringLiteral("LiftTerminateTime")), flag("intCanDeductSCharge"),
                        flag("intCanSendNotifySMS"), id})
                                 .numRowsAffected()
            > 0;
        if (changed && before != key)
            releaseLoneHeld(db, before);
        return changed;
    });
    return SoapResult::boolean(done);
}

// A new password is the shop lifting a lock that guessing put on the card.
// A secret set anew is the shop lifting a lock that guessing put on the
// card: the new secret and the lock lifted are one write, so a card answered
// as changed is never left locked, nor one refused changed.
bool changeSecret(const SoapCall &call, const QString &column, GuessLimiter::Kind kind)
{
    const QString hashed = hashInShare(call, call.arg(column.toLower()));
    return D::open(call).withDatabase([&](const QSqlDatabase &db) {
        D::Transaction tx(db);
        const bool done = changeCard(call, column + QStringLiteral("=?"), {hashed});
        if (done)
            GuessLimiter::lift(call.server->store(), kind, QString::number(call.argInt(QStringLiteral("id"))));
        tx.commit();
        return done;
    });
}

SoapResult updatePWMemberCard(const SoapCall &call)
{
    return SoapResult::boolean(changeSecret(call, QStringLiteral("Password"), GuessLimiter::Kind::CardPassword));
}

SoapResult updateSKMemberCard(const SoapCall &call)
{
    return SoapResult::boolean(changeSecret(call, QStringLiteral("SafeKey"), GuessLimiter::Kind::CardSafeKey));
}

// Only a card in use can be lost, only a lost card activated, and a
// returned card stays returned.
SoapResult lossMemberCard(const SoapCall &call)
{
    return SoapResult::boolean(changeCard(call, QStringLiteral("State=?"), {int(Lost)}, QStringLiteral(" AND State=0")));
}

SoapResult activeMemberCard(const SoapCall &call)
{
    return SoapResult::boolean(changeCard(call, QStringLiteral("State=?"), {int(Normal)}, QStringLiteral(" AND State=1")));
}

SoapResult backMemberCard(const SoapCall &call)
{
    return SoapResult::boolean(changeCard(call, QStringLiteral("State=?"), {int(Returned)}, QStringLiteral(" AND State<>2")));
}

SoapResult changeMemberCard(const SoapCall &call)
{
    const QString newNo = CardNumbers::written(call.arg(QStringLiteral("newcardno")));
    // The number's form is made here, before the store's lock.
    const QString newKey = CardNumbers::key(newNo);
    if (newKey.isEmpty())
        throw SoapFaultError(QStringLiteral("新卡号已经存在: ") + newNo);
    const QString password = hashInShare(call, call.arg(QStringLiteral("newcardpsw")));
    // The store keeps no number unique by itself (each chain has its own
    // numbers), so the look and the change are one step.
    const std::optional<bool> done = D::open(call).withDatabase([&](const QSqlDatabase &db) -> std::optional<bool> {
        if (D::exec(db, QStringLiteral("SELECT 1 FROM SvrCards WHERE ") + CardNumbers::takenBy() + QStringLiteral(" AND ShopID")
                            + ChainScope::callerShopsSql(),
                    {newKey})
                .next())
            return std::nullopt;
        // A new number of its own settles a held card, and the card it was
        // held with when that is left alone.
        const QString before = keyOfCard(db, call.argInt(QStringLiteral("id")));
        const bool changed = changeCard(call, QStringLiteral("CardNO=?, CardKey=?, CardHeld=0, Password=?, State=0"),
                                        {newNo, newKey, password});
        if (changed)
            releaseLoneHeld(db, before);
        return changed;
    });
    if (!done)
        throw SoapFaultError(QStringLiteral("新卡号已经存在: ") + newNo);
    return SoapResult::boolean(*done);
}

SoapResult checkMemberCardPW(const SoapCall &call)
{
    return SoapResult::boolean(secretMatches(call, GuessLimiter::Kind::CardPassword, QStringLiteral("Password"),
                                             QStringLiteral("ID=?"), call.argInt(QStringLiteral("id")),
                                             call.arg(QStringLiteral("password"))));
}

SoapResult getMemberCardTotalRecordsByLookUp(const SoapCall &call)
{
    QVariantList binds;
    const QString where = lookUpWhere(call, binds);
    return SoapResult::integer(D::scalar(call, QStringLiteral("SELECT COUNT(*) FROM SvrCards k") + where, binds));
}

SoapResult getMemberCardByLookUp(const SoapCall &call)
{
    QVariantList binds;
    QString where = lookUpWhere(call, binds) + QStringLiteral(" ORDER BY k.ID LIMIT ? OFFSET ?");
    binds << call.argInt(QStringLiteral("limitmaxrowcount")) << call.argInt(QStringLiteral("limitfirstrow"));
    return SoapResult::text(cardRows(call, where, binds));
}

const SoapOperationRegistry::Registration r1("WSMemberCard", "GetMemberCardXMLString", getMemberCardXMLString, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r2("WSMemberCard", "GetMemberCardByCardNO", getMemberCardByCardNO, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r3("WSMemberCard", "CheckMemberSameCardNO", checkMemberSameCardNO, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r4("WSMemberCard", "CheckMemberCardSafeKey", checkMemberCardSafeKey);
const SoapOperationRegistry::Registration r5("WSMemberCard", "InsertMemberCardR", insertMemberCardR);
const SoapOperationRegistry::Registration r6("WSMemberCard", "UpdateMemberCard", updateMemberCard);
const SoapOperationRegistry::Registration r7("WSMemberCard", "UpdatePWMemberCard", updatePWMemberCard);
const SoapOperationRegistry::Registration r8("WSMemberCard", "UpdateSKMemberCard", updateSKMemberCard);
const SoapOperationRegistry::Registration r9("WSMemberCard", "LossMemberCard", lossMemberCard);
const SoapOperationRegistry::Registration r10("WSMemberCard", "ActiveMemberCard", activeMemberCard);
const SoapOperationRegistry::Registration r11("WSMemberCard", "BackMemberCard", backMemberCard);
const SoapOperationRegistry::Registration r12("WSMemberCard", "ChangeMemberCard", changeMemberCard);
const SoapOperationRegistry::Registration r13("WSMemberCard", "CheckMemberCardPW", checkMemberCardPW);
const SoapOperationRegistry::Registration r14("WSMemberCard", "GetMemberCardTotalRecordsByLookUp",
                                              getMemberCardTotalRecordsByLookUp, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r15("WSMemberCard", "GetMemberCardByLookUp", getMemberCardByLookUp, SoapOperationRegistry::Reads{});

} // namespace file_WSMemberCard_Cards
} // namespace
} // namespace quellix
