// Names on the chain server belong to the chain the server's records give
// them to, never to whoever says them first: quellix-server in a process of
// its own with chain A (head shop "chainA", shop 12, and its branch
// "branchA", shop 13, each its own web account), chain B ("chainB", shop 34)
// and a stranger calling from another loopback address. Shop numbers, card
// numbers and pictures stay their chain's; one chain sees neither the other's
// SMS days nor its shared account categories, and no chain changes what the
// operator shares; inside a chain, a branch acts only as itself.
#include "ChainCaller.h"
#include "ServerProgram.h"
#include "remote/SoapTransport.h"
#include "server/MemberServiceData.h"
#include "server/SMSServiceStore.h"
#include "server/ServerNames.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Each expected reply is the "fault: " prefix that soap() and sms() put before a refusal, followed
// by the server's text. These first two take that text from ChainScope, so a new wording there
// needs no change here, while the missing log-in below is spelled out and must be changed by hand.
const QString kNotThisChain = QStringLiteral("fault: ") + ChainScope::refusalText();
const QString kOtherShop = QStringLiteral("fault: ") + ChainScope::otherShopText();
const QString kNoLogInRefused = QStringLiteral("fault: 店铺未登录或登录已失效");

// A record set as the generic verbs take one: cells "index,length,value;".
QString cateRecordSet(const QList<QPair<QString, QString>> &fields)
{
    // Both strings are built in the same loop, so the Index of a Field and the first number of its
    // cell stay in step. Fields with intID 0, vhrName 乙共享 and intIsGlobal 1 give the cells
    // "0,1,0;1,3,乙共享;2,1,1;".
    QString names, cells;
    for (int i = 0; i < fields.size(); ++i) {
        names += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(i).arg(fields[i].first);
        // The length counts the plain value, not its escaped spelling, because the XML reader
        // undoes the escapes before anyone counts: "A&B" is written with length 3 although the
        // escaped text is longer. The value goes in by the last arg call, so a percent sign in it
        // is not taken for a placeholder.
        cells += QStringLiteral("%1,%2,%3;").arg(i).arg(fields[i].second.size()).arg(fields[i].second.toHtmlEscaped());
    }
    // Both texts go in with one arg call, so a "%2" that happens to stand in a field's name is not
    // filled with the cells.
    return QStringLiteral("<Data><RecordSet><Fields>%1</Fields><Records><Record>%2</Record></Records></RecordSet></Data>")
        .arg(names, cells);
}

// Each test gets a folder, a server process and sessions of its own, so what one test issues,
// deletes or records is not seen by the next. The helpers turn every answer into a text or a
// status, and a refusal into a "fault: " text, which lets the tests keep their cases in tables.
class ChainNamesProcess : public ::testing::Test
{
public:
    // The order matters: accounts and serials go into the store first, then the operator's
    // commands run on the same folder, then the server starts, and only then can the callers log
    // in. A failed ASSERT leaves SetUp at once, and googletest then skips the test's body but
    // still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("server"));
        {
            // The inner block closes the test's own store before another process opens the folder.
            ServerStore store(m_data);
            ShopSession::addAccount(store, QStringLiteral("chainA"), QStringLiteral("pa"));
            ShopSession::addAccount(store, QStringLiteral("branchA"), QStringLiteral("pc"));
            // This value is what makes branchA a part of chain A. Without it the account would be
            // a chain of its own, and the tests that expect it to see chain A's cards and
            // categories would fail.
            store.setValue(QStringLiteral("Shop.branchA.HeadShop"), QStringLiteral("chainA"));
            ShopSession::addAccount(store, QStringLiteral("chainB"), QStringLiteral("pb"));
            // Each chain's machine serial, as the operator gives it.
            ASSERT_TRUE(ShopSession::assignSerial(store, QStringLiteral("SN-A"), QStringLiteral("chainA")));
            ASSERT_TRUE(ShopSession::assignSerial(store, QStringLiteral("SN-B"), QStringLiteral("chainB")));
        }
        // The shop numbers as the server's operator records them.
        for (const char *shop : {"chainA=12", "branchA=13", "chainB=34"})
            ASSERT_EQ(recordShop(QLatin1String(shop)).first, 0) << shop;
        // The SMS key the operator makes and hands to the shops, shown once.
        const auto [made, said] = operatorSays({QStringLiteral("--make-sms-key")});
        ASSERT_EQ(made, 0) << said.toStdString();
        // The key is what follows the last ": " of the output, so an output of the form "words:
        // more: KEY" gives "KEY". operatorSays has trimmed the line end already, which would
        // otherwise become part of the key and spoil each SMS log-in.
        m_smsKey = said.section(QStringLiteral(": "), -1);
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
        a = Caller{m_server->baseUrl()};
        branch = Caller{m_server->baseUrl()};
        b = Caller{m_server->baseUrl()};
        stranger = Caller{m_server->baseUrl()};
        // The serial sent here is the one assigned to chainA above. The branch logs in below
        // without a serial, as none was assigned to it.
        ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                        .contains(QStringLiteral("Succeed=\"True\"")));
        ASSERT_TRUE(branch.login(QStringLiteral("branchA"), QStringLiteral("pc")).contains(QStringLiteral("Succeed=\"True\"")));
        ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("UKeySerialNumber=SN-B"))
                        .contains(QStringLiteral("Succeed=\"True\"")));
        // This needs a's session, so it comes after the log-in. The tests count on the rows it
        // makes: a card A-0001 in chain A with 500 on it, and a card type named 金卡.
        const FirstChainRows rows(a);
        ASSERT_TRUE(rows.made()) << rows.said();
        type = rows.type;
        card = rows.card;
    }
    void TearDown() override
    {
        // The transport belongs to the thread and not to the fixture, so it would outlive this
        // test. It is let go before the server it talked to stops.
        SoapTransport::releaseForCurrentThread();
        // TearDown also runs when SetUp failed early, and then there may be no server yet. The
        // stop is itself a check: a server that does not end well fails the test even if each
        // answer was right.
        if (m_server)
            EXPECT_TRUE(m_server->stop());
    }

    // quellix-server --record-shop over the data folder: exit code and output.
    std::pair<int, QString> recordShop(const QString &value) const { return operatorSays({QStringLiteral("--record-shop"), value}); }
    // An operator's command on the server's data: its exit code and what it said.
    std::pair<int, QString> operatorSays(const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        QProcess p;
        // Error output is read together with standard output, so the messages compared by the
        // tests and a sanitizer's report are found whichever channel they came on.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_data} + args);
        p.write(input);
        // Closing the channel gives the command an end of input, so one that reads standard input
        // cannot wait for more. The account command, for one, is handed its password this way.
        p.closeWriteChannel();
        // After 30 seconds without an end the answer is -1, which no test expects as an exit code,
        // so a hanging command shows up as a failed comparison.
        if (!p.waitForFinished(30000))
            return {-1, QString()};
        const QByteArray said = p.readAll();
        // A sanitizer's report fails the test even when the exit code and the message are as
        // expected. It is an EXPECT because an ASSERT can only stand in a function that returns
        // void.
        EXPECT_EQ(sanitizerReport(said).toStdString(), "");
        return {p.exitCode(), QString::fromLocal8Bit(said).trimmed()};
    }
    std::string sessionCookie(const Caller &c) const
    {
        // The jar is asked for the cookies it would send to this server, and the session is picked
        // by its name. The header text below spells that name out, so the two have to stay equal.
        // A caller without a session gives an empty string, and http() then sends no Cookie
        // header.
        for (const QNetworkCookie &k : c.cookies->cookiesFor(QUrl(c.base)))
            if (k.name() == ShopSession::cookieName().toLatin1())
                return "QuellixSession=" + k.value().toStdString();
        return std::string();
    }
    // A request of the stranger, from a socket bound to 127.0.0.2: the
    // status, and the body.
    std::pair<int, std::string> fromStranger(const std::string &path, const std::string &body, const char *type,
                                             const std::string &soapAction = std::string()) const
    {
        // A plain socket is used because its local address can be chosen, which is what makes the
        // server see another caller address. Failures on the way come back as status 0 with the
        // reason as the body, so the reason is at hand where a test prints the body.
        QTcpSocket socket;
        if (!socket.bind(QHostAddress(QStringLiteral("127.0.0.2"))))
            return {0, "cannot bind 127.0.0.2"};
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_server->port()));
        if (!socket.waitForConnected(5000) || socket.localAddress() != QHostAddress(QStringLiteral("127.0.0.2")))
            return {0, "not connected from 127.0.0.2"};
        // An empty body makes the request a GET, any other a POST. "Connection: close" asks the
        // server to hang up after its answer, and that is how the reading loop below knows the
        // reply is complete.
        std::string request = (body.empty() ? "GET " : "POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!soapAction.empty())
            request += "SOAPAction: \"" + soapAction + "\"\r\n";
        if (!body.empty())
            request += std::string("Content-Type: ") + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        socket.write(QByteArray::fromStdString(request + "\r\n" + body));
        QByteArray reply;
        // The loop ends when the server closes the connection, or after ten seconds without a
        // byte. Data may arrive together with the close, after which the state is no longer
        // connected, so the read after the loop collects that rest.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
            reply += socket.readAll();
        reply += socket.readAll();
        // "HTTP/1.1 " is nine characters long, so the three from position 9 are the status:
        // "HTTP/1.1 403 Forbidden" gives 403. An empty reply gives 0.
        const int status = reply.mid(9, 3).toInt();
        // The body starts after the first blank line, which is four bytes long, and is returned
        // just as it was sent. With no blank line there is no body.
        const qsizetype start = reply.indexOf("\r\n\r\n");
        return {status, start < 0 ? std::string() : reply.mid(start + 4).toStdString()};
    }
    // A SOAP call as Caller::call answers it; the stranger's from its own address.
    QString soap(const Caller &c, const QString &service, const QString &operation, const QList<QPair<QString, QString>> &args) const
    {
        // The stranger is recognised by the address of the object, not by its contents. A copy of
        // it would take this branch and call from the ordinary address, so tests must hand over
        // the fixture's own member by reference.
        if (&c != &stranger) {
            QList<SoapArg> soapArgs;
            for (const auto &[name, value] : args)
                soapArgs << SoapArg::text(name, value);
            return c.call(service, operation, soapArgs);
        }
        QString inner;
        // The name fills both tags, since each "%1" is replaced, and the value is escaped so that
        // a "<" or "&" in it cannot break the envelope.
        for (const auto &[name, value] : args)
            inner += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
        const QString envelope =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<soap:Body><%1 xmlns=\"http://tempuri.org/\">%2</%1></soap:Body></soap:Envelope>")
                .arg(operation, inner);
        const auto [status, body] = fromStranger("/" + service.toStdString() + ".asmx", envelope.toUtf8().toStdString(),
                                                 "text/xml; charset=utf-8", "http://tempuri.org/" + operation.toStdString());
        QDomDocument reply;
        reply.setContent(QByteArray::fromStdString(body));
        // On success the reply's whole text is the result, as the wrapping elements hold no text
        // of their own.
        if (status == 200)
            return reply.documentElement().text();
        // The fault's text is what follows the first "---> ", so "wrapper ---> 店铺未登录" becomes
        // "fault: 店铺未登录". That matches what the constants at the top expect. A fault without the
        // arrow gives just "fault: ", which equals none of them.
        return QStringLiteral("fault: ")
               + reply.elementsByTagName(QStringLiteral("faultstring")).item(0).toElement().text().section(QStringLiteral("---> "), 1);
    }
    // A plain HTTP request of the caller (its session cookie, from its own
    // address): the status, and the body.
    std::pair<int, std::string> http(const Caller &c, const std::string &path, const std::string &body = std::string(),
                                     const char *type = "image/jpeg") const
    {
        if (&c == &stranger)
            return fromStranger(path, body, type);
        httplib::Client client(QUrl(c.base).host().toStdString(), m_server->port());
        httplib::Headers headers;
        // A caller who has not logged in sends no Cookie header at all, rather than one with an
        // empty session.
        if (const std::string cookie = sessionCookie(c); !cookie.empty())
            headers.emplace("Cookie", cookie);
        // As in fromStranger, the body decides the method, so a command without a body, such as a
        // deletion, goes out as a GET. When no answer came, the status is 0.
        const auto res = body.empty() ? client.Get(path.c_str(), headers) : client.Post(path.c_str(), headers, body, type);
        return res ? std::pair{res->status, res->body} : std::pair{0, std::string()};
    }
    QString maxMemberCode(const Caller &c, int shop) const
    {
        // This verb serves as the probe for who may name a shop number: it needs little more than
        // the number, so the answer shows whether the caller was let through.
        return soap(c, QStringLiteral("WSMember"), QStringLiteral("GetMemberMaxCode"),
                    {{QStringLiteral("shopid"), QString::number(shop)}, {QStringLiteral("codelength"), QStringLiteral("4")}});
    }
    QString cardByNumber(const Caller &c, const QString &number) const
    {
        // This goes straight through the caller and not through soap(), so it is meant for
        // logged-in callers. The stranger's other address would not be used here.
        return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByCardNO"),
                      {SoapArg::text(QStringLiteral("cardno"), number)});
    }
    QString numberFree(const Caller &c, const QString &number) const
    {
        // The answer "true" means the number can still be issued in the caller's chain, and
        // "false" that it is taken. Going through soap() lets the stranger ask it too.
        return soap(c, QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberSameCardNO"),
                    {{QStringLiteral("cardno"), number}, {QStringLiteral("id"), QStringLiteral("0")}});
    }
    QString issue(const Caller &c, int shop, const QString &number, const QString &money) const
    {
        // The reply is the new card's id as text, or a "fault: " text. As toInt gives 0 for any
        // text that is no number, the tests check for success with "greater than 0" and print the
        // reply when that fails.
        return c.addCard({{QStringLiteral("ShopID"), QString::number(shop)}, {QStringLiteral("CardNO"), number}}, money);
    }
    QString sms(const Caller &c, const QString &operation, const QList<SoapArg> &args = {}) const
    {
        // The SMS service has an address of its own and is called with a client of its own, but
        // with the caller's cookies, so the calls of one log-in belong to one session. A thrown
        // fault is turned into the same "fault: " text the other helpers give.
        SoapClient s;
        s.setUrl(c.base + QStringLiteral("/Halvorine/WebService_SMSOperate.asmx"));
        s.setCookieStore(c.cookies);
        s.setTimeouts({5000, 5000, 5000});
        try {
            return s.Invoke(operation, args);
        } catch (const SoapFault &f) {
            return QStringLiteral("fault: ") + f.message();
        }
    }
    // The SMS log-in a shop's program makes with its serial.
    bool smsLogin(const Caller &c, const QString &serial) const
    {
        // The token has to be fetched first and with the same cookies, as the answer is made of
        // it: the prefixed serial and the token together, scrambled under the operator's key. A
        // wrong serial, key or token each changes the answer.
        const QString token = sms(c, QStringLiteral("GetOperateToken"));
        const QString answer = Tvx_StrTools::ScrambleToHex(QStringLiteral("2;") + serial + token, m_smsKey);
        const QString reply = sms(c, QStringLiteral("OperateLogin"),
                                  {SoapArg::text(QStringLiteral("sSerialNumber"), QStringLiteral("2;") + serial),
                                   SoapArg::text(QStringLiteral("sResult"), answer)});
        // Upper and lower case are both accepted in the reply. A fault text equals neither, so a
        // refused log-in is simply false.
        return reply.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    }
    // A row in the server's file as the operator writes it, beside the running server.
    void operatorWrites(const QString &sql)
    {
        // This opens the same data folder from the test's process while the server is running, so
        // the server has to pick up the row from the file. The 0 returned inside only gives
        // withDatabase a result to hand back.
        ServerStore store(m_data);
        store.withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            return 0;
        });
    }

    // Declared first and so destroyed last: the folder is removed only after the server object
    // that works in it is gone.
    QTemporaryDir m_dir;
    QString m_data;
    QString m_smsKey;
    std::unique_ptr<ServerProgram> m_server;
    Caller a, branch, b;
    // Never logged in, and calling from 127.0.0.2.
    Caller stranger;
    QString type, card;
};

