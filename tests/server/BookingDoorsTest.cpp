// The census of the doors that book a card's money, uses or points: every
// operation and generic verb of the server's verb table whose handler writes
// a booking row (the card's money, account and points details, the member's
// credit) or takes one back is found from the server's own sources, and
// each is either keyed (it looks its key up under the ledger's one rule, and
// a cancel takes back a keyed booking under its own key only) or named below
// as a door not keyed yet, with the reason. Every call of those doors in the
// program passes its run's key, or is named with its reason. A new door that
// books without a key fails here, and so does a named one that got its key,
// so that the list of those left only shrinks.
#include "ChainCaller.h"
#include "TwoChains.h"
#include "remote/SoapTransport.h"
#include "server/CommonVerbRegistry.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace quellix;
using namespace quellix::test;

// Its own namespace: the folder's tests are compiled together.
namespace booking_doors {

namespace {

// A door that books: the parameter its key comes in, or why it has none yet.
struct BookingDoor
{
    const char *key;
    const char *notKeyedBecause;
};

// Every door the server's verb table has that writes a booking row or takes
// one back, by its name as registered (an operation without its service).
const std::map<QString, BookingDoor> kBookingDoors = {
    // A settlement's card payment, its cancel, a deposit, a withdrawal and
    // points, each under the key its run made.
    {QStringLiteral("Member_AccountConsume"), {"sBookingKey", nullptr}},
    {QStringLiteral("Member_AccountConsumeCancel"), {"sBookingKey", nullptr}},
    {QStringLiteral("Member_AccountSufficient"), {"sBookingKey", nullptr}},
    {QStringLiteral("Member_AccountWithdrawal"), {"sBookingKey", nullptr}},
    {QStringLiteral("CardCent_GenerateAddCentDetail"), {"sBookingKey", nullptr}},
    {QStringLiteral("CardCent_GenerateDescCentDetail"), {"sBookingKey", nullptr}},
    {QStringLiteral("CardCent_AddCentCancel"), {"sBookingKey", nullptr}},
    {QStringLiteral("CardCent_DescCentCancel"), {"sBookingKey", nullptr}},
    // The member's credit: a consumption and a repayment under their key.
    {QStringLiteral("MemberCredit_GenerateConsumeDetail"), {"sBookingKey", nullptr}},
    {QStringLiteral("MemberCredit_AccountBackMoney"), {"sBookingKey", nullptr}},
    {QStringLiteral("MemberCredit_ConsumeCancel"), {"sBookingKey", nullptr}},
    // A bill's batch of card bookings and its cancel; the time-item move.
    {QStringLiteral("Card_BatchPay"), {"BookingKey", nullptr}},
    {QStringLiteral("Card_BatchPayCancel"), {"BookingKey", nullptr}},
    {QStringLiteral("Card_TimeItemsTimeChange_2"), {"BookingKey", nullptr}},
    // The package card's deposit, money deposit and withdrawal, and the
    // void of a deposit, which names the deposit's key.
    {QStringLiteral("Card_AccountsFund_2"), {"BookingKey", nullptr}},
    {QStringLiteral("Card_MoneyAccountFund"), {"BookingKey", nullptr}},
    {QStringLiteral("Card_MoneyAccountWithdrawal"), {"BookingKey", nullptr}},
    {QStringLiteral("card_billpackageblankout"), {"BookingKey", nullptr}},
    // Each card's charge of a service-charge run, and a failed one put on
    // the member's credit by hand.
    {QStringLiteral("card_servicecharge_carddeductcharge"), {"BookingKey", nullptr}},
    {QStringLiteral("card_servicecharge_failoperate"), {"BookingKey", nullptr}},
    // The withdrawal that repays the member's credit, under its run's key.
    {QStringLiteral("membercredit_withdrawalandcreditback"), {"BookingKey", nullptr}},
    // The offline replay, each queued call under the key its run made as it
    // queued it, and the cancel of a deposit's details, each under the key
    // it was booked with.
    {QStringLiteral("localredu_remotecall"), {"vhrbookingkey", nullptr}},
    {QStringLiteral("card_accountdetailbatchcancel"), {"BookingKeySet", nullptr}},
    // Not keyed yet.
    {QStringLiteral("account_initialize_cent"),
     {nullptr, "the operator's setting of a card's points writes its level, not a booking of the shop's run"}},
    {QStringLiteral("account_initialize_cent_shop"),
     {nullptr, "the operator's setting of the shop's cards' points writes their level, not a booking of a run"}},
};

// The program's calls of a door that pass no key, by door and file, with
// the reason.
const std::map<std::pair<QString, QString>, const char *> kProgramCallsWithoutKey = {
    {{QStringLiteral("membercredit_withdrawalandcreditback"), QStringLiteral("remote/Tdm_RemoteSvrGeneric.cpp")},
     "the check of the amount the withdrawal that repays credit carries, not its call: its key goes in the call's own"
     " parameters"},
    {{QStringLiteral("account_initialize_cent"), QStringLiteral("members/TDM_MemberCalls.cpp")},
     "the operator's setting of a card's points: no booking of a run"},
    {{QStringLiteral("account_initialize_cent_shop"), QStringLiteral("members/TDM_MemberCalls.cpp")},
     "the operator's setting of the shop's cards' points: no booking of a run"},
};

// The program's calls whose key is put in their data by another function,
// by door and file, with where.
const std::map<std::pair<QString, QString>, const char *> kProgramCallsKeyedElsewhere = {
    {{QStringLiteral("Card_BatchPay"), QStringLiteral("chain_accounts/Tdm_AccountMgrBatch.cpp")},
     "each line's key and the batch's key are written into the batch's data as it is made"},
    {{QStringLiteral("Card_BatchPayCancel"), QStringLiteral("chain_accounts/Tdm_AccountMgrBatch.cpp")},
     "each cancelled line's key is written into the cancel's data as it is made (BatchCancelParams), a booking the"
     " offline replay made under its queued call's key (ReplayedCallKey)"},
};

// What in a handler's text writes a booking row, takes one back, or keeps
// the key rule.
const QRegularExpression kBooks(QStringLiteral(
    R"(INSERT\s+INTO\s+(SvrAccountDetails|SvrCreditDetails|SvrCardAccountDetails|SvrCentDetails)\b|)"
    R"(\bbook\(|\bcreditConsume\(|\bcreditBack\(|\bcancel\(|\bcreditCancel\(|SET\s+Cancelled\s*=\s*1)"));
const QRegularExpression kKeyRule(
    QStringLiteral(R"(\blookUpKey\(|\bkeyHeld\(|\bcancelMatches\(|\bkeyedBooking\(|\bcancelMatchesRun\()"));

QString sourceRoot()
{
    return QStringLiteral(QUELLIX_SOURCE_ROOT);
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The server's sources, by file name.
const std::map<QString, QString> &serverSources()
{
    static const std::map<QString, QString> sources = [] {
        std::map<QString, QString> s;
        const QDir dir(sourceRoot() + QStringLiteral("/server"));
        for (const QString &name : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files))
            s[name] = readText(dir.filePath(name));
        return s;
    }();
    return sources;
}

// The body of the function `name` defined at the file's top level (from its
// head at the start of a line to the brace that closes it there).
QString functionBody(const QString &file, const QString &name)
{
    const QRegularExpression head(
        QStringLiteral(R"(^[A-Za-z][\w:<>&\*, ]*\b%1\([^;{]*\)\s*(const\s*)?\n?\{)").arg(QRegularExpression::escape(name)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = head.match(file);
    if (!m.hasMatch())
        return {};
    const qsizetype end = file.indexOf(QStringLiteral("\n}\n"), m.capturedStart());
    return file.mid(m.capturedStart(), end < 0 ? -1 : end - m.capturedStart() + 2);
}

// The text of a door's handler: its registration and, followed through the
// file, every function of the file it calls.
struct Handler
{
    QString file;
    QString text;
};
Handler handlerOf(const QString &service, const QString &verb)
{
    const QString names = service.isEmpty() ? QStringLiteral("\"%1\"").arg(QRegularExpression::escape(verb))
                                            : QStringLiteral("(?:\"%1\"|[A-Za-z_][\\w:]*)\\s*,\\s*\"%2\"")
                                                  .arg(QRegularExpression::escape(service), QRegularExpression::escape(verb));
    // A registration, or one under a short name its file gives the type.
    const QRegularExpression registration(QStringLiteral(R"(\b(?:Registration|R)\s+\w+\(\s*%1\s*,)").arg(names),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const auto &[name, file] : serverSources()) {
        const QRegularExpressionMatch m = registration.match(file);
        if (!m.hasMatch())
            continue;
        const qsizetype end = file.indexOf(QRegularExpression(QStringLiteral(R"(\);\s*\n)")), m.capturedEnd());
        QString text = file.mid(m.capturedStart(), end < 0 ? -1 : end + 2 - m.capturedStart());
        QSet<QString> followed;
        static const QRegularExpression called(QStringLiteral(R"(\b([A-Za-z_]\w*)\s*[\(,\)])"));
        for (int depth = 0; depth < 6; ++depth) {
            QString more;
            for (auto it = called.globalMatch(text); it.hasNext();) {
                const QString fn = it.next().captured(1);
                if (followed.contains(fn))
                    continue;
                followed.insert(fn);
                more += functionBody(file, fn);
            }
            if (more.isEmpty())
                break;
            text += more;
        }
        return {name, text};
    }
    return {};
}

struct Door
{
    QString service, verb;
};

bool registeredByATest(const QString &verb)
{
    const QDir dir(sourceRoot() + QStringLiteral("/tests/server"));
    const QRegularExpression registration(
        QStringLiteral(R"(Registration\s+\w+\(\s*"%1"\s*,)").arg(QRegularExpression::escape(verb)));
    for (const QString &name : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files))
        if (registration.match(readText(dir.filePath(name))).hasMatch())
            return true;
    return false;
}

// What a call at `at` is made with: the function it is in, from its start
// to the end of the call's own block (the line whose brace closes it), so
// that the arguments made before the call count and a branch after it that
// calls another door does not.
QString callContext(const QString &file, qsizetype at)
{
    qsizetype from = std::max<qsizetype>(0, file.lastIndexOf(QStringLiteral("\n}\n"), at));
    // A call's arguments are made after the door called before it.
    for (const auto &[verb, door] : kBookingDoors)
        if (const qsizetype before = file.lastIndexOf(verb, at - 1); before > from)
            from = before;
    static const QRegularExpression close(QStringLiteral(R"(\n\s*\})"));
    const qsizetype to = file.indexOf(close, at);
    return file.mid(from, to < 0 ? -1 : to - from);
}

bool passesKey(const QString &text)
{
    return text.contains(QLatin1String("BookingKey")) || text.contains(QLatin1String("bookingKey"));
}

// Whether the door named at `at` is called with a key: where the name is a
// constant's (an operation's description), at every use of the constant.
bool callsKeyed(const QString &file, qsizetype at)
{
    const qsizetype line = file.lastIndexOf(QLatin1Char('\n'), at) + 1;
    static const QRegularExpression constant(QStringLiteral(R"(^const\s+\w+\s+(\w+)\s*[\{=])"));
    const QRegularExpressionMatch m = constant.match(QStringView(file).mid(line, at - line));
    if (!m.hasMatch())
        return passesKey(callContext(file, at));
    const QRegularExpression use(QStringLiteral(R"(\b%1\b)").arg(m.captured(1)));
    bool keyed = true;
    for (auto it = use.globalMatch(file, at); it.hasNext();)
        keyed = passesKey(callContext(file, it.next().capturedStart())) && keyed;
    return keyed;
}

QList<Door> allDoors()
{
    QList<Door> doors;
    for (const auto &[service, operation] : SoapOperationRegistry::instance().all())
        if (operation.compare(QLatin1String("CommonRemoteCall"), Qt::CaseInsensitive) != 0)
            doors.append({service, operation});
    for (const QString &verb : CommonVerbRegistry::instance().verbs())
        doors.append({QString(), verb});
    return doors;
}

} // namespace

TEST(BookingDoors, EveryDoorThatBooksIsKeyedOrNamedAsNotYetWithItsReason)
{
    ASSERT_TRUE(QDir(sourceRoot() + QStringLiteral("/server")).exists()) << sourceRoot().toStdString();
    QSet<QString> booking;
    for (const Door &door : allDoors()) {
        const Handler h = handlerOf(door.service, door.verb);
        // A verb a test of the server registers to script it.
        if (h.file.isEmpty() && registeredByATest(door.verb))
            continue;
        ASSERT_FALSE(h.file.isEmpty()) << "no registration found for " << door.verb.toStdString();
        if (!kBooks.match(h.text).hasMatch())
            continue;
        booking.insert(door.verb.toLower());
        auto named = kBookingDoors.begin();
        while (named != kBookingDoors.end() && named->first.compare(door.verb, Qt::CaseInsensitive) != 0)
            ++named;
        if (named == kBookingDoors.end()) {
            ADD_FAILURE() << door.verb.toStdString() << " (" << h.file.toStdString()
                          << ") writes a booking row: key it, or name it here with the reason it has none";
            continue;
        }
        const bool keyed = kKeyRule.match(h.text).hasMatch();
        if (named->second.key) {
            EXPECT_TRUE(keyed) << door.verb.toStdString() << " books without the ledger's key rule";
            EXPECT_TRUE(h.text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(named->second.key))))
                << door.verb.toStdString() << " takes no " << named->second.key;
        } else {
            EXPECT_FALSE(keyed) << door.verb.toStdString()
                                << " keeps the key rule now: name its key here instead of why it has none";
        }
    }
    for (const auto &[verb, door] : kBookingDoors)
        EXPECT_TRUE(booking.contains(verb.toLower())) << verb.toStdString() << " is named as a booking door but books nothing";
}

