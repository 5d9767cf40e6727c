#include "ServiceChargeFixture.h"
#include "../testmain/FakeRunContext.h"
#include "tests/testmain/FormDriving.h"

#include "cards/ServiceChargeRecords.h"
#include "cards/ui/CardTotalsGrid.h"
#include "cards/ui/Tfm_ChangeServiceChargeBaseDate.h"
#include "cards/ui/Tfm_MemberCardServiceChargeBaseDate.h"
#include "cards/ui/Tfm_MemberServiceChargeDeductDlg.h"
#include "cards/ui/Tfm_ServiceChargeDeductFailRecord.h"
#include "cards/ui/Tfm_ServiceChargeDeductHistory.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/gui/MessageService.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace quellix::test {

namespace {

// The dialogs over the stand-in: the generic calls answered at once, the
// workers behind a wait dialog of the test's own that ticks fast.
struct ServiceChargeForms : ServiceChargeModule
{
    // Declared in the module because the services hand out its address; it must live as long as
    // the dialogs using it.
    Tfm_DisposeWaitDlg wait;
    QStringList waitTexts;
    QStringList calls;
    FakeRunContext context;
    // A short name for the context's own table, not a copy, so values set by a test are seen by
    // the dialogs and values they store are seen by the test. It has to be declared after context,
    // since members are initialised in that order.
    QHash<QString, QString> &params = context.params;
    std::unique_ptr<ServiceChargeRecords> records;

    ServiceChargeForms() { wait.SetTickMSec(20); }

    ServiceChargeFormServices services()
    {
        ServiceChargeFormServices s;
        // Connects the basic hooks first; the lines below wrap or replace them. The local object
        // may go out of scope because its neighbours member refers to the fixture's own hooks.
        const ServiceChargeRun::Services run = runServices();
        s.neighbours = &run.neighbours;
        s.pauseAfterFailure = run.pauseAfterFailure;
        // Takes a copy of the plain hook before it is replaced. Calling neighbours.remoteCall from
        // inside the new one would call itself without end.
        const auto remote = neighbours.remoteCall;
        neighbours.remoteCall = [this, remote](const QString &verb, const QString &args) {
            // Noted before the call is made, so a call that throws is listed as well.
            calls << verb + QLatin1Char('|') + args;
            return remote(verb, args);
        };
        // Answers at once in the calling thread. It returns 1 for success, or 2 with the server's
        // reason in errorText when the reply is a refusal. These calls show up in waitTexts and
        // not in calls.
        neighbours.callWaiting = [this](const QString &verb, const QString &args, const QString &text, QDomDocument &reply,
                               QString &errorText) {
            waitTexts << text;
            reply = svr->CommonRemoteCallSync(verb, args, false);
            QString cause;
            if (!Tvx_XMLTools::CheckResult(reply, cause)) {
                errorText = cause;
                return 2;
            }
            return 1;
        };
        s.wait = &wait;
        // A fixed time of day makes the time stamps in the log predictable, while the date stays
        // today's because the cards' base dates are counted from it.
        context.now = QDateTime(QDate::currentDate(), QTime(10, 15, 30));
        s.context = &context;
        // The records are dated by the shop's clock.
        neighbours.businessDate = [this] { return common.GetBusinessDate(clock); };
        // Created once and kept, so calling services() again does not invalidate the pointer an
        // earlier dialog holds.
        if (!records)
            records = std::make_unique<ServiceChargeRecords>(*db);
        s.records = records.get();
        // Without a delay the search for due cards starts as soon as the event loop runs.
        s.prepareDelayMs = 0;
        return s;
    }
    int openFails() { return server(QStringLiteral("SELECT count(*) FROM SvrServiceChargeFails WHERE Status=0")).toInt(); }
};

// The log without its time stamps.
QStringList logTexts(const Tfm_MemberServiceChargeDeductDlg &dlg)
{
    QStringList out;
    // A stamp such as "03-05 10:15:30 " has 5 + 1 + 8 + 1 = 15 characters, the last one being the
    // space before the text.
    for (const QString &line : dlg.LogLines())
        out << line.mid(15);
    return out;
}

} // namespace