// One chain's shop, a branch's post, or a stranger: who names a shop number.
struct ShopNaming
{
    // Printed with the shop number when a case fails, since many rows go through the same checks.
    const char *who;
    // A pointer to a member, so that the table can name a caller and the test binds it to the
    // fixture with "this->*". It yields the member itself and no copy, which the stranger needs.
    Caller ChainNamesProcess::*caller;
    int shop;
    bool upload;     // through /UpLoad.ashx, else a member verb
    const char *expected;  // "refused", "other shop", "no log-in", "403", "200", "ok"
};

} // namespace

// The order of the rows is the point. Chain B asks for 13 before the branch has ever used it, so a
// server that gave a number to its first user would let B in and then turn the branch away.
TEST_F(ChainNamesProcess, AShopNumberIsTheChainsWhoseAccountTheRecordsGiveItToNeverTheFirstToNameIt)
{
    // Chain B names numbers first: its head shop's branch number (not used
    // yet), numbers of nobody, and chain A's own; then A's branch uses its
    // number, by a verb and a post.
    std::vector<ShopNaming> cases{
        {"B names A's unused branch number", &ChainNamesProcess::b, 13, false, "refused"},
        {"B posts for A's unused branch number", &ChainNamesProcess::b, 13, true, "403"},
        {"a stranger names A's head shop", &ChainNamesProcess::stranger, 12, false, "no log-in"},
        {"a stranger posts for A's branch", &ChainNamesProcess::stranger, 13, true, "403"},
        {"A's head shop names its branch's number", &ChainNamesProcess::a, 13, false, "other shop"},
        {"A's branch uses its number", &ChainNamesProcess::branch, 13, false, "ok"},
        {"A's branch posts for its number", &ChainNamesProcess::branch, 13, true, "200"},
        {"B uses its own number", &ChainNamesProcess::b, 34, false, "ok"},
    };
    // Twenty numbers without an owner, 500 to 519, each named by B and then by A, add forty cases.
    // None may be gained by asking, neither by the first to ask nor by the second.
    for (int n = 500; n < 520; ++n) {
        cases.push_back({"B names a number nobody has", &ChainNamesProcess::b, n, false, "refused"});
        cases.push_back({"A names a number nobody has", &ChainNamesProcess::a, n, false, "refused"});
    }
    for (const ShopNaming &c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + std::to_string(c.shop));
        // This must stay a reference: soap() and http() know the stranger by its address, and a
        // copy would call from the shops' address.
        const Caller &caller = this->*c.caller;
        // Held as a std::string so that the comparisons below compare the text and not the
        // pointers.
        const std::string expected = c.expected;
        if (c.upload) {
            // The shop number of a post stands in the body's own ID attribute, so the upload is
            // one more way of naming a shop, beside the verbs' argument.
            const std::string body = "<shop ID=\"" + std::to_string(c.shop)
                                     + "\"><Sale_Bill DataID=\"5\" DataType=\"1\" RecID=\"31\"><r intID=\"5\"/></Sale_Bill></shop>";
            // For a post the expected value is the status itself written as text, "403" or "200",
            // and so it is compared as text.
            const auto [status, reply] = http(caller, "/UpLoad.ashx", body, "text/html");
            EXPECT_EQ(std::to_string(status), expected) << reply;
            continue;
        }
        const QString reply = maxMemberCode(caller, c.shop);
        // An allowed call is only checked for not being a fault, because the code it returns
        // depends on the members the shop has. A refusal is compared in full, so that one kind of
        // refusal cannot pass for another.
        if (expected == "ok")
            EXPECT_FALSE(reply.startsWith(QStringLiteral("fault"))) << reply.toStdString();
        else
            EXPECT_EQ(reply, expected == "refused" ? kNotThisChain : expected == "other shop" ? kOtherShop : kNoLogInRefused);
    }
    // The branch keeps its member under its number, and reads it.
    const QString member = branch.addMember({{QStringLiteral("ShopID"), QStringLiteral("13")},
                                             {QStringLiteral("Code"), QStringLiteral("M13")},
                                             {QStringLiteral("Name"), QStringLiteral("分店会员")}});
    // The id is used in the next call. A fault text would turn into 0 there and ask for the wrong
    // member, so the test stops here instead.
    ASSERT_GT(member.toInt(), 0) << member.toStdString();
    EXPECT_TRUE(branch.call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"),
                            {SoapArg::integer(QStringLiteral("shopid"), 13), SoapArg::integer(QStringLiteral("id"), member.toInt())})
                    .contains(QStringLiteral("分店会员")));
}

