// The stock settings, bill numbering, accounting months, list statements
// and counts.
#include "StockFixture.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/tools/Tvx_StrTools.h"
#include "stock/MaterialSettings.h"
#include "stock/ui/StockForms.h"

using namespace quellix;
using namespace quellix::test;

TEST_F(StockTest, SettingsReadTheirDefaultsAndSettersWriteRowAndCache)
{
    EXPECT_TRUE(m_material->GetIsMaterialOutOfZero());
    EXPECT_EQ(m_material->GetNumber(MaterialSettings::MaterialUsePriceCalcMode), 1);
    EXPECT_TRUE(m_material->GetFlag(MaterialSettings::MaterialBillIntellisense));
    m_material->SetAmtAlertSMSTel(QStringLiteral("13800000000"));
    m_material->SetIsMaterialOutOfZero(false);
    m_material->SetNumber(MaterialSettings::SaleOutPrintFMTNO, 3);
    EXPECT_EQ(cell(QStringLiteral("select vhrCategory || '/' || vhrKey || '=' || vhrValue from BasicData_SystemProfile where intID=407"))
                  .toString(),
              QStringLiteral("Material/AmtAlertSMSTel=13800000000"));
    EXPECT_EQ(cell(QStringLiteral("select vhrValue from BasicData_SystemProfile where intID=401")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(m_material->GetIsMaterialOutOfZero());
    // A module made afresh reads what was written.
    auto other = makeMaterial();
    other->LoadSettings();
    EXPECT_EQ(other->GetAmtAlertSMSTel(), QStringLiteral("13800000000"));
    EXPECT_EQ(other->GetNumber(MaterialSettings::SaleOutPrintFMTNO), 3);
}

TEST_F(StockTest, BillCodes)
{
    EXPECT_EQ(m_material->GetNewBillCode(), QStringLiteral("000001"));
    // After a clearing that left no bill, numbering goes on from its code.
    m_material->SetBillAccountStart(m_material->Connection(), QStringLiteral("000120"), m_now);
    EXPECT_EQ(m_material->GetNewBillCode(), QStringLiteral("000121"));
    // Once a bill exists the bills count again.
    insert(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, intBackOut) values (1, '000007', 0)"));
    EXPECT_EQ(m_material->GetNewBillCode(), QStringLiteral("000008"));
    // A kind without a rule answers its own result; only an empty one is replaced.
    db().exec(QStringLiteral("delete from BasicData_SystemProfile where vhrCategory='USERSET' and vhrKey=?"), {u("库房单据号")});
    EXPECT_EQ(m_material->GetNewBillCode(), QStringLiteral("-1"));
}

TEST_F(StockTest, AccountMonths)
{
    struct Case
    {
        const char *name;
        QStringList existing;   // "year-period" rows before the call
        QString first;          // first row after them
        QString last;
        int rows;
        QString current;
    };
    const QList<Case> cases{
        {"EmptyTableTakesTheClockYear", {}, QStringLiteral("2024-1"), QStringLiteral("2024-12"), 12, QStringLiteral("2024-5")},
        {"AfterDecemberTheNextYear", {QStringLiteral("2024-12")}, QStringLiteral("2025-1"), QStringLiteral("2025-12"), 13,
         QStringLiteral("2025-1")},
        {"TheRestOfTheYear", {QStringLiteral("2024-3")}, QStringLiteral("2024-4"), QStringLiteral("2024-12"), 10,
         QStringLiteral("2024-4")},
    };
    m_now = QDateTime(QDate(2024, 5, 20), QTime(8, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from Material_AccountMonth"));
        int lastId = 0;
        for (const QString &row : c.existing)
            lastId = insert(QStringLiteral("insert into Material_AccountMonth (intAccountYear, intAccountPeriod, dtmBeginDate, intIsPost,"
                                           " intIsThis) values (?, ?, '', 0, 1)"),
                            {row.section(QLatin1Char('-'), 0, 0).toInt(), row.section(QLatin1Char('-'), 1).toInt()});
        EXPECT_TRUE(m_material->EnsureAccountMonths());
        const auto period = [this](const char *order, int after) {
            return cell(QStringLiteral("select intAccountYear || '-' || intAccountPeriod from Material_AccountMonth where intID>? order by intID ") +
                            QLatin1String(order) + QStringLiteral(" limit 1"),
                        {after})
                .toString();
        };
        EXPECT_EQ(period("asc", lastId), c.first);
        EXPECT_EQ(period("desc", 0), c.last);
        EXPECT_EQ(count(QStringLiteral("Material_AccountMonth")), c.rows);
        EXPECT_EQ(cell(QStringLiteral("select group_concat(intAccountYear || '-' || intAccountPeriod) from Material_AccountMonth where intIsThis=1"))
                      .toString(),
                  c.current);
        EXPECT_TRUE(m_material->IsThisAccountMonthSet());
    }
    EXPECT_EQ(cell(QStringLiteral("select dtmBeginDate from Material_AccountMonth where intAccountYear=2024 and intAccountPeriod=4")).toString(),
              QStringLiteral("2024-04-01"));
}

TEST_F(StockTest, ProductsBelowTheirAlertLimit)
{
    product(1, 5);        // stock 2: below
    product(2, QVariant());  // no limit: never counted
    product(3, 5, 1);     // stopped: not counted
    product(4, 1);        // stock 2: above
    audited(TDM_Material::BuyIn, {{1, 2, 10}, {2, 2, 10}, {3, 2, 10}, {4, 2, 10}});
    EXPECT_EQ(m_material->CountBelowAlert(), 1);
    EXPECT_EQ(TDM_Material::CountBelowAlert(db()), 1);
    MemTable warnings;
    m_material->LoadProductWarnings(warnings);
    ASSERT_EQ(warnings.rowCount(), 1);
    warnings.first();
    EXPECT_EQ(warnings.asString(QStringLiteral("vhrName")), u("产品1"));
    EXPECT_DOUBLE_EQ(warnings.asFloat(QStringLiteral("decTotalAmount")), 2);
    EXPECT_DOUBLE_EQ(warnings.asFloat(QStringLiteral("decLowerLimit")), 5);
}

TEST_F(StockTest, BillTypeTotals)
{
    product(1);
    QString params;
    m_material->GetBillTypeTotals(TDM_Material::CustomerBackIn, params, QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(params, QStringLiteral("decAmount")).isEmpty());
    EXPECT_TRUE(Tvx_StrTools::GetParamValue(params, QStringLiteral("decTotal")).isEmpty());
    // Unaudited bills count, voided ones do not, nor days outside the range.
    bill(TDM_Material::CustomerBackIn, {{1, 2, 10}});
    const int voided = audited(TDM_Material::CustomerBackIn, {{1, 5, 10}});
    m_material->RevokeBill(voided);
    bill(TDM_Material::CustomerBackIn, {{1, 7, 10}}, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    m_material->GetBillTypeTotals(TDM_Material::CustomerBackIn, params, QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(params, QStringLiteral("decAmount")), QStringLiteral("2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(params, QStringLiteral("decTotal")), QStringLiteral("20"));
}

TEST_F(StockTest, SaleCostCountsEachQuantityOnce)
{
    m_material->SetIsMaterialOutOfZero(false);
    product(1);
    audited(TDM_Material::BuyIn, {{1, 3, 10}});
    audited(TDM_Material::BuyIn, {{1, 2, 16}});
    // 5 sold over both batches plus 1 owed: cost 3 x 10 + 2 x 16, nothing for the shortage.
    const int sale = audited(TDM_Material::SaleOut, {{1, 6, 20}});
    QSqlQuery q = db().query(QStringLiteral("select decAmount, decTotal, CostMoney, ProfitMoney from (") + TDM_Material::TotalFindSql() +
                                 QStringLiteral(") z where intID=?"),
                             {sale});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 6);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 120);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 62);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 58);
}

TEST_F(StockTest, ListsShowValidBillsOnly)
{
    product(1);
    const int kept = bill(TDM_Material::BuyIn, {{1, 1, 10}});
    const int voided = audited(TDM_Material::BuyIn, {{1, 1, 10}});
    m_material->RevokeBill(voided);
    for (const QString &sql : {TDM_Material::BillFindSql(), TDM_Material::EntryFindSql(), TDM_Material::TotalFindSql()}) {
        QSqlQuery q = db().query(QStringLiteral("select intID from (") + sql + QStringLiteral(") z"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        EXPECT_EQ(ids, QList<int>{kept}) << sql.toStdString();
    }
}

TEST_F(StockTest, ListReportsShowTheirTypeWithTheirCaptions)
{
    product(1);
    audited(TDM_Material::BuyIn, {{1, 3, 10}});
    audited(TDM_Material::BuyIn, {{1, 2, 16}});
    audited(TDM_Material::SaleOut, {{1, 4, 20}, {1, 1, 30}});
    struct Case
    {
        int functionId;
        const char *title;
        int rows;
        QString footerAmount;
        bool costShown;
        const char *owner;
    };
    for (const Case &c : QList<Case>{{411, "采购入库明细表", 2, QStringLiteral("5"), false, "供货商"},
                                     {418, "销售出库统计表", 1, QStringLiteral("5"), true, "顾客"},
                                     {427, "领用出库统计表", 0, QStringLiteral("0"), false, "领用人"}}) {
        SCOPED_TRACE(c.functionId);
        StockForms::ListReport report;
        ASSERT_TRUE(StockForms::GetListReport(c.functionId, report));
        EXPECT_EQ(report.title, u(c.title));
        TfQueryList list(m_material->QuerySource());
        list.Prepare(report.title, report.sql, report.condition, report.fields, false, false);
        ASSERT_TRUE(list.RunQuery(QStringLiteral(" where ") + report.condition, {}, QString()));
        EXPECT_EQ(list.Data().rowCount(), c.rows);
        const int amount = list.Data().fieldIndex(QStringLiteral("decAmount"));
        const int cost = list.Data().fieldIndex(QStringLiteral("CostMoney"));
        EXPECT_EQ(cost >= 0 && list.Data().field(cost).visible, c.costShown);
        EXPECT_EQ(list.Data().field(list.Data().fieldIndex(QStringLiteral("vhrCustomOwnerName"))).label(), u(c.owner));
        EXPECT_TRUE(list.FooterTexts().value(amount).startsWith(c.footerAmount)) << list.FooterTexts().join(QLatin1Char('|')).toStdString();
    }
    StockForms::ListReport none;
    EXPECT_FALSE(StockForms::GetListReport(423, none));
}

TEST_F(StockTest, ASettingWrittenByTheSettingsFormCountsAtOnce)
{
    product(1);
    ProfileSettings::WriteBool(m_sys->SystemProfile(), MaterialSettings::IsMaterialOutOfZero, false);
    EXPECT_TRUE(m_material->HasEnoughStock(TDM_Material::SaleOut, 1, 5));
}

TEST_F(StockTest, UploadingAllStockFollowsItsSettingAndTheAnswer)
{
    const struct
    {
        const char *name;
        bool setting;
        MessageService::Answer answer;
        bool result;
        int queued;
        const char *message;
        int asked;
    } cases[] = {
        {"SettingOff", false, MessageService::Answer::Ok, false, 0, "没有在系统运行参数中设置", 0},
        {"Cancelled", true, MessageService::Answer::Cancel, true, 0, "", 1},
        {"Confirmed", true, MessageService::Answer::Ok, true, 1, "所有库存上传完成", 1},
    };
    for (const auto &c : cases) {
        m_material->SetIsUpdateProductStock(c.setting);
        MessageService::Script script;
        script.answer(c.answer);
        int queued = 0;
        QString message = QStringLiteral("stale");
        EXPECT_EQ(StockForms::UploadAllStock(*m_material, [&queued] { ++queued; }, message), c.result) << c.name;
        EXPECT_EQ(queued, c.queued) << c.name;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
        ASSERT_EQ(script.texts().size(), c.asked) << c.name;
        if (c.asked)
            EXPECT_EQ(script.texts().first(), QStringLiteral("确定要上传本地所有库存吗?")) << c.name;
    }
}
