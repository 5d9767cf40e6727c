#include "OperatorCommands.h"

#include "CardNumbers.h"
#include "ChainScope.h"
#include "GuessLimiter.h"
#include "MemberServiceData.h"
#include "OlderFileUpgrade.h"
#include "SMSServiceStore.h"
#include "ServerNames.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "core/tools/GbkCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace quellix {
namespace {

using Outcome = OperatorCommands::Outcome;
using End = OperatorCommands::End;

const QString kSays = QStringLiteral("quellix-server: ");

Outcome done(const QString &text)
{
    return {End::Done, kSays + text};
}
Outcome refused(const QString &text)
{
    return {End::Refused, kSays + text};
}
Outcome badInput(const QString &text)
{
    return {End::BadInput, kSays + text};
}

// "name=value" split at its first '='; nullopt without one.
std::optional<std::pair<QString, QString>> splitPair(const QString &value)
{
    const qsizetype at = value.indexOf(QLatin1Char('='));
    if (at < 0)
        return std::nullopt;
    return std::make_pair(value.left(at), value.mid(at + 1));
}

QString headShopKey(const QString &user)
{
    return QStringLiteral("Shop.") + user + QStringLiteral(".HeadShop");
}

QString headShopOf(const ServerStore &store, const QString &user)
{
    return store.value(headShopKey(user)).trimmed();
}

// The account as the store spells it (names are matched without regard
// to case), '' when there is none.
QString accountNamed(const ServerStore &store, const QString &given)
{
    const auto account = store.shopAccount(OperatorCommands::userName(given));
    return account ? account->userName : QString();
}

// A password the log-in digest can be made of (its GBK bytes), with no
// control character, 6 to 64 characters; '' when it is fine.
QString passwordFault(const QString &password)
{
    if (password.size() < 6 || password.size() > 64)
        return QStringLiteral("a password has 6 to 64 characters");
    for (const QChar c : password)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("a password has no control characters");
    if (GbkCodec::decode(GbkCodec::encode(password)) != password)
        return QStringLiteral("a password has only characters the shop program can send");
    return QString();
}

std::optional<QString> readPassword(const OperatorCommands::ReadSecret &readSecret, const QString &user, QString &fault)
{
    const std::optional<QString> password = readSecret(QStringLiteral("password for %1: ").arg(user));
    if (!password) {
        fault = QStringLiteral("no password for %1 on the standard input").arg(user);
        return std::nullopt;
    }
    fault = passwordFault(*password);
    if (!fault.isEmpty())
        return std::nullopt;
    return password;
}

Outcome addAccount(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &readSecret)
{
    const QString user = OperatorCommands::userName(value);
    if (!OperatorCommands::validNewUserName(user))
        return badInput(QStringLiteral("bad account name %1 (1 to 32 letters, digits, '_', '-' or '@')").arg(value));
    // One name, however it is written: a name whose one form is an
    // account's is that account.
    if (const auto account = store.shopAccount(user))
        return refused(QStringLiteral("%1 is already an account (%2; --set-password changes its password)")
                           .arg(user, account->userName));
    if (const QString held = store.heldAccountNamed(user); !held.isEmpty())
        return refused(QStringLiteral("%1 is already an account (%2, held: --list)").arg(user, held));
    QString fault;
    const std::optional<QString> password = readPassword(readSecret, user, fault);
    if (!password)
        return badInput(fault);
    ShopSession::addAccount(store, user, *password);
    return done(QStringLiteral("account %1 made").arg(user));
}

Outcome setPassword(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &readSecret)
{
    const QString user = accountNamed(store, value);
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(value)));
    QString fault;
    const std::optional<QString> password = readPassword(readSecret, user, fault);
    if (!password)
        return badInput(fault);
    ShopSession::addAccount(store, user, *password);
    return done(QStringLiteral("password of %1 changed").arg(user));
}