TEST_F(ChainNamesProcess, TheOperatorRecordsEachShopNumberForOneWebAccount)
{
    // Exit code 2 stands for a value that cannot be read as a shop number, which includes 0, and 1
    // for a readable value the records refuse. Recording chainA=12 again succeeds, so repeating a
    // command does no harm, and chainB=35 shows that one account can have a second number.
    const struct
    {
        const char *value;
        int exitCode;
        const char *said;
    } cases[] = {
        {"chainB=13", 1, "quellix-server: shop 13 is another account's"},
        {"nobody=77", 1, "quellix-server: no such account nobody"},
        {"chainB=x", 2, "quellix-server: bad shop number in chainB=x"},
        {"chainB=0", 2, "quellix-server: bad shop number in chainB=0"},
        {"chainA=12", 0, "quellix-server: shop 12 recorded for chainA"},
        {"chainB=35", 0, "quellix-server: shop 35 recorded for chainB"},
    };
    for (const auto &c : cases) {
        // Each command runs as a process of its own beside the running server and writes to the
        // same data.
        const auto [code, said] = recordShop(QLatin1String(c.value));
        EXPECT_EQ(code, c.exitCode) << c.value;
        EXPECT_EQ(said, QLatin1String(c.said)) << c.value;
    }
    // Recorded beside the running server, the number is the chain's at once.
    EXPECT_FALSE(maxMemberCode(b, 35).startsWith(QStringLiteral("fault")));
    // The refused command of the first row must have left no trace: 13 is still the branch's, and
    // chain B is turned away as before.
    EXPECT_EQ(maxMemberCode(b, 13), kNotThisChain);
}

TEST_F(ChainNamesProcess, ACardNumberIsUniqueWithinItsChainAndNamesThatChainsCard)
{
    // Chain B asks after chain A's number, issues it, and issues the number
    // A issues next, before A does.
    EXPECT_EQ(numberFree(b, QStringLiteral("A-0001")), QStringLiteral("true"));
    // Chain B's cards carry 321 while chain A's A-0001 carries 500, so the amount in a later reply
    // tells whose card was found although the numbers are equal.
    const QString bSame = issue(b, 34, QStringLiteral("A-0001"), QStringLiteral("321"));
    EXPECT_GT(bSame.toInt(), 0) << bSame.toStdString();
    const QString bNext = issue(b, 34, QStringLiteral("A-0002"), QStringLiteral("321"));
    EXPECT_GT(bNext.toInt(), 0) << bNext.toStdString();

    // The replies are fetched while the table is being built, from top to bottom, as a braced list
    // is evaluated in order. The first row therefore issues A-0002 in chain A before the later
    // rows ask anything, and moving rows changes what the server has seen.
    const struct
    {
        const char *what;
        QString reply;
        QString expected;  // the reply, or "" for a new card's number
    } cases[] = {
        {"A's next number is still A's to issue", issue(a, 12, QStringLiteral("A-0002"), QStringLiteral("50")), QString()},
        {"A's own number stays taken for A", numberFree(a, QStringLiteral("A-0001")), QStringLiteral("false")},
        {"A's branch cannot issue A's number again", issue(branch, 13, QStringLiteral("A-0001"), QStringLiteral("5")),
         QStringLiteral("fault: 卡号已经存在: A-0001")},
        {"B's own number is taken for B", numberFree(b, QStringLiteral("A-0002")), QStringLiteral("false")},
        {"a number of neither chain is free", numberFree(b, QStringLiteral("C-0001")), QStringLiteral("true")},
        {"a stranger learns nothing", numberFree(stranger, QStringLiteral("A-0001")), kNoLogInRefused},
    };
    // A new card's id is not known beforehand, so an empty expectation means any number above 0.
    // All the calls are done by now, and a failing row does not keep the others from being
    // checked.
    for (const auto &c : cases) {
        if (c.expected.isEmpty())
            EXPECT_GT(c.reply.toInt(), 0) << c.what << ": " << c.reply.toStdString();
        else
            EXPECT_EQ(c.reply, c.expected) << c.what;
    }
    // A number looked up resolves within the caller's chain, also where a
    // card is bound to its master card by number.
    const QString forA = cardByNumber(a, QStringLiteral("A-0001"));
    const QString forB = cardByNumber(b, QStringLiteral("A-0001"));
    // Both halves are needed: the caller's own amount must be there and the other chain's must
    // not, as a reply that listed both cards would pass the first half alone.
    EXPECT_TRUE(forA.contains(QStringLiteral("500")) && !forA.contains(QStringLiteral("321"))) << forA.toStdString();
    EXPECT_TRUE(forB.contains(QStringLiteral("321")) && !forB.contains(QStringLiteral("500"))) << forB.toStdString();
    const QString parent = b.verb(QStringLiteral("card_checkparentcard"), 34,
                                  params({{QStringLiteral("ParentCardID"), QStringLiteral("0")},
                                          {QStringLiteral("ParentCardNo"), QStringLiteral("A-0001")}}));
    EXPECT_FALSE(parent.startsWith(QStringLiteral("fault"))) << parent.toStdString();
    // Within chain B the number is now taken as well, with the same refusal that chain A's branch
    // got, so being unique per chain holds on both sides.
    EXPECT_EQ(issue(b, 34, QStringLiteral("A-0001"), QStringLiteral("1")), QStringLiteral("fault: 卡号已经存在: A-0001"));
}

