// What the servers push to the shop: the basic information read into its
// stores, the heartbeat's messages and card-operation results, and the
// workstation notifications offered to the subscribers and confirmed.
#include "CallFixture.h"
#include "core/tools/EConvertError.h"
#include "RaisedText.h"
#include "remote/RemoteSvrPush.h"
#include "server/ShopPushData.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"
#include "tests/testmain/TestText.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using test::CallModule;
using test::raisedText;

namespace {

using test::passTimersArmedSoFar;
using test::waitFor;

// A remote module that never reaches a server (its URLs refuse at once) and
// its push side, with the slots recording what they were handed.
struct Push : test::ModuleLog
{
    // Declared ahead of the push side because that is constructed from a reference to this module.
    std::unique_ptr<Tdm_RemoteSvr> svr = std::make_unique<Tdm_RemoteSvr>();
    std::unique_ptr<RemoteSvrPush> push;
    // Filled in the order the slots run, so a test can compare the sequence of signals as well as
    // their arguments.
    QStringList fired;
    int urlChanges = 0;

    // The log is caught before the push side is built. The lambdas capture this without a context
    // object, so both senders must be gone before the members they write to.
    Push()
    {
        catchLogOf(*svr);
        QObject::connect(svr.get(), &Tdm_RemoteSvr::ShopSvrUrlChanged, [this] { ++urlChanges; });
        push = std::make_unique<RemoteSvrPush>(*svr);
        QObject::connect(push.get(), &RemoteSvrPush::SvrInfoEditionArrived, [this](int n) { fired << QStringLiteral("edition %1").arg(n); });
        QObject::connect(push.get(), &RemoteSvrPush::ShopRelationInfoArrived, [this](const QStringList &l) { fired << QStringLiteral("lines ") + l.join(u'|'); });
        QObject::connect(push.get(), &RemoteSvrPush::EnrollIntegrationFeatureArrived, [this](int c, int a) { fired << QStringLiteral("enroll %1 %2").arg(c).arg(a); });
        QObject::connect(push.get(), &RemoteSvrPush::MsgFromSvrArrived, [this](int) { fired << QStringLiteral("messages"); });
        QObject::connect(push.get(), &RemoteSvrPush::CardOperateResultAffirmCome, [this](int) { fired << QStringLiteral("results"); });
    }
    // The lambdas write to fired and urlChanges, which are declared after the two senders and so
    // would be destroyed before them. Resetting in the body ends the senders while those members
    // still exist, and the push side goes first because it refers to the module.
    ~Push()
    {
        push.reset();
        svr.reset();
    }
    // The module's URLs as the start-up gives them; nothing listens there.
    void start(const QString &hostUrl, const QString &main1, const QString &main2)
    {
        svr->SetThreadStartPauseMSec(0);
        svr->SetShutdownWaitMSec(100);
        svr->Start(QStringLiteral("12"), 10, 60, hostUrl, main1, main2, QString(), QString(), 1);
        // Ten minutes is far longer than a test lasts, so no repeated heartbeat falls into it.
        svr->SetHeartbeatIntervalMSec(600000);
    }
};

// One document with every element the first test checks. The two service URLs are bare hosts, so
// the parser has to complete them, and the Empty attribute lets a present but empty setting be
// compared with a missing one.
const QString kFullInfo = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><ShopBasicInfo>"
    "<BasicInfo CanListDiffShopMemberInfo=\"1\" ShopName=\"一号店\" Empty=\"\"/>"
    "<ShopRelationInfoSet InfoEditionNumber=\"7\"><Info>总部通知：周一盘点</Info><Info>新卡类型已上线</Info></ShopRelationInfoSet>"
    "<EnrollIntegrationFeature Count=\"4\" Avg=\"123\"/>"
    "<LocalGlobalKeyCorrSetCheckData Count=\"10\" CheckWord=\"-5\"/>"
    "<ServiceBaseURL URL_1=\"shop-a.example.com\" URL_2=\"shop-b.example.com\"/>"
    "<AlipayCorrData TimeStamp=\"20261214\"><Coupon ID=\"3\"/></AlipayCorrData>"
    "</ShopBasicInfo>");

// A record set of messages as the heartbeat carries it.
QString messages(const QList<QPair<QString, QString>> &rows)
{
    // The rows keep the order they are given in and all carry the same time, so a test tells them
    // apart by text and sender.
    MemTable t;
    t.addField(QStringLiteral("vhrMessage"), FieldType::String, 255);
    t.addField(QStringLiteral("dtmTime"), FieldType::DateTime);
    t.addField(QStringLiteral("vhrFrom"), FieldType::String, 50);
    t.open();
    for (const auto &r : rows)
        t.appendRecord({r.first, QDateTime(QDate(2026, 12, 14), QTime(9, 30)), r.second});
    return QString::fromUtf8(Tvx_XMLTools::SaveToXmlBytes(t));
}

