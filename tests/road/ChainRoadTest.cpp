// The chain server as chains run it, with every program as scripts/run
// starts it: the stand-in server as a process of its own, the demo shop as
// the program (the head shop of the first chain), a branch of that chain
// and the head shop of a second chain as shop programs of their own over
// their own databases, all logged in at the one server. The roads: a card
// made after the morning's full synchronisation sold offline and booked
// once, a card's history naming the shop of each booking, and a transfer of
// a product both shops of the chain sell; what one chain may see of another:
// its mirror, its records and its sessions.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/tools/Tvx_StrTools.h"
#include "payment/BillMultiPay.h"
#include "remote/ServerCookieStore.h"
#include "remote/SoapClient.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "server/MemberServiceData.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "stock/TDM_Material.h"
#include "stock/transfers/MaterialAllotStock.h"
#include "stock/transfers/TransferBills.h"
#include "tests/stock_transfers/TransferShop.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QLabel>
#include <QScopeGuard>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;
using road::RoadProgram;

class ChainRoad : public RoadProgram
{
public:
    static void SetUpTestSuite()
    {
        s_template = new TemplateDatabase({kGlobalKeyTable});
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

protected:
    // The chains as the server's operator sets them up: the demo shop heads
    // the first with one branch; the second chain has a shop of its own.
    void SetUp() override
    {
        RoadProgram::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        {
            ServerStore store(m_home + QStringLiteral("server"));
            ShopSession::addAccount(store, kBranch, QStringLiteral("branch-pw"));
            store.setValue(QStringLiteral("Shop.branch1.HeadShop"), modules.sys->WebUserName());
            store.setValue(QStringLiteral("Shop.branch1.Name"), QStringLiteral("分店一"));
            ShopSession::addAccount(store, kOtherChain, QStringLiteral("chain2-pw"));
            // Its shop number, as the operator records it.
            ASSERT_TRUE(ChainScope::assignShop(store, 12, kOtherChain));
            store.setValue(QStringLiteral("Shop.chain2.Name"), QStringLiteral("二号连锁总店"));
        }
        branch = openShop(kBranch, QStringLiteral("branch-pw"));
        otherChain = openShop(kOtherChain, QStringLiteral("chain2-pw"));
    }
    void TearDown() override
    {
        branch.reset();
        otherChain.reset();
        RoadProgram::TearDown();
    }

    // A shop program of its own: its database made by the upgrade script,
    // its remote module logged in at the server under its web account.
    std::unique_ptr<TransferShop> openShop(const QString &account, const QString &password)
    {
        const QString file = m_home + account + QStringLiteral(".db");
        EXPECT_TRUE(s_template->copyTo(file));
        return std::make_unique<TransferShop>(file, account, password, QStringLiteral("http://127.0.0.1:%1").arg(m_port),
                                              account);
    }

    static QDomDocument call(Tdm_RemoteSvr &svr, const QString &verb, std::initializer_list<std::pair<const char *, QString>> values)
    {
        QString params;
        for (const auto &[name, value] : values)
            Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
        return svr.CommonRemoteCallSync(verb, params, true);
    }
    QString mirrorSql(const QString &what) { return QStringLiteral("select count(*) from su_member_CardInfo where ") + what; }
    int pendingCalls()
    {
        return local(QStringLiteral("select count(*) from su_LocalReduCallRecords where dtmCompleteTime is null")).toInt();
    }

    // A bill of one wash settled at the cashier by the card, from the menu.
    int sellWashByCard(const QString &cardNo, MessageService::Script &script, QString *shownShop = nullptr)
    {
        const int wash = itemId(QStringLiteral("001"));
        int bill = 0;
        onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
            const auto closeForm = qScopeGuard([form] { form->close(); });
            form->mnuNewClick();
            form->ItemFrame()->AddItem(wash);
            QApplication::processEvents();
            ASSERT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
            if (shownShop)
                for (QLabel *label : form->findChildren<QLabel *>())
                    if (!label->text().isEmpty() && label->text() == QStringLiteral("Lorvant演示店"))
                        *shownShop = label->text();
            ASSERT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
            form->mnuAccountClick();
            bill = form->BillID();
        });
        QString message;
        modules.shell->systemWin().RunFunction(508, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return bill;
    }

