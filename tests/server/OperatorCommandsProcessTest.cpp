// The server's operator at work: every record no shop writes (web accounts
// and their passwords, head shops, shop numbers, serials, members' credit)
// is made by quellix-server's own commands, in processes of their own beside
// the running server, as the README's first day of a chain walks them.
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/OperatorCommands.h"
#include "server/ServerLog.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

const QString kPasswordA = QStringLiteral("chain-A-pw1");
const QString kPasswordBranch = QStringLiteral("branch-pw2");
const QString kPasswordB = QStringLiteral("chain-B-pw3");

class OperatorCommandsProcess : public ::testing::Test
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

    struct Said
    {
        int code = -1;
        QString text;
    };
    // quellix-server --data <folder> <args>, the input fed to it: its exit
    // code and all it said.
    Said command(const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_data} + args);
        if (!p.waitForStarted(10000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return {};
        const QByteArray said = p.readAll();
        EXPECT_EQ(sanitizerReport(said).toStdString(), "");
        return {p.exitCode(), QString::fromLocal8Bit(said).trimmed()};
    }
    // Chain A (head shop chainA, shop 12, and its branch branchA, shop 13,
    // serial SN-A) and chain B (chainB, shop 34), made by the commands alone.
    void firstDay()
    {
        for (const auto &[args, input] : QList<QPair<QStringList, QByteArray>>{
                 {{QStringLiteral("--add-account"), QStringLiteral("chainA"), QStringLiteral("--add-account"),
                   QStringLiteral("branchA"), QStringLiteral("--add-account"), QStringLiteral("chainB")},
                  (kPasswordA + QLatin1Char('\n') + kPasswordBranch + QLatin1Char('\n') + kPasswordB + QLatin1Char('\n')).toUtf8()},
                 {{QStringLiteral("--head-shop"), QStringLiteral("branchA=chainA")}, {}},
                 {{QStringLiteral("--record-shop"), QStringLiteral("chainA=12"), QStringLiteral("--record-shop"),
                   QStringLiteral("branchA=13"), QStringLiteral("--record-shop"), QStringLiteral("chainB=34")},
                  {}},
                 {{QStringLiteral("--assign-serial"), QStringLiteral("SN-A=chainA")}, {}},
             }) {
            const Said said = command(args, input);
            ASSERT_EQ(said.code, 0) << said.text.toStdString();
        }
    }
    void startServer()
    {
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
    }
    static bool loggedIn(const QString &reply) { return reply.contains(QStringLiteral("Succeed=\"True\"")); }
    QString creditInfo(const Caller &c, const QString &member) const
    {
        return c.call(QStringLiteral("WSMember"), QStringLiteral("MemberCredit_GetInfo"),
                      {SoapArg::integer(QStringLiteral("nShopID"), 0), SoapArg::integer(QStringLiteral("nMemberID"), member.toInt())});
    }

    QTemporaryDir m_dir;
    QString m_data;
    std::unique_ptr<ServerProgram> m_server;
};