// Row i is derived from its number: detail 100 + i, card K and i, money 12.5 * i. Two rows
// therefore give K1 with 12.5 and K2 with 25.
QString cardResults(int rows)
{
    MemTable t;
    for (const char *f : {"intID", "intType", "intDetailID"})
        t.addField(QLatin1String(f), FieldType::Integer);
    t.addField(QStringLiteral("vhrCardNo"), FieldType::String, 50);
    t.addField(QStringLiteral("decMoney"), FieldType::Float);
    t.open();
    for (int i = 1; i <= rows; ++i)
        t.appendRecord({i, 1, 100 + i, QStringLiteral("K%1").arg(i), 12.5 * i});
    return QString::fromUtf8(Tvx_XMLTools::SaveToXmlBytes(t));
}

// The coupon reader and the client data of a test, each answering through
// the callable the test gives.
struct CouponReader : RemoteSvrPush::IAlipayCorrDataReader
{
    // Tests pass lambdas that capture their own locals, so those locals must outlive any parse
    // that can call this.
    std::function<void(const QDomElement &)> read;
    explicit CouponReader(std::function<void(const QDomElement &)> r) : read(std::move(r)) {}
    void ReadAlipayCorrData(const QDomElement &data) override { read(data); }
};
struct ClientData : RemoteSvrPush::IClientToSvrData
{
    // The kind asked for is handed on unchanged, which lets a test put it into the answer and see
    // which one the request used.
    std::function<QString(int)> data;
    explicit ClientData(std::function<QString(int)> d) : data(std::move(d)) {}
    QString ClientToSvrData(int kind) override { return data(kind); }
};

} // namespace

// The module is not started here, so it has no main URLs yet. The stores are checked straight
// after the parse returns, while the signals need the event loop and are waited for at the end.
TEST(BasicInformation, EveryChildTheParserReadsReachesItsStoreAndItsSlot)
{
    Push p;
    // A copied QDomElement refers to the same node and keeps it alive, so the tag and its child
    // can still be read after the parse has returned.
    QDomElement coupons;
    p.push->SetAlipayCorrDataReader(std::make_shared<CouponReader>([&](const QDomElement &e) { coupons = e; }));
    // The shop's hosts are plain http: the configuration allows them.
    p.svr->SetAllowedSvrHosts({QStringLiteral("example.com")});
    p.push->ParseBasicInfo(kFullInfo);

    // The document spells the name in mixed case; the lower-case and upper-case lookups must both
    // find it.
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("canlistdiffshopmemberinfo")), QStringLiteral("1"));
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("CANLISTDIFFSHOPMEMBERINFO")), QStringLiteral("1"));
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("ShopName")), QStringLiteral("一号店"));
    // An empty QString equals a null one here, so an empty setting and a missing one look the same
    // to the caller.
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("Empty")), QString());
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("Missing")), QString());
    EXPECT_EQ(p.push->InfoEditionNumber(), 7);
    EXPECT_EQ(p.push->ShopRelationLines(), QStringList({QStringLiteral("总部通知：周一盘点"), QStringLiteral("新卡类型已上线")}));
    int count = 0, word = 0;
    p.svr->GetSvrKeyCorrCheckData(count, word);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(word, -5);
    EXPECT_EQ(p.svr->MainURL1(), QStringLiteral("http://shop-a.example.com"));
    EXPECT_EQ(p.svr->MainURL2(), QStringLiteral("http://shop-b.example.com"));
    EXPECT_EQ(coupons.tagName(), QStringLiteral("AlipayCorrData"));
    EXPECT_EQ(coupons.firstChildElement().attribute(QStringLiteral("ID")), QStringLiteral("3"));

    // The GUI thread hears of it through the one-shot timers.
    ASSERT_TRUE(waitFor([&] { return p.fired.size() == 3 && p.urlChanges == 1; }));
    // The edition is announced before the lines, and the enrolment numbers come last as Count,
    // then Avg: 4 and 123.
    EXPECT_EQ(p.fired, QStringList({QStringLiteral("edition 7"), QStringLiteral("lines 总部通知：周一盘点|新卡类型已上线"),
                                    QStringLiteral("enroll 4 123")}));
}

// The second document announces edition 9 but carries no notice line. Taking over 9 would tell the
// server that notices were seen which never arrived, so the edition stays at 5.
TEST(BasicInformation, WithoutNoticesNothingIsShownAndTheEditionStays)
{
    Push p;
    p.push->SetInfoEditionNumber(5);
    p.push->ParseBasicInfo(QStringLiteral("<I><BasicInfo A=\"1\"/></I>"));
    p.push->ParseBasicInfo(QStringLiteral("<I><ShopRelationInfoSet InfoEditionNumber=\"9\"/></I>"));
    // An empty list proves nothing while a timer is still pending, so the timers armed by the
    // parses have to run out before the check.
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_EQ(p.push->InfoEditionNumber(), 5);
    EXPECT_TRUE(p.fired.isEmpty());
    // A later document without the settings keeps the ones read before.
    EXPECT_EQ(p.push->GetBasicAttr(QStringLiteral("a")), QStringLiteral("1"));
}

