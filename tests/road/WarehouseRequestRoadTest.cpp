// A branch's transfer request to its chain's warehouse, walked through the
// windows with every program as scripts/run ships it: the server's operator
// makes the data folder, the head shop's and the branch's accounts, numbers
// and keys with the server's commands alone; quellix-server runs as a
// process of its own; each shop starts the program on an empty home of its
// own, as main() starts it, and its administrator enters what the operator
// gave. The head shop makes its products and buys them in, uploads its
// stock; the branch takes the head shop's products and asks for some; the
// head shop allots fewer and books them out; the branch confirms, and the
// stock moves. Each figure is the hand count; no row is written by hand.
#include "tests/road/RoadProgram.h"

#include "app/FirstStart.h"
#include "app/ShellModules.h"
#include "core/sys/TDBHelper.h"
#include "items/ui/TfrmBaseData.h"
#include "items/ui/TfrmBaseDataEdit.h"
#include "items/ui/TfrmProductItemEdit.h"
#include "items/ui/TfrmProductItemList.h"
#include "items/ui/Tfm_ItemDataSync.h"
#include "shell/TfrmMDIMain.h"
#include "shell/TfrmSetPassword.h"
#include "shell/Tloginfrm.h"
#include "shell/desk/TfrmOPNavigation.h"
#include "shell/desk/TfrmShopServerAccount.h"
#include "shell/settings/TfrmRuntimeParam.h"
#include "stock/ui/TfrmMaterialBill.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestAppendItems.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestBillInput.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestSheet.h"
#include "stock/transfers/ui/Tfm_Store_AllotRequestDispose.h"
#include "stock/transfers/ui/Tfm_store_AllotBillDetails.h"
#include "stock/transfers/ui/Tfm_store_AllotRequestBillOperate.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotConfirm.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTreeWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;
using road::AdminPassword;

struct Shop
{
    QString account;
    QString password;
    int number = 0;
    QString home;
};

class WarehouseRequestRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.path() + QStringLiteral("/server");
        head = {QStringLiteral("head"), QStringLiteral("Head-pw1"), 1, m_dir.path() + QStringLiteral("/head")};
        branch = {QStringLiteral("branch"), QStringLiteral("Branch-pw2"), 2, m_dir.path() + QStringLiteral("/branch")};
        // The operator's day: a new data folder, the two accounts with their
        // numbers, the branch under its head shop, each shop's key.
        op({QStringLiteral("--new-data"), QStringLiteral("--add-account"), head.account, QStringLiteral("--record-shop"),
            QStringLiteral("%1=%2").arg(head.account).arg(head.number)},
           (head.password + QLatin1Char('\n')).toUtf8());
        op({QStringLiteral("--add-account"), branch.account, QStringLiteral("--record-shop"),
            QStringLiteral("%1=%2").arg(branch.account).arg(branch.number)},
           (branch.password + QLatin1Char('\n')).toUtf8());
        op({QStringLiteral("--head-shop"), QStringLiteral("%1=%2").arg(branch.account, head.account)});
        for (Shop *s : {&head, &branch})
            m_keys[s->account] = shownOnce(op({QStringLiteral("--make-shop-key"), QString::number(s->number)}),
                                           QStringLiteral("\\(shown only now\\): ([0-9a-f]{32})$"));
        m_smsKey = shownOnce(op({QStringLiteral("--make-sms-key")}), QStringLiteral("\\(shown only now\\): (\\{[-0-9A-F]+\\})$"));
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m_data);
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
        // A new home's operation wizard is read and left.
        m_wizard.setInterval(50);
        QObject::connect(&m_wizard, &QTimer::timeout, [] {
            if (auto *wizard = qobject_cast<TfrmOPNavigation *>(QApplication::activeModalWidget()))
                wizard->btnExit->click();
        });
        m_wizard.start();
        // Every question of the road is answered as the user means it: the
        // mirror's first download is left for later, the rest taken.
        script.answerBy([](const MessageService::Shown &shown) -> std::optional<Answer> {
            if (shown.text.startsWith(QStringLiteral("您尚未从服务端下载过完整同步数据")))
                return Answer::No;
            if (shown.buttons == MessageService::Buttons::YesNo || shown.buttons == MessageService::Buttons::YesNoCancel)
                return Answer::Yes;
            return Answer::Ok;
        });
    }
    void TearDown() override
    {
        stopProgram();
        m_wizard.stop();
        server.reset();
        ProgramHome::setOverride(QString());
    }

    // quellix-server --data <the server's folder> <args>: what it said.
    QString op(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUELLIX_SERVER), QStringList{QStringLiteral("--data"), m_data} + args);
        EXPECT_TRUE(p.waitForStarted(10000));
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << said.toStdString();
        return said;
    }
    static QString shownOnce(const QString &said, const QString &pattern)
    {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(said);
        EXPECT_TRUE(m.hasMatch()) << said.toStdString();
        return m.captured(1);
    }

    void openHome(const Shop &shop)
    {
        ProgramHome::setOverride(shop.home);
        QDir().mkpath(shop.home);
        const QString upgrade = shop.home + QStringLiteral("/UpgradeDataBase.bas");
        if (!QFile::exists(upgrade))
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELLIX_UPGRADE_SCRIPT), upgrade));
        QString reason;
        ASSERT_TRUE(TDBHelper::OpenMainConnection(&reason)) << reason.toStdString();
    }
    // The shop's first start on its empty home: the administrator's password,
    // then the account the operator gave, checked at the server and kept.
    void makeHome(const Shop &shop)
    {
        openHome(shop);
        ASSERT_TRUE(FirstStart::Needed());
        onNextModal<TfrmSetPassword>([](TfrmSetPassword *d) {
            d->EdtNewPsw->setText(AdminPassword());
            d->EdtConfirmPsw->setText(AdminPassword());
            d->btnOK->click();
        });
        QString fault = QStringLiteral("never shown");
        onNextModal<TfrmShopServerAccount>([&](TfrmShopServerAccount *d) {
            const auto closeDialog = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            d->edtServerUrl->setText(QStringLiteral("127.0.0.1:%1").arg(server->port()));
            d->edtWebUserName->setText(shop.account);
            d->edtWebPassword->setText(shop.password);
            d->edtShopId->setText(QString::number(shop.number));
            d->edtShopKey->setText(m_keys.value(shop.account));
            d->edtSmsKey->setText(m_smsKey);
            d->btnOK->click();
            EXPECT_TRUE(QTest::qWaitFor([d] { return !d->Checking(); }, 60000));
            fault = d->lblStatus->text();
        });
        ASSERT_EQ(FirstStart::Run(), FirstStart::Outcome::SetUp) << script.texts().join('|').toStdString();
        ASSERT_EQ(fault, QString());
        TDBHelper::CloseMainConnection();
    }
    // The program as main() starts it on the shop's home, the administrator
    // logged in; done once the window's work has begun and the shop is
    // logged in at its server.
    void startProgram(const Shop &shop)
    {
        stopProgram();
        openHome(shop);
        ASSERT_FALSE(FirstStart::Needed());
        modules = std::make_unique<ProgramModules>();
        modules->CreateModules();
        modules->CreateMainWindow();
        modules->WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
        onNextModal<Tloginfrm>([](Tloginfrm *login) {
            login->SelectUser(11);
            login->EdtPsw->setText(AdminPassword());
            login->ImgOKClick();
        });
        bool started = false;
        modules->shell->mainWindow()->OnWorkStarted = [&started] { started = true; };
        modules->shell->mainWindow()->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 60000)) << "the main window's work never began";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                try {
                    return modules->remoteModules->remote().IsLogined(Tdm_RemoteSvr::MainServer);
                } catch (const std::exception &) {
                    return false;
                }
            },
            60000))
            << shop.account.toStdString() << " never logged in";
    }
    void stopProgram()
    {
        if (!modules)
            return;
        modules->Shutdown();
        SoapTransport::releaseForCurrentThread();
        modules.reset();
        TLog::CloseAll();
        TDBHelper::CloseMainConnection();
    }

    DbConnection &db() { return modules->sys->ADOConnSQL(); }
    QVariant local(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    double stockOf(const QString &name)
    {
        return local(QStringLiteral("select decTotalAmount from ProductItem where vhrName=?"), {name}).toDouble();
    }
    int itemOf(const QString &name) { return local(QStringLiteral("select intID from ProductItem where vhrName=?"), {name}).toInt(); }
    // The server's key of a local product, once its upload has given it one.
    int serverKeyOf(const QString &name)
    {
        return local(QStringLiteral("select k.intGlobalKey from Sys_GlobalKeyCorrRecords k join ProductItem p on p.intID=k.intLocalKey"
                                    " where k.intTableID=46 and p.vhrName=?"),
                     {name})
            .toInt();
    }
    // The first row of a query on the server's own file, read-only.
    QVariantList serverRow(const QString &sql, const QVariantList &values = {})
    {
        const QString name = QStringLiteral("warehouse-road-server-check");
        QVariantList row;
        {
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            s.setDatabaseName(m_data + QStringLiteral("/QuellixServer.db"));
            s.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (s.open()) {
                QSqlQuery q(s);
                q.prepare(sql);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (q.exec() && q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return row;
    }
    // The chain warehouse's stock of a product the head shop keeps under
    // that server key, "amount@price", or '' while it has none.
    QString warehouseOf(int key)
    {
        const QVariantList row = serverRow(QStringLiteral("select decAmount, decPrice from StoreWarehouseStock where intItemID=?"), {key});
        return row.isEmpty() ? QString() : QStringLiteral("%1@%2").arg(row[0].toDouble()).arg(row[1].toDouble());
    }
    bool run(int functionId)
    {
        QString message;
        const bool ran = modules->shell->systemWin().RunFunction(functionId, message);
        EXPECT_TRUE(message.isEmpty()) << functionId << ": " << message.toStdString();
        return ran;
    }
    static QPushButton *buttonOf(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QString said() const { return script.texts().join('|'); }
    // The entry of a list of categories shown with or without their codes.
    static int entryOf(const QComboBox *box, const QString &name)
    {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i) == name || box->itemText(i).endsWith(QLatin1Char('.') + name)
                || box->itemText(i).endsWith(QLatin1Char(':') + name))
                return i;
        return -1;
    }

    // The category of products as 423 makes it.
    void makeCategory(const QString &name)
    {
        onNextModal<TfrmBaseData>([&](TfrmBaseData *tree) {
            const auto close = qScopeGuard([tree] { tree->reject(); });
            onNextModal<TfrmBaseDataEdit>([&](TfrmBaseDataEdit *editor) {
                const auto closeEditor = qScopeGuard([editor] {
                    if (editor->isVisible())
                        editor->reject();
                });
                editor->edtName->setText(name);
                shot(*editor, "warehouse-category");
                EXPECT_TRUE(editor->Save()) << said().toStdString();
            });
            tree->tvTree->setCurrentItem(tree->TopNode());
            tree->actNew->trigger();
        });
        run(423);
    }
    // A product as the item editor (402, 新增) saves it once `fill` has
    // typed it.
    void makeProduct(const char *shotName, const std::function<void(TfrmProductItemEdit *)> &fill)
    {
        onNextModal<TfrmProductItemList>([&](TfrmProductItemList *list) {
            const auto close = qScopeGuard([list] { list->reject(); });
            onNextModal<TfrmProductItemEdit>([&](TfrmProductItemEdit *editor) {
                const auto closeEditor = qScopeGuard([editor] {
                    if (editor->isVisible())
                        editor->reject();
                });
                fill(editor);
                shot(*editor, shotName);
                EXPECT_TRUE(editor->Save()) << said().toStdString();
            });
            list->actNew->trigger();
        });
        run(402);
    }
    // A purchase bill (403) of `amount` of the product at `price`, saved
    // and audited.
    void buyIn(const QString &code, const QString &amount, const QString &price)
    {
        onNextModal<TfrmMaterialBill>([&](TfrmMaterialBill *form) {
            const auto closeForm = qScopeGuard([form] { form->reject(); });
            form->SetCell(0, TfrmMaterialBill::colCode, code);
            QApplication::processEvents();
            form->SetCell(0, TfrmMaterialBill::colAmount, amount);
            QApplication::processEvents();
            form->SetCell(0, TfrmMaterialBill::colPrice, price);
            QApplication::processEvents();
            shot(*form, "warehouse-purchase");
            EXPECT_TRUE(form->SaveBill()) << said().toStdString();
        });
        run(403);
    }

    // A new request in 432 asking `amount` of the one product its picker
    // lists under the category: the picker's row as first shown.
    QStringList ask(const QString &amount, const char *shotName)
    {
        QStringList pickerRow;
        onNextModal<Tfm_ProductAllotRequestSheet>([&](Tfm_ProductAllotRequestSheet *sheet) {
            const auto close = qScopeGuard([sheet] { sheet->reject(); });
            onNextModal<Tfm_ProductAllotRequestBillInput>([&](Tfm_ProductAllotRequestBillInput *editor) {
                const auto closeEditor = qScopeGuard([editor] {
                    if (editor->isVisible())
                        editor->reject();
                });
                ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->Ready().has_value(); }, 30000)) << said().toStdString();
                onNextModal<Tfm_ProductAllotRequestAppendItems>([&](Tfm_ProductAllotRequestAppendItems *picker) {
                    const auto closePicker = qScopeGuard([picker] {
                        if (picker->isVisible())
                            picker->reject();
                    });
                    const int category = entryOf(picker->Categories(), QStringLiteral("洗护用品"));
                    ASSERT_GT(category, 0);
                    picker->ChooseCategory(category);
                    ASSERT_EQ(picker->Grid()->rowCount(), 1) << said().toStdString();
                    for (int c = 1; c < picker->Grid()->columnCount(); ++c)
                        pickerRow << picker->Grid()->item(0, c)->text();
                    picker->Grid()->item(0, 4)->setText(amount);
                    shot(*picker, qPrintable(QLatin1String(shotName) + QStringLiteral("-picker")));
                    picker->AddButton()->click();
                });
                editor->AddButton()->click();
                ASSERT_EQ(editor->Request().lines.size(), 1) << said().toStdString();
                shot(*editor, shotName);
                editor->CommitButton()->click();
            });
            sheet->NewButton()->click();
            shot(*sheet, "warehouse-request-sheet");
        });
        run(432);
        return pickerRow;
    }
    // The branch's requests in 432 under a state tab: "money|state", newest first.
    QStringList requestSheet(int tab)
    {
        QStringList rows;
        onNextModal<Tfm_ProductAllotRequestSheet>([&](Tfm_ProductAllotRequestSheet *sheet) {
            const auto close = qScopeGuard([sheet] { sheet->reject(); });
            sheet->Tabs()->setCurrentIndex(tab);
            QTableWidget *grid = sheet->Grid();
            int money = -1, state = -1;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString title = grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
                if (title.endsWith(QStringLiteral("金额")))
                    money = c;
                if (title == QStringLiteral("状态"))
                    state = c;
            }
            ASSERT_GE(money, 0);
            ASSERT_GE(state, 0);
            for (int r = 0; r < grid->rowCount(); ++r)
                rows << grid->item(r, money)->text() + QLatin1Char('|') + grid->item(r, state)->text();
        });
        run(432);
        return rows;
    }

    QTemporaryDir m_dir;
    QString m_data;
    Shop head;
    Shop branch;
    QHash<QString, QString> m_keys;
    QString m_smsKey;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<ProgramModules> modules;
    MessageService::Script script;
    QTimer m_wizard;
    road::StuckWindowWatch watch;
};

} // namespace