// Whether the account's own shops hold cards or members: moving it to
// another chain would give them to that chain.
bool hasOwnRecords(ServerStore &store, const QString &user)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ChainScope::ensureTables(db);
        const QList<qint64> shops = ChainScope::shopsOfAccount(db, user);
        if (shops.isEmpty())
            return false;
        QStringList numbers;
        for (const qint64 shop : shops)
            numbers << QString::number(shop);
        for (const char *table : {"SvrCards", "SvrMembers", "SvrCardTypes"}) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT 1 FROM %1 WHERE ShopID IN (%2) LIMIT 1")
                           .arg(QLatin1String(table), numbers.join(QLatin1Char(','))))
                && q.next())
                return true;
        }
        return false;
    });
}

// "--head-shop branch=head" names a new branch's head shop; moving an
// account that is already a chain's (a branch, or a head shop with its own
// cards and members) into another chain gives its rows to that chain, and
// is done only by --move-to-chain, never by a slip.
Outcome headShop(ServerStore &store, const QString &value, bool move)
{
    const auto pair = splitPair(value);
    if (!pair)
        return badInput(QStringLiteral("bad head shop %1 (branch=head)").arg(value));
    const QString branch = accountNamed(store, pair->first);
    const QString head = accountNamed(store, pair->second);
    if (branch.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->first)));
    if (head.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->second)));
    if (ServerNames::sameKept(branch, head))
        return refused(QStringLiteral("%1 cannot be its own head shop").arg(branch));
    // A chain is one head shop and its branches: a head shop is no branch,
    // and a branch heads nothing.
    if (!headShopOf(store, head).isEmpty())
        return refused(QStringLiteral("%1 is a branch of %2, not a head shop").arg(head, headShopOf(store, head)));
    const bool heads = store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM ServerValues WHERE vhrKey LIKE 'Shop.%.HeadShop'"
                                                                 " AND trim(vhrValue)=? COLLATE NOCASE LIMIT 1"),
                                              {branch});
        return q.next();
    });
    if (heads)
        return refused(QStringLiteral("%1 is the head shop of other accounts").arg(branch));
    const QString before = headShopOf(store, branch);
    if (ServerNames::sameKept(before, head))
        return done(QStringLiteral("%1 is already a branch of %2").arg(branch, before));
    // Moving a branch moves its rows to another chain: not done by a slip.
    if (!before.isEmpty() && !move)
        return refused(QStringLiteral("%1 is a branch of %2 (--move-to-chain %1=%3 moves it and its cards and members)")
                           .arg(branch, before, head));
    if (before.isEmpty() && !move && hasOwnRecords(store, branch))
        return refused(QStringLiteral("%1 is a head shop with its own cards and members (--move-to-chain %1=%2 gives them"
                                      " to the chain of %2)")
                           .arg(branch, head));
    store.setValue(headShopKey(branch), head);
    if (move)
        return done(QStringLiteral("%1 is a branch of %2; its cards and members are the chain of %2's").arg(branch, head));
    return done(QStringLiteral("%1 is a branch of %2").arg(branch, head));
}

Outcome recordShop(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    // A chain's shop numbers are the ones its accounts are given here; no
    // shop takes one by naming it.
    const auto pair = splitPair(value);
    const qint64 shop = pair ? ServerNames::shopNumber(pair->second) : 0;
    if (shop <= 0 || shop > OperatorCommands::MaxShopNumber)
        return badInput(QStringLiteral("bad shop number in %1").arg(value));
    const QString user = accountNamed(store, pair->first);
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->first)));
    if (!ChainScope::assignShop(store, shop, user))
        return refused(QStringLiteral("shop %1 is another account's").arg(shop));
    return done(QStringLiteral("shop %1 recorded for %2").arg(shop).arg(user));
}

// A name as the list shows it: one that is not plain printable text is
// marked, with its letters' code points, so two names that look alike are
// told apart.
QString shownName(const QString &name)
{
    if (ServerNames::plainText(name))
        return name;
    QStringList points;
    for (const char32_t c : name.toUcs4())
        points << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 [not plain text: %2]").arg(name, points.join(QLatin1Char(' ')));
}