TEST_F(ChainNamesProcess, OnlyThePicturesOwnChainReplacesOrDeletesIt)
{
    const std::string name = "0123456789ABCDEF.jpg";
    // The shop number and the picture's name are part of the address and the body is the picture,
    // so a deletion has no body and goes out as a GET. Only the status is kept.
    const auto command = [&](const Caller &c, int shop, const char *verb, const std::string &body = std::string()) {
        return http(c, "/Command.ashx?ShopID=" + std::to_string(shop) + "&Command=" + verb + "&Image=" + name, body).first;
    };
    // The state of the picture is read from its public path after each command, so a command that
    // answers 403 but still changes the file is caught.
    const auto picture = [&] { return http(a, "/CommandImages/" + name); };
    ASSERT_EQ(command(a, 12, "UploadFile", "picture of A"), 200);

    // The rows build on each other and must keep their order. Chain A's deletion ends its hold on
    // the name, only then may chain B put up a picture under it, and from then on chain A is the
    // one refused.
    const struct
    {
        const char *what;
        const Caller ChainNamesProcess::*caller;
        int shop;
        const char *verb;
        const char *body;
        int status;
        const char *after;  // the picture afterwards ("" gone)
    } cases[] = {
        {"B replaces it as its own shop", &ChainNamesProcess::b, 34, "UploadFile", "picture of B", 403, "picture of A"},
        {"B deletes it as its own shop", &ChainNamesProcess::b, 34, "DeleteFile", "", 403, "picture of A"},
        {"B names A's shop with its own session", &ChainNamesProcess::b, 12, "DeleteFile", "", 403, "picture of A"},
        {"a stranger names A's shop", &ChainNamesProcess::stranger, 12, "UploadFile", "stranger", 403, "picture of A"},
        {"A's branch replaces its chain's picture", &ChainNamesProcess::branch, 13, "UploadFile", "picture of the branch", 200,
         "picture of the branch"},
        {"A deletes it", &ChainNamesProcess::a, 12, "DeleteFile", "", 200, ""},
        {"B then puts up a picture of that name", &ChainNamesProcess::b, 34, "UploadFile", "picture of B", 200, "picture of B"},
        {"and A cannot delete B's", &ChainNamesProcess::a, 12, "DeleteFile", "", 403, "picture of B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(command(this->*c.caller, c.shop, c.verb, c.body), c.status);
        const auto [status, bytes] = picture();
        // An empty expectation means the picture is gone, which is seen by the 404. Otherwise the
        // bytes are compared, as a 200 alone would not tell which chain's picture is served.
        if (*c.after)
            EXPECT_EQ(bytes, c.after);
        else
            EXPECT_EQ(status, 404);
    }
}

TEST_F(ChainNamesProcess, OneChainSeesNeitherTheOthersSMSDaysNorItsSharedCategoriesAndNoChainChangesTheOperators)
{
    // SMS: each chain texts on its own balance and reads its own days.
    ASSERT_TRUE(smsLogin(a, QStringLiteral("SN-A")));
    // Both chains are logged in to the SMS service before anything is sent, so that B's empty list
    // below is the answer to a valid log-in and not to a missing one.
    ASSERT_TRUE(smsLogin(b, QStringLiteral("SN-B")));
    ASSERT_TRUE(sms(a, QStringLiteral("SendSMS_2"),
                    {SoapArg::text(QStringLiteral("sDestSet"), QStringLiteral("13900001111,13900002222")),
                     SoapArg::text(QStringLiteral("sContent"), QStringLiteral("A的短信")), SoapArg::text(QStringLiteral("sContext"), QString())})
                    .contains(QStringLiteral("SendCount=\"2\"")));
    const QString daysOfA = sms(a, QStringLiteral("GetAccountDayChangeDetails"));
    const QString daysOfB = sms(b, QStringLiteral("GetAccountDayChangeDetails"));
    // One send to two numbers makes a single record for chain A. Chain B has sent nothing, so any
    // record in its list could only be another chain's.
    EXPECT_EQ(daysOfA.count(QStringLiteral("<Record>")), 1) << daysOfA.toStdString();
    EXPECT_EQ(daysOfB.count(QStringLiteral("<Record>")), 0) << daysOfB.toStdString();

    // Extra account categories: B's shared one, and one the operator shares.
    const auto saveCate = [&](const Caller &c, int shop, const QString &id, const QString &name, const char *global) {
        // An id of 0 is sent for a category that is to be made, and a real id for one that is to
        // be changed. One helper does both, so the refused changes further down use the very
        // request that succeeds here.
        return c.verb(QStringLiteral("shop_cardextraaccountcate_update"), shop,
                      params({{QStringLiteral("Record"), cateRecordSet({{QStringLiteral("intID"), id},
                                                                     {QStringLiteral("vhrName"), name},
                                                                     {QStringLiteral("intIsGlobal"), QLatin1String(global)}})},
                              {QStringLiteral("ReserveCateCount"), QStringLiteral("0")}}));
    };
    ASSERT_TRUE(saveCate(b, 34, QStringLiteral("0"), QStringLiteral("乙共享"), "1").contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(saveCate(a, 12, QStringLiteral("0"), QStringLiteral("甲共享"), "1").contains(QStringLiteral("Succeed=\"True\"")));
    // Shop 0 is no chain's number, and that is what makes the row the operator's. The id is fixed
    // at 900 so that both chains can name it when they try to change it.
    operatorWrites(QStringLiteral("INSERT INTO SvrExtraAccountCates (ID, Code, Name, ShopID) VALUES (900, '90', '公用', 0)"));

    const auto list = [&](const Caller &c, int shop) {
        return c.verb(QStringLiteral("shop_cardextraaccountcate_getset"), shop, QString());
    };
    // The mirror is a second way to the same rows, the download of a shop's tables, and so has to
    // keep the chains apart just as the list does.
    const auto mirror = [&](const Caller &c, int shop) {
        return c.verb(QStringLiteral("shop_downloadincrsyncdata"), shop,
                      params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}, {QStringLiteral("TableSet"), QStringLiteral("69")}}));
    };
    // The calls are made in the order of the rows: the lists and mirrors are read first, and then
    // each chain tries to rename row 900. Every row says what must be in the reply and what must
    // not, as a list with too much in it is as wrong as one with too little.
    const struct
    {
        const char *what;
        QString reply;
        QStringList has, hasNot;
    } cases[] = {
        {"A's list", list(a, 12), {QStringLiteral("甲共享"), QStringLiteral("公用")}, {QStringLiteral("乙共享")}},
        {"A's branch's list", list(branch, 13), {QStringLiteral("甲共享"), QStringLiteral("公用")}, {QStringLiteral("乙共享")}},
        {"A's mirror", mirror(a, 12), {QStringLiteral("甲共享"), QStringLiteral("公用")}, {QStringLiteral("乙共享")}},
        {"B's list", list(b, 34), {QStringLiteral("乙共享"), QStringLiteral("公用")}, {QStringLiteral("甲共享")}},
        {"B's mirror", mirror(b, 34), {QStringLiteral("乙共享"), QStringLiteral("公用")}, {QStringLiteral("甲共享")}},
        {"A changing the operator's", saveCate(a, 12, QStringLiteral("900"), QStringLiteral("甲改"), "0"),
         {QStringLiteral("本账户种类不能被修改")}, {QStringLiteral("Succeed=\"True\"")}},
        {"B changing the operator's", saveCate(b, 34, QStringLiteral("900"), QStringLiteral("乙改"), "0"),
         {QStringLiteral("本账户种类不能被修改")}, {QStringLiteral("Succeed=\"True\"")}},
    };
    for (const auto &c : cases) {
        for (const QString &text : c.has)
            EXPECT_TRUE(c.reply.contains(text)) << c.what << " lacks " << text.toStdString() << ": " << c.reply.toStdString();
        for (const QString &text : c.hasNot)
            EXPECT_FALSE(c.reply.contains(text)) << c.what << " has " << text.toStdString() << ": " << c.reply.toStdString();
    }
    // Read once more after both attempts, because the refusal text alone does not prove that the
    // row was left as it was.
    EXPECT_TRUE(list(a, 12).contains(QStringLiteral("公用"))) << "the operator's category keeps its name";
}

TEST_F(ChainNamesProcess, ABranchNamingItsHeadShopsNumberNeitherChangesStopsNorDeletesTheHeadShopsCardType)
{
    // The new name 改名 differs from the type's 金卡, so a change that slipped through shows in the
    // later reading. The shop number is the only thing that varies between the calls.
    const auto update = [&](const Caller &c, int shop) {
        return c.call(QStringLiteral("WSMemberCardType"), QStringLiteral("UpdateMemberCardType"),
                      {SoapArg::text(QStringLiteral("membercardtypexml"),
                                     record({{QStringLiteral("ID"), type}, {QStringLiteral("ShopID"), QString::number(shop)},
                                             {QStringLiteral("Code"), QStringLiteral("01")}, {QStringLiteral("Name"), QStringLiteral("改名")},
                                             {QStringLiteral("IsGlobal"), QStringLiteral("1")}}))});
    };
    const auto byId = [&](const Caller &c, const char *operation, int shop) {
        return c.call(QStringLiteral("WSMemberCardType"), QLatin1String(operation),
                      {SoapArg::integer(QStringLiteral("shopid"), shop), SoapArg::integer(QStringLiteral("id"), type.toInt())});
    };
    // Two kinds of refusal are told apart. Naming the head shop's number, or coming from the other
    // chain, ends in a ChainScope text, while a branch that names itself or no shop gets the
    // verb's own answer: a fault for the update, and "false" for stop and delete.
    const struct
    {
        const char *what;
        QString reply;
        QString expected;
    } cases[] = {
        {"update naming the head shop", update(branch, 12), kOtherShop},
        {"update as itself", update(branch, 13), QStringLiteral("fault: 该卡类型不是本店卡类型")},
        {"update with no shop", update(branch, 0), QStringLiteral("fault: 该卡类型不是本店卡类型")},
        {"stop naming the head shop", byId(branch, "StopMemberCardType", 12), kOtherShop},
        {"stop as itself", byId(branch, "StopMemberCardType", 13), QStringLiteral("false")},
        {"stop with no shop", byId(branch, "StopMemberCardType", 0), QStringLiteral("false")},
        {"delete naming the head shop", byId(branch, "DeleteMemberCardType", 12), kOtherShop},
        {"delete as itself", byId(branch, "DeleteMemberCardType", 13), QStringLiteral("false")},
        {"a generic verb naming the head shop",
         branch.verb(QStringLiteral("cardtype_cardtogetherchangediscountandtimerate"), 12,
                     params({{QStringLiteral("CardTypeID"), type}})),
         kOtherShop},
        {"the other chain", update(b, 12), kNotThisChain},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.reply, c.expected) << c.what;
    // The head shop's type is as it made it, and it still changes it.
    const QString now = byId(a, "GetMemberCardTypeXMLString", 12);
    // This is read after all the calls of the table have been made, so one look shows whether any
    // of them renamed or removed the type.
    EXPECT_TRUE(now.contains(QStringLiteral("金卡")) && !now.contains(QStringLiteral("改名"))) << now.toStdString();
    // Both ways in which a stopped type could be written are looked for, as an element with a
    // Value and as a plain attribute.
    EXPECT_FALSE(now.contains(QStringLiteral("<IsStop Value=\"1\"")) || now.contains(QStringLiteral("IsStop=\"1\"")))
        << now.toStdString();
    // The same update now succeeds for the head shop, which shows that the refusals above were
    // about the caller and not about a badly formed request.
    EXPECT_EQ(update(a, 12), QStringLiteral("true"));
    // Shop 0 is accepted from the head shop, whereas the same call from the branch gave "false". A
    // call without a shop number acts as the caller's own shop, and here that is the owner.
    EXPECT_EQ(byId(a, "StopMemberCardType", 0), QStringLiteral("true"));
}

