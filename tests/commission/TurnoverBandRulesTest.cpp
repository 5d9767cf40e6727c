/*
 * Checks commission by turnover band: amount ranges, each with a rate or a fixed amount per job or
 * employee. TurnoverBandRules holds the bands, works out which value an owner shows and stores
 * changes; the tests call it directly before they drive the window built on the same tables. Bands
 * are addressed by their index in sorted order, so adding or deleting one can shift the others.
 * One test also passes the stored values on to TurnoverBandGains, to show that the money
 * calculated follows what the editor saved.
 */
#include "commission/TurnoverBandRules.h"
#include "commission/TurnoverBandGains.h"
#include "commission/ui/Tfm_PersGainTurnoverSetting.h"
#include "core/gui/MessageService.h"
#include "tests/commission/RulesFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {
namespace {

using BandRules = TurnoverBandRules;

class TurnoverBandRulesTest : public CommissionRulesTest
{
protected:
    // The rules are loaded from tables that hold no bands yet, so each test adds its own.
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        m_rules = std::make_unique<BandRules>(db(), *m_dao);
        m_rules->Load();
    }
    // The bands as text, in the order the rules keep them, which is also the order of the indexes
    // passed to Store and Show.
    QStringList bands() const
    {
        QStringList texts;
        for (const auto &b : m_rules->Bands())
            texts << BandRules::BandText(b);
        return texts;
    }
    // Reads the tables afresh, as the window does when it opens.
    BandRules reopened()
    {
        // Shares nothing in memory with m_rules, so a band that was only added, but never stored
        // with a value, is absent here.
        BandRules rules(db(), *m_dao);
        rules.Load();
        return rules;
    }

    std::unique_ptr<BandRules> m_rules;
};