TEST_F(OperatorCommandsProcess, AChainsFirstDayIsMadeWithTheOperatorsCommands)
{
    firstDay();
    startServer();
    Caller a{m_server->baseUrl()};
    Caller branch{m_server->baseUrl()};
    ASSERT_TRUE(loggedIn(a.login(QStringLiteral("chainA"), kPasswordA, QStringLiteral("UKeySerialNumber=SN-A"))));
    ASSERT_TRUE(loggedIn(branch.login(QStringLiteral("branchA"), kPasswordBranch)));
    const FirstChainRows rows(a);
    ASSERT_TRUE(rows.made()) << rows.said();
    // The branch works under its own recorded number.
    const QString branchMember = branch.addMember({{QStringLiteral("ShopID"), QStringLiteral("13")},
                                                   {QStringLiteral("Code"), QStringLiteral("B1")},
                                                   {QStringLiteral("Name"), QStringLiteral("分店会员")}});
    EXPECT_GT(branchMember.toInt(), 0) << branchMember.toStdString();

    // No credit account until the operator opens one: by her mobile with a
    // limit, then by her code with none, beside the running server.
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("会员挂账账户不存在")));
    Said said = command({QStringLiteral("--member-credit"), QStringLiteral("branchA:13900001111=300")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: credit account of member M1 王五 of the chain of branchA: limit 300"));
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"300\""))) << creditInfo(a, rows.member).toStdString();
    said = command({QStringLiteral("--member-credit"), QStringLiteral("chainA:M1=none")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"-1\""))) << creditInfo(a, rows.member).toStdString();

    // A new password holds at the next log-in; the old one no longer does.
    said = command({QStringLiteral("--set-password"), QStringLiteral("chainA")}, "a-new-pw-4\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    Caller again{m_server->baseUrl()};
    EXPECT_FALSE(loggedIn(again.login(QStringLiteral("chainA"), kPasswordA)));
    EXPECT_TRUE(loggedIn(again.login(QStringLiteral("chainA"), QStringLiteral("a-new-pw-4"))));

    // The list says what the server holds, and no secret.
    said = command({QStringLiteral("--list")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    for (const char *line : {"quellix-server: account branchA: branch of chainA; shops 13",
                             "quellix-server: account chainA: head shop; shops 12",
                             "quellix-server: account chainB: head shop; shops 34", "quellix-server: serial SN-A: chain of chainA"})
        EXPECT_TRUE(said.text.split(QLatin1Char('\n')).contains(QLatin1String(line))) << line << "\n" << said.text.toStdString();
    for (const QString &secret : {kPasswordA, kPasswordBranch, kPasswordB, QStringLiteral("a-new-pw-4")})
        EXPECT_FALSE(said.text.contains(secret)) << said.text.toStdString();
}

TEST_F(OperatorCommandsProcess, EachCommandRefusesBadInputAndChangesNothing)
{
    firstDay();
    const struct
    {
        QStringList args;
        const char *input;
        int code;
        const char *said;
    } cases[] = {
        {{"--add-account", "two words"}, "password1\n", 2, "bad account name two words"},
        {{"--add-account", "x=1"}, "password1\n", 2, "bad account name x=1"},
        {{"--add-account", "CHAINA"}, "password1\n", 1, "account CHAINA exists"},
        {{"--add-account", "newone"}, "abc\n", 2, "a password has 6 to 64 characters"},
        {{"--add-account", "newone"}, "", 2, "no password for newone on the standard input"},
        {{"--add-account", "newone"}, "pass\tword\n", 2, "a password has no control characters"},
        {{"--set-password", "nobody"}, "password1\n", 1, "no such account nobody"},
        {{"--head-shop", "branchA=nobody"}, "", 1, "no such account nobody"},
        {{"--head-shop", "chainB=chainB"}, "", 1, "chainB cannot be its own head shop"},
        {{"--head-shop", "chainB=branchA"}, "", 1, "branchA is a branch of chainA, not a head shop"},
        {{"--head-shop", "chainA=chainB"}, "", 1, "chainA is the head shop of other accounts"},
        {{"--head-shop", "branchA=chainB"}, "", 1, "branchA is a branch of chainA"},
        {{"--head-shop", "branchA"}, "", 2, "bad head shop branchA"},
        {{"--record-shop", "chainB=2147483648"}, "", 2, "bad shop number in chainB=2147483648"},
        {{"--record-shop", "chainB=-5"}, "", 2, "bad shop number in chainB=-5"},
        {{"--record-shop", "chainB"}, "", 2, "bad shop number in chainB"},
        {{"--assign-serial", "=chainA"}, "", 2, "bad serial in =chainA"},
        {{"--assign-serial", " \t=chainA"}, "", 2, "bad serial in"},
        {{"--assign-serial", "SN-Z=nobody"}, "", 1, "no such account nobody"},
        {{"--member-credit", "chainA:M1=0"}, "", 2, "bad member credit chainA:M1=0"},
        {{"--member-credit", "chainA:M1=-3"}, "", 2, "bad member credit"},
        {{"--member-credit", "chainA:M1=1e3"}, "", 2, "bad member credit"},
        {{"--member-credit", "chainA=5"}, "", 2, "bad member credit"},
        {{"--member-credit", "nobody:M1=5"}, "", 1, "no such account nobody"},
        {{"--member-credit", "chainA:M9=5"}, "", 1, "the chain of chainA has no member with code or mobile M9"},
        {{"--unlock-account", "nobody"}, "", 1, "no such account nobody"},
    };
    const QString before = command({QStringLiteral("--list")}).text;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Said said = command(c.args, QByteArray(c.input));
        EXPECT_EQ(said.code, c.code) << said.text.toStdString();
        EXPECT_TRUE(said.text.startsWith(QStringLiteral("quellix-server: ") + QString::fromUtf8(c.said))) << said.text.toStdString();
    }
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);
}