// A server whose file kept card numbers unique across the server (as every
// server made before did) takes the same number in another chain, its old
// cards, ids and id sequence kept.
TEST(ChainNamesStore, AServerFileWithServerWideCardNumbersTakesOneNumberInTwoChains)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 34));
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            // The UNIQUE on CardNO is what made numbers unique across the whole server. Inserting
            // id 9 and deleting it again moves the AUTOINCREMENT sequence to 9 while the highest
            // id left in the table is 7.
            for (const char *sql :
                 {"CREATE TABLE SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
                  " CardNO TEXT NOT NULL UNIQUE COLLATE NOCASE, MemberID INTEGER DEFAULT 0, CardTypeID INTEGER DEFAULT 0,"
                  " Password TEXT DEFAULT '', SafeKey TEXT DEFAULT '', State INTEGER DEFAULT 0,"
                  " AccountSurplus REAL DEFAULT 0, FundSurplus REAL DEFAULT 0, TimeSurplus INTEGER DEFAULT 0,"
                  " Cent REAL DEFAULT 0)",
                  "INSERT INTO SvrCards (ID, ShopID, CardNO, AccountSurplus, FundSurplus) VALUES (7, 12, 'A-0001', 500, 500)",
                  // A card issued and gone since: its id is never given again.
                  "INSERT INTO SvrCards (ID, ShopID, CardNO) VALUES (9, 12, 'A-0009')", "DELETE FROM SvrCards WHERE ID=9"})
                EXPECT_TRUE(q.exec(QLatin1String(sql))) << sql;
            return 0;
        });
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));

    const QString bCard = b.addCard({{QStringLiteral("ShopID"), QStringLiteral("34")}, {QStringLiteral("CardNO"), QStringLiteral("A-0001")}},
                                    QStringLiteral("321"));
    // The sequence stood at 9, so the next id is 10. If the change to today's table copied the
    // rows but lost the sequence, the new card would get 8, one above the highest id left, and an
    // id once given could later come back.
    EXPECT_EQ(bCard, QStringLiteral("10"));
    EXPECT_EQ(a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), QStringLiteral("A-0001")}},
                        QStringLiteral("1")),
              QStringLiteral("fault: 卡号已经存在: A-0001"));
    // The old card is read by its old id 7, so this checks that both the id and the 500 came
    // through.
    const QString own = a.verb(QStringLiteral("Card_GetMoneyAccountInfo"), 12, params({{QStringLiteral("CardID"), QStringLiteral("7")}}));
    EXPECT_TRUE(own.contains(QStringLiteral("500"))) << own.toStdString();
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
}

// A card number beyond ASCII is one card under every spelling of its one
// form, in every card verb that takes a number: the chain cannot issue a
// second card of it nor give another card that number, its look-ups, its
// protection-code check and a master-card binding find it, and the other
// chain keeps its own numbers.
TEST_F(ChainNamesProcess, ACardNumberBeyondAsciiIsOneCardUnderEverySpellingOfItsForm)
{
    const QString number = QString::fromUtf16(u"ÉΩ-0001");
    const QString made = a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), number},
                                    {QStringLiteral("SafeKey"), QStringLiteral("888888")}},
                                   QStringLiteral("500"));
    ASSERT_GT(made.toInt(), 0) << made.toStdString();
    // A second card of chain A, which the loop below tries to give each spelling of the first
    // card's number. Each attempt has to fail, so this card stays the same for all the rounds.
    const QString other = issue(a, 12, QStringLiteral("Z-0001"), QStringLiteral("7"));
    ASSERT_GT(other.toInt(), 0) << other.toStdString();
    // In order: lower case, the accent as a combining mark of its own, full-width hyphen and
    // digits, an invisible space before and a byte order mark after, an ideographic space before
    // and a line separator after, and a soft hyphen between the digits.
    for (const char16_t *spelt : {u"éω-0001", u"E\u0301Ω-0001", u"ÉΩ－０００１", u"\u200BÉΩ-0001\uFEFF", u"\u3000éΩ-0001\u2028",
                                  u"ÉΩ-000\u00AD1"}) {
        const QString spelling = QString::fromUtf16(spelt);
        SCOPED_TRACE(spelling.toStdString());
        // Only the start of the message is compared here, since it goes on with the number. The
        // issue is tried at the head shop and at the branch, as the number is taken for the whole
        // chain.
        EXPECT_TRUE(issue(a, 12, spelling, QStringLiteral("1")).startsWith(QStringLiteral("fault: 卡号已经存在")));
        EXPECT_TRUE(issue(branch, 13, spelling, QStringLiteral("1")).startsWith(QStringLiteral("fault: 卡号已经存在")));
        EXPECT_EQ(numberFree(a, spelling), QStringLiteral("false"));
        const QString found = cardByNumber(a, spelling);
        EXPECT_TRUE(found.contains(QStringLiteral("500"))) << found.toStdString();
        // Exactly one card must match: 0 would mean the spelling was not recognised, and 2 that a
        // second card had come into being in an earlier round.
        EXPECT_EQ(soap(a, QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardTotalRecordsByLookUp"),
                       {{QStringLiteral("lookup"), QStringLiteral("CardNO=") + spelling}}),
                  QStringLiteral("1"));
        const QString checked = soap(a, QStringLiteral("WSMemberCard"), QStringLiteral("CheckMemberCardSafeKey"),
                                     {{QStringLiteral("cardno"), spelling}, {QStringLiteral("safekey"), QStringLiteral("888888")}});
        EXPECT_TRUE(checked.contains(QStringLiteral("Checked")) && checked.contains(QStringLiteral("Value=\"1\""))) << checked.toStdString();
        const QString parent = a.verb(QStringLiteral("card_checkparentcard"), 12,
                                      params({{QStringLiteral("ParentCardID"), QStringLiteral("0")},
                                              {QStringLiteral("ParentCardNo"), spelling}}));
        // The closing quote belongs to the text searched for, so that an id of 1 is not found in a
        // reply that names 12.
        EXPECT_TRUE(parent.contains(QStringLiteral("ParentCardID=\"") + made + QLatin1Char('"'))) << parent.toStdString();
        // The refusal repeats the new number without the white space around it. For the fifth
        // spelling, trimmed drops the ideographic space and the line separator, whereas the
        // zero-width space and the byte order mark of the fourth do not count as white space and
        // stay in the message.
        EXPECT_EQ(soap(a, QStringLiteral("WSMemberCard"), QStringLiteral("ChangeMemberCard"),
                       {{QStringLiteral("id"), other}, {QStringLiteral("newcardno"), spelling}, {QStringLiteral("newcardpsw"), QString()}}),
                  QStringLiteral("fault: 新卡号已经存在: ") + spelling.trimmed());
        // The other chain's numbers are its own.
        EXPECT_EQ(numberFree(b, spelling), QStringLiteral("true"));
        // No card of this number was issued in chain B, so finding 500 in its reply would mean
        // that the folded look-up had reached into chain A.
        EXPECT_FALSE(cardByNumber(b, spelling).contains(QStringLiteral("500")));
    }
    // The number is kept and shown as the shop wrote it, which its own
    // mirror finds it by.
    EXPECT_TRUE(cardByNumber(a, QString::fromUtf16(u"éω-0001")).contains(number));
    const QString wide = QString::fromUtf16(u"ＷＩＤＥ-1");
    ASSERT_GT(issue(a, 12, wide, QStringLiteral("3")).toInt(), 0);
    // The number is found by its narrow, lower-case form, yet the reply has it full width as it
    // was issued. The one form serves only for finding and is not what is shown.
    EXPECT_TRUE(cardByNumber(a, QStringLiteral("wide-1")).contains(wide));
}

// A picture is kept, served and owned under its name's one form: the hex
// digits in either case or full width name one picture, which only its
// chain replaces or deletes.
TEST_F(ChainNamesProcess, APictureIsOnePictureUnderEverySpellingOfItsName)
{
    // The name is percent-encoded because some spellings are not ASCII and could not stand in an
    // address as they are. The whole answer is returned here, as one of the commands is checked by
    // its body.
    const auto command = [&](const Caller &c, int shop, const char *verb, const QString &name, const std::string &body = std::string()) {
        return http(c, "/Command.ashx?ShopID=" + std::to_string(shop) + "&Command=" + verb + "&Image="
                           + QUrl::toPercentEncoding(name).toStdString(), body);
    };
    ASSERT_EQ(command(a, 12, "UploadFile", QStringLiteral("0123456789ABCDEF.jpg"), "picture of A").first, 200);
    for (const char16_t *spelt : {u"0123456789abcdef.jpg", u"0123456789AbCdEf.JPG", u"０１２３４５６７８９ＡＢＣＤＥＦ.jpg",
                                  u"0123456789ABCDEF\u200B.jpg"}) {
        const QString spelling = QString::fromUtf16(spelt);
        SCOPED_TRACE(spelling.toStdString());
        const auto [status, url] = command(a, 12, "GetFileDownloadUrl", spelling);
        EXPECT_EQ(status, 200);
        EXPECT_NE(url.find("IsExists=\"True\""), std::string::npos) << url;
        // Whatever spelling was asked for, the address given back has the one lower-case form.
        EXPECT_NE(url.find("/CommandImages/0123456789abcdef.jpg"), std::string::npos) << url;
        // Both of chain B's attempts are made with every spelling. If ownership were looked up by
        // the name as sent, a new spelling would count as a free name and the upload would
        // succeed.
        EXPECT_EQ(command(b, 34, "UploadFile", spelling, "picture of B").first, 403);
        EXPECT_EQ(command(b, 34, "DeleteFile", spelling).first, 403);
    }
    // The picture is served by the lower-case name and by the name it was uploaded under, and
    // after all of chain B's attempts its bytes are still chain A's.
    for (const char *path : {"/CommandImages/0123456789abcdef.jpg", "/CommandImages/0123456789ABCDEF.jpg"})
        EXPECT_EQ(http(a, path), std::make_pair(200, std::string("picture of A"))) << path;
    EXPECT_EQ(command(branch, 13, "UploadFile", QString::fromUtf16(u"０１２３４５６７８９ａｂｃｄｅｆ.jpg"), "picture of the branch").first, 200);
    EXPECT_EQ(http(a, "/CommandImages/0123456789ABCDEF.jpg").second, "picture of the branch");
    // The deletion uses another spelling than either upload did, and the next check then asks for
    // the picture by the first one.
    EXPECT_EQ(command(a, 12, "DeleteFile", QStringLiteral("0123456789abcdef.jpg")).first, 200);
    EXPECT_EQ(http(a, "/CommandImages/0123456789ABCDEF.jpg").first, 404);
    // No file at all may be left. Had the branch's upload been stored under its own spelling, the
    // deletion would have removed one file and left the other.
    EXPECT_EQ(QDir(m_data + QStringLiteral("/CommandImages")).entryList(QDir::Files), QStringList());
}

