// Every door to a secret is a counted one: a walk over every operation and
// generic verb the server answers, each called with a wrong secret in every
// argument that could carry one, finds each comparison of a stored secret
// and fails for one made outside that secret's count or by an operation
// that does not declare it.
#include "ProgramLogin.h"
#include "remote/SoapTransport.h"
#include "server/ChainScope.h"
#include "server/ClientAccessStore.h"
#include "server/CommonVerbRegistry.h"
#include "server/GuessLimiter.h"
#include "server/OneTimeTokens.h"
#include "server/OperatorCommands.h"
#include "server/SMSServiceStore.h"
#include "server/ShopSession.h"
#include "server/SoapFaultError.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"

#include "remote/Tdm_RemoteSvr.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace quellix;
using namespace quellix::test;

namespace {

const QString kWalkPeer = QStringLiteral("10.20.30.40");
const QString kWrong = QStringLiteral("not-the-secret");

struct Door
{
    QString service, operation;
    std::function<SoapResult(const SoapCall &)> handler;
};

// What the walk found wrong: "<service>/<operation>: <why>".
class DoorWalk
{
public:
    // The kept names: the account (its chain's head shop), the serial and
    // the card's number of the walk's world.
    struct Kept
    {
        QString user = QStringLiteral("chainA"), serial = QStringLiteral("SN-A"), cardNo = QStringLiteral("A-0001");
    };
    DoorWalk(StandInServer &server, QString session, QString card)
        : m_server(server), m_session(std::move(session)), m_card(std::move(card))
    {
    }
    DoorWalk(StandInServer &server, QString session, QString card, Kept kept)
        : m_server(server), m_session(std::move(session)), m_card(std::move(card)), m_kept(std::move(kept))
    {
    }

    QStringList walk(const QList<Door> &doors)
    {
        QStringList findings;
        for (const Door &d : doors) {
            const QList<GuessLimiter::Kind> declared = GuessLimiter::declaredSecrets(d.service, d.operation);
            GuessLimiter::takeComparisons();
            callWithWrongSecrets(d);
            const QList<GuessLimiter::Comparison> made = GuessLimiter::takeComparisons();
            const QString name = d.service + QLatin1Char('/') + d.operation;
            for (const auto &c : made) {
                if (!c.counted)
                    findings << name + QStringLiteral(": compares a secret outside its count");
                if (!declared.contains(c.kind))
                    findings << name + QStringLiteral(": compares a secret it does not declare");
            }
            // A declaration names a door the walk goes through.
            for (const auto kind : declared) {
                const bool seen = std::any_of(made.cbegin(), made.cend(), [&](const auto &c) { return c.kind == kind; });
                if (!seen)
                    findings << name + QStringLiteral(": declares a secret it never compared");
            }
        }
        return findings;
    }

    // The names a door's caller gives its secret under.
    struct Naming
    {
        QString user, serial, card, cardNo;
    };
    Naming keptNaming() const { return {m_kept.user, m_kept.serial, m_card, m_kept.cardNo}; }

    // For every door that declares a secret: nine wrong tries under the kept
    // names, then each spelling of those names with a wrong and with an
    // empty secret, each from those nine counted failures (their wait over).
    // None may pass, and none may lower or clear a count the nine made.
    QStringList walkNames(const QList<Door> &doors, const QList<std::pair<QString, std::function<QString(const QString &)>>> &spellings)
    {
        QStringList findings;
        ServerStore &store = m_server.store();
        for (const Door &d : doors) {
            if (GuessLimiter::declaredSecrets(d.service, d.operation).isEmpty())
                continue;
            const QString name = d.service + QLatin1Char('/') + d.operation;
            clearCounts();
            for (int i = 0; i < GuessLimiter::FreeTries; ++i)
                call(d, keptNaming(), kWrong);
            GuessLimiter::takeComparisons();
            const QList<Row> kept = counts();
            if (kept.isEmpty())
                findings << name + QStringLiteral(": nine wrong tries left no count");
            for (const auto &[spelling, spell] : spellings) {
                for (const QString &secret : {kWrong, QString()}) {
                    restore(kept);
                    // Past the nine failures' wait, so the try is looked at.
                    GuessLimiter::pinClock(QDateTime::currentDateTime().addSecs(GuessLimiter::MaxDelaySec + 1));
                    const Naming k = keptNaming();
                    call(d, {spell(k.user), spell(k.serial), spell(k.card), spell(k.cardNo)}, secret);
                    GuessLimiter::pinClock(QDateTime());
                    const QString what = QStringLiteral("%1 with %2").arg(spelling, secret.isEmpty() ? QStringLiteral("the empty secret")
                                                                                                      : QStringLiteral("a wrong secret"));
                    for (const auto &c : GuessLimiter::takeComparisons())
                        if (c.right)
                            findings << name + QStringLiteral(": %1 passes").arg(what);
                    const QList<Row> after = counts();
                    for (const Row &r : kept) {
                        const auto now = std::find_if(after.cbegin(), after.cend(), [&](const Row &a) { return a.kind == r.kind && a.key == r.key; });
                        if (now == after.cend() || now->failures < r.failures)
                            findings << name + QStringLiteral(": %1 lowers the count of %2").arg(what, r.key);
                    }
                }
            }
        }
        clearCounts();
        Q_UNUSED(store);
        return findings;
    }