TEST_F(OperatorCommandsProcess, ACommandLineOfSeveralOptionsDoesAllOrNone)
{
    firstDay();
    Said said = command({QStringLiteral("--record-shop"), QStringLiteral("chainB=40"), QStringLiteral("--record-shop"),
                         QStringLiteral("chainB=41"), QStringLiteral("--assign-serial"), QStringLiteral("SN-B=chainB")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("account chainB: head shop; shops 34,40,41")));
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("serial SN-B: chain of chainB")));

    // The last option is refused: the first ones are not kept either.
    said = command({QStringLiteral("--record-shop"), QStringLiteral("chainB=50"), QStringLiteral("--assign-serial"),
                    QStringLiteral("SN-C=chainB"), QStringLiteral("--record-shop"), QStringLiteral("nobody=51")});
    EXPECT_EQ(said.code, 1);
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: no such account nobody\nquellix-server: nothing of this command line was done"));
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("account chainB: head shop; shops 34,40,41\n"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("SN-C"))) << list.toStdString();
}

TEST_F(OperatorCommandsProcess, ASerialAnotherChainHoldsMovesOnlyWhenTheOperatorSaysSo)
{
    firstDay();
    ASSERT_EQ(command({QStringLiteral("--assign-serial"), QStringLiteral("SER2=chainA")}).code, 0);
    // Case, width and space variants are the same serial.
    for (const QString &variant : {QStringLiteral("ser2"), QStringLiteral(" SER2\t"), QStringLiteral("ＳＥＲ２"), QStringLiteral("S E R 2")}) {
        const Said said = command({QStringLiteral("--assign-serial"), variant + QStringLiteral("=chainB")});
        EXPECT_EQ(said.code, 1) << variant.toStdString();
        EXPECT_EQ(said.text, QStringLiteral("quellix-server: serial SER2 is the chain of chainA's (--move-serial takes it from that chain)"))
            << variant.toStdString();
    }
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("serial SER2: chain of chainA")));
    // The branch's chain is its head shop's: already that chain's serial.
    EXPECT_EQ(command({QStringLiteral("--assign-serial"), QStringLiteral("ser2=branchA")}).text,
              QStringLiteral("quellix-server: serial SER2 is already the chain of branchA's"));
    const Said moved = command({QStringLiteral("--move-serial"), QStringLiteral("ｓｅｒ2=chainB")});
    EXPECT_EQ(moved.code, 0) << moved.text.toStdString();
    EXPECT_EQ(moved.text, QStringLiteral("quellix-server: serial SER2 given to the chain of chainB (taken from the chain of chainA)"));
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("serial SER2: chain of chainB"))) << list.toStdString();
    EXPECT_EQ(list.count(QStringLiteral("SER2")), 1) << list.toStdString();
}

TEST_F(OperatorCommandsProcess, UserNamesAreTrimmedAlikeInEveryCommand)
{
    firstDay();
    startServer();
    Caller a{m_server->baseUrl()};
    ASSERT_TRUE(loggedIn(a.login(QStringLiteral("chainA"), kPasswordA)));
    const FirstChainRows rows(a);
    ASSERT_TRUE(rows.made()) << rows.said();
    ASSERT_EQ(command({QStringLiteral("--add-account"), QStringLiteral(" branchB ")}, "branch-b-pw\n").code, 0);
    for (const QStringList &args : QList<QStringList>{
             {QStringLiteral("--head-shop"), QStringLiteral(" branchB = chainB\t")},
             {QStringLiteral("--record-shop"), QStringLiteral(" branchB =35")},
             {QStringLiteral("--assign-serial"), QStringLiteral("SN-T= chainB ")},
             {QStringLiteral("--member-credit"), QStringLiteral(" chainA :M1=20")},
             {QStringLiteral("--unlock-account"), QStringLiteral(" chainA ")},
         }) {
        const Said said = command(args);
        EXPECT_EQ(said.code, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << said.text.toStdString();
    }
    EXPECT_EQ(command({QStringLiteral("--set-password"), QStringLiteral("\tbranchB ")}, "branch-b-pw2\n").code, 0);
    Caller b{m_server->baseUrl()};
    EXPECT_TRUE(loggedIn(b.login(QStringLiteral("branchB"), QStringLiteral("branch-b-pw2"))));
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("account branchB: branch of chainB; shops 35"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("serial SN-T: chain of chainB"))) << list.toStdString();
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"20\"")));
}

} // namespace