// The limits arrive as typed text and are rounded to whole amounts; only then are order and
// duplicates checked.
TEST_F(TurnoverBandRulesTest, BandsAreRoundedBeforeTheyAreCheckedAndKeptInOrder)
{
    // The cases build on one another: the repeated 0~1000 is refused only because the line before
    // it was accepted. Overlapping bands such as 500~2000 and 1000~3000 are allowed. Text that is
    // no number and a negative limit have different messages.
    const struct
    {
        const char *lower, *upper;
        QString refusal; // empty: accepted
    } cases[] = {
        {"1000", "3000", {}},
        {"0", "1000", {}},
        {"0", "1000", u("已经存在完全相同的提成金额区段")},
        {"500", "2000", {}},
        {"99.6", "1000.4", {}},                                      // the band 100~1000
        {"1000.4", "999.6", u("提成金额上限不能小于或等于提成金额下限")}, // both round to 1000
        {"5000", "5000", u("提成金额上限不能小于或等于提成金额下限")},
        {"-10", "100", u("提成金额数值有误")},
        {"abc", "100", u("提成金额区段数值有误")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lower);
        // Both outcomes are checked: an accepted band must have no refusal listed, and an
        // exception must carry exactly the listed text.
        try {
            m_rules->AddBand(QString::fromLatin1(c.lower), QString::fromLatin1(c.upper));
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
    // Sorted by lower limit, not by the order of entry. The band typed as 99.6 to 1000.4 therefore
    // has index 1, which the Store below uses.
    EXPECT_EQ(bands(), (QStringList{QStringLiteral("0~1000"), QStringLiteral("100~1000"), QStringLiteral("500~2000"),
                                    QStringLiteral("1000~3000")}));
    // Nothing is stored until a value is typed: only that band comes back.
    m_rules->Store(false, m_job, 1, BandRules::WalkInRate, 5, false);
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 1);
    BandRules again = reopened();
    ASSERT_EQ(again.Bands().size(), 1);
    EXPECT_EQ(BandRules::BandText(again.Bands()[0]), QStringLiteral("100~1000"));
}

// Walk-in and designated values are two separate components. Each is inherited or overridden as a
// whole, so a rate and a fixed amount never mix from two owners.
TEST_F(TurnoverBandRulesTest, EmployeesInheritTheirJobsComponentAndClearingTheLastValueDeletesTheRow)
{
    m_rules->AddBand(QStringLiteral("0"), QStringLiteral("1000"));
    // The job gets a walk-in rate of 10 and a designated fixed 50. Ann gets a designated rate of
    // 3, which overrides only the second.
    m_rules->Store(false, m_job, 0, BandRules::WalkInRate, 10, false);
    m_rules->Store(false, m_job, 0, BandRules::DesignatedFixed, 50, false);
    m_rules->Store(true, m_ann, 0, BandRules::DesignatedRate, 3, false);
    const struct
    {
        bool employee;
        int owner;
        BandRules::Value value;
        // Empty when the cell is to show nothing, which is not the same as a value of 0.
        std::optional<double> shown;
        bool inherited;
    } cases[] = {
        {false, m_job, BandRules::WalkInRate, 10, false},
        {false, m_job, BandRules::WalkInFixed, std::nullopt, false},
        {true, m_ann, BandRules::WalkInRate, 10, true},       // from her job
        {true, m_ann, BandRules::DesignatedRate, 3, false},   // her own
        {true, m_ann, BandRules::DesignatedFixed, std::nullopt, false}, // her own rate hides the job's amount
        {true, m_bo, BandRules::DesignatedFixed, 50, true},
        {true, m_cy, BandRules::WalkInRate, std::nullopt, false}, // another job sets nothing
    };
    for (const auto &c : cases) {
        // Joins owner and value into one number, so that a failing case can be told from the
        // others.
        SCOPED_TRACE(c.owner * 10 + c.value);
        const BandRules::Cell cell = m_rules->Show(c.employee, c.owner, 0, c.value);
        EXPECT_EQ(cell.value, c.shown);
        EXPECT_EQ(cell.inherited, c.inherited);
    }
    // A rate typed over a fixed amount replaces it.
    m_rules->Store(false, m_job, 0, BandRules::DesignatedRate, 4, false);
    // The rate of 4 has taken the place of the fixed 50, since a component holds one or the other.
    EXPECT_FALSE(m_rules->Show(false, m_job, 0, BandRules::DesignatedFixed).value);

    // An empty value clears the cell. The row goes only once both components are empty.
    m_rules->Store(false, m_job, 0, BandRules::WalkInRate, std::nullopt, false);
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 1); // the designated value keeps it
    m_rules->Store(false, m_job, 0, BandRules::DesignatedRate, std::nullopt, false);
    // The designated rate was the last value left, so the job's row is gone.
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 0);
    m_rules->Store(true, m_bo, 0, BandRules::WalkInFixed, std::nullopt, false);
    EXPECT_EQ(count("GainTurnoverByArea"), 1); // clearing where nothing is stored writes nothing

    // A negative figure is refused for both units, each with its own wording.
    expectRaises([&] { m_rules->Store(false, m_job, 0, BandRules::WalkInRate, -1, false); }, u("提成率数值应该大于0"));
    expectRaises([&] { m_rules->Store(false, m_job, 0, BandRules::WalkInFixed, -1, false); }, u("提成额数值有误"));
}

// The last argument of Store asks for the sync: with it, a job's new value also clears the same
// component of that job's employees.
TEST_F(TurnoverBandRulesTest, ASyncedJobChangeTakesItsEmployeesBackToInheritingThatComponent)
{
    m_rules->AddBand(QStringLiteral("0"), QStringLiteral("1000"));
    // Ann has only a walk-in rate, Bo has both components, and Cy belongs to the other job.
    m_rules->Store(true, m_ann, 0, BandRules::WalkInRate, 7, false);
    m_rules->Store(true, m_bo, 0, BandRules::WalkInRate, 8, false);
    m_rules->Store(true, m_bo, 0, BandRules::DesignatedRate, 9, false);
    m_rules->Store(true, m_cy, 0, BandRules::WalkInRate, 6, false);
    m_rules->Store(false, m_job, 0, BandRules::WalkInRate, 12, true);
    // Her own 7 is cleared, not overwritten with 12; she shows the job's value as inherited and
    // would follow its next change too.
    EXPECT_EQ(m_rules->Show(true, m_ann, 0, BandRules::WalkInRate).value, 12);
    EXPECT_TRUE(m_rules->Show(true, m_ann, 0, BandRules::WalkInRate).inherited);
    // Only the component that was changed is cleared, so Bo keeps his designated 9.
    EXPECT_EQ(m_rules->Show(true, m_bo, 0, BandRules::DesignatedRate).value, 9);
    EXPECT_EQ(m_rules->Show(true, m_cy, 0, BandRules::WalkInRate).value, 6); // not of the job
    EXPECT_EQ(count("GainTurnoverByArea"), 2); // Ann's emptied row went

    // Deleting the band also removes what is stored under it for jobs and employees alike: the
    // job's 12, Bo's 9 and Cy's 6.
    m_rules->DeleteBand(0);
    EXPECT_TRUE(m_rules->Bands().isEmpty());
    EXPECT_EQ(count("GainTurnoverByArea") + count("GainTurnoverByAreaJob"), 0);
}

