#include "PayFixture.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "payment/CardSpecifyPayModel.h"
#include "payment/PayParams.h"
#include "payment/ui/Tfm_CardSpecifyPay.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace quellix::test {
namespace {

struct SpecifyField
{
    const char *name;
    FieldType type;
};

// A reply of the card-account client: one record set under a Data root.
QDomDocument specifyReply(const QList<SpecifyField> &fields, const QList<QVariantList> &rows)
{
    // The columns are added before the table is opened and the rows afterwards. Text columns get a
    // width of 50; the other types take 0.
    MemTable table;
    for (const SpecifyField &f : fields)
        table.addField(QString::fromLatin1(f.name), f.type, f.type == FieldType::WideString ? 50 : 0);
    table.open();
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    Tvx_XMLTools::SaveDataSetToXml(doc.documentElement(), table);
    return doc;
}

// Builds one earlier payment in the parameter form that Load takes. Its account id is matched
// against both the count accounts and the extra accounts, so the id decides what the payment turns
// into.
QString specifyPay(int account, double amount, int detail, int item, double price = 0)
{
    QString s;
    Tvx_StrTools::SetParamValue(s, QStringLiteral("PayBandAccountID"), QString::number(account));
    Tvx_StrTools::SetParamValue(s, QStringLiteral("Amount"), QString::number(amount));
    Tvx_StrTools::SetParamValue(s, QStringLiteral("ItemDetailID"), QString::number(detail));
    Tvx_StrTools::SetParamValue(s, QStringLiteral("ItemID"), QString::number(item));
    Tvx_StrTools::SetParamValue(s, QStringLiteral("Price"), QString::number(price));
    return s;
}

// A package card on the business day 2026-12-14: ordinary wash (3 counts
// worth 90) and an unavailable cut; a valid package (11) with care counts,
// a voided one (12) and an expired one (13); extra accounts 41 (500, no
// limit), 42 (ends today) and 43 (voided), all of category 7, which may buy
// everything but item 602. Items 601 (product of category 900), 602
// (service of category 800) and the stopped 603.
class CardSpecifyPay : public PayFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the inserts below need its database.
        PayFixture::SetUp();
        db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (950, 5, '01', ?)"),
                 {u("瓶")});
        const QString item = QStringLiteral("insert into ProductItem (intID, intDataType, vhrCode, vhrName, "
                                            "intProItemType, intUnit, bitIsStop) values (?,?,?,?,?,950,?)");
        // Both 601 and the stopped 603 are in category 900, so a list of that category shows
        // whether stopped items are left out. All three items use unit 950, whose name the lines
        // later show.
        db->exec(item, {601, 1, QStringLiteral("P01"), u("精油"), 900, 0});
        db->exec(item, {602, 0, QStringLiteral("S02"), u("染发"), 800, 0});
        db->exec(item, {603, 1, QStringLiteral("P03"), u("停用品"), 900, 1});
        const QString rule = QStringLiteral(
            "insert into Card_ExtraAccountLimitItems (intCEACID, intType, intItemCate, intItemID) values (?,?,?,?)");
        db->exec(rule, {7, 1, 1, 1});
        // This row names 602, the sole item of category 800, which is why that category comes out
        // empty for account 41.
        db->exec(rule, {7, 2, 4, 602});
    }

    // The bound card on the server, as the payment reads it.
    struct Card final : ICardSpecifyPayCard
    {
        // Package 12 is voided by its status, while 13 has status 0 and is out of date by its
        // limit alone. The empty limit of 11 means it does not expire.
        QDomDocument PackageSet(int) override
        {
            return specifyReply({{"intPackageID", FieldType::Integer}, {"intPackageItemID", FieldType::Integer},
                                 {"intStatus", FieldType::Integer}, {"dtmCreateTime", FieldType::WideString},
                                 {"dtmLifeLimitDate", FieldType::WideString}},
                                {{11, 711, 0, QStringLiteral("2026-10-01 09:00:00"), QString()},
                                 {12, 712, 1, QStringLiteral("2026-10-02 09:00:00"), QString()},
                                 {13, 713, 0, QStringLiteral("2026-10-03 09:00:00"), QStringLiteral("2026-12-01")}});
        }
        // The key is the package item id, such as 711, not the package id 11. Any id other than
        // 711 and 712 gets the name of the old package.
        QString PackageName(int item) override
        {
            return item == 711 ? u("美发套餐") : item == 712 ? u("护肤套餐") : u("旧套餐");
        }
        // Account 42 ends on the business day itself, the edge between valid and expired. Account
        // 43 has no end date, so its status alone rules it out.
        QDomDocument ExtraAccounts(int) override
        {
            return specifyReply({{"intAccountID", FieldType::Integer}, {"vhrCode", FieldType::WideString},
                                 {"vhrName", FieldType::WideString}, {"intStatus", FieldType::Integer},
                                 {"intACateID", FieldType::Integer}, {"decMoneySurplus", FieldType::Float},
                                 {"dtmLifeLimitDate", FieldType::WideString}, {"dtmCreateTime", FieldType::WideString}},
                                {{41, QStringLiteral("A1"), u("美容卡金"), 0, 7, 500.0, QString(),
                                  QStringLiteral("2026-11-02 10:00:00")},
                                 {42, QStringLiteral("A2"), u("今日到期"), 0, 7, 80.0, QStringLiteral("2026-12-14"),
                                  QString()},
                                 {43, QStringLiteral("A3"), u("作废卡金"), 1, 7, 60.0, QString(), QString()}});
        }
        QDomDocument TimeItems(int card) override
        {
            // Any card but 4 fails here, which lets a test see an error of the accounts pass out
            // of Execute.
            if (card != 4)
                throw Exception(u("该卡未提前绑定不能做本操作"));
            // The tests address these rows by position: 0 wash, 1 unavailable cut, 2 care of
            // package 11, 3 mask of the voided package 12. Package 0 marks the ordinary counts.
            // The wash has 3 counts worth 90, hence a unit price of 30.
            return specifyReply(
                {{"intAccountID", FieldType::Integer}, {"intItemID", FieldType::Integer},
                 {"intItemType", FieldType::Integer}, {"intPackageID", FieldType::Integer},
                 {"vhrItemCateName", FieldType::WideString}, {"vhrItemName", FieldType::WideString},
                 {"vhrUnit", FieldType::WideString}, {"decTimeSurplus", FieldType::Float},
                 {"decMoneySurplus", FieldType::Float}, {"intItemStatus", FieldType::Integer}},
                {{21, 501, 1, 0, u("洗护"), u("洗发"), u("次"), 3.0, 90.0, 0},
                 {22, 502, 1, 0, u("剪烫"), u("剪发"), u("次"), 5.0, 100.0, 1},
                 {23, 503, 1, 11, u("护理"), u("头皮护理"), u("次"), 4.0, 200.0, 0},
                 {24, 504, 1, 12, u("护理"), u("面膜"), u("次"), 2.0, 40.0, 0}});
        }
    };
    // The shop over the test database, its run parameters in the fixture.
    struct Shop final : ICardSpecifyPayShop
    {
        explicit Shop(CardSpecifyPay &t) : t(t) {}
        void ServiceCategories(PickList &list) override { list.append(QStringLiteral("01.") + u("美发"), 800); }
        void ProductCategories(PickList &list) override { list.append(QStringLiteral("02.") + u("精油"), 900); }
        bool ItemInfo(int item, QString &name, int &itemType, QString &unit) override
        {
            // Goes through the model's own reader, so names and units come from the rows that
            // SetUp inserted.
            return CardSpecifyPayModel::ReadItemInfo(*t.db, item, name, itemType, unit);
        }
        QList<ExtraAccountPayableItem> PayableItems(int accountCate, int category) override
        {
            // The rule rows in the database decide the answer, not a fixed list, so changing them
            // in SetUp changes what can be bought.
            return ExtraAccountPayableItems(*t.db, accountCate, -1, category);
        }
        void ExtraAccountItemPrice(int, int, int item, double &price, double &discount) override
        {
            // For 601 the price is 100 and the discount 80, which the model turns into a line
            // price of 80.
            price = item == 601 ? 100 : 50;
            discount = item == 601 ? 80 : -1;
        }
        QString GetRunParam(const QString &name, const QString &defaultValue) override
        {
            return t.runParams.value(name, defaultValue);
        }
        void SetRunParam(const QString &name, const QString &value) override { t.runParams.insert(name, value); }
        // A fixed day keeps the results independent of the clock: package 13, ending on
        // 2026-12-01, is expired, and account 42 is on its last day.
        QDate BusinessToday() override { return QDate(2026, 12, 14); }
        CardSpecifyPay &t;
    };


    CardSpecifyPayModel loaded(const QStringList &existing = {})
    {
        CardSpecifyPayModel model(services);
        model.Load(4, true, true, 1, existing);
        return model;
    }

    // Members are initialised in this order, so card and shop must stand before services, which is
    // built from them. The shop just keeps a reference to the fixture, so runParams may follow it.
    Card card;
    Shop shop{*this};
    CardSpecifyPayServices services{card, shop};
    QHash<QString, QString> runParams;
};