    // For every door that declares one of the card's secrets: the right
    // secret under each spelling of the card's number is that card's (the
    // door compares it and it passes), and a wrong one is counted on the
    // card's one count. The other names stay as kept.
    QStringList walkCardNumbers(const QList<Door> &doors, const QList<std::pair<GuessLimiter::Kind, QString>> &rightSecrets,
                                const QList<std::pair<QString, std::function<QString(const QString &)>>> &spellings)
    {
        QStringList findings;
        for (const Door &d : doors) {
            const QList<GuessLimiter::Kind> declared = GuessLimiter::declaredSecrets(d.service, d.operation);
            for (const auto &[secretKind, right] : rightSecrets) {
                const GuessLimiter::Kind kind = secretKind;
                if (!declared.contains(kind))
                    continue;
                const QString name = d.service + QLatin1Char('/') + d.operation;
                for (const auto &[spelling, spell] : spellings) {
                    Naming n = keptNaming();
                    n.cardNo = spell(n.cardNo);
                    clearCounts();
                    GuessLimiter::takeComparisons();
                    call(d, n, right);
                    const QList<GuessLimiter::Comparison> made = GuessLimiter::takeComparisons();
                    if (!std::any_of(made.cbegin(), made.cend(), [&](const auto &c) { return c.kind == kind && c.right; }))
                        findings << name + QStringLiteral(": the right secret under %1 misses the card").arg(spelling);
                    call(d, n, kWrong);
                    GuessLimiter::takeComparisons();
                    const QList<Row> after = counts();
                    if (!std::any_of(after.cbegin(), after.cend(), [&](const Row &r) { return r.kind == int(kind) && r.key == m_card; }))
                        findings << name + QStringLiteral(": a wrong secret under %1 is not counted on the card").arg(spelling);
                }
            }
        }
        clearCounts();
        return findings;
    }

private:
    struct Row
    {
        int kind;
        QString key;
        int failures;
        QString last;
    };
    QList<Row> counts()
    {
        return m_server.store().withDatabase([](const QSqlDatabase &db) {
            QList<Row> rows;
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT intKind, vhrKey, intFailures, dtmLastFailure FROM SvrGuessCounts"));
            while (q.next())
                rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()});
            return rows;
        });
    }
    void clearCounts() { restore({}); }
    void restore(const QList<Row> &rows)
    {
        m_server.store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DELETE FROM SvrGuessCounts"));
            for (const Row &r : rows) {
                q.prepare(QStringLiteral("INSERT INTO SvrGuessCounts (intKind, vhrKey, intFailures, dtmLastFailure) VALUES (?, ?, ?, ?)"));
                q.addBindValue(r.kind);
                q.addBindValue(r.key);
                q.addBindValue(r.failures);
                q.addBindValue(r.last);
                q.exec();
            }
            return 0;
        });
    }

    void callWithWrongSecrets(const Door &d) { call(d, keptNaming(), kWrong); }

    void call(const Door &d, const Naming &n, const QString &secret)
    {
        ServerStore &store = m_server.store();
        // Fresh tokens for every kind of door, so each gets as far as its comparison.
        const QString smsSession = QStringLiteral("walk-sms");
        OneTimeTokens::issue(store, ShopSession::tokenKind(), m_session, kWalkPeer);
        const QString smsToken = OneTimeTokens::issue(store, SMSServiceStore::tokenKind(), smsSession, kWalkPeer);
        const QString token = ClientAccessStore::issueToken(store, kWalkPeer);
        const QString scrambled = Tvx_StrTools::ScrambleToHex(secret, token.toLower());
        const QList<QPair<QString, QString>> args{
            {QStringLiteral("user"), n.user},
            {QStringLiteral("password"), secret},
            {QStringLiteral("sLoginCookie"), QString()},
            {QStringLiteral("sContext"), QString()},
            {QStringLiteral("sSerialNumber"), n.serial},
            {QStringLiteral("sProtectPassword"), scrambled},
            {QStringLiteral("sOldPassword"), scrambled},
            {QStringLiteral("sNewPassword"), QStringLiteral("new")},
            {QStringLiteral("sArgs"), params({{QStringLiteral("OperateToken"), token}, {QStringLiteral("ProtectPassword"), scrambled},
                                              {QStringLiteral("SerialNumber"), n.serial},
                                              {QStringLiteral("CardID"), n.card}, {QStringLiteral("CardNO"), n.cardNo},
                                              {QStringLiteral("Password"), secret}, {QStringLiteral("SafeKey"), secret}})},
            // The SMS log-in's answer, as a client makes it for the serial it names.
            {QStringLiteral("sResult"), Tvx_StrTools::ScrambleToHex(n.serial + smsToken + secret,
                                                                 store.value(SMSServiceStore::loginKeyKey()))},
            {QStringLiteral("id"), n.card},
            {QStringLiteral("cardno"), n.cardNo},
            {QStringLiteral("safekey"), secret},
            {QStringLiteral("nShopID"), QStringLiteral("12")},
            {QStringLiteral("shopid"), QStringLiteral("12")},
            {QStringLiteral("strParam"), n.user},
        };
        const QString cookie = ShopSession::cookieName() + QLatin1Char('=') + m_session + QStringLiteral("; ")
            + SMSServiceStore::cookieName() + QLatin1Char('=') + smsSession;
        const SoapCall call{d.service, d.operation, args, &m_server, cookie, kWalkPeer};
        try {
            // As the dispatcher does: the caller's chain and its shops first.
            const ChainScope::Current scope(m_kept.user);
            ChainScope::enter(call, ChainScope::current());
            d.handler(call);
        } catch (const std::exception &) {
            // A refusal is an answer too; the comparisons made before it count.
        }
    }

    StandInServer &m_server;
    QString m_session;
    QString m_card;
    Kept m_kept;
};