TEST(ServiceChargeDialog, ChargesTheDueCardsAndShowsThemInTheHistory)
{
    ServiceChargeForms m;
    // Two cards are due and the third only in five days. Just the first has a mobile number, which
    // is why a single message is expected below although both cards are charged.
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10, QStringLiteral("13800000001"));
    const qint64 b = m.card(QStringLiteral("S002"), 100, -3);
    m.card(QStringLiteral("S004"), 100, 5);
    // Must be set before the dialog is created, because the box already has its state before the
    // dialog is shown.
    m.params[QStringLiteral("AfterDeductChargeSendSMS")] = QStringLiteral("1");
    ServiceChargeFormServices s = m.services();
    // The record is written under the database lock, taken by the GUI thread.
    QStringList locks;
    m.neighbours.acquireLock = [&locks](const QString &tag) {
        locks << tag + (QThread::currentThread() == qApp->thread() ? QStringLiteral("|gui") : QStringLiteral("|worker"));
    };
    m.neighbours.releaseLock = [&locks](const QString &) { locks << QStringLiteral("released"); };
    Tfm_MemberServiceChargeDeductDlg dlg(s);
    EXPECT_TRUE(dlg.SMSBox()->isChecked());
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    dlg.show();
    // Showing the dialog starts the search, which finishes later through the event loop. Start
    // stays disabled until then.
    ASSERT_TRUE(waitFor([&] { return dlg.Prepared(); }));
    EXPECT_EQ(logTexts(dlg), (QStringList{u("开始确定会员卡最近一次收取服务费的日期..."), u("操作完成，当前有[2]个会员卡可以扣服务费."),
                                          u("当前有[1]个会员卡收服务费基准日期在今日之后.")}));
    EXPECT_TRUE(dlg.LogLines().value(0).startsWith(QDate::currentDate().toString(QStringLiteral("MM-dd")) + QStringLiteral(" 10:15:30 ")));
    ASSERT_TRUE(dlg.StartButton()->isEnabled());
    shot(dlg, "service_charge_run");

    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("确定开始逐会员卡扣除服务费 ?")});
    // Skips the three lines written while preparing: the start, the number of due cards and the
    // number dated after today.
    EXPECT_EQ(logTexts(dlg).mid(3), (QStringList{u("逐会员卡扣服务费开始..."), u("逐会员卡扣服务费完成."),
                                                 u("当前没有需要扣服务费的会员卡.")}));
    // After the run no due card is left, so there is nothing to start again.
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    // One month's price is taken from each card: 100 - 30 = 70.
    EXPECT_DOUBLE_EQ(m.money(a), 70);
    EXPECT_DOUBLE_EQ(m.money(b), 70);
    EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 2);
    EXPECT_EQ(m.sms.size(), 1);
    // Two charges give two pairs. Each lock is released before the next is taken, and both are
    // taken in the GUI thread.
    EXPECT_EQ(locks, (QStringList{u("记录收服务费成功|gui"), QStringLiteral("released"), u("记录收服务费成功|gui"),
                                  QStringLiteral("released")}));

    // The history shows the two charges with their sum.
    bool looked = false;
    // Registered before the click, which returns only when the history closes; the callback
    // therefore has to end with reject(). The flag looked proves that the callback ran, as its
    // checks would otherwise be skipped unnoticed.
    onNextModal<Tfm_ServiceChargeDeductHistory>([&](Tfm_ServiceChargeDeductHistory *history) {
        EXPECT_EQ(history->CountLabel()->text(), u("记录数: 0"));
        QTest::mouseClick(history->FetchButton(), Qt::LeftButton);
        EXPECT_EQ(history->Grid()->DataRowCount(), 2);
        EXPECT_EQ(history->CountLabel()->text(), u("记录数: 2"));
        // Two charges of 30 add up to 60.
        EXPECT_EQ(history->Grid()->FooterText(6), QStringLiteral("60.00"));
        // A fetched period cannot be fetched again; choosing another one enables the button.
        EXPECT_FALSE(history->FetchButton()->isEnabled());
        shot(*history, "service_charge_history");
        // Another period drops the result.
        history->RangePanel()->Choose(DateRangePeriod::All);
        EXPECT_TRUE(history->FetchButton()->isEnabled());
        EXPECT_EQ(history->CountLabel()->text(), u("记录数: 0"));
        looked = true;
        history->reject();
    });
    QTest::mouseClick(dlg.HistoryButton(), Qt::LeftButton);
    EXPECT_TRUE(looked);
}