// An attribute that is not a number, one that is missing, and one that is empty all raise, as does
// text that is not XML; no default value is put in their place.
TEST(BasicInformation, ANumberThatIsNoNumberIsAReadingError)
{
    Push p;
    // The third document needs its notice line, since a set without lines leaves the edition
    // alone, as the test above shows. In the second, Count is valid and CheckWord is absent.
    for (const QString &doc : {QStringLiteral("<I><EnrollIntegrationFeature Count=\"x\" Avg=\"1\"/></I>"),
                               QStringLiteral("<I><LocalGlobalKeyCorrSetCheckData Count=\"1\"/></I>"),
                               QStringLiteral("<I><ShopRelationInfoSet InfoEditionNumber=\"\"><L>a</L></ShopRelationInfoSet></I>"),
                               QStringLiteral("not xml")})
        EXPECT_THROW(p.push->ParseBasicInfo(doc), Exception) << doc.toStdString();
}

// Each row gives the configured main URLs, the announced pair and the pair expected afterwards. A
// change is signalled once even when both URLs move, and not at all when the pair is left alone.
TEST(BasicInformation, AnnouncedMainUrlsChangeOnlyWhatTheRuleAllows)
{
    struct Case
    {
        const char *name;
        QString main1, main2, url1, url2;
        QString expect1, expect2;
        bool changed;
    };
    // The addresses differ only in their port, so they share one host and the host check lets them
    // all through; the outcome rests on the comparison of URLs.
    const QString host = QStringLiteral("http://127.0.0.1:1");
    const QString a = QStringLiteral("http://127.0.0.1:2"), b = QStringLiteral("http://127.0.0.1:3");
    const QString c = QStringLiteral("http://127.0.0.1:4");
    // In row two the upper-case spelling counts as equal and the stored one stays. In row three an
    // empty first URL is not filled as long as the second matches. In row five the announced first
    // URL is the service directory itself, so the first stays a while the second becomes c.
    const QList<Case> cases = {
        {"the same two URLs", a, b, a, b, a, b, false},
        {"case differs only", a, b, a.toUpper(), b, a, b, false},
        {"empty first URL, another first, same second", QString(), b, c, b, QString(), b, false},
        {"another second URL", a, b, c, a, c, a, true},
        {"first URL equal to the directory", a, b, host, c, a, c, true},
    };
    for (const Case &k : cases) {
        // A fresh module for each row keeps URLs and the change counter of one row out of the
        // next.
        Push p;
        p.svr->SetAutoUpdateSvrURL(true);
        p.start(host, k.main1, k.main2);
        p.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"%1\" URL_2=\"%2\"/></I>").arg(k.url1, k.url2));
        EXPECT_EQ(p.svr->MainURL1(), k.expect1) << k.name;
        EXPECT_EQ(p.svr->MainURL2(), k.expect2) << k.name;
        // Waiting here matters for the rows that expect no change: a late signal would otherwise
        // go uncounted.
        ASSERT_TRUE(passTimersArmedSoFar()) << k.name;
        EXPECT_EQ(p.urlChanges, k.changed ? 1 : 0) << k.name;
    }
}

// The table checks the host rule by itself, then three pushes show that the parser applies it
// before it changes a URL.
TEST(BasicInformation, AddressesAreTakenOnlyOnConfiguredOrAllowedHosts)
{
    Push p;
    p.svr->SetAutoUpdateSvrURL(true);
    p.start(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:2"), QString());
    // A name in this list covers the host itself and the hosts below it at a dot. So
    // shop.makers.example passes, while notmakers.example does not, although it ends in the same
    // letters.
    p.svr->SetAllowedSvrHosts({QStringLiteral("makers.example")});
    const struct
    {
        const char *url;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1:9/ws", true},       // a host config.ini names
        {"https://other.example/ws", false},   // https is no pass to any host
        {"https://shop.makers.example", true}, // https under an allowed host
        {"http://makers.example", true},       // allowed
        {"http://shop.makers.example", true},  // under an allowed host
        {"shop.makers.example", true},         // a bare host gets http
        {"http://evil.example/ws", false},
        {"http://notmakers.example", false},
        {"http://127.0.0.9:81", true},         // the stand-in on this machine
        {"http://10.0.0.5", false},
    };
    // Only whether an address comes back is compared; the text of the accepted address is not
    // looked at here.
    for (const auto &c : cases)
        EXPECT_EQ(p.svr->CheckAnnouncedUrl(QString::fromLatin1(c.url), true).has_value(), c.taken) << c.url;

    // A push naming another host by plain http moves nothing and is logged.
    p.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"http://evil.example\" URL_2=\"\"/></I>"));
    EXPECT_TRUE(p.logHas(QStringLiteral("Error: 提取调用服务器URL出错: ")));
    // The refused push leaves the first URL from the start in place; it is neither cleared nor
    // replaced.
    EXPECT_EQ(p.svr->MainURL1(), QStringLiteral("http://127.0.0.1:2"));
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_EQ(p.urlChanges, 0);
    // The https scheme alone does not admit a host that is neither configured nor allowed.
    p.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"https://shop.example\" URL_2=\"\"/></I>"));
    EXPECT_EQ(p.svr->MainURL1(), QStringLiteral("http://127.0.0.1:2"));
    // Same scheme and form as the push before, but the host lies under an allowed name, so this
    // one is taken over.
    p.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"https://shop.makers.example\" URL_2=\"\"/></I>"));
    EXPECT_EQ(p.svr->MainURL1(), QStringLiteral("https://shop.makers.example"));
}