class SecretDoors : public ::testing::Test
{
protected:
    void SetUp() override { makeWorld(); }
    void makeWorld()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(server->start());
        ShopSession::addAccount(server->store(), kept.user, QStringLiteral("pa"));
        ASSERT_TRUE(ChainScope::assignShop(server->store(), 12, kept.user));
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), kept.serial, kept.user));
        server->store().setValue(ClientAccessStore::protectKey(kept.serial, "Password"), QStringLiteral("4321"));
        // The server's SMS key, made as the operator's --make-sms-key makes it.
        SMSServiceStore::makeLoginKey(server->store());
        Caller a{server->baseUrl()};
        const QString loggedIn = loginAsProgram(a, kept.user, QStringLiteral("pa"), kept.serial);
        ASSERT_TRUE(loggedIn.contains(QStringLiteral("Succeed=\"True\"")));
        session = loginCookieOf(loggedIn);
        card = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                          {QStringLiteral("CardNO"), kept.cardNo},
                          {QStringLiteral("Password"), QStringLiteral("1234")},
                          {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                         QStringLiteral("500"));
        ASSERT_GT(card.toInt(), 0) << card.toStdString();
        SoapTransport::releaseForCurrentThread();
    }

    // Every operation of every service, and every generic verb as the
    // generic call runs it.
    QList<Door> everyDoor() const
    {
        QList<Door> doors;
        for (const auto &[service, operation] : SoapOperationRegistry::instance().all())
            doors.append({service, operation, SoapOperationRegistry::instance().find(service, operation)});
        for (const QString &verb : CommonVerbRegistry::instance().verbs()) {
            const auto handler = CommonVerbRegistry::instance().find(verb);
            doors.append({QString(), verb, [handler](const SoapCall &call) {
                              return SoapResult::text(handler(call, call.arg(QStringLiteral("sArgs"))));
                          }});
        }
        return doors;
    }

    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    QString session, card;
    DoorWalk::Kept kept;
};

// The same world with names outside ASCII: an account whose name changes
// under Unicode case folding, a serial and a card number likewise.
class SecretDoorsBeyondAscii : public SecretDoors
{
protected:
    void SetUp() override
    {
        kept = {QString::fromUtf16(u"Émile1"), QString::fromUtf16(u"SN-ΩK"), QString::fromUtf16(u"É-0001")};
        makeWorld();
    }
};

} // namespace

