// The server's operator at work: every record no shop writes (web accounts
// and their passwords, head shops, shop numbers, serials, members' credit)
// is made by quellix-server's own commands, in processes of their own beside
// the running server, as the README's first day of a chain walks them.
#include "ChainCaller.h"
#include "ProgramLogin.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/OperatorCommands.h"
#include "server/ServerLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// The three passwords all differ, so a log-in that succeeds with one of them shows whose account
// it was set for, and the listing can be searched for each one by its text. firstDay feeds them in
// this order, one to a line.
const QString kPasswordA = QStringLiteral("chain-A-pw1");
const QString kPasswordBranch = QStringLiteral("branch-pw2");
const QString kPasswordB = QStringLiteral("chain-B-pw3");

// Each test gets a fixture of its own, and so a temporary folder and a data folder of its own.
// Commands and the server are separate processes that meet in the data folder, so a test sees the
// effect of a command either through --list or through a request to the running server. firstDay
// comes first in every test here: it creates the data folder with --new-data, and a command or a
// server given a folder that does not exist is refused.
class OperatorCommandsProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no command runs
        // against a folder that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        // This is just a path. The folder is left unmade so that the --new-data of firstDay has
        // something to create.
        m_data = m_dir.filePath(QStringLiteral("server"));
    }
    void TearDown() override
    {
        // The client side of this thread is let go while the server still runs, and the server is
        // stopped after it.
        SoapTransport::releaseForCurrentThread();
        // Tests that work with commands alone leave m_server null. Where a server was started, its
        // stop is part of the test: a failed stop fails it.
        if (m_server)
            EXPECT_TRUE(m_server->stop());
    }

    struct Said
    {
        // A process that does not start or does not end in time leaves -1 here. The tests compare
        // with 0, 1 or 2, so such a run cannot pass for a success or for an expected refusal.
        int code = -1;
        QString text;
    };
    // quellix-server --data <folder> <args>, the input fed to it: its exit
    // code and all it said.
    Said command(const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        QProcess p;
        // Answers and refusals arrive in one text whichever output stream the program wrote them
        // to, so tests can compare the whole of it.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The folder is the one startServer hands to the server, which is how a command can act
        // beside it.
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_data} + args);
        if (!p.waitForStarted(10000))
            return {};
        // The channel is closed once the input has been handed over, so a command asking for one
        // more password meets the end of the input instead of waiting for it. With no input at all
        // this gives the answer "no password for newone on the standard input".
        p.write(input);
        p.closeWriteChannel();
        // A command that hangs costs 30 seconds and then counts as failed through the default
        // code. The QProcess destructor kills a process that is still running, so it does not
        // outlive the call.
        if (!p.waitForFinished(30000))
            return {};
        const QByteArray said = p.readAll();
        // Each run that ends is also searched for a sanitizer's report. The check is not fatal, so
        // the caller still gets the code and the text and can say which command it was.
        EXPECT_EQ(sanitizerReport(said).toStdString(), "");
        // Trimming takes off the last line break, which lets tests compare a message exactly. It
        // also means that the last line of a listing has no "\n" after it, while the lines before
        // it do.
        return {p.exitCode(), QString::fromLocal8Bit(said).trimmed()};
    }
    // Chain A (head shop chainA, shop 12, and its branch branchA, shop 13,
    // serial SN-A) and chain B (chainB, shop 34), made by the commands alone.
    void firstDay()
    {
        // The order of the steps matters: the accounts must exist before they can be named as head
        // shops, shop owners or serial holders. The first command makes the data folder and three
        // accounts in one go and reads three passwords, one for each --add-account in turn. The
        // other commands get an empty input.
        for (const auto &[args, input] : QList<QPair<QStringList, QByteArray>>{
                 {{QStringLiteral("--new-data"), QStringLiteral("--add-account"), QStringLiteral("chainA"), QStringLiteral("--add-account"),
                   QStringLiteral("branchA"), QStringLiteral("--add-account"), QStringLiteral("chainB")},
                  (kPasswordA + QLatin1Char('\n') + kPasswordBranch + QLatin1Char('\n') + kPasswordB + QLatin1Char('\n')).toUtf8()},
                 {{QStringLiteral("--head-shop"), QStringLiteral("branchA=chainA")}, {}},
                 {{QStringLiteral("--record-shop"), QStringLiteral("chainA=12"), QStringLiteral("--record-shop"),
                   QStringLiteral("branchA=13"), QStringLiteral("--record-shop"), QStringLiteral("chainB=34")},
                  {}},
                 {{QStringLiteral("--assign-serial"), QStringLiteral("SN-A=chainA")}, {}},
             }) {
            const Said said = command(args, input);
            // Each step builds on the one before, so the first that fails ends the set-up and
            // shows what the command said.
            ASSERT_EQ(said.code, 0) << said.text.toStdString();
        }
    }
    void startServer()
    {
        // The server opens the same data folder the commands write to, so firstDay has to have
        // made it by now.
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
    }
    // A refused log-in is an ordinary reply without this attribute, so the text of the reply
    // decides and not an error of the call.
    static bool loggedIn(const QString &reply) { return reply.contains(QStringLiteral("Succeed=\"True\"")); }
    // The member comes as the text addMember or FirstChainRows gave back. Text that is not a
    // number would become 0 here, which is why the tests check those values before they ask.
    QString creditInfo(const Caller &c, const QString &member) const
    {
        return c.call(QStringLiteral("WSMember"), QStringLiteral("MemberCredit_GetInfo"),
                      {SoapArg::integer(QStringLiteral("nShopID"), 0), SoapArg::integer(QStringLiteral("nMemberID"), member.toInt())});
    }

    QTemporaryDir m_dir;
    QString m_data;
    // Declared last and so destroyed first: the server object is gone before m_dir removes the
    // folder it worked in. It stays null until startServer.
    std::unique_ptr<ServerProgram> m_server;
};