TEST(BookingDoors, EveryCallOfABookingDoorInTheProgramPassesItsKeyOrIsNamed)
{
    // The program's own folders: what runs at the shop, not the server nor
    // the tests and the simulated devices.
    const QStringList skipped = {QStringLiteral("server"), QStringLiteral("tests"), QStringLiteral("bench"),
                                 QStringLiteral("platform"), QStringLiteral("build"), QStringLiteral("scripts"),
                                 QStringLiteral("tools"), QStringLiteral("cmake")};
    const QDir root(sourceRoot());
    std::map<std::pair<QString, QString>, bool> calls; // (door, file) -> every call keyed
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (skipped.contains(folder) || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = readText(path);
            const QString relative = root.relativeFilePath(path);
            for (const auto &[verb, door] : kBookingDoors) {
                const QString literal = QStringLiteral("\"%1\"").arg(verb);
                for (qsizetype at = file.indexOf(literal); at >= 0; at = file.indexOf(literal, at + 1)) {
                    const bool keyed = callsKeyed(file, at);
                    auto [entry, made] = calls.try_emplace({verb, relative}, keyed);
                    if (!made)
                        entry->second = entry->second && keyed;
                }
            }
        }
    }
    for (auto &[call, keyed] : calls)
        keyed = keyed || kProgramCallsKeyedElsewhere.count(call) > 0;
    for (const auto &[call, keyed] : calls) {
        const bool named = kProgramCallsWithoutKey.count(call) > 0;
        if (!keyed)
            EXPECT_TRUE(named) << call.second.toStdString() << " calls " << call.first.toStdString()
                               << " without its run's key";
        else
            EXPECT_FALSE(named) << call.second.toStdString() << " passes a key to " << call.first.toStdString()
                                << " now: take it off the calls without one";
    }
    for (const auto &[call, why] : kProgramCallsWithoutKey)
        EXPECT_TRUE(calls.count(call)) << call.second.toStdString() << " no longer calls " << call.first.toStdString();
}