TEST_F(CardSpecifyPay, ExistingPaymentsPreselectCountsAndBecomeAccountLines)
{
    // Account 21 is a count account and 41 an extra account; 99 is neither, so that payment leaves
    // no trace among the lines.
    CardSpecifyPayModel model =
        loaded({specifyPay(21, 2, -5, 501), specifyPay(41, 3, -6, 601, 25), specifyPay(99, 1, -7, 602)});
    const CardSpecifyPayModel::TimeItem &wash = model.timeItems().at(0);
    EXPECT_DOUBLE_EQ(wash.consumeTime, 2);
    EXPECT_TRUE(wash.consume);
    // The detail id of the earlier payment stays with the row, so that Result can hand it back.
    EXPECT_EQ(wash.itemDetailID, -5);
    // Only a payment on one of the card's extra accounts becomes a line.
    ASSERT_EQ(model.lines().size(), 1);
    EXPECT_EQ(model.lines().at(0).itemName, u("精油"));
    EXPECT_EQ(model.lines().at(0).unit, u("瓶"));
    // The type of the line is not the stored intDataType, which is 1 for this item.
    EXPECT_EQ(model.lines().at(0).itemType, 2);
    // The account is reduced by the amount and not by amount times price: 500 - 3 = 497, although
    // the price is 25.
    EXPECT_DOUBLE_EQ(model.RemainingAfter(41), 497);
}