TEST_F(OperatorCommandsProcess, AChainsFirstDayIsMadeWithTheOperatorsCommands)
{
    // All records are made before the server starts, and the later commands of this test run while
    // it is up, so both ways of working are covered.
    firstDay();
    startServer();
    Caller a{m_server->baseUrl()};
    Caller branch{m_server->baseUrl()};
    // Chain A logs in with the serial that firstDay assigned to it, while the branch logs in with
    // its name and password alone.
    ASSERT_TRUE(loggedIn(a.login(QStringLiteral("chainA"), kPasswordA, QStringLiteral("UKeySerialNumber=SN-A"))));
    ASSERT_TRUE(loggedIn(branch.login(QStringLiteral("branchA"), kPasswordBranch)));
    // These rows include the member M1 with the mobile 13900001111, whom the credit commands below
    // look up, so nothing after this makes sense unless they were made.
    const FirstChainRows rows(a);
    ASSERT_TRUE(rows.made()) << rows.said();
    // The branch works under its own recorded number.
    const QString branchMember = branch.addMember({{QStringLiteral("ShopID"), QStringLiteral("13")},
                                                   {QStringLiteral("Code"), QStringLiteral("B1")},
                                                   {QStringLiteral("Name"), QStringLiteral("分店会员")}});
    // A refusal comes back as text, which toInt turns into 0, so one comparison tells a new
    // member's number from any failure.
    EXPECT_GT(branchMember.toInt(), 0) << branchMember.toStdString();

    // No credit account until the operator opens one: by her mobile with a
    // limit, then by her code with none, beside the running server.
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("会员挂账账户不存在")));
    // The argument reads account:member=limit. The account named is the branch, but the member was
    // made by chain A's head shop: the credit account belongs to the chain, and any account of the
    // chain can stand for it.
    Said said = command({QStringLiteral("--member-credit"), QStringLiteral("branchA:13900001111=300")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    // The member was found by her mobile, yet the answer names her by code and name, so the
    // operator can see who was meant.
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: credit account of member M1 王五 of the chain of branchA: limit 300"));
    // The head shop asks and sees the limit set through the branch, with no restart of the server
    // in between.
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"300\""))) << creditInfo(a, rows.member).toStdString();
    said = command({QStringLiteral("--member-credit"), QStringLiteral("chainA:M1=none")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    // The word "none" is stored as a limit of its own and is told to shops as -1. It also replaces
    // the 300 set before, since the account already exists by now.
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"-1\""))) << creditInfo(a, rows.member).toStdString();

    // A new password holds at the next log-in; the old one no longer does.
    said = command({QStringLiteral("--set-password"), QStringLiteral("chainA")}, "a-new-pw-4\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    // A fresh caller carries no session from the log-ins above, so the answer rests on the
    // password alone. The old password is tried first, so a success with it could not come from
    // the session the new one opens.
    Caller again{m_server->baseUrl()};
    EXPECT_FALSE(loggedIn(again.login(QStringLiteral("chainA"), kPasswordA)));
    EXPECT_TRUE(loggedIn(again.login(QStringLiteral("chainA"), QStringLiteral("a-new-pw-4"))));

    // The list says what the server holds, and no secret.
    said = command({QStringLiteral("--list")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    // The listing is cut into lines and each is compared whole, so "shops 13" would not be
    // satisfied by "shops 130" or by a second number after it.
    for (const char *line : {"quellix-server: account branchA: branch of chainA; shops 13",
                             "quellix-server: account chainA: head shop; shops 12",
                             "quellix-server: account chainB: head shop; shops 34", "quellix-server: serial SN-A: chain of chainA"})
        EXPECT_TRUE(said.text.split(QLatin1Char('\n')).contains(QLatin1String(line))) << line << "\n" << said.text.toStdString();
    for (const QString &secret : {kPasswordA, kPasswordBranch, kPasswordB, QStringLiteral("a-new-pw-4")})
        EXPECT_FALSE(said.text.contains(secret)) << said.text.toStdString();
}

TEST_F(OperatorCommandsProcess, EachCommandRefusesBadInputAndChangesNothing)
{
    // The refusals below need this state: branchA under chainA, chainB on its own, shop 34 with
    // chainB, and M1 not yet made. The server is not started, as a refusal needs none.
    firstDay();
    // Exit code 2 goes with an option or password that is malformed, 1 with a well-formed one that
    // cannot be applied to the accounts as they stand. Shop numbers are plain decimals within a
    // signed 32-bit integer, so 2147483648 is one too many, and "12" and "+012" are the same shop.
    // Account names match across case and full-width letters. Chains are one level deep: a branch
    // cannot be a head shop, and a head shop with branches cannot become a branch.
    const struct
    {
        QStringList args;
        const char *input;
        int code;
        // This is the beginning of the message, without the program's own prefix. Some rows give
        // it in full, others just as far as it tells one refusal from another.
        const char *said;
    } cases[] = {
        {{"--add-account", "two words"}, "password1\n", 2, "bad account name two words"},
        {{"--add-account", "x=1"}, "password1\n", 2, "bad account name x=1"},
        {{"--add-account", "CHAINA"}, "password1\n", 1, "CHAINA is already an account (chainA;"},
        {{"--add-account", "ｃｈａｉｎＡ"}, "password1\n", 1, "chainA is already an account (chainA;"},
        {{"--list", "--new-data"}, "", 2, "--new-data goes with --add-account or with serving only"},
        {{"--make-shop-key", "12", "--make-shop-key", "+012"}, "", 2, "shop 12 is named twice by --make-shop-key"},
        {{"--make-shop-key", "12.0"}, "", 2, "bad shop number 12.0"},
        {{"--make-shop-key", "0x0c"}, "", 2, "bad shop number 0x0c"},
        {{"--record-shop", "chainB=1e2"}, "", 2, "bad shop number in chainB=1e2"},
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
        {{"--keep-held-account", "chainA"}, "", 1, "no held account chainA"},
        {{"--drop-held-account", "CHAINA"}, "", 1, "no held account CHAINA"},
        {{"--drop-shop", "chainB"}, "", 2, "bad shop number in chainB (user=number)"},
        {{"--drop-shop", "chainB=1e2"}, "", 2, "bad shop number in chainB=1e2"},
        {{"--drop-shop", "nobody=34"}, "", 1, "no such account nobody"},
        {{"--drop-shop", "chainA=34"}, "", 1, "shop 34 is recorded for chainB, not for chainA"},
        {{"--drop-shop", "chainB=99"}, "", 1, "shop 99 is no account's"},
    };
    // The listing stands in for the state of the store: it is taken once before all cases and
    // compared after the last one, so a change made by any of them shows.
    const QString before = command({QStringLiteral("--list")}).text;
    for (const auto &c : cases) {
        // All cases share the same checks below, so the trace is what tells which command line a
        // failure belongs to.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Said said = command(c.args, QByteArray(c.input));
        EXPECT_EQ(said.code, c.code) << said.text.toStdString();
        EXPECT_TRUE(said.text.startsWith(QStringLiteral("quellix-server: ") + QString::fromUtf8(c.said))) << said.text.toStdString();
    }
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);
}

// A shop's details are the operator's: each field at most as long as the
// shop's record holds, refused whole otherwise, written plainly.
TEST_F(OperatorCommandsProcess, AShopsDetailsAreRefusedWholeWhenAnyFieldIsBad)
{
    firstDay();
    // One character over the limit of 20. The character takes three bytes in UTF-8, so a limit
    // counted in bytes would already refuse seven of them, and the accepted twenty further down
    // would fail.
    const QString twentyOne = QString(21, QChar(0x5E97));
    const struct
    {
        // The value needs exactly four parts between the bars: three or five are refused, and so
        // is a name that is empty or holds just blanks, the ideographic space included. Each field
        // is measured by itself, the first and the last alike. The last case joins good details
        // with a bad --record-shop, and the details must not be kept either.
        QStringList args;
        int code;
        QString said;
    } cases[] = {
        {{"--shop-details", "branchA"}, 2, "bad shop details branchA (user=name|contact|telephone|address)"},
        {{"--shop-details", "branchA=东区店|王芳|138"}, 2, "bad shop details branchA=东区店|王芳|138 "},
        {{"--shop-details", "branchA=东区店|王芳|138|路|5"}, 2, "bad shop details"},
        {{"--shop-details", "branchA=|王芳|138|路"}, 2, "bad shop details branchA=|王芳|138|路: the shop has a name"},
        {{"--shop-details", "branchA= \u3000 |王芳|138|路"}, 2, "bad shop details"},
        {{"--shop-details", "branchA=" + twentyOne + "|王芳|138|路"}, 2, twentyOne + " has more than 20 characters"},
        {{"--shop-details", "branchA=东区店|王芳|138|" + twentyOne}, 2, twentyOne + " has more than 20 characters"},
        {{"--shop-details", "branchA=东区店|" + QString(200, QLatin1Char('x')) + "|138|路"}, 2, "xxxxxxxx"},
        {{"--shop-details", "branchA=东区店|王\uE000芳|138|路"}, 2, "王\uE000芳 [not plain text: "},
        {{"--shop-details", "nobody=东区店|王芳|138|路"}, 1, "no such account nobody"},
        {{"--shop-details", "branchA=东区店|王芳|138|路", "--record-shop", "nobody=51"}, 1, "no such account nobody"},
    };
    // Every case aims at branchA or at an account that does not exist, and the branch has no
    // details yet, so details kept in part would add text to its line in the listing.
    const QString before = command({QStringLiteral("--list")}).text;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Said said = command(c.args);
        EXPECT_EQ(said.code, c.code) << said.text.toStdString();
        EXPECT_TRUE(said.text.startsWith(QStringLiteral("quellix-server: ") + c.said)) << said.text.toStdString();
    }
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);

    // Twenty characters are kept, written plainly (full-width letters and
    // the spaces around made plain).
    const QString twenty = QString(20, QChar(0x5E97));
    // The account is written in full-width letters of mixed case with blanks around it and still
    // finds branchA. The answer gives the account in its recorded spelling and the telephone as
    // 138, so what is stored is the plain form and not what was typed.
    const Said said = command({QStringLiteral("--shop-details"), QStringLiteral(" ＢＲＡＮＣＨａ =") + twenty + QStringLiteral("| 王芳 |１３８|东区路1号")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: shop details of branchA: ") + twenty + QStringLiteral("|王芳|138|东区路1号"));
    EXPECT_TRUE(command({QStringLiteral("--list")})
                    .text.split(QLatin1Char('\n'))
                    .contains(QStringLiteral("quellix-server: account branchA: branch of chainA; shops 13; details ") + twenty
                              + QStringLiteral("|王芳|138|东区路1号")))
        << command({QStringLiteral("--list")}).text.toStdString();
}

// The shop asks for its details from its session alone: its own account's,
// never another shop's of its chain or of another chain, and no row while
// the operator set none.
TEST_F(OperatorCommandsProcess, AShopIsAnsweredItsOwnDetailsOnly)
{
    firstDay();
    // Just the branch gets details before the server starts. Chain A's head shop and chain B have
    // none, which makes them the shops that must be told nothing.
    Said said = command({QStringLiteral("--shop-details"), QStringLiteral("branchA=东区店|王芳|13800000000|东区路1号")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    startServer();
    Caller a{m_server->baseUrl()};
    Caller branch{m_server->baseUrl()};
    Caller b{m_server->baseUrl()};
    ASSERT_TRUE(loggedIn(a.login(QStringLiteral("chainA"), kPasswordA, QStringLiteral("UKeySerialNumber=SN-A"))));
    ASSERT_TRUE(loggedIn(branch.login(QStringLiteral("branchA"), kPasswordBranch)));
    ASSERT_TRUE(loggedIn(b.login(QStringLiteral("chainB"), kPasswordB)));
    // The shop number goes into the request, but the caller's session decides whose details are
    // given. Passing the two separately lets the test ask under a number that is not the caller's.
    const auto details = [](const Caller &c, int shop) { return c.verb(QStringLiteral("shop_getshopdetails"), shop, QString()); };

    const QString own = details(branch, 13);
    // Success, a row set and a count of one are checked apart from the fields, since a reply
    // without rows can also count as a success.
    EXPECT_TRUE(own.contains(QStringLiteral("Succeed=\"True\""))) << own.toStdString();
    EXPECT_TRUE(own.contains(QStringLiteral("<Rows><RecordSet"))) << own.toStdString();
    EXPECT_TRUE(own.contains(QStringLiteral("Records=\"1\""))) << own.toStdString();
    for (const char *field : {"vhrShopName", "vhrRelaMan", "vhrRelaPhone", "vhrRelaAddress"})
        EXPECT_TRUE(own.contains(QStringLiteral("Name=\"%1\"").arg(QLatin1String(field)))) << field << own.toStdString();
    for (const char *text : {"东区店", "王芳", "13800000000", "东区路1号"})
        EXPECT_TRUE(own.contains(QString::fromUtf8(text))) << text << own.toStdString();
    // Its head shop, and another chain's shop naming the branch's number,
    // have none of their own.
    for (const QString &reply : {details(a, 12), details(a, 13), details(b, 34), details(b, 13)}) {
        EXPECT_TRUE(reply.contains(QStringLiteral("Records=\"0\"")) || !reply.contains(QStringLiteral("Succeed=\"True\"")))
            << reply.toStdString();
        EXPECT_FALSE(reply.contains(QStringLiteral("东区店"))) << reply.toStdString();
    }
    // Set beside the running server: the next question is answered with them.
    said = command({QStringLiteral("--shop-details"), QStringLiteral("chainB=西区店|李雷||")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    const QString other = details(b, 34);
    EXPECT_TRUE(other.contains(QStringLiteral("西区店")) && other.contains(QStringLiteral("Records=\"1\""))) << other.toStdString();
    // The branch is asked again after chain B's details were set, to show that the new row answers
    // chain B alone.
    EXPECT_FALSE(details(branch, 13).contains(QStringLiteral("西区店")));
    // A caller without a session is given nothing.
    Caller stranger{m_server->baseUrl()};
    const QString none = details(stranger, 13);
    EXPECT_FALSE(none.contains(QStringLiteral("东区店"))) << none.toStdString();
    EXPECT_FALSE(none.contains(QStringLiteral("Succeed=\"True\""))) << none.toStdString();
}

TEST_F(OperatorCommandsProcess, ACommandLineOfSeveralOptionsDoesAllOrNone)
{
    firstDay();
    // One command line may repeat an option and mix kinds. The two numbers are added to the 34
    // that firstDay recorded, so the account then holds 34, 40 and 41.
    Said said = command({QStringLiteral("--record-shop"), QStringLiteral("chainB=40"), QStringLiteral("--record-shop"),
                         QStringLiteral("chainB=41"), QStringLiteral("--assign-serial"), QStringLiteral("SN-B=chainB")});
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("account chainB: head shop; shops 34,40,41")));
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("serial SN-B: chain of chainB")));

    // The last option is refused: the first ones are not kept either.
    said = command({QStringLiteral("--record-shop"), QStringLiteral("chainB=50"), QStringLiteral("--assign-serial"),
                    QStringLiteral("SN-C=chainB"), QStringLiteral("--record-shop"), QStringLiteral("nobody=51")});
    EXPECT_EQ(said.code, 1);
    // The reason comes first and then a line saying that nothing was done, so the operator knows
    // that the options before the bad one must be given again.
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: no such account nobody\nquellix-server: nothing of this command line was done"));
    const QString list = command({QStringLiteral("--list")}).text;
    // The line break is part of the search: without it a listing with "34,40,41,50" would match as
    // well. Serial lines follow the accounts, so trimming does not remove it.
    EXPECT_TRUE(list.contains(QStringLiteral("account chainB: head shop; shops 34,40,41\n"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("SN-C"))) << list.toStdString();
}

TEST_F(OperatorCommandsProcess, ASerialAnotherChainHoldsMovesOnlyWhenTheOperatorSaysSo)
{
    firstDay();
    // The spelling given here is the one on record, and the messages below repeat it whatever
    // variant the operator types.
    ASSERT_EQ(command({QStringLiteral("--assign-serial"), QStringLiteral("SER2=chainA")}).code, 0);
    // Case, width and space variants are the same serial.
    for (const QString &variant : {QStringLiteral("ser2"), QStringLiteral(" SER2\t"), QStringLiteral("ＳＥＲ２"), QStringLiteral("S E R 2")}) {
        // Each variant comes down to SER2, blanks inside it included, so all four meet the same
        // refusal. If one were taken as a new serial, the command would succeed and two chains
        // would hold the same device.
        const Said said = command({QStringLiteral("--assign-serial"), variant + QStringLiteral("=chainB")});
        EXPECT_EQ(said.code, 1) << variant.toStdString();
        EXPECT_EQ(said.text, QStringLiteral("quellix-server: serial SER2 is the chain of chainA's (--move-serial takes it from that chain)"))
            << variant.toStdString();
    }
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("serial SER2: chain of chainA")));
    // The branch's chain is its head shop's: already that chain's serial.
    EXPECT_EQ(command({QStringLiteral("--assign-serial"), QStringLiteral("ser2=branchA")}).text,
              QStringLiteral("quellix-server: serial SER2 is already the chain of branchA's"));
    // The variant mixes full-width letters with a plain digit, so moving a serial finds it by the
    // same rules as assigning one.
    const Said moved = command({QStringLiteral("--move-serial"), QStringLiteral("ｓｅｒ2=chainB")});
    EXPECT_EQ(moved.code, 0) << moved.text.toStdString();
    EXPECT_EQ(moved.text, QStringLiteral("quellix-server: serial SER2 given to the chain of chainB (taken from the chain of chainA)"));
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("serial SER2: chain of chainB"))) << list.toStdString();
    // One mention in the whole listing shows that the serial was moved and not copied: chain A no
    // longer holds it, under this spelling at least.
    EXPECT_EQ(list.count(QStringLiteral("SER2")), 1) << list.toStdString();
}