// "user=name|contact|telephone|address": the shop's details the chain keeps
// for a web account, which the shop downloads into its own record and the
// transfer windows name it by. Each is written plainly and held as long as
// the shop's record holds it; a longer one is refused, never cut.
Outcome shopDetails(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const QString form = QStringLiteral("(user=name|contact|telephone|address)");
    const auto pair = splitPair(value);
    const QStringList given = pair ? pair->second.split(QLatin1Char('|')) : QStringList();
    if (given.size() != ShopSession::shopDetailFields().size())
        return badInput(QStringLiteral("bad shop details %1 %2").arg(value, form));
    QStringList fields;
    for (const QString &one : given) {
        const QString field = ServerNames::tooLong(one) ? one : ServerNames::written(one);
        if (field.size() > ShopSession::ShopDetailChars)
            return badInput(QStringLiteral("%1 has more than %2 characters").arg(field).arg(ShopSession::ShopDetailChars));
        if (!field.isEmpty() && !ServerNames::plainText(field))
            return badInput(QStringLiteral("%1 is not plain text").arg(shownName(field)));
        fields << field;
    }
    if (fields.first().isEmpty())
        return badInput(QStringLiteral("bad shop details %1: the shop has a name %2").arg(value, form));
    const QString user = accountNamed(store, pair->first);
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->first)));
    for (qsizetype i = 0; i < fields.size(); ++i)
        store.setValue(ShopSession::shopDetailKey(user, ShopSession::shopDetailFields().at(i)), fields.at(i));
    // The transfers keep a shop's name in the row made at its first transfer.
    store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery made = MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='StoreShops'"));
        if (made.next())
            MemberServiceData::exec(db, QStringLiteral("UPDATE StoreShops SET vhrShopName=? WHERE vhrUserName=? COLLATE NOCASE"),
                                    {fields.first(), user});
        return 0;
    });
    return done(QStringLiteral("shop details of %1: %2").arg(user, fields.join(QLatin1Char('|'))));
}

// A shop number recorded for the wrong account (or a wrong number) is taken
// back as long as the shop kept nothing on the server under it.
Outcome dropShop(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const auto pair = splitPair(value);
    const qint64 shop = pair ? ServerNames::shopNumber(pair->second) : 0;
    if (shop <= 0 || shop > OperatorCommands::MaxShopNumber)
        return badInput(QStringLiteral("bad shop number in %1 (user=number)").arg(value));
    const QString user = accountNamed(store, pair->first);
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->first)));
    const QString owner = store.withDatabase([&](const QSqlDatabase &db) {
        ChainScope::ensureTables(db);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT UserName FROM SvrShopAccounts WHERE ShopID=?"), {shop});
        return q.next() ? q.value(0).toString() : QString();
    });
    if (owner.isEmpty())
        return refused(QStringLiteral("shop %1 is no account's (--record-shop)").arg(shop));
    if (!ServerNames::sameKept(owner, user))
        return refused(QStringLiteral("shop %1 is recorded for %2, not for %3").arg(shop).arg(owner, user));
    if (const QStringList held = ChainScope::shopHoldings(store, shop); !held.isEmpty())
        return refused(QStringLiteral("shop %1 already has data on this server (%2); its record stays")
                           .arg(shop)
                           .arg(held.join(QStringLiteral(", "))));
    ChainScope::forgetShop(store, shop);
    return done(QStringLiteral("shop %1 is no longer recorded for %2; its key is gone with it").arg(shop).arg(user));
}

