/*
 * Seeds the test database with a small catalogue and staff, then builds bill-line objects over it
 * for the tests to edit and save. SetUp inserts the rows so that each parent exists before its
 * children, and keeps the ids the tests compare against. makeLines ties a new SaleEntryLines to
 * the shared `answers` object, whose commission hook computes a simple result and notes each call
 * in `gainCalls`. The other hooks start empty and are looked up at call time, so a test may script
 * them after makeLines. Prices and checks reach the lines only when a test attaches `answers` for
 * them itself.
 */
#pragma once

#include "SaleFixture.h"

#include "sale/SaleEntryLines.h"

#include <memory>

namespace quellix::test {

// A shop with a few items and employees to enter bill lines with:
//   洗剪吹 (service, no operations, category without operation kind)
//   烫发 (service with its own two steps, 30 % and 70 %)
//   染发 (service whose category has an operation kind with a work role)
//   洗发水 (product), 护理套餐 (package holding 洗剪吹 twice)
class EntryLinesTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the inserts below would run on a half-prepared database.
        if (HasFatalFailure())
            return;
        const int unit = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (0, 'U1', '次')"), {});
        const int plainCate = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (0, 'C1', '美发类')"), {});
        const int dyeCate = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (0, 'C2', '染发类')"), {});
        // 50 is the price behind most expected totals in the tests. The item has no steps of its
        // own and its category has no operation kind, so its lines show the three default slots.
        wash = item(0, QStringLiteral("001"), QStringLiteral("洗剪吹"), QStringLiteral("XJC"), 50, plainCate, unit, QStringLiteral("690001"));
        perm = item(0, QStringLiteral("002"), QStringLiteral("烫发"), QStringLiteral("TF"), 200, plainCate, unit);
        dye = item(0, QStringLiteral("003"), QStringLiteral("染发"), QStringLiteral("RF"), 300, dyeCate, unit);
        shampoo = item(1, QStringLiteral("101"), QStringLiteral("洗发水"), QStringLiteral("XFS"), 88, plainCate, unit, QStringLiteral("690101"));
        package = item(0, QStringLiteral("201"), QStringLiteral("护理套餐"), QStringLiteral("HLTC"), 500, plainCate, unit);
        // The two rates add up to 100 and reach the commission call as operateRate. On the 200
        // line, a 10 % commission on the second step gives 200 x 70 % x 10 % = 14.
        permWash = insert(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate) values (?, '1', '洗', 30)"), {perm});
        permDo = insert(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate) values (?, '2', '烫', 70)"), {perm});
        // The role goes in before the operation details because the first of them stores its id.
        role = insert(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values ('R1', '助理', 0)"), {});
        const int kind = insert(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('K1', '染发操作')"), {});
        dyeHelp = insert(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName, decRate, intWorkRole) "
                                        "values (?, '1', '助理操作', 40, ?)"), {kind, role});
        // No work role is given here, so only the helper step of this kind carries one.
        dyeMain = insert(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName, decRate) "
                                        "values (?, '2', '主做', 60)"), {kind});
        // This link is the only way the dye item gets its steps: it has no rows in SvrItemOperate,
        // and the kind hangs on its category.
        insert(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (?, ?)"), {dyeCate, kind});
        // The package holds the item twice, yet it is one inner row. Money 100 at a fund rate of
        // 50 % gives the fundMoney of 50 that the tests expect.
        insert(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, decMoney, decFundRate) "
                              "values (?, 1, ?, 2, 100, 50)"), {package, wash});
        // Saving a package needs this key for its inner item. Once the row is deleted, the save is
        // refused with a message that the server has no such item.
        insert(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, 9001)"), {wash});
        zhang = employee(QStringLiteral("E01"), QStringLiteral("张三"));
        li = employee(QStringLiteral("E02"), QStringLiteral("李四"));
        wang = employee(QStringLiteral("E03"), QStringLiteral("王五"));
    }

    // Adds an item that is on sale and returns its id. dataType is 0 for a service and 1 for a
    // product, and a missing bar code is stored as NULL instead of an empty text.
    int item(int dataType, const QString &code, const QString &name, const QString &shortCode, double price, int cate,
             int unit, const QString &barCode = QString())
    {
        return insert(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, vhrShortCode, decOutPrice, "
                                     "intProItemType, intUnit, vhrBarCode, bitIsStop, intNotSell) values (?,?,?,?,?,?,?,?,0,0)"),
                      {dataType, code, name, shortCode, price, cate, unit, barCode.isNull() ? QVariant() : QVariant(barCode)});
    }
    int employee(const QString &code, const QString &name)
    {
        return insert(QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel) values (?, ?, 0)"), {code, name});
    }

    // The lines over the test database; `calls` records the commission calls.
    std::unique_ptr<SaleEntryLines> makeLines(SaleEntryLines::Options options = {})
    {
        auto lines = std::make_unique<SaleEntryLines>(db(), options);
        // The lines keep a plain pointer to a fixture member, so they must not outlive the test.
        // Two line objects made in one test share the same answers and the same call record.
        lines->answers().commission = &answers;
        // Every makeLines call sets this hook again, so a test that wants its own commission
        // calculation has to assign it afterwards.
        answers.calcEntryGain = [this](int modeId, const SaleLineGains::Line &line,
                                       const std::vector<SaleLineGains::Employee> &employees) {
            gainCalls.push_back({modeId, line, employees});
            std::vector<SaleLineGains::Gain> gains;
            // Gives one result for each employee, in the order received. For a total of 50, a
            // share of 50 % and a commission of 20 % the money is 50 x 0.5 x 0.2 = 5.
            for (const SaleLineGains::Employee &e : employees)
                gains.push_back({line.total * e.operateRate / 100.0 * e.gainRate / 100.0, line.total});
            return gains;
        };
        return lines;
    }

    // Saves the lines the way the cashier does: inside one transaction.
    void save(SaleEntryLines &lines, int billId)
    {
        // If SaveEntries throws, commit is not reached and the transaction ends uncommitted, which
        // is why tests find no bill lines after a refused save.
        DbTransaction t(db());
        lines.SaveEntries(billId);
        t.commit();
    }

    // Holds copies of the arguments, so later edits to the lines do not change what a test
    // inspects.
    struct GainCall
    {
        int modeId;
        SaleLineGains::Line line;
        std::vector<SaleLineGains::Employee> employees;
    };
    std::vector<GainCall> gainCalls;

    // The cashier's answers as a test scripts them: an answer not scripted
    // is "none" (no price, no rule, no categories).
    struct ScriptedAnswers final : ISaleLinePrices, ISaleLineChecks, ISaleLineCommission, ISaleLineContext
    {
        // The reference parameters are left as the caller set them; only the negative result says
        // that there is no price.
        double ItemPrice(int, bool &, double &) override { return -1; }
        // 1.0 is the full price, so an unscripted discount leaves the money unchanged.
        double ItemDiscount(int itemId) override { return itemDiscount ? itemDiscount(itemId) : 1.0; }
        void CheckStock(int, double) override {}
        bool CanItemTimePay(int itemId, double amount) override
        {
            return canItemTimePay && canItemTimePay(itemId, amount);
        }
        bool IsLinePaid(int) override { return false; }
        // The return value tells whether a rule exists. Without a hook the four references stay
        // untouched, and with one the hook is expected to fill them.
        bool ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &gainRate,
                      double &gainValue, double &costRate, double &costValue) override
        {
            if (!itemGain)
                return false;
            itemGain(itemId, operateId, operateId2, employeeId, designated, gainRate, gainValue, costRate, costValue);
            return true;
        }
        bool ItemTurnover(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &turnoverRate,
                          double &turnoverValue) override
        {
            if (!itemTurnover)
                return false;
            itemTurnover(itemId, operateId, operateId2, employeeId, designated, turnoverRate, turnoverValue);
            return true;
        }
        // The result is empty until makeLines has installed its calculation.
        std::vector<SaleLineGains::Gain> CalcEntryGain(int modeId, const SaleLineGains::Line &line,
                                                       const std::vector<SaleLineGains::Employee> &employees) override
        {
            return calcEntryGain ? calcEntryGain(modeId, line, employees) : std::vector<SaleLineGains::Gain>();
        }
        // An unscripted date is a null QDate, not today's date, so no test depends on the clock by
        // accident.
        QDate BusinessDate() override { return businessDate ? businessDate() : QDate(); }
        // nullopt means that there are no categories at all, which differs from a scripted
        // document that happens to be empty.
        std::optional<QDomDocument> ExtraAccountCates() override
        {
            if (!extraAccountCates)
                return std::nullopt;
            return extraAccountCates();
        }
        void Log(const QString &) override {}

        std::function<double(int itemId)> itemDiscount;
        std::function<bool(int itemId, double amount)> canItemTimePay;
        // The arguments are item, operation, second operation, employee and designated, followed
        // by gain rate, gain value, cost rate and cost value to fill in.
        std::function<void(int, int, int, int, bool, double &, double &, double &, double &)> itemGain;
        std::function<void(int, int, int, int, bool, double &, double &)> itemTurnover;
        std::function<std::vector<SaleLineGains::Gain>(int, const SaleLineGains::Line &,
                                                       const std::vector<SaleLineGains::Employee> &)>
            calcEntryGain;
        std::function<QDate()> businessDate;
        std::function<QDomDocument()> extraAccountCates;
    } answers;
    // 0 stands for "not seeded" here and also for an empty slot or an item not found in the
    // results, so it cannot be mistaken for a real id.
    int wash = 0, perm = 0, dye = 0, shampoo = 0, package = 0;
    int permWash = 0, permDo = 0, dyeHelp = 0, dyeMain = 0, role = 0;
    int zhang = 0, li = 0, wang = 0;
};

} // namespace quellix::test