TEST(ServiceChargeDialog, TellsWhenNoCardIsDue)
{
    ServiceChargeForms m;
    for (int i = 0; i < 3; ++i)
        m.card(QStringLiteral("L00%1").arg(i), 100, 4);
    Tfm_MemberServiceChargeDeductDlg dlg(m.services());
    // Called directly, so the dialog need not be shown and no event loop has to run first.
    dlg.FindDueCards();
    EXPECT_EQ(logTexts(dlg), (QStringList{u("开始确定会员卡最近一次收取服务费的日期..."), u("操作完成，当前没有需要扣服务费的会员卡."),
                                          u("当前有[3]个会员卡收服务费基准日期在今日之后.")}));
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    // The two side dialogs remain reachable, since dates and failures can be handled with no card
    // due.
    EXPECT_TRUE(dlg.BaseDateButton()->isEnabled());
    EXPECT_TRUE(dlg.FailButton()->isEnabled());
    // The SMS choice is kept at once.
    dlg.SMSBox()->click();
    EXPECT_EQ(m.params.value(QStringLiteral("AfterDeductChargeSendSMS")), QStringLiteral("1"));
}

TEST(ServiceChargeDialog, AStoppedRunLeavesTheCountsAndCannotBeStartedAgain)
{
    ServiceChargeForms m;
    m.card(QStringLiteral("S001"), 100, -10);
    m.card(QStringLiteral("S002"), 100, -10);
    ServiceChargeFormServices s = m.services();
    // The server does not answer the charges: every card keeps failing.
    const auto remote = m.neighbours.remoteCall;
    // Wraps the recording hook and breaks the charge verb alone. The search for due cards still
    // has to succeed, or there would be no run to stop.
    m.neighbours.remoteCall = [remote](const QString &verb, const QString &args) {
        if (verb == QLatin1String("card_servicecharge_carddeductcharge"))
            throw Exception(u("连接服务器失败"));
        return remote(verb, args);
    };
    // Atomic because the run may count in its worker thread while the timer below reads in the GUI
    // thread.
    std::atomic<int> pauses{0};
    s.pauseAfterFailure = [&pauses] { ++pauses; };
    Tfm_MemberServiceChargeDeductDlg dlg(s);
    dlg.FindDueCards();
    ASSERT_EQ(dlg.DueCount(), 2);
    MessageService::Script script;
    // Yes to start; Yes to the wait dialog's question once the cards failed a few times.
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
    // StartDeduct() does not return until the run ends, so the stop must come from a timer that
    // fires while it waits. Four pauses for two cards mean that the run has gone past a single
    // attempt at each.
    QTimer stopper;
    stopper.setInterval(20);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (pauses >= 4 && m.wait.isVisible()) {
            // Stopped before the question is raised, so a later tick cannot raise it a second
            // time; the script holds one answer for it.
            stopper.stop();
            m.wait.TerminateClicked();
        }
    });
    stopper.start();
    dlg.StartDeduct();
    EXPECT_EQ(script.texts(), (QStringList{u("确定开始逐会员卡扣除服务费 ?"), u("确认终止本次处理吗 ?")}));
    // Each failed card is logged with its cause; the run ends as stopped.
    const QStringList log = logTexts(dlg).mid(2);
    EXPECT_EQ(log.value(0), u("逐会员卡扣服务费开始..."));
    EXPECT_TRUE(log.contains(u("逐会员卡扣服务费过程被人工终止.")));
    EXPECT_TRUE(log.contains(u("S001 连接服务器失败")));
    EXPECT_FALSE(log.contains(u("逐会员卡扣服务费完成.")));
    // A stopped run keeps the uncharged cards in the count, yet Start remains disabled: this
    // dialog cannot begin a second run.
    EXPECT_EQ(dlg.DueCount(), 2);
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 0);
}