Outcome giveSerial(ServerStore &store, const QString &value, bool move)
{
    const auto pair = splitPair(value);
    if (!pair || ShopSession::serialName(pair->first).isEmpty())
        return badInput(QStringLiteral("bad serial in %1 (serial=user)").arg(value));
    const QString serial = ShopSession::serialName(pair->first);
    const QString user = accountNamed(store, pair->second);
    QString heldBy;
    switch (ShopSession::giveSerial(store, serial, user, move, &heldBy)) {
    case ShopSession::SerialGiven::Given:
        return done(QStringLiteral("serial %1 given to the chain of %2").arg(serial, user)
                    + (heldBy.isEmpty() ? QString() : QStringLiteral(" (taken from the chain of %1)").arg(heldBy)));
    case ShopSession::SerialGiven::AlreadyTheChains:
        return done(QStringLiteral("serial %1 is already the chain of %2's").arg(serial, user));
    case ShopSession::SerialGiven::HeldByAnother:
        return refused(QStringLiteral("serial %1 is the chain of %2's (--move-serial takes it from that chain)")
                           .arg(serial, heldBy));
    case ShopSession::SerialGiven::NoAccount:
        break;
    case ShopSession::SerialGiven::NoSerial:
        return badInput(QStringLiteral("bad serial in %1 (serial=user)").arg(value));
    }
    return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(pair->second)));
}

Outcome unlockAccount(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const QString user = accountNamed(store, value);
    // A mistyped name must not look like a lock lifted.
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(value)));
    GuessLimiter::lift(store, GuessLimiter::Kind::WebAccount, user);
    return done(QStringLiteral("account %1 unlocked").arg(user));
}

// The held account a value names: the one spelt exactly so, else the one
// spelt so once written plainly ('' when none, or when that is several).
QString heldNamed(const ServerStore &store, const QString &value)
{
    const QStringList held = store.heldAccountNames();
    if (held.contains(value))
        return value;
    QStringList written;
    for (const QString &name : held)
        if (ServerNames::written(name) == ServerNames::written(value))
            written << name;
    return written.size() == 1 ? written.first() : QString();
}

// A held account of an older file becomes the account of its name's form;
// those it was one with stay held until they are dropped.
Outcome keepHeldAccount(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const QString held = heldNamed(store, value);
    if (held.isEmpty())
        return refused(QStringLiteral("no held account %1 (--list names them)").arg(value));
    if (const auto account = store.shopAccount(held))
        return refused(QStringLiteral("account %1 already has the name of %2; drop %2 (--drop-held-account)").arg(account->userName, held));
    store.keepHeldAccount(held);
    return done(QStringLiteral("account %1 kept: the name is its own").arg(held));
}

// A held account that no shop, serial or branch names goes with its password.
Outcome dropHeldAccount(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const QString held = heldNamed(store, value);
    if (held.isEmpty())
        return refused(QStringLiteral("no held account %1 (--list names them)").arg(value));
    const QStringList holds = store.withDatabase([&](const QSqlDatabase &db) {
        ChainScope::ensureTables(db);
        QStringList out;
        QStringList shops;
        for (const qint64 shop : ChainScope::shopsOfAccount(db, held))
            shops << QString::number(shop);
        if (!shops.isEmpty())
            out << QStringLiteral("shops ") + shops.join(QLatin1Char(','));
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT count(*) FROM ServerValues WHERE vhrValue=?"
                                                                 " AND (vhrKey LIKE 'Serial.%.Chain' OR vhrKey LIKE 'Shop.%.HeadShop')"),
                                              {held});
        if (q.next() && q.value(0).toInt() > 0)
            out << QStringLiteral("serials or branches");
        return out;
    });
    if (!holds.isEmpty())
        return refused(QStringLiteral("account %1 holds %2; nothing was dropped").arg(held, holds.join(QStringLiteral(" and "))));
    store.dropHeldAccount(held);
    return done(QStringLiteral("held account %1 dropped").arg(held));
}

// A shop's key for its sale data and pictures, made by the server and shown
// this once: the server keeps only its digest, so a lost key is made again.
Outcome makeShopKey(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const qint64 shop = ServerNames::shopNumber(value);
    if (shop <= 0)
        return badInput(QStringLiteral("bad shop number %1").arg(value));
    if (!ChainScope::isRecordedShop(store, shop))
        return refused(QStringLiteral("shop %1 is no account's; record it first").arg(shop));
    return done(QStringLiteral("key of shop %1 (shown only now): %2").arg(shop).arg(ChainScope::makeShopKey(store, shop)));
}