TEST_F(SecretDoors, EveryOperationThatComparesASecretDeclaresItAndCountsTheTry)
{
    DoorWalk walk(*server, session, card);
    const QList<Door> doors = everyDoor();
    ASSERT_GT(doors.size(), 100);
    const QStringList findings = walk.walk(doors);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A name as a caller may spell it: spaces, tabs and line ends around it, a
// NUL, another case, full-width letters and digits, leading zeros.
QString fullWidth(const QString &name)
{
    QString wide;
    for (const QChar c : name)
        wide.append(c.unicode() > 0x20 && c.unicode() < 0x7f ? QChar(c.unicode() - 0x20 + 0xff00) : c);
    return wide;
}

QList<std::pair<QString, std::function<QString(const QString &)>>> spellings()
{
    using S = std::function<QString(const QString &)>;
    return {
        {QStringLiteral("a leading space"), S([](const QString &n) { return QLatin1Char(' ') + n; })},
        {QStringLiteral("a trailing space"), S([](const QString &n) { return n + QLatin1Char(' '); })},
        {QStringLiteral("a leading tab"), S([](const QString &n) { return QLatin1Char('\t') + n; })},
        {QStringLiteral("a trailing tab"), S([](const QString &n) { return n + QLatin1Char('\t'); })},
        {QStringLiteral("a trailing CR"), S([](const QString &n) { return n + QLatin1Char('\r'); })},
        {QStringLiteral("a leading LF"), S([](const QString &n) { return QLatin1Char('\n') + n; })},
        {QStringLiteral("a trailing NUL"), S([](const QString &n) { return n + QChar(0); })},
        {QStringLiteral("a NUL inside"), S([](const QString &n) { return n.left(1) + QChar(0) + n.mid(1); })},
        {QStringLiteral("lower case"), S([](const QString &n) { return n.toLower(); })},
        {QStringLiteral("upper case"), S([](const QString &n) { return n.toUpper(); })},
        {QStringLiteral("full width"), S(fullWidth)},
        {QStringLiteral("a leading zero"), S([](const QString &n) { return QLatin1Char('0') + n; })},
        {QStringLiteral("leading zeros"), S([](const QString &n) { return QStringLiteral("000") + n; })},
    };
}

// Spellings of one name beyond ASCII: case pairs (the whole name, and only
// its first letter), compatibility forms (full width, the long s, the Kelvin
// sign, combining marks), invisible characters and Unicode spaces.
QList<std::pair<QString, std::function<QString(const QString &)>>> sameNameSpellings()
{
    using S = std::function<QString(const QString &)>;
    return {
        {QStringLiteral("lower case"), S([](const QString &n) { return n.toLower(); })},
        {QStringLiteral("upper case"), S([](const QString &n) { return n.toUpper(); })},
        {QStringLiteral("the first letter's other case"),
         S([](const QString &n) {
             const QChar c = n.at(0);
             return (c.isUpper() ? c.toLower() : c.toUpper()) + n.mid(1);
         })},
        {QStringLiteral("full width"), S(fullWidth)},
        {QStringLiteral("combining marks"), S([](const QString &n) { return n.normalized(QString::NormalizationForm_D); })},
        {QStringLiteral("the long s and the Kelvin sign"),
         S([](const QString &n) {
             QString out = n;
             out.replace(QLatin1Char('s'), QChar(0x017F)).replace(QLatin1Char('K'), QChar(0x212A));
             return out;
         })},
        {QStringLiteral("a zero-width space inside"), S([](const QString &n) { return n.left(2) + QChar(0x200B) + n.mid(2); })},
        {QStringLiteral("a BOM in front"), S([](const QString &n) { return QChar(0xFEFF) + n; })},
        {QStringLiteral("a soft hyphen inside"), S([](const QString &n) { return n.left(1) + QChar(0x00AD) + n.mid(1); })},
        {QStringLiteral("U+3000 around"), S([](const QString &n) { return QChar(0x3000) + n + QChar(0x3000); })},
        {QStringLiteral("U+2028 after"), S([](const QString &n) { return n + QChar(0x2028); })},
        {QStringLiteral("NBSP around"), S([](const QString &n) { return QChar(0xA0) + n + QChar(0xA0); })},
    };
}

QList<std::pair<QString, std::function<QString(const QString &)>>> beyondAsciiSpellings()
{
    auto all = spellings();
    all << sameNameSpellings();
    all.append({QStringLiteral("a trailing dot"), [](const QString &n) { return n + QLatin1Char('.'); }});
    return all;
}

// The operator's commands under every spelling of the kept names: a new
// account under one is refused, every other command naming an account or a
// serial reaches the kept one, and nothing makes a second record of a name.
QStringList walkOperatorCommands(ServerStore &store, const DoorWalk::Kept &kept)
{
    QStringList findings;
    const auto run = [&](const char *option, const QString &value) {
        const auto &table = OperatorCommands::table();
        const auto command = std::find_if(table.cbegin(), table.cend(), [&](const auto &c) { return qstrcmp(c.option, option) == 0; });
        QStringList said;
        const OperatorCommands::End end = OperatorCommands::runAll(
            store, {{&*command, value}}, [](const QString &) { return std::optional<QString>(QStringLiteral("walk-pw-1")); }, said);
        return std::make_pair(end, said.join(QLatin1Char(' ')));
    };
    const auto recordCount = [&] {
        return store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT (SELECT count(*) FROM ShopAccounts) || '/' || (SELECT count(*) FROM ServerValues"
                                  " WHERE vhrKey LIKE 'Serial.%.Chain') || '/' || (SELECT count(*) FROM SvrShopAccounts)"));
            return q.next() ? q.value(0).toString() : QString();
        });
    };
    const QString before = recordCount();
    for (const auto &[spelling, spell] : sameNameSpellings()) {
        const QString user = spell(kept.user);
        if (const auto [end, said] = run("add-account", user); end == OperatorCommands::End::Done)
            findings << QStringLiteral("--add-account under %1 makes a second account: %2").arg(spelling, said);
        for (const auto &[option, value] : QList<std::pair<const char *, QString>>{
                 {"unlock-account", user},
                 {"set-password", user},
                 {"record-shop", user + QStringLiteral("=12")},
                 {"assign-serial", spell(kept.serial) + QLatin1Char('=') + kept.user},
                 {"assign-serial", kept.serial + QLatin1Char('=') + user},
                 {"move-serial", spell(kept.serial) + QLatin1Char('=') + user},
                 {"old-texts", QStringLiteral("1-1=") + user},
             }) {
            // Done, or refused for what the records hold (no old texts),
            // never as no such account or a bad name.
            if (const auto [end, said] = run(option, value);
                end == OperatorCommands::End::BadInput || said.contains(QStringLiteral("no such account")))
                findings << QStringLiteral("--%1 under %2 misses the kept name: %3").arg(QLatin1String(option), spelling, said);
        }
        if (recordCount() != before)
            findings << QStringLiteral("%1 made a record of its own (%2, was %3)").arg(spelling, recordCount(), before);
    }
    // A shop number is its number however it is written, and only so.
    for (const QString &number : {QStringLiteral("012"), QStringLiteral("+12"), QString::fromUtf16(u"１２"), QStringLiteral(" 12\t")})
        if (const auto [end, said] = run("record-shop", kept.user + QLatin1Char('=') + number); end != OperatorCommands::End::Done)
            findings << QStringLiteral("--record-shop with %1 misses shop 12: %2").arg(number, said);
    for (const QString &number : {QStringLiteral("12.0"), QStringLiteral("0xc"), QStringLiteral("1.2e1"), QStringLiteral("-12")})
        if (const auto [end, said] = run("record-shop", kept.user + QLatin1Char('=') + number); end == OperatorCommands::End::Done)
            findings << QStringLiteral("--record-shop takes %1 as a shop number: %2").arg(number, said);
    if (recordCount() != before)
        findings << QStringLiteral("a shop number's spelling made a record of its own");
    return findings;
}

} // namespace