TEST_F(OperatorCommandsProcess, UserNamesAreTrimmedAlikeInEveryCommand)
{
    firstDay();
    startServer();
    Caller a{m_server->baseUrl()};
    ASSERT_TRUE(loggedIn(a.login(QStringLiteral("chainA"), kPasswordA)));
    // The --member-credit command below looks for M1 in chain A, so the member has to be made
    // through the server first.
    const FirstChainRows rows(a);
    ASSERT_TRUE(rows.made()) << rows.said();
    // The account is made with blanks around its name, and every later use, with blanks or
    // without, must reach this one account.
    ASSERT_EQ(command({QStringLiteral("--add-account"), QStringLiteral(" branchB ")}, "branch-b-pw\n").code, 0);
    // Blanks and a tab stand at the ends of the value and on both sides of "=", and before ":" in
    // the member's case. A command that kept them would look for an account by another name and
    // end with code 1.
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
    // Kept apart from the list above because it reads a password. The log-in that follows uses the
    // bare name, which shows that the name was stored without its blanks.
    EXPECT_EQ(command({QStringLiteral("--set-password"), QStringLiteral("\tbranchB ")}, "branch-b-pw2\n").code, 0);
    Caller b{m_server->baseUrl()};
    EXPECT_TRUE(loggedIn(b.login(QStringLiteral("branchB"), QStringLiteral("branch-b-pw2"))));
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("account branchB: branch of chainB; shops 35"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("serial SN-T: chain of chainB"))) << list.toStdString();
    EXPECT_TRUE(creditInfo(a, rows.member).contains(QStringLiteral("CreditLimitMoney=\"20\"")));
}


