// Every door of the chain server bounds what it is given before it works:
// each operation and generic verb of the server's own tables, each plain
// HTTP path and each operator command is walked with inputs at and past its
// bounds (elements, arguments, name lengths, letters that expand tenfold
// when normalised) while another chain reads, and the server's memory, the
// waits for its store's lock and what is left on its disk stay bounded.
#include "server/ClientAccessStore.h"
#include "server/CommonVerbRegistry.h"
#include "server/DoorBounds.h"
#include "server/GuardedHttpServer.h"
#include "server/GuessLimiter.h"
#include "server/HttpRouteRegistry.h"
#include "server/OperatorCommands.h"
#include "server/ServerEnvelope.h"
#include "server/ServerNames.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"
#include "ProcessMeasures.h"
#include "core/tools/InputLimits.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

using namespace quellix;
using quellix::test::connectTo;
using quellix::test::heldKb;

namespace bounded_doors_test {
namespace {

qint64 folderBytes(const QString &path)
{
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// Another chain at work: reads through the store's lock one after another
// and keeps the longest it waited for it.
class OtherChain
{
public:
    explicit OtherChain(ServerStore &store)
        : m_thread([this, &store] {
              while (!m_stop) {
                  QElapsedTimer clock;
                  clock.start();
                  store.withDatabase([](const QSqlDatabase &db) {
                      QSqlQuery q(db);
                      return q.exec(QStringLiteral("SELECT count(*) FROM ServerValues")) && q.next();
                  });
                  m_longest = std::max<qint64>(m_longest, clock.elapsed());
                  ++m_reads;
                  std::this_thread::yield();
              }
          })
    {
    }
    ~OtherChain() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 longestWaitMSec() const { return m_longest; }
    int reads() const { return m_reads; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longest{0};
    std::atomic<int> m_reads{0};
    std::thread m_thread;
};

// No wait for the store's lock may come near what one stranger's
// normalising once took (seconds to minutes); this leaves a busy CI machine
// room.
constexpr qint64 kLongestLockWaitMSec = 3000;

QByteArray envelope(const QString &operation, const QByteArray &arguments)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><"
           + operation.toUtf8() + " xmlns=\"http://tempuri.org/\">" + arguments + "</" + operation.toUtf8()
           + "></soap:Body></soap:Envelope>";
}

QByteArray argument(const QString &name, const QString &value)
{
    return "<" + name.toUtf8() + ">" + value.toHtmlEscaped().toUtf8() + "</" + name.toUtf8() + ">";
}

struct Door
{
    QString service;
    QString operation;
    QString verb; // a generic verb's name, '' otherwise
};

// Every door the server's own tables list.
QList<Door> doors()
{
    QList<Door> out;
    for (const auto &[service, operation] : SoapOperationRegistry::instance().all())
        out.append({service, operation, QString()});
    for (const QString &verb : CommonVerbRegistry::instance().verbs())
        out.append({QStringLiteral("WSBasic"), QStringLiteral("CommonRemoteCall"), verb});
    return out;
}

// The name arguments every door may read, all of them in one call.
QByteArray nameArguments(const QString &value, const QString &verb)
{
    static const QStringList names{QStringLiteral("user"), QStringLiteral("sUserName"), QStringLiteral("sSerialNumber"),
                                   QStringLiteral("cardno"), QStringLiteral("newcardno"), QStringLiteral("sLoginCookie"),
                                   QStringLiteral("sBillGUID"), QStringLiteral("sBookingKey"), QStringLiteral("sBillCode"),
                                   QStringLiteral("nShopID"), QStringLiteral("shopid"), QStringLiteral("sTableName"),
                                   QStringLiteral("password"), QStringLiteral("safekey"), QStringLiteral("newcardpsw"),
                                   QStringLiteral("sProtectPassword"), QStringLiteral("sOldPassword"),
                                   QStringLiteral("sNewPassword"), QStringLiteral("sMobilePhone"), QStringLiteral("sEmail")};
    QByteArray out = verb.isEmpty() ? QByteArray() : argument(QStringLiteral("sCallName"), verb);
    for (const QString &name : names) {
        EXPECT_TRUE(ServerEnvelope::namesArgument(name)) << name.toStdString();
        out += argument(name, value);
    }
    // The generic call's parameters name serials, cards and files too.
    QString params;
    for (const char *name : {"SerialNumber", "CardNO", "SourFile", "OperateToken", "ProtectPassword", "UploadID", "ShopID"})
        Tvx_StrTools::SetParamValue(params, QLatin1String(name), value);
    out += argument(QStringLiteral("sArgs"), params) + argument(QStringLiteral("sParams"), params)
         + argument(QStringLiteral("sContext"), QStringLiteral("UKeySerialNumber=") + value);
    return out;
}

class BoundedDoors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInServer::Options o;
        o.dataDir = m_dir.path();
        m_server = std::make_unique<StandInServer>(o);
        ASSERT_TRUE(m_server->start());
    }
    httplib::Result post(const Door &door, const QByteArray &arguments)
    {
        httplib::Client client("127.0.0.1", m_server->port());
        client.set_read_timeout(60, 0);
        const QString operation = door.verb.isEmpty() ? door.operation : QStringLiteral("CommonRemoteCall");
        return client.Post(("/" + door.service + ".asmx").toStdString(),
                           {{"SOAPAction", ("\"http://tempuri.org/" + operation + "\"").toStdString()}},
                           envelope(operation, arguments).toStdString(), "text/xml; charset=utf-8");
    }
    QTemporaryDir m_dir;
    std::unique_ptr<StandInServer> m_server;
};

} // namespace
} // namespace bounded_doors_test

