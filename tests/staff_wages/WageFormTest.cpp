#include "tests/staff_wages/WagesFixture.h"

#include "core/common/ISMSClient.h"
#include "core/gui/MessageService.h"
#include "staff/wages/IWageSheetHost.h"
#include "staff/wages/ui/TfrmAccountMonthSet.h"
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace quellix::test {

namespace {

class RecordingSMS : public ISMSClient
{
public:
    bool LoggedIn() override { return true; }
    void RefreshAccountStatus() override {}
    int AccountStatus() override { return 1; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &, int &sent,
                 const QString &content) override
    {
        sent = int(mobiles.size());
        this->mobiles << mobiles;
        contents << content;
        categories << category;
    }
    QStringList mobiles, contents, categories;
};

class FakeHost : public IWageSheetHost
{
public:
    bool ShiftAttendance() override { return false; }
    QString ShopName() override { return QStringLiteral("丽人坊"); }
    bool RunReports(QString &message) override
    {
        message = QStringLiteral("没有权限");
        return false;
    }
    bool BackupBeforeStartPeriod() override { return true; }
    void LoadTurnoverGainSections() override {}
};

// The start month the scripted dialog answers; restored after each test.
class StartMonthAnswer
{
public:
    StartMonthAnswer(int year, int month) : m_saved(TfrmEmployeeWage::AskStartMonth)
    {
        TfrmEmployeeWage::AskStartMonth = [this, year, month](int &y, int &m, const QDate &, QWidget *) {
            ++asked;
            y = year;
            m = month;
            return int(QDialog::Accepted);
        };
    }
    ~StartMonthAnswer() { TfrmEmployeeWage::AskStartMonth = m_saved; }
    int asked = 0;

private:
    decltype(TfrmEmployeeWage::AskStartMonth) m_saved;
};

} // namespace

class WageFormTest : public WagesTest
{
protected:
    std::unique_ptr<TfrmEmployeeWage> open()
    {
        auto form = std::make_unique<TfrmEmployeeWage>(*m_periods, *m_sheet, m_sms, m_host);
        EXPECT_TRUE(form->PreparePeriods());
        return form;
    }
    RecordingSMS m_sms;
    FakeHost m_host;
};

TEST_F(WageFormTest, EmptyPeriodTableAsksTheStartMonthBeforeTheSheetShows)
{
    StartMonthAnswer answer(2026, 3);
    auto form = open();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(form->edtYear->value(), 2026);
    EXPECT_EQ(form->cbxMonth->currentText(), QStringLiteral("3"));
    EXPECT_EQ(form->lblCurrent->text(), QStringLiteral("2026年3月"));
}

TEST_F(WageFormTest, CalculateAllSaveAndCloseAsksForUnsavedRows)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000);
    wageItem(QStringLiteral("01"), QStringLiteral("全勤奖"), 1, 100, QStringLiteral("Item1"));
    auto form = open();
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    form->mnuCalcAllClick();
    ASSERT_EQ(form->rows().size(), 2);
    EXPECT_EQ(form->DBGE_MonthPay->rowCount(), 2);
    EXPECT_NEAR(form->rows()[0].Value("decTotal"), 3100, 1e-9);
    EXPECT_EQ(form->footer->item(0, 0)->text(), QStringLiteral("合计"));
    EXPECT_EQ(form->footer->item(0, form->footer->columnCount() - 1)->text(), QStringLiteral("￥5,200.00"));

    // Typing into a wage item column recomputes the total.
    const int item = int(form->columns().size()) - 2;
    form->DBGE_MonthPay->item(1, item)->setText(QStringLiteral("150"));
    EXPECT_NEAR(form->rows()[1].Value("decTotal"), 2150, 1e-9);

    script.clear();
    script.answer(MessageService::Answer::Cancel);
    QCloseEvent close;
    QApplication::sendEvent(form.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存当前数据？")});

    script.clear();
    form->mnuSaveClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_NEAR(scalar(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), 5250, 1e-9);
}

TEST_F(WageFormTest, PostingTwiceIsRefusedAndThePostedMonthIsReadOnly)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000);
    auto form = open();
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    form->mnuCalcAllClick();
    form->mnuSaveClick();
    script.clear();
    form->mnuAccountClick(); // wizard, confirmation: OK by default
    EXPECT_EQ(script.texts().last(), QStringLiteral("工资结转成功！"));
    EXPECT_EQ(form->lblCurrent->text(), QStringLiteral("2026年4月"));
    script.clear();
    form->mnuAccountClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("没有计算或没有找到当前期间的工资数据，不能结转！"));

    // Showing the posted March again: read-only, and saving does nothing.
    form->cbxMonth->setCurrentIndex(2);
    form->TreeView_WokTypeClick(form->TreeView_WokType->topLevelItem(0));
    EXPECT_FALSE(form->editable());
    EXPECT_EQ(form->lblState->text(), QStringLiteral("已结转"));
    EXPECT_FALSE(form->DBGE_MonthPay->item(0, 4)->flags().testFlag(Qt::ItemIsEditable));
    script.clear();
    form->mnuSaveClick();
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(WageFormTest, GroupSmsSkipsEmployeesWithoutMobile)
{
    StartMonthAnswer answer(2026, 3);
    employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 3000, QStringLiteral("13800000001"));
    employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 2000, QString());
    employeeWithPay(QStringLiteral("003"), QStringLiteral("王五"), 1000, QStringLiteral("13800000003"));
    auto form = open();
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    form->mnuCalcAllClick();
    script.clear();
    script.answer(MessageService::Answer::Yes);
    form->mniSendSMSAllClick();
    EXPECT_EQ(m_sms.mobiles, QStringList({QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
    EXPECT_EQ(m_sms.contents.first(), QStringLiteral("张三,你在2026年3月的工资是￥3,000.00元.丽人坊"));
    EXPECT_EQ(m_sms.categories.first(), QStringLiteral("MsgCate=2"));
    EXPECT_EQ(script.texts().count(QStringLiteral("短信发送完成!")), 2);

    // The one employee's send says why nothing went.
    script.clear();
    form->DBGE_MonthPay->setCurrentCell(1, 0);
    form->mniSendSMSClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("李四,没有设置移动电话")});
}

TEST_F(WageFormTest, StartMonthDialogThroughTheRealWidget)
{
    int year = 0, month = 0;
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmWageAccountPeriod *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->btnCancel->isVisible());
        dialog->edtYear->setValue(2025);
        dialog->cbxMonth->setCurrentIndex(10);
        dialog->btnOk->click();
    });
    EXPECT_EQ(TfrmWageAccountPeriod::Execute(year, month, QDate(2026, 3, 10)), int(QDialog::Accepted));
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 11);
}

TEST_F(WageFormTest, PeriodSettingsDayAppliesToEveryListedRow)
{
    startAt(2026, 11);
    TfrmAccountMonthSet dialog(*m_periods);
    ASSERT_EQ(dialog.DBGridEh1->rowCount(), 2); // November and December; no later year yet
    dialog.DBNEh_Day->setValue(31);
    dialog.DBNEh_DayUpdateData();
    EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 31);
    EXPECT_EQ(m_periods->Find(2026, 11)->begin, QDate(2026, 11, 30));
    EXPECT_EQ(m_periods->Find(2026, 12)->begin, QDate(2026, 12, 31));
    EXPECT_EQ(dialog.DBGridEh1->item(1, 2)->text(), QStringLiteral("2026-12-31"));
}

} // namespace quellix::test