// The passwords on the standard input are taken in the order the command
// line names their accounts, whatever order the commands run in.
TEST_F(OperatorCommandsProcess, PasswordsAreTakenInTheCommandLinesOrder)
{
    firstDay();
    // The command line names chainA first, so the first password is its own and the second is for
    // the new account. If the new account were made first and read the input at that moment, it
    // would get chain-a-new1 and the two would be swapped without any message.
    const Said said = command({QStringLiteral("--set-password"), QStringLiteral("chainA"), QStringLiteral("--add-account"),
                               QStringLiteral("neworder")},
                              "chain-a-new1\nneworder-pw2\n");
    ASSERT_EQ(said.code, 0) << said.text.toStdString();
    startServer();
    // The first two rows are the right pairs. The last two cross them, which would succeed if the
    // passwords had been handed out the other way round. Each try has a caller of its own, so no
    // session carries over.
    for (const auto &[user, password, in] : QList<std::tuple<QString, QString, bool>>{
             {QStringLiteral("chainA"), QStringLiteral("chain-a-new1"), true},
             {QStringLiteral("neworder"), QStringLiteral("neworder-pw2"), true},
             {QStringLiteral("chainA"), QStringLiteral("neworder-pw2"), false},
             {QStringLiteral("neworder"), QStringLiteral("chain-a-new1"), false},
         }) {
        Caller c{m_server->baseUrl()};
        EXPECT_EQ(loggedIn(c.login(user, password)), in) << user.toStdString() << " " << password.toStdString();
    }
}