TEST_F(SecretDoors, NoSpellingOfAKeptNameIsASecretOfItsOwnNorClearsItsCount)
{
    DoorWalk walk(*server, session, card);
    const QStringList findings = walk.walkNames(everyDoor(), spellings());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecretDoorsBeyondAscii, NoSpellingOfANameOutsideAsciiIsASecretOfItsOwnNorClearsItsCount)
{
    DoorWalk walk(*server, session, card, kept);
    const QStringList findings = walk.walkNames(everyDoor(), beyondAsciiSpellings());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecretDoorsBeyondAscii, EverySpellingOfACardNumberIsThatCardAtItsSecretDoorsAndCountedOnItsOneCount)
{
    DoorWalk walk(*server, session, card, kept);
    const QStringList findings = walk.walkCardNumbers(
        everyDoor(),
        {{GuessLimiter::Kind::CardSafeKey, QStringLiteral("888888")}, {GuessLimiter::Kind::CardPassword, QStringLiteral("1234")}},
        sameNameSpellings());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecretDoorsBeyondAscii, EveryOperatorCommandReadsEverySpellingOfAKeptNameAsThatName)
{
    const QStringList findings = walkOperatorCommands(server->store(), kept);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecretDoors, EveryOperatorCommandReadsEverySpellingOfAKeptAsciiNameAsThatName)
{
    const QStringList findings = walkOperatorCommands(server->store(), kept);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SecretDoors, TheNameWalkFindsADoorThatReadsASecretUnderTheNameAsSent)
{
    // A door as the cloud requests were: counted under the trimmed serial,
    // the password read under the serial as sent, so " SN-A" has the empty
    // one, and a right try there clears the count of SN-A.
    const auto careless = [](const SoapCall &call) {
        ServerStore &store = call.server->store();
        const QString serial = call.arg(QStringLiteral("sSerialNumber"));
        const QString sent = Tvx_StrTools::UnscrambleFromHex(call.arg(QStringLiteral("sProtectPassword")),
                                                             OneTimeTokens::unused(store, QLatin1String(ClientAccessStore::TokenKind), call.peer)
                                                                 .value(0)
                                                                 .toLower());
        const auto outcome = GuessLimiter::check(store, {{GuessLimiter::Kind::ProtectPassword, serial.trimmed()}}, [&] {
            GuessLimiter::noteCompared(GuessLimiter::Kind::ProtectPassword);
            return sent == store.value(QStringLiteral("ClientAccess.Protect.%1.Password").arg(serial));
        });
        return SoapResult::boolean(outcome.verdict == GuessLimiter::Verdict::Right);
    };
    const GuessLimiter::Declaration declared("WalkProbe", "ReadsUnderTheNameAsSent", {GuessLimiter::Kind::ProtectPassword});
    DoorWalk walk(*server, session, card);
    const QStringList findings =
        walk.walkNames({{QStringLiteral("WalkProbe"), QStringLiteral("ReadsUnderTheNameAsSent"), careless}}, spellings());
    const QString joined = findings.join(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(QStringLiteral("WalkProbe/ReadsUnderTheNameAsSent: a leading space with the empty secret passes")))
        << joined.toStdString();
    // Counts are kept under the name's one form.
    EXPECT_TRUE(joined.contains(QStringLiteral("a leading space with the empty secret lowers the count of sn-a"))) << joined.toStdString();
    // A spelling the careless door reads as the kept name is that secret: a
    // wrong secret there passes nothing.
    EXPECT_FALSE(joined.contains(QStringLiteral("lower case with a wrong secret"))) << joined.toStdString();
}

