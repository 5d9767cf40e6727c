// The month's employee sheets on the program as scripts/run ships it, over
// bills the cashier settles (a walk-in's services and products, a card's
// services and product, one voided) and a card issued with commission:
// 215's combined summary, 514's month, 511's days summed and 513's day give
// each employee the same bills, turnover, service and product turnover,
// item commission, cards, card money and card commission, for walk-ins of
// both sexes, a customer without card, a card's bills and a credit sale.
#include "tests/road/RoadProgram.h"

#include "app/BackCalcModules.h"
#include "app/CardModules.h"
#include "app/ShellModules.h"
#include "cards/ui/CardIssueFormServices.h"
#include "commission/sheets/Tfm_EmployeeClassifyTurnoverTotal.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/sys/TRunDateTime.h"
#include "core/widgets/SheetGrid.h"
#include "payment/BillMultiPay.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "reports/Tdm_BackCalc.h"
#include "reports/turnover/ui/Tfm_DayEmployeeTurnoverSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverMonthSheet.h"
#include "sale/SaleEntryLines.h"
#include "members/ui/TfrmMemberList.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

// One employee's figures as one sheet shows them.
struct Figures
{
    // Everything starts at 0, so an employee whom a sheet does not list compares as having no
    // figures. Counts are doubles too, which lets them be read and summed like the money.
    double bills = 0, turnover = 0, service = 0, product = 0, gain = 0, cards = 0, cardMoney = 0, cardGain = 0;
    QString text() const
    {
        // Numbers are written with up to six significant digits, so 488 stays "488" and tiny
        // rounding remainders from summing doubles do not make two sheets differ.
        return QStringLiteral("账单%1 业绩%2 服务%3 产品%4 提成%5 办卡%6 充值%7 卡提成%8")
            .arg(bills).arg(turnover).arg(service).arg(product).arg(gain).arg(cards).arg(cardMoney).arg(cardGain);
    }
};

// Reads a cell as a number: "1,000" loses its comma and gives 1000, while an empty or non-numeric
// cell gives 0. Row -1, which rowOf returns for a name it does not find, gives 0 as well.
double shownNumber(const SheetGrid &grid, int row, const QString &field)
{
    return row < 0 ? 0 : grid.CellText(row, field).remove(QLatin1Char(',')).toDouble();
}

// Holds the helpers that move the clock, find a row and settle a bill; the test itself drives the
// windows and compares the sheets.
class TurnoverSheetsAgreeRoad : public road::RoadProgram
{
protected:
    // The shop's clock set to a time of the month, as the days pass.
    void setClock(const QDateTime &at)
    {
        ASSERT_NE(modules.sys->Clock(), nullptr);
        modules.sys->Clock()->SetBase(at);
    }
    // Finds the first row whose cell is the name itself or a code and the name, such as "01.张三".
    // The dot is required so that a longer name with the same ending does not match.
    static int rowOf(const SheetGrid &grid, const QString &field, const QString &text)
    {
        for (int r = 0; r < grid.DataRowCount(); ++r) {
            const QString shown = grid.CellText(r, field);
            if (shown == text || shown.endsWith(QLatin1Char('.') + text))
                return r;
        }
        return -1;
    }

    // A bill at the cashier: each item served by its employee (designated
    // or not), bound to the card when one is named, and paid as `pay` says.
    int settle(TfrmSaleBill *form, const QList<std::tuple<int, int, bool>> &lines, const QString &cardNo,
               const std::function<void(BillMultiPay &, Tfrm_BillMultiPay *)> &pay, MessageService::Script &script,
               bool newBill = true)
    {
        // Callers pass false when they have already started a bill and chosen its customer; a new
        // bill here would drop that choice.
        if (newBill)
            form->mnuNewClick();
        for (const auto &[item, employee, designated] : lines) {
            // Events are processed before the lines are counted, so that the item just added is
            // the last line. Its first employee slot then gets the employee and the designated
            // flag.
            form->ItemFrame()->AddItem(item);
            QApplication::processEvents();
            SaleEntryLines &l = form->ItemFrame()->Lines();
            const int index = int(l.Lines().size()) - 1;
            l.SetSlotEmployee(index, 0, employee);
            l.SetSlotAssigner(index, 0, designated);
        }
        if (!cardNo.isEmpty())
            EXPECT_TRUE(form->BindCardByNumber(cardNo, false)) << script.texts().join('|').toStdString();
        // An empty `pay` leaves the payment as the form has set it up. A given one gets the
        // payment model and its bar, and the bar may be null if the form has none.
        if (pay)
            pay(form->PayModel(), form->findChild<Tfrm_BillMultiPay *>());
        // Checked before settling, so that a payment falling short is reported as such and not
        // just as a bill that was not settled.
        EXPECT_TRUE(form->PayModel().IsFullyPaid()) << script.texts().join('|').toStdString();
        form->mnuAccountClick();
        const int bill = form->BillID();
        // Settlement is confirmed from the stored row, not from the form. The returned ID lets the
        // caller check other columns of the same bill.
        EXPECT_EQ(local(QStringLiteral("select intIsAccount from Sale_Bill where intID=?"), {bill}).toInt(), 1)
            << script.texts().join('|').toStdString();
        return bill;
    }
};

} // namespace

