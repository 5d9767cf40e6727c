// The stock windows driven offscreen: every bill type written, audited and
// voided through the bill form, the bill's line rules, the suppliers, and
// the low-stock alert with its SMS.
#include "StockFixture.h"

#include "core/data/MemTableModel.h"

#include "core/gui/MessageService.h"
#include "items/TDM_BaseData.h"
#include "stock/MaterialCompanyStore.h"
#include "stock/MaterialReports.h"
#include "stock/MaterialSettings.h"
#include "stock/ui/IStockFormServices.h"
#include "stock/ui/TfrmMaterialAmt.h"
#include "stock/ui/TfrmMaterialAmtAlert.h"
#include "stock/ui/TfrmMaterialAmtTotal.h"
#include "stock/ui/TfrmMaterialBill.h"
#include "stock/ui/TfrmMaterialCompanyEdit.h"
#include "stock/ui/TfrmMaterialCompanyList.h"
#include "stock/ui/TfrmMaterialGoto.h"
#include "stock/ui/TfrmMaterialTotal.h"
#include "stock/ui/TfrmTakeStock.h"
#include "stock/TDM_Material_TakeStock.h"
#include "tests/testmain/FakeItemCodeRule.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QTimer>
#include <QDateEdit>
#include <QLabel>
#include <QInputMethodEvent>
#include <QToolButton>
#include <QLineEdit>
#include <QTableWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

class FakeServices : public IStockFormServices
{
public:
    void PickProducts(const std::function<bool(int)> &take, QWidget *) override
    {
        for (int id : picks)
            take(id);
    }
    int QuickPickProduct(const QString &key, QWidget *) override
    {
        quickKeys << key;
        return quickPick;
    }
    bool PickCustomer(int &id, QString &code, QString &name, QWidget *) override
    {
        id = 8;
        code = QStringLiteral("M8");
        name = u("顾客");
        return true;
    }
    void PrintStockBill(const QString &templateName, int billId, bool, QWidget *) override
    {
        printed << templateName + QLatin1Char(':') + QString::number(billId);
    }
    void SendSMS(const QStringList &numbers, const QString &text, QWidget *) override { sms << numbers.join(QLatin1Char(',')) + QLatin1Char('|') + text; }
    QString ShopName() override { return u("一号店"); }
    void QueueAllProductShopStock() override { ++stockQueued; }

    int stockQueued = 0;
    QList<int> picks;
    QStringList quickKeys;
    int quickPick = 0;
    QStringList printed;
    QStringList sms;
};

void settle() { QCoreApplication::processEvents(); }

} // namespace

class StockFormsTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        m_baseData = std::make_unique<TDM_BaseData>(db(), m_noCodeRule);
        insert(QStringLiteral("insert into Employee (vhrCode, vhrName, intStatus, bitIsDel) values ('E1', ?, 1, 0)"), {u("张三")});
    }
    void TearDown() override
    {
        m_baseData.reset();
        StockTest::TearDown();
    }
    TfrmMaterialBill::Modules modules() { return {m_material.get(), m_baseData.get(), &m_services}; }
    // Writes one line of the product through the form and saves the bill.
    int writeBill(TfrmMaterialBill &form, int productId, const QString &amount, const QString &price)
    {
        form.Prepare(0);
        form.SetCell(0, TfrmMaterialBill::colCode, QStringLiteral("P%1").arg(productId));
        settle();
        form.SetCell(0, TfrmMaterialBill::colAmount, amount);
        settle();
        form.SetCell(0, TfrmMaterialBill::colPrice, price);
        settle();
        MessageService::Script script;
        script.answer(MessageService::Answer::No);
        EXPECT_TRUE(form.SaveBill()) << script.texts().join(QLatin1Char('/')).toStdString();
        return form.Document().BillId();
    }

    FakeItemCodeRule m_noCodeRule;
    std::unique_ptr<TDM_BaseData> m_baseData;
    FakeServices m_services;
};