    const QString kBranch = QStringLiteral("branch1");
    const QString kOtherChain = QStringLiteral("chain2");
    static inline TemplateDatabase *s_template = nullptr;
    std::unique_ptr<TransferShop> branch;
    std::unique_ptr<TransferShop> otherChain;
};

} // namespace

// A new salon's morning: the full synchronisation runs, then a customer's
// card is made. The server's heartbeat tells the shop, whose mirror takes
// the card; the server goes away, the card pays a wash on the mirror, and
// once the server is back the sale is booked there once.
TEST_F(ChainRoad, ACardMadeAfterTheMorningsSyncIsSoldOfflineAndBookedOnce)
{
    MessageService::Script script;
    modules.mirror->StartFullDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.mirror->Syncing(); }, 60000));
    ASSERT_FALSE(modules.mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty()) << script.texts().join('|').toStdString();

    const int card = issueCard(createCardType(), QStringLiteral("9001"), 300);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(mirrorSql(QStringLiteral("intID=?")), {card}).toInt(), 0);
    // The heartbeat carries the server's stamp of the change; beats come
    // often here so that the road does not wait out the shop's interval.
    modules.remoteModules->remote().SetHeartbeatIntervalMSec(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return local(mirrorSql(QStringLiteral("intID=?")), {card}).toInt() == 1; }, 60000))
        << "the new card never reached the mirror";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.mirror->Syncing(); }, 30000));
    const qint64 moneyAccount = 1000000000 + card;
    const QString mirrorMoney = QStringLiteral("select round(decMoneySurplus, 2) from su_member_Account where intID=?");
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 300);

    server->stop();
    modules.mirror->CanSwitchHalfOffline(true);
    modules.remoteModules->remote().SetLocalReduStatus(1);
    const int offlineBill = sellWashByCard(QStringLiteral("9001"), script);
    ASSERT_GT(offlineBill, 0) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {offlineBill}).toInt(), 1)
        << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(local(mirrorMoney, {moneyAccount}).toDouble(), 250);
    EXPECT_GT(pendingCalls(), 0);

    ASSERT_TRUE(server->start());
    modules.remoteModules->remote().SetLocalReduStatus(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pendingCalls() == 0; }, 150000));
    EXPECT_DOUBLE_EQ(serverMoney(card), 250);
    const QVariantList payments = serverRow(QStringLiteral("select count(*) from SvrAccountDetails where CardID=? and Money<0"), {card});
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.first().toInt(), 1);
}

// The demo shop issues a card; it and its branch each take a deposit on it
// under the same bill code of their own numbering. The card's history names both
// shops, and the cashier shows the shop the card belongs to.
TEST_F(ChainRoad, ACardsHistoryNamesTheShopOfEachBookingAndTheCashierTheCardsShop)
{
    MessageService::Script script;
    const int card = issueCard(createCardType(), QStringLiteral("9002"), 300);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    // Each shop numbers its own bills: both deposits come as "000001".
    const QString billCode = QStringLiteral("000001");
    for (Tdm_RemoteSvr *shop : {&modules.remoteModules->remote(), branch->svr.get()}) {
        const QDomDocument deposit = call(*shop, QStringLiteral("Card_MoneyAccountFund"),
                                          {{"CardID", QString::number(card)}, {"AccountMoney", QStringLiteral("50")},
                                           {"FundMoney", QStringLiteral("50")}, {"BillCode", billCode}});
        ASSERT_EQ(deposit.documentElement().attribute(QStringLiteral("Succeed")), QStringLiteral("True"))
            << deposit.toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(serverMoney(card), 400);

    const QDomDocument reply = call(modules.remoteModules->remote(), QStringLiteral("card_getaccountdetails"),
                                    {{"AccountID", QString::number(-(qint64(card) * 10 + 1))}});
    bool ok = false;
    const auto rows = MemberServiceData::readRecordSet(reply.documentElement().firstChildElement(QStringLiteral("RecordSet")), &ok);
    ASSERT_TRUE(ok) << reply.toString().toStdString();
    QStringList seen;
    for (const auto &r : rows)
        seen << r.value(QStringLiteral("vhrShopName")) + QLatin1Char(':') + r.value(QStringLiteral("vhrBillCode")) + QLatin1Char(':')
                    + r.value(QStringLiteral("decInMoney"));
    // The card's opening deposit was the demo shop's first bill too.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Lorvant演示店:") + billCode + QStringLiteral(":300"),
                                 QStringLiteral("Lorvant演示店:") + billCode + QStringLiteral(":50"),
                                 QStringLiteral("分店一:") + billCode + QStringLiteral(":50")}));

    QString shownShop;
    EXPECT_GT(sellWashByCard(QStringLiteral("9002"), script, &shownShop), 0) << script.texts().join('|').toStdString();
    EXPECT_EQ(shownShop, QStringLiteral("Lorvant演示店"));
}