using bounded_doors_test::BoundedDoors;
using bounded_doors_test::Door;

// The census: every door of the server's tables is walked, so a door added
// later is walked too and fails here unless the bounds hold for it.
TEST_F(BoundedDoors, EveryDoorRefusesWhatIsPastItsBoundsBeforeItWorksAndNoneHoldsTheLockMemoryOrDisk)
{
    using namespace bounded_doors_test;
    const QList<Door> all = doors();
    ASSERT_GT(all.size(), 100);
    // Every generic verb is one the generic call carries.
    EXPECT_TRUE(SoapOperationRegistry::instance().find(QStringLiteral("WSBasic"), QStringLiteral("CommonRemoteCall")));

    QByteArray manyElements = "<strParm>";
    for (int i = 0; i < ServerEnvelope::MaxElements; ++i)
        manyElements += "<a/>";
    manyElements += "</strParm>";
    QByteArray manyArguments;
    for (int i = 0; i <= ServerEnvelope::MaxArguments; ++i)
        manyArguments += "<x" + QByteArray::number(i) + "/>";
    const QString pastName(ServerNames::MaxNameChars + 1, QLatin1Char('n'));
    // 128 letters that NFKC writes as 18 each.
    const QString atName(ServerNames::MaxNameChars, QChar(0xFDFA));

    const long heldBefore = heldKb();
    const qint64 diskBefore = folderBytes(m_dir.path());
    OtherChain other(m_server->store());
    for (const Door &door : all) {
        const std::string which = (door.service + QLatin1Char('/') + door.operation + QLatin1Char('/') + door.verb).toStdString();
        const QByteArray verb = door.verb.isEmpty() ? QByteArray() : argument(QStringLiteral("sCallName"), door.verb);
        for (const auto &[past, why] : {std::pair{verb + manyElements, "elements"}, std::pair{verb + manyArguments, "arguments"},
                                        std::pair{nameArguments(pastName, door.verb), "longer than"}}) {
            const auto res = post(door, past);
            ASSERT_TRUE(res) << which;
            EXPECT_EQ(res->status, 400) << which << " " << why;
            EXPECT_NE(res->body.find(why), std::string::npos) << which << ": " << res->body;
        }
        // At the bounds the door works as it would, and nothing waits.
        const auto res = post(door, nameArguments(atName, door.verb));
        ASSERT_TRUE(res) << which;
        EXPECT_NE(res->status, 400) << which << ": " << res->body;
    }
    // Each plain HTTP path of the server's table, its names at and past
    // their bounds: refused or answered, never served with a name unbounded.
    const std::string at = QUrl::toPercentEncoding(atName).toStdString();
    const std::string past = QUrl::toPercentEncoding(QString(1000, QChar(0xFDFA))).toStdString();
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> asks{
        {"/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\\.ashx",
         {{"/Command.ashx?Command=UploadFile&ShopID=" + at + "&Image=" + at + "&Key=" + at, "x"},
          {"/Command.ashx?Command=GetFileDownloadUrl&ShopID=" + past + "&Image=" + past + "&Key=" + past, ""}}},
        {"/[Uu][Pp][Ll][Oo][Aa][Dd]\\.ashx",
         {{"/UpLoad.ashx", "<Shop ID=\"" + atName.toStdString() + "\"/>"}, {"/UpLoad.ashx?ShopID=" + past, "<Shop/>"}}},
        {"/CommandImages/([0-9A-Fa-f]{16}\\.jpg)", {{"/CommandImages/" + at + ".jpg", ""}}},
        {"/Quellix/.+", {{"/Quellix/" + past, ""}}},
        {"/Halvorine/asp/OnlineStartInfo_Quellix\\.aspx", {{"/Halvorine/asp/OnlineStartInfo_Quellix.aspx?SerialNumber=" + past, ""}}},
        {"/WeixinSample/WeiX/ShopInf\\.aspx", {{"/WeixinSample/WeiX/ShopInf.aspx?ShopID=" + past, ""}}},
        {"/AjaxBin/Brige\\.ashx", {{"/AjaxBin/Brige.ashx?ShopID=" + past, ""}}},
        {"/LorvantSC/StartPage\\.aspx", {{"/LorvantSC/StartPage.aspx?ShopID=" + past, ""}}},
        {"/CloudStorage/([0-9A-Fa-f]{32})", {{"/CloudStorage/" + std::string(32, 'a'), std::string(64 * 1024, 'x')}}},
        {"/VerUpgrade/.+", {{"/VerUpgrade/" + past, ""}}},
    };
    for (const auto &[method, pattern] : HttpRouteRegistry::instance().routes()) {
        const auto found = asks.find(pattern);
        ASSERT_NE(found, asks.end()) << "a path the walk does not know: " << method << " " << pattern;
        for (const auto &[path, body] : found->second) {
            httplib::Client client("127.0.0.1", m_server->port());
            const auto res = method == "GET"   ? client.Get(path)
                             : method == "PUT" ? client.Put(path, body, "application/octet-stream")
                                               : client.Post(path, body, "text/xml");
            ASSERT_TRUE(res) << method << " " << pattern;
            EXPECT_LT(res->status, 500) << method << " " << pattern << ": " << res->body;
        }
    }
    other.stop();
    EXPECT_GT(other.reads(), 0);
    EXPECT_LT(other.longestWaitMSec(), kLongestLockWaitMSec);
    EXPECT_LT(heldKb() - heldBefore, 96 * 1024) << "before " << heldBefore << " KB";
    // A few rows for each door at most: no door keeps what it was given whole.
    EXPECT_LT(folderBytes(m_dir.path()) - diskBefore, qint64(all.size()) * 16 * 1024);
}

