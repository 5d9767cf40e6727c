/*
 * Checks how the paging bar turns a record count and page size into pages, and which buttons it
 * enables on the current page. The fixture initialises the bar, sets 30 records a page and
 * collects the pages requested through OnPageChange, so a test can tell a real page change from a
 * click that did nothing.
 */
#include "core/widgets/TFram_Pagination.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

class PaginationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.Init();
        bar.SetPageSize(30);
        bar.OnPageChange = [this](int page) { fetched << page; };
    }
    QList<bool> enabled() const
    {
        return {bar.btnFirst->isEnabled(), bar.btnPrior->isEnabled(), bar.btnNext->isEnabled(), bar.btnLast->isEnabled()};
    }
    TFram_Pagination bar;
    QList<int> fetched;
};

TEST_F(PaginationTest, PagesAreTheRecordsRoundedUp)
{
    // Includes both sides of a full page: 60 records fill 2 pages of 30, and the 61st opens a
    // third.
    const std::pair<int, int> cases[] = {{61, 3}, {60, 2}, {1, 1}, {0, 0}, {30, 1}, {31, 2}};
    for (const auto &[records, pages] : cases) {
        bar.SetRecordCount(records);
        EXPECT_EQ(bar.GetPageCount(), pages) << records;
        EXPECT_EQ(bar.cbbPages->count(), pages) << records;
    }
    bar.SetRecordCount(61);
    EXPECT_EQ(bar.InfoText(), QStringLiteral("合计:3页, 61条记录. 每页最大记录数为30条"));
}

TEST_F(PaginationTest, NoRecordsGoToPageOneWithoutAnEntry)
{
    bar.SetRecordCount(0);
    bar.GoToPage(1);
    EXPECT_EQ(bar.cbbPages->currentIndex(), -1);
    EXPECT_EQ(fetched, QList<int>{1});
    // Page 1 differs from a last page of 0, so Next and Last stay enabled, but clicking them must
    // not request another page.
    EXPECT_EQ(enabled(), (QList<bool>{false, false, true, true}));
    bar.btnNext->click();
    bar.btnLast->click();
    EXPECT_EQ(fetched, QList<int>{1});
}

TEST_F(PaginationTest, ButtonsFollowThePage)
{
    bar.SetRecordCount(61);
    bar.GoToPage(2);
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true}));
    bar.btnNext->click();
    // Page 3 is the last of 61 records, so Next is already disabled and this second click has no
    // effect.
    bar.btnNext->click();
    EXPECT_EQ(bar.CurrentPage(), 3);
    EXPECT_EQ(enabled(), (QList<bool>{true, true, false, false}));
    bar.btnFirst->click();
    EXPECT_EQ(bar.CurrentPage(), 1);
    bar.btnPrior->click();
    EXPECT_EQ(bar.CurrentPage(), 1);
    bar.SetRecordCount(10);
    bar.GoToPage(1);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false}));
}

TEST_F(PaginationTest, LastAndListGoWhereAsked)
{
    bar.SetRecordCount(150);
    bar.GoToPage(1);
    bar.btnLast->click();
    EXPECT_EQ(bar.CurrentPage(), 5);
    fetched.clear();
    bar.cbbPages->setCurrentIndex(3);
    bar.NavigateClick(TFram_Pagination::navList);
    // Index 3 is page 4. Selecting the entry and then navigating must add up to a single request.
    EXPECT_EQ(fetched, QList<int>{4});
}

TEST_F(PaginationTest, NothingHappensBeforeInit)
{
    TFram_Pagination fresh;
    int calls = 0;
    fresh.OnPageChange = [&calls](int) { ++calls; };
    fresh.SetPageSize(10);
    fresh.SetRecordCount(100);
    fresh.GoToPage(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fresh.GetPageCount(), 0);
    // Before Init the text shows 15 a page, not the 10 set above, and its wording differs from the
    // initialised one.
    EXPECT_EQ(fresh.InfoText(), QStringLiteral("合计:0页,0条记录.每页最多记录数为15条."));
}

TEST(Pagination, APageSizeOfZeroShowsNoPages)
{
    TFram_Pagination bar;
    bar.Init();
    // The page count must not be calculated by dividing by this zero.
    bar.SetPageSize(0);
    bar.SetRecordCount(25);
    EXPECT_EQ(bar.GetPageCount(), 0);
    EXPECT_EQ(bar.cbbPages->count(), 0);
}

} // namespace
} // namespace quellix::test
