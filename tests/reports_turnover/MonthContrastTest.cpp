// The month comparisons: each employee's and each item kind's turnover of
// the twelve months of a year, worked out by hand from the fixture's bills.
#include "TurnoverFixture.h"
#include "tests/testmain/FakeRunContext.h"

#include "core/widgets/SheetGrid.h"
#include "reports/turnover/MonthContrastSheet.h"
#include "reports/turnover/ui/Tfm_MonthTurnoverContrastSheet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabBar>

using namespace quellix;
using namespace quellix::test;

namespace {

// Besides the March bills: a bill of 2026-05-10 with 洗剪吹 50 for employee 2.
class MonthContrastTest : public TurnoverTest
{
protected:
    // The base comes first because it provides m_dao, which is dereferenced here. m_services holds
    // plain pointers and owns nothing, so the sheet, the dao and the context must outlive every
    // dialog built from it; the tests keep their dialogs as locals, which are gone before
    // TearDown.
    void SetUp() override
    {
        TurnoverTest::SetUp();
        const int b = bill(QDate(2026, 5, 10), 1, 1);
        share(b, line(b, 1, 1, 50, 50), 2, false, 50, 5);
        m_context.now = QDateTime(kDay, QTime(18, 0));
        m_sheet = std::make_unique<MonthContrastSheet>(db(), *m_dao);
        m_services.monthContrast = m_sheet.get();
        m_services.dao = m_dao.get();
        m_services.context = &m_context;
    }
    void TearDown() override
    {
        // Goes before the base is taken down, as it was built on the base's database and dao.
        m_sheet.reset();
        TurnoverTest::TearDown();
    }
    FakeRunContext m_context;
    std::unique_ptr<MonthContrastSheet> m_sheet;
    TurnoverSheetServices m_services;
};

} // namespace

TEST_F(MonthContrastTest, EachRowHoldsItsMonthsAndTheYearsTotal)
{
    // List gives the rows without figures; Extract then writes the months and the total into those
    // same rows.
    SheetRows employees = m_sheet->List(MonthContrastSheet::Employees);
    ASSERT_EQ(employees.size(), 2);
    // The list holds the indexes of the rows to fill, and the last argument is the item kind, with
    // 0 for all kinds.
    m_sheet->Extract(MonthContrastSheet::Employees, employees, {0, 1}, 2026, 0);
    // Employee 1: March 100 + 20 + 60 (B1, B2) + 150 (B3); employee 2: March 200, May 50.
    EXPECT_EQ(employees.value(0, QStringLiteral("decTM_3")).toDouble(), 330);
    // A month without turnover stays null and is not written as 0.
    EXPECT_TRUE(employees.value(0, QStringLiteral("decTM_4")).isNull());
    EXPECT_EQ(employees.value(0, QStringLiteral("decTMTotal")).toDouble(), 330);
    EXPECT_EQ(employees.value(1, QStringLiteral("decTM_5")).toDouble(), 50);
    EXPECT_EQ(employees.value(1, QStringLiteral("decTMTotal")).toDouble(), 250);
    // One item kind only: 烫染类 (302).
    employees = m_sheet->List(MonthContrastSheet::Employees);
    // Starts from a fresh list, so that no figure of the first run can remain. Of the 330 of
    // employee 1 only the 150 of B3 belongs to this kind, and employee 2 loses the 50 of May.
    m_sheet->Extract(MonthContrastSheet::Employees, employees, {0, 1}, 2026, 302);
    EXPECT_EQ(employees.value(0, QStringLiteral("decTMTotal")).toDouble(), 150);
    EXPECT_EQ(employees.value(1, QStringLiteral("decTMTotal")).toDouble(), 200);

    SheetRows kinds = m_sheet->List(MonthContrastSheet::ItemKinds);
    ASSERT_EQ(kinds.size(), 3);
    m_sheet->Extract(MonthContrastSheet::ItemKinds, kinds, {0, 1, 2}, 2026, 0);
    // 剪发类: March 100 (B1), May 50; 烫染类: March 200 + 150; 洗护类: March 60.
    EXPECT_EQ(kinds.value(0, QStringLiteral("vhrName")).toString(), QStringLiteral("剪发类"));
    EXPECT_EQ(kinds.value(0, QStringLiteral("decTM_3")).toDouble(), 100);
    EXPECT_EQ(kinds.value(0, QStringLiteral("decTMTotal")).toDouble(), 150);
    EXPECT_EQ(kinds.value(1, QStringLiteral("decTM_3")).toDouble(), 350);
    EXPECT_EQ(kinds.value(2, QStringLiteral("decTMTotal")).toDouble(), 60);
}