TEST_F(SecretDoors, TheWalkFindsADoorThatComparesASecretWithoutItsCount)
{
    // Doors as a careless new operation would make them: the comparison
    // made beside the count, and a counted one nobody declared.
    const struct
    {
        const char *operation;
        std::function<SoapResult(const SoapCall &)> handler;
        QStringList findings;
    } cases[] = {
        {"ComparesUncounted",
         [](const SoapCall &call) {
             return SoapResult::boolean(ShopSession::digestMatches(call.server->store(), QStringLiteral("chainA"), QStringLiteral("t"),
                                                                   call.arg(QStringLiteral("password"))));
         },
         {QStringLiteral("compares a secret outside its count"), QStringLiteral("compares a secret it does not declare")}},
        {"ComparesUndeclared",
         [](const SoapCall &call) {
             return SoapResult::text(ClientAccessStore::provePassword(call, QStringLiteral("SN-A"), [](const QString &) { return false; }));
         },
         {QStringLiteral("compares a secret it does not declare")}},
    };
    DoorWalk walk(*server, session, card);
    for (const auto &k : cases) {
        const QStringList findings = walk.walk({{QStringLiteral("WalkProbe"), QLatin1String(k.operation), k.handler}});
        QStringList expected;
        for (const QString &finding : k.findings)
            expected << QStringLiteral("WalkProbe/%1: %2").arg(QLatin1String(k.operation), finding);
        EXPECT_EQ(findings.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString()) << k.operation;
    }
}

