/*
 * Checks how the time items of a package card type get their rates from the server, and how a
 * deposit on such a card is split between its money account and the uses bought. RateModule sets
 * up the card type first, then its two server rates and the one local item, because the rates need
 * the card type's id and the tables that a first load creates. The tests then load the rates
 * directly, or drive the split dialog and read the fund lines it hands back.
 */
#include "tests/members/DepositFixture.h"

#include "cards/CardStores.h"
#include "cards/CardTypeServices.h"
#include "tests/cards/FakeCardTypeNeighbours.h"
#include "tests/testmain/FakeRunContext.h"
#include "cards/CardTypeTimeRates.h"
#include "cards/ui/Tfm_AvailableCardSufficientSetting.h"
#include "core/gui/MessageService.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace quellix;
using test::DepositModule;
using test::raisedText;
using test::u;

namespace {

// A package card type of shop 12 with two time items on the server: item
// 9031, known here as the local item 31, at 10 uses for 500, and item 9099,
// which this shop lacks.
struct RateModule : DepositModule
{
    CardStores stores{*db};
    test::FakeCardTypeNeighbours neighbours;
    test::FakeRunContext context;
    // Must stay declared below stores, neighbours and context: members are initialised in
    // declaration order, and this one is built from them.
    CardTypeServices cardTypes{.member = *dm,
                               .dao = *dao,
                               .stores = stores,
                               .server = neighbours,
                               .shop = neighbours,
                               .context = context};
    int cardType = 0;
    QString newStyle = QStringLiteral("true");

    RateModule()
    {
        // Forwards the remote calls to the fixture's svr. The lambda keeps this, so a RateModule
        // has to stay where it was constructed.
        neighbours.remoteCall = [this](const QString &verb, const QString &params) {
            return svr->CommonRemoteCallSync(verb, params, false);
        };
        context.params.insert(QStringLiteral("EnableACNewStyle"), newStyle);
        MemTable &t = dm->dxMD_MemberCardType;
        t.open();
        t.append();
        test::setFields(t, {{"Code", "03"}, {"Name", u("套餐")}, {"SaleType", 3}, {"Discount", 1}, {"TimeMoney", 0},
                            {"TimeRate", 0}, {"IsStop", 0}, {"JFRate", 1}, {"ShowNO", 1}});
        t.post();
        cardType = dm->InsertCardType();
        // The server makes its card-type tables on their first use.
        EXPECT_TRUE(CardTypeTimeRates::Load(cardTypes, cardType).isEmpty());
        const bool added = main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            // One arg call fills both %1 marks, since QString::arg replaces each occurrence of the
            // lowest-numbered mark.
            return q.exec(QStringLiteral("INSERT INTO SvrCardTypeTimeItems (CardTypeID, ItemID, Time, Money, DefaultTime) "
                                         "VALUES (%1, 9031, 10, 500, 0), (%1, 9099, 1, 80, 0)")
                              .arg(cardType));
        });
        EXPECT_TRUE(added);
        db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType, bitIsStop, uGUID, "
                                "vhrGlobalCode) values (31, 'X01', ?, 0, 0, 'g-31', 'G01')"),
                 {u("洗发")});
        // Ties server item 9031 to the row above through its uGUID 'g-31'. Item 9099 gets no such
        // key, which is why it loads with the local id 0.
        dao->StoreGlobalKey(46, 9031, QStringLiteral("g-31"));
    }
};

QString fundParam(const QString &line, const char *name)
{
    return Tvx_StrTools::GetParamValue(line, QLatin1String(name));
}

} // namespace

TEST(CardTypeTimeRates, RatesComeWithTheLocalItemsAndTheirNames)
{
    RateModule m;
    const QList<OpenCardFundSplit::TimeRow> rows = CardTypeTimeRates::Load(m.cardTypes, m.cardType);
    // Both server rows are kept, the unknown one with item 0, so the row count follows the server
    // and not the shop's items.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].ItemID, 31);
    EXPECT_DOUBLE_EQ(rows[0].RateTime, 10);
    EXPECT_DOUBLE_EQ(rows[0].RateMoney, 500);
    EXPECT_EQ(rows[1].ItemID, 0);
    const struct
    {
        int item;
        const char *code, *name;
    } cases[] = {{31, "X01", "(公)洗发"}, {0, "", "[本店无此项目]"}, {-1, "", "[本店无此项目]"}};
    for (const auto &c : cases) {
        QString code, name;
        CardTypeTimeRates::ItemLabel(*m.db, c.item, code, name);
        EXPECT_EQ(code, QLatin1String(c.code));
        EXPECT_EQ(name, u(c.name));
    }
    EXPECT_EQ(CardTypeTimeRates::ServerItem(m.cardTypes, 31), 9031);
    EXPECT_TRUE(raisedText([&] { CardTypeTimeRates::Load(m.cardTypes, 999999); })
                    .startsWith(u("从服务端取得计次项目次数比数据失败：")));
}