// The census of what each door takes: every operation and generic verb of
// the server's own tables declares its bounds, so a door added later without
// them fails here (and is refused by the server).
TEST_F(BoundedDoors, EveryDoorOfTheServersTablesDeclaresWhatItTakes)
{
    using namespace bounded_doors_test;
    const QList<Door> all = doors();
    ASSERT_GT(all.size(), 100);
    for (const Door &door : all) {
        const QString service = door.verb.isEmpty() ? door.service : QString();
        const QString operation = door.verb.isEmpty() ? door.operation : door.verb;
        DoorBounds::Takes takes(0, 0);
        ASSERT_TRUE(DoorBounds::find(service, operation, &takes))
            << (service + QLatin1Char('/') + operation).toStdString() << " declares no bounds of what it takes";
        EXPECT_GT(takes.arguments, 0) << operation.toStdString();
        EXPECT_LE(takes.arguments, ServerEnvelope::MaxArguments) << operation.toStdString();
        EXPECT_GE(takes.textChars, ServerNames::MaxNameChars) << operation.toStdString();
        EXPECT_LE(takes.textChars, InputLimits::MaxRequestBodyBytes) << operation.toStdString();
    }
    // A verb the tables do not know declares nothing and is held to nothing
    // of its own: it runs nothing.
    EXPECT_FALSE(DoorBounds::declared(QString(), QStringLiteral("no_such_verb")));
    EXPECT_TRUE(DoorBounds::verbProblem(QStringLiteral("no_such_verb"), QString(100000, QLatin1Char('x'))).isEmpty());
}

