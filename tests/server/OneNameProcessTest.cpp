// Every name has one form wherever it comes in: quellix-server in a process
// of its own, its accounts made by its own commands. A name that differs
// from an account's only in case (beyond ASCII too), width, a compatibility
// character or an invisible one is that account: the operator cannot make a
// second account of it, and a log-in under it is that account's. An older
// file that kept two such accounts holds both and says so. A shop number
// written with zeros or a sign is that shop.
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/ServerNames.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <array>

using namespace quellix;
using namespace quellix::test;

namespace one_name_test {
namespace {

struct Said
{
    int code = -1;
    QString text;
};

Said command(const QString &data, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), data} + args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return {};
    const QByteArray said = p.readAll();
    EXPECT_EQ(sanitizerReport(said).toStdString(), "");
    return {p.exitCode(), QString::fromUtf8(said).trimmed()};
}

QString logOf(const QString &data)
{
    QFile file(data + QStringLiteral("/quellix-server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool loggedIn(const QString &reply)
{
    return reply.contains(QStringLiteral("Succeed=\"True\""));
}

class OneNameProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("server"));
    }
    void TearDown() override
    {
        SoapTransport::releaseForCurrentThread();
        if (m_server)
            EXPECT_TRUE(m_server->stop());
    }
    void startServer()
    {
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
    }
    QTemporaryDir m_dir;
    QString m_data;
    std::unique_ptr<ServerProgram> m_server;
};

} // namespace
} // namespace one_name_test

using one_name_test::OneNameProcess;
using one_name_test::Said;

TEST(ServerNames, EverySpellingOfANameHasItsOneForm)
{
    const struct
    {
        const char16_t *a, *b;
    } one[] = {
        {u"émile1", u"Émile1"},
        {u"émile1", u"E\u0301mile1"},   // a combining accent
        {u"ωmega", u"Ωmega"},
        {u"salon1", u"ｓａｌｏｎ１"},   // full width
        {u"salon1", u"ſalon1"},          // the long s
        {u"salon1", u"SALON1"},
        {u"salon1", u"\u3000salon1\u2028"},
        {u"salon1", u"sal\u200Bon1\uFEFF"},
        {u"salon1", u"sa\u00ADlon1"},    // a soft hyphen
        {u"kassa", u"\u212Aassa"},       // the Kelvin sign
    };
    for (const auto &c : one) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(ServerNames::canonical(a), ServerNames::canonical(b)) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(ServerNames::canonical(ServerNames::canonical(b)), ServerNames::canonical(b)) << b.toStdString();
    }
    EXPECT_NE(ServerNames::canonical(QStringLiteral("salon1")), ServerNames::canonical(QStringLiteral("salon2")));
    EXPECT_NE(ServerNames::canonical(QString::fromUtf16(u"émile1")), ServerNames::canonical(QStringLiteral("emile1")));
    // Two kept spellings are one account only as NOCASE finds them one.
    EXPECT_TRUE(ServerNames::sameKept(QStringLiteral("chainA"), QStringLiteral("CHAINA")));
    EXPECT_FALSE(ServerNames::sameKept(QString::fromUtf16(u"émile1"), QString::fromUtf16(u"Émile1")));

    const struct
    {
        const char16_t *given;
        qint64 number;
    } numbers[] = {
        {u"10001", 10001}, {u"010001", 10001}, {u"+10001", 10001}, {u" 10001 ", 10001}, {u"１０００１", 10001},
        {u"0000000000000000010001", 10001}, {u"10001.0", 0}, {u"0x2711", 0}, {u"1e4", 0}, {u"-10001", 0},
        {u"", 0}, {u"+", 0}, {u"2147483647", 2147483647}, {u"2147483648", 0}, {u"10 001", 0},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(ServerNames::shopNumber(QString::fromUtf16(n.given)), n.number) << QString::fromUtf16(n.given).toStdString();
}