TEST_F(StockFormsTest, EveryBillTypeIsWrittenAuditedAndVoidedThroughTheForm)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 100, 5}});
    struct Case
    {
        int type;
        double stockAfterAudit;
    };
    for (const Case &c : QList<Case>{{1, 102}, {2, 98}, {3, 102}, {4, 98}, {5, 102}, {6, 98}, {7, 98}}) {
        SCOPED_TRACE(c.type);
        TfrmMaterialBill form(modules(), c.type);
        const int id = writeBill(form, 1, QStringLiteral("2"), QStringLiteral("5"));
        ASSERT_GT(id, 0);
        EXPECT_EQ(cell(QStringLiteral("select intBillType from Material_Bill where intID=?"), {id}).toInt(), c.type);
        EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decAmount from Material_BillEntry where intBillID=?"), {id}).toDouble(), 2);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
        form.AuditBill();
        EXPECT_TRUE(form.Document().IsAudited());
        EXPECT_DOUBLE_EQ(productAmount(1), c.stockAfterAudit);
        form.VoidBill();
        EXPECT_TRUE(form.Document().IsVoided());
        EXPECT_DOUBLE_EQ(productAmount(1), 100);
        EXPECT_EQ(script.texts().last(), u("单据作废成功！"));
        if (c.type == 1)
            shot(form, "stock-bill-buyin");
        if (c.type == 4)
            shot(form, "stock-bill-takestock-out");
    }
}

TEST_F(StockFormsTest, TransferBillsAreAuditedAndVoidedButNotWrittenInTheForm)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 100, 5}});
    for (int type : {8, 9}) {
        SCOPED_TRACE(type);
        MemTable set;
        set.setFields({{QStringLiteral("intItemID"), FieldType::Integer}, {QStringLiteral("decAmount"), FieldType::Float},
                       {QStringLiteral("decMoney"), FieldType::Float}});
        set.open();
        set.appendRecord({1, 3, 15});
        const int id = type == 8 ? m_material->CreateAllotInBill(QStringLiteral("D1"), QString(), set)
                                 : m_material->CreateAllotOutBill(QStringLiteral("D2"), QString(), set);
        TfrmMaterialBill form(modules(), type);
        form.Prepare(id);
        EXPECT_FALSE(form.Document().Editable());
        form.NewBill();
        EXPECT_EQ(form.Document().BillId(), id);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
        form.AuditBill();
        EXPECT_DOUBLE_EQ(productAmount(1), type == 8 ? 103 : 97);
        form.VoidBill();
        EXPECT_DOUBLE_EQ(productAmount(1), 100);
        form.PrintBill(false);
        if (type == 9)
            shot(form, "stock-bill-allot-out");
    }
    EXPECT_EQ(m_services.printed.size(), 2);
    EXPECT_TRUE(m_services.printed.first().startsWith(QStringLiteral("frxrprt_AllotIn_2214:")));
}

TEST_F(StockFormsTest, QuantityPriceAndMoneyKeepEachOtherConsistent)
{
    product(1);
    MaterialBillDocument doc(db(), m_sys->SystemProfile(), *m_material, *m_baseData, 1);
    MaterialBillDocument::Line line;
    doc.FillLine(line, 1);
    doc.SetAmount(line, 3);
    doc.SetTotal(line, 10);
    EXPECT_DOUBLE_EQ(line.price.toDouble(), 3.333);
    doc.SetPrice(line, 2.5);
    EXPECT_DOUBLE_EQ(line.total.toDouble(), 7.5);
    // No quantity: the money stays and no price is divided out of it.
    doc.SetAmount(line, QString());
    doc.SetTotal(line, 9);
    EXPECT_DOUBLE_EQ(line.price.toDouble(), 2.5);
}