// The demo shop sends two bottles of shampoo to its branch, which keeps its
// own shampoo under its own key and code row: the branch books them into its
// shampoo. The other chain sees neither the branch nor the bill.
TEST_F(ChainRoad, AProductBothShopsSellIsTransferredIntoTheBranchsOwnProduct)
{
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(shampoo, 0);
    db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='G101' where intID=?"), {shampoo});
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, 9101)"),
              {shampoo});
    // The branch's own shampoo: another row, another key on the server.
    branch->db.exec(QStringLiteral("insert into ProductItem (intID, intDataType, vhrCode, vhrName, decOutPrice, bitIsStop,"
                                   " vhrGlobalCode, decTotalAmount) values (5, 1, 'B101', '洗发水', 30, 0, 'G101', 0)"));
    branch->db.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, 5, 9201)"));

    RemoteTransferCall transferCall(modules.remoteModules->remote());
    MaterialAllotStock stock(modules.stock->material());
    TransferBills bills(db(), *modules.dao, transferCall, stock, [this] { return modules.sys->GetNow(); });
    const NewAllotBill fresh = bills.NewBill();
    AllotBill bill;
    bill.billCode = fresh.billCode;
    bill.billDate = modules.sys->GetNow().date();
    for (const AllotShop &s : fresh.destShops)
        if (s.name == QStringLiteral("分店一"))
            bill.destShopId = s.id, bill.destShopName = s.name;
    ASSERT_GT(bill.destShopId, 0);
    AllotLine line;
    line.localItemId = shampoo;
    line.productName = QStringLiteral("洗发水");
    line.amount = 2;
    line.money = 24;
    bill.lines = {line};
    bill.totalMoney = 24;
    ASSERT_EQ(bills.Commit(bill, false), TransferBills::Outcome::Done);
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 18);

    const AllotBill incoming = branch->bills->LoadBill(bill.id);
    ASSERT_EQ(incoming.lines.size(), 1);
    EXPECT_EQ(incoming.lines[0].localItemId, 5);
    ASSERT_EQ(branch->bills->Confirm(incoming, incoming.lines, false), TransferBills::Outcome::Done);
    EXPECT_DOUBLE_EQ(branch->stockOf(5), 2);
    EXPECT_EQ(branch->db.scalar(QStringLiteral("select count(*) from Material_BillEntry where ifnull(intMaterialID, 0)=0")).toInt(), 0);

    // The other chain: no shop of the first among its destinations, and the
    // bill is not there for it.
    for (const AllotShop &s : otherChain->bills->NewBill().destShops)
        EXPECT_TRUE(s.name != QStringLiteral("分店一") && s.name != QStringLiteral("Lorvant演示店")) << s.name.toStdString();
    EXPECT_THROW(otherChain->bills->LoadBill(bill.id), Exception);
}