// An address kept only because a server announced it does not make its host
// a configured one at the next start; the service directory always is.
TEST(BasicInformation, AnAnnouncedAddressKeptInTheConfigurationDoesNotMakeItsHostConfigured)
{
    Push p;
    // Given before the start, so the module can tell announced addresses from configured ones when
    // it reads its URLs. The directory is listed too, to show that being announced does not take
    // away its standing.
    p.svr->SetAnnouncedUrls({QStringLiteral("https://moved.example/ws"), QStringLiteral("directory.example")});
    p.start(QStringLiteral("https://directory.example"), QStringLiteral("https://moved.example/ws"),
            QStringLiteral("https://second.example/ws"));
    // With no allowed hosts the answers below rest on the configured addresses alone.
    p.svr->SetAllowedSvrHosts({});
    // moved.example is the first main URL, yet it is on the announced list and is refused.
    // second.example is on no such list and passes, even with a path other than the configured
    // one.
    EXPECT_FALSE(p.svr->CheckAnnouncedUrl(QStringLiteral("https://moved.example/other"), true).has_value());
    EXPECT_TRUE(p.svr->CheckAnnouncedUrl(QStringLiteral("https://second.example/x"), true).has_value());
    EXPECT_TRUE(p.svr->CheckAnnouncedUrl(QStringLiteral("https://directory.example/x"), true).has_value());
    // No server on this machine is configured: this machine is no host either.
    EXPECT_FALSE(p.svr->CheckAnnouncedUrl(QStringLiteral("http://127.0.0.1:8731"), true).has_value());
}

TEST(BasicInformation, ARefusedUrlIsLoggedAndTheReadingGoesOn)
{
    Push p;
    QString coupons;
    p.push->SetAlipayCorrDataReader(std::make_shared<CouponReader>([&](const QDomElement &e) { coupons = e.tagName(); }));
    // The coupon element stands after the refused URL, so its arrival at the reader shows that the
    // parser went on past the error.
    p.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"ftp://x\" URL_2=\"\"/><AlipayCorrData/></I>"));
    EXPECT_TRUE(p.logHas(QStringLiteral("Error: 提取调用服务器URL出错: ")));
    EXPECT_EQ(coupons, QStringLiteral("AlipayCorrData"));
    EXPECT_EQ(p.svr->MainURL2(), QString());

    // With the refresh off the element is not read at all.
    Push off;
    off.svr->SetAutoUpdateSvrURL(false);
    off.push->ParseBasicInfo(QStringLiteral("<I><ServiceBaseURL URL_1=\"a.example.com\" URL_2=\"b.example.com\"/></I>"));
    EXPECT_EQ(off.svr->MainURL2(), QString());
}

// The arguments are built twice, first with only the edition set and then with everything
// supplied, so the optional ones are seen both absent and present.
TEST(BasicInformation, TheRequestCarriesTheEditionContextPayModesAndCouponStamp)
{
    Push p;
    p.push->SetInfoEditionNumber(3);
    QString args = p.push->BasicInfoArgs();
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("InfoEditionNumber")), QStringLiteral("3"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("ClientContext")), QString());
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("CanAlipayRealPay")), QString());

    // The context is itself a parameter list carried as one value of the outer list. It is
    // therefore read back with two nested lookups: ClientContext first, then the phone number
    // within it.
    QString context;
    Tvx_StrTools::SetParamValueStrict(context, QStringLiteral("SerialNumber"), QStringLiteral("SN-1"));
    Tvx_StrTools::SetParamValueStrict(context, QStringLiteral("BossMobilePhone"), QStringLiteral("13800000000"));
    p.push->SetClientContext(context);
    p.push->SetAlipayCorrDataTimeStamp(QStringLiteral("20261201"));
    p.push->SetClientToSvrData(
        std::make_shared<ClientData>([](int kind) { return QStringLiteral("<Data kind=\"%1\"/>").arg(kind); }));
    // The reader does nothing, since building the request hands it no data.
    p.push->SetAlipayCorrDataReader(std::make_shared<CouponReader>([](const QDomElement &) {}));
    args = p.push->BasicInfoArgs();
    EXPECT_EQ(Tvx_StrTools::GetParamValue(Tvx_StrTools::GetParamValue(args, QStringLiteral("ClientContext")),
                                          QStringLiteral("BossMobilePhone")),
              QStringLiteral("13800000000"));
    // The kind in the answer shows that the client data was asked for with 1.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("ClientToSvrData")), QStringLiteral("<Data kind=\"1\"/>"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("CanAlipayRealPay")), QStringLiteral("1"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("AlipayCorrDataTimeStamp")), QStringLiteral("20261201"));
}