// A head shop with its own cards and members moves into another chain (which
// then reads them) only by the command that says so, as a branch does.
TEST_F(OperatorCommandsProcess, AHeadShopWithItsOwnCardsMovesToAnotherChainOnlyWhenTheOperatorSaysSo)
{
    firstDay();
    // Two head shops that differ in one thing: solo is about to get a member of its own, while
    // empty stays without any. That difference alone decides what --head-shop does with them
    // below.
    ASSERT_EQ(command({QStringLiteral("--add-account"), QStringLiteral("solo"), QStringLiteral("--add-account"), QStringLiteral("empty")},
                      "solo-pw-11\nempty-pw-12\n")
                  .code,
              0);
    ASSERT_EQ(command({QStringLiteral("--record-shop"), QStringLiteral("solo=50"), QStringLiteral("--record-shop"),
                       QStringLiteral("empty=51")})
                  .code,
              0);
    startServer();
    {
        // The member is added through the server, as a shop would do it. From here on solo has
        // data that a change of chain would hand to others.
        Caller solo{m_server->baseUrl()};
        ASSERT_TRUE(loggedIn(solo.login(QStringLiteral("solo"), QStringLiteral("solo-pw-11"))));
        const QString member = solo.addMember({{QStringLiteral("ShopID"), QStringLiteral("50")},
                                               {QStringLiteral("Code"), QStringLiteral("S1")},
                                               {QStringLiteral("Name"), QStringLiteral("孙七")}});
        ASSERT_GT(member.toInt(), 0) << member.toStdString();
    }
    const QString before = command({QStringLiteral("--list")}).text;
    Said said = command({QStringLiteral("--head-shop"), QStringLiteral("solo=chainA")});
    EXPECT_EQ(said.code, 1) << said.text.toStdString();
    // The refusal spells out the command that would do it, with the operator's own accounts filled
    // in, so the choice is explicit and can be copied.
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: solo is a head shop with its own cards and members (--move-to-chain"
                                        " solo=chainA gives them to the chain of chainA)"));
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);
    // A head shop with nothing of its own is named a branch as a new one is.
    EXPECT_EQ(command({QStringLiteral("--head-shop"), QStringLiteral("empty=chainA")}).code, 0);
    // The same pair of accounts as in the refused command, so the name of the option is all that
    // differs.
    said = command({QStringLiteral("--move-to-chain"), QStringLiteral("solo=chainA")});
    EXPECT_EQ(said.code, 0) << said.text.toStdString();
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: solo is a branch of chainA; its cards and members are the chain of chainA's"));
    // A branch moves likewise, only so.
    EXPECT_EQ(command({QStringLiteral("--head-shop"), QStringLiteral("branchA=chainB")}).code, 1);
    EXPECT_EQ(command({QStringLiteral("--move-to-chain"), QStringLiteral("branchA=chainB")}).code, 0);
    const QString list = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(list.contains(QStringLiteral("account solo: branch of chainA; shops 50"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("account branchA: branch of chainB; shops 13"))) << list.toStdString();
}