namespace {

// The booking rows of every booking table.
qint64 bookingRows(StandInServer &server)
{
    return server.store().withDatabase([](const QSqlDatabase &db) {
        qint64 rows = 0;
        for (const char *table : {"SvrAccountDetails", "SvrCreditDetails", "SvrCardAccountDetails", "SvrCentDetails"}) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) && q.next())
                rows += q.value(0).toLongLong();
        }
        return rows;
    });
}

// Whether the booking under `key` was taken back (nothing when none holds it).
std::optional<bool> cancelledUnder(StandInServer &server, const QString &key)
{
    return server.store().withDatabase([&](const QSqlDatabase &db) -> std::optional<bool> {
        for (const char *table : {"SvrAccountDetails", "SvrCreditDetails", "SvrCardAccountDetails", "SvrCentDetails"}) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Cancelled FROM %1 WHERE BookingKey=?").arg(QLatin1String(table)));
            q.addBindValue(key);
            if (q.exec() && q.next())
                return q.value(0).toInt() != 0;
        }
        return std::nullopt;
    });
}

// The booking's id a reply names ('' when it names none).
QString bookedId(const QString &reply)
{
    static const QRegularExpression id(QStringLiteral(R"((?:ADID|DetailID)\D{0,40}?(\d+))"));
    return id.match(reply).captured(1);
}