// Each door walked at and past its own declared bounds: as many arguments
// (a verb: parameters) as it takes and one more, its longest text and one
// letter more, each of its names at 128 letters and at 129. At the bound the
// door works as it would; past it the call is refused as it is read (an
// operation) or before the verb runs, while another chain reads and the
// server's memory stays bounded.
TEST_F(BoundedDoors, EveryDoorIsWalkedAtAndPastItsOwnDeclaredBounds)
{
    using namespace bounded_doors_test;
    const QList<Door> all = doors();
    const std::string refusal = DoorBounds::refusalText().toStdString();
    // The envelope's own elements and one argument's tags, with room.
    constexpr qsizetype kEnvelopeRoom = 4096;
    const long heldBefore = heldKb();
    OtherChain other(m_server->store());
    int walked = 0;
    for (const Door &door : all) {
        const bool isVerb = !door.verb.isEmpty();
        const QString operation = isVerb ? door.verb : door.operation;
        DoorBounds::Takes takes(0, 0);
        ASSERT_TRUE(DoorBounds::find(isVerb ? QString() : door.service, operation, &takes)) << operation.toStdString();
        const std::string which = (door.service + QLatin1Char('/') + operation).toStdString();
        const auto longText = [](qsizetype chars) { return QString(chars, QLatin1Char('x')); };
        // (what is sent, whether it is past the bound, what the walk names it)
        QList<std::tuple<QByteArray, bool, std::string>> asks;
        if (isVerb) {
            const auto verbCall = [&](const QString &params) {
                return argument(QStringLiteral("sCallName"), door.verb) + argument(QStringLiteral("sArgs"), params);
            };
            for (const int count : {takes.arguments, takes.arguments + 1}) {
                QString params;
                for (int i = 0; i < count; ++i)
                    params += QStringLiteral("p%1=1;").arg(i);
                asks.append({verbCall(params), count > takes.arguments, "parameters"});
            }
            if (takes.textChars <= DoorBounds::ShortChars)
                for (const qsizetype chars : {takes.textChars, takes.textChars + 1})
                    asks.append({verbCall(QStringLiteral("Note=") + longText(chars)), chars > takes.textChars, "text"});
            else // a megabyte a call: read as the server reads it, in the test's own process
                for (const qsizetype chars : {takes.textChars, takes.textChars + 1})
                    EXPECT_EQ(!DoorBounds::verbProblem(door.verb, QStringLiteral("Note=") + longText(chars)).isEmpty(),
                              chars > takes.textChars)
                        << which << " text of " << chars;
            for (const QString &name : std::as_const(takes.names))
                for (const qsizetype chars : {ServerNames::MaxNameChars, ServerNames::MaxNameChars + 1})
                    asks.append({verbCall(name + QLatin1Char('=') + QString(chars, QLatin1Char('n'))),
                                 chars > ServerNames::MaxNameChars, name.toStdString()});
        } else {
            for (const int count : {takes.arguments, takes.arguments + 1}) {
                QByteArray arguments;
                for (int i = 0; i < count; ++i)
                    arguments += "<a" + QByteArray::number(i) + ">1</a" + QByteArray::number(i) + ">";
                asks.append({arguments, count > takes.arguments, "arguments"});
            }
            if (takes.textChars <= DoorBounds::ShortChars)
                for (const qsizetype chars : {takes.textChars, takes.textChars + 1})
                    asks.append({argument(QStringLiteral("zText"), longText(chars)), chars > takes.textChars, "text"});
            else if (takes.textChars + kEnvelopeRoom < InputLimits::MaxRequestBodyBytes)
                for (const qsizetype chars : {takes.textChars, takes.textChars + 1}) {
                    QString why;
                    const bool read = ServerEnvelope::parse(envelope(door.operation, argument(QStringLiteral("zText"), longText(chars))),
                                                            &why, door.service)
                                          .has_value();
                    EXPECT_EQ(read, chars <= takes.textChars) << which << " text of " << chars << ": " << why.toStdString();
                }
            for (const QString &name : std::as_const(takes.names))
                for (const qsizetype chars : {ServerNames::MaxNameChars, ServerNames::MaxNameChars + 1})
                    asks.append({argument(name, QString(chars, QLatin1Char('n'))), chars > ServerNames::MaxNameChars,
                                 name.toStdString()});
        }
        for (const auto &[arguments, past, what] : asks) {
            const auto res = post(door, arguments);
            ASSERT_TRUE(res) << which << " " << what;
            const bool refused = isVerb ? res->status == 500 && res->body.find(refusal) != std::string::npos : res->status == 400;
            EXPECT_EQ(refused, past) << which << " " << what << (past ? " past" : " at") << " its bound: " << res->status << " "
                                     << res->body.substr(0, 300);
            if (!isVerb && past)
                EXPECT_NE(res->body.find(what == "arguments" ? "arguments" : "longer than"), std::string::npos)
                    << which << ": " << res->body;
        }
        ++walked;
    }
    other.stop();
    EXPECT_EQ(walked, all.size());
    EXPECT_GT(other.reads(), 0);
    EXPECT_LT(other.longestWaitMSec(), kLongestLockWaitMSec);
    EXPECT_LT(heldKb() - heldBefore, 96 * 1024) << "before " << heldBefore << " KB";
}

// The memory bound the documentation states (under 600 MB above the server
// at rest, whatever strangers send) measured, not worked out: many
// connections at once, each sending a request of each kind at its door's
// declared bounds (the largest text it takes, as many arguments as it
// takes, its names at their longest), while each answer reads what the
// server's process holds and the most of it is kept.
TEST_F(BoundedDoors, ManyStrangersAtEveryKindOfBoundStayUnderTheStatedMemory)
{
    using namespace bounded_doors_test;
    constexpr long kStatedBoundKb = 600 * 1024;
    constexpr int kConnections = 16;
    constexpr qsizetype kEnvelopeRoom = 4096;
    // One door of each kind of declared bound, at that bound.
    std::map<qsizetype, std::pair<Door, DoorBounds::Takes>> kinds;
    for (const Door &door : doors()) {
        if (!door.verb.isEmpty())
            continue;
        DoorBounds::Takes takes(0, 0);
        ASSERT_TRUE(DoorBounds::find(door.service, door.operation, &takes));
        kinds.emplace(takes.textChars, std::pair{door, takes});
    }
    ASSERT_GE(kinds.size(), 3u);
    QList<std::pair<Door, QByteArray>> asks;
    for (const auto &[chars, doorAndTakes] : kinds) {
        const auto &[door, takes] = doorAndTakes;
        const qsizetype text = std::min<qsizetype>(chars, InputLimits::MaxRequestBodyBytes - kEnvelopeRoom);
        asks.append({door, argument(QStringLiteral("zText"), QString(text, QLatin1Char('x')))});
        QByteArray many;
        for (int i = 0; i < takes.arguments; ++i)
            many += "<a" + QByteArray::number(i) + ">" + QByteArray(std::min<qsizetype>(chars, 16 * 1024), 'y') + "</a"
                  + QByteArray::number(i) + ">";
        asks.append({door, many.left(int(InputLimits::MaxRequestBodyBytes - kEnvelopeRoom))});
    }
    const long rest = heldKb();
    std::atomic<long> most{rest};
    // Each answer is a moment the other connections' requests are in flight:
    // the memory is read there, by what happened rather than by a clock.
    const auto keepMost = [&most] {
        const long now = heldKb();
        long seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    };
    std::atomic<int> answered{0};
    std::vector<std::thread> strangers;
    for (int c = 0; c < kConnections; ++c)
        strangers.emplace_back([&, c] {
            for (qsizetype i = 0; i < asks.size(); ++i) {
                const auto &[door, arguments] = asks[(i + c) % asks.size()];
                if (post(door, arguments))
                    ++answered;
                keepMost();
            }
        });
    for (std::thread &t : strangers)
        t.join();
    // A body past the bounds in flight is refused from its headers and its
    // connection closed while the stranger still sends: not every call is
    // answered, but calls of every kind are.
    EXPECT_GE(answered.load(), int(asks.size()));
    RecordProperty("mostAboveRestKb", std::to_string(most.load() - rest));
    EXPECT_LT(most.load() - rest, kStatedBoundKb) << "at rest " << rest << " KB, at most " << most.load() << " KB";
}