TEST(ServiceChargeDialog, AFailedChargeIsListedAndSettled)
{
    ServiceChargeForms m;
    // Neither 10 nor 5 covers the charge of 30, so both charges end as open failures on the
    // server.
    const qint64 poor = m.card(QStringLiteral("S003"), 10, -1);
    const qint64 poor2 = m.card(QStringLiteral("S006"), 5, -2);
    // The run is made and finished before services() is called, so its remote calls do not appear
    // in the lists checked below.
    auto run = m.run();
    run->FindDueCards();
    run->Charge(false, QString());
    ASSERT_EQ(m.openFails(), 2);

    Tfm_ServiceChargeDeductFailRecord dlg(m.services());
    dlg.Load();
    EXPECT_EQ(m.waitTexts, QStringList{u("正在从服务端下载会员卡收取服务费失败的数据")});
    ASSERT_EQ(dlg.RecordCount(), 2);
    QTableWidget *grid = dlg.Grid();
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u("扣服务费操作时间"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(0, 2)->text(), ServiceChargeModule::baseDate(-1));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("S003"));
    EXPECT_EQ(grid->item(0, 5)->text(), u("张三丰"));
    EXPECT_FALSE(grid->item(0, 6)->text().isEmpty());
    dlg.show();
    shot(dlg, "service_charge_failures");

    MessageService::Script script;
    // No does nothing; Yes drops the first failure.
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    // The button's number is also the operation type sent to the server: 2 ignores the selected
    // failure, 3 has it charged again at the next calculation, and 4 ignores the whole list.
    QTest::mouseClick(dlg.OperateButton(2), Qt::LeftButton);
    EXPECT_EQ(dlg.RecordCount(), 2);
    QTest::mouseClick(dlg.OperateButton(2), Qt::LeftButton);
    EXPECT_EQ(script.texts(), (QStringList{u("确定忽略此次服务费的收取 ?"), u("确定忽略此次服务费的收取 ?")}));
    EXPECT_EQ(dlg.RecordCount(), 1);
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("S006"));
    // The rows are numbered anew after a removal, so S006 moves from 2 to 1.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(m.server(QStringLiteral("SELECT Status FROM SvrServiceChargeFails WHERE CardID=?"), {poor}).toInt(), 2);
    EXPECT_TRUE(m.calls.last().contains(QStringLiteral("card_servicecharge_failoperate")));

    // "忽略全部失败" sends no record id and empties the list.
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.OperateButton(4), Qt::LeftButton);
    EXPECT_EQ(script.texts().last(), u("确定忽略全部当前所列出的服务费收费 ?"));
    // Calls are kept as verb, bar and parameters. Taking everything from section 1 onwards drops
    // the verb and keeps the parameters whole even if they contain a bar.
    QString sent = m.calls.last().section(QLatin1Char('|'), 1);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("ID")), QStringLiteral("0"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("Type")), QStringLiteral("4"));
    EXPECT_EQ(dlg.RecordCount(), 0);
    // With an empty list there is nothing left to settle, so none of the four operations is
    // offered.
    for (int type = 1; type <= 4; ++type)
        EXPECT_FALSE(dlg.OperateButton(type)->isEnabled()) << type;
    EXPECT_EQ(m.openFails(), 0);
    EXPECT_EQ(m.server(QStringLiteral("SELECT Status FROM SvrServiceChargeFails WHERE CardID=?"), {poor2}).toInt(), 2);
}

