// The members' credit summary against the stand-in member service: the
// request of a day or of all days, the rows and their sums, refusals.
#include "tests/data_access/RecordingUploadQueue.h"
#include "BusinessSheetsFixture.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "tests/testmain/FormDriving.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/Tdm_DAO.h"
#include "reports/business/IMemberCreditQuery.h"
#include "reports/business/MemberCreditOperateTotal.h"
#include "reports/business/ui/Tfm_MemberCreditOperateTotal.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace quellix;
using namespace quellix::test;

namespace {

// The service's reply for the credit of the three days; the request kept.
class Query : public IMemberCreditQuery
{
public:
    QString ShopTimeRangeOptTotal(const QString &args) override
    {
        // Kept before the outcome is decided, so refused requests are recorded too. The arguments
        // do not filter the reply: each request gets the same two operations, whatever day or kind
        // it names.
        requests << args;
        // A refusal wins over the reply and travels as a well-formed result with Succeed="false"
        // and the reason in Cause, not as an exception from the service.
        if (!refusal.isEmpty())
            return QStringLiteral("<Result Succeed=\"false\" Cause=\"%1\"/>").arg(refusal);
        return reply;
    }
    QStringList requests;
    QString refusal;
    QString reply = sheetReply();

    // A result document with the two operations under Sheet, written as the
    // service writes its record sets.
    static QString sheetReply()
    {
        MemTable t;
        auto text = [](const char *name) { return MemField{QString::fromLatin1(name), FieldType::String, 20}; };
        auto money = [](const char *name) { return MemField{QString::fromLatin1(name), FieldType::Float}; };
        // These are the service's field names, which differ from those of the sheet: vhrBillCode
        // arrives there as vhrOPKey, decOutMoney as decMoney_1 and decInMoney as decMoney_2.
        t.setFields({text("vhrMemberCode"), text("vhrMemberName"), text("dtmTime"), text("vhrBillCode"), money("decOutMoney"),
                     money("decInMoney")});
        t.open();
        t.appendRecord({QStringLiteral("M01"), QStringLiteral("安娜"), QStringLiteral("2026-03-03 09:00:00"),
                        QStringLiteral("CZ73"), 100.0, 0.0});
        t.appendRecord({QStringLiteral("M01"), QStringLiteral("安娜"), QStringLiteral("2026-03-03 16:30:00"),
                        QStringLiteral("HK1"), 0.0, 40.0});
        QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Result"), QStringLiteral("utf-8"));
        doc.documentElement().setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
        QDomElement sheet = doc.createElement(QStringLiteral("Sheet"));
        doc.documentElement().appendChild(sheet);
        Tvx_XMLTools::SaveDataSetToXml(sheet, t);
        // An indent of -1 writes the document without added whitespace between its elements.
        return doc.toString(-1);
    }
};

} // namespace

TEST_F(BusinessSheetsTest, MemberCreditRequestsADayOrAllDays)
{
    struct Case
    {
        QDate day;
        int kind;
        const char *start, *end, *optKind;
    };
    // An invalid date asks for all days and leaves both times empty. A given day runs from its
    // midnight to the next midnight, so day 2 ends at 00:00:00 of day 3.
    const Case cases[] = {
        {QDate(), 0, "", "", "0"},
        {kDay2, 1, "2026-03-02 00:00:00", "2026-03-03 00:00:00", "1"},
        {kDay3, 2, "2026-03-03 00:00:00", "2026-03-04 00:00:00", "2"},
    };
    for (const Case &c : cases) {
        const QString args = MemberCreditOperateTotal::Request(c.day, c.kind);
        EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("STime")), QString::fromLatin1(c.start));
        EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("ETime")), QString::fromLatin1(c.end));
        EXPECT_EQ(Tvx_StrTools::GetParamValue(args, QStringLiteral("OptKind")), QString::fromLatin1(c.optKind));
    }
}

