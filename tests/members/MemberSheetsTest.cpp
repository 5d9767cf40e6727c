/*
 * Drives the weight-loss sheet and the card sale history as real forms against a test database,
 * then compares what the widgets show with what the tables hold. The weight-loss forms live in
 * separate blocks, so a reopened sheet has to get its content from the database. The sale-history
 * tests write their bills first, since preparing the form already runs the query. Host callbacks
 * are likewise set before the form opens.
 */
#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"

#include "members/TDM_MemberRecords.h"
#include "members/ui/TfrmMemberCardSaleLog.h"
#include "members/ui/TfrmMember_Info_WeightLoss.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>

using namespace quellix;

namespace {

using MemberSheets = test::MemberForms;

// Texts come back in row order, not in the order of ticking, so expected lists must follow the
// list widget. With nothing ticked the result is empty.
QStringList ticked(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

TEST_F(MemberSheets, AWeightLossSheetIsCreatedReopenedAndDeleted)
{
    {
        TfrmMember_Info_WeightLoss sheet(s, 5, QStringLiteral("李四"));
        sheet.Prepare();
        sheet.btnSaveClick();
    }
    EXPECT_EQ(1, db->scalar(QStringLiteral("select count(*) from Member_Info_WeightLoss where intMemberID=5")).toInt());
    EXPECT_EQ(QString(), db->scalar(QStringLiteral("select WeightLossMode from Member_Info_WeightLoss")).toString());
    // A field left blank is stored as NULL, not as 0, so a height nobody entered cannot be read as
    // a number.
    EXPECT_TRUE(db->scalar(QStringLiteral("select Height from Member_Info_WeightLoss")).isNull());
    {
        TfrmMember_Info_WeightLoss sheet(s, 5, QStringLiteral("李四"));
        sheet.Prepare();
        sheet.Methods()->item(1)->setCheckState(Qt::Checked);   // 运动
        sheet.Methods()->item(7)->setCheckState(Qt::Checked);   // 其他
        sheet.Edit(QStringLiteral("Height"))->setText(QStringLiteral("165.5"));
        sheet.Edit(QStringLiteral("FatnessCause"))->setText(QStringLiteral("久坐"));
        test::shot(sheet, "member-weight-loss");
        sheet.btnSaveClick();
    }
    // Still one row: saving a reopened sheet must not add a second record for the member.
    EXPECT_EQ(1, db->scalar(QStringLiteral("select count(*) from Member_Info_WeightLoss")).toInt());
    // The ticks are stored by one-based position, with a comma before, between and after them:
    // rows 1 and 7 of the list become 2 and 8, giving ",2,8,".
    EXPECT_EQ(QStringLiteral(",2,8,"), db->scalar(QStringLiteral("select WeightLossMode from Member_Info_WeightLoss")).toString());
    EXPECT_DOUBLE_EQ(165.5, db->scalar(QStringLiteral("select Height from Member_Info_WeightLoss")).toDouble());
    {
        TfrmMember_Info_WeightLoss sheet(s, 5, QStringLiteral("李四"));
        sheet.Prepare();
        EXPECT_EQ(QStringList({QStringLiteral("运动"), QStringLiteral("其他")}), ticked(sheet.Methods()));
        EXPECT_EQ(QStringLiteral("久坐"), sheet.Edit(QStringLiteral("FatnessCause"))->text());
        // The script must be in place before the click, because the confirmation is asked and
        // answered inside btnDelClick.
        MessageService::Script script;
        script.answer(MessageService::Answer::Ok);
        sheet.btnDelClick();
        EXPECT_EQ(QStringList{QStringLiteral("确定要删除吗?")}, script.texts());
    }
    EXPECT_EQ(0, db->scalar(QStringLiteral("select count(*) from Member_Info_WeightLoss")).toInt());
    {
        TfrmMember_Info_WeightLoss sheet(s, 5, QStringLiteral("李四"));
        sheet.Prepare();
        EXPECT_TRUE(ticked(sheet.Methods()).isEmpty());
        EXPECT_TRUE(sheet.Edit(QStringLiteral("Height"))->text().isEmpty());
    }
}

TEST_F(MemberSheets, TheSheetOpensOnlyWhenSwitchedOn)
{
    host.weightLossVisible = [] { return false; };
    // A sheet that opened anyway is closed by this timer, which ends with the test.
    bool opened = false;
    QTimer guard;
    guard.setInterval(20);
    // If the sheet opened, Execute would wait in its modal event loop and the test would hang
    // there. The timer fires inside that loop, so the failure reaches the expectation below.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *sheet = qobject_cast<TfrmMember_Info_WeightLoss *>(QApplication::activeModalWidget())) {
            opened = true;
            sheet->reject();
        }
    });
    guard.start();
    TfrmMember_Info_WeightLoss::Execute(s, 5, QStringLiteral("李四"));
    EXPECT_FALSE(opened);
}