// The key the shops' SMS log-in answers are scrambled with, made by the
// server and shown this once; each shop enters it in its program. Making it
// again replaces it, and every shop then enters the new one.
Outcome makeSmsKey(ServerStore &store, const QString &, const OperatorCommands::ReadSecret &)
{
    const QString key = SMSServiceStore::makeLoginKey(store);
    return done(QStringLiteral("SMS log-in key of this server (shown only now): %1").arg(key));
}

// Serials shops logged in with that no chain has been given yet: what the
// operator gives with --assign-serial once the shop has read its serial out.
QStringList serialCandidates(const QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT vhrKey FROM ServerValues WHERE vhrKey LIKE 'Serial.%.Owner.%'"
                                                             " ORDER BY vhrKey"));
    while (q.next()) {
        const QString key = q.value(0).toString();
        const qsizetype owner = key.indexOf(QLatin1String(".Owner."));
        const QString serial = key.mid(7, owner - 7);
        const QString chain = key.mid(owner + 7);
        QSqlQuery given = MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM ServerValues WHERE vhrKey=?"),
                                                  {QStringLiteral("Serial.") + serial + QStringLiteral(".Chain")});
        if (!given.next())
            out << QStringLiteral("candidate serial %1 for the chain of %2 (a shop logged in with it; --assign-serial %1=%2)")
                       .arg(serial, chain);
    }
    return out;
}

// A member's credit account and its limit: "<user>:<member code or
// mobile>=<limit>", the limit an amount above 0 or "none". A kept limit of 0
// is no limit (CardLedger::creditWithinLimit), so "0" is refused rather than
// read one way here and another at the cashier.
Outcome memberCredit(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    const QString usage = QStringLiteral("bad member credit %1 (user:member=limit, the member by code or mobile,"
                                         " the limit an amount above 0 or none)")
                              .arg(value);
    if (colon <= 0 || equals <= colon + 1)
        return badInput(usage);
    const QString member = value.mid(colon + 1, equals - colon - 1).trimmed();
    const QString limitText = value.mid(equals + 1).trimmed();
    double limit = 0;
    if (limitText.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
        static const QRegularExpression amount(QStringLiteral("^\\d{1,9}(\\.\\d{1,2})?$"));
        bool ok = false;
        limit = limitText.toDouble(&ok);
        if (!amount.match(limitText).hasMatch() || !ok || !(limit > 0))
            return badInput(usage);
    }
    const QString user = accountNamed(store, value.left(colon));
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(value.left(colon))));
    return store.withDatabase([&](const QSqlDatabase &db) -> Outcome {
        ChainScope::ensureTables(db);
        MemberServiceData::ensureTables(db);
        const QString chain = ChainScope::chainOfAccount(store, user);
        const QList<qint64> shops = ChainScope::shopsOfChain(db, chain);
        if (shops.isEmpty())
            return refused(QStringLiteral("the chain of %1 has no shop number recorded (--record-shop)").arg(user));
        QStringList numbers;
        for (const qint64 shop : shops)
            numbers << QString::number(shop);
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ID, Code, Name FROM SvrMembers WHERE ShopID IN (")
                                                      + numbers.join(QLatin1Char(','))
                                                      + QStringLiteral(") AND (Code=? OR MobilePhone=?) ORDER BY ID"),
                                              {member, member});
        QList<QVariantList> found;
        while (q.next())
            found << QVariantList{q.value(0), q.value(1), q.value(2)};
        if (found.isEmpty())
            return refused(QStringLiteral("the chain of %1 has no member with code or mobile %2").arg(user, member));
        if (found.size() > 1)
            return refused(QStringLiteral("%1 names %2 members of the chain of %3; name one by its code")
                               .arg(member)
                               .arg(found.size())
                               .arg(user));
        const QVariantList &m = found.first();
        // Two plain statements: the mirror's change stamps are kept by
        // triggers, whose own conflict rule an upsert would override.
        if (MemberServiceData::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET CreditLimitMoney=? WHERE MemberID=?"),
                                    {limit, m[0]})
                .numRowsAffected()
            <= 0)
            MemberServiceData::exec(db, QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName,"
                                                       " AccountSurplus, CreditLimitMoney) VALUES (?, ?, ?, 0, ?)"),
                                    {m[0], m[1], m[2], limit});
        return done(QStringLiteral("credit account of member %1 %2 of the chain of %3: %4")
                        .arg(m[1].toString(), m[2].toString(), user,
                             limit > 0 ? QStringLiteral("limit ") + MemberServiceData::number(limit)
                                       : QStringLiteral("no limit")));
    });
}

