// The manager's roads beside the sale, through the program as scripts/run
// ships it: the rights the code asks for against the demo's rights and the
// rights grid of user management; the administrator adding, changing and
// deleting a customer; taking paid money out of a money card with both
// books moving alike; and the card's account history.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "cards/ui/TfmCardAccountHistory.h"
#include "cards/ui/TfrmMemberCardList.h"
#include "cards/ui/TfrmMemberCardManage.h"
#include "cards/ui/TfrmCentEdit.h"
#include "cards/ui/TfrmMemberCardTypeList.h"
#include "members/ui/TFram_MemberInfo.h"
#include "members/ui/TfrmMemberCardInfo.h"
#include "members/ui/TfrmMemberInfo.h"
#include "members/ui/TfrmMemberList.h"
#include "shell/TDMBasicDataPurview.h"
#include "shell/TDM_Model_SysUser.h"
#include "shell/TfrmMDIMain.h"
#include "shell/TfrmSysUserEdit.h"
#include "shell/desk/TfrmNavigation2015.h"

#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

class ManagerRoad : public road::RoadProgram
{
protected:
    // The card's money as the stand-in server keeps it: balance and paid part.
    QPair<double, double> serverCard(int cardId)
    {
        const QVariantList row =
            serverRow(QStringLiteral("select AccountSurplus, FundSurplus from SvrCards where ID=?"), {cardId});
        return row.size() == 2 ? QPair<double, double>{row.at(0).toDouble(), row.at(1).toDouble()}
                               : QPair<double, double>{-1, -1};
    }
    int serverCount(const QString &sql, const QVariantList &values)
    {
        const QVariantList row = serverRow(sql, values);
        return row.isEmpty() ? -1 : row.first().toInt();
    }

    // A money card of 1600 of which the customer paid 1500: 可取金额 1500,
    // its customer with every number filled in, as the card windows must
    // show them whole.
    int cardOf1600Paid1500(const QString &cardNo)
    {
        const int cardType = createCardType();
        EXPECT_GT(cardType, 0);
        return issueCard(cardType, cardNo, 1500, 1600,
                         {{QStringLiteral("Code"), QStringLiteral("0002")}, {QStringLiteral("Name"), QStringLiteral("赵敏")},
                          {QStringLiteral("Birth"), QStringLiteral("1990-01-01")},
                          {QStringLiteral("CardID"), QStringLiteral("110101199001011234")},
                          {QStringLiteral("MobilePhone"), QStringLiteral("13800000001")}});
    }