// One unauthenticated call of millions of empty elements is refused as it is
// read: neither its elements nor the memory they would take are kept.
TEST_F(BoundedDoors, AnEnvelopeOfMillionsOfElementsIsRefusedAsReadAndItsMemoryGoesBack)
{
    using namespace bounded_doors_test;
    QByteArray children;
    children.reserve(8 * 1024 * 1024);
    while (children.size() + 8 < 7 * 1024 * 1024)
        children += "<a/><b/>";
    const long idle = heldKb();
    for (int i = 0; i < 6; ++i) {
        const auto res = post({QStringLiteral("WSBasic"), QStringLiteral("GetTOKEN"), QString()}, children);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_NE(res->body.find("more than"), std::string::npos) << res->body;
    }
    EXPECT_TRUE(quellix::test::waitFor([&] { return heldKb() - idle < 48 * 1024; }))
        << "idle " << idle << " KB, now " << heldKb() << " KB";
}

namespace bounded_doors_test {
namespace {

// What came back within `msec` ('' when nothing did).
std::string answerWithin(int fd, int msec)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, msec) <= 0)
        return std::string();
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

} // namespace
} // namespace bounded_doors_test

// Bodies on their way in are bounded all together and per address: past an
// address's share a new large body is refused with 503 from its headers,
// small calls go on, and a share given back is taken again.
TEST_F(BoundedDoors, LargeBodiesInFlightAreBoundedAndPastTheBoundRefusedFromTheirHeaders)
{
    using namespace bounded_doors_test;
    const size_t body = InputLimits::MaxRequestBodyBytes - 1;
    const size_t fit = GuardedHttpServer::BodiesPerAddressBytes / body;
    ASSERT_GE(fit, 1u);
    const long idle = heldKb();
    std::vector<int> held;
    int refused = 0;
    const std::string piece(1024 * 1024, 'y');
    for (size_t i = 0; i < fit + 8; ++i) {
        const int fd = connectTo(m_server->port());
        ASSERT_GE(fd, 0);
        const std::string head = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                                 + std::to_string(body) + "\r\n\r\n";
        ASSERT_GT(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), 0);
        // All of the body but its last bytes, so it is held as it comes.
        for (size_t sent = 0; sent + piece.size() < body;) {
            const ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        const std::string said = answerWithin(fd, i < fit ? 200 : 3000);
        if (said.rfind("HTTP/1.1 503", 0) == 0)
            ++refused;
        else
            EXPECT_EQ(said, "") << i;
        held.push_back(fd);
    }
    EXPECT_EQ(refused, 8);
    // Bodies of the bound at most: a few copies of what was let in.
    EXPECT_LT(heldKb() - idle, long(GuardedHttpServer::BodiesPerAddressBytes / 1024) + 48 * 1024);
    // A shop's small call from the same address is served meanwhile.
    {
        httplib::Client client("127.0.0.1", m_server->port());
        const auto res = client.Post("/WSBasic.asmx", {{"SOAPAction", "\"http://tempuri.org/DoHeartbeat\""}},
                                     envelope(QStringLiteral("DoHeartbeat"), argument(QStringLiteral("strParm"), QString()))
                                         .toStdString(),
                                     "text/xml; charset=utf-8");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    for (const int fd : held)
        ::close(fd);
    // Their shares are given back once their connections are gone.
    EXPECT_TRUE(quellix::test::waitFor([&] {
        const int fd = connectTo(m_server->port());
        const std::string head = "POST /WSBasic.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body)
                                 + "\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const bool taken = answerWithin(fd, 300).empty();
        ::close(fd);
        return taken;
    }));
}

// Every operator command is bounded as the doors are: a name past its bound,
// or of letters that expand, makes no account, record or wait.
TEST(BoundedOperatorCommands, EveryCommandRefusesANamePastItsBoundAndKeepsNothingOfIt)
{
    using namespace bounded_doors_test;
    QTemporaryDir dir;
    ServerStore store(dir.path());
    OtherChain other(store);
    const QString expanding(20000, QChar(0xFDFA));
    const QString pastName(ServerNames::MaxNameChars + 1, QLatin1Char('n'));
    int commands = 0;
    // On a busy machine the other chain may get few turns while one round of
    // the commands runs: the round is run again until it has read beside
    // them more often than there are commands.
    for (int round = 0; round == 0 || (other.reads() <= commands && round < 200); ++round) {
        for (const OperatorCommands::Command &command : OperatorCommands::table()) {
            if (!command.valueName)
                continue;
            if (round == 0)
                ++commands;
            for (const QString &name : {expanding, pastName})
                for (const QString &value : {name, name + QStringLiteral("=") + name, name + QStringLiteral("=10001"),
                                             QStringLiteral("10001=") + name}) {
                    try {
                        command.run(store, value,
                                    [](const QString &) { return std::optional<QString>(QStringLiteral("a-password-1")); });
                    } catch (const std::exception &) {
                    }
                }
        }
    }
    other.stop();
    EXPECT_GT(commands, 5);
    // The other chain read while the commands ran, so its waits were
    // measured, and none came near what a name's form once took.
    EXPECT_GT(other.reads(), commands);
    EXPECT_LT(other.longestWaitMSec(), kLongestLockWaitMSec);
    const QStringList accounts = store.withDatabase([](const QSqlDatabase &db) {
        QStringList out;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT vhrUserName FROM ShopAccounts"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    });
    EXPECT_TRUE(accounts.isEmpty()) << accounts.join(QLatin1Char(',')).left(200).toStdString();
    EXPECT_LT(folderBytes(dir.path()), 2 * 1024 * 1024);
}

namespace bounded_doors_test {
namespace {

QString callDoor(StandInServer &server, const char *service, const char *operation, const QList<QPair<QString, QString>> &args,
                 const QString &peer)
{
    const auto handler = SoapOperationRegistry::instance().find(QLatin1String(service), QLatin1String(operation));
    EXPECT_TRUE(handler) << operation;
    return handler ? handler(SoapCall{QLatin1String(service), QLatin1String(operation), args, &server, QString(), peer}).value()
                   : QString();
}

int rowsOf(ServerStore &store, const QString &sql)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    });
}

} // namespace
} // namespace bounded_doors_test