// ---- messages and card-operation results --------------------------------------

TEST(ServerMessages, AreTakenOldestFirstWithTheServerTheyCameFrom)
{
    Push p;
    // The first argument is the number of the server. It comes back as the category when the
    // message is popped, which is how main and backup messages are told apart.
    p.push->LoadMsgFromSvr(1, messages({{QStringLiteral("盘点提醒"), QStringLiteral("总部")},
                                        {QStringLiteral("系统升级"), QStringLiteral("客服")}}));
    p.push->LoadMsgFromSvr(2, messages({{QStringLiteral("备用服务器消息"), QStringLiteral("总部")}}));
    ASSERT_TRUE(waitFor([&] { return p.fired.contains(QStringLiteral("messages")); }));

    // PopMessageFromSvr hands its results back through these variables and returns false once the
    // queue is empty, which ends the loop.
    QString text, from;
    QDateTime at;
    int cate = 0;
    QStringList taken;
    while (p.push->PopMessageFromSvr(text, at, from, cate))
        taken << QStringLiteral("%1/%2/%3").arg(text, from).arg(cate);
    // Loading from the second server adds behind the first server's messages and does not replace
    // them.
    EXPECT_EQ(taken, QStringList({QStringLiteral("盘点提醒/总部/1"), QStringLiteral("系统升级/客服/1"),
                                  QStringLiteral("备用服务器消息/总部/2")}));
    // The call that ended the loop found nothing and left the time of the last message in place.
    EXPECT_EQ(at, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    EXPECT_FALSE(p.push->PopMessageFromSvr(text, at, from, cate));
}

// Results are requested only when the client can confirm them and its table is empty. Follow the
// table through the test: empty, three rows, two rows, then empty again.
TEST(CardOperateResults, AreReplacedByEachHeartbeatAndAskedForOnlyWhileNoneAreHeld)
{
    Push p;
    EXPECT_FALSE(p.push->WantCardOperateResults());
    p.push->SetCanCardOperateClientAffirm(true);
    EXPECT_TRUE(p.push->WantCardOperateResults());
    // The same condition decides whether the module's heartbeat arguments carry the request, so
    // both are checked in each state.
    EXPECT_TRUE(p.svr->MainHeartbeatArgs().contains(QStringLiteral("getcardoperateresultaffirmdata=true")));

    p.push->LoadCardOperateResults(cardResults(3));
    // The second load leaves two rows, not five: each heartbeat's set takes the place of the one
    // before.
    p.push->LoadCardOperateResults(cardResults(2));
    EXPECT_FALSE(p.push->WantCardOperateResults());
    EXPECT_FALSE(p.svr->MainHeartbeatArgs().contains(QStringLiteral("getcardoperateresultaffirmdata")));
    ASSERT_TRUE(waitFor([&] { return p.fired.contains(QStringLiteral("results")); }));
    {
        // The table is returned by reference, so the lock has to be held for as long as it is
        // used. The block releases it before the push side is asked again.
        QMutexLocker lock(&p.push->ResultsLock());
        MemTable &t = p.push->GetCardOperateResultAffirmData();
        ASSERT_EQ(t.rowCount(), 2);
        // The field reads below work on the current row, so the cursor has to be put on the first
        // one.
        t.first();
        EXPECT_EQ(t.asString(QStringLiteral("vhrCardNo")), QStringLiteral("K1"));
        EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("decMoney")), 12.5);
        // The back-calculation takes them and empties the table.
        t.emptyTable();
    }
    // Emptying the table is what makes the next heartbeat ask again; nothing else has to be reset.
    EXPECT_TRUE(p.push->WantCardOperateResults());
}

// ---- workstation notifications ------------------------------------------------

namespace {

// A subscriber that takes the categories it knows and fails on one handle.
struct Subscriber
{
    // Written before the handler can raise, so a notification that fails is recorded here as well.
    QStringList seen;
    // No notification in these tests has the handle -1, so by default nothing fails.
    int failOn = -1;
    bool take(int cate, int handle, const QString &data)
    {
        seen << QStringLiteral("%1:%2:%3").arg(cate).arg(handle).arg(data);
        if (handle == failOn)
            throw Exception(QStringLiteral("无法处理"));
        // True means taken and ends the offering; for other categories the notification passes to
        // the next subscriber.
        return cate == 1;
    }
    // A second method with the same signature that takes nothing. It leaves no trace in seen, so
    // seen counts the calls of take alone.
    bool other(int, int, const QString &) { return false; }
};

// Wraps the given elements in the root element that the dispatch is handed, so a test writes only
// the notifications.
QDomDocument notifications(const QString &children)
{
    return Tvx_XMLTools::ParseXml(QStringLiteral("<ToShopNotifySet>%1</ToShopNotifySet>").arg(children));
}

} // namespace