// The second chain's customer and card on the one server, then the demo
// shop's morning: its full synchronisation fills its mirror with its own
// cards and none of the other chain's. The other chain cannot move the
// demo's member with a record set tucked into its record, and a session id a
// client offers is not the one the server keeps.
TEST_F(ChainRoad, AChainsMirrorHoldsNoneOfAnotherChainsRowsAndItsForeignRecordsAndSessionsAreRefused)
{
    MessageService::Script script;
    Tdm_RemoteSvr &other = *otherChain->svr;
    const int otherMember = other.InsertMemberR(QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><Code Value=\"C2\"/>"
                                                               "<Name Value=\"李雷\"/><MobilePhone Value=\"13911112222\"/>"
                                                               "</Row></Rows></Data>"))
                                .toInt();
    ASSERT_GT(otherMember, 0);
    const QString otherType = other.InsertMemberCardTypeR(QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><Code Value=\"09\"/>"
                                                                         "<Name Value=\"银卡\"/></Row></Rows></Data>"));
    ASSERT_GT(otherType.toInt(), 0) << otherType.toStdString();
    const int otherCard = other.InsertMemberCardR(QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><CardNO Value=\"C2-0001\"/>"
                                                                 "<MemberID Value=\"%1\"/><CardTypeID Value=\"%2\"/></Row></Rows></Data>")
                                                      .arg(otherMember)
                                                      .arg(otherType),
                                                  800, 800)
                              .toInt();
    ASSERT_GT(otherCard, 0);

    const int card = issueCard(createCardType(), QStringLiteral("9003"), 300);
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    modules.mirror->StartFullDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.mirror->Syncing(); }, 60000));
    ASSERT_FALSE(modules.mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(mirrorSql(QStringLiteral("intID=?")), {card}).toInt(), 1);
    EXPECT_EQ(local(mirrorSql(QStringLiteral("intID=? or vhrCardNo='C2-0001'")), {otherCard}).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_Info where intID=? or vhrMobilePhone='13911112222'"), {otherMember})
                  .toInt(),
              0);
    EXPECT_EQ(local(QStringLiteral("select count(*) from su_member_Account where intCardID=? or intID=?"),
                    {otherCard, 1000000000 + otherCard})
                  .toInt(),
              0);
    EXPECT_GT(local(QStringLiteral("select count(*) from su_member_Account where intCardID=?"), {card}).toInt(), 0);

    // The demo's member, named by the other chain in a record that carries a
    // record set where a field would be.
    const int demoMember = serverRow(QStringLiteral("select MemberID from SvrCards where ID=?"), {card}).value(0).toInt();
    ASSERT_GT(demoMember, 0);
    const QString nested = QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><ID Value=\"%1\"/><Code Value=\"X\"/>"
                                          "<Name Value=\"改名\"/><X><RecordSet><Fields/><Records/></RecordSet></X></Row></Rows></Data>")
                               .arg(demoMember);
    bool moved = false;
    try {
        moved = other.UpdateMember(nested);
    } catch (const std::exception &) {
        moved = false;
    }
    EXPECT_FALSE(moved);
    EXPECT_EQ(serverRow(QStringLiteral("select Name from SvrMembers where ID=?"), {demoMember}).value(0).toString(),
              QStringLiteral("王芳"));

    // A client that offers its own session id at the log-in.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    auto cookies = std::make_shared<ServerCookieStore>();
    cookies->store({QNetworkCookie("QuellixSession", "aaaa")}, QUrl(base));
    SoapClient offering;
    offering.setUrl(base + QStringLiteral("/WSBasic.asmx"));
    offering.setCookieStore(cookies);
    offering.setTimeouts({5000, 5000, 5000});
    const QString token = offering.Invoke(QStringLiteral("GetTOKEN"));
    const QString reply = offering.Invoke(QStringLiteral("Login3"),
                                          {SoapArg::text(QStringLiteral("user"), kOtherChain),
                                           SoapArg::text(QStringLiteral("password"),
                                                         Tdm_RemoteSvr::PasswordDigest(QStringLiteral("chain2-pw"), token)),
                                           SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("aaaa")),
                                           SoapArg::text(QStringLiteral("sContext"), QString())});
    ASSERT_TRUE(reply.contains(QStringLiteral("Succeed=\"True\""))) << reply.toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("\"aaaa\"")));
    EXPECT_TRUE(offering.InvokeBool(QStringLiteral("IsLogined")));
    EXPECT_EQ(serverRow(QStringLiteral("select count(*) from Sessions where vhrCookie='aaaa'"), {}).value(0).toInt(), 0);
}