// Through the real dialog: uses bought price the item at its rate, the
// totals follow, and the kept split comes back as fund lines.
TEST(CardFundSetting, AKeptSplitComesBackAsFundLinesAndTotals)
{
    RateModule m;
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QStringList names;
    QString moneyAccount;
    // Registered before Execute, which blocks until the dialog closes; the values read inside go
    // to the locals above and are compared afterwards.
    test::onNextModal<Tfm_AvailableCardSufficientSetting>([&](Tfm_AvailableCardSufficientSetting *d) {
        for (int r = 0; r < d->grdAccount->rowCount(); ++r)
            names << d->grdAccount->item(r, Tfm_AvailableCardSufficientSetting::ColName)->text();
        // Six uses at 500 per 10 cost 300. The label is read after this line, since the new text
        // in the cell is what moves its total.
        d->grdAccount->item(0, Tfm_AvailableCardSufficientSetting::ColFundTime)->setText(QStringLiteral("6"));
        moneyAccount = d->lblMoneyAccount->text();
        test::shot(*d, "card-fund-setting");
        d->btnSave->click();
    });
    QStringList lines;
    // These go in as the deposit, 1200 credited for 1000 received, and come back with the split:
    // times turns from 0 into 6.
    double account = 1200, fund = 1000, times = 0, present = 0, cent = 0;
    ASSERT_TRUE(Tfm_AvailableCardSufficientSetting::Execute(m.cardTypes, true, m.cardType, lines, true, account, fund,
                                                            times, present, cent));
    EXPECT_EQ(names, (QStringList{u("(公)洗发"), u("[本店无此项目]")}));
    // 1000 received with 200 present, 6 uses worth 300: 900 on the money account.
    EXPECT_EQ(moneyAccount, QStringLiteral("900.00"));
    EXPECT_DOUBLE_EQ(account, 1200);
    EXPECT_DOUBLE_EQ(fund, 1000);
    EXPECT_DOUBLE_EQ(times, 6);
    EXPECT_DOUBLE_EQ(present, 0);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(fundParam(lines[0], "Money"), QStringLiteral("900"));
    // The 1000 received is shared out by value over the 1200 credited: 900 * 1000 / 1200 = 750
    // here and 300 * 1000 / 1200 = 250 for the uses, together 1000 again.
    EXPECT_EQ(fundParam(lines[0], "FundMoney"), QStringLiteral("750"));
    EXPECT_EQ(fundParam(lines[1], "ItemID"), QStringLiteral("9031"));
    EXPECT_EQ(fundParam(lines[1], "FundTime"), QStringLiteral("6"));
    EXPECT_EQ(fundParam(lines[1], "Money"), QStringLiteral("300"));
    EXPECT_EQ(fundParam(lines[1], "FundMoney"), QStringLiteral("250"));
    EXPECT_EQ(script.texts(), QStringList{u("确定保存本次设置 ?")});
}

TEST(CardFundSetting, UsesOfAnItemThisShopLacksAreRefused)
{
    RateModule m;
    Tfm_AvailableCardSufficientSetting d(m.cardTypes, false, nullptr);
    d.Init(m.cardType, {}, true, 0, 100);
    ASSERT_EQ(d.grdAccount->rowCount(), 2);
    // Row 1 is server item 9099, which has no local item, so a single use of it must stop the
    // save: SaveSettings returns false after one message and never gets to the question about
    // saving.
    d.grdAccount->item(1, Tfm_AvailableCardSufficientSetting::ColFundTime)->setText(QStringLiteral("1"));
    MessageService::Script script;
    EXPECT_FALSE(d.SaveSettings());
    EXPECT_EQ(script.texts(), QStringList{u("不能给本店不存在的或无效的计次项目充值")});
}