// A command word without its dashes, or a data folder that is not there,
// is refused: neither starts a server nor makes a new, empty store.
// A shop number recorded for the wrong account is taken back, and the
// number is free again; a number a shop already keeps data under stays.
TEST_F(OperatorCommandsProcess, AMistypedShopRecordIsTakenBackWhileTheShopHasNothingHere)
{
    firstDay();
    // Shop 31 is recorded for the wrong account and even gets an upload key, so there are two
    // things to take back.
    ASSERT_EQ(command({QStringLiteral("--record-shop"), QStringLiteral("chainB=31")}).code, 0);
    ASSERT_EQ(command({QStringLiteral("--make-shop-key"), QStringLiteral("31")}).code, 0);
    // A shop number belongs to one account at a time, so the right account cannot have 31 while
    // the mistaken record stands. The same command is given again after the drop.
    const Said taken = command({QStringLiteral("--record-shop"), QStringLiteral("chainA=31")});
    EXPECT_EQ(taken.code, 1);
    EXPECT_EQ(taken.text, QStringLiteral("quellix-server: shop 31 is another account's"));

    // The account and the number are both typed in full-width characters, so numbers are made
    // plain by the same rule as names.
    const Said dropped = command({QStringLiteral("--drop-shop"), QStringLiteral("ＣＨＡＩＮＢ=３１")});
    EXPECT_EQ(dropped.code, 0) << dropped.text.toStdString();
    EXPECT_EQ(dropped.text, QStringLiteral("quellix-server: shop 31 is no longer recorded for chainB; its key is gone with it"));
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(QStringLiteral("account chainB: head shop; shops 34")));
    {
        // The store is read directly, as the listing checked above is compared by shop numbers and
        // not by keys. The entry is filed under the shop number with no account in it, so if it
        // stayed, the next owner of 31 would inherit it. The block closes this store before the
        // next command opens its own.
        const ServerStore store(m_data);
        EXPECT_EQ(store.value(QStringLiteral("UpLoad.KeyDigest.31")), QString());
    }
    const Said again = command({QStringLiteral("--record-shop"), QStringLiteral("chainA=31")});
    EXPECT_EQ(again.code, 0) << again.text.toStdString();

    // Shop 34 has sale data here: its record stays, and nothing changes.
    {
        // The count is written straight into the store in place of an upload, which is enough to
        // make shop 34 count as in use.
        ServerStore store(m_data);
        store.setValue(QStringLiteral("UpLoad.Count.34"), QStringLiteral("2"));
    }
    const QString before = command({QStringLiteral("--list")}).text;
    const Said kept = command({QStringLiteral("--drop-shop"), QStringLiteral("chainB=34")});
    EXPECT_EQ(kept.code, 1);
    // The message names the entry that keeps the record in place, so the operator can tell what
    // the shop has here.
    EXPECT_EQ(kept.text, QStringLiteral("quellix-server: shop 34 already has data on this server (UpLoad.Count.34); its record stays"));
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);
}

// A shop the operator made a new key for that still sends its old one is
// named by --list until it sends the new one.
TEST_F(OperatorCommandsProcess, AShopStillSendingItsOldKeyIsNamedByTheList)
{
    firstDay();
    // Every call makes a new key for the same shop, and the key is whatever follows the last ": "
    // of the answer. That is why two calls give an old key and a current one.
    const auto keyOf = [&] {
        return command({QStringLiteral("--make-shop-key"), QStringLiteral("12")}).text.section(QStringLiteral(": "), -1).trimmed();
    };
    const QString oldKey = keyOf();
    const QString newKey = keyOf();
    // If the command had been refused, the part after the last ": " would be some other text. The
    // length check stops the test before it sends that as a key.
    ASSERT_EQ(newKey.size(), 32);
    startServer();
    // The port is what follows the last colon of the base address, so this relies on an address
    // that ends with its port and has no path.
    httplib::Client client("127.0.0.1", m_server->baseUrl().section(QLatin1Char(':'), -1).toInt());
    // No answer at all gives -1, which matches neither 200 nor 403, so a broken connection is not
    // mistaken for a refusal.
    const auto put = [&](const QString &key) {
        const QString path = QStringLiteral("/Command.ashx?ShopID=12&Key=%1&Command=UploadFile&Image=00000000000000C4.jpg").arg(key);
        const auto res = client.Post(path.toStdString().c_str(), "picture", "text/html");
        return res ? res->status : -1;
    };
    const QString named = QStringLiteral("quellix-server: shop 12: still sends a key made before its current one");
    // The order of the three uploads is the point. A key that was not made for the shop is refused
    // and leaves no mark, the replaced key is refused and remembered, and the current key is
    // accepted and clears the mark.
    EXPECT_EQ(put(QStringLiteral("0123456789abcdef0123456789abcdef")), 403);
    EXPECT_FALSE(command({QStringLiteral("--list")}).text.contains(named)) << "a key never made is a guess, not an old key";
    // The status is the same as for the made-up key, so the shop cannot tell the two apart. The
    // difference shows to the operator alone, in the listing.
    EXPECT_EQ(put(oldKey), 403);
    const QString listed = command({QStringLiteral("--list")}).text;
    EXPECT_TRUE(listed.contains(named)) << listed.toStdString();
    EXPECT_FALSE(listed.contains(oldKey)) << "a key is never listed";
    EXPECT_EQ(put(newKey), 200);
    EXPECT_FALSE(command({QStringLiteral("--list")}).text.contains(named));
}