TEST_F(WarehouseRequestRoad, ABranchsRequestIsAllottedFromTheHeadShopsUploadedStockAndConfirmed)
{
    const QString shampoo = QStringLiteral("洗发水");
    const QString conditioner = QStringLiteral("护发素");
    makeHome(head);
    makeHome(branch);

    // The head shop's first day: a category, shampoo with the chain code the
    // server gives, conditioner whose chain code was typed and cleared; 20
    // shampoo bought at 12 and 5 conditioner at 8.
    startProgram(head);
    makeCategory(QStringLiteral("洗护用品"));
    makeProduct("warehouse-product-public", [&](TfrmProductItemEdit *e) {
        e->edtName->setText(shampoo);
        e->cbCategory->setCurrentIndex(entryOf(e->cbCategory, QStringLiteral("洗护用品")));
        e->edtOutPrice->setText(QStringLiteral("30"));
        e->btnNewGlobalCode->click();
        EXPECT_FALSE(e->edtGlobalCode->text().trimmed().isEmpty()) << said().toStdString();
    });
    makeProduct("warehouse-product-no-chain-code", [&](TfrmProductItemEdit *e) {
        e->edtName->setText(conditioner);
        e->cbCategory->setCurrentIndex(entryOf(e->cbCategory, QStringLiteral("洗护用品")));
        e->edtOutPrice->setText(QStringLiteral("20"));
        e->edtGlobalCode->setText(QStringLiteral("X"));
        e->edtGlobalCode->clear();
    });
    const QString shampooCode = local(QStringLiteral("select vhrCode from ProductItem where vhrName=?"), {shampoo}).toString();
    const QString conditionerCode = local(QStringLiteral("select vhrCode from ProductItem where vhrName=?"), {conditioner}).toString();
    ASSERT_FALSE(shampooCode.isEmpty()) << said().toStdString();
    ASSERT_FALSE(conditionerCode.isEmpty()) << said().toStdString();
    // A chain code left blank is kept as no code.
    EXPECT_EQ(local(QStringLiteral("select ifnull(trim(vhrGlobalCode), '') from ProductItem where vhrName=?"), {conditioner}).toString(),
              QString());
    buyIn(shampooCode, QStringLiteral("20"), QStringLiteral("12"));
    buyIn(conditionerCode, QStringLiteral("5"), QStringLiteral("8"));
    EXPECT_EQ(stockOf(shampoo), 20);
    EXPECT_EQ(stockOf(conditioner), 5);
    // Both products went up with the shop's key and have the server's keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverKeyOf(shampoo) > 0 && serverKeyOf(conditioner) > 0; }, 60000)) << said().toStdString();
    const int shampooKey = serverKeyOf(shampoo);
    const int conditionerKey = serverKeyOf(conditioner);

    // 是否上传产品库存量 set on the stock page of 705, then 429 sends every
    // product's stock: the warehouse holds 20 shampoo at 12 (240 / 20).
    // The settings window has no meta-object of its own: found as a dialog.
    onNextModal<QDialog>([&](QDialog *dialog) {
        auto *form = dynamic_cast<TfrmRuntimeParam *>(dialog);
        ASSERT_NE(form, nullptr) << dialog->metaObject()->className();
        auto *upload = qobject_cast<QCheckBox *>(form->Control(QStringLiteral("C_IsUpdateProductStock")));
        ASSERT_NE(upload, nullptr);
        EXPECT_FALSE(upload->isChecked());
        upload->setChecked(true);
        shot(*form, "warehouse-settings");
        form->btnOK->click();
    });
    run(705);
    script.clear();
    {
        QString message;
        modules->shell->systemWin().RunFunction(429, message);
        EXPECT_EQ(message, QStringLiteral("所有库存上传完成"));
    }
    EXPECT_TRUE(script.texts().contains(QStringLiteral("确定要上传本地所有库存吗?"))) << said().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return warehouseOf(shampooKey) == QStringLiteral("20@12"); }, 60000))
        << warehouseOf(shampooKey).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return warehouseOf(conditionerKey) == QStringLiteral("5@8"); }, 60000))
        << warehouseOf(conditionerKey).toStdString();

    // The branch's first day: the head shop's public products taken with
    // 714 (shampoo; conditioner has no chain code, so it is no public one).
    startProgram(branch);
    onNextModal<Tfm_ItemDataSync>([&](Tfm_ItemDataSync *sync) {
        const auto close = qScopeGuard([sync] { sync->reject(); });
        sync->Radio_HeadCommonOnly->setChecked(true);
        sync->Button_DownloadHead->click();
        shot(*sync, "warehouse-item-sync");
    });
    run(714);
    EXPECT_TRUE(script.texts().contains(QStringLiteral("从服务端下载总店项目(仅公共)数据完成"))) << said().toStdString();
    ASSERT_GT(itemOf(shampoo), 0) << said().toStdString();
    EXPECT_EQ(itemOf(conditioner), 0);
    EXPECT_EQ(stockOf(shampoo), 0);
    // The branch's own shampoo goes up in the background and gets a key of
    // its own, which is not the head shop's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverKeyOf(shampoo) > 0; }, 60000)) << said().toStdString();
    EXPECT_NE(serverKeyOf(shampoo), shampooKey);

    // 432: a request of 5, its picker offering the warehouse's 20 at 12
    // (60 in all); then one of 3, the picker offering the 15 the first
    // does not hold (36).
    script.clear();
    EXPECT_EQ(ask(QStringLiteral("5"), "warehouse-request"),
              (QStringList{shampoo, QStringLiteral("20"), QString(), QString(), QStringLiteral("12"), QString()}));
    EXPECT_EQ(ask(QStringLiteral("3"), "warehouse-request-second"),
              (QStringList{shampoo, QStringLiteral("15"), QString(), QString(), QStringLiteral("12"), QString()}));
    EXPECT_EQ(script.texts().count(QStringLiteral("调拨申请单提交成功")), 2) << said().toStdString();
    EXPECT_EQ(requestSheet(1), (QStringList{QStringLiteral("36|未处理"), QStringLiteral("60|未处理")}));

    // The head shop returns the request of 3 with its reason, then allots
    // 4 of the 5 (48) and books them out: 16 left here and in the warehouse.
    startProgram(head);
    script.clear();
    QStringList requestRow;
    QStringList shopsAsking;
    onNextModal<Tfm_store_ProductAllotHistory>([&](Tfm_store_ProductAllotHistory *history) {
        const auto close = qScopeGuard([history] { history->reject(); });
        ASSERT_TRUE(QTest::qWaitFor([history] { return history->RequestPanel()->isVisible(); }, 30000)) << said().toStdString();
        shot(*history, "warehouse-head-history");
        onNextModal<Tfm_Store_AllotRequestDispose>([&](Tfm_Store_AllotRequestDispose *list) {
            const auto closeList = qScopeGuard([list] { list->reject(); });
            ASSERT_EQ(list->Grid()->rowCount(), 2) << said().toStdString();
            for (int i = 0; i < list->ShopFilter()->count(); ++i)
                shopsAsking << list->ShopFilter()->itemText(i);
            shot(*list, "warehouse-requests-to-dispose");
            onNextModal<Tfm_store_AllotRequestBillOperate>([&](Tfm_store_AllotRequestBillOperate *operate) {
                const auto closeOperate = qScopeGuard([operate] {
                    if (operate->isVisible())
                        operate->reject();
                });
                ASSERT_EQ(operate->Grid()->rowCount(), 1) << said().toStdString();
                EXPECT_EQ(operate->Grid()->item(0, 4)->text(), QStringLiteral("3"));
                operate->BackCause()->setText(QStringLiteral("库存不足"));
                shot(*operate, "warehouse-request-return");
                buttonOf(operate, QStringLiteral("退回调拨请求"))->click();
            });
            list->Grid()->selectRow(1);
            list->OpenButton()->click();
            ASSERT_EQ(list->Grid()->rowCount(), 1) << said().toStdString();
            onNextModal<Tfm_store_AllotRequestBillOperate>([&](Tfm_store_AllotRequestBillOperate *operate) {
                const auto closeOperate = qScopeGuard([operate] {
                    if (operate->isVisible())
                        operate->reject();
                });
                ASSERT_EQ(operate->Grid()->rowCount(), 1) << said().toStdString();
                for (int c = 0; c < operate->Grid()->columnCount(); ++c)
                    requestRow << operate->Grid()->item(0, c)->text();
                operate->Grid()->item(0, 7)->setText(QStringLiteral("4"));
                EXPECT_EQ(operate->Grid()->item(0, 8)->text(), QStringLiteral("48"));
                shot(*operate, "warehouse-request-operate");
                buttonOf(operate, QStringLiteral("将请求转为调拨单"))->click();
            });
            list->Grid()->selectRow(0);
            list->OpenButton()->click();
        });
        buttonOf(history, QStringLiteral("调拨请求处理"))->click();
    });
    run(435);
    // As the request came: 5 asked at 12 and approved as asked until changed.
    EXPECT_EQ(requestRow, (QStringList{QStringLiteral("洗护用品"), shampoo, QString(), QStringLiteral("20"), QStringLiteral("5"),
                                       QStringLiteral("12"), QStringLiteral("60"), QStringLiteral("5"), QStringLiteral("60")}))
        << requestRow.join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("调拨请求撤销已完成"))) << said().toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("调拨请求转为调拨已完成"))) << said().toStdString();
    EXPECT_EQ(stockOf(shampoo), 16);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill where intBillType=9 and intIsAudit=1 and intBackOut=0")).toInt(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return warehouseOf(shampooKey) == QStringLiteral("16@12"); }, 60000))
        << warehouseOf(shampooKey).toStdString();
    // A new bill offers shampoo and not the conditioner without a chain code.
    QStringList offered;
    onNextModal<Tfm_store_ProductAllotHistory>([&](Tfm_store_ProductAllotHistory *history) {
        const auto close = qScopeGuard([history] { history->reject(); });
        onNextModal<Tfm_store_AllotBillDetails>([&](Tfm_store_AllotBillDetails *form) {
            const auto closeBill = qScopeGuard([form] { form->reject(); });
            form->Categories()->setCurrentIndex(entryOf(form->Categories(), QStringLiteral("洗护用品")));
            emit form->Categories()->activated(form->Categories()->currentIndex());
            for (int i = 0; i < form->Products()->count(); ++i)
                offered << form->Products()->itemText(i);
            shot(*form, "warehouse-new-bill");
        });
        history->NewButton()->click();
    });
    run(435);
    EXPECT_TRUE(offered.contains(shampooCode + QLatin1Char(':') + shampoo)) << offered.join('|').toStdString();
    EXPECT_FALSE(offered.join('|').contains(conditioner)) << offered.join('|').toStdString();

    // The branch sees one request done and one returned, then confirms
    // the bill: 4 shampoo come in at 12, 48.
    startProgram(branch);
    EXPECT_EQ(requestSheet(2), QStringList{QStringLiteral("60|已处理")});
    EXPECT_EQ(requestSheet(4), QStringList{QStringLiteral("36|已退回")});
    script.clear();
    QStringList confirmRow;
    onNextModal<Tfm_store_ProductAllotHistory>([&](Tfm_store_ProductAllotHistory *history) {
        const auto close = qScopeGuard([history] { history->reject(); });
        ASSERT_TRUE(QTest::qWaitFor([history] { return history->Grid()->rowCount() == 1; }, 30000)) << said().toStdString();
        shot(*history, "warehouse-branch-history");
        onNextModal<Tfm_store_AllotBillDetails>([&](Tfm_store_AllotBillDetails *form) {
            const auto closeBill = qScopeGuard([form] {
                if (form->isVisible())
                    form->reject();
            });
            EXPECT_EQ(form->ActionButton()->text(), QStringLiteral("确认调拨到本店"));
            shot(*form, "warehouse-incoming-bill");
            onNextModal<Tfm_store_ProductAllotConfirm>([&](Tfm_store_ProductAllotConfirm *confirm) {
                const auto closeConfirm = qScopeGuard([confirm] {
                    if (confirm->isVisible())
                        confirm->reject();
                });
                ASSERT_EQ(confirm->Grid()->rowCount(), 1);
                for (int c = 0; c < confirm->Grid()->columnCount(); ++c)
                    confirmRow << confirm->Grid()->item(0, c)->text();
                shot(*confirm, "warehouse-confirm");
                confirm->ConfirmButton()->click();
            });
            form->ActionButton()->click();
        });
        history->Grid()->selectRow(0);
        history->DetailButton()->click();
    });
    run(435);
    EXPECT_EQ(confirmRow, (QStringList{QStringLiteral("1"), QStringLiteral("洗护用品"), shampoo, QStringLiteral("4"), QString(),
                                       QStringLiteral("12"), QStringLiteral("48")}))
        << confirmRow.join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("当前连锁仓库调拨确认操作完成"))) << said().toStdString();
    EXPECT_EQ(stockOf(shampoo), 4);
    EXPECT_EQ(local(QStringLiteral("select sum(e.decTotal) from Material_BillEntry e join Material_Bill b on b.intID=e.intBillID"
                                   " where b.intBillType=8 and b.intIsAudit=1 and b.intBackOut=0"))
                  .toDouble(),
              48);
    // The branch's stock is its own: the warehouse still holds the head
    // shop's 16.
    EXPECT_EQ(warehouseOf(shampooKey), QStringLiteral("16@12"));
}