TEST_F(BusinessSheetsTest, MemberCreditRowsAndSumsAndARefusal)
{
    threeDays();
    FixedDaoCommon common;
    test::RecordingUploadQueue uploads;
    Tdm_DAO dao(db(), common, uploads);
    Query query;
    MemberCreditOperateTotal total(dao, query);
    EXPECT_TRUE(total.BusinessDays().contains(QStringLiteral("2026-03-02")));
    // Kind 0 asks for both kinds of operation, and the canned reply holds one of each: 100 taken
    // on credit and 40 paid back.
    const SheetRows rows = total.Fetch(kDay3, 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("vhrOPKey")).toString(), QStringLiteral("CZ73"));
    EXPECT_EQ(rows.value(0, QStringLiteral("decMoney_1")).toDouble(), 100);
    EXPECT_EQ(rows.value(1, QStringLiteral("decMoney_2")).toDouble(), 40);
    // The credit taken equals the deposit paid on credit that day, the
    // repayment the day's repayment figure of day 2 in this fixture's story.
    EXPECT_EQ(rows.value(0, QStringLiteral("decMoney_1")).toDouble(), figureSum(23, kDay3, kDay3));
    // An empty reply counts as no operations: no rows and no exception, unlike the refusal below.
    query.reply.clear();
    EXPECT_EQ(total.Fetch(kDay3, 0).size(), 0);
    query.refusal = QStringLiteral("会员挂账账户不存在");
    try {
        total.Fetch(kDay3, 0);
        ADD_FAILURE();
    } catch (const Exception &e) {
        // The service's reason reaches the user word for word. The reply is still empty here, so
        // the exception can only come from the refusal.
        EXPECT_EQ(e.message(), QStringLiteral("会员挂账账户不存在"));
    }
}

TEST_F(BusinessSheetsTest, MemberCreditWindowClosesItsResultOnAnotherChoice)
{
    threeDays();
    FixedDaoCommon common;
    test::RecordingUploadQueue uploads;
    Tdm_DAO dao(db(), common, uploads);
    Query query;
    MemberCreditOperateTotal total(dao, query);
    Tfm_MemberCreditOperateTotal form(total);
    EXPECT_EQ(form.ComboBox_Date->itemText(0), QStringLiteral("全部"));
    EXPECT_TRUE(form.RadioButton_Type0->isChecked());
    form.btnFetch->click();
    EXPECT_FALSE(form.btnFetch->isEnabled());
    EXPECT_EQ(form.Grid->DataRowCount(), 2);
    // The grid shortens the time for display: the service's 2026-03-03 09:00:00 loses its century
    // and its seconds.
    EXPECT_EQ(form.Grid->CellText(0, QStringLiteral("dtmOPDateTime")), QStringLiteral("26-03-03 09:00"));
    EXPECT_EQ(form.Grid->FooterText(QStringLiteral("decMoney_1")), QStringLiteral("100"));
    // Nothing was chosen in the date box, so it still stands on its first entry, all days, and the
    // request carries no start time.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(query.requests.last(), QStringLiteral("STime")), QString());
    shot(form, "member-credit");
    form.RadioButton_Type2->setChecked(true);
    // Choosing another kind drops the rows at once and offers fetching again, so the grid does not
    // show an answer to a question no longer selected. No new request goes out until the button is
    // clicked.
    EXPECT_TRUE(form.btnFetch->isEnabled());
    EXPECT_EQ(form.Grid->DataRowCount(), 0);
    // The box lists days as yyyy-MM-dd text. Day 2 is found there because the fixture has
    // refreshed its daily figures.
    form.ComboBox_Date->setCurrentIndex(form.ComboBox_Date->findText(QStringLiteral("2026-03-02")));
    form.btnFetch->click();
    // The kind chosen before the date must survive the date change, so the last request carries
    // both: kind 2 and the start of day 2.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(query.requests.last(), QStringLiteral("OptKind")), QStringLiteral("2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(query.requests.last(), QStringLiteral("STime")), QStringLiteral("2026-03-02 00:00:00"));
}