// Letters nobody sees are no part of a name, case is folded as Unicode
// folds it in full, and a text past the bound is no name at all, refused by
// its length before anything is made of it.
TEST(ServerNames, InvisibleLettersAreDroppedCaseIsFoldedInFullAndALongTextIsNoName)
{
    const struct
    {
        const char16_t *a, *b;
    } one[] = {
        {u"salon1", u"salon1\u3164"},     // the Hangul filler
        {u"salon1", u"sa\uFFA0lon1"},     // its half-width form
        {u"salon1", u"\u115Fsalon1\u1160"},
        {u"salon1", u"salon\uFE0F1\u034F"}, // a variation selector, the grapheme joiner
        {u"salon1", u"salon1\u2800"},     // the Braille blank
        {u"stra\u00DFe", u"STRASSE"},
        {u"stra\u00DFe", u"stra\u1E9Ee"}, // the capital sharp s
        {u"\uFB03x", u"FFIX"},
        {u"\u0149", u"\u02BCN"},
    };
    for (const auto &c : one) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(ServerNames::canonical(a), ServerNames::canonical(b)) << a.toStdString() << " / " << b.toStdString();
    }
    EXPECT_EQ(ServerNames::written(QString::fromUtf16(u"salon1\u3164")), QStringLiteral("salon1"));
    EXPECT_NE(ServerNames::canonical(QStringLiteral("strase")), ServerNames::canonical(QStringLiteral("strasse")));

    // Every fold Unicode gives (its own file, as the system ships it): a
    // letter and what it folds to are one name.
    QFile folding(QStringLiteral("/usr/share/unicode/CaseFolding.txt"));
    ASSERT_TRUE(folding.open(QIODevice::ReadOnly | QIODevice::Text)) << "unicode-data (scripts/deps) is installed";
    int checked = 0;
    while (!folding.atEnd()) {
        const QList<QByteArray> fields = folding.readLine().split('#').first().split(';');
        if (fields.size() < 3 || (fields[1].trimmed() != "C" && fields[1].trimmed() != "F"))
            continue;
        const char32_t letter = fields[0].trimmed().toUInt(nullptr, 16);
        QString folded;
        for (const QByteArray &code : fields[2].trimmed().split(' '))
            folded += QString::fromUcs4(std::array<char32_t, 1>{char32_t(code.toUInt(nullptr, 16))}.data(), 1);
        const QString name = QStringLiteral("a") + QString::fromUcs4(&letter, 1);
        EXPECT_EQ(ServerNames::canonical(name), ServerNames::canonical(QStringLiteral("a") + folded))
            << std::hex << uint(letter);
        ++checked;
    }
    EXPECT_GT(checked, 1400);

    // The bound is the text's as it came: one unit past it is no name, and
    // at it a name of letters that expand eighteenfold still has its form.
    EXPECT_EQ(ServerNames::canonical(QString(ServerNames::MaxNameChars + 1, QLatin1Char('a'))), QString());
    EXPECT_EQ(ServerNames::written(QString(ServerNames::MaxNameChars + 1, QLatin1Char('a'))), QString());
    EXPECT_TRUE(ServerNames::tooLong(QString(ServerNames::MaxNameChars + 1, QChar(0xFDFA))));
    EXPECT_EQ(ServerNames::canonical(QString(ServerNames::MaxNameChars, QChar(0xFDFA))).size(), 18 * ServerNames::MaxNameChars);

    // What the operator's list marks.
    for (const char16_t *plain : {u"salon1", u"\u00E9mile 1", u"\u8FDE\u9501\u5E97"})
        EXPECT_TRUE(ServerNames::plainText(QString::fromUtf16(plain))) << QString::fromUtf16(plain).toStdString();
    for (const char16_t *odd : {u"salon1\u3164", u"salon\u200B1", u"sa\u2003lon", u"\uE000salon", u"\uFF53\uFF41\uFF4C\uFF4F\uFF4E\uFF11", u""})
        EXPECT_FALSE(ServerNames::plainText(QString::fromUtf16(odd))) << QString::fromUtf16(odd).toStdString();
}