TEST(ServiceChargeDialog, ARefusedSettlementKeepsTheList)
{
    ServiceChargeForms m;
    m.card(QStringLiteral("S003"), 10, -1);
    auto run = m.run();
    run->FindDueCards();
    run->Charge(false, QString());
    Tfm_ServiceChargeDeductFailRecord dlg(m.services());
    dlg.Load();
    ASSERT_EQ(dlg.RecordCount(), 1);
    // Settled meanwhile elsewhere: the server refuses the second settlement.
    m.server(QStringLiteral("UPDATE SvrServiceChargeFails SET Status=2"));
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.OperateButton(3), Qt::LeftButton);
    EXPECT_EQ(script.texts(), (QStringList{u("确定设置本次扣费在下次计算时重新扣费 ?"), u("失败记录不存在")}));
    // The row goes away only when the server accepts the settlement. After a refusal the list
    // stays as it was.
    EXPECT_EQ(dlg.RecordCount(), 1);
}

TEST(ServiceChargeDialog, BaseDatesAreFilteredAndChanged)
{
    ServiceChargeForms m;
    // Two cards share a past date, one lies in the future and one has no date. This gives the
    // filters below something to tell apart, and the shared date is needed for the group change.
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10);
    const qint64 b = m.card(QStringLiteral("S002"), 100, -10);
    m.card(QStringLiteral("S003"), 100, 7);
    m.card(QStringLiteral("S004"), 100, std::nullopt);
    Tfm_MemberCardServiceChargeBaseDate dlg(m.services());
    dlg.Load();
    EXPECT_EQ(dlg.CardTypeBox()->count(), 2);
    EXPECT_EQ(dlg.CardTypeBox()->itemText(0), u("全部"));
    EXPECT_EQ(dlg.CardTypeBox()->itemText(1), u("S1:服务卡"));
    // The view opens on the first status, the due cards, and not on all four cards.
    EXPECT_EQ(dlg.ShownRows().size(), 2);
    EXPECT_EQ(dlg.CountLabel()->text(), u("会员卡数：2"));
    EXPECT_EQ(dlg.Grid()->item(0, 5)->text(), u("每月收取"));
    struct Filter
    {
        int status;
        int rows;
    };
    // Status 1 shows due cards, 2 those dated later, 3 failed ones and 4 those without a date. The
    // box counts from 0, hence status - 1. With no rows the change button is disabled.
    for (const Filter &f : {Filter{1, 2}, Filter{2, 1}, Filter{3, 0}, Filter{4, 1}}) {
        dlg.StatusBox()->setCurrentIndex(f.status - 1);
        EXPECT_EQ(dlg.ShownRows().size(), f.rows) << f.status;
        EXPECT_EQ(dlg.ChangeButton()->isEnabled(), f.rows > 0) << f.status;
    }
    dlg.StatusBox()->setCurrentIndex(0);
    dlg.show();
    shot(dlg, "service_charge_base_dates");

    // Cancelled, or the date already set: nothing is sent.
    QDate answer;
    bool group = false;
    int asked = 0;
    // Stands in for the date dialog. It reads answer and group by reference, so the later steps
    // change its reply by setting them. While answer is invalid it returns the current date, which
    // is also what the real dialog gives on cancel.
    dlg.AskNewDate = [&](const QDate &current, bool &sameForAll) {
        ++asked;
        sameForAll = group;
        return answer.isValid() ? answer : current;
    };
    dlg.Grid()->selectRow(0);
    dlg.ChangeBaseDate();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m.calls.isEmpty());
    EXPECT_FALSE(dlg.Changed());

    // One card moved on: it keeps its status in the view.
    answer = QDate::currentDate().addDays(20);
    dlg.ChangeBaseDate();
    ASSERT_EQ(m.calls.size(), 1);
    EXPECT_EQ(m.server(QStringLiteral("SELECT NextDate FROM SvrCardServiceDates WHERE CardID=?"), {a}).toString(),
              answer.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(dlg.ShownRows().value(0).next, answer);

    // The group: every shown card that shares the base date, after a question.
    group = true;
    answer = QDate::currentDate().addDays(3);
    // Row 0 already moved to a date 20 days ahead, so row 1 is the one that still has the base
    // date of 10 days ago.
    dlg.Grid()->selectRow(1);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    dlg.ChangeBaseDate();
    EXPECT_EQ(script.texts(), QStringList{u("确定成批修改会员卡的扣服务费基准日期吗 ?")});
    const QString sent = m.calls.last().section(QLatin1Char('|'), 1);
    // Card id 0 stands for a group. The server finds the cards by the old date in RefDate and by
    // the status shown in the view.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("CardID")), QStringLiteral("0"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("RefDate")), ServiceChargeModule::baseDate(-10));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("Status")), QStringLiteral("1"));
    EXPECT_EQ(m.server(QStringLiteral("SELECT NextDate FROM SvrCardServiceDates WHERE CardID=?"), {b}).toString(),
              answer.toString(QStringLiteral("yyyy-MM-dd")));

    // Clearing sends an empty date.
    group = false;
    // Needs its own function, because the earlier one turns an invalid date into the current one.
    // Here the invalid date itself is the answer and means that the date is to be cleared.
    dlg.AskNewDate = [](const QDate &, bool &sameForAll) {
        sameForAll = false;
        return QDate();
    };
    dlg.ChangeBaseDate();
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(m.calls.last().section(QLatin1Char('|'), 1), QStringLiteral("BaseDate")).isEmpty());

    // A failed card's date is not changed here.
    m.card(QStringLiteral("S009"), 1, -1);
    auto run = m.run();
    run->FindDueCards();
    run->Charge(false, QString());
    dlg.Load();
    // Index 2 is status 3, the failed cards.
    dlg.StatusBox()->setCurrentIndex(2);
    ASSERT_EQ(dlg.ShownRows().size(), 1);
    dlg.Grid()->selectRow(0);
    // Drops the question from the group change, so the comparison below sees the refusal alone.
    script.clear();
    const int sentBefore = int(m.calls.size());
    dlg.ChangeBaseDate();
    EXPECT_EQ(int(m.calls.size()), sentBefore);
    EXPECT_EQ(script.texts(), QStringList{u("扣费失败的会员卡不能直接修改扣费基准日期，需要对对失败进行处理")});
}