class SaleHistory : public test::MemberForms
{
protected:
    // Writes one bill with one entry line. The date is the fill date, and money is the discounted
    // total of the whole line, not a unit price.
    void addBill(const QString &code, const QString &card, const QString &name, const QString &date, int settled,
                 int voided, int itemId, const QString &item, double amount, double money, bool assigned = false)
    {
        db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate, vhrBuyerName, vhrBuyerCardCode,"
                                " intIsAccount, intBackOut) values (?, ?, ?, ?, ?, ?)"),
                 {code, date, name, card, settled, voided});
        // Has to be read before the next insert, which would replace it with the entry's own id;
        // the entry and the assigner row both point at the bill through it.
        const qint64 bill = db->lastInsertId();
        db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, vhrItemName, decAmount, decDiscountTotal,"
                                " vhrEmployeeName) values (?, ?, ?, ?, ?, '小美')"),
                 {bill, itemId, item, amount, money});
        if (assigned)
            db->exec(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, bitIsAssigner) values (?, 1)"), {bill});
    }
};

// Five bills, of which two may show for card C1: B3 is not settled, B4 is settled but voided, and
// B5 belongs to card C2.
TEST_F(SaleHistory, OnlySettledLinesOfTheCardOrCustomer)
{
    addBill(QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("李四"), QStringLiteral("2026-12-14 10:00:00"), 1, 0,
            7, QStringLiteral("洗发"), 1, 30, true);
    addBill(QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("李四"), QStringLiteral("2026-12-10 10:00:00"), 1, 0,
            8, QStringLiteral("染发"), 2, 200);
    addBill(QStringLiteral("B3"), QStringLiteral("C1"), QStringLiteral("李四"), QStringLiteral("2026-12-14 11:00:00"), 0, 0,
            7, QStringLiteral("洗发"), 1, 30);
    addBill(QStringLiteral("B4"), QStringLiteral("C1"), QStringLiteral("李四"), QStringLiteral("2026-12-14 12:00:00"), 1, 1,
            7, QStringLiteral("洗发"), 1, 30);
    addBill(QStringLiteral("B5"), QStringLiteral("C2"), QStringLiteral("王五' or '1'='1"), QStringLiteral("2026-12-14 10:00:00"),
            1, 0, 7, QStringLiteral("洗发"), 1, 30);
    // Names and ids are parallel lists, so an entry must be added to both at the same position.
    // Kinds other than 0 add nothing.
    host.itemCategories = [](int kind, QStringList &names, QStringList &ids) {
        if (kind == 0) {
            names << QStringLiteral("美发");
            ids << QStringLiteral("3");
        }
    };
    host.categoryItems = [](int, QStringList &names, QStringList &ids) {
        names << QStringLiteral("洗发") << QStringLiteral("染发");
        ids << QStringLiteral("7") << QStringLiteral("8");
    };

    TfrmMemberCardSaleLog history(s);
    history.Prepare(QStringLiteral("C1"), QString());
    ASSERT_EQ(2, history.Lines().rowCount());
    EXPECT_EQ(QStringLiteral("B1"), history.Lines().asString(QStringLiteral("单据号")));
    EXPECT_EQ(QStringLiteral("是"), history.Lines().asString(QStringLiteral("单据指定客")));
    EXPECT_EQ(QStringLiteral("查询条件：卡号等于C1;"), history.Status()->text());
    EXPECT_EQ(3, history.Grid()->rowCount());   // two lines and the totals
    EXPECT_EQ(QStringLiteral("共:2条"), history.Grid()->item(2, 1)->text());
    // 30 from B1 plus 200 from B2. B2 has an amount of 2, and its 200 is not multiplied by it.
    EXPECT_EQ(QStringLiteral("230.00"), history.Grid()->item(2, 6)->text());
    EXPECT_EQ(QStringLiteral("指定客"), history.Grid()->horizontalHeaderItem(8)->text());
    test::shot(history, "member-sale-log");

    history.ItemBox()->setChecked(true);
    // Index 1 picks 染发, whose id 8 occurs on B2 alone. The end date is not touched and keeps the
    // form's own default, which the status line shows as 2026-12-14.
    history.ItemCombo()->setCurrentIndex(1);
    history.DateBox()->setChecked(true);
    history.StartEdit()->setDate(QDate(2026, 12, 1));
    history.btnQueryClick();
    ASSERT_EQ(1, history.Lines().rowCount());
    EXPECT_EQ(QStringLiteral("B2"), history.Lines().asString(QStringLiteral("单据号")));
    EXPECT_EQ(QStringLiteral("查询条件：卡号等于C1;项目等于染发;消费日期从2026-12-01到2026-12-14;"), history.Status()->text());

    // A name is a value, never part of the query.
    TfrmMemberCardSaleLog byName(s);
    byName.Prepare(QString(), QStringLiteral("王五' or '1'='1"));
    // Pasted into the statement, the quotes would end the text and '1'='1' could let in B1 and B2
    // too. As a value the name matches B5 alone.
    EXPECT_EQ(1, byName.Lines().rowCount());
    EXPECT_FALSE(byName.CardBox()->isChecked());
}