// A name made a second account by a letter nobody sees, or by a case Qt
// alone does not fold, is refused; the list marks a kept name that is not
// plain text, and never shows a shop's record of its log-in, whatever the
// chain it names is called.
TEST_F(OneNameProcess, AnInvisibleLetterOrAFullFoldMakesNoSecondAccountAndTheListShowsNoSession)
{
    const Said made = one_name_test::command(m_data, {QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon1"),
                                                      QStringLiteral("--add-account"), QString::fromUtf16(u"stra\u00DFe"),
                                                      QStringLiteral("--add-account"), QStringLiteral("Chain")},
                                             "salon-pw-1\nstrasse-pw-2\nchain-pw-3\n");
    ASSERT_EQ(made.code, 0) << made.text.toStdString();
    for (const char16_t *twin : {u"salon1\u3164", u"sa\uFFA0lon1", u"\u115Fsalon1", u"STRASSE", u"Strasse"}) {
        const Said said = one_name_test::command(m_data, {QStringLiteral("--add-account"), QString::fromUtf16(twin)}, "other-pw-9\n");
        EXPECT_EQ(said.code, 1) << QString::fromUtf16(twin).toStdString() << ": " << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(QStringLiteral("is already an account"))) << said.text.toStdString();
    }
    {
        // An older server's records: an account named with an invisible
        // letter, and a shop's record of its log-in under a chain called
        // "Chain" with a dotted serial, which ends as an operator's record does.
        ServerStore store(m_data);
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("UPDATE ShopAccounts SET vhrUserName='salon1' || char(12644) WHERE vhrUserName='salon1'"));
        });
        store.setValue(QStringLiteral("Serial.SN1.Owner.Chain"), QStringLiteral("10.0.0.9|live-session-id-1"));
    }
    const QString list = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    EXPECT_FALSE(list.contains(QStringLiteral("live-session-id-1"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("[not plain text: U+0073 U+0061 U+006C U+006F U+006E U+0031 U+3164]")))
        << list.toStdString();
}

TEST_F(OneNameProcess, ANameWhoseFormIsAnAccountsIsThatAccountForTheOperatorAndTheLogIn)
{
    const Said made = one_name_test::command(m_data, {QStringLiteral("--new-data"), QStringLiteral("--add-account"), QString::fromUtf16(u"émile1"),
                                       QStringLiteral("--add-account"), QString::fromUtf16(u"ωmega"), QStringLiteral("--add-account"),
                                       QStringLiteral("salon1")},
                              "emile-pw-1\nomega-pw-2\nsalon-pw-3\n");
    ASSERT_EQ(made.code, 0) << made.text.toStdString();
    const QString before = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    for (const char16_t *spelling : {u"Émile1", u"E\u0301mile1", u"ÉMILE1", u"Ωmega", u"ΩMEGA", u"ｓａｌｏｎ１", u"ſalon1", u"SALON1",
                                     u"sal\u200Bon1"}) {
        const QString name = QString::fromUtf16(spelling);
        const Said said = one_name_test::command(m_data, {QStringLiteral("--add-account"), name}, "other-pw-9\n");
        EXPECT_EQ(said.code, 1) << name.toStdString() << ": " << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(QStringLiteral("is already an account"))) << said.text.toStdString();
    }
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--list")}).text, before);

    // Every other command finds the account under any spelling of its name.
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--record-shop"), QString::fromUtf16(u"ÉMILE1=12")}).code, 0);
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--record-shop"), QString::fromUtf16(u"Ωmega=34")}).code, 0);
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--assign-serial"), QString::fromUtf16(u"SN-É=Émile1")}).code, 0);
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--unlock-account"), QString::fromUtf16(u"ｓａｌｏｎ１")}).code, 0);
    const QString list = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QString::fromUtf16(u"account émile1: head shop; shops 12"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QString::fromUtf16(u"account ωmega: head shop; shops 34"))) << list.toStdString();

    startServer();
    // A log-in under any spelling is the account's, with its own password
    // only; another account's password opens nothing.
    for (const auto &[user, password, in] : QList<std::tuple<QString, QString, bool>>{
             {QString::fromUtf16(u"Émile1"), QStringLiteral("emile-pw-1"), true},
             {QString::fromUtf16(u"ΩMEGA"), QStringLiteral("omega-pw-2"), true},
             {QString::fromUtf16(u"ｓａｌｏｎ１"), QStringLiteral("salon-pw-3"), true},
             {QString::fromUtf16(u"ſalon1"), QStringLiteral("salon-pw-3"), true},
             {QString::fromUtf16(u"Émile1"), QStringLiteral("omega-pw-2"), false},
             {QString::fromUtf16(u"ſalon1"), QStringLiteral("other-pw-9"), false},
         }) {
        Caller c{m_server->baseUrl()};
        EXPECT_EQ(one_name_test::loggedIn(c.login(user, password)), in) << user.toStdString() << " " << password.toStdString();
    }
    // The session is the account's: the other chain's shop stays its own.
    Caller e{m_server->baseUrl()};
    ASSERT_TRUE(one_name_test::loggedIn(e.login(QString::fromUtf16(u"ÉMILE1"), QStringLiteral("emile-pw-1"))));
    EXPECT_EQ(e.addMember({{QStringLiteral("ShopID"), QStringLiteral("34")}, {QStringLiteral("Code"), QStringLiteral("M1")},
                           {QStringLiteral("Name"), QStringLiteral("a")}}),
              QStringLiteral("fault: ") + ChainScope::refusalText());
}