// Both notifications reach the subscriber and are taken, but the returned list holds only 17,
// because 18 has ShouldCheck 0.
TEST(ToShopNotify, OnlyTheNotificationsThatAskAreConfirmed)
{
    Push p;
    Subscriber s;
    p.push->SubscribeToShopNotify(1, &s, &Subscriber::take);
    const QString list = p.push->DispatchToShopNotify(notifications(
        QStringLiteral("<N Cate=\"1\" NotifyHandle=\"17\" NotifyData=\"a\" ShouldCheck=\"1\"/>"
                       "<N Cate=\"1\" NotifyHandle=\"18\" NotifyData=\"b\" ShouldCheck=\"0\"/>")));
    EXPECT_EQ(list, QStringLiteral("17"));
    EXPECT_EQ(s.seen, QStringList({QStringLiteral("1:17:a"), QStringLiteral("1:18:b")}));
}

// Only a raised error holds a confirmation back. Handle 20 is taken, 21 raises and is logged, and
// 22 has a category the subscriber declines, yet it is confirmed because nothing went wrong. The
// dispatch goes on after the error, giving 20,22.
TEST(ToShopNotify, ANotificationWhoseHandlerRaisedIsNotConfirmed)
{
    Push p;
    Subscriber s;
    s.failOn = 21;
    p.push->SubscribeToShopNotify(1, &s, &Subscriber::take);
    const QString list = p.push->DispatchToShopNotify(notifications(
        QStringLiteral("<N Cate=\"1\" NotifyHandle=\"20\" NotifyData=\"\" ShouldCheck=\"1\"/>"
                       "<N Cate=\"1\" NotifyHandle=\"21\" NotifyData=\"\" ShouldCheck=\"1\"/>"
                       "<N Cate=\"2\" NotifyHandle=\"22\" NotifyData=\"\" ShouldCheck=\"1\"/>")));
    EXPECT_EQ(list, QStringLiteral("20,22"));
    EXPECT_TRUE(p.logHas(QStringLiteral("ToShopNotify 21: 无法处理")));
}

// Unlike an error in a handler, a handle that cannot be read stops the loop: 32 is well formed but
// is never offered. What was gathered before, here 30, is still returned for confirmation. Leaving
// out NotifyData is no error.
TEST(ToShopNotify, AnUnreadableAttributeEndsTheDispatch)
{
    Push p;
    Subscriber s;
    p.push->SubscribeToShopNotify(1, &s, &Subscriber::take);
    const QString list = p.push->DispatchToShopNotify(notifications(
        QStringLiteral("<N Cate=\"1\" NotifyHandle=\"30\" ShouldCheck=\"1\"/>"
                       "<N Cate=\"1\" NotifyHandle=\"x\" ShouldCheck=\"1\"/>"
                       "<N Cate=\"1\" NotifyHandle=\"32\" ShouldCheck=\"1\"/>")));
    EXPECT_EQ(list, QStringLiteral("30"));
    EXPECT_EQ(s.seen.size(), 1);
}

TEST(ToShopNotify, OneSubscriberPerMethodOfferedInOrderUntilOneTakesIt)
{
    Push p;
    Subscriber first, second;
    p.push->SubscribeToShopNotify(2, &first, &Subscriber::other);
    p.push->SubscribeToShopNotify(1, &first, &Subscriber::take);
    p.push->SubscribeToShopNotify(1, &second, &Subscriber::take); // same method: kept once
    // Three calls leave two entries, because a subscription is identified by its method and not by
    // its object. The first object stays registered for take, so the second one sees nothing.
    EXPECT_EQ(p.push->SubscriberCount(), 2);
    p.push->DispatchToShopNotify(notifications(QStringLiteral("<N Cate=\"1\" NotifyHandle=\"1\" ShouldCheck=\"0\"/>")));
    EXPECT_EQ(first.seen.size(), 1);
    EXPECT_TRUE(second.seen.isEmpty());

    // No object is named: the method alone finds the entry, and the one for other remains.
    p.push->UnsubscribeToShopNotify(&Subscriber::take);
    EXPECT_EQ(p.push->SubscriberCount(), 1);
}

// ---- against the stand-in server ------------------------------------------------

namespace {

// The push side on a module that has a server to talk to. Its pauses are cut to milliseconds so
// that retries and polls happen within a test's waiting time.
struct PushOnServer : CallModule
{
    std::unique_ptr<RemoteSvrPush> push;
    QStringList notices;