// The dates asked cover their whole first and last days, and nothing of the
// days around them, whatever the time of day on the bills.
TEST_F(SaleHistory, TheDatesCoverWholeDays)
{
    // D1/D2 and D4/D5 lie one second apart across the two edges of the range. An end taken as the
    // start of 2026-12-14 would lose D4, and one that included the following midnight would let in
    // D5.
    const struct
    {
        const char *code;
        const char *at;
        bool inside;
    } bills[] = {
        {"D1", "2026-12-09 23:59:59", false}, {"D2", "2026-12-10 00:00:00", true}, {"D3", "2026-12-12 13:30:00", true},
        {"D4", "2026-12-14 23:59:59", true},  {"D5", "2026-12-15 00:00:00", false},
    };
    for (const auto &b : bills)
        addBill(QString::fromLatin1(b.code), QStringLiteral("C1"), QStringLiteral("李四"), QString::fromLatin1(b.at), 1, 0, 7,
                QStringLiteral("洗发"), 1, 30);
    TDM_MemberRecords::SaleLogFilter f;
    f.byCard = true;
    f.cardNo = QStringLiteral("C1");
    f.byDate = true;
    f.start = QDate(2026, 12, 10);
    f.end = QDate(2026, 12, 14);
    MemTable lines;
    TDM_MemberRecords(*db).LoadSaleLog(f, lines);
    QStringList found, expected;
    for (int r = 0; r < lines.rowCount(); ++r)
        found << lines.valueAt(r, lines.fieldIndex(QStringLiteral("单据号"))).toString();
    for (const auto &b : bills)
        if (b.inside)
            expected << QString::fromLatin1(b.code);
    found.sort();
    EXPECT_EQ(expected, found);
}

TEST_F(SaleHistory, WithNeitherCardNorNameNothingIsAsked)
{
    TfrmMemberCardSaleLog history(s);
    history.Prepare(QString(), QString());
    // With both arguments empty the card box stays ticked, unlike the search by name above. No
    // bills exist here, so the empty status text is what tells a query not asked from one that
    // found nothing.
    EXPECT_TRUE(history.CardBox()->isChecked());
    EXPECT_EQ(0, history.Lines().rowCount());
    EXPECT_TRUE(history.Status()->text().isEmpty());
}

} // namespace