// The older server kept names under NOCASE only, so "émile1" and "Émile1"
// could be two accounts: neither is trusted to be that name. Both are held,
// no log-in reaches either, and the operator is told at the start and by
// --list; the other accounts go on.
TEST_F(OneNameProcess, AnOlderFilesAccountsWhoseNamesFoldToOneAreHeldAndTheOperatorIsTold)
{
    {
        ServerStore store(m_data);
        ShopSession::addAccount(store, QString::fromUtf16(u"émile1"), QStringLiteral("first-pw-1"));
        ShopSession::addAccount(store, QStringLiteral("salon1"), QStringLiteral("salon-pw-3"));
        store.withDatabase([](const QSqlDatabase &db) {
            // The older layout: names without their form, and a second
            // account the older server let be made.
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("DROP INDEX ShopAccountsByNameKey")));
            EXPECT_TRUE(q.exec(QStringLiteral("ALTER TABLE ShopAccounts DROP COLUMN vhrNameKey")));
            EXPECT_TRUE(q.exec(QString::fromUtf16(u"INSERT INTO ShopAccounts (vhrUserName) VALUES ('Émile1')")));
            EXPECT_TRUE(q.exec(QString::fromUtf16(u"INSERT INTO ServerValues (vhrKey, vhrValue) VALUES ('Account.Émile1.Password', 'second-pw-2')")));
            return 0;
        });
    }
    startServer();
    const QString held = QString::fromUtf16(u"quellix-server: account Émile1 is held: its name is one with account émile1");
    EXPECT_TRUE(QString::fromUtf8(m_server->said()).contains(held)) << m_server->said().toStdString();
    EXPECT_TRUE(one_name_test::logOf(m_data).contains(held));
    for (const auto &[user, password] : QList<QPair<QString, QString>>{
             {QString::fromUtf16(u"émile1"), QStringLiteral("first-pw-1")},
             {QString::fromUtf16(u"Émile1"), QStringLiteral("second-pw-2")},
             {QString::fromUtf16(u"Émile1"), QStringLiteral("first-pw-1")},
             {QString::fromUtf16(u"émile1"), QStringLiteral("second-pw-2")}}) {
        Caller c{m_server->baseUrl()};
        EXPECT_FALSE(one_name_test::loggedIn(c.login(user, password))) << user.toStdString() << " " << password.toStdString();
    }
    Caller s{m_server->baseUrl()};
    EXPECT_TRUE(one_name_test::loggedIn(s.login(QStringLiteral("salon1"), QStringLiteral("salon-pw-3"))));
    const Said list = one_name_test::command(m_data, {QStringLiteral("--list")});
    EXPECT_TRUE(list.text.contains(held)) << list.text.toStdString();
    EXPECT_TRUE(list.text.contains(QString::fromUtf16(u"quellix-server: account émile1 is held: its name is one with account Émile1")))
        << list.text.toStdString();
    // Neither can be made again, nor reached by a command.
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--add-account"), QString::fromUtf16(u"ÉMILE1")}, "third-pw-3\n").code, 1);
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--set-password"), QString::fromUtf16(u"Émile1")}, "third-pw-3\n").code, 1);
}