TEST_F(TurnoverBandRulesTest, TheCommissionOfATurnoverFollowsTheBandsTypedInTheEditor)
{
    // 0~1000 at 10 %, 1000~3000 at 20 %; Ann's designated customers bring a
    // fixed 50 in the upper band, paid band by band for the part reached.
    m_rules->AddBand(QStringLiteral("0"), QStringLiteral("1000"));
    m_rules->AddBand(QStringLiteral("1000"), QStringLiteral("3000"));
    for (const BandRules::Value v : {BandRules::WalkInRate, BandRules::DesignatedRate}) {
        // Each band gets the same rate for both kinds of customer, so that only Ann's own value
        // makes a difference between them.
        m_rules->Store(false, m_job, 0, v, 10, false);
        m_rules->Store(false, m_job, 1, v, 20, false);
    }
    m_rules->Store(true, m_ann, 1, BandRules::DesignatedFixed, 50, false);
    // Comes after the last Store, so that the sections read for the calculation include all the
    // values above.
    m_dao->LoadTurnoverGainSections();
    // Bo's 1500 lies in the upper band: as a whole it pays 1500 * 20 % = 300, band by band 1000 *
    // 10 % + 500 * 20 % = 200. Ann's designated 1500 pays the fixed 50 as a whole. Band by band
    // she gets 100 from the lower band, inherited from her job, plus 50 * 500 / 2000 = 12.5,
    // together 112.5.
    const struct
    {
        int employee;
        double turnover;
        bool designated;
        bool bandByBand; // 1: every band pays its own part; 0: one band for the whole
        double gain;
    } cases[] = {
        {m_bo, 500, false, false, 50},    {m_bo, 500, false, true, 50},
        {m_bo, 1500, false, false, 300},  {m_bo, 1500, false, true, 200},
        {m_ann, 1500, false, false, 300}, {m_ann, 1500, true, false, 50},
        {m_ann, 1500, true, true, 112.5}, {m_ann, 500, true, true, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.employee).arg(c.turnover).arg(c.designated).arg(c.bandByBand).toStdString());
        EXPECT_NEAR(TurnoverBandGains(*m_dao).CalcBandGain(c.employee, false, 0, 0, 1, c.turnover, c.designated, c.bandByBand), c.gain,
                    1e-9);
    }
}

using BandForm = Tfm_PersGainTurnoverSetting;