TEST_F(CardSpecifyPay, CountsAreCheckedBeforeTheyAreStored)
{
    // One model serves all the rows below, so each case starts from what the one before it left.
    CardSpecifyPayModel model = loaded();
    const struct
    {
        int row;
        double counts;
        // An empty text stands for acceptance. Using up exactly the 3 remaining counts is
        // accepted, while 5 is refused; the cut is refused though it has 5 left.
        const char *refusal;
    } cases[] = {{0, 5, "消费次数不能大于项目当前剩余次数"},
                 {0, -1, "消费次数不能小于零"},
                 {1, 1, "本计次项目当前不可用"},
                 {0, 3, ""},
                 {0, 0, ""}};
    for (const auto &c : cases) {
        const double before = model.timeItems().at(c.row).consumeTime;
        EXPECT_EQ(model.SetConsumeTime(c.row, c.counts), u(c.refusal)) << c.counts;
        const double stored = model.timeItems().at(c.row).consumeTime;
        // A refusal must leave the earlier count in place, and the consume mark has to follow the
        // stored count, not the typed one.
        EXPECT_DOUBLE_EQ(stored, *c.refusal ? before : c.counts);
        EXPECT_EQ(model.timeItems().at(c.row).consume, stored > 0);
    }
    // Ticking a row without counts sets it to 1, and unticking clears it.
    model.Tick(0, true);
    EXPECT_DOUBLE_EQ(model.timeItems().at(0).consumeTime, 1);
    model.Tick(0, false);
    EXPECT_DOUBLE_EQ(model.timeItems().at(0).consumeTime, 0);
    // The notice replaces the item's name altogether.
    EXPECT_EQ(model.timeItems().at(1).nameShown(), u("[项目不可用]"));
}