TEST_F(OneNameProcess, SaleDataOfOneShopNumberSpeltSeveralWaysIsKeptOnce)
{
    ASSERT_EQ(one_name_test::command(m_data, {QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon1")}, "salon-pw-3\n").code, 0);
    ASSERT_EQ(one_name_test::command(m_data, {QStringLiteral("--record-shop"), QStringLiteral("salon1=10001")}).code, 0);
    const Said keyed = one_name_test::command(m_data, {QStringLiteral("--make-shop-key"), QStringLiteral("+010001")});
    ASSERT_EQ(keyed.code, 0) << keyed.text.toStdString();
    const std::string key = keyed.text.section(QStringLiteral(": "), -1).trimmed().toStdString();
    startServer();
    httplib::Client client("127.0.0.1", m_server->baseUrl().section(QLatin1Char(':'), -1).toInt());
    for (const char *shop : {"10001", "010001", "+10001", "１０００１"}) {
        const std::string body = std::string(R"(<?xml version="1.0" encoding="UTF-8"?><shop ID=")") + shop
            + R"("><Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5" vhrCode="B1"/></Sale_Bill></shop>)";
        const auto res = client.Post(("/UpLoad.ashx?Key=" + key).c_str(), body, "text/html");
        ASSERT_TRUE(res) << shop;
        EXPECT_EQ(res->status, 200) << shop;
        EXPECT_EQ(res->body, "31") << shop;
    }
    for (const char *shop : {"10001.0", "0x2711", "1e4"}) {
        const std::string body = std::string(R"(<shop ID=")") + shop + R"("><Sale_Bill RecID="31"><r/></Sale_Bill></shop>)";
        const auto res = client.Post(("/UpLoad.ashx?Key=" + key).c_str(), body, "text/html");
        ASSERT_TRUE(res) << shop;
        EXPECT_EQ(res->status, 400) << shop;
    }
    EXPECT_TRUE(m_server->stop());
    m_server.reset();
    ServerStore store(m_data);
    EXPECT_EQ(store.value(QStringLiteral("UpLoad.Count.10001")), QStringLiteral("1"));
    const int rows = store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT count(*) FROM ServerValues WHERE vhrKey LIKE 'UpLoad.Row.%'"));
        return q.next() ? q.value(0).toInt() : -1;
    });
    EXPECT_EQ(rows, 1);
}

namespace one_name_test {
namespace {

// An older file as the older server let it be: "émile1" with shop 12 and
// "Émile1" beside it, one name once folded, and "salon1".
void makeOlderFileWithOneNameTwice(const QString &data)
{
    ServerStore store(data);
    ShopSession::addAccount(store, QString::fromUtf16(u"émile1"), QStringLiteral("first-pw-1"));
    ShopSession::addAccount(store, QStringLiteral("salon1"), QStringLiteral("salon-pw-3"));
    ASSERT_TRUE(ChainScope::assignShop(store, 12, QString::fromUtf16(u"émile1")));
    store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("DROP INDEX ShopAccountsByNameKey")));
        EXPECT_TRUE(q.exec(QStringLiteral("ALTER TABLE ShopAccounts DROP COLUMN vhrNameKey")));
        EXPECT_TRUE(q.exec(QString::fromUtf16(u"INSERT INTO ShopAccounts (vhrUserName) VALUES ('Émile1')")));
        EXPECT_TRUE(q.exec(QString::fromUtf16(u"INSERT INTO ServerValues (vhrKey, vhrValue) VALUES ('Account.Émile1.Password', 'second-pw-2')")));
        return 0;
    });
}

} // namespace
} // namespace one_name_test