class KeyedDoors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        ASSERT_TRUE(startTwoChains(server, o));
        caller.base = server->baseUrl();
        const QString loggedIn = caller.login(QStringLiteral("chainA"), QStringLiteral("pa"));
        ASSERT_TRUE(loggedIn.contains(QStringLiteral("Succeed=\"True\""))) << loggedIn.toStdString();
        const FirstChainRows rows(caller);
        ASSERT_TRUE(rows.made()) << rows.said();
        card = rows.card;
    }
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }

    QString send(const QString &service, const QString &operation, const QList<QPair<QString, QString>> &args)
    {
        QList<SoapArg> soap;
        for (const auto &[name, value] : args)
            soap << SoapArg::text(name, value);
        return caller.call(service, operation, soap);
    }

    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    Caller caller;
    QString card;
};

} // namespace

// Each keyed single booking of a card, sent twice under one key as a retry
// after a lost answer does, books once and answers the second time with the
// first booking; a cancel naming a keyed booking's id without its key is
// refused and takes nothing back, and under its key it is taken.
TEST_F(KeyedDoors, AResendUnderItsKeyBooksOnceAndACancelByIdAloneIsRefused)
{
    struct Case
    {
        const char *operation;
        QList<QPair<QString, QString>> args;
        // The cancel of the booking: its operation and the argument its id goes in.
        const char *cancel = nullptr;
        const char *cancelId = nullptr;
        QList<QPair<QString, QString>> cancelArgs = {};
    };
    const QString c = card;
    const QList<Case> cases = {
        {"Member_AccountConsume",
         {{"id", c}, {"accountmoney", "10"}, {"nTime", "0"}, {"sBillCode", "K00001"}, {"sBillGUID", "{6f1c0d2a-1111-4c3b-9d1e-000000000001}"}},
         "Member_AccountConsumeCancel", "nADID", {{"id", c}}},
        {"Member_AccountSufficient", {{"id", c}, {"fMoney", "20"}, {"fFundMoney", "20"}, {"sBillCode", "K00002"}}},
        {"Member_AccountWithdrawal", {{"id", c}, {"fMoney", "5"}, {"sBillCode", "K00003"}}},
        {"CardCent_GenerateAddCentDetail",
         {{"nCardID", c}, {"fAmount", "8"}, {"sBillCode", "K00004"}, {"sBillGUID", "{6f1c0d2a-1111-4c3b-9d1e-000000000004}"}}},
        {"CardCent_GenerateDescCentDetail",
         {{"nCardID", c}, {"fAmount", "3"}, {"sBillCode", "K00005"}, {"sBillGUID", "{6f1c0d2a-1111-4c3b-9d1e-000000000005}"}},
         "CardCent_DescCentCancel", "nDetailID"},
    };
    int n = 0;
    for (const Case &k : cases) {
        const QString op = QString::fromLatin1(k.operation);
        SCOPED_TRACE(k.operation);
        ASSERT_TRUE(kBookingDoors.count(op) && kBookingDoors.at(op).key);
        auto args = k.args;
        args << qMakePair(QString::fromLatin1(kBookingDoors.at(op).key), QStringLiteral("census-run.%1").arg(++n));
        const qint64 before = bookingRows(*server);
        const QString first = send(QStringLiteral("WSMemberCard"), op, args);
        const QString again = send(QStringLiteral("WSMemberCard"), op, args);
        ASSERT_FALSE(bookedId(first).isEmpty()) << first.toStdString();
        EXPECT_EQ(bookedId(again), bookedId(first)) << again.toStdString();
        EXPECT_EQ(bookingRows(*server), before + 1);
        if (!k.cancel)
            continue;
        const QString cancel = QString::fromLatin1(k.cancel);
        ASSERT_TRUE(kBookingDoors.count(cancel) && kBookingDoors.at(cancel).key);
        const QString key = args.last().second;
        const QList<QPair<QString, QString>> byId =
            QList<QPair<QString, QString>>{{QString::fromLatin1(k.cancelId), bookedId(first)}} + k.cancelArgs;
        const QString refused = send(QStringLiteral("WSMemberCard"), cancel, byId);
        EXPECT_TRUE(refused.contains(QStringLiteral("Succeed=\"False\""))) << refused.toStdString();
        EXPECT_EQ(cancelledUnder(*server, key), std::optional<bool>(false)) << "the cancel by id alone took it back";
        auto keyed = byId;
        keyed << qMakePair(QString::fromLatin1(kBookingDoors.at(cancel).key), key);
        const QString taken = send(QStringLiteral("WSMemberCard"), cancel, keyed);
        EXPECT_TRUE(taken.contains(QStringLiteral("Succeed=\"True\""))) << taken.toStdString();
        EXPECT_EQ(cancelledUnder(*server, key), std::optional<bool>(true));
    }
}