TEST_F(MonthContrastTest, AFilterOnlyChangesTheRowsShown)
{
    // Gives the job to employee 2 alone, so that filtering by it leaves exactly one row.
    db().exec(QStringLiteral("update Employee set intJobID=9008 where intID=2"));
    Tfm_MonthTurnoverContrastSheet sheet(m_services, MonthContrastSheet::Employees);
    EXPECT_EQ(sheet.YearBox()->currentText(), QStringLiteral("2026"));
    sheet.JobBox()->setCurrentIndex(sheet.JobBox()->findData(9008));
    EXPECT_EQ(sheet.StatusText(), QStringLiteral("员工数：1"));
    sheet.Extract();
    EXPECT_TRUE(sheet.Extracted());
    // 200 of March and 50 of May, the figures of the one row shown.
    EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("decTMTotal")), QStringLiteral("250"));
    // Showing all afterwards shows the others without figures.
    sheet.JobBox()->setCurrentIndex(0);
    EXPECT_TRUE(sheet.Extracted());
    EXPECT_EQ(sheet.Grid()->DataRowCount(), 2);
    // Employee 1 was filtered out when the figures were extracted, so the row comes back empty,
    // while employee 2 keeps the 200 of March. Changing the filter neither extracts again nor
    // clears the figures.
    EXPECT_TRUE(sheet.Grid()->CellText(0, QStringLiteral("decTMTotal")).isEmpty());
    EXPECT_EQ(sheet.Grid()->CellText(1, QStringLiteral("decTM_3")), QStringLiteral("200"));
    // A new item kind empties the figures.
    sheet.ItemKindBox()->setCurrentIndex(1);
    EXPECT_FALSE(sheet.Extracted());
    EXPECT_TRUE(sheet.ExtractButton()->isEnabled());

    Tfm_MonthTurnoverContrastSheet kinds(m_services, MonthContrastSheet::ItemKinds);
    kinds.Extract();
    // This tab leaves one kind, 洗护类, and the footer follows the rows shown: 60, not the total of
    // all kinds.
    kinds.Tabs()->setCurrentIndex(2);
    EXPECT_EQ(kinds.StatusText(), QStringLiteral("项目种类数：1"));
    EXPECT_EQ(kinds.Grid()->FooterText(QStringLiteral("decTMTotal")), QStringLiteral("60"));
    kinds.Tabs()->setCurrentIndex(0);
    if (!qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR").isEmpty()) {
        for (QDialog *d : {static_cast<QDialog *>(&sheet), static_cast<QDialog *>(&kinds)}) {
            d->show();
            // Lets the dialog handle its pending show and layout events before its picture is
            // taken.
            QCoreApplication::processEvents();
        }
        sheet.grab().save(QDir(qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR")).filePath(QStringLiteral("sheet-509.png")));
        kinds.grab().save(QDir(qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR")).filePath(QStringLiteral("sheet-510.png")));
    }
}

// "导出表格" is offered only once the figures are there: not when the sheet
// opens, nor after a change empties them.
TEST_F(MonthContrastTest, TheExportWaitsForTheFigures)
{
    for (MonthContrastSheet::Kind kind : {MonthContrastSheet::Employees, MonthContrastSheet::ItemKinds}) {
        SCOPED_TRACE(int(kind));
        Tfm_MonthTurnoverContrastSheet sheet(m_services, kind);
        EXPECT_TRUE(sheet.ExtractButton()->isEnabled());
        EXPECT_FALSE(sheet.ExportButton()->isEnabled());
        sheet.Extract();
        ASSERT_TRUE(sheet.Extracted());
        // The two buttons take turns: extracting is offered while the figures are missing,
        // exporting while they are there.
        EXPECT_FALSE(sheet.ExtractButton()->isEnabled());
        EXPECT_TRUE(sheet.ExportButton()->isEnabled());
        sheet.YearBox()->addItem(QStringLiteral("2025"));
        // addItem appends, so the last index is the year just added, whatever years the box
        // already lists. The selection therefore really moves, and that is what empties the
        // figures.
        sheet.YearBox()->setCurrentIndex(sheet.YearBox()->count() - 1);
        EXPECT_FALSE(sheet.Extracted());
        EXPECT_TRUE(sheet.ExtractButton()->isEnabled());
        EXPECT_FALSE(sheet.ExportButton()->isEnabled());
    }
}