// The cards and bills are made first, day by day. Then each sheet's handler stores its figures in
// `sheets`, and the comparison is done at the end from that map alone.
TEST_F(TurnoverSheetsAgreeRoad, TheCombinedSummaryAgreesWithTheMonthTheDaysAndTheDay)
{
    MessageService::Script script;
    const int zhang = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
    const int li = local(QStringLiteral("select intID from Employee where vhrName='李四'")).toInt();
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    const int wash = itemId(QStringLiteral("001"));   // service, 50
    const int perm = itemId(QStringLiteral("002"));   // service, 200
    const int shampoo = itemId(QStringLiteral("101")); // product, 88
    ASSERT_GT(wash, 0);
    ASSERT_GT(perm, 0);
    ASSERT_GT(shampoo, 0);
    const int cardType = createCardType();
    ASSERT_GT(cardType, 0);
    // A card issued on the month's first day with 张三's commission of 50,
    // as the card dialog's
    // commission frame writes it.
    setClock(QDateTime(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), QTime(9, 0)));
    {
        // This table is shared with the second customer below, who is appended to it without
        // opening it again.
        MemTable &m = modules.members->member().dxMD_Member;
        if (!m.isActive())
            m.open();
        m.append();
        m.setValue(QStringLiteral("Code"), QStringLiteral("0001"));
        m.setValue(QStringLiteral("Name"), QStringLiteral("王芳"));
        m.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        m.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13800000001"));
        // The row is posted before InsertMember is given the table, which ends the edit.
        m.post();
        const int member = modules.members->member().InsertMember(m, nullptr);
        ASSERT_GT(member, 0);
        // A copy of the program's services, so that replacing WriteGains here leaves the program's
        // own issue form as it was.
        MemberCardIssue::Services services = modules.cards->issueForms()->issue;
        services.WriteGains = [&](int recordId, int cardId, double base) {
            Tdm_DAO::CardOperateGain gain;
            gain.recordId = recordId;
            gain.gainKind = 1;
            gain.employeeId = zhang;
            gain.cardId = cardId;
            gain.cardNo = QStringLiteral("8701");
            // The base amount is recorded both as the amount and as the employee's turnover, while
            // the commission is a fixed 50 whatever the base.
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
        r.MemberName = QStringLiteral("王芳");
        r.CardNO = QStringLiteral("8701");
        // The card type is applied first and the amounts are set after it, so the two values of
        // 1000 stand whatever the type puts into the request.
        ASSERT_TRUE(issue.ApplyCardType(r, cardType));
        r.PaidMoney = 1000;
        r.AccountMoney = 1000;
        const MemberCardIssue::Result result = issue.Issue(r);
        // The later bills depend on this deposit: the card pays 200+50 and then 50+88, 388 of its
        // 1000.
        ASSERT_TRUE(result.Deposited) << result.Message.toStdString();
    }

    // A customer without a card, as the customer list's 新增 adds him.
    {
        MemTable &m = modules.members->member().dxMD_Member;
        m.append();
        m.setValue(QStringLiteral("Code"), QStringLiteral("0002"));
        m.setValue(QStringLiteral("Name"), QStringLiteral("赵强"));
        m.setValue(QStringLiteral("Sex"), QStringLiteral("男"));
        m.post();
        ASSERT_GT(modules.members->member().InsertMember(m, nullptr), 0);
    }
    // Her credit opened by the server's operator, 500.
    {
        QProcess p;
        // With both channels merged, the text printed on a failure includes what the server wrote
        // to its error output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The credit argument is built from the shop's account name, the customer's code 0001 and
        // the amount, so the name is read from the server's own data.
        const QString account = serverRow(QStringLiteral("select vhrUserName from ShopAccounts"), {}).value(0).toString();
        p.start(QStringLiteral(QUELLIX_SERVER), {QStringLiteral("--data"), m_home + QStringLiteral("server"),
                                                 QStringLiteral("--member-credit"), account + QStringLiteral(":0001=500")});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    // Four days of the month, one after the other, each with the cashier
    // opened and closed as the shop does.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QList<QDate> days;
    // Offsets beyond today are cut to today, and 40 is beyond any month, so the last day is today
    // in every case. On the 20th the list is 1, 8, 15, 20; on the 10th it is 1, 8, 10; on the 1st
    // it is just that day. Since the days only rise, comparing with the last one is enough to drop
    // duplicates, which would otherwise be added twice when 513 is summed.
    for (const int offset : {0, 7, 14, 40})
        if (const QDate d = std::min(first.addDays(offset), today); days.isEmpty() || days.last() != d)
            days << d;
    // Early in the month there are fewer than four days, and a later index falls back to the last
    // one. On the 10th, steps 2 and 3 both happen on the 10th, which leaves the month's totals
    // unchanged.
    const auto dayOf = [&](int i) { return days.value(std::min<int>(i, int(days.size()) - 1)); };
    const auto atTheCashier = [&](const QDate &day, const std::function<void(TfrmSaleBill *)> &work) {
        // The clock is moved before the cashier opens, so that the form and its bills work with
        // that day.
        setClock(QDateTime(day, QTime(10, 0)));
        onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
            // The guard closes the form however `work` ends, so that RunFunction below can return.
            const auto closeForm = qScopeGuard([form] { form->close(); });
            work(form);
        });
        QString message;
        modules.shell->systemWin().RunFunction(508, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        // The queue is run here, after the cashier has closed and before the clock moves to the
        // next day.
        modules.backCalcModules->backCalc().RunQueueNow(1);
    };
    const auto onCredit = [&](BillMultiPay &pay, Tfrm_BillMultiPay *bar) {
        // A failed assertion leaves only this lambda; settle then goes on and its own payment
        // check follows.
        ASSERT_NE(bar, nullptr);
        const int index = bar->ModeCombo()->findData(int(pmMemberCredit));
        ASSERT_GE(index, 0);
        // Setting the index in code does not send the signal a user's choice would, so ComboChosen
        // is called by hand with the same index.
        bar->ModeCombo()->setCurrentIndex(index);
        bar->ComboChosen(index);
        // The answer has to be ready before the click, since the question comes up while the click
        // is handled.
        script.answer(MessageService::Answer::Yes);
        bar->MemberButton()->click();
        // A customer's ID on the first payment line shows that the credit was tied to somebody.
        EXPECT_GT(pay.lines().first().creditMemberID, 0) << script.texts().join('|').toStdString();
    };

    // The first day: a walk-in, a wash by 张三 (designated) and two
    // shampoos by 李四, cash.
    atTheCashier(dayOf(0), [&](TfrmSaleBill *form) {
        // 张三 now has 50, and 李四 88+88=176, all of it product.
        settle(form, {{wash, zhang, true}, {shampoo, li, false}, {shampoo, li, false}}, QString(), {}, script);
    });
    // A week on: her card pays a perm by 李四 and a wash by 张三.
    atTheCashier(dayOf(1), [&](TfrmSaleBill *form) {
        // Brings 张三 to 100 and 李四 to 376.
        settle(form, {{perm, li, false}, {wash, zhang, false}}, QStringLiteral("8701"), {}, script);
    });
    // Two weeks on: her card pays a wash (designated) and a shampoo by 张三;
    // a perm by 张三 goes on her credit.
    atTheCashier(dayOf(2), [&](TfrmSaleBill *form) {
        // Adds 50+88 for 张三, and the credit bill after it another 200, which makes 438. The credit
        // of 500 covers that 200.
        settle(form, {{wash, zhang, true}, {shampoo, zhang, false}}, QStringLiteral("8701"), {}, script);
        settle(form, {{perm, zhang, false}}, QStringLiteral("8701"), onCredit, script);
    });
    // Today: a walk-in's perm by 李四, settled and voided; a wash by 李四.
    int voided = 0;
    atTheCashier(dayOf(3), [&](TfrmSaleBill *form) {
        // The bill is voided while the form still shows it, before the next settle starts a new
        // one. Its 200 must not reach 李四's figures.
        voided = settle(form, {{perm, li, true}}, QString(), {}, script);
        script.answer(MessageService::Answer::Yes);
        form->mnuBackOutClick();
        settle(form, {{wash, li, false}}, QString(), {}, script);
        // A walk-in man: a shampoo by 李四.
        form->mnuNewClick();
        // The choice is made on the bill just started, so settle is told not to start another. The
        // stored sex of 2 below shows that it was kept.
        form->BuyerTypeChosen(2);
        const int man = settle(form, {{shampoo, li, false}}, QString(), {}, script, false);
        EXPECT_EQ(local(QStringLiteral("select intBuyerSex from Sale_Bill where intID=?"), {man}).toInt(), 2);
        // A customer without card, found in the customer list as the
        // cashier finds him (查询) and chosen: a wash by 张三 (designated).
        form->mnuNewClick();
        // The list opens from within ChooseCustomer, so its handler is registered before that
        // call.
        onNextModal<TfrmMemberList>([&](TfrmMemberList *list) {
            list->Find();
            QTableWidget *grid = list->Grid();
            // The rows may arrive after Find has returned, so they are waited for, up to 15
            // seconds.
            ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->rowCount() > 0; }, 15000));
            // The name stands in column 1. Making its row the current one is what gives the list a
            // result to accept.
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 1) && grid->item(r, 1)->text() == QStringLiteral("赵强"))
                    grid->setCurrentCell(r, 0);
            EXPECT_FALSE(list->Result().isEmpty()) << "赵强 is not listed";
            list->accept();
        });
        form->ChooseCustomer();
        const int withoutCard = settle(form, {{wash, zhang, true}}, QString(), {}, script, false);
        // Type 4 is what the bill must carry for a listed customer who has no card. This wash
        // brings 张三 to 438+50=488.
        EXPECT_EQ(local(QStringLiteral("select intBuyerType from Sale_Bill where intID=?"), {withoutCard}).toInt(), 4);
    });
    // The clock stood at ten o'clock of the last cashier day; the sheets are opened at the present
    // time.
    setClock(QDateTime::currentDateTime());
    // Still 0 if the cashier's handler never got as far as the bill to be voided.
    ASSERT_GT(voided, 0) << script.texts().join('|').toStdString();
    ASSERT_EQ(local(QStringLiteral("select intBackOut from Sale_Bill where intID=?"), {voided}).toInt(), 1)
        << script.texts().join('|').toStdString();
    QString message;
    QMap<QString, QMap<int, Figures>> sheets; // sheet -> employee -> figures
    // The ID keys the figures and the name finds the row, because the grids are searched by their
    // shown text.
    const QList<std::pair<int, QString>> employees{{zhang, QStringLiteral("张三")}, {li, QStringLiteral("李四")}};

    // 215 over the month, rebuilt first, every switch off.
    onNextModal<Tfm_EmployeeClassifyTurnoverTotal>([&](Tfm_EmployeeClassifyTurnoverTotal *sheet) {
        // A failed assertion returns early from the handler, and the guard then still closes the
        // sheet.
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        // rowOf takes the first row with the employee's name, so the sheet must not split an
        // employee over several rows.
        for (QCheckBox *box : {sheet->CardSwitch(), sheet->DesignatedSwitch(), sheet->SexSwitch()})
            box->setChecked(false);
        // The custom period is chosen first and the dates after it, so that the dates set here are
        // the ones that remain.
        sheet->RangePanel()->Choose(DateRangePeriod::Custom);
        sheet->RangePanel()->StartDate()->setDate(days.first());
        sheet->RangePanel()->EndDate()->setDate(today);
        script.answer(MessageService::Answer::Yes);
        // The rebuild comes before the fetch, so that the sheet shows the rebuilt figures; its
        // question is answered by the Yes given above.
        sheet->Rebuild();
        sheet->Fetch();
        ASSERT_TRUE(sheet->IsOpen()) << script.texts().join('|').toStdString();
        shot(*sheet, "road-215-month");
        const SheetGrid &g = *sheet->Grid();
        for (const auto &[id, name] : employees) {
            const int r = rowOf(g, QStringLiteral("vhrName"), name);
            Figures f;
            f.bills = shownNumber(g, r, QStringLiteral("_SaleBillCount_F"));
            // This column is compared with the whole turnover of the other sheets, designated work
            // included.
            f.turnover = shownNumber(g, r, QStringLiteral("_NSpecifyTurnover_F"));
            f.service = shownNumber(g, r, QStringLiteral("_SItemTurnover"));
            f.product = shownNumber(g, r, QStringLiteral("_PItemTurnover"));
            // This sheet keeps commission on services and on products apart, while the others show
            // one figure, so the two are added. The card money below is likewise the sum of two
            // columns.
            f.gain = shownNumber(g, r, QStringLiteral("_ItemGainMoney_SItem")) + shownNumber(g, r, QStringLiteral("_ItemGainMoney_PItem"));
            f.cards = shownNumber(g, r, QStringLiteral("intCreateCardCount"));
            f.cardMoney = shownNumber(g, r, QStringLiteral("decFundTurnover_NC")) + shownNumber(g, r, QStringLiteral("decFundTurnover_OC"));
            f.cardGain = shownNumber(g, r, QStringLiteral("decCardGainMoney"));
            sheets[QStringLiteral("215")][id] = f;
        }
    });
    // The handler above runs inside this call, so the figures of 215 are in `sheets` when it
    // returns.
    modules.shell->systemWin().RunFunction(215, message);

    // 514 over the month; 513 for each day with bills, summed.
    const auto readEmployeeSheet = [&](Tfm_DayEmployeeTurnoverSheet *sheet, const QString &key) {
        // Used for both 514 and 513, which open the same window class; the caller has already
        // chosen the month or the day. The key names both the entry in `sheets` and the
        // screenshot.
        sheet->Extract();
        ASSERT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
        shot(*sheet, ("road-" + key + "-month").toUtf8().constData());
        const SheetGrid &g = *sheet->Grid();
        for (const auto &[id, name] : employees) {
            // The column is named after the ID, but its cells are searched for the employee's
            // name.
            const int r = rowOf(g, QStringLiteral("intEmployeeID"), name);
            Figures f;
            f.bills = shownNumber(g, r, QStringLiteral("intTodayPers"));
            f.turnover = shownNumber(g, r, QStringLiteral("decTodayMoney"));
            f.service = shownNumber(g, r, QStringLiteral("decTodayMoney_SItem"));
            f.product = shownNumber(g, r, QStringLiteral("decTodayMoney_PItem"));
            f.gain = shownNumber(g, r, QStringLiteral("decGainMoney"));
            f.cards = shownNumber(g, r, QStringLiteral("intCardCount"));
            f.cardMoney = shownNumber(g, r, QStringLiteral("decSufficientMoney2")) + shownNumber(g, r, QStringLiteral("decSufficientMoney"));
            f.cardGain = shownNumber(g, r, QStringLiteral("decCardGainMoney"));
            sheets[key][id] = f;
        }
    };
    onNextModal<Tfm_DayEmployeeTurnoverSheet>([&](Tfm_DayEmployeeTurnoverSheet *sheet) {
        const auto close = qScopeGuard([sheet] { sheet->reject(); });
        // The month is looked up by its text, such as "2024-03". The index is -1 if it is not
        // offered, and the assertion stops the handler there.
        const int index = sheet->MonthBox()->findText(today.toString(QStringLiteral("yyyy-MM")));
        ASSERT_GE(index, 0);
        sheet->MonthBox()->setCurrentIndex(index);
        readEmployeeSheet(sheet, QStringLiteral("514"));
    });
    modules.shell->systemWin().RunFunction(514, message);
    // Days outside this list had no bills, and the card was issued on its first day, so these sums
    // cover the whole month.
    for (const QDate &day : days) {
        onNextModal<Tfm_DayEmployeeTurnoverSheet>([&](Tfm_DayEmployeeTurnoverSheet *sheet) {
            const auto close = qScopeGuard([sheet] { sheet->reject(); });
            const int index = sheet->DayBox()->findText(day.toString(QStringLiteral("yyyy-MM-dd")));
            ASSERT_GE(index, 0) << day.toString(Qt::ISODate).toStdString();
            sheet->DayBox()->setCurrentIndex(index);
            readEmployeeSheet(sheet, QStringLiteral("513 ") + day.toString(Qt::ISODate));
        });
        modules.shell->systemWin().RunFunction(513, message);
        // The day's figures are taken out of the map, leaving one entry for 513 as a whole. The
        // later check that `sheets` holds exactly four entries relies on this.
        const QMap<int, Figures> ofTheDay = sheets.take(QStringLiteral("513 ") + day.toString(Qt::ISODate));
        for (const auto &[id, name] : employees) {
            // An employee without an entry for the day gives zeros and adds nothing.
            const Figures d = ofTheDay.value(id);
            Figures &sum = sheets[QStringLiteral("513")][id];
            sum.bills += d.bills;
            sum.turnover += d.turnover;
            sum.service += d.service;
            sum.product += d.product;
            sum.gain += d.gain;
            sum.cards += d.cards;
            sum.cardMoney += d.cardMoney;
            sum.cardGain += d.cardGain;
        }
    }

    // 511: each employee's days of the month, summed.
    for (const auto &[id, name] : employees) {
        // The ID is copied by name because standard C++17 does not let a lambda capture a
        // structured binding directly.
        onNextModal<Tfm_EmployeeDayTurnoverMonthSheet>([&, id = id](Tfm_EmployeeDayTurnoverMonthSheet *sheet) {
            const auto close = qScopeGuard([sheet] { sheet->reject(); });
            sheet->EmployeeBox()->setCurrentIndex(sheet->EmployeeBox()->findData(id));
            sheet->Extract();
            ASSERT_TRUE(sheet->Extracted()) << script.texts().join('|').toStdString();
            const SheetGrid &g = *sheet->Grid();
            Figures f;
            // The data rows are the employee's days, and a day with blank cells adds 0. Service,
            // product and card money are not read here and stay 0 until the comparison.
            for (int r = 0; r < g.DataRowCount(); ++r) {
                f.bills += shownNumber(g, r, QStringLiteral("intTodayPers"));
                f.turnover += shownNumber(g, r, QStringLiteral("decTodayMoney"));
                f.gain += shownNumber(g, r, QStringLiteral("decGainMoney"));
                f.cards += shownNumber(g, r, QStringLiteral("intCardCount"));
                f.cardGain += shownNumber(g, r, QStringLiteral("decCardGainMoney"));
            }
            sheets[QStringLiteral("511")][id] = f;
        });
        modules.shell->systemWin().RunFunction(511, message);
    }

    // What the cashier settled, by hand: 张三 50, 50, 50+88, 200 and 50 on
    // five bills, 李四 88+88, 200, 50 and 88 on four; the voided perm
    // nowhere.
    ASSERT_EQ(sheets.size(), 4) << script.texts().join('|').toStdString();
    // Sheets that only agreed with each other could all be wrong alike, so 514 is first held to
    // sums made by hand: 50+50+138+200+50 is 488.
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][zhang].turnover, 488);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][zhang].product, 88);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][zhang].bills, 5);
    // 176+200+50+88 is 514; that it equals the sheet's number is chance. The product part is
    // 176+88, or 264.
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][li].turnover, 514);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][li].product, 264);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][li].bills, 4);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][zhang].cardMoney, 1000);
    EXPECT_DOUBLE_EQ(sheets[QStringLiteral("514")][zhang].cards, 1);
    // With 514 held to the hand sums, the other three sheets are each compared with it, employee
    // by employee.
    for (const auto &[id, name] : employees) {
        const Figures month = sheets[QStringLiteral("514")][id];
        for (const QString &other : {QStringLiteral("215"), QStringLiteral("513"), QStringLiteral("511")}) {
            // A copy, so that filling in the fields 511 lacks does not change the stored figures.
            Figures f = sheets[other][id];
            // 511 splits no service from product, and shows no card's
            // issuing money.
            if (other == QStringLiteral("511")) {
                // Taking these from 514 makes them equal by construction; for 511 the comparison
                // then rests on bills, turnover, commission, cards and card commission.
                f.service = month.service;
                f.product = month.product;
                f.cardMoney = month.cardMoney;
            }
            // All eight figures are compared as one text, so a failure prints both sheets'
            // complete figures side by side.
            EXPECT_EQ(f.text().toStdString(), month.text().toStdString()) << name.toStdString() << ": " << other.toStdString() << " against 514";
        }
    }
}