    // Takes `amount` out of the card on the withdrawal page opened from the
    // menu, as a cashier types it; the texts the window showed.
    QStringList withdraw(const QString &cardNo, const QString &amount, MessageService::Script &script)
    {
        const qsizetype before = script.texts().size();
        onNextModal<TfrmMemberCardManage>([&](TfrmMemberCardManage *form) {
            const auto closeForm = qScopeGuard([form] { form->reject(); });
            form->CardNOEdit()->setText(cardNo);
            form->PasswordEdit()->clear();
            form->VerifyButton()->click();
            EXPECT_EQ(form->CardValue(QStringLiteral("可取金额")).remove(QLatin1Char(',')).toDouble() > 0, true)
                << script.texts().join('|').toStdString();
            form->AmountEdit()->setText(amount);
            shot(*form, "manager-road-withdrawal");
            form->OperationButton()->click();
        });
        QString message;
        modules.shell->systemWin().RunFunction(307, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return script.texts().mid(before);
    }
};

// ---- the rights the code asks for ----------------------------------------------

// The rights the program's code asks for by number and by name, read from
// its sources: the calls that ask a right (and the constants they pass), the
// questions for an administrator's consent naming a right.
struct AskedRights
{
    QSet<int> numbers;
    QSet<QString> names;
    QStringList where;   // "file: right" for the failure messages
};

AskedRights rightsAskedBySources(const QString &root)
{
    AskedRights asked;
    static const QRegularExpression call(QStringLiteral(
        R"(\b(?:GetPurview|CheckPurview|NeedPurview|needPurview|Purview|purview|userPurview|HasRight|needRight|mayRun)\s*\()"));
    static const QRegularExpression number(QStringLiteral(R"(\b(\d{3,4})\b)"));
    static const QRegularExpression constant(QStringLiteral(R"(\b(k[A-Z]\w*)\b)"));
    static const QRegularExpression named(QStringLiteral(
        R"re((?:\b(?:Authorise|adminCheck|AdminCheck|HasRight|UserHasRight)\s*\(\s*|RightName\(\)\s*\{\s*return\s+|QStringLiteral\("管理员密码"\),\s*)QStringLiteral\("([^"]+)"\))re"));
    for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith(QLatin1String("build"))
            || folder.startsWith(QLatin1Char('.')))
            continue;
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            const QString file = QDir(root).relativeFilePath(path);
            auto m = call.globalMatch(text);
            while (m.hasNext()) {
                const auto found = m.next();
                // The argument list, up to its closing parenthesis.
                int depth = 1;
                qsizetype end = found.capturedEnd();
                for (; end < text.size() && depth > 0; ++end)
                    depth += text.at(end) == QLatin1Char('(') ? 1 : text.at(end) == QLatin1Char(')') ? -1 : 0;
                const QString args = text.mid(found.capturedEnd(), end - found.capturedEnd());
                if (args.contains(QLatin1String("int ")))   // a declaration, not a call
                    continue;
                auto n = number.globalMatch(args);
                while (n.hasNext()) {
                    const int right = n.next().captured(1).toInt();
                    asked.numbers.insert(right);
                    asked.where << QStringLiteral("%1: %2").arg(file).arg(right);
                }
                auto c = constant.globalMatch(args);
                while (c.hasNext()) {
                    const QString name = c.next().captured(1);
                    const QRegularExpression definition(QStringLiteral(R"(\b%1\s*=\s*(\d{3,4})\b)").arg(name));
                    const auto d = definition.match(text);
                    if (d.hasMatch()) {
                        asked.numbers.insert(d.captured(1).toInt());
                        asked.where << QStringLiteral("%1: %2").arg(file, name);
                    }
                }
            }
            auto r = named.globalMatch(text);
            while (r.hasNext()) {
                const QString name = r.next().captured(1);
                asked.names.insert(name);
                asked.where << QStringLiteral("%1: %2").arg(file, name);
            }
        }
    }
    return asked;
}

// Every right the code asks for is in the demo's rights, the administrator
// holds it, and user management's rights grid offers it; every function the
// menu runs is in there too.
TEST_F(ManagerRoad, EveryRightTheCodeAsksForIsSeededHeldAndOffered)
{
    const AskedRights asked = rightsAskedBySources(QStringLiteral(QUELLIX_SOURCE_ROOT));
    // The scan finds the rights of the customer list and of the SMS button.
    for (const int known : {323, 324, 326, 327, 720})
        EXPECT_TRUE(asked.numbers.contains(known)) << known;
    EXPECT_TRUE(asked.names.contains(QStringLiteral("验证会员挂账")));

    QSet<int> needed = asked.numbers;
    for (const FunctionEntry &e : modules.shell->systemWin().MenuEntries())
        if (e.opener && modules.purview->IsFunctionAvailable(e.id) && !TDMBasicDataPurview::IsFreeFunction(e.id))
            needed.insert(e.rightOf ? e.rightOf() : e.id);

    QSet<int> seeded;
    QSqlQuery q = db().query(QStringLiteral("select intID from BasicData_Purview where bitIsEndLv<>0"));
    while (q.next())
        seeded.insert(q.value(0).toInt());
    QSet<QString> seededNames;
    QSqlQuery n = db().query(QStringLiteral("select vhrName from BasicData_Purview where bitIsEndLv<>0"));
    while (n.next())
        seededNames.insert(n.value(0).toString());

    // The administrator's rights grid, as user management shows it.
    TfrmSysUserEdit editor(*modules.sys, *modules.purview, *modules.sysUser, TfrmSysUserEdit::ViewUser, 11, false);
    editor.show();
    QApplication::processEvents();
    shot(editor, "manager-road-user-rights");
    QSet<int> offered;
    for (int row = 0; row < editor.grdPurview->rowCount(); ++row)
        offered.insert(editor.grdPurview->item(row, 3)->text().toInt());

    for (const int right : std::as_const(needed)) {
        if (TDMBasicDataPurview::IsFreeFunction(right))
            continue;
        SCOPED_TRACE(right);
        EXPECT_TRUE(seeded.contains(right)) << "not in the seeded rights";
        EXPECT_EQ(modules.sys->CheckPurview(QString::number(right), QStringLiteral("11")), plFull)
            << "the administrator does not hold it";
        // Rights of functions this installation never offers (the other
        // attendance method, the online button) are not granted.
        if (!modules.purview->IsFunctionAvailable(right) && asked.numbers.contains(right) == false)
            continue;
        EXPECT_TRUE(offered.contains(right)) << "not in user management's list";
    }
    for (const QString &name : asked.names)
        EXPECT_TRUE(seededNames.contains(name)) << name.toStdString() << " is not a seeded right";

    // The administrator's SMS button opens the SMS window.
    MessageService::Script script;
    QString opened;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(window->metaObject()->className());
            window->reject();
        }
    });
    closer.start();
    TfrmNavigation2015 *navigation = modules.shell->mainWindow()->Navigation();
    // What the main window does once the log-in window let the user in.
    navigation->setEnabled(true);
    navigation->btn_SendEMail->click();
    closer.stop();
    EXPECT_EQ(opened, QStringLiteral("quellix::Tfm_SMSOperateDlg3")) << script.texts().join('|').toStdString();
    EXPECT_FALSE(script.texts().contains(QStringLiteral("当前操作者无此操作权限")));
}