// An older file's cards of one chain whose numbers are one form, and its
// pictures whose names are, are held: no verb takes one for the other, and
// the operator is told at the start and by --list. A held card given a new
// number settles both; the other chain's card of that form is its own.
TEST(ChainNamesStore, AnOlderFilesCardsAndPicturesWhoseNamesFoldToOneAreHeldAndTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 34));
        // This table has no column for a key, as an older file's had none. Cards 1 and 2 are one
        // form within chain A, while 3 and 4 are one form but lie in different chains, so only the
        // first two clash. NOCASE folds ASCII alone, so the file itself took é-1 and É-1 for two
        // numbers.
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            for (const QString &sql : {QStringLiteral("CREATE TABLE SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
                                                      " CardNO TEXT NOT NULL COLLATE NOCASE, MemberID INTEGER DEFAULT 0,"
                                                      " CardTypeID INTEGER DEFAULT 0, Password TEXT DEFAULT '', SafeKey TEXT DEFAULT '',"
                                                      " State INTEGER DEFAULT 0, AccountSurplus REAL DEFAULT 0,"
                                                      " FundSurplus REAL DEFAULT 0, TimeSurplus INTEGER DEFAULT 0, Cent REAL DEFAULT 0)"),
                                       QString::fromUtf16(u"INSERT INTO SvrCards (ID, ShopID, CardNO, AccountSurplus) VALUES"
                                                          u" (1, 12, 'é-1', 100), (2, 12, 'É-1', 200), (3, 12, 'ω-2', 300),"
                                                          u" (4, 34, 'Ω-2', 400)")})
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            return 0;
        });
    }
    QDir(data).mkpath(QStringLiteral("CommandImages"));
    // The first two names differ only in the case of one letter, so they are two files only where
    // the file system tells the cases apart. Each file holds its own name, so the bytes served
    // later say which file they came from.
    for (const char *name : {"00000000000000A1.jpg", "00000000000000a1.jpg", "00000000000000B2.jpg"}) {
        QFile f(data + QStringLiteral("/CommandImages/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString said = QString::fromUtf8(server.said());
    // The first line is checked with the card it clashes with, since the operator needs both ids
    // to settle it.
    for (const QString &line : {QString::fromUtf16(u"card é-1 (id 1) of shop 12 is held: its number is one with card É-1 (id 2)"),
                                QString::fromUtf16(u"card É-1 (id 2) of shop 12 is held"),
                                QStringLiteral("picture 00000000000000A1.jpg is held: its name is one with picture 00000000000000a1.jpg")})
        EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.toStdString();
    // Card 3 shares its form only with a card of chain B, so it must not be reported.
    EXPECT_FALSE(said.contains(QString::fromUtf16(u"card ω-2"))) << said.toStdString();
    Caller a{server.baseUrl()}, b{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(b.login(QStringLiteral("chainB"), QStringLiteral("pb")).contains(QStringLiteral("Succeed=\"True\"")));
    const auto byNumber = [](const Caller &c, const QString &n) {
        return c.call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByCardNO"), {SoapArg::text(QStringLiteral("cardno"), n)});
    };
    // Neither amount may show: the server must not pick one of two held cards, not even for the
    // spelling that matches one of them letter by letter.
    for (const char16_t *n : {u"é-1", u"É-1"}) {
        const QString reply = byNumber(a, QString::fromUtf16(n));
        EXPECT_FALSE(reply.contains(QStringLiteral("100")) || reply.contains(QStringLiteral("200"))) << reply.toStdString();
    }
    // A new card of the held form is refused too.
    EXPECT_TRUE(a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), QString::fromUtf16(u"É-1")}},
                          QStringLiteral("1"))
                    .startsWith(QStringLiteral("fault: 卡号已经存在")));
    // Each chain asks with the spelling the other one's card has, and still gets its own card: 300
    // is card 3 of chain A and 400 is card 4 of chain B.
    EXPECT_TRUE(byNumber(a, QString::fromUtf16(u"Ω-2")).contains(QStringLiteral("300")));
    EXPECT_TRUE(byNumber(b, QString::fromUtf16(u"ω-2")).contains(QStringLiteral("400")));
    // The shop gives card 2 a new number: both are found again.
    EXPECT_EQ(a.call(QStringLiteral("WSMemberCard"), QStringLiteral("ChangeMemberCard"),
                     {SoapArg::text(QStringLiteral("id"), QStringLiteral("2")), SoapArg::text(QStringLiteral("newcardno"), QStringLiteral("E-1")),
                      SoapArg::text(QStringLiteral("newcardpsw"), QString())}),
              QStringLiteral("true"));
    // With card 2 renamed, card 1 is the only one of its form and answers to É-1 although it is
    // written é-1. The new number E-1 has no accent and is a form of its own, so it does not clash
    // again.
    EXPECT_TRUE(byNumber(a, QString::fromUtf16(u"É-1")).contains(QStringLiteral("100")));
    EXPECT_TRUE(byNumber(a, QStringLiteral("e-1")).contains(QStringLiteral("200")));
    // The held pictures are served under neither spelling; the other is.
    httplib::Client client("127.0.0.1", QUrl(server.baseUrl()).port());
    // Neither name gives a picture, as serving one of the two files would be a guess.
    for (const char *path : {"/CommandImages/00000000000000a1.jpg", "/CommandImages/00000000000000A1.jpg"}) {
        const auto res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
    const auto kept = client.Get("/CommandImages/00000000000000b2.jpg");
    ASSERT_TRUE(kept);
    // The lower-case address reaches a file whose name is in upper case, which shows that a
    // picture without a clash is found by its form however an older server had stored it.
    EXPECT_EQ(kept->body, "00000000000000B2.jpg");
    SoapTransport::releaseForCurrentThread();
    EXPECT_TRUE(server.stop());
    QProcess list;
    list.setProcessChannelMode(QProcess::MergedChannels);
    // The listing runs on the data after the server has stopped, so it tells what the file and the
    // folder still hold and not what a running server remembers.
    list.start(QStringLiteral(QUELLIX_SERVER), {QStringLiteral("--data"), data, QStringLiteral("--list")});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listed = QString::fromUtf8(list.readAll());
    EXPECT_TRUE(listed.contains(QStringLiteral("picture 00000000000000a1.jpg is held"))) << listed.toStdString();
    // The cards were settled by the new number, so only the pictures are still reported. The blank
    // after "card" keeps the search to the start of a card's line and away from words that merely
    // begin so.
    EXPECT_FALSE(listed.contains(QStringLiteral("card "))) << listed.toStdString();
}