// The operator settles the held accounts by the names --list spells: a
// command that names no held account, or drops one that holds a shop, is
// refused with nothing changed (nor anything else of its command line);
// one dropped goes with its password, one kept is that name's account for
// the log-in and every command, and one left stays held.
TEST_F(OneNameProcess, TheOperatorSettlesAnOlderFilesHeldAccountsByKeepingOneAndDroppingAnother)
{
    one_name_test::makeOlderFileWithOneNameTwice(m_data);
    const QString before = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    ASSERT_TRUE(before.contains(QString::fromUtf16(u"account Émile1 is held"))) << before.toStdString();
    const struct
    {
        const char *what;
        QStringList args;
        int code;
        const char16_t *says;
    } refusals[] = {
        {"no held account of that name", {QStringLiteral("--keep-held-account"), QStringLiteral("salon1")}, 1, u"no held account salon1"},
        {"an unknown name", {QStringLiteral("--drop-held-account"), QStringLiteral("nobody")}, 1, u"no held account nobody"},
        {"a held account that holds a shop", {QStringLiteral("--drop-held-account"), QString::fromUtf16(u"émile1")}, 1,
         u"account émile1 holds shops 12; nothing was dropped"},
        {"a keep beside a refused drop",
         {QStringLiteral("--keep-held-account"), QString::fromUtf16(u"Émile1"), QStringLiteral("--drop-held-account"),
          QString::fromUtf16(u"émile1")},
         1, u"nothing of this command line was done"},
        {"without its name", {QStringLiteral("--keep-held-account")}, 1, u"Missing value"},
    };
    for (const auto &r : refusals) {
        const one_name_test::Said said = one_name_test::command(m_data, r.args);
        EXPECT_EQ(said.code, r.code) << r.what << ": " << said.text.toStdString();
        EXPECT_TRUE(said.text.contains(QString::fromUtf16(r.says))) << r.what << ": " << said.text.toStdString();
        EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--list")}).text, before) << r.what;
    }

    const one_name_test::Said settled = one_name_test::command(
        m_data, {QStringLiteral("--keep-held-account"), QString::fromUtf16(u"émile1"), QStringLiteral("--drop-held-account"),
                 QString::fromUtf16(u"Émile1")});
    ASSERT_EQ(settled.code, 0) << settled.text.toStdString();
    EXPECT_TRUE(settled.text.contains(QString::fromUtf16(u"held account Émile1 dropped"))) << settled.text.toStdString();
    EXPECT_TRUE(settled.text.contains(QString::fromUtf16(u"account émile1 kept"))) << settled.text.toStdString();
    const QString after = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    EXPECT_FALSE(after.contains(QStringLiteral("is held"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QString::fromUtf16(u"account émile1: head shop; shops 12"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QString::fromUtf16(u"Émile1"))) << after.toStdString();
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--keep-held-account"), QString::fromUtf16(u"émile1")}).code, 1);
    EXPECT_EQ(one_name_test::command(m_data, {QStringLiteral("--add-account"), QString::fromUtf16(u"ÉMILE1")}, "third-pw-3\n").code, 1);

    startServer();
    EXPECT_FALSE(QString::fromUtf8(m_server->said()).contains(QStringLiteral("is held"))) << m_server->said().toStdString();
    for (const auto &[user, password, in] : QList<std::tuple<QString, QString, bool>>{
             {QString::fromUtf16(u"émile1"), QStringLiteral("first-pw-1"), true},
             {QString::fromUtf16(u"Émile1"), QStringLiteral("first-pw-1"), true},
             {QString::fromUtf16(u"Émile1"), QStringLiteral("second-pw-2"), false},
         }) {
        Caller c{m_server->baseUrl()};
        EXPECT_EQ(one_name_test::loggedIn(c.login(user, password)), in) << user.toStdString() << " " << password.toStdString();
    }
}

// Kept alone, the held account is the name's: the one it was one with
// stays held and says so, with the kept one named.
TEST_F(OneNameProcess, AHeldAccountKeptTakesTheNameAndTheOtherStaysHeld)
{
    one_name_test::makeOlderFileWithOneNameTwice(m_data);
    const one_name_test::Said kept = one_name_test::command(m_data, {QStringLiteral("--keep-held-account"), QString::fromUtf16(u"Émile1")});
    ASSERT_EQ(kept.code, 0) << kept.text.toStdString();
    const QString list = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QString::fromUtf16(u"account émile1 is held: its name is one with account Émile1"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QString::fromUtf16(u"account Émile1 is held"))) << list.toStdString();
    // The one left cannot be kept as well.
    const one_name_test::Said second = one_name_test::command(m_data, {QStringLiteral("--keep-held-account"), QString::fromUtf16(u"émile1")});
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(second.text.contains(QString::fromUtf16(u"account Émile1 already has the name of émile1"))) << second.text.toStdString();
    startServer();
    Caller c{m_server->baseUrl()};
    EXPECT_TRUE(one_name_test::loggedIn(c.login(QString::fromUtf16(u"ÉMILE1"), QStringLiteral("second-pw-2"))));
    Caller d{m_server->baseUrl()};
    EXPECT_FALSE(one_name_test::loggedIn(d.login(QString::fromUtf16(u"émile1"), QStringLiteral("first-pw-1"))));
}

namespace one_name_test {
namespace {

// The form an older server made a name's key by: its compatibility
// characters made plain and its control and format characters dropped, its
// case folded as Qt folds it, one letter to one ("ß" kept), letters nobody
// sees kept.
QString olderForm(const QString &name)
{
    const auto written = [](const QString &given) {
        QString kept;
        for (const QChar c : given.normalized(QString::NormalizationForm_KC))
            if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
                kept.append(c);
        return kept.trimmed();
    };
    return written(written(name).toCaseFolded());
}

} // namespace
} // namespace one_name_test

// A store an older server keyed (no binary of it is kept, so its keys are
// written here as it made them): every account's key is made again by
// today's form at the first start. Two accounts that are now one name are
// not merged: the one made first keeps the name, the later one is held,
// named at the start and by --list, and settled by the operator's command.
TEST_F(OneNameProcess, AnOlderFormsKeysAreMadeAgainAndTheLaterOfTwoAccountsNowOneIsHeld)
{
    const QString filler = QString::fromUtf16(u"salon1\u3164");
    const Said made = one_name_test::command(m_data, {QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("salon1"),
                                                      QStringLiteral("--add-account"), QString::fromUtf16(u"stra\u00DFe"),
                                                      QStringLiteral("--add-account"), QStringLiteral("later1"),
                                                      QStringLiteral("--add-account"), QStringLiteral("later2"),
                                                      QStringLiteral("--add-account"), QString::fromUtf16(u"\u00C9mile1")},
                                             "salon-pw-1\nstrasse-pw-2\nupper-pw-3\nfiller-pw-4\nemile-pw-5\n");
    ASSERT_EQ(made.code, 0) << made.text.toStdString();
    {
        // The later two accounts as the older server let them be made, and
        // every key as it made them; the older file has no mark of the form.
        ServerStore store(m_data);
        store.withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            for (const auto &[from, to] : {std::pair{QStringLiteral("later1"), QStringLiteral("STRASSE")}, std::pair{QStringLiteral("later2"), filler}}) {
                q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrUserName=? WHERE vhrUserName=?"));
                q.addBindValue(to);
                q.addBindValue(from);
                EXPECT_TRUE(q.exec());
                q.prepare(QStringLiteral("UPDATE ServerValues SET vhrKey=? WHERE vhrKey=?"));
                q.addBindValue(QStringLiteral("Account.%1.Password").arg(to));
                q.addBindValue(QStringLiteral("Account.%1.Password").arg(from));
                EXPECT_TRUE(q.exec());
            }
            EXPECT_TRUE(q.exec(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=NULL")));
            QStringList names;
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT vhrUserName FROM ShopAccounts")));
            while (q.next())
                names << q.value(0).toString();
            for (const QString &name : names) {
                q.prepare(QStringLiteral("UPDATE ShopAccounts SET vhrNameKey=? WHERE vhrUserName=?"));
                q.addBindValue(one_name_test::olderForm(name));
                q.addBindValue(name);
                EXPECT_TRUE(q.exec());
            }
            EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM ServerValues WHERE vhrKey LIKE 'Store.NameForm.%'")));
            return 0;
        });
    }
    startServer();
    const QString upperHeld = QString::fromUtf16(u"quellix-server: account STRASSE is held: its name is one with account stra\u00DFe");
    const QString fillerHeld = QStringLiteral("quellix-server: account %1 is held: its name is one with account salon1").arg(filler);
    const QString said = QString::fromUtf8(m_server->said());
    EXPECT_TRUE(said.contains(upperHeld)) << said.toStdString();
    EXPECT_TRUE(said.contains(fillerHeld)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("account salon1 is held"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QString::fromUtf16(u"account \u00C9mile1 is held"))) << said.toStdString();
    for (const auto &[user, password, in] : QList<std::tuple<QString, QString, bool>>{
             {QString::fromUtf16(u"STRASSE"), QStringLiteral("strasse-pw-2"), true},
             {QString::fromUtf16(u"stra\u00DFe"), QStringLiteral("upper-pw-3"), false},
             {QStringLiteral("salon1"), QStringLiteral("salon-pw-1"), true},
             {filler, QStringLiteral("filler-pw-4"), false},
             {QString::fromUtf16(u"\u00E9MILE1"), QStringLiteral("emile-pw-5"), true}}) {
        Caller c{m_server->baseUrl()};
        EXPECT_EQ(one_name_test::loggedIn(c.login(user, password)), in) << user.toStdString() << " " << password.toStdString();
    }
    const QString list = one_name_test::command(m_data, {QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(upperHeld)) << list.toStdString();
    EXPECT_TRUE(list.contains(fillerHeld)) << list.toStdString();
    // The operator settles them with the commands that exist for it.
    const Said dropped = one_name_test::command(m_data, {QStringLiteral("--drop-held-account"), QStringLiteral("STRASSE"),
                                                         QStringLiteral("--drop-held-account"), filler});
    EXPECT_EQ(dropped.code, 0) << dropped.text.toStdString();
    EXPECT_FALSE(one_name_test::command(m_data, {QStringLiteral("--list")}).text.contains(QStringLiteral("is held")));
}