TEST_F(StockFormsTest, APurchaseInBoxesBooksItsBaseUnits)
{
    product(1);
    const int box = insert(QStringLiteral("insert into BaseData (vhrCode, vhrName) values ('U9', ?)"), {u("箱")});
    db().exec(QStringLiteral("update ProductItem set intUnitUp=?, decUnitChangeRate=12 where intID=1"), {box});
    TfrmMaterialBill form(modules(), 1);
    const int id = writeBill(form, 1, QStringLiteral("2"), QStringLiteral("60"));
    QSqlQuery q = db().query(QStringLiteral("select decAmount, vhrUnitName, decStock from Material_BillEntry where intBillID=?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 2);
    EXPECT_EQ(q.value(1).toString(), u("箱"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 24);
}

TEST_F(StockFormsTest, TheFormRefusesWhatItsChecksRefuse)
{
    product(1);
    db().exec(QStringLiteral("update ProductItem set intNotSell=1 where intID=1"));
    {
        TfrmMaterialBill form(modules(), 2);
        form.Prepare(0);
        MessageService::Script script;
        form.SetCell(0, TfrmMaterialBill::colCode, QStringLiteral("P1"));
        settle();
        EXPECT_EQ(script.texts(), QStringList{u("该产品禁止外卖")});
    }
    // Yesterday's bill cannot be voided while only today's may be.
    db().exec(QStringLiteral("update ProductItem set intNotSell=0 where intID=1"));
    const int bill = audited(TDM_Material::BuyIn, {{1, 5, 5}});
    m_now = m_now.addDays(1);
    m_sys->SetIsOnlyBackOutTodayBill(true);
    TfrmMaterialBill form(modules(), 1);
    form.Prepare(bill);
    MessageService::Script script;
    form.VoidBill();
    form.AuditBill();
    form.InsertLine();
    EXPECT_EQ(script.texts(), (QStringList{u("作废失败,只能作废当天的单据."), u("不能修改 单据已审核")}));
    m_sys->SetIsOnlyBackOutTodayBill(false);
    script.answer(MessageService::Answer::Yes);
    form.VoidBill();
    EXPECT_TRUE(form.Document().IsVoided());
}

TEST_F(StockFormsTest, GoToFindsABillByItsCodeThroughTheDialog)
{
    product(1);
    const int first = audited(TDM_Material::BuyIn, {{1, 5, 5}});
    audited(TDM_Material::BuyIn, {{1, 6, 5}});
    const QString code = cell(QStringLiteral("select vhrBillCode from Material_Bill where intID=?"), {first}).toString();
    TfrmMaterialBill form(modules(), 1);
    form.Prepare(0);
    form.show();
    MessageService::Script script;
    script.answer(MessageService::Answer::No);
    onNextModal<TfrmMaterialGoto>([code](TfrmMaterialGoto *dialog) {
        dialog->edtCode->setText(code);
        dialog->accept();
    });
    form.GotoCode();
    EXPECT_EQ(form.Document().BillId(), first);
    form.GotoPrior();
    EXPECT_EQ(form.Document().BillId(), form.Document().LastId());
}

TEST_F(StockFormsTest, PickedProductsFillLinesAndTheSaleTakesTheRetailPrice)
{
    product(1);
    product(2);
    db().exec(QStringLiteral("update ProductItem set decOutPrice=12"));
    audited(TDM_Material::BuyIn, {{1, 5, 5}, {2, 5, 5}});
    TfrmMaterialBill form(modules(), 2);
    form.Prepare(0);
    m_services.picks = {1, 2};
    form.PickProducts();
    ASSERT_EQ(form.Document().lines.size(), 3);
    EXPECT_DOUBLE_EQ(form.Document().lines.at(1).price.toDouble(), 12);
    form.ChooseCustomer();
    EXPECT_EQ(form.Document().head.value(QStringLiteral("vhrCustomOwnerName")).toString(), u("顾客"));
    EXPECT_EQ(form.FooterText(), u("合计    数量：2.00    金额：24.00"));
    shot(form, "stock-bill-saleout");
}

// A remark is kept wherever it is typed: before the first product code,
// between two lines or after the last; the bill is saved with it.
TEST_F(StockFormsTest, ARemarkTypedBeforeOrBetweenTheLinesIsKept)
{
    product(1);
    product(2);
    for (int typedBeforeLine : {0, 1, 2}) {
        SCOPED_TRACE(typedBeforeLine);
        TfrmMaterialBill form(modules(), 1);
        form.Prepare(0);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QLineEdit *remark = nullptr;
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->text() == u("备注："))
                remark = qobject_cast<QLineEdit *>(label->buddy());
        ASSERT_NE(remark, nullptr);
        const QString typed = u("月底补货 第%1次").arg(typedBeforeLine);
        for (int line = 0; line <= 2; ++line) {
            if (line == typedBeforeLine) {
                remark->setFocus();
                // Typed through the input method, as Chinese is.
                QInputMethodEvent input;
                input.setCommitString(typed);
                QApplication::sendEvent(remark, &input);
                QTest::keyClick(remark, Qt::Key_Tab);
            }
            if (line == 2)
                break;
            form.SetCell(line, TfrmMaterialBill::colCode, QStringLiteral("P%1").arg(line + 1));
            settle();
            form.SetCell(line, TfrmMaterialBill::colAmount, QStringLiteral("2"));
            settle();
            EXPECT_EQ(remark->text(), line >= typedBeforeLine ? typed : QString());
        }
        if (typedBeforeLine == 0)
            shot(form, "stock-bill-remark-before-lines");
        MessageService::Script script;
        script.answer(MessageService::Answer::No);
        ASSERT_TRUE(form.SaveBill()) << script.texts().join(QLatin1Char('/')).toStdString();
        const int id = form.Document().BillId();
        EXPECT_EQ(cell(QStringLiteral("select vhrRemark from Material_Bill where intID=?"), {id}).toString(), typed);
        EXPECT_EQ(count(QStringLiteral("Material_BillEntry"), QStringLiteral("intBillID=?"), {id}), 2);
        EXPECT_EQ(remark->text(), typed);
    }
}

TEST_F(StockFormsTest, ALowerCaseLetterInTheCodeCellOpensTheQuickPicker)
{
    product(1);
    product(2);
    TfrmMaterialBill form(modules(), 1);
    form.Prepare(0);
    form.show();
    m_services.quickPick = 2;
    form.grid()->setCurrentCell(0, TfrmMaterialBill::colCode);
    form.grid()->editItem(form.grid()->item(0, TfrmMaterialBill::colCode));
    QWidget *editor = form.grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::NoModifier);
    settle();
    EXPECT_EQ(m_services.quickKeys, QStringList{QStringLiteral("a")});
    EXPECT_EQ(form.Document().lines.first().productId, 2);
    EXPECT_EQ(form.Document().lines.size(), 2);
    // With the setting off the letter is only typed.
    m_material->SetFlag(MaterialSettings::MaterialBillIntellisense, false);
    form.grid()->setCurrentCell(1, TfrmMaterialBill::colCode);
    form.grid()->editItem(form.grid()->item(1, TfrmMaterialBill::colCode));
    QWidget *second = form.grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(second, nullptr);
    QTest::keyClick(second, Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(m_services.quickKeys.size(), 1);
}

TEST_F(StockFormsTest, SuppliersAreCheckedBeforeTheyAreSaved)
{
    FakeStockOperator keeper;
    keeper.makeNewCode = [](const QString &, const QString &) { return QStringLiteral("0002"); };
    MaterialCompanyStore store(db(), keeper);
    MaterialCompanyStore::Company a;
    a.code = QStringLiteral("0001");
    a.name = u("甲公司");
    store.Save(a);
    MaterialCompanyStore::Company b;
    b.code = QStringLiteral("0009");
    b.name = u("乙公司");
    b.status = 1;
    store.Save(b);
    struct Case
    {
        int id;
        QString code, name, refusal;
    };
    const QList<Case> cases{{0, QStringLiteral(" "), u("丙"), u("编码不能为空！")},
                            {0, QStringLiteral("0003"), QString(), u("名称不能为空！")},
                            {0, QStringLiteral("0001"), u("丙"), u("编码已被使用，请重新输入未使用的编码！")},
                            {0, QStringLiteral("0003"), u("甲公司"), u("甲公司 已经存在！")},
                            {0, QStringLiteral("0003"), u("乙公司"), u("乙公司 已经存在！但是已被禁用！")},
                            {a.id, QStringLiteral("0001"), u("甲公司"), QString()}};
    for (const Case &c : cases) {
        MaterialCompanyStore::Company company;
        company.id = c.id;
        company.code = c.code;
        company.name = c.name;
        int field = 0;
        EXPECT_EQ(store.Check(company, field), c.refusal) << c.code.toStdString();
    }
    // The list shows either those in use or the disabled ones.
    TfrmMaterialCompanyList list(store);
    list.LoadList();
    EXPECT_EQ(list.Rows().rowCount(), 1);
    list.ShowDisabled(true);
    ASSERT_EQ(list.Rows().rowCount(), 1);
    EXPECT_EQ(list.btnStatus->text(), u("启用"));
    list.ToggleStatus();
    EXPECT_EQ(list.Rows().rowCount(), 0);
    list.ShowDisabled(false);
    EXPECT_EQ(list.Rows().rowCount(), 2);
    list.resize(1024, 600);
    shot(list, "stock-suppliers");
    TfrmMaterialCompanyEdit editor(store);
    editor.Prepare(0);
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("0002"));
    editor.edtName->setText(u("丁公司"));
    // Right at the end of a field goes on to the next one, Left at its start back.
    editor.show();
    editor.edtName->setFocus();
    editor.edtName->setCursorPosition(editor.edtName->text().size());
    QTest::keyClick(editor.edtName, Qt::Key_Right);
    EXPECT_EQ(editor.focusWidget(), editor.edtAddress);
    QTest::keyClick(editor.edtAddress, Qt::Key_Left);
    EXPECT_EQ(editor.focusWidget(), editor.edtName);
    EXPECT_TRUE(editor.SaveClick());
    shot(editor, "stock-supplier-edit");
}

TEST_F(StockFormsTest, TheLowStockAlertListsProductsBelowTheirLimitAndSendsThem)
{
    product(1, 5);
    product(2, 3);
    product(3);
    product(4, 2, 1);
    audited(TDM_Material::BuyIn, {{1, 2, 5}, {2, 3, 5}, {4, 1, 5}});
    TfrmMaterialAmtAlert alert(m_material->QuerySource(), &m_services, QStringLiteral("13800000000"));
    alert.Prepare(false, false);
    ASSERT_TRUE(alert.RunQuery(QString(), {}, QString()));
    // At the limit, without a limit or stopped: not listed.
    ASSERT_EQ(alert.Data().rowCount(), 1);
    product(5, 9);
    alert.Reopen();
    ASSERT_EQ(alert.Data().rowCount(), 2);
    alert.Data().last();
    alert.SendAll();
    EXPECT_EQ(m_services.sms, QStringList{u("13800000000|库存报警:2个.[产品1,库存量=2.00,下限=5.00];[产品5,库存量=0.00,下限=9.00].一号店")});
    alert.Data().first();
    alert.SendOne();
    EXPECT_EQ(m_services.sms.last(), u("13800000000|[产品1,库存量=2.00,下限=5.00].一号店"));
    alert.resize(1024, 600);
    shot(alert, "stock-alert");
}

TEST_F(StockFormsTest, TheReportsSumTheAuditedBills)
{
    product(1);
    product(2);
    audited(TDM_Material::BuyIn, {{1, 2, 60, 12}});
    audited(TDM_Material::SaleOut, {{1, 6, 8}});
    m_now = m_now.addMonths(1);
    audited(TDM_Material::SaleOut, {{1, 3, 8}});
    TfrmMaterialAmtTotal month(m_material->QuerySource(), QDate(2026, 2, 1));
    ASSERT_TRUE(month.Search());
    month.Data().locate(QStringLiteral("intID"), 1);
    EXPECT_EQ(month.Data().asFloat(u("上月结存数")), 18);
    EXPECT_EQ(month.Data().asFloat(u("当月出库数")), 3);
    EXPECT_EQ(month.Data().asFloat(u("当月结存数")), 15);
    month.Data().locate(QStringLiteral("intID"), 2);
    EXPECT_TRUE(month.Data().isNull(u("当月入库数")));
    month.resize(1024, 600);
    shot(month, "stock-month-statistics");

    TfrmMaterialTotal total(*m_material, QDate(2026, 1, 31));
    total.Prepare(false);
    total.edtTo->setDate(QDate(2026, 2, 28));
    ASSERT_TRUE(total.Search());
    ASSERT_EQ(total.Data().rowCount(), 1);
    EXPECT_EQ(total.Data().asString(u("单据类型")), u("所有"));
    EXPECT_EQ(total.Data().asFloat(u("入库数量")), 24);
    EXPECT_EQ(total.Data().asFloat(u("出库数量")), 9);
    EXPECT_EQ(total.Data().asFloat(u("成本金额")), 45);
    // The footer: 合计 under 单据类型, the rows under 名称, the sums under the
    // figures; the banded titles show their band over their own line.
    const QStringList footer = total.FooterTexts();
    const auto columnOf = [&total](const QString &field) {
        for (int c = 0; c < total.Grid()->model()->columnCount(); ++c)
            if (total.Grid()->model()->headerData(c, Qt::Horizontal, MemTableModel::FieldNameRole).toString() == field)
                return c;
        return -1;
    };
    ASSERT_GE(columnOf(u("名称")), 0);
    EXPECT_EQ(footer.value(columnOf(u("单据类型"))), u("合计"));
    EXPECT_EQ(footer.value(columnOf(u("名称"))), QStringLiteral("1"));
    EXPECT_EQ(footer.value(columnOf(u("入库数量"))), QStringLiteral("24.00"));
    for (int c = 0; c < total.Grid()->model()->columnCount(); ++c)
        EXPECT_FALSE(total.Grid()->model()->headerData(c, Qt::Horizontal).toString().contains(QLatin1Char('|')))
            << total.Grid()->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    EXPECT_EQ(total.Grid()->model()->headerData(columnOf(u("入库数量")), Qt::Horizontal).toString(), u("入库\n数量"));
    total.resize(1024, 600);
    shot(total, "stock-total");

    TfrmMaterialAmt stock(m_material->QuerySource(), m_baseData->ProductItemSql());
    stock.Prepare(false, false);
    ASSERT_TRUE(stock.RunQuery(QString(), {}, QString()));
    EXPECT_EQ(stock.Data().rowCount(), 2);
    stock.resize(1024, 600);
    shot(stock, "stock-amount");
}

// The month's statistics opened from the menu: the window is on screen
// before the month is read (the search's wait text shows over it), then it
// shows the month's rows.
TEST_F(StockFormsTest, TheMonthStatisticsWindowIsUpBeforeItsMonthIsRead)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 2, 60, 12}});
    struct Watching final : IQuerySource
    {
        explicit Watching(IQuerySource &real) : real(real) {}
        void FillRows(const QString &sql, const QVariantList &params, MemTable &rows) override
        {
            seen(rows);
            real.FillRows(sql, params, rows);
            done(rows);
        }
        void FillRowsWatched(const QString &sql, const QVariantList &params, MemTable &rows,
                             const std::function<void()> &tick) override
        {
            seen(rows);
            real.FillRowsWatched(sql, params, rows, tick);
            done(rows);
        }
        QList<TQuerySymbol> Symbols() override { return real.Symbols(); }
        QList<TQuerySymbol> SymbolsOf(TQueryDataType type, QString *defaultValue) override
        {
            return real.SymbolsOf(type, defaultValue);
        }
        void seen(MemTable &)
        {
            auto *window = qobject_cast<TfrmMaterialAmtTotal *>(QApplication::activeModalWidget());
            windowShownFirst = window && window->isVisible();
        }
        void done(MemTable &data)
        {
            rows = data.rowCount();
            QTimer::singleShot(0, [] {
                if (auto *window = qobject_cast<TfrmMaterialAmtTotal *>(QApplication::activeModalWidget()))
                    window->close();
            });
        }
        IQuerySource &real;
        bool windowShownFirst = false;
        int rows = -1;
    } source(m_material->QuerySource());
    TfrmMaterialAmtTotal::Execute(source, QDate(2026, 1, 31), false, true);
    EXPECT_TRUE(source.windowShownFirst);
    EXPECT_EQ(source.rows, 1);
}