// The walk of every place the server's file compares or keeps a name: each
// column it compares without case (SQLite's NOCASE folds ASCII only) is
// one of those below, and a name of the chain server's own (account, card,
// picture) is found by a key of its one form, which every row keeps as the
// one function makes it (here of names beyond ASCII).
TEST_F(ChainNamesProcess, EveryNameTheFileComparesIsFoundByAKeyOfItsOneForm)
{
    // These three calls put a card, a picture and an account into the tables the walk checks, the
    // card and the account with letters beyond ASCII. A fold that handled ASCII only would leave
    // such names under a wrong key and be found out below.
    ASSERT_GT(a.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), QString::fromUtf16(u"Éω-ſ1")}},
                        QStringLiteral("5"))
                  .toInt(),
              0);
    ASSERT_EQ(http(a, "/Command.ashx?ShopID=12&Command=UploadFile&Image=00000000000000AB.jpg", "picture").first, 200);
    // The password is read from the command's standard input, where it ends with the line.
    ASSERT_EQ(operatorSays({QStringLiteral("--add-account"), QString::fromUtf16(u"Ωmega1")}, "omega-pw-1\n").first, 0);
    // Where each column compared without case stands: a name kept under a
    // key of its one form ("key:<column>"), or what else it is.
    const QHash<QString, QString> places{
        {QStringLiteral("ShopAccounts.vhrUserName"), QStringLiteral("key:vhrNameKey")},
        {QStringLiteral("SvrCards.CardNO"), QStringLiteral("key:CardKey")},
        {QStringLiteral("SvrCommandImages.Name"), QStringLiteral("key:Name")},
        {QStringLiteral("ServerValues.vhrKey"), QStringLiteral("keys made of names as their records keep them")},
        {QStringLiteral("SvrShopAccounts.UserName"), QStringLiteral("an account as ShopAccounts keeps it")},
        {QStringLiteral("SvrGuessCounts.vhrKey"), QStringLiteral("counts kept under the names' one forms")},
        {QStringLiteral("SvrMembers.Code"), QStringLiteral("a member's code, the shop program's")},
        {QStringLiteral("SvrMembers.Name"), QStringLiteral("a member's name, no key")},
        {QStringLiteral("SvrCardTypes.Code"), QStringLiteral("a card type's code, the shop program's")},
        {QStringLiteral("SvrCardTypes.Name"), QStringLiteral("a card type's name, no key")},
        {QStringLiteral("SvrTokens.vhrToken"), QStringLiteral("a hex token the server made")},
        {QStringLiteral("SvrLoginTickets.vhrKey"), QStringLiteral("an account's one form and an address")},
        {QStringLiteral("SvrKnownShopLogins.vhrAccount"), QStringLiteral("an account as ShopAccounts keeps it")},
        {QStringLiteral("SvrToShopNotify.Chain"), QStringLiteral("a chain's head account as ShopAccounts keeps it")},
        {QStringLiteral("SvrUpgradeCandidates.Name"), QStringLiteral("an older file's number or serial, no record")},
        {QStringLiteral("SvrUpgradeCandidates.Chain"), QStringLiteral("a chain's head account as ShopAccounts keeps it")},
        {QStringLiteral("SvrBatchPayDetails.GUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopJobs.uGUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopEmployees.uGUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopEmployees.vhrJobGUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopItemCategories.uGUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopItems.uGUID"), QStringLiteral("a GUID the shop program made")},
        {QStringLiteral("ShopItems.vhrCateGUID"), QStringLiteral("a GUID the shop program made")},
    };
    ServerStore store(m_data);
    const QStringList findings = store.withDatabase([&](const QSqlDatabase &db) {
        QStringList out;
        // This finds a column's name in the text of a CREATE TABLE: a word after "(" or ",", then
        // TEXT and COLLATE NOCASE with no comma or parenthesis between. From ", CardNO TEXT NOT
        // NULL COLLATE NOCASE" it takes CardNO, and it passes over ", Password TEXT DEFAULT ''".
        static const QRegularExpression nocase(QStringLiteral("[(,]\\s*(\\w+)\\s+TEXT[^,()]*COLLATE NOCASE"),
                                               QRegularExpression::CaseInsensitiveOption);
        QSqlQuery tables(db);
        // SQLite keeps the text of each table's definition here, so the walk sees the columns the
        // running server really made and not a list kept by hand.
        tables.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND sql IS NOT NULL"));
        QStringList seen;
        while (tables.next()) {
            auto it = nocase.globalMatch(tables.value(1).toString());
            while (it.hasNext()) {
                const QString place = tables.value(0).toString() + QLatin1Char('.') + it.next().captured(1);
                seen << place;
                // A column added later with COLLATE NOCASE fails the test until someone enters it
                // in the table above and says there why comparing it so is enough.
                if (!places.contains(place))
                    out << place + QStringLiteral(": compared without case, and no place says why that is one name");
            }
        }
        // The second pass takes only the entries marked "key:". The others are explanations, and a
        // table among them that is not in the file is no finding.
        for (auto p = places.cbegin(); p != places.cend(); ++p) {
            if (!p.value().startsWith(QStringLiteral("key:")))
                continue;
            // "SvrCards.CardNO" with "key:CardKey" gives the table SvrCards, the column CardNO and
            // the key CardKey. The 4 skips the "key:".
            const QString table = p.key().section(QLatin1Char('.'), 0, 0), column = p.key().section(QLatin1Char('.'), 1);
            const QString key = p.value().mid(4);
            // Where the key is the column itself, as with a picture's Name, the row already holds
            // the one form, so that column need not be one compared without case.
            if (!seen.contains(p.key()) && key != column)
                out << p.key() + QStringLiteral(": not in the file");
            QSqlQuery index(db);
            // This counts the places the key has in the table's indexes. Without one, a look-up by
            // the key would have to read the whole table.
            index.exec(QStringLiteral("SELECT count(*) FROM pragma_index_list('%1') l JOIN pragma_index_info(l.name) i"
                                      " WHERE i.name='%2'")
                           .arg(table, key));
            if (!index.next() || index.value(0).toInt() == 0)
                out << p.key() + QStringLiteral(": its key %1 has no index").arg(key);
            QSqlQuery rows(db);
            rows.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(column, key, table));
            int count = 0;
            while (rows.next()) {
                ++count;
                // The key in the file is compared with what the one function makes of the name
                // now, row by row, so a writer that folds differently is found by what it left
                // behind.
                if (rows.value(1).toString() != ServerNames::canonical(rows.value(0).toString()))
                    out << p.key() + QStringLiteral(": %1 is kept under %2, not its one form").arg(rows.value(0).toString(),
                                                                                                  rows.value(1).toString());
            }
            // A table without rows would pass the comparison without having shown anything, so it
            // counts as a finding too.
            if (count == 0)
                out << p.key() + QStringLiteral(": the walk kept no row");
        }
        return out;
    });
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// A store whose card keys an older server made by its simple fold ("ß"
// kept, so "STRASSE-1" and "straße-1" were two keys; no binary of it is
// kept, so the keys are written here as it made them): at the first start
// every key is made again by today's form, and a chain's two cards now one
// number are held and told, as an older file's are.
TEST(ChainNamesStore, AnOlderFormsCardKeysAreMadeAgainAndCardsNowOneAreHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("server"));
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        store.withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            // The keys are put in as a simple lower-casing makes them, which leaves "strasse-1"
            // and "straße-1" apart. The last statement removes the values under Store.NameForm, so
            // that nothing in the file says its keys are already of today's form.
            for (const QString &sql : {QStringLiteral("CREATE TABLE SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
                                                      " CardNO TEXT NOT NULL COLLATE NOCASE, MemberID INTEGER DEFAULT 0,"
                                                      " CardTypeID INTEGER DEFAULT 0, Password TEXT DEFAULT '', SafeKey TEXT DEFAULT '',"
                                                      " State INTEGER DEFAULT 0, AccountSurplus REAL DEFAULT 0,"
                                                      " FundSurplus REAL DEFAULT 0, TimeSurplus INTEGER DEFAULT 0, Cent REAL DEFAULT 0,"
                                                      " CardKey TEXT, CardHeld INTEGER NOT NULL DEFAULT 0)"),
                                       QString::fromUtf16(u"INSERT INTO SvrCards (ID, ShopID, CardNO, CardKey, AccountSurplus) VALUES"
                                                          u" (1, 12, 'STRASSE-1', 'strasse-1', 100), (2, 12, 'straße-1', 'straße-1', 200),"
                                                          u" (3, 12, 'SALON-7', 'salon-7', 300)"),
                                       QStringLiteral("DELETE FROM ServerValues WHERE vhrKey LIKE 'Store.NameForm.%'")})
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            return 0;
        });
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString said = QString::fromUtf8(server.said());
    // Today's form turns "ß" into "ss", so both cards now have the key "strasse-1". Each card is
    // reported with the other as its partner.
    for (const QString &line : {QString::fromUtf16(u"card STRASSE-1 (id 1) of shop 12 is held: its number is one with card straße-1 (id 2)"),
                                QString::fromUtf16(u"card straße-1 (id 2) of shop 12 is held: its number is one with card STRASSE-1 (id 1)")})
        EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("card SALON-7"))) << said.toStdString();
    Caller a{server.baseUrl()};
    ASSERT_TRUE(a.login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    // The third card's key is the same in both forms, so it is neither held nor reported and is
    // still found in another case.
    EXPECT_TRUE(a.call(QStringLiteral("WSMemberCard"), QStringLiteral("GetMemberCardByCardNO"),
                       {SoapArg::text(QStringLiteral("cardno"), QStringLiteral("salon-7"))})
                    .contains(QStringLiteral("300")));
    EXPECT_TRUE(server.stop());
}

namespace {

// The source text of the server's files, each by its name.
QHash<QString, QString> serverSources()
{
    QHash<QString, QString> sources;
    const QDir dir(QStringLiteral(QUELLIX_SOURCE_ROOT "/server"));
    // Only the files directly in the server folder are read, not those of folders below it. A file
    // that cannot be opened is left out, and if none could be read the test stops at its check for
    // an empty result.
    for (const QString &name : dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            sources.insert(name, QString::fromUtf8(file.readAll()));
    }
    return sources;
}

// Where each call `call(` of the text begins and its closing parenthesis
// ends, quoted text skipped.
QList<QPair<qsizetype, qsizetype>> callSpans(const QString &text, const QString &call)
{
    QList<QPair<qsizetype, qsizetype>> spans;
    // The search goes on one character after the last hit and not after its closing parenthesis,
    // so a call inside another call gets a span of its own.
    for (qsizetype at = text.indexOf(call); at >= 0; at = text.indexOf(call, at + 1)) {
        int depth = 0;
        bool quoted = false;
        // The count starts at the last character of the search text, which must be the opening
        // parenthesis, so the first step brings the depth to 1. In f(g(x), ")") the depth goes to
        // 2 and back to 1, the quoted parenthesis is skipped, and the last one closes the span.
        for (qsizetype i = at + call.size() - 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (quoted) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the quoted text.
                if (c == QLatin1Char('\\'))
                    ++i;
                else if (c == QLatin1Char('"'))
                    quoted = false;
                continue;
            }
            if (c == QLatin1Char('"'))
                quoted = true;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0) {
                spans << qMakePair(at, i);
                break;
            }
        }
    }
    return spans;
}

} // namespace