// "<picture name>=<shop number>": the shop that owns a picture the older
// server kept without an owner.
Outcome pictureOwner(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    const auto pair = splitPair(value);
    const qint64 shop = pair ? ServerNames::shopNumber(pair->second) : 0;
    // A picture is kept under its name's one form.
    const QString name = pair ? OlderFileUpgrade::pictureName(pair->first) : QString();
    if (shop <= 0 || shop > OperatorCommands::MaxShopNumber || name.isEmpty())
        return badInput(QStringLiteral("bad picture owner %1 (name=shop)").arg(value));
    OlderFileUpgrade::keyPictures(store);
    if (!QFileInfo::exists(QDir(OlderFileUpgrade::picturesFolder(store)).filePath(name)))
        return refused(QStringLiteral("no picture %1").arg(name));
    return store.withDatabase([&](const QSqlDatabase &db) -> Outcome {
        ChainScope::ensureTables(db);
        OlderFileUpgrade::ensurePictureOwners(db);
        if (ChainScope::chainOfShop(db, shop).isEmpty())
            return refused(QStringLiteral("shop %1 is no account's (--record-shop)").arg(shop));
        QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT ShopID FROM SvrCommandImages WHERE Name=?"), {name});
        if (q.next())
            return q.value(0).toLongLong() == shop ? done(QStringLiteral("picture %1 is already shop %2's").arg(name).arg(shop))
                                                   : refused(QStringLiteral("picture %1 is shop %2's").arg(name, q.value(0).toString()));
        MemberServiceData::exec(db, QStringLiteral("INSERT INTO SvrCommandImages (Name, ShopID) VALUES (?, ?)"), {name, shop});
        return done(QStringLiteral("picture %1 given to shop %2").arg(name).arg(shop));
    });
}

// "<first batch>-<last batch>=<user>": texts the older server sent, which
// name no chain, counted for the chain of the account.
Outcome oldTexts(ServerStore &store, const QString &value, const OperatorCommands::ReadSecret &)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*-\\s*(\\d{1,9})\\s*=(.*)$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch() || m.captured(1).toLongLong() > m.captured(2).toLongLong())
        return badInput(QStringLiteral("bad old texts %1 (first-last=user, batch numbers)").arg(value));
    const QString user = accountNamed(store, m.captured(3));
    if (user.isEmpty())
        return refused(QStringLiteral("no such account %1").arg(OperatorCommands::userName(m.captured(3))));
    const QString chain = ChainScope::chainOfAccount(store, user);
    return store.withDatabase([&](const QSqlDatabase &db) -> Outcome {
        SMSServiceStore::ensureTables(db);
        const int changed = MemberServiceData::exec(db, QStringLiteral("UPDATE SMS_Sent SET vhrChain=? WHERE ifnull(vhrChain, '')=''"
                                                                       " AND intBatch BETWEEN ? AND ?"),
                                                    {chain, m.captured(1).toLongLong(), m.captured(2).toLongLong()})
                                .numRowsAffected();
        if (changed <= 0)
            return refused(QStringLiteral("no text without a chain in batches %1-%2").arg(m.captured(1), m.captured(2)));
        return done(QStringLiteral("%1 old texts counted for the chain of %2").arg(changed).arg(user));
    });
}