// The ledger's deposit, money deposit and withdrawal of a card, each sent
// twice under one key as a retry after a lost answer does, book once and
// answer the second time with the first bookings; under the same key
// another card, amount or bill is refused. A shop that asks after a key
// holding nothing closes it: the request still on its way books nothing.
// The void of a deposit takes its details back only naming the deposit's
// key and only from the shop that booked them; a deposit booked without a
// key (an older workstation, an older store) is voided as before.
TEST_F(KeyedDoors, ALedgerDepositOrWithdrawalResentUnderItsKeyBooksOnceAndItsVoidNamesTheKeyFromItsOwnShop)
{
    ASSERT_TRUE(addShop(server->store(), QStringLiteral("chainA2"), QStringLiteral("pa2"), 13, QStringLiteral("chainA")));
    const auto verb = [&](const Caller &c, const char *name, int shop, const QList<QPair<QString, QString>> &values) {
        return c.verb(QString::fromLatin1(name), shop, params(values));
    };
    const auto ok = [](const QString &reply) { return reply.contains(QStringLiteral("Succeed=\"True\"")); };
    const QString fundData = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><Data><FundItems>"
                                            "<FundItem ID=\"1\" AccountCate=\"1\" ItemID=\"-1\" FundTime=\"0\" FundMoney=\"30\" Money=\"40\"/>"
                                            "<FundItem ID=\"2\" AccountCate=\"4\" ItemID=\"0\" ACateID=\"-1\" FundTime=\"0\" FundMoney=\"0\" Money=\"5\"/>"
                                            "</FundItems></Data>");
    const QString fundData2 = QString(fundData).replace(QStringLiteral("Money=\"40\""), QStringLiteral("Money=\"41\""));
    struct Case
    {
        const char *verb;
        QList<QPair<QString, QString>> args;
        QList<QPair<QString, QString>> other;   // the same key, another amount
        int rows;                                // bookings it makes
    };
    const QString c = card;
    const QList<Case> cases = {
        {"Card_MoneyAccountFund",
         {{"CardID", c}, {"BillCode", "F00001"}, {"AccountMoney", "50"}, {"FundMoney", "50"}},
         {{"CardID", c}, {"BillCode", "F00001"}, {"AccountMoney", "25"}, {"FundMoney", "25"}}, 1},
        {"Card_MoneyAccountWithdrawal",
         {{"CardID", c}, {"BillCode", "W00001"}, {"Money", "20"}},
         {{"CardID", c}, {"BillCode", "W00002"}, {"Money", "20"}}, 1},
        {"Card_AccountsFund_2",
         {{"CardID", c}, {"BillCode", "F00002"}, {"Data", fundData}},
         {{"CardID", c}, {"BillCode", "F00002"}, {"Data", fundData2}}, 2},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.verb);
        const QString key = QStringLiteral("ledger-run.%1").arg(++n);
        auto args = k.args;
        args << qMakePair(QStringLiteral("BookingKey"), key);
        const qint64 before = bookingRows(*server);
        const QString first = verb(caller, k.verb, 12, args);
        ASSERT_TRUE(ok(first)) << first.toStdString();
        const QString again = verb(caller, k.verb, 12, args);
        EXPECT_EQ(again, first);
        EXPECT_EQ(bookingRows(*server), before + k.rows);
        auto other = k.other;
        other << qMakePair(QStringLiteral("BookingKey"), key);
        const QString refused = verb(caller, k.verb, 12, other);
        EXPECT_TRUE(refused.contains(QStringLiteral("记账标识已被其他记账使用"))) << refused.toStdString();
        EXPECT_EQ(bookingRows(*server), before + k.rows);
        // Asked after, the key answers its bookings and books nothing.
        auto asked = args;
        asked << qMakePair(QStringLiteral("FindOnly"), QStringLiteral("1"));
        EXPECT_EQ(bookedId(verb(caller, k.verb, 12, asked)), bookedId(first));
        // A key asked after before its request came is closed for it.
        auto late = k.args;
        late << qMakePair(QStringLiteral("BookingKey"), key + QStringLiteral("-late"));
        auto ask = late;
        ask << qMakePair(QStringLiteral("FindOnly"), QStringLiteral("1"));
        const QString none = verb(caller, k.verb, 12, ask);
        EXPECT_TRUE(none.contains(QStringLiteral("服务器上没有该笔记账"))) << none.toStdString();
        EXPECT_FALSE(ok(verb(caller, k.verb, 12, late)));
        EXPECT_EQ(bookingRows(*server), before + k.rows);
    }

    // The void of the money deposit (key ledger-run.1) and of the lines'
    // deposit (ledger-run.3, its lines .0 and .1).
    const auto blankOut = [&](const Caller &by, int shop, const QStringList &ids, const QString &key) {
        QString data = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><Data Has=\"1\"><AccountDetails>");
        for (const QString &id : ids)
            data += key.isEmpty() ? QStringLiteral("<DetailID>%1</DetailID>").arg(id)
                                  : QStringLiteral("<DetailID BookingKey=\"%1\">%2</DetailID>").arg(key, id);
        data += QStringLiteral("</AccountDetails></Data>");
        return verb(by, "card_billpackageblankout", shop, {{"Data", data}});
    };
    const auto idsUnder = [&](const QString &key) {
        return server->store().withDatabase([&](const QSqlDatabase &db) {
            QStringList ids;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT ID FROM SvrAccountDetails WHERE BookingKey=? OR BookingKey LIKE ? ORDER BY ID"));
            q.addBindValue(key);
            q.addBindValue(key + QStringLiteral(".%"));
            if (q.exec())
                while (q.next())
                    ids << q.value(0).toString();
            return ids;
        });
    };
    const QStringList money = idsUnder(QStringLiteral("ledger-run.1"));
    const QStringList lines = idsUnder(QStringLiteral("ledger-run.3"));
    ASSERT_EQ(money.size(), 1);
    ASSERT_EQ(lines.size(), 2);
    Caller branch{server->baseUrl()};
    ASSERT_TRUE(ok(branch.login(QStringLiteral("chainA2"), QStringLiteral("pa2"))));
    for (const auto &[ids, key] : {std::pair{money, QStringLiteral("ledger-run.1")}, std::pair{lines, QStringLiteral("ledger-run.3")}}) {
        SCOPED_TRACE(key.toStdString());
        // By its ids alone, under another run's key, or from another shop
        // of the chain naming the right key: refused, nothing taken back.
        for (const QString &reply : {blankOut(caller, 12, ids, QString()), blankOut(caller, 12, ids, QStringLiteral("ledger-run.2")),
                                     blankOut(branch, 13, ids, key)})
            EXPECT_TRUE(reply.contains(QStringLiteral("不是本单的记账"))) << reply.toStdString();
        EXPECT_EQ(cancelledUnder(*server, key == QStringLiteral("ledger-run.1") ? key : key + QStringLiteral(".0")),
                  std::optional<bool>(false));
        const QString taken = blankOut(caller, 12, ids, key);
        EXPECT_TRUE(ok(taken)) << taken.toStdString();
        EXPECT_EQ(cancelledUnder(*server, key == QStringLiteral("ledger-run.1") ? key : key + QStringLiteral(".1")),
                  std::optional<bool>(true));
    }
    // A card's service charge under a key another booking holds is refused
    // before anything else is looked at.
    const QString charged = verb(caller, "card_servicecharge_carddeductcharge", 12,
                                 {{"CardID", c}, {"DeductDate", QDate::currentDate().toString(Qt::ISODate)},
                                  {"BookingKey", "ledger-run.1"}});
    EXPECT_TRUE(charged.contains(QStringLiteral("记账标识已被其他记账使用"))) << charged.toStdString();
    // A deposit booked without a key is voided by a void without one.
    const QString keyless = verb(caller, "Card_MoneyAccountFund", 12,
                                 {{"CardID", c}, {"BillCode", "F00009"}, {"AccountMoney", "7"}, {"FundMoney", "7"}});
    ASSERT_FALSE(bookedId(keyless).isEmpty()) << keyless.toStdString();
    EXPECT_TRUE(ok(blankOut(caller, 12, {bookedId(keyless)}, QString())));
}