TEST(OneTimeTokens, GoWhenTheirTimeIsOverUsedOrNotAndAnAddressKeepsOnlyAFew)
{
    QTemporaryDir dir;
    ServerStore store(dir.path());
    const QString kinds[] = {ShopSession::tokenKind(), SMSServiceStore::tokenKind(), QLatin1String(ClientAccessStore::TokenKind)};
    QStringList issued;
    for (const QString &kind : kinds)
        for (int i = 0; i < 3 * OneTimeTokens::MaxPerCaller; ++i)
            issued << OneTimeTokens::issue(store, kind, QString(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(OneTimeTokens::kept(store), 3 * OneTimeTokens::MaxPerCaller);
    // Their time runs out: the next token anybody asks for is all that is kept.
    const QDateTime now = QDateTime::currentDateTime();
    GuessLimiter::pinClock(now.addSecs(OneTimeTokens::LifeSec + 1));
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    const QString late = OneTimeTokens::issue(store, ShopSession::tokenKind(), QStringLiteral("s1"), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(OneTimeTokens::kept(store), 1);
    EXPECT_FALSE(OneTimeTokens::take(store, QLatin1String(ClientAccessStore::TokenKind), issued.last(), QString(), QStringLiteral("10.0.0.1")));
    // A fresh one serves its holder once.
    EXPECT_EQ(OneTimeTokens::takeHeld(store, ShopSession::tokenKind(), QStringLiteral("s1")), late);
    EXPECT_TRUE(OneTimeTokens::takeHeld(store, ShopSession::tokenKind(), QStringLiteral("s1")).isEmpty());
}

TEST(SMSSessions, AnIdleSessionEndsAndTheIdsAreTheServers)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    o.sessionIdleSeconds = 1;
    StandInServer server(o);
    const auto isLogined = SoapOperationRegistry::instance().find(QLatin1String(SMSServiceStore::Service), QStringLiteral("IsLogined"));
    const QString session = SMSServiceStore::openSession(server.store(), QStringLiteral("2;SN-A"), QStringLiteral("chainA"));
    const SoapCall call{QLatin1String(SMSServiceStore::Service), QStringLiteral("IsLogined"), {}, &server,
                        SMSServiceStore::cookieName() + QLatin1Char('=') + session, kWalkPeer};
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("true"));
    // Left without calls past the idle time, it ends, and nothing of it is kept.
    GuessLimiter::pinClock(QDateTime::currentDateTime().addSecs(2));
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("false"));
    EXPECT_TRUE(server.store().value(SMSServiceStore::sessionKey(session, "Chain")).isEmpty());
    // An id the client offers is not taken for a new session.
    const auto token = SoapOperationRegistry::instance().find(QLatin1String(SMSServiceStore::Service), QStringLiteral("GetOperateToken"));
    const SoapResult given = token(SoapCall{QLatin1String(SMSServiceStore::Service), QStringLiteral("GetOperateToken"), {}, &server,
                                            SMSServiceStore::cookieName() + QStringLiteral("=mine"), kWalkPeer});
    EXPECT_FALSE(given.setCookie().contains(QStringLiteral("=mine"))) << given.setCookie().toStdString();
}

TEST(SMSSessions, ACallNotesItsSessionOnlyOnceTheLastNoteIsATenthOfTheIdleTimeOld)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    o.sessionIdleSeconds = 100;
    StandInServer server(o);
    const QDateTime start = QDateTime::currentDateTime();
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    const auto at = [&](int seconds) {
        GuessLimiter::pinClock(start.addSecs(seconds));
        return start.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    };
    const QString opened = at(0);
    const QString session = SMSServiceStore::openSession(server.store(), QStringLiteral("2;SN-A"), QStringLiteral("chainA"));
    const auto isLogined = SoapOperationRegistry::instance().find(QLatin1String(SMSServiceStore::Service), QStringLiteral("IsLogined"));
    const SoapCall call{QLatin1String(SMSServiceStore::Service), QStringLiteral("IsLogined"), {}, &server,
                        SMSServiceStore::cookieName() + QLatin1Char('=') + session, kWalkPeer};
    const auto noted = [&] { return server.store().value(SMSServiceStore::sessionKey(session, "LastCall")).toStdString(); };
    // Within a tenth of the idle time the call is read and writes nothing.
    at(5);
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("true"));
    EXPECT_EQ(noted(), opened.toStdString());
    // Past it, the call is noted and keeps the session from then on.
    const QString eleven = at(11);
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("true"));
    EXPECT_EQ(noted(), eleven.toStdString());
    const QString later = at(11 + 99);
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("true"));
    EXPECT_EQ(noted(), later.toStdString());
    // Idle past its time it ends, and nothing of it is kept.
    at(11 + 99 + 101);
    EXPECT_EQ(isLogined(call).value(), QStringLiteral("false"));
    EXPECT_TRUE(server.store().value(SMSServiceStore::sessionKey(session, "Chain")).isEmpty());
    EXPECT_TRUE(noted().empty());
}