TEST_F(CardSpecifyPay, TreeHidesVoidedAndExpiredUntilAskedFor)
{
    CardSpecifyPayModel model = loaded();
    // Group headings are nodes as well, so the lists below hold them along with the entries, in
    // display order.
    const auto captions = [&model](bool packages, bool accounts) {
        QStringList texts;
        for (const CardSpecifyPayModel::Node &node : model.Tree(packages, accounts))
            texts << node.caption;
        return texts;
    };
    EXPECT_EQ(captions(false, false), (QStringList{u("套餐卡"), u("△普通计次项目"), u("已购买的套餐"),
                                                    u("△美发套餐 [26-10-01]"), u("附加卡金账户"), u("△美容卡金")}));
    // Packages show their creation date in square brackets, accounts their end date in round ones.
    // An account without an end date, such as 41, shows none, even though its creation date is
    // known.
    EXPECT_EQ(captions(true, true),
              (QStringList{u("套餐卡"), u("△普通计次项目"), u("已购买的套餐"), u("△美发套餐 [26-10-01]"),
                           u("△(废)护肤套餐 [26-10-02]"), u("△(过期)旧套餐 [26-10-03]"), u("附加卡金账户"),
                           u("△美容卡金"), u("△今日到期 (26-12-14)"), u("△(废)作废卡金")}));
    // The voided package's counts are shown but cannot be edited; the
    // account ending today is hidden by default yet still pays.
    EXPECT_FALSE(model.PackageEditable(12));
    EXPECT_TRUE(model.PackageEditable(11));
    EXPECT_TRUE(model.FindAccount(42)->canUse);
    EXPECT_EQ(model.FindAccount(41)->createTime, QDate(2026, 11, 2));
    EXPECT_FALSE(model.FindAccount(43)->canUse);
}

TEST_F(CardSpecifyPay, ExtraAccountsBuyOnlyWhatTheirRulesAdmit)
{
    CardSpecifyPayModel model = loaded();
    // Category 0 means no restriction by category. Of the three items 601 remains: a rule bars
    // 602, and 603 is stopped.
    const QList<CardSpecifyPayModel::BuyableItem> items = model.BuyableItems(41, 0);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).id, 601);
    EXPECT_TRUE(model.BuyableItems(41, 800).isEmpty());
    EXPECT_EQ(model.BuyableItems(41, 900).size(), 1);

    int line = -1;
    EXPECT_EQ(model.AddItem(41, items.at(0), &line), QString());
    // Adding the same item again reports the line already there, index 0, instead of appending a
    // second one.
    EXPECT_EQ(model.AddItem(41, items.at(0), &line), QString());
    ASSERT_EQ(model.lines().size(), 1);
    EXPECT_EQ(line, 0);
    EXPECT_DOUBLE_EQ(model.lines().at(0).price, 80); // 100 at 80 %
    EXPECT_EQ(model.AddItem(43, items.at(0)), u("该账户已停用或已过期不能做当前操作"));
    // Zero is already refused as an amount, whereas a price is refused when it falls below zero.
    EXPECT_EQ(model.SetLineAmount(0, 0), u("项目数量不能小于等于 0"));
    EXPECT_EQ(model.SetLinePrice(0, -1), u("项目单价数值不能小于 0"));
    EXPECT_EQ(model.SetLineAmount(0, 4), QString());
    // 500 - 4 = 496; the price of 80 plays no part.
    EXPECT_DOUBLE_EQ(model.RemainingAfter(41), 496);
    EXPECT_EQ(model.RemoveLine(0), QString());
    EXPECT_TRUE(model.lines().isEmpty());

    // An earlier payment on a voided account is still loaded as a line, but it can no longer be
    // removed.
    CardSpecifyPayModel voided = loaded({specifyPay(43, 1, -8, 601, 10)});
    EXPECT_EQ(voided.RemoveLine(0), u("该账户已作废或已过期不能进行当前操作"));
}