// What the server holds, for the operator to check: accounts with their head
// shop and shop numbers, the serials given, and what an older file left to
// give (its first-use numbers and serials, pictures without an owner, texts
// without a chain). Never a password or key.
Outcome list(ServerStore &store, const QString &, const OperatorCommands::ReadSecret &)
{
    QStringList lines = store.withDatabase([&](const QSqlDatabase &db) {
        ChainScope::ensureTables(db);
        QStringList out;
        QSqlQuery a = MemberServiceData::exec(db, QStringLiteral("SELECT vhrUserName FROM ShopAccounts ORDER BY vhrUserName"));
        while (a.next()) {
            const QString user = a.value(0).toString();
            QStringList shops;
            for (const qint64 shop : ChainScope::shopsOfAccount(db, user))
                shops << QString::number(shop);
            const QString head = headShopOf(store, user);
            QStringList details;
            for (const QString &field : ShopSession::shopDetailFields())
                details << store.value(ShopSession::shopDetailKey(user, field));
            out << QStringLiteral("account %1: %2; shops %3%4")
                       .arg(shownName(user), head.isEmpty() ? QStringLiteral("head shop") : QStringLiteral("branch of ") + head,
                            shops.isEmpty() ? QStringLiteral("none") : shops.join(QLatin1Char(',')),
                            details.first().isEmpty() ? QString() : QStringLiteral("; details ") + details.join(QLatin1Char('|')));
        }
        QSqlQuery s = MemberServiceData::exec(db, QStringLiteral("SELECT substr(vhrKey, 8, length(vhrKey) - 13), vhrValue"
                                                                 " FROM ServerValues WHERE vhrKey LIKE 'Serial.%.Chain'"
                                                                 " AND vhrKey NOT LIKE 'Serial.%.Owner.%' ORDER BY vhrKey"));
        // A shop's own record of a log-in ("Serial.<serial>.Owner.<chain>",
        // its session) is never listed, whatever its chain is called.
        while (s.next())
            out << QStringLiteral("serial %1: chain of %2").arg(shownName(s.value(0).toString()), shownName(s.value(1).toString()));
        out << serialCandidates(db);
        return out;
    });
    lines << ChainScope::oldKeyLines(store);
    if (lines.isEmpty())
        lines << QStringLiteral("no account");
    for (QString &line : lines)
        line.prepend(kSays);
    lines << store.heldAccounts();
    lines << CardNumbers::held(store) << OlderFileUpgrade::heldPictures(store);
    lines << OlderFileUpgrade::candidates(store);
    return {End::Done, lines.join(QLatin1Char('\n'))};
}

} // namespace

QString OperatorCommands::userName(const QString &given)
{
    return ServerNames::written(given);
}

bool OperatorCommands::validNewUserName(const QString &name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('@'))
            return false;
    return true;
}