// Goes through the window as a user would: add two bands, type values for a job, look at the
// employees, delete a band.
TEST_F(TurnoverBandRulesTest, TheWindowAddsBandsAsColumnsStoresTypedValuesAndShowsInheritedOnesInGrey)
{
    // With designation on, each band takes four columns.
    BandForm form(stores(), true);
    form.Load();
    form.resize(1000, 520);
    form.show();
    // Without bands the grid has only its leading columns, and there is nothing to delete.
    EXPECT_EQ(form.grdValues->columnCount(), BandForm::FirstBandColumn);
    EXPECT_FALSE(form.btnDelete->isEnabled());
    form.edtLower->setText(QStringLiteral("0"));
    form.edtUpper->setText(QStringLiteral("1000"));
    form.Btn_AppendSectionClick();
    form.edtLower->setText(QStringLiteral("1000"));
    form.edtUpper->setText(QStringLiteral("3000"));
    form.Btn_AppendSectionClick();
    // After the upper band is added, the lower limit is back at 0 instead of keeping the 1000
    // typed before.
    EXPECT_EQ(form.edtLower->text(), QStringLiteral("0"));
    ASSERT_EQ(form.grdValues->columnCount(), BandForm::FirstBandColumn + 8);
    // Offset 5 is one band of four columns plus 1: the walk-in fixed amount of the second band.
    EXPECT_EQ(form.grdValues->horizontalHeaderItem(BandForm::FirstBandColumn + 5)->text(),
              u("1000~3000\n非指定客\n固定提成"));
    EXPECT_EQ(form.cmbBands->itemText(1), u("1000～3000"));
    // One row for each active job; the stopped one is left out.
    EXPECT_EQ(form.grdValues->rowCount(), 2);
    EXPECT_TRUE(form.chkSync->isVisible());
    EXPECT_FALSE(form.pnlLegend->isVisible());

    form.grdValues->item(0, BandForm::FirstBandColumn)->setText(QStringLiteral("10"));
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 1);
    {
        MessageService::Script script;
        // The column beside the rate just stored, so the refusal must leave both the cell and the
        // stored 10 as they were.
        form.grdValues->item(0, BandForm::FirstBandColumn + 1)->setText(QStringLiteral("-5"));
        EXPECT_EQ(script.texts(), QStringList{u("提成额数值有误")});
    }
    EXPECT_TRUE(form.grdValues->item(0, BandForm::FirstBandColumn + 1)->text().isEmpty());
    shot(form, "turnover-bands-jobs");

    form.tabPage->setCurrentIndex(1);
    EXPECT_TRUE(form.cmbJobFilter->isEnabled());
    EXPECT_TRUE(form.pnlLegend->isVisible());
    EXPECT_EQ(form.grdValues->rowCount(), 3);
    // The grid owns this item, so the pointer is used only before the filter below fills the rows
    // anew.
    QTableWidgetItem *ann = form.grdValues->item(0, BandForm::FirstBandColumn);
    EXPECT_EQ(ann->text(), QStringLiteral("10"));
    EXPECT_EQ(ann->foreground().color(), QColor(170, 170, 170));
    // Selected by job id, not by position, so the test does not depend on the order of the jobs.
    // Only Cy belongs to this one.
    form.cmbJobFilter->setCurrentIndex(form.cmbJobFilter->findData(m_otherJob));
    EXPECT_EQ(form.grdValues->rowCount(), 1);
    shot(form, "turnover-bands-employees");

    MessageService::Script script;
    script.answer(MessageService::Answer::No);
    // Answered with No, the band and its stored value remain.
    form.Btn_DeleteSectionClick();
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 1);
    script.answer(MessageService::Answer::Yes);
    form.Btn_DeleteSectionClick();
    // The deleted band is the one with the stored rate, so the table is empty afterwards and the
    // four columns left belong to the other band.
    EXPECT_EQ(count("GainTurnoverByAreaJob"), 0);
    EXPECT_EQ(form.grdValues->columnCount(), BandForm::FirstBandColumn + 4);
}

// Without designated customers a band needs only a rate and a fixed amount.
TEST_F(TurnoverBandRulesTest, WithoutDesignationTheWindowShowsTwoColumnsPerBandAndReadOnlyEditsNothing)
{
    // Stored through the rules object before the window loads, so the window has to read band and
    // value from the tables.
    m_rules->AddBand(QStringLiteral("0"), QStringLiteral("1000"));
    m_rules->Store(false, m_job, 0, BandRules::WalkInFixed, 30, false);
    BandForm form(stores(), false);
    form.Load();
    form.SetReadOnly(true);
    ASSERT_EQ(form.grdValues->columnCount(), BandForm::FirstBandColumn + 2);
    EXPECT_EQ(form.grdValues->horizontalHeaderItem(BandForm::FirstBandColumn)->text(), u("0~1000\n提成率 %"));
    EXPECT_EQ(form.grdValues->item(0, BandForm::FirstBandColumn + 1)->text(), QStringLiteral("30"));
    EXPECT_FALSE(form.btnAppend->isEnabled());
    // Calls the entry method itself, not the grid's editor, to show that reading only is enforced
    // there too: the stored 30 stays.
    form.EnterValue(0, BandForm::FirstBandColumn + 1, QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decGainValue from GainTurnoverByAreaJob")).toDouble(), 30);
}

} // namespace
} // namespace quellix::test