TEST_F(CardSpecifyPay, ResultListsCountsFirstThenAccountLines)
{
    // The stored value -1 reads as true and 0 as false. It is set before the model is created.
    runParams.insert(QStringLiteral("ACard_UTIBPrice"), QStringLiteral("-1"));
    // Five counts came in from an earlier choice though three are left.
    CardSpecifyPayModel model = loaded({specifyPay(41, 2, -6, 601, 25), specifyPay(21, 5, -5, 501)});
    EXPECT_TRUE(model.UsePurchasePrice());
    // Load takes the 5 counts over unchecked, so Confirm has to catch them. It looks at the counts
    // of the package it is given: 0, the ordinary ones, fails, while 11 passes.
    EXPECT_EQ(model.Confirm(0), u("项目“洗发”剩余次数不足"));
    EXPECT_EQ(model.Confirm(11), QString());
    ASSERT_EQ(model.SetConsumeTime(0, 2), QString());
    ASSERT_EQ(model.SetConsumeTime(2, 1), QString());
    EXPECT_EQ(model.Confirm(0), QString());

    // The extra-account payment was passed in first but comes last here: counts precede account
    // lines whatever the input order.
    const QStringList result = model.Result();
    ASSERT_EQ(result.size(), 3);
    // Reads one key of one entry. A comparison with an empty text below means that the entry
    // carries no value for that key.
    const auto at = [&result](int i, const char *key) { return payparam::get(result.at(i), QString::fromLatin1(key)); };
    EXPECT_EQ(at(0, "ConsumeCate"), QStringLiteral("1"));
    EXPECT_EQ(at(0, "AccountID"), QStringLiteral("21"));
    // Counts left after this use: 3 - 2 = 1. The price below is 90 / 3, written with two decimals.
    EXPECT_EQ(at(0, "TimeSurplus"), QStringLiteral("1"));
    EXPECT_EQ(at(0, "Price"), QStringLiteral("30.00"));
    EXPECT_EQ(at(0, "ItemDetailID"), QStringLiteral("-5"));
    EXPECT_EQ(at(0, "PackageName"), QString());
    EXPECT_EQ(at(1, "AccountID"), QStringLiteral("23"));
    // The package name comes with counts of a bought package; the ordinary wash above has none.
    EXPECT_EQ(at(1, "PackageName"), u("美发套餐"));
    EXPECT_EQ(at(2, "ConsumeCate"), QStringLiteral("2"));
    EXPECT_EQ(at(2, "Amount"), QStringLiteral("2"));
    EXPECT_EQ(at(2, "Price"), QStringLiteral("25"));
    EXPECT_EQ(at(2, "TimeSurplus"), QString());

    // The switch is stored at once, without a Confirm, and the count entries then carry no price.
    model.SetUsePurchasePrice(false);
    EXPECT_EQ(runParams.value(QStringLiteral("ACard_UTIBPrice")), QStringLiteral("0"));
    EXPECT_EQ(payparam::get(model.Result().at(0), QStringLiteral("Price")), QString());
}

