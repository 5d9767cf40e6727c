// A card issued today with 张三's commission, on the program as scripts/run
// ships it: the card dialog's issue with the program's own services (its
// writers, its recalculation queue), the queue run as the dispatcher runs it
// when the card window closes, then the staff day sheets opened from the
// main menu: 215 after its recalculation, 511 and 513. Each shows the
// commission on today, none on the day before.
#include "tests/road/RoadProgram.h"

#include "app/BackCalcModules.h"
#include "app/CardModules.h"
#include "app/ShellModules.h"
#include "cards/ui/CardIssueFormServices.h"
#include "commission/sheets/Tfm_EmployeeClassifyTurnoverTotal.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/widgets/SheetGrid.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/turnover/ui/Tfm_DayEmployeeTurnoverSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverMonthSheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>

using namespace quellix;
using namespace quellix::test;

namespace {

// The fixture's issueWithCommission() leaves the employee, the card and the booked day in the
// three fields below, and the test reads them to pick rows and dates. An ASSERT in that helper
// leaves only the helper, so the test has to check for itself that the issue went through.
class CardDayRoad : public road::RoadProgram
{
protected:
    // A money card of 500 for a new customer, issued today with 张三's
    // commission of 50 on the issue, as the card dialog issues it.
    void issueWithCommission()
    {
        // A name that is not found gives a null value, which toInt() turns into 0, so the
        // assertion below stops the issue before a commission is written for no one.
        m_employee = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
        ASSERT_GT(m_employee, 0);
        const int cardType = createCardType();
        ASSERT_GT(cardType, 0);
        MemTable &m = modules.members->member().dxMD_Member;
        // The table belongs to the member module and may be open already. The appended row is
        // posted before InsertMember takes the table.
        if (!m.isActive())
            m.open();
        m.append();
        m.setValue(QStringLiteral("Code"), QStringLiteral("0009"));
        m.setValue(QStringLiteral("Name"), QStringLiteral("李娜"));
        m.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        m.post();
        const int member = modules.members->member().InsertMember(m, nullptr);
        ASSERT_GT(member, 0);

        // This is a copy, so replacing WriteGains below changes this issue alone; the other
        // services stay as the program set them up.
        MemberCardIssue::Services services = modules.cards->issueForms()->issue;
        // The commission is a fixed 50 whatever base comes in; base goes only into the amount and
        // the turnover. With the 500 paid here, a sheet showing 500 as the gain would have mixed
        // up the two columns.
        services.WriteGains = [this](int recordId, int cardId, double base) {
            Tdm_DAO::CardOperateGain gain;
            gain.recordId = recordId;
            gain.gainKind = 1;
            gain.employeeId = m_employee;
            gain.cardId = cardId;
            // The same number as the request's CardNO below; the two must be changed together.
            gain.cardNo = QStringLiteral("8601");
            gain.amount = base;
            gain.gainMoney = 50;
            gain.turnoverMoney = base;
            modules.dao->AddCardOperateGain(gain);
            return 1;
        };
        MemberCardIssue issue(modules.members->member(), *modules.dao, db(), services, {});
        MemberCardIssue::Request r;
        r.SaleType = MemberCardIssue::MoneyCard;
        r.MemberID = member;
        r.MemberName = QStringLiteral("李娜");
        r.CardNO = QStringLiteral("8601");
        ASSERT_TRUE(issue.ApplyCardType(r, cardType));
        // Both amounts are set after ApplyCardType has worked on the request, so Issue receives
        // these 500s whatever the type filled in.
        r.PaidMoney = 500;
        r.AccountMoney = 500;
        const MemberCardIssue::Result result = issue.Issue(r);
        ASSERT_TRUE(result.Deposited) << result.Message.toStdString();
        // Reached only when the deposit succeeded, so a card ID above 0 tells the test that the
        // steps before it passed.
        m_card = result.CardID;
        // The business day the issue was booked on, as its writer keeps it.
        m_day = QDate::fromString(
            local(QStringLiteral("select substr(dtmBillDate,1,10) from Card_OperateRecords where intCardID=? and intType=1"),
                  {m_card})
                .toString(),
            QStringLiteral("yyyy-MM-dd"));
        // The day is read back from the record instead of the clock, so the sheets are asked for
        // the day really booked. A missing record gives an empty text and so an invalid date,
        // which stops here.
        ASSERT_TRUE(m_day.isValid());
        // What the dispatcher does when the card window closes.
        modules.backCalcModules->backCalc().RunQueueNow(1);
    }

    // The grid row whose field shows the text, alone or after a code
    // ("E01.张三").
    static int rowOf(const SheetGrid &grid, const QString &field, const QString &text)
    {
        // The first match wins. The dot must stand right before the text: "E01.张三" matches 张三,
        // while "E01.小张三" does not.
        for (int r = 0; r < grid.DataRowCount(); ++r) {
            const QString shown = grid.CellText(r, field);
            if (shown == text || shown.endsWith(QLatin1Char('.') + text))
                return r;
        }
        return -1;
    }

    int m_employee = 0;
    // Stays 0 until a card has been issued with its deposit.
    int m_card = 0;
    QDate m_day;
};

} // namespace