// Every statement of the server that writes a card's number writes its key
// beside it, and that key is made by the one function before the store's
// lock is taken (never inside a withDatabase, never by a trigger in the
// file, which would make it under the lock); the walk lists the writers
// from the sources themselves, so a writer added later is held to it.
TEST(ChainNamesStore, EveryWriterOfACardNumberWritesItsKeyMadeBeforeTheLock)
{
    const QHash<QString, QString> sources = serverSources();
    ASSERT_FALSE(sources.isEmpty());
    // A statement: from its verb to the end of the C++ statement it is in.
    static const QRegularExpression writes(QStringLiteral("INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+(?:main\\.)?SvrCards\\b"
                                                          "|UPDATE\\s+SvrCards\\s+SET\\b|\"CardNO\\s*=\\s*\\?"));
    // A writer is either found by its verb or by a piece of text that starts with the assignment
    // to CardNO, as an update's list of columns may be put together from parts.
    QStringList writers, findings;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        const QString &text = source.value();
        bool writesHere = false;
        for (auto it = writes.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The statement runs to the next semicolon, so SQL that is split over several C++
            // literals is still seen as a whole.
            const QString statement = text.mid(m.capturedStart(), text.indexOf(QLatin1Char(';'), m.capturedStart()) - m.capturedStart());
            // The columns it writes: an insert's list, an update's SET.
            const QString columns = statement.section(QRegularExpression(QStringLiteral("\\bVALUES\\b|\\bSELECT\\b|\\bWHERE\\b")), 0, 0);
            // A copy with SELECT * names no columns, so neither CardNO nor CardKey could be found
            // in it. It still counts as a writer but is not asked for the key.
            const bool copiesRows = statement.contains(QRegularExpression(QStringLiteral("INTO\\s+main\\.SvrCards\\s+SELECT\\s+\\*")));
            // A statement that only changes other columns, such as a card's amounts, is no writer
            // of numbers and needs no key.
            if (!columns.contains(QStringLiteral("CardNO")) && !copiesRows)
                continue;
            const QString where = source.key() + QStringLiteral(":%1").arg(text.left(m.capturedStart()).count(QLatin1Char('\n')) + 1);
            writers << where;
            writesHere = true;
            // A copy of whole rows keeps each row's key with its number.
            if (!copiesRows && !columns.contains(QStringLiteral("CardKey")))
                findings << where + QStringLiteral(": writes a card number without its key");
        }
        // The key's one function.
        if (writesHere && !text.contains(QStringLiteral("CardNumbers::key(")) && !text.contains(QStringLiteral("SELECT *")))
            findings << source.key() + QStringLiteral(": writes card numbers with no key made by CardNumbers::key");
        // No number's form made under the lock, in a writer or a reader.
        for (const QString &lock : {QStringLiteral("withDatabase("), QStringLiteral("ensureOnce("), QStringLiteral("L::run("),
                                    QStringLiteral("CardLedger::run(")})
            for (const auto &[from, to] : callSpans(text, lock))
                for (const QString &form : {QStringLiteral("CardNumbers::key("), QStringLiteral("ServerNames::canonical(")})
                    if (const qsizetype at = text.indexOf(form, from); at >= 0 && at < to)
                        findings << source.key() + QStringLiteral(":%1: %2 under the store's lock")
                                                       .arg(text.left(at).count(QLatin1Char('\n')) + 1)
                                                       .arg(form.chopped(1));
    }
    // The issue, the shop's edit and the new number of a card, and the copy
    // of an older store's cards into today's table.
    EXPECT_GE(writers.size(), 4) << writers.join(QLatin1Char('\n')).toStdString();
    // All findings are gathered first and shown together, so one run names every place that breaks
    // the rule.
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();

    // A store the older server keyed by triggers: its triggers go, and a
    // card it kept without a key is keyed by the one function.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServerStore store(dir.filePath(QStringLiteral("server")));
    const QStringList left = store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE SvrCards (ID INTEGER PRIMARY KEY AUTOINCREMENT, ShopID INTEGER,"
                             " CardNO TEXT NOT NULL COLLATE NOCASE, MemberID INTEGER DEFAULT 0, CardTypeID INTEGER DEFAULT 0,"
                             " Password TEXT DEFAULT '', SafeKey TEXT DEFAULT '', State INTEGER DEFAULT 0,"
                             " AccountSurplus REAL DEFAULT 0, FundSurplus REAL DEFAULT 0, TimeSurplus INTEGER DEFAULT 0,"
                             " Cent REAL DEFAULT 0, CardKey TEXT, CardHeld INTEGER NOT NULL DEFAULT 0)"),
              QStringLiteral("CREATE TRIGGER SvrCardsKeyedOnInsert AFTER INSERT ON SvrCards WHEN NEW.CardKey IS NOT"
                             " quellix_name_key(NEW.CardNO) BEGIN UPDATE SvrCards SET CardKey=quellix_name_key(NEW.CardNO)"
                             " WHERE ID=NEW.ID; END"),
              QStringLiteral("CREATE TRIGGER SvrCardsKeyedOnNumber AFTER UPDATE OF CardNO ON SvrCards WHEN NEW.CardKey IS NOT"
                             " quellix_name_key(NEW.CardNO) BEGIN UPDATE SvrCards SET CardKey=quellix_name_key(NEW.CardNO)"
                             " WHERE ID=NEW.ID; END"),
              QString::fromUtf16(u"INSERT INTO SvrCards (ID, ShopID, CardNO, CardKey) VALUES (1, 12, 'ＡＢ-1', NULL)")})
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // The tables are brought up to date after the triggers and the first card are in place, as
        // they would be for an older store. The insert that follows then shows what the file does
        // by itself afterwards.
        MemberServiceData::ensureTables(db);
        // Written now without its key, a card keeps none: nothing in the
        // file makes one.
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO SvrCards (ID, ShopID, CardNO) VALUES (2, 12, 'CD-2')")));
        QStringList out;
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND sql LIKE '%quellix_name_key%'"));
        while (q.next())
            out << QStringLiteral("trigger ") + q.value(0).toString();
        // A missing key is NULL in the file, which would print as nothing. It is turned into
        // "(none)" so that a missing key and an empty one look different in the comparison.
        q.exec(QStringLiteral("SELECT ID, CardNO, ifnull(CardKey, '(none)') FROM SvrCards ORDER BY ID"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        return out;
    });
    // The whole list is compared, so a trigger still in the file would add a line and fail the
    // test. Card 1 has the narrow, lower-case key ab-1, and card 2, inserted afterwards without
    // one, has none.
    EXPECT_EQ(left, QStringList({QString::fromUtf16(u"1 ＡＢ-1 ab-1"), QStringLiteral("2 CD-2 (none)")}));
}

// A store whose serial keys an older server made (invisible letters kept,
// a '.' taken as part of a serial; no binary of it is kept, so its keys are
// written here as it made them): at the first start every serial key is
// made again by today's form, spellings now one keep only what they agree
// on, a serial that is none today goes with what it kept, and the shops'
// records of their last log-in go; the operator is told what was lost.
TEST(ChainNamesStore, AnOlderServersSerialKeysAreMadeAgainAndNoOldClaimIsTrusted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("server"));
    // A character that shows as a blank but counts as a letter, so trimming does not remove it.
    // With it at the end, a serial looks the same to the eye but makes a different key.
    const QString filler = QString::fromUtf16(u"\u3164");
    {
        ServerStore store(data);
        ASSERT_TRUE(addShop(store, QStringLiteral("chainA"), QStringLiteral("pa"), 12));
        ASSERT_TRUE(addShop(store, QStringLiteral("chainB"), QStringLiteral("pb"), 13));
        // The entries cover each outcome. SALON1 and P1 stand in two spellings that disagree,
        // SALON2 and P2 only in the spelling with the filler, SALON3.OWNER and P3.X have a dot and
        // so are no serials today, and the Owner entry is a record of a shop's last log-in.
        const QList<QPair<QString, QString>> old{
            {QStringLiteral("Serial.SALON1.Chain"), QStringLiteral("chainA")},
            {QStringLiteral("Serial.SALON1") + filler + QStringLiteral(".Chain"), QStringLiteral("chainB")},
            {QStringLiteral("Serial.SALON2") + filler + QStringLiteral(".Chain"), QStringLiteral("chainA")},
            {QStringLiteral("Serial.SALON3.OWNER.Chain"), QStringLiteral("chainB")},
            {QStringLiteral("Serial.SALON2.Owner.chainA"), QStringLiteral("127.0.0.1|a1b2")},
            {QStringLiteral("ClientAccess.Protect.P1.Password"), QStringLiteral("pw-y")},
            {QStringLiteral("ClientAccess.Protect.P1") + filler + QStringLiteral(".Password"), QStringLiteral("pw-x")},
            {QStringLiteral("ClientAccess.Protect.P2") + filler + QStringLiteral(".Password"), QStringLiteral("pw-2")},
            {QStringLiteral("ClientAccess.Protect.P3.X.Phone"), QStringLiteral("13800000003")}};
        for (const auto &[key, value] : old)
            store.setValue(key, value);
    }
    ServerProgram server(QStringLiteral(QUELLIX_SERVER), data);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString said = QString::fromUtf8(server.said());
    // The message has to name both old keys and the one they became, so that the operator can tell
    // which serial must be assigned anew.
    for (const QString &line : {QStringLiteral("Serial.SALON1.Chain, Serial.SALON1") + filler
                                    + QStringLiteral(".Chain apart, which are one serial's Serial.SALON1.Chain now"),
                                QStringLiteral("ClientAccess.Protect.P1.Password, ClientAccess.Protect.P1") + filler
                                    + QStringLiteral(".Password apart, which are one serial's ClientAccess.Protect.P1.Password now")})
        EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.toStdString();
    // The server is stopped before the file is read, so what is found is what the first start left
    // behind for good.
    EXPECT_TRUE(server.stop());
    ServerStore store(data);
    const QStringList kept = store.withDatabase([](const QSqlDatabase &db) {
        QStringList out;
        QSqlQuery q(db);
        // Both families of keys are read, in the order of the keys, so the comparison below also
        // catches an entry that should have gone.
        q.exec(QStringLiteral("SELECT vhrKey || '=' || vhrValue FROM ServerValues WHERE vhrKey LIKE 'Serial.%'"
                              " OR vhrKey LIKE 'ClientAccess.Protect.%' ORDER BY vhrKey"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    });
    // Of the nine entries two are left. SALON2 and P2 had one spelling each and move to the key
    // without the filler with their value kept. The pairs that disagreed lose both values, as
    // neither claim can be preferred, and the keys with a dot and the log-in record are gone.
    EXPECT_EQ(kept, QStringList({QStringLiteral("ClientAccess.Protect.P2.Password=pw-2"), QStringLiteral("Serial.SALON2.Chain=chainA")}));
}