// A move of a card's uses into a time item sent twice under one key, as a
// retry after a lost answer does, moves once; under the same key another
// amount is refused. Asked after, the key answers the move and moves
// nothing; a key asked after before its request came is closed for it, so
// the request still on its way moves nothing.
TEST_F(KeyedDoors, ATimeItemMoveResentUnderItsKeyMovesOnceAndAKeyAskedAfterIsClosed)
{
    const auto verb = [&](const char *name, const QList<QPair<QString, QString>> &values) {
        return caller.verb(QString::fromLatin1(name), 12, params(values));
    };
    const auto ok = [](const QString &reply) { return reply.contains(QStringLiteral("Succeed=\"True\"")); };
    ASSERT_TRUE(ok(verb("Card_MoneyAccountFund", {{"CardID", card}, {"BillCode", "F00001"}, {"AccountMoney", "50"},
                                                  {"FundMoney", "50"}, {"BookingKey", "move-fund.1"}})));
    const auto move = [&](const char *money, const QString &key, bool findOnly = false) {
        QList<QPair<QString, QString>> values{
            {"CardID", card},
            {"Data", QStringLiteral("<?xml version='1.0' encoding='utf-8'?><Data><ChangeItems><ChangeItem PackageID=\"0\""
                                    " ItemID=\"501\" ItemGUID=\"G000000000000501\" Time=\"1\" AccountMoney=\"%1\"/>"
                                    "</ChangeItems></Data>")
                         .arg(QString::fromLatin1(money))},
            {QString::fromLatin1(kBookingDoors.at(QStringLiteral("Card_TimeItemsTimeChange_2")).key), key}};
        if (findOnly)
            values << qMakePair(QStringLiteral("FindOnly"), QStringLiteral("1"));
        return verb("Card_TimeItemsTimeChange_2", values);
    };
    const qint64 before = bookingRows(*server);
    const QString first = move("10", QStringLiteral("move-run.1"));
    ASSERT_TRUE(ok(first)) << first.toStdString();
    EXPECT_TRUE(ok(move("10", QStringLiteral("move-run.1"))));
    EXPECT_EQ(bookingRows(*server), before + 2);
    EXPECT_TRUE(move("11", QStringLiteral("move-run.1")).contains(QStringLiteral("记账标识已被其他记账使用")));
    EXPECT_TRUE(ok(move("10", QStringLiteral("move-run.1"), true)));
    EXPECT_EQ(bookingRows(*server), before + 2);
    const QString none = move("10", QStringLiteral("move-run.2"), true);
    EXPECT_TRUE(none.contains(QStringLiteral("服务器上没有该笔记账"))) << none.toStdString();
    EXPECT_FALSE(ok(move("10", QStringLiteral("move-run.2"))));
    EXPECT_FALSE(ok(move("10", QStringLiteral("move-run.2"), true)));
    EXPECT_EQ(bookingRows(*server), before + 2);
}

} // namespace booking_doors