namespace {

// A caller's flood of refused calls is logged up to a bound a minute, then
// said once: the log cannot be made to fill the disk.
TEST_F(OperatorCommandsProcess, RefusalsAreLoggedWithAddressAndAccountUpToABoundAMinute)
{
    firstDay();
    startServer();
    Caller stranger{m_server->baseUrl()};
    const auto logged = [&] {
        QFile file(m_data + QStringLiteral("/quellix-server.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const auto maxCode = [&] {
        return stranger.call(QStringLiteral("WSMember"), QStringLiteral("GetMemberMaxCode"),
                             {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("codelength"), 4)});
    };
    // A call before any log-in is no refusal an operator is asked about: the
    // shop logs in when told so.
    EXPECT_EQ(maxCode(), QStringLiteral("fault: 店铺未登录或登录已失效"));
    // Chain B asking for chain A's shop is one, and chain B floods with it.
    ASSERT_TRUE(loggedIn(stranger.login(QStringLiteral("chainB"), kPasswordB)));
    const QString refused = QStringLiteral("refused 127.0.0.1 account chainB WSMember/GetMemberMaxCode: ") + ChainScope::refusalText();
    const QString more = QStringLiteral("refused 127.0.0.1: more refusals of this address in this minute are not logged");
    // Two rounds, in case the minute turns between the first calls.
    for (int round = 0; round < 2 && !logged().contains(more); ++round)
        for (int i = 0; i < 2 * ServerLog::RefusalsPerMinute; ++i)
            EXPECT_EQ(maxCode(), QStringLiteral("fault: ") + ChainScope::refusalText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().contains(more); }, 10000)) << logged().toStdString();
    const QString log = logged();
    EXPECT_FALSE(log.contains(QStringLiteral("店铺未登录或登录已失效"))) << log.toStdString();
    EXPECT_GE(log.count(refused), ServerLog::RefusalsPerMinute);
    EXPECT_LE(log.count(refused), 2 * ServerLog::RefusalsPerMinute);
    // Every line has its time first.
    for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << line.toStdString();
}

} // namespace

namespace {

// The README's chain server section shows every command of the operator in
// an example line, so an operator reading it finds each one.
TEST(OperatorCommandsReadme, EveryCommandHasAnExampleInTheChainServerSection)
{
    QFile file(QStringLiteral(QUELLIX_SOURCE_ROOT "/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString section = QString::fromUtf8(file.readAll())
                                .section(QStringLiteral("\n## The chain server\n"), 1)
                                .section(QStringLiteral("\n## "), 0, 0);
    ASSERT_FALSE(section.isEmpty());
    // An example is a line of a code block that runs the server ($S stands
    // for it there).
    static const QRegularExpression runsServer(QStringLiteral("^ {4,}(.*\\| )?(\\$S|quellix-server) "));
    QStringList examples;
    for (const QString &line : section.split(QLatin1Char('\n')))
        if (runsServer.match(line).hasMatch())
            examples << line;
    ASSERT_FALSE(examples.isEmpty());
    for (const OperatorCommands::Command &command : OperatorCommands::table()) {
        const QRegularExpression option(QStringLiteral("\\s--%1(\\s|$)").arg(QLatin1String(command.option)));
        EXPECT_FALSE(examples.filter(option).isEmpty()) << command.option << " has no example:\n"
                                                        << examples.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