TEST_F(OperatorCommandsProcess, AWordWithoutDashesOrAMissingDataFolderIsRefused)
{
    firstDay();
    const QString before = command({QStringLiteral("--list")}).text;
    // The password is supplied, so the missing dashes are the one thing wrong with this command
    // line.
    Said said = command({QStringLiteral("add-account"), QStringLiteral("another")}, "another-pw1\n");
    EXPECT_EQ(said.code, 2);
    EXPECT_EQ(said.text, QStringLiteral("quellix-server: unknown word add-account (commands begin with --; quellix-server --help lists them)"));
    EXPECT_EQ(command({QStringLiteral("--list")}).text, before);

    // The path lies beside the real data folder inside the temporary one. Nothing creates it, and
    // every refusal below checks that it still does not exist.
    const QString missing = m_dir.filePath(QStringLiteral("misspelt"));
    // Nor is a missing folder served as a new, empty store unless the
    // operator says it is new.
    {
        // A process of its own is needed here because command() passes the fixture's data folder.
        QProcess serve;
        serve.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system choose a free port, so a port in use cannot be the reason for the
        // exit. A server that did start would run on, and the wait below would fail after its 30
        // seconds.
        serve.start(QStringLiteral(QUELLIX_SERVER), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), missing});
        ASSERT_TRUE(serve.waitForFinished(30000));
        EXPECT_EQ(serve.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(serve.readAll()).trimmed(),
                  QStringLiteral("quellix-server: no data folder %1 (--new-data makes a new one)").arg(missing));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    // One command that just reads, one that adds and one that changes: a missing folder must stop
    // all three. The password is written to each of them, so a refusal cannot come from a lack of
    // input.
    for (const QStringList &args : QList<QStringList>{{QStringLiteral("--list")},
                                                      {QStringLiteral("--add-account"), QStringLiteral("another")},
                                                      {QStringLiteral("--set-password"), QStringLiteral("chainA")}}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), missing} + args);
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write("another-pw1\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QString::fromUtf8(p.readAll()).startsWith(QStringLiteral("quellix-server: no data folder ") + missing));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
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
    // The file is read afresh at every call because the server, another process, keeps adding to
    // it. A log that cannot be opened reads as empty.
    const auto logged = [&] {
        QFile file(m_data + QStringLiteral("/quellix-server.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The shop asked about is 12, which is chain A's. The same call therefore serves twice: before
    // the log-in it has no account behind it, and as chain B it reaches outside its chain.
    const auto maxCode = [&] {
        return stranger.call(QStringLiteral("WSMember"), QStringLiteral("GetMemberMaxCode"),
                             {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("codelength"), 4)});
    };
    // A call before any log-in is no refusal an operator is asked about: the
    // shop logs in when told so.
    EXPECT_EQ(maxCode(), QStringLiteral("fault: 店铺未登录或登录已失效"));
    // Chain B asking for chain A's shop is one, and chain B floods with it.
    ASSERT_TRUE(loggedIn(stranger.login(QStringLiteral("chainB"), kPasswordB)));
    // A refusal's line holds the address, the account, the service with its method, and the same
    // text the caller was given.
    const QString refused = QStringLiteral("refused 127.0.0.1 account chainB WSMember/GetMemberMaxCode: ") + ChainScope::refusalText();
    const QString more = QStringLiteral("refused 127.0.0.1: more refusals of this address in this minute are not logged");
    // Two rounds, in case the minute turns between the first calls.
    for (int round = 0; round < 2 && !logged().contains(more); ++round)
        for (int i = 0; i < 2 * ServerLog::RefusalsPerMinute; ++i)
            EXPECT_EQ(maxCode(), QStringLiteral("fault: ") + ChainScope::refusalText());
    // The line is written by another process and may reach the file after the reply reached the
    // caller, so it is waited for, up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().contains(more); }, 10000)) << logged().toStdString();
    const QString log = logged();
    EXPECT_FALSE(log.contains(QStringLiteral("店铺未登录或登录已失效"))) << log.toStdString();
    // At least one full bound must be logged before the line about further refusals appears. Up to
    // two are allowed, because a flood that crosses the turn of a minute may fill the bound once
    // on each side.
    EXPECT_GE(log.count(refused), ServerLog::RefusalsPerMinute);
    EXPECT_LE(log.count(refused), 2 * ServerLog::RefusalsPerMinute);
    // Every line has its time first.
    for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << line.toStdString();
}


// The sale data and picture doors log the refusals a shop may ask about as
// the services do, and after an upgrade the shops whose older key acts no
// more are named at the start and by --list.
TEST_F(OperatorCommandsProcess, RefusalsOverHttpAreLoggedAndShopsWithAnOlderKeyAreNamed)
{
    firstDay();
    const auto keyOf = [&](const char *shop) {
        return command({QStringLiteral("--make-shop-key"), QLatin1String(shop)}).text.section(QStringLiteral(": "), -1).trimmed();
    };
    // Shops 12 and 34 get current keys and shop 13 gets none, since it has to stand for a shop
    // that still has just the key of the older server.
    const QString key12 = keyOf("12");
    const QString key34 = keyOf("34");
    ASSERT_EQ(key12.size(), 32);
    {
        // What the older server kept: a key of its own for shop 13.
        ServerStore store(m_data);
        // The key goes in as plain text under an entry of its own, before the server starts, so
        // that the start already finds it.
        store.setValue(QStringLiteral("UpLoad.Key.13"), QStringLiteral("older-key-13"));
    }
    startServer();
    // The same sentence is expected in what the server says at its start and in the listing, with
    // the account's name and the command that puts it right.
    const QString older = QStringLiteral("quellix-server: shop 13 (branchA) sends the older server's key, which is refused;"
                                         " make it one (quellix-server --make-shop-key 13)");
    EXPECT_TRUE(QString::fromUtf8(m_server->said()).contains(older)) << m_server->said().toStdString();
    EXPECT_TRUE(command({QStringLiteral("--list")}).text.contains(older));

    Caller b{m_server->baseUrl()};
    // The uploads below go through a plain HTTP client that knows nothing of the caller's session,
    // so the cookie's value is taken out of the log-in reply and sent by hand.
    const QString sessionB = loginCookieOf(b.login(QStringLiteral("chainB"), kPasswordB));
    ASSERT_FALSE(sessionB.isEmpty());
    httplib::Client client("127.0.0.1", m_server->baseUrl().section(QLatin1Char(':'), -1).toInt());
    // A cookie is sent just where one is given, so each request is made either with a key or with
    // a session. As above, -1 means that no answer came.
    const auto post = [&](const QString &path, const std::string &body, const QString &cookie = QString()) {
        httplib::Headers headers;
        if (!cookie.isEmpty())
            headers.emplace("Cookie", (ShopSession::cookieName() + QLatin1Char('=') + cookie).toStdString());
        const auto res = client.Post(path.toStdString().c_str(), headers, body, "text/html");
        return res ? res->status : -1;
    };
    // The two bills are alike except for the shop they name. The shop is taken from the document,
    // so the key or session sent beside it can belong to somebody else.
    const std::string sale12 = R"(<shop ID="12"><Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5"/></Sale_Bill></shop>)";
    const std::string sale13 = R"(<shop ID="13"><Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5"/></Sale_Bill></shop>)";
    // Three ways to be refused for sale data: another shop's valid key, a session of another
    // chain, and the older server's key for the very shop it was made for.
    EXPECT_EQ(post(QStringLiteral("/UpLoad.ashx?Key=") + key34, sale12), 403);
    EXPECT_EQ(post(QStringLiteral("/UpLoad.ashx"), sale12, sessionB), 403);
    EXPECT_EQ(post(QStringLiteral("/UpLoad.ashx?Key=older-key-13"), sale13), 403);
    const QString picture = QStringLiteral("/Command.ashx?ShopID=%1&Key=%2&Command=UploadFile&Image=00000000000000C3.jpg");
    // This upload has to succeed first, because it makes the picture's name chain A's. The next
    // line sends other content under the same name with shop 34's own valid key and is refused for
    // that reason alone. The last two name shop 12 with a foreign key and with a foreign session.
    EXPECT_EQ(post(picture.arg(QStringLiteral("12"), key12), "picture-a"), 200);
    EXPECT_EQ(post(picture.arg(QStringLiteral("34"), key34), "picture-b"), 403);
    EXPECT_EQ(post(picture.arg(QStringLiteral("12"), key34), "picture-b"), 403);
    EXPECT_EQ(post(picture.arg(QStringLiteral("12"), QString()), "picture-b", sessionB), 403);
    // With a session the log names the account. With a key it names the shop the request was for
    // and not the key's owner: the first upload used shop 34's key and is logged as "key of shop
    // 12". The picture's name appears in lower case, C3 as c3.
    const QStringList lines{
        QStringLiteral("refused 127.0.0.1 account (key of shop 12) /UpLoad.ashx: 店铺密钥无效"),
        QStringLiteral("refused 127.0.0.1 account chainB /UpLoad.ashx: ") + ChainScope::refusalText(),
        QStringLiteral("refused 127.0.0.1 account (key of shop 13) /UpLoad.ashx: 本店铺尚无服务端生成的密钥，请联系服务端管理员"),
        QStringLiteral("refused 127.0.0.1 account (key of shop 34) /Command.ashx: ") + ChainScope::refusalText()
            + QStringLiteral(" (picture 00000000000000c3.jpg)"),
        QStringLiteral("refused 127.0.0.1 account (key of shop 12) /Command.ashx: 店铺密钥无效"),
        QStringLiteral("refused 127.0.0.1 account chainB /Command.ashx: ") + ChainScope::refusalText(),
    };
    const auto logged = [&] {
        QFile file(m_data + QStringLiteral("/quellix-server.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (const QString &line : lines)
        EXPECT_TRUE(logged().contains(line)) << line.toStdString() << "\n" << logged().toStdString();
    // This key was sent in the address of an accepted upload, so a log that wrote down whole
    // request addresses would show it.
    EXPECT_FALSE(logged().contains(key12)) << "a key is never logged";
}

} // namespace

namespace {

// The README's first day of a chain and the chain server's document
// (docs/chain-server.md) show every command of the operator in an example
// line between them, so an operator reading them finds each one.
TEST(OperatorCommandsReadme, EveryCommandHasAnExampleInTheChainServerSection)
{
    // A file that cannot be opened gives an empty text, which the assertions below turn into a
    // failure at once instead of a long list of missing examples.
    const auto read = [](const char *path) {
        QFile file(QStringLiteral(QUELLIX_SOURCE_ROOT "/") + QLatin1String(path));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The first cut takes everything after the section's heading, the second stops at the next
    // heading of the same level. Headings with three signs do not end it, since the separator
    // wants a space after the second. If the heading is renamed, the result is empty and the test
    // fails.
    const QString firstDay = read("README.md")
                                 .section(QStringLiteral("\n## A chain's first day\n"), 1)
                                 .section(QStringLiteral("\n## "), 0, 0);
    ASSERT_FALSE(firstDay.isEmpty());
    const QString document = read("docs/chain-server.md");
    ASSERT_FALSE(document.isEmpty());
    const QString section = firstDay + QLatin1Char('\n') + document;
    // An example is a line of a code block that runs the server ($S stands
    // for it there).
    static const QRegularExpression runsServer(QStringLiteral("^ {4,}(.*\\| )?(\\$S|quellix-server) "));
    QStringList examples;
    // The line must be indented by four or more blanks and call the program either at its start or
    // after a pipe. So "    echo pw | $S --add-account x" counts as an example, while a sentence
    // that mentions the command does not.
    for (const QString &line : section.split(QLatin1Char('\n')))
        if (runsServer.match(line).hasMatch())
            examples << line;
    ASSERT_FALSE(examples.isEmpty());
    // The program's own table of commands drives the check, so a command added there without an
    // example in either document makes this test fail.
    for (const OperatorCommands::Command &command : OperatorCommands::table()) {
        // The option must stand as a whole word, with white space before it and white space or the
        // end of the line after it. A longer option that begins the same way does not count as its
        // example.
        const QRegularExpression option(QStringLiteral("\\s--%1(\\s|$)").arg(QLatin1String(command.option)));
        EXPECT_FALSE(examples.filter(option).isEmpty()) << command.option << " has no example:\n"
                                                        << examples.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
