// The turnover sheets on the program as scripts/run ships it: opened from
// the main menu on the demo, extracting a bill the demo's employee served,
// and the day's turnover going to the employee by SMS through the stand-in
// server's SMS service.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "app/MessagingModules.h"
#include "core/widgets/SheetGrid.h"
#include "messaging/Tdm_CSSMS.h"
#include "reports/turnover/ui/Tfm_DayEmployeeTurnoverSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverMonthSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverSendSMS.h"
#include "shell/TdmSystemWin.h"

#include <QComboBox>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace quellix;
using namespace quellix::test;

namespace {

// Each test first writes its own bill through serveToday, then opens a sheet by triggering its
// menu entry. The sheet is worked inside an onNextModal handler.
class TurnoverRoad : public road::RoadProgram
{
protected:
    // A settled bill of today: 洗剪吹 80, 张三 designated, commission 8.
    void serveToday()
    {
        // The shop's clock is used, not the machine's, because the first test picks today's row by
        // the same GetNow. One string serves as both the filling and the settling time.
        const QString now = modules.sys->GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_employee = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
        const int item = local(QStringLiteral("select intID from ProductItem where vhrCode='001'")).toInt();
        ASSERT_GT(m_employee, 0);
        ASSERT_GT(item, 0);
        // serverSms puts this number before the '|', and the SMS test looks for it there.
        db().exec(QStringLiteral("update Employee set vhrMobile='13900000001' where intID=?"), {m_employee});
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intIsAccount,"
                                 "dtmAccountTime,intBackOut) values('RT1',?,1,1,1,?,0)"),
                  {now, now});
        // The ID has to be read before the next insert replaces it. The entry needs the bill's ID,
        // and the employee row below needs both IDs.
        const int bill = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,vhrItemName,decAmount,decTotal,"
                                 "decDiscountTotal) values(?,1,?,'洗剪吹',1,80,80)"),
                  {bill, item});
        const int line = int(db().lastInsertId());
        // These two amounts are what the sheets must show again: 80 as the day's turnover and 8 as
        // the commission.
        db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                 "decTurnoverMoney,decGainMoney) values(?,?,?,1,80,8)"),
                  {bill, line, m_employee});
    }
    // What the stand-in server's SMS service sent (its own file).
    QStringList serverSms()
    {
        // A connection name of its own keeps this check from replacing the default connection.
        const QString name = QStringLiteral("road-sms-check");
        QStringList sent;
        {
            // The inner block destroys the database handle and the query before removeDatabase is
            // called; Qt requires that no object still uses a connection when it is removed.
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            s.setDatabaseName(m_home + QStringLiteral("server/QuellixServer.db"));
            s.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            // If the file does not open or the query fails, the list stays empty, and the caller's
            // check for one message reports it.
            if (s.open()) {
                QSqlQuery q(s);
                if (q.exec(QStringLiteral("select vhrNumber, vhrContent from SMS_Sent order by intID")))
                    while (q.next())
                        sent << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return sent;
    }
    // Stays 0 until serveToday has found the employee.
    int m_employee = 0;
};

} // namespace

TEST_F(TurnoverRoad, TheEmployeeDaysOpenFromTheMenuAndShowTodaysBill)
{
    MessageService::Script script;
    serveToday();
    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 511);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    bool opened = false;
    const int today = modules.sys->GetNow().date().day();
    // The handler is set before the trigger, because the sheet is worked while trigger() is still
    // running. The reject at its end closes the sheet.
    onNextModal<Tfm_EmployeeDayTurnoverMonthSheet>([&](Tfm_EmployeeDayTurnoverMonthSheet *sheet) {
        opened = true;
        sheet->EmployeeBox()->setCurrentIndex(sheet->EmployeeBox()->findData(m_employee));
        sheet->Extract();
        EXPECT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
        // Rows follow the days of the month from row 0, so the 17th is read from row 16.
        EXPECT_EQ(sheet->Grid()->CellText(today - 1, QStringLiteral("decTodayMoney")), QStringLiteral("80"));
        EXPECT_EQ(sheet->Grid()->CellText(today - 1, QStringLiteral("decGainMoney")), QStringLiteral("8"));
        shot(*sheet, "road-511");
        sheet->reject();
    });
    item->trigger();
    // If the sheet never appeared, the checks in the handler would not run at all, so the flag is
    // what fails the test then.
    EXPECT_TRUE(opened) << script.texts().join('|').toStdString();
}

TEST_F(TurnoverRoad, TheDaysSummarySendsTheEmployeeTheDayByTheServersSms)
{
    MessageService::Script script;
    serveToday();
    Tdm_CSSMS &sms = modules.messaging->sms();
    if (!sms.GetLogined())
        sms.Login();
    ASSERT_TRUE(sms.GetLogined()) << script.texts().join('|').toStdString();
    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 513);
    ASSERT_NE(item, nullptr);
    bool sent = false;
    onNextModal<Tfm_DayEmployeeTurnoverSheet>([&](Tfm_DayEmployeeTurnoverSheet *sheet) {
        sheet->Extract();
        EXPECT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
        shot(*sheet, "road-513");
        // The dialog opens from within SendSms, so its handler has to be waiting before that call.
        // The Yes is likewise given before Send asks.
        onNextModal<Tfm_EmployeeDayTurnoverSendSMS>([&](Tfm_EmployeeDayTurnoverSendSMS *dialog) {
            script.answer(MessageService::Answer::Yes);
            dialog->Send();
            sent = true;
            dialog->reject();
        });
        sheet->SendSms();
        sheet->reject();
    });
    item->trigger();
    ASSERT_TRUE(sent) << script.texts().join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("完成业绩短信的发送, 已发送给 1 个员工")))
        << script.texts().join('|').toStdString();
    const QStringList onServer = serverSms();
    // This also guards the index 0 used below.
    ASSERT_EQ(onServer.size(), 1) << script.texts().join('|').toStdString();
    EXPECT_TRUE(onServer[0].startsWith(QStringLiteral("13900000001|张三你好！")));
    // Total and service turnover are both 80 because the bill's single line is a service.
    EXPECT_TRUE(onServer[0].contains(QStringLiteral("总业绩80、总客数1、服务业绩80"))) << onServer[0].toStdString();
}