// A serial with a protection password, one without and one nobody has are
// answered alike at the cloud list, try after try, and what their tries
// leave is kept only for the serial that is somebody's.
TEST(SerialsAnsweredAlike, TheCloudListAnswersEverySerialAlikeTryAfterTry)
{
    using namespace bounded_doors_test;
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    server.store().setValue(ClientAccessStore::protectKey(QStringLiteral("SN-A"), "Password"), QStringLiteral("right-1"));
    QList<QStringList> answers;
    int address = 1;
    for (const QString &serial : {QStringLiteral("SN-A"), QStringLiteral("SN-A2"), QStringLiteral("SN-NOBODY")}) {
        QStringList replies;
        for (int i = 0; i <= GuessLimiter::LockAfter; ++i) {
            const QString peer = QStringLiteral("10.1.0.%1").arg(address++);
            const QString token = callDoor(server, ClientAccessStore::Service, "GetOperateToken", {}, peer);
            QString args;
            Tvx_StrTools::SetParamValue(args, QStringLiteral("OperateToken"), token);
            Tvx_StrTools::SetParamValue(args, QStringLiteral("ProtectPassword"),
                                        Tvx_StrTools::ScrambleToHex(QStringLiteral("wrong-%1").arg(i), token.toLower()));
            replies << callDoor(server, ClientAccessStore::Service, "BaiduCloudStorageGetClientUploadFileInfoSet",
                                {{QStringLiteral("sSerialNumber"), serial}, {QStringLiteral("sArgs"), args}}, peer)
                           .remove(QRegularExpression(QStringLiteral("[0-9]+")));
        }
        answers << replies;
    }
    EXPECT_TRUE(answers.first().last().contains(QStringLiteral("次数过多"))) << answers.first().last().toStdString();
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
}