// ---- customers ------------------------------------------------------------------

// The administrator adds a customer from the customer list, changes it
// (Esc on unsaved changes asks first) and deletes it.
TEST_F(ManagerRoad, TheAdministratorAddsChangesAndDeletesACustomer)
{
    MessageService::Script script;
    const auto serverMembers = [this](const QString &name) {
        return serverCount(QStringLiteral("select count(*) from SvrMembers where Name=?"), {name});
    };
    onNextModal<TfrmMemberList>([&](TfrmMemberList *list) {
        const auto closeList = qScopeGuard([list] { list->reject(); });
        // 新增: the editor opens for a new customer.
        bool opened = false;
        onNextModal<TfrmMemberInfo>([&](TfrmMemberInfo *editor) {
            opened = true;
            editor->Frame()->Edit(QStringLiteral("Name"))->setText(QStringLiteral("李娜"));
            editor->Frame()->Edit(QStringLiteral("MobilePhone"))->setText(QStringLiteral("13900000002"));
            shot(*editor, "manager-road-customer");
            // Esc on what was typed asks; "No" keeps the editor and the typing.
            script.answer(Answer::No);
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->Frame()->Edit(QStringLiteral("Name"))->text(), QStringLiteral("李娜"));
            editor->OKButton()->click();
        });
        list->Button(QStringLiteral("btnAdd"))->click();
        EXPECT_TRUE(opened) << script.texts().join('|').toStdString();
        EXPECT_EQ(serverMembers(QStringLiteral("李娜")), 1) << script.texts().join('|').toStdString();

        // 修改: the editor is not read-only for the administrator; Esc
        // without a change closes at once.
        ASSERT_TRUE(modules.members->member().dxMD_Member.locate(QStringLiteral("Name"), QStringLiteral("李娜")));
        list->Refresh();
        bool editable = false;
        onNextModal<TfrmMemberInfo>([&](TfrmMemberInfo *editor) {
            editable = editor->OKButton()->isEnabled() && !editor->Frame()->ReadOnly();
            const qsizetype asked = script.texts().size();
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(script.texts().size(), asked);
        });
        list->Button(QStringLiteral("btnEdit"))->click();
        EXPECT_TRUE(editable) << script.texts().join('|').toStdString();

        // 删除 asks and deletes.
        script.answer(Answer::Yes);
        list->Button(QStringLiteral("btnDelete"))->click();
        EXPECT_EQ(serverMembers(QStringLiteral("李娜")), 0) << script.texts().join('|').toStdString();
    });
    QString message;
    modules.shell->systemWin().RunFunction(301, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    const QStringList texts = script.texts();
    EXPECT_FALSE(texts.contains(QStringLiteral("没有操作权限"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("确定放弃修改吗?"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("删除成功"))) << texts.join('|').toStdString();
}

// ---- withdrawal -----------------------------------------------------------------

// 余额 1600 of which 1500 was paid: the paid 1500 can be taken out, and the
// server and the shop's record both lower balance and paid part alike.
TEST_F(ManagerRoad, PaidMoneyIsTakenOutOfAMoneyCardAndBothBooksAgree)
{
    MessageService::Script script;
    const int card = cardOf1600Paid1500(QStringLiteral("8601"));
    ASSERT_GT(card, 0) << script.texts().join('|').toStdString();
    ASSERT_EQ(serverCard(card), (QPair<double, double>{1600, 1500}));

    const QStringList first = withdraw(QStringLiteral("8601"), QStringLiteral("200"), script);
    EXPECT_FALSE(first.join('|').contains(QStringLiteral("不足"))) << first.join('|').toStdString();
    EXPECT_EQ(serverCard(card), (QPair<double, double>{1400, 1300})) << first.join('|').toStdString();
    const auto record = [this](const char *column) {
        return local(QStringLiteral("select %1 from Card_WithdrawalRecords order by intID desc limit 1")
                         .arg(QString::fromLatin1(column)))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(record("decMoney"), 200);
    EXPECT_DOUBLE_EQ(record("decAccountSurplus"), 1400);
    EXPECT_DOUBLE_EQ(record("decFundSurplus"), 1300);

    // The rest of the paid money can go too; one cent more cannot.
    const QStringList tooMuch = withdraw(QStringLiteral("8601"), QStringLiteral("1300.01"), script);
    EXPECT_TRUE(tooMuch.contains(QStringLiteral("可取金额不足"))) << tooMuch.join('|').toStdString();
    const QStringList rest = withdraw(QStringLiteral("8601"), QStringLiteral("1300"), script);
    EXPECT_FALSE(rest.join('|').contains(QStringLiteral("不足"))) << rest.join('|').toStdString();
    EXPECT_EQ(serverCard(card), (QPair<double, double>{100, 0}));
    EXPECT_DOUBLE_EQ(record("decAccountSurplus"), 100);
    EXPECT_DOUBLE_EQ(record("decFundSurplus"), 0);
}

// ---- the account history -----------------------------------------------------------

// The history of a card lists its deposit and its withdrawal in the system's
// words, with four-digit years and a balance that ends at the card's.
TEST_F(ManagerRoad, TheAccountHistoryListsEveryBookingDownToTheCardsBalance)
{
    MessageService::Script script;
    const int card = cardOf1600Paid1500(QStringLiteral("8602"));
    ASSERT_GT(card, 0);
    // A consumption of the card's own shop between the deposit and the
    // withdrawal: its booking is kept apart from the ledger's.
    double fromPaid = 0;
    QString cause;
    ASSERT_GT(modules.members->member().AccountConsume(card, 0, 10, QStringLiteral("XS0001"), QString(), false, fromPaid, cause), 0)
        << cause.toStdString();
    withdraw(QStringLiteral("8602"), QStringLiteral("200"), script);
    ASSERT_EQ(serverCard(card).first, 1390) << script.texts().join('|').toStdString();

    QStringList kinds, balances, times;
    onNextModal<TfrmMemberCardList>([&](TfrmMemberCardList *list) {
        const auto closeList = qScopeGuard([list] { list->reject(); });
        ASSERT_TRUE(modules.members->member().dxMD_MemberCard.locate(QStringLiteral("ID"), card));
        onNextModal<TfmCardAccountHistory>([&](TfmCardAccountHistory *history) {
            auto *grid = history->findChild<QTableWidget *>(QStringLiteral("grdDetails"));
            shot(*history, "manager-road-history");
            for (int row = 0; grid && row < grid->rowCount(); ++row) {
                kinds << grid->item(row, 1)->text();
                times << grid->item(row, 2)->text();
                balances << grid->item(row, 6)->text();
            }
            history->reject();
        });
        list->Run(TfrmMemberCardList::AccountHistory);
    });
    QString message;
    modules.shell->systemWin().RunFunction(302, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("存入"), QStringLiteral("消费"), QStringLiteral("取出")}))
        << script.texts().join('|').toStdString();
    EXPECT_EQ(balances, (QStringList{QStringLiteral("1600.00"), QStringLiteral("1590.00"), QStringLiteral("1390.00")}));
    const QString year = QString::number(modules.sys->GetNow().date().year());
    for (const QString &time : times)
        EXPECT_TRUE(time.startsWith(year + QLatin1Char('-'))) << time.toStdString();
}

// ---- the card windows at 1024x768 ------------------------------------------------------

// What a field shows is not cut: its text fits its inside.
void expectWhole(const QLineEdit *e, const char *what)
{
    ASSERT_NE(e, nullptr) << what;
    const int needed = e->fontMetrics().horizontalAdvance(e->displayText());
    EXPECT_LE(needed, e->contentsRect().width() - 4) << what << " \"" << e->displayText().toStdString() << "\"";
}

// The card list, its card dialog and the card-type list show their names,
// dates and numbers whole on a 1024x768 screen; the card list shows the
// card's balance after an operation; an empty date stays empty.
TEST_F(ManagerRoad, TheCardWindowsShowTheirFieldsWholeAndTheBalancesAfterAnOperation)
{
    MessageService::Script script;
    const int card = cardOf1600Paid1500(QStringLiteral("8603"));
    ASSERT_GT(card, 0);

    onNextModal<TfrmMemberCardList>([&](TfrmMemberCardList *list) {
        const auto closeList = qScopeGuard([list] { list->reject(); });
        QApplication::processEvents();
        shot(*list, "manager-road-card-list");
        ASSERT_TRUE(modules.members->member().dxMD_MemberCard.locate(QStringLiteral("ID"), card));
        // The card dialog of an existing card.
        onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
            QApplication::processEvents();
            shot(*dialog, "manager-road-card-dialog");
            for (const char *field : {"Birth", "CardID", "MobilePhone"}) {
                auto *e = dialog->findChild<QLineEdit *>(QStringLiteral("edt") + QString::fromLatin1(field));
                expectWhole(e, field);
            }
            for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
                EXPECT_FALSE(e->text().startsWith(QStringLiteral("1899"))) << e->objectName().toStdString();
            dialog->reject();
        });
        list->Run(TfrmMemberCardList::EditCard);
        // The dialog of a new money card: what is typed shows whole, and Esc
        // on it asks before the typing is lost.
        bool asked = false;
        onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
            QApplication::processEvents();
            TFram_MemberInfo *member = dialog->MemberFrame();
            member->Edit(QStringLiteral("Name"))->setText(QStringLiteral("钱多多"));
            member->Edit(QStringLiteral("Birth"))->setText(QStringLiteral("1990-01-01"));
            member->Edit(QStringLiteral("CardID"))->setText(QStringLiteral("110101199001011234"));
            member->Edit(QStringLiteral("MobilePhone"))->setText(QStringLiteral("13800000001"));
            QApplication::processEvents();
            shot(*dialog, "manager-road-new-card-dialog");
            for (const char *field : {"Birth", "CardID", "MobilePhone"})
                expectWhole(member->Edit(QString::fromLatin1(field)), field);
            EXPECT_LE(dialog->frameGeometry().width(), 1024);
            EXPECT_LE(dialog->frameGeometry().height(), 768);
            const qsizetype before = script.texts().size();
            script.answer(Answer::No);
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            asked = script.texts().mid(before) == QStringList{QStringLiteral("确定放弃修改吗?")};
            script.answer(Answer::Yes);
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        });
        list->Run(TfrmMemberCardList::NewMoneyCard);
        EXPECT_TRUE(asked) << script.texts().join('|').toStdString();
        // The count card's dialog fits the screen too, its right edge whole.
        bool countShown = false;
        onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
            QApplication::processEvents();
            countShown = dialog->windowTitle() == QStringLiteral("会员卡信息－－次卡");
            shot(*dialog, "manager-road-new-count-card-dialog");
            EXPECT_LE(dialog->frameGeometry().width(), 1024);
            EXPECT_LE(dialog->frameGeometry().height(), 768);
            EXPECT_LE(dialog->minimumSizeHint().width(), 1008);
            for (auto *button : dialog->findChildren<QPushButton *>())
                if (button->isVisibleTo(dialog))
                    EXPECT_LE(button->mapTo(dialog, QPoint(button->width(), 0)).x(), dialog->width())
                        << button->text().toStdString();
            script.answer(Answer::Yes);
            dialog->reject();
        });
        list->Run(TfrmMemberCardList::NewCountCard);
        EXPECT_TRUE(countShown) << script.texts().join('|').toStdString();
        // A withdrawal from the list: the list shows the new balance.
        onNextModal<TfrmMemberCardManage>([&](TfrmMemberCardManage *form) {
            const auto closeForm = qScopeGuard([form] { form->reject(); });
            form->PasswordEdit()->clear();
            form->VerifyButton()->click();
            form->AmountEdit()->setText(QStringLiteral("100"));
            form->OperationButton()->click();
        });
        list->Run(TfrmMemberCardList::Withdrawal);
        // The grid's row of the card reads the balance after the withdrawal.
        auto *grid = list->findChild<QTableWidget *>();
        ASSERT_NE(grid, nullptr);
        int balanceColumn = -1, numberColumn = -1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString title = grid->horizontalHeaderItem(c)->text();
            balanceColumn = title == QStringLiteral("账户余额") ? c : balanceColumn;
            numberColumn = title == QStringLiteral("会员卡号") ? c : numberColumn;
        }
        ASSERT_GE(balanceColumn, 0);
        ASSERT_GE(numberColumn, 0);
        QString balance;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, numberColumn) && grid->item(r, numberColumn)->text() == QStringLiteral("8603"))
                balance = grid->item(r, balanceColumn)->text();
        EXPECT_EQ(balance.remove(QLatin1Char(',')).toDouble(), 1500) << script.texts().join('|').toStdString();
        // No empty date of the list reads as the zero date.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c))
                    EXPECT_FALSE(grid->item(r, c)->text().startsWith(QStringLiteral("1899")))
                        << grid->horizontalHeaderItem(c)->text().toStdString();
        grid->scrollToItem(grid->item(0, balanceColumn));
        shot(*list, "manager-road-card-list-after");
    });
    QString message;
    modules.shell->systemWin().RunFunction(302, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    // A type with a long name beside the short one.
    {
        CardTypeEditing editing(modules.members->member(), modules.sys->ShopID());
        editing.StartNew(1);
        editing.Apply({{QStringLiteral("Name"), QStringLiteral("钻石VIP会员至尊年卡")}, {QStringLiteral("Discount"), 0.8}});
        int id = 0;
        EXPECT_TRUE(editing.Save(id));
    }
    onNextModal<TfrmMemberCardTypeList>([&](TfrmMemberCardTypeList *list) {
        QApplication::processEvents();
        shot(*list, "manager-road-card-types");
        QTableView *grid = list->Grid();
        const QAbstractItemModel *model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() != QStringLiteral("名称") || grid->isColumnHidden(column))
                continue;
            EXPECT_GE(model->rowCount(), 2);
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString name = model->data(model->index(row, column)).toString();
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(name) + 6, grid->columnWidth(column)) << name.toStdString();
            }
        }
        list->reject();
    });
    modules.shell->systemWin().RunFunction(308, message);
}

// 积分修改 shows the card's points as they are, 0 included.
TEST_F(ManagerRoad, ThePointsEditorShowsTheCurrentPoints)
{
    for (const double current : {0.0, 12.5}) {
        TfrmCentEdit editor(modules.members->controller(), 1, QStringLiteral("8604"), current, QStringLiteral("金卡"),
                            QStringLiteral("赵敏"));
        EXPECT_DOUBLE_EQ(editor.NewCent()->value(), current);
        EXPECT_EQ(editor.NewCent()->text().toDouble(), current);
    }
}

} // namespace