TEST_F(StockFormsTest, TheStockTakingEditorSavesAuditsAndVoidsABill)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 10, 5}});
    FakeStockOperator keeper;
    keeper.clock = [this] { return m_now; };
    keeper.userId = 2;
    keeper.userName = u("库管");
    TDM_Material_TakeStock take(db(), m_sys->SystemProfile(), *m_material, keeper);
    TfrmTakeStock form(take, *m_baseData, &m_services);
    form.Prepare();
    form.NewBill();
    form.SetCell(0, TfrmTakeStock::colCode, QStringLiteral("P1"));
    settle();
    form.SetCell(0, TfrmTakeStock::colTrue, QStringLiteral("7"));
    settle();
    EXPECT_DOUBLE_EQ(form.Lines().first().difference.toDouble(), -3);
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok).answer(MessageService::Answer::Yes);
    form.AuditBill();
    EXPECT_TRUE(form.Bill().audited) << script.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_DOUBLE_EQ(productAmount(1), 7);
    form.resize(1024, 600);
    shot(form, "stock-take");
    script.answer(MessageService::Answer::Yes);
    form.VoidBill();
    EXPECT_TRUE(form.Bill().voided);
    EXPECT_DOUBLE_EQ(productAmount(1), 10);
}

// A purchase line of -3 would take stock out under a purchase's name: a
// negative quantity or price is refused in words on every bill type, and
// nothing is written.
TEST_F(StockFormsTest, ANegativeQuantityOrPriceIsRefusedAtTheSave)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 100, 5}});
    const double stock = db().scalar(QStringLiteral("select decTotalAmount from ProductItem where intID=1")).toDouble();
    struct Case
    {
        int type;
        const char *amount, *price, *said;
    };
    const Case cases[] = {
        {TDM_Material::BuyIn, "-3", "20", "数量不能为负数！"},
        {TDM_Material::BuyIn, "3", "-20", "金额不能为负数！"},
        {TDM_Material::SaleOut, "-1", "5", "数量不能为负数！"},
        {TDM_Material::UseOut, "-2", "5", "数量不能为负数！"},
    };
    const int bills = db().scalar(QStringLiteral("select count(*) from Material_Bill")).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + "@" + c.price);
        TfrmMaterialBill form(modules(), c.type);
        form.Prepare(0);
        form.SetCell(0, TfrmMaterialBill::colCode, QStringLiteral("P1"));
        settle();
        form.SetCell(0, TfrmMaterialBill::colAmount, QLatin1String(c.amount));
        settle();
        form.SetCell(0, TfrmMaterialBill::colPrice, QLatin1String(c.price));
        settle();
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        EXPECT_FALSE(form.SaveBill());
        EXPECT_TRUE(script.texts().join(QLatin1Char('/')).contains(QString::fromUtf8(c.said)))
            << script.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Material_Bill")).toInt(), bills);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select decTotalAmount from ProductItem where intID=1")).toDouble(), stock);
}