const std::vector<OperatorCommands::Command> &OperatorCommands::table()
{
    static const std::vector<Command> commands{
        {"add-account", "user", "Make a shop's web account; its password is read from the standard input.", addAccount, true},
        {"set-password", "user", "Change a web account's password, read from the standard input.", setPassword, true},
        {"head-shop", "branch=head", "Name the head shop (web account) of a new branch's web account.",
         [](ServerStore &store, const QString &value, const ReadSecret &) { return headShop(store, value, false); }},
        {"move-to-chain", "user=head",
         "Make a branch of another chain, or a head shop with its own cards and members, a branch of head: its cards and members are then head's chain's.",
         [](ServerStore &store, const QString &value, const ReadSecret &) { return headShop(store, value, true); }},
        {"record-shop", "user=number", "Record a shop number as the shop of a web account.", recordShop},
        {"shop-details", "user=name|contact|telephone|address",
         "Set the shop's name, contact person, telephone and address (each at most 20 characters) the shop downloads for a web account.",
         shopDetails},
        {"drop-shop", "user=number",
         "Take back a shop number recorded for a web account by mistake, with its key, while the shop has no data on the server.",
         dropShop},
        {"make-shop-key", "number", "Make the key a shop sends its sale data and pictures with and show it once.",
         makeShopKey},
        {"make-sms-key", nullptr, "Make the key the shops' SMS log-in is answered with and show it once.", makeSmsKey},
        {"assign-serial", "serial=user", "Give a machine's serial number to the chain of a shop's web account.",
         [](ServerStore &store, const QString &value, const ReadSecret &) { return giveSerial(store, value, false); }},
        {"move-serial", "serial=user", "Give a machine's serial number to the chain of a web account, taking it from the chain that has it.",
         [](ServerStore &store, const QString &value, const ReadSecret &) { return giveSerial(store, value, true); }},
        {"member-credit", "user:member=limit",
         "Open or change the credit account of a member of the account's chain (by code or mobile): a limit above 0, or none.",
         memberCredit},
        {"picture-owner", "name=shop", "Give a picture an older server kept without an owner to a shop.", pictureOwner},
        {"old-texts", "first-last=user", "Count the texts of an older server's batches, which name no chain, for an account's chain.",
         oldTexts},
        {"unlock-account", "user", "Lift the lock that failed log-ins put on a shop's web account.", unlockAccount},
        {"drop-held-account", "user",
         "Drop an account an older data file held (as --list spells it) that holds no shop number, serial or branch.",
         dropHeldAccount},
        {"keep-held-account", "user",
         "Make an account an older data file held (as --list spells it) the account of its name; the others of that name stay held.",
         keepHeldAccount},
        {"list", nullptr, "List the accounts, their head shops, shop numbers and shop details, the serials given, and what an older data file left to give (no secret).", list},
    };
    return commands;
}

OperatorCommands::End OperatorCommands::runAll(ServerStore &store, const QList<Asked> &asked, const ReadSecret &readSecret,
                                               QStringList &said)
{
    const auto run = [&](const char *sql) {
        store.withDatabase([sql](const QSqlDatabase &db) {
            MemberServiceData::exec(db, QString::fromLatin1(sql));
            return 0;
        });
    };
    // The secrets come in the order the command line names their commands,
    // whatever order the commands run in.
    QList<std::optional<QString>> secrets;
    QList<QString> prompts;
    for (const Asked &a : asked) {
        prompts << QString();
        secrets << std::nullopt;
        if (!a.command->readsSecret)
            continue;
        prompts.last() = QStringLiteral("password for %1: ").arg(userName(a.value));
        secrets.last() = readSecret(prompts.last());
    }
    // Two keys of one shop shown at once, of which only the last acts, is
    // a slip the operator would find only at the shop.
    QList<qint64> keyed;
    for (const Asked &a : asked) {
        if (qstrcmp(a.command->option, "make-shop-key") != 0)
            continue;
        const qint64 shop = ServerNames::shopNumber(a.value);
        if (shop > 0 && keyed.contains(shop)) {
            said << kSays + QStringLiteral("shop %1 is named twice by --make-shop-key; one key is made at a time").arg(shop);
            if (asked.size() > 1)
                said << kSays + QStringLiteral("nothing of this command line was done");
            return End::BadInput;
        }
        keyed << shop;
    }
    // One transaction: another process (the running server) sees all of
    // the command line's changes or none.
    QStringList doneLines;
    run("BEGIN IMMEDIATE");
    try {
        for (const Command &command : table()) {
            for (qsizetype i = 0; i < asked.size(); ++i) {
                const Asked &a = asked.at(i);
                if (a.command != &command)
                    continue;
                const ReadSecret itsSecret = [&secrets, i](const QString &) { return secrets.at(i); };
                const Outcome outcome = command.run(store, a.value, itsSecret);
                if (outcome.end != End::Done) {
                    run("ROLLBACK");
                    // What the earlier commands said is undone with them.
                    said << outcome.said;
                    if (asked.size() > 1)
                        said << kSays + QStringLiteral("nothing of this command line was done");
                    return outcome.end;
                }
                doneLines << outcome.said;
            }
        }
        run("COMMIT");
        said << doneLines;
    } catch (...) {
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return 0;
        });
        throw;
    }
    return End::Done;
}

} // namespace quellix