    PushOnServer()
    {
        push = std::make_unique<RemoteSvrPush>(*svr);
        push->SetRetryPauseMSec(50);
        push->SetNoServerPauseMSec(20);
        push->SetNotifyPollMSec(50);
        // Each signal overwrites the list, so it holds the latest notices only.
        QObject::connect(push.get(), &RemoteSvrPush::ShopRelationInfoArrived, [this](const QStringList &l) { notices = l; });
    }
    // Ends the push side while notices, which its lambda writes to, and the module in the base are
    // both still there.
    ~PushOnServer() { push.reset(); }
    // An argument of the first or the last request of an operation.
    QString argOf(const QString &operation, const QString &arg, bool first = false)
    {
        const auto got = main->received(operation);
        // Without this the lookup below would take an element of an empty list. The marker makes a
        // comparison fail with readable text instead.
        if (got.isEmpty())
            return QStringLiteral("<none>");
        return (first ? got.first() : got.last()).arg(arg);
    }
};

} // namespace

TEST(BasicInformation, TheThreadLogsInWhenRefusedAndReadsTheServersInformation)
{
    PushOnServer s;
    ServerStore &store = s.main->store();
    ShopPushData::setBasicAttr(store, QStringLiteral("CanListDiffShopMemberInfo"), QStringLiteral("1"));
    // The server holds edition 4 and the client reports 3 below, so the notices count as new and
    // are sent.
    ShopPushData::setShopNotices(store, 4, {QStringLiteral("本周六系统维护")});
    store.setValue(QStringLiteral("BasicInfo.KeyCorrCount"), QStringLiteral("6"));
    store.setValue(QStringLiteral("BasicInfo.KeyCorrCheckWord"), QStringLiteral("99"));
    s.push->SetInfoEditionNumber(3);
    s.push->SetClientToSvrData(std::make_shared<ClientData>([](int) { return QStringLiteral("<Data/>"); }));

    s.push->Start();
    // Done means the stores are filled; the signal for the notices comes through a timer and is
    // waited for separately further down.
    ASSERT_TRUE(waitFor([&] { return s.push->BasicInfoDone(); }));
    // The shop was not logged in: refused once, logged in on the thread's
    // own client, asked again; nothing was wrong, so nothing is logged.
    EXPECT_EQ(s.main->receivedCount(QStringLiteral("GetShopBasicInfo2")), 2);
    // A lower bound, because the number of logins is not what this test fixes, while the two
    // information requests are counted exactly.
    EXPECT_GE(s.main->receivedCount(QStringLiteral("Login3")), 1);
    EXPECT_FALSE(s.logHas(QStringLiteral("GetShopBasicInfo2"))) << s.logged().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.push->GetBasicAttr(QStringLiteral("canlistdiffshopmemberinfo")), QStringLiteral("1"));
    int count = 0, word = 0;
    s.svr->GetSvrKeyCorrCheckData(count, word);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(word, 99);
    ASSERT_TRUE(waitFor([&] { return !s.notices.isEmpty(); }));
    EXPECT_EQ(s.notices, QStringList{QStringLiteral("本周六系统维护")});
    EXPECT_EQ(s.push->InfoEditionNumber(), 4);
    // Looks at the last request, the one asked after the login. The argument is URL-encoded, and
    // the names inside it are in lower case.
    const QString args = Tvx_StrTools::UrlDecode(s.argOf(QStringLiteral("GetShopBasicInfo2"), QStringLiteral("sArgs")));
    // The request still says 3 although the edition is now 4: it was built before the answer
    // raised it.
    EXPECT_TRUE(args.contains(QStringLiteral("infoeditionnumber=3"))) << args.toStdString();
    EXPECT_TRUE(args.contains(QStringLiteral("clienttosvrdata="))) << args.toStdString();
}

TEST(BasicInformation, NoticesAlreadyShownAreNotSentAgain)
{
    PushOnServer s;
    // Logged in beforehand, so the test does not depend on the refusal and second request seen
    // above.
    s.svr->Login(Tdm_RemoteSvr::MainServer);
    ShopPushData::setShopNotices(s.main->store(), 4, {QStringLiteral("旧通知")});
    // Equal to the server's edition, which is what keeps the notices from being sent.
    s.push->SetInfoEditionNumber(4);
    s.push->Start();
    ASSERT_TRUE(waitFor([&] { return s.push->BasicInfoDone(); }));
    // The thread posts the notices' timer before it says it is done.
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_TRUE(s.notices.isEmpty());
    EXPECT_EQ(s.push->InfoEditionNumber(), 4);
}

TEST(ServerMessages, TheMainHeartbeatsMessagesArePopped)
{
    PushOnServer s;
    QStringList arrived;
    QObject::connect(s.push.get(), &RemoteSvrPush::MsgFromSvrArrived, [&](int) { arrived << QStringLiteral("x"); });
    s.main->store().setValue(QStringLiteral("Heartbeat.SvrNotify"), messages({{QStringLiteral("欢迎使用"), QStringLiteral("总部")}}));
    // Shortened only after the message is in the store, so that a beat soon brings it; lengthened
    // again once it has arrived, to keep further beats out of the checks.
    s.svr->SetHeartbeatIntervalMSec(20);
    ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
    s.svr->SetHeartbeatIntervalMSec(60000);
    QString text, from;
    QDateTime at;
    int cate = 0;
    ASSERT_TRUE(s.push->PopMessageFromSvr(text, at, from, cate));
    EXPECT_EQ(text, QStringLiteral("欢迎使用"));
    EXPECT_EQ(from, QStringLiteral("总部"));
    // Messages of the main server's heartbeat carry category 1.
    EXPECT_EQ(cate, 1);
}