namespace {

// The statements a connection runs, in order, as written (their bound
// values, the names among them, left out).
class StatementLog
{
public:
    explicit StatementLog(const QSqlDatabase &db)
    {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::ran, this);
    }
    ~StatementLog()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    bool ok() const { return m_handle != nullptr; }
    QStringList statements;

private:
    static int ran(unsigned, void *self, void *statement, void *)
    {
        static_cast<StatementLog *>(self)->statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }
    sqlite3 *m_handle = nullptr;
};

} // namespace

TEST(AccountLogIns, AnAccountAndANameThatIsNoneDoTheSameWorkAndAreCountedAlike)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    ServerStore &store = server.store();
    ShopSession::addAccount(store, QStringLiteral("chainB"), QStringLiteral("pb"));
    const auto login3 = SoapOperationRegistry::instance().find(QStringLiteral("WSBasic"), QStringLiteral("Login3"));
    struct Work
    {
        QString answer;
        QStringList statements;
        QList<GuessLimiter::Comparison> compared;
    };
    // A wrong password at the name, from one address, with a token of its own.
    const auto logIn = [&](const QString &user, int attempt, const QString &peer = kWalkPeer) {
        const QString session = QStringLiteral("walk-%1-%2").arg(user).arg(attempt);
        const QString token = OneTimeTokens::issue(store, ShopSession::tokenKind(), session, peer);
        const SoapCall call{QStringLiteral("WSBasic"), QStringLiteral("Login3"),
                            {{QStringLiteral("user"), user},
                             {QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("guess%1").arg(attempt), token)},
                             {QStringLiteral("sLoginCookie"), QString()},
                             {QStringLiteral("sContext"), QString()}},
                            &server, ShopSession::cookieName() + QLatin1Char('=') + session, peer};
        GuessLimiter::takeComparisons();
        Work w;
        {
            StatementLog log(store.withDatabase([](const QSqlDatabase &db) { return db; }));
            EXPECT_TRUE(log.ok());
            w.answer = login3(call).value();
            w.statements = log.statements;
        }
        w.compared = GuessLimiter::takeComparisons();
        return w;
    };
    // One clock for both names, so the waits they are told are alike to the second.
    GuessLimiter::pinClock(QDateTime::currentDateTime());
    struct Unpin
    {
        ~Unpin() { GuessLimiter::pinClock(QDateTime()); }
    } unpin;
    // Try after try up to the wait and past it, each name's work is the
    // other's: the same statements in the same order, one counted compare
    // of the account's secret, the same answer and the same counts kept.
    // The last tries come from another address, held by the first one's failures.
    for (int attempt = 0; attempt < GuessLimiter::FreeTries + 4; ++attempt) {
        const QString peer = attempt < GuessLimiter::FreeTries + 2 ? kWalkPeer : QStringLiteral("10.20.30.41");
        const Work account = logIn(QStringLiteral("chainB"), attempt, peer);
        const Work none = logIn(QStringLiteral("no-such-account"), attempt, peer);
        EXPECT_EQ(none.answer, account.answer) << attempt;
        EXPECT_EQ(none.statements.join(QLatin1Char('\n')).toStdString(), account.statements.join(QLatin1Char('\n')).toStdString()) << attempt;
        ASSERT_EQ(account.compared.size(), none.compared.size()) << attempt;
        for (qsizetype i = 0; i < account.compared.size(); ++i) {
            EXPECT_EQ(none.compared[i].kind, account.compared[i].kind) << attempt;
            EXPECT_EQ(none.compared[i].counted, account.compared[i].counted) << attempt;
        }
        for (const auto kind : {GuessLimiter::Kind::WebAccount, GuessLimiter::Kind::WebAccountCaller}) {
            const auto key = [&](const QString &user) {
                return kind == GuessLimiter::Kind::WebAccount ? user : user + QLatin1Char('|') + peer;
            };
            EXPECT_EQ(GuessLimiter::failures(store, kind, key(QStringLiteral("no-such-account"))),
                      GuessLimiter::failures(store, kind, key(QStringLiteral("chainB"))))
                << attempt;
        }
    }
}