TEST(ServiceChargeDialog, TheChangeDialogAnswersItsButtons)
{
    const QDate current(2026, 3, 5);
    struct Case
    {
        int button; // 0 ok, 1 clear, 2 cancel
        QDate expected;
    };
    // Cancel gives back the date passed in, so the caller sees no change, while clear gives an
    // invalid date. The two results must stay distinct.
    for (const Case &c : {Case{0, QDate(2026, 4, 1)}, Case{1, QDate()}, Case{2, current}}) {
        bool same = false;
        // Must be registered in each pass before the dialog opens, since AskNewBaseDate() blocks
        // until a button closes it.
        onNextModal<Tfm_ChangeServiceChargeBaseDate>([&](Tfm_ChangeServiceChargeBaseDate *d) {
            if (c.button == 0)
                shot(*d, "service_charge_change_date");
            d->NewDate()->setDate(QDate(2026, 4, 1));
            d->SameForAllBox()->setChecked(true);
            QPushButton *b[] = {d->OkButton(), d->ClearButton(), d->CancelButton()};
            QTest::mouseClick(b[c.button], Qt::LeftButton);
        });
        EXPECT_EQ(Tfm_ChangeServiceChargeBaseDate::AskNewBaseDate(current, same), c.expected) << c.button;
        // The box's state is handed back whichever button was used, even cancel. Since same starts
        // as false, the true can come from the dialog alone.
        EXPECT_TRUE(same);
    }
}

} // namespace quellix::test
