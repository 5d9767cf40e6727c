// The shop's other rooms through the program as scripts/run ships it:
// visual cards made on the simulated printer that the card tool feeds, as a
// person does at the counter, and a wage month that stays as it was posted.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "devices/TDM_VisualCard.h"
#include "devices/ui/TfrmVisualCardWriteNO.h"
#include "staff/wages/ui/TfrmEmployeeWage.h"
#include "staff/wages/ui/TfrmEmployeeWageAccount.h"
#include "staff/wages/ui/TfrmEmployeeWageCalc.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

class ShopRoomsRoad : public road::RoadProgram
{
protected:
    // The card tool run as a person runs it beside the program, on its home.
    QString cardTool(const QStringList &args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELLIX_HOME"), m_dir.path());
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(QUELLIX_CARDSIM), args);
        EXPECT_TRUE(tool.waitForFinished(30000)) << args.join(' ').toStdString();
        const QString said = QString::fromUtf8(tool.readAll());
        EXPECT_EQ(tool.exitCode(), 0) << args.join(' ').toStdString() << ": " << said.toStdString();
        return said;
    }
};

// 可视卡制卡 from the menu on each printer kind: with no card in the printer
// the failure says so, with the cable out it says the printer does not
// answer, and with a card the tool put in, the card is made with its number.
TEST_F(ShopRoomsRoad, VisualCardsAreMadeOnThePrinterTheCardToolFeeds)
{
    TDM_VisualCard *visual = TDM_VisualCard::Instance();
    ASSERT_NE(visual, nullptr);
    struct Case
    {
        int device;
        const char *noCard;
        const char *noAnswer;
    };
    const Case cases[] = {
        {2, "打印机中没有卡,请插入卡.", "打印机没有应答,请检查打印机的连接和电源."},
        {1, "与设备通讯超时.返回值=107", "设备不能连接到系统.返回值=110"},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        // The printer chosen on the settings page, taken at the next start.
        visual->SetDevice(c.device);
        visual->Open();
        ASSERT_TRUE(visual->DeviceUsable());
        MessageService::Script script;
        script.answerBy([](const MessageService::Shown &) { return std::optional<Answer>(Answer::No); });
        const QString number = QStringLiteral("VC%1").arg(++made, 4, 10, QLatin1Char('0'));
        bool walked = false;
        onNextModal<TfrmVisualCardWriteNO>([&](TfrmVisualCardWriteNO *dialog) {
            const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
            QTest::keyClicks(dialog->C_Prefix, QStringLiteral("vc"));
            dialog->C_CardNO->setText(number.mid(2));
            dialog->B_Make->click();
            cardTool({QStringLiteral("printer-insert")});
            cardTool({QStringLiteral("printer-unplug")});
            dialog->B_Make->click();
            cardTool({QStringLiteral("printer-plug")});
            dialog->B_Make->click();
            EXPECT_EQ(dialog->C_CurCardNO->text(), number);
            shot(*dialog, "shop-rooms-visual-card");
            walked = true;
        });
        QString message;
        ASSERT_TRUE(modules.shell->systemWin().RunFunction(322, message)) << message.toStdString();
        ASSERT_TRUE(walked);
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("制卡失败,是否重新制卡\n") + QString::fromUtf8(c.noCard),
                               QStringLiteral("制卡失败,是否重新制卡\n") + QString::fromUtf8(c.noAnswer),
                               QStringLiteral("制卡成功")}));
        const QString printer = cardTool({QStringLiteral("printer")});
        EXPECT_TRUE(printer.contains(QStringLiteral("track 1: %1\n").arg(number)))
            << printer.toStdString();
        // The RCPV11 hands the made card out; the SMJ keeps it until asked.
        if (c.device == 2)
            EXPECT_TRUE(printer.contains(QStringLiteral("card none"))) << printer.toStdString();
        cardTool({QStringLiteral("printer-remove")});
    }
}

// The wage month posted through the wizard is read again at once: the sheet
// holds none of its rows open to typing, and the month looked at again is
// read-only and saves nothing.
TEST_F(ShopRoomsRoad, APostedWageMonthIsNeverWrittenFromTheSheet)
{
    MessageService::Script script;
    db().exec(QStringLiteral("update Employee set decBasePay=3000 where vhrCode='E01'"));
    const QDate today = modules.sys->GetNow().date();
    double postedTotal = 0;
    int rowsAfterPosting = -1;
    QString stateAfterPosting, stateLookedAgain;
    bool anyEditable = true;
    onNextModal<TfrmWageAccountPeriod>([](TfrmWageAccountPeriod *dialog) { dialog->btnOk->click(); });
    onNextModal<TfrmEmployeeWage>([&](TfrmEmployeeWage *form) {
        const auto closeForm = qScopeGuard([form] { form->close(); });
        onNextModal<TfrmEmployeeWageCalc>([](TfrmEmployeeWageCalc *dialog) { dialog->btnCalc->click(); });
        form->actCalcAll->trigger();
        form->actSave->trigger();
        postedTotal = local(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble();
        onNextModal<TfrmEmployeeWageAccount>([](TfrmEmployeeWageAccount *wizard) { wizard->btnAccount->click(); });
        form->actAccount->trigger();
        rowsAfterPosting = 0;
        for (const WageSheetRow &r : form->rows())
            if (r.year == today.year() && r.period == today.month())
                ++rowsAfterPosting;
        stateAfterPosting = form->lblState->text();
        // The posted month chosen again in the month fields.
        form->edtYear->setValue(today.year());
        form->cbxMonth->setCurrentIndex(today.month() - 1);
        form->TreeView_WokTypeClick(form->TreeView_WokType->topLevelItem(0));
        stateLookedAgain = form->lblState->text();
        anyEditable = false;
        for (int r = 0; r < form->DBGE_MonthPay->rowCount(); ++r)
            for (int c = 0; c < form->DBGE_MonthPay->columnCount(); ++c)
                if (QTableWidgetItem *item = form->DBGE_MonthPay->item(r, c); item && (item->flags() & Qt::ItemIsEditable))
                    anyEditable = true;
        shot(*form, "shop-rooms-posted-wages");
        script.clear();
        form->actSave->trigger();
    });
    QString message;
    ASSERT_TRUE(modules.shell->systemWin().RunFunction(205, message)) << message.toStdString();
    EXPECT_GT(postedTotal, 0);
    EXPECT_EQ(local(QStringLiteral("select intIsPost from AccountMonth where intAccountYear=? and intAccountPeriod=?"),
                    {today.year(), today.month()})
                  .toInt(),
              1);
    EXPECT_EQ(rowsAfterPosting, 0);
    EXPECT_EQ(stateAfterPosting, QStringLiteral("未结转"));
    EXPECT_EQ(stateLookedAgain, QStringLiteral("已结转"));
    EXPECT_FALSE(anyEditable);
    EXPECT_FALSE(script.texts().contains(QStringLiteral("保存成功！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(local(QStringLiteral("select sum(decTotal) from Employee_Wage")).toDouble(), postedTotal);
}

} // namespace