// Asking texts for invented serials leaves a bounded number of rows, none
// for a serial past its bound, and keys never made of a name not bounded.
TEST(SerialsAnsweredAlike, TextAsksForInventedSerialsLeaveBoundedRowsAndNoneForAnOverlongSerial)
{
    using namespace bounded_doors_test;
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    const auto ask = [&](const QString &serial) {
        return callDoor(server, ClientAccessStore::Service, "SendProtectPwdToMobilePhone", {{QStringLiteral("sSerialNumber"), serial}},
                        QStringLiteral("10.2.0.1"));
    };
    const QString answer = ask(QStringLiteral("SN-FIRST"));
    const auto rows = [&] {
        return rowsOf(server.store(), QStringLiteral("SELECT (SELECT count(*) FROM ServerValues) + (SELECT count(*) FROM SvrGuessCounts)"));
    };
    const int before = rows();
    // A serial of 2 MB and one of letters that expand: answered alike, nothing kept.
    EXPECT_EQ(ask(QString(2 * 1024 * 1024, QLatin1Char('S'))), answer);
    EXPECT_EQ(ask(QString(20000, QChar(0xFDFA))), answer);
    EXPECT_EQ(ask(QStringLiteral("SN.DOTTED")), answer);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(rowsOf(server.store(), QStringLiteral("SELECT max(length(vhrKey)) FROM SvrGuessCounts"))
                  <= ServerNames::MaxKeyChars,
              true);
}

// The cloud files of a serial are told to the shop logged in with it only,
// found under any spelling of the serial; anybody else is told nothing,
// whether the serial keeps files, keeps none or is nobody's.
TEST(SerialsAnsweredAlike, TheBasicInformationTellsNoStrangerWhetherASerialKeepsCloudFiles)
{
    using namespace bounded_doors_test;
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    server.store().withDatabase([](const QSqlDatabase &db) {
        ClientAccessStore::ensureTables(db);
        QSqlQuery q(db);
        return q.exec(QStringLiteral("insert into CA_CloudFiles (vhrSerialNumber, vhrSourFileName, intFileSize, intReceived,"
                                     " intCanDownload, vhrKey) values ('SN-A', 'a.bak', 1, 1, 1, 'k1')"));
    });
    const auto used = [&](const QString &serial) {
        const QString reply = callDoor(server, ClientAccessStore::Service, "GetClientBasicInfo",
                                       {{QStringLiteral("sArgs"), QStringLiteral("SerialNumber=") + serial}}, QStringLiteral("10.3.0.1"));
        return reply.section(QStringLiteral("CloudStorageUseFiles=\""), 1).section(QLatin1Char('"'), 0, 0);
    };
    for (const char16_t *serial : {u"SN-A", u"sn-a", u"\uFF33\uFF2E-A", u"SN-A2", u"SN-NOBODY"})
        EXPECT_EQ(used(QString::fromUtf16(serial)), QString()) << QString::fromUtf16(serial).toStdString();
}

// A serial holding a separator of the store's keys is no serial, so a
// shop's log-in can never write a key that is another record's.
TEST(SerialsAnsweredAlike, ASerialHoldingAKeySeparatorIsNoSerial)
{
    for (const char *serial : {"SN1.Owner", "SN1|Phone", "SN1.Chain", "."})
        EXPECT_EQ(ShopSession::serialName(QLatin1String(serial)), QString()) << serial;
    EXPECT_EQ(ShopSession::serialName(QStringLiteral(" sn-1 ")), QStringLiteral("SN-1"));
}

namespace bounded_doors_test {
namespace {

// A request of the method to the path, with the body given.
httplib::Result ask(StandInServer &server, const std::string &method, const std::string &path, const std::string &body = {})
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30, 0);
    if (method == "GET")
        return client.Get(path);
    if (method == "PUT")
        return client.Put(path, body, "application/octet-stream");
    return client.Post(path, body, "text/xml");
}

// A path the pattern matches, its own letters where it allows any.
std::string pathFor(const std::string &pattern)
{
    static const std::map<std::string, std::string> paths{
        {HttpRouteRegistry::ServicesPattern, "/WSBasic.asmx"},
        {R"(/[Uu][Pp][Ll][Oo][Aa][Dd]\.ashx)", "/UpLoad.ashx"},
        {R"(/[Cc][Oo][Mm][Mm][Aa][Nn][Dd]\.ashx)", "/Command.ashx"},
        {R"(/CommandImages/([0-9A-Fa-f]{16}\.jpg))", "/CommandImages/00000000000000a1.jpg"},
        {R"(/CloudStorage/([0-9A-Fa-f]{32}))", "/CloudStorage/" + std::string(32, 'a')},
        {R"(/Quellix/.+)", "/Quellix/cs_2015/upgrade.inf"},
        {R"(/VerUpgrade/.+)", "/VerUpgrade/Quellix/5.2/upgrade.inf"},
        {R"(/Halvorine/asp/OnlineStartInfo_Quellix\.aspx)", "/Halvorine/asp/OnlineStartInfo_Quellix.aspx"},
        {R"(/WeixinSample/WeiX/ShopInf\.aspx)", "/WeixinSample/WeiX/ShopInf.aspx"},
        {R"(/AjaxBin/Brige\.ashx)", "/AjaxBin/Brige.ashx"},
        {R"(/LorvantSC/StartPage\.aspx)", "/LorvantSC/StartPage.aspx"},
    };
    const auto found = paths.find(pattern);
    return found == paths.end() ? std::string() : found->second;
}

} // namespace
} // namespace bounded_doors_test