TEST_F(CardSpecifyPay, FormShowsEachNodeAndRefusesThroughMessages)
{
    // Collects the messages that the dialog would show, so refusals can be compared at the end and
    // do not wait for a user.
    MessageService::Script script;
    Tfm_CardSpecifyPay dialog(services, 4, true, false, 1, {});
    dialog.show();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
    // The dialog opens on the ordinary counts: the wash and the cut. The other two rows belong to
    // packages.
    ASSERT_EQ(dialog.TimeGrid()->rowCount(), 2);
    EXPECT_EQ(dialog.TypeCounts(0, 5), u("消费次数不能大于项目当前剩余次数"));
    dialog.TickRow(0, true);
    EXPECT_EQ(dialog.TimeGrid()->item(0, 6)->text(), QStringLiteral("1"));
    shot(dialog, "Tfm_CardSpecifyPay_items");

    dialog.SelectNode(1, 0);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    // Voided packages are hidden at first, so they are switched on before package 12 is selected.
    // Its grid is then shown but disabled.
    dialog.ShowOldPackages(true);
    dialog.SelectNode(3, 12);
    EXPECT_FALSE(dialog.TimeGrid()->isEnabled());

    dialog.SelectNode(4, 41);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 2);
    EXPECT_EQ(dialog.RemainingLabel()->text(), QStringLiteral("500"));
    // With no line on the account there is nothing to remove.
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    EXPECT_EQ(dialog.AddBuyable(0), QString());
    EXPECT_EQ(dialog.AddBuyable(0), QString());
    ASSERT_EQ(dialog.LineGrid()->rowCount(), 1);
    // Without price editing the price cell is read-only.
    EXPECT_FALSE(dialog.LineGrid()->item(0, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(dialog.TypeLineAmount(0, 0), u("项目数量不能小于等于 0"));
    EXPECT_EQ(dialog.TypeLineAmount(0, 2), QString());
    // The typed amount replaces what the two additions left: 500 - 2 = 498.
    EXPECT_EQ(dialog.RemainingLabel()->text(), QStringLiteral("498"));
    shot(dialog, "Tfm_CardSpecifyPay_account");
    // Exactly the two refusals were shown; accepted changes raise no message.
    EXPECT_EQ(script.texts(), (QStringList{u("消费次数不能大于项目当前剩余次数"), u("项目数量不能小于等于 0")}));
}

// What the cashier types into the grids' cells goes through the same checks.
TEST_F(CardSpecifyPay, TypedCellsAreCheckedAndKeptInTheModel)
{
    MessageService::Script script;
    Tfm_CardSpecifyPay dialog(services, 4, true, true, 1, {});
    dialog.show();
    // Setting the text of a cell raises the grid's change signal, as typing does, so the edit
    // takes the same path as the cashier's.
    dialog.TimeGrid()->item(0, 6)->setText(QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(dialog.model().timeItems().at(0).consumeTime, 0);
    dialog.TimeGrid()->item(0, 6)->setText(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(dialog.model().timeItems().at(0).consumeTime, 2);
    // The check box in column 7 follows the typed count, and clearing it sets the count back to 0.
    EXPECT_EQ(dialog.TimeGrid()->item(0, 7)->checkState(), Qt::Checked);
    dialog.TimeGrid()->item(0, 7)->setCheckState(Qt::Unchecked);
    EXPECT_DOUBLE_EQ(dialog.model().timeItems().at(0).consumeTime, 0);

    dialog.SelectNode(4, 41);
    ASSERT_EQ(dialog.AddBuyable(0), QString());
    // Both wrong entries, amount 0 and price -2, are refused before the valid amount 3 is typed.
    // The line therefore ends with amount 3 at the untouched price of 80, and the account shows
    // 500 - 3 = 497.
    dialog.LineGrid()->item(0, 1)->setText(QStringLiteral("0"));
    dialog.LineGrid()->item(0, 3)->setText(QStringLiteral("-2"));
    dialog.LineGrid()->item(0, 1)->setText(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(dialog.model().lines().at(0).amount, 3);
    EXPECT_DOUBLE_EQ(dialog.model().lines().at(0).price, 80);
    EXPECT_EQ(dialog.RemainingLabel()->text(), QStringLiteral("497"));
    EXPECT_EQ(script.texts(), (QStringList{u("消费次数不能大于项目当前剩余次数"), u("项目数量不能小于等于 0"),
                                           u("项目单价数值不能小于 0")}));
}

TEST_F(CardSpecifyPay, ExecuteReturnsTheListOrNothingAndKeepsTheBox)
{
    bool usePurchasePrice = false;
    // The handler is set up before Execute, which does not return until the dialog closes.
    onNextModal<Tfm_CardSpecifyPay>([](Tfm_CardSpecifyPay *d) {
        d->TickRow(0, true);
        d->findChild<QCheckBox *>()->setChecked(true);
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("取消 Esc"))
                b->click();
    });
    // Cancelling gives no list, but the price box is not part of what is cancelled: both the
    // caller's variable and the run parameter keep the new state.
    EXPECT_FALSE(Tfm_CardSpecifyPay::Execute(services, 4, usePurchasePrice, true, true, 1, {}));
    EXPECT_TRUE(usePurchasePrice);
    EXPECT_EQ(runParams.value(QStringLiteral("ACard_UTIBPrice")), QStringLiteral("-1"));

    onNextModal<Tfm_CardSpecifyPay>([](Tfm_CardSpecifyPay *d) {
        d->TypeCounts(0, 2);
        // F2 confirms the dialog. The event goes straight to it, so the test does not depend on
        // keyboard focus.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(d, &f2);
    });
    const std::optional<QStringList> result = Tfm_CardSpecifyPay::Execute(services, 4, usePurchasePrice, true, true, 1, {});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1);
    EXPECT_EQ(payparam::get(result->at(0), QStringLiteral("Amount")), QStringLiteral("2"));

    // A card the accounts cannot answer for: the text, and no dialog.
    try {
        // No handler is set up here, because the error must come out before any dialog is shown.
        Tfm_CardSpecifyPay::Execute(services, 5, usePurchasePrice, true, true, 1, {});
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("该卡未提前绑定不能做本操作"));
    }
}

} // namespace
} // namespace quellix::test