// Four notifications cover the cases: one taken and asking for confirmation, one for every station
// that asks for none, one whose handler raises, and one for another workstation.
TEST(ToShopNotify, ThePollFetchesDispatchesAndConfirmsWhatWasTaken)
{
    PushOnServer s;
    s.svr->SetStationID(3);
    s.svr->Login(Tdm_RemoteSvr::MainServer);
    ServerStore &store = s.main->store();
    const int taken = ShopPushData::addToShopNotify(store, 3, 1, QStringLiteral("支付完成"), true);
    // Station 0 addresses every workstation, so station 3 receives this one too, whereas the one
    // for station 4 below must not appear.
    const int plain = ShopPushData::addToShopNotify(store, 0, 1, QStringLiteral("广播"), false);
    const int failing = ShopPushData::addToShopNotify(store, 3, 1, QStringLiteral("坏数据"), true);
    ShopPushData::addToShopNotify(store, 4, 1, QStringLiteral("别的工作站"), true);
    Subscriber sub;
    sub.failOn = failing;
    s.push->SubscribeToShopNotify(1, &sub, &Subscriber::take);

    s.push->Start();
    ASSERT_TRUE(waitFor([&] { return s.main->receivedCount(QStringLiteral("ToShopNotifyReceiveComplete")) >= 1; }));
    // At least three, not exactly: the failing notification stays on the server and can be fetched
    // again by a later poll. For the same reason only the first three entries are compared.
    ASSERT_TRUE(waitFor([&] { return sub.seen.size() >= 3; }));
    EXPECT_EQ(sub.seen.mid(0, 3), QStringList({QStringLiteral("1:%1:支付完成").arg(taken), QStringLiteral("1:%1:广播").arg(plain),
                                               QStringLiteral("1:%1:坏数据").arg(failing)}));
    // The broadcast asked for no confirmation and the failing one raised, which leaves a single
    // handle in the first request.
    EXPECT_EQ(s.argOf(QStringLiteral("ToShopNotifyReceiveComplete"), QStringLiteral("sData"), true), QString::number(taken))
        << "the first fetch confirms only what was taken";
    // The one whose handler failed is still waiting on the server. The call is
    // counted as it arrives, before the server has marked what it confirms.
    EXPECT_TRUE(waitFor([&] { return ShopPushData::pendingToShopNotify(store, 3) == QList<int>{failing}; }))
        << ShopPushData::pendingToShopNotify(store, 3).size();
}

// The push thread is not started here. The flag in the main heartbeat's answer is enough to fetch
// the notifications, dispatch them and send the confirmation.
TEST(ToShopNotify, TheMainHeartbeatsFlagFetchesWithoutAnySubscriber)
{
    PushOnServer s;
    s.svr->SetStationID(3);
    s.svr->Login(Tdm_RemoteSvr::MainServer);
    ServerStore &store = s.main->store();
    const int handle = ShopPushData::addToShopNotify(store, 3, 9, QStringLiteral("x"), true);
    store.setValue(QStringLiteral("Heartbeat.HasToShopNotify"), QStringLiteral("1"));
    s.svr->SetHeartbeatIntervalMSec(20);
    ASSERT_TRUE(waitFor([&] { return s.main->receivedCount(QStringLiteral("ToShopNotifyReceiveComplete")) >= 1; }));
    s.svr->SetHeartbeatIntervalMSec(60000);
    // Nobody polled: there is no subscriber.
    EXPECT_EQ(s.main->receivedCount(QStringLiteral("GetToShopNotifyStatus")), 0);
    // Nobody took it, yet it asked for a confirmation and nothing failed.
    EXPECT_EQ(s.argOf(QStringLiteral("ToShopNotifyReceiveComplete"), QStringLiteral("sData"), true), QString::number(handle));
}

namespace quellix::test {

// The pause is the base doubled for each failure after the first, limited to 300000 ms. With 5000,
// the sixth failure gives 5000 * 32 = 160000, and the seventh would give 320000 and is cut to
// 300000.
TEST(BasicInformation, TheRetryPauseGrowsWithEachFailureInARowUpToFiveMinutes)
{
    const struct
    {
        // With 40 failures the doubled value would be far beyond an int, so the limit has to take
        // effect before the product can overflow. A base of 0 stays 0 however many failures there
        // are.
        int base, failures, pause;
    } cases[] = {{5000, 1, 5000},   {5000, 2, 10000},  {5000, 3, 20000}, {5000, 6, 160000},
                 {5000, 7, 300000}, {5000, 40, 300000}, {50, 3, 200},    {0, 5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RemoteSvrPush::GrowingPauseMSec(c.base, c.failures), c.pause) << c.base << " " << c.failures;
}

} // namespace quellix::test