// The census of the plain HTTP paths: every path the server answers (its
// routes and the services' own) declares what it reaches, the secret it
// compares and what it takes, each from the server's own list of paths, so
// a path added later without them fails here (and is refused by the server).
// A shop's path compares its key through the key's one count, and declares
// it as the secrets' table does; a path anybody reads compares no secret.
TEST(BoundedPaths, EveryPathTheServerAnswersDeclaresItsReachSecretAndBounds)
{
    using Door = HttpRouteRegistry::Door;
    const auto answered = HttpRouteRegistry::instance().answered();
    ASSERT_GE(answered.size(), 10u);
    for (const auto &[method, pattern] : answered) {
        const std::string which = method + " " + pattern;
        Door door;
        ASSERT_TRUE(HttpRouteRegistry::door(method, pattern, &door)) << which << " declares nothing";
        EXPECT_GT(door.pathBytes, 0) << which;
        EXPECT_LE(door.bodyBytes, InputLimits::MaxRequestBodyBytes) << which;
        if (method == "GET")
            EXPECT_EQ(door.bodyBytes, 0) << which;
        const bool takesKey = door.names.contains(QStringLiteral("Key"));
        switch (door.reach) {
        case Door::Reach::Shop:
            EXPECT_EQ(door.secrets, QList<GuessLimiter::Kind>{GuessLimiter::Kind::ShopKey}) << which;
            EXPECT_TRUE(takesKey) << which;
            break;
        case Door::Reach::Open:
        case Door::Reach::MadeKey:
            EXPECT_TRUE(door.secrets.isEmpty()) << which;
            EXPECT_FALSE(takesKey) << which;
            break;
        case Door::Reach::Operations:
            // Each operation declares its own secret and bounds.
            EXPECT_EQ(pattern, std::string(HttpRouteRegistry::ServicesPattern)) << which;
            break;
        }
        for (const QString &name : door.names + door.texts)
            EXPECT_LE(name.size(), ServerNames::MaxNameChars) << which;
        EXPECT_FALSE(bounded_doors_test::pathFor(pattern).empty()) << "a path the walk does not know: " << which;
    }
    // The secrets' table names the shops' paths by their plain spelling.
    for (const auto &[path, operation] : {std::pair{"/UpLoad.ashx", "POST"}, std::pair{"/Command.ashx", "UploadFile"}})
        EXPECT_EQ(GuessLimiter::declaredSecrets(QLatin1String(path), QLatin1String(operation)),
                  QList<GuessLimiter::Kind>{GuessLimiter::Kind::ShopKey})
            << path;
}

// Each path walked past its own declarations: a parameter it does not take,
// one named twice, a name parameter at 128 letters and at 129 (as
// received). Past them the request is
// refused with the bounds' words before the route does any work; at them
// the route answers as it would.
TEST_F(BoundedDoors, EveryPathRefusesWhatIsPastItsDeclarationsBeforeItWorks)
{
    using namespace bounded_doors_test;
    const std::string refusal = DoorBounds::refusalText().toStdString();
    const std::string at = QUrl::toPercentEncoding(QString(ServerNames::MaxNameChars, QChar(0xFDFA))).toStdString();
    const std::string past = QUrl::toPercentEncoding(QString(ServerNames::MaxNameChars + 1, QLatin1Char('n'))).toStdString();
    for (const auto &[method, pattern] : HttpRouteRegistry::instance().answered()) {
        const std::string which = method + " " + pattern;
        HttpRouteRegistry::Door door;
        ASSERT_TRUE(HttpRouteRegistry::door(method, pattern, &door)) << which;
        const std::string path = pathFor(pattern);
        ASSERT_FALSE(path.empty()) << which;
        std::vector<std::pair<std::string, std::string>> refused{{path + "?NoSuchParameter=1", "not take"}};
        for (const QString &name : door.names) {
            const std::string n = name.toStdString();
            refused.emplace_back(path + "?" + n + "=" + past, "longer than");
            refused.emplace_back(path + "?" + n + "=a&" + n + "=b", "twice");
        }
        for (const auto &[asked, why] : refused) {
            const auto res = ask(*m_server, method, asked);
            ASSERT_TRUE(res) << which << " " << asked;
            EXPECT_TRUE(res->status == 400 || res->status == 413) << which << " " << asked << ": " << res->status;
            EXPECT_EQ(res->body, refusal) << which << " " << asked << " (" << why << ")";
        }
        // At the bounds the route works as it would (whatever it answers).
        std::string within = path;
        for (const QString &name : door.names)
            within += (within == path ? "?" : "&") + name.toStdString() + "=" + at;
        const auto res = ask(*m_server, method, within);
        ASSERT_TRUE(res) << which;
        EXPECT_NE(res->body, refusal) << which << " " << within;
    }
}