TEST_F(CardDayRoad, ACardIssuedTodayShowsOnTodayIn215And511And513)
{
    // Lives through all three sheets, whose handlers capture it by reference; the texts it gathers
    // explain a failed step.
    MessageService::Script script;
    issueWithCommission();
    ASSERT_GT(m_card, 0);
    const QString employeeName = QStringLiteral("张三");

    // 215: recalculated for the day, then fetched.
    QAction *combined = road::MenuEntry(modules.shell->systemWin().MainMenu(), 215);
    ASSERT_NE(combined, nullptr);
    bool opened215 = false;
    // Registered before the menu entry is triggered, because the sheet is modal and the handler
    // has to run while trigger() is still waiting. The flag shows that it ran; otherwise its
    // checks would be skipped unnoticed.
    onNextModal<Tfm_EmployeeClassifyTurnoverTotal>([&](Tfm_EmployeeClassifyTurnoverTotal *sheet) {
        opened215 = true;
        // A failed ASSERT returns from the handler early; the guard still closes the sheet, so
        // trigger() can return.
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        sheet->RangePanel()->Choose(DateRangePeriod::Custom);
        // The day before comes first. Its pass ends with the sheet open, so the second pass
        // chooses the custom range again before setting its dates.
        for (const QDate &day : {m_day.addDays(-1), m_day}) {
            if (sheet->IsOpen())
                sheet->RangePanel()->Choose(DateRangePeriod::Custom);
            // Start and end are the same day, so each pass covers one day only.
            sheet->RangePanel()->StartDate()->setDate(day);
            sheet->RangePanel()->EndDate()->setDate(day);
            // Queued before the calls it is meant for, once in each pass.
            script.answer(MessageService::Answer::Yes);
            sheet->Rebuild();
            sheet->Fetch();
            ASSERT_TRUE(sheet->IsOpen()) << script.texts().join('|').toStdString();
            const int row = rowOf(*sheet->Grid(), QStringLiteral("vhrName"), employeeName);
            // No row for the employee reads as empty text. That passes on the day before, where
            // having no row is fine, but fails on the booked day, since empty is not "50".
            const QString gain = row < 0 ? QString() : sheet->Grid()->CellText(row, QStringLiteral("decCardGainMoney"));
            const QString cards = row < 0 ? QString() : sheet->Grid()->CellText(row, QStringLiteral("intCreateCardCount"));
            if (day == m_day) {
                EXPECT_EQ(gain, QStringLiteral("50")) << day.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(cards, QStringLiteral("1"));
                shot(*sheet, "road-215-card-today");
            } else {
                EXPECT_TRUE(gain.isEmpty() || gain == QStringLiteral("0")) << gain.toStdString();
            }
        }
    });
    combined->trigger();
    EXPECT_TRUE(opened215) << script.texts().join('|').toStdString();

    // 511: the employee's days of the month.
    QAction *month = road::MenuEntry(modules.shell->systemWin().MainMenu(), 511);
    ASSERT_NE(month, nullptr);
    bool opened511 = false;
    onNextModal<Tfm_EmployeeDayTurnoverMonthSheet>([&](Tfm_EmployeeDayTurnoverMonthSheet *sheet) {
        opened511 = true;
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        sheet->EmployeeBox()->setCurrentIndex(sheet->EmployeeBox()->findData(m_employee));
        sheet->Extract();
        ASSERT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
        // The date column is matched by its two-digit day, so the fifth is looked up as "05".
        const int today = rowOf(*sheet->Grid(), QStringLiteral("dtmDate"), m_day.toString(QStringLiteral("dd")));
        ASSERT_GE(today, 0) << "the month shown holds " << m_day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(sheet->Grid()->CellText(today, QStringLiteral("decCardGainMoney")), QStringLiteral("50"));
        EXPECT_EQ(sheet->Grid()->CellText(today, QStringLiteral("intCardCount")), QStringLiteral("1"));
        // On row 0 there is no row above to compare, as when the card is issued on the first of
        // the month, so the check is left out.
        if (today > 0) {
            const QString before = sheet->Grid()->CellText(today - 1, QStringLiteral("decCardGainMoney"));
            EXPECT_TRUE(before.isEmpty() || before == QStringLiteral("0")) << before.toStdString();
        }
        shot(*sheet, "road-511-card-today");
    });
    month->trigger();
    EXPECT_TRUE(opened511) << script.texts().join('|').toStdString();

    // 513: the day's employees.
    QAction *day = road::MenuEntry(modules.shell->systemWin().MainMenu(), 513);
    ASSERT_NE(day, nullptr);
    bool opened513 = false;
    onNextModal<Tfm_DayEmployeeTurnoverSheet>([&](Tfm_DayEmployeeTurnoverSheet *sheet) {
        opened513 = true;
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        // findText gives -1 when the box does not offer the booked day, and the assertion stops
        // before another day is extracted.
        const int index = sheet->DayBox()->findText(m_day.toString(QStringLiteral("yyyy-MM-dd")));
        ASSERT_GE(index, 0);
        sheet->DayBox()->setCurrentIndex(index);
        sheet->Extract();
        ASSERT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
        // Despite the field's name the search is for the employee's name, since rowOf compares the
        // text the cell shows, not the stored ID.
        const int row = rowOf(*sheet->Grid(), QStringLiteral("intEmployeeID"), employeeName);
        ASSERT_GE(row, 0);
        EXPECT_EQ(sheet->Grid()->CellText(row, QStringLiteral("decCardGainMoney")), QStringLiteral("50"));
        EXPECT_EQ(sheet->Grid()->CellText(row, QStringLiteral("intCardCount")), QStringLiteral("1"));
        shot(*sheet, "road-513-card-today");
    });
    day->trigger();
    EXPECT_TRUE(opened513) << script.texts().join('|').toStdString();
}