// A quantity, price or money typed as something that is no number ("nan",
// "inf", beyond any amount) is refused aloud at the save and nothing is
// written.
TEST_F(StockFormsTest, AnAmountThatIsNoNumberIsRefusedAtTheSave)
{
    product(1);
    struct Case
    {
        int column;
        const char *typed;
    };
    for (const Case c : {Case{TfrmMaterialBill::colAmount, "nan"}, Case{TfrmMaterialBill::colAmount, "inf"},
                         Case{TfrmMaterialBill::colPrice, "nan"}, Case{TfrmMaterialBill::colPrice, "1e300"}}) {
        SCOPED_TRACE(c.typed);
        TfrmMaterialBill form(modules(), 1);
        form.Prepare(0);
        form.SetCell(0, TfrmMaterialBill::colCode, QStringLiteral("P1"));
        settle();
        form.SetCell(0, TfrmMaterialBill::colAmount, QStringLiteral("2"));
        settle();
        form.SetCell(0, TfrmMaterialBill::colPrice, QStringLiteral("5"));
        settle();
        form.SetCell(0, c.column, QLatin1String(c.typed));
        settle();
        MessageService::Script script;
        script.answer(MessageService::Answer::No);
        EXPECT_FALSE(form.SaveBill());
        EXPECT_TRUE(script.texts().join(QLatin1Char('/')).contains(u("金额有误"))) << script.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Material_Bill")).toInt(), 0);
    }
}
