/*
 * Checks how a member's card is chosen, by picker window or by card count, and how a fingerprint
 * search dialog ends. The card tests add members and cards to a DepositModule of their own; the
 * search tests feed a scripted reader. A call that opens a modal window returns only once it
 * closes, so a callback is registered first: it copies what the window shows into locals and ends
 * the dialog, and the expectations run after the call.
 */
#include "tests/members/DepositFixture.h"

#include "cards/ui/TfrmMemberCardSel.h"
#include "cards/ui/Tfm_EnrollSearch.h"
#include "members/ui/MemberLogPager.h"
#include "platform/FingerprintEnroll.h"
#include "platform/FingerprintReader.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using test::DepositModule;
using test::u;
using test::waitFor;

namespace {

// Walks the Cards cursor over the rows and leaves it on the last one. The numbers are sorted, so a
// comparison does not depend on the order in which the picker lists them.
QStringList shownCards(TfrmMemberCardSel &picker)
{
    QStringList numbers;
    for (int r = 0; r < picker.Cards.rowCount(); ++r) {
        picker.Cards.moveTo(r);
        numbers << picker.Cards.value(QStringLiteral("CardNO")).toString();
    }
    numbers.sort();
    return numbers;
}

} // namespace

TEST(MemberCardPicker, ViewsShowNormalLostOrAllCards)
{
    DepositModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    m.addCard(QStringLiteral("8001"), member);
    const int lost = m.addCard(QStringLiteral("8002"), member);
    ASSERT_TRUE(m.dm->LossCard(lost));

    TfrmMemberCardSel picker(*m.dm, member);
    picker.show();
    ASSERT_TRUE(waitFor([&] { return picker.pager->PageCount() == 1; }));
    const struct
    {
        int view;
        QStringList cards;
    } cases[] = {
        {TfrmMemberCardSel::Normal, {QStringLiteral("8001")}},
        {TfrmMemberCardSel::Lost, {QStringLiteral("8002")}},
        {TfrmMemberCardSel::All, {QStringLiteral("8001"), QStringLiteral("8002")}},
    };
    for (const auto &c : cases) {
        // The view's enum value doubles as the tab index, so the two orders must stay the same.
        picker.tabView->setCurrentIndex(c.view);
        EXPECT_EQ(shownCards(picker), c.cards) << c.view;
    }
    // The loop ended on the All view, which is why the total counts both cards.
    EXPECT_EQ(picker.pager->SizeLabel()->text(), u("页　每页最多记录数为15条 合计2条记录"));
    // Lost shows 8002 alone, so confirming without picking a row has one possible card to return.
    picker.tabView->setCurrentIndex(TfrmMemberCardSel::Lost);
    picker.Confirm();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.CardID(), lost);
    EXPECT_EQ(picker.CardNO(), QStringLiteral("8002"));
}

// Through the real modal window: a member without cards has nothing to
// choose, and confirming then is a cancel.
TEST(MemberCardPicker, AMemberWithoutCardsChoosesNothing)
{
    DepositModule m;
    const int member = m.addMember(u("李四"), QStringLiteral("13800000002"));
    QString info;
    bool pageButtonsOff = false;
    test::onNextModal<TfrmMemberCardSel>([&](TfrmMemberCardSel *picker) {
        info = picker->lblInfo->text();
        pageButtonsOff = !picker->pager->Button(MemberLogPager::First)->isEnabled()
            && !picker->pager->Button(MemberLogPager::Last)->isEnabled() && picker->pager->PageList()->count() == 0;
        picker->btnOK->click();
    });
    // Neither start value is an expected outcome: finding 0 and an empty number afterwards proves
    // that the call clears both outputs even when it returns false.
    int cardId = -1;
    QString cardNo = QStringLiteral("x");
    EXPECT_FALSE(TfrmMemberCardSel::SelectMemberCard(*m.dm, member, cardId, cardNo));
    EXPECT_EQ(info, u("没有找到会员卡信息"));
    EXPECT_TRUE(pageButtonsOff);
    EXPECT_EQ(cardId, 0);
    EXPECT_EQ(cardNo, QString());
}

TEST(MemberCardPicker, SingleCardNumberByCardCount)
{
    DepositModule m;
    const int none = m.addMember(u("王五"), QStringLiteral("13800000003"));
    const int one = m.addMember(u("赵六"), QStringLiteral("13800000004"));
    const int two = m.addMember(u("钱七"), QStringLiteral("13800000005"));
    m.addCard(QStringLiteral("8101"), one);
    m.addCard(QStringLiteral("8201"), two);
    m.addCard(QStringLiteral("8202"), two);
    const struct
    {
        int member, count;
        const char *number;
    } cases[] = {{0, 0, ""}, {-3, 0, ""}, {none, 0, ""}, {one, 1, "8101"}, {two, 2, ""}};
    // The number is handed out only for a count of exactly one; ids 0 and -3 count as no cards.
    // Order matters: the two-card member runs last, yet the check after the loop still expects
    // 8101, so that case must not replace the working card.
    for (const auto &c : cases) {
        QString number = QStringLiteral("x");
        EXPECT_EQ(TfrmMemberCardSel::GetSingleCardNO(*m.dm, c.member, number), c.count) << c.member;
        EXPECT_EQ(number, QLatin1String(c.number)) << c.member;
    }
    // The single card is the member layer's working card.
    EXPECT_EQ(m.dm->dxMD_MemberCard2.value(QStringLiteral("CardNO")).toString(), QStringLiteral("8101"));
}

namespace {

// A reader whose search results, states and pictures the test sends.
class ScriptedReader : public FingerprintReader, public FingerprintEnroll
{
public:
    bool HasDriver() const override { return true; }
    void BeginSearch(int type) override { searches << type; }
    void BeginVerify(int, int) override {}
    void Cancel() override { ++cancels; }
    void BeginEnroll(int, int) override {}
    void AssignEnroll(int, int, int) override {}
    void DeleteEnroll(int, int) override {}
    void DeleteEnrollQuiet(int, int) override {}
    // True if even one handler is left, so false means that all three are cleared.
    bool handlersSet() const { return OnSearchFound || OnStatus || OnImageReceived; }

    QList<int> searches;
    int cancels = 0;
};

} // namespace

// A finger nobody owns keeps the dialog asking; the owner's finger closes it
// with the owner's id, and the reader is left without the dialog's handlers.
TEST(FingerprintSearch, AMatchClosesWithTheOwnerAfterAMiss)
{
    ScriptedReader reader;
    QString afterMiss, status;
    bool stillOpen = false;
    test::onNextModal<Tfm_EnrollSearch>([&](Tfm_EnrollSearch *dialog) {
        reader.OnStatus(10);
        status = dialog->lblStatus->text();
        reader.OnImageReceived(QImage(20, 20, QImage::Format_RGB32));
        reader.OnSearchFound(0);
        // The prompt may come back with a delay. The wait's result is dropped, since the text
        // copied next is checked after the dialog has closed.
        waitFor([&] { return dialog->lblStatus->text() == u("请按指纹"); });
        afterMiss = dialog->lblStatus->text();
        stillOpen = dialog->isVisible();
        reader.OnStatus(11);
        reader.OnSearchFound(42);
    });
    // The one reader is passed for both interfaces; 3 is the type that must reach BeginSearch, and
    // 42 the id sent by the callback.
    EXPECT_EQ(Tfm_EnrollSearch::SearchByFingerprint(reader, reader, 3), 42);
    EXPECT_EQ(status, u("指纹搜索失败"));
    EXPECT_EQ(afterMiss, u("请按指纹"));
    EXPECT_TRUE(stillOpen);
    // A single entry: the miss did not make the dialog begin a second search.
    EXPECT_EQ(reader.searches, QList<int>{3});
    EXPECT_FALSE(reader.handlersSet());
}

TEST(FingerprintSearch, EscapeBeforeAMatchFindsNobody)
{
    ScriptedReader reader;
    bool handlersWhileOpen = false;
    test::onNextModal<Tfm_EnrollSearch>([&](Tfm_EnrollSearch *dialog) {
        // Taken while the dialog is open, as the check after it closes would also pass had the
        // handlers never been set.
        handlersWhileOpen = reader.handlersSet();
        reader.OnStatus(7);
        test::shot(*dialog, "fingerprint-search");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(Tfm_EnrollSearch::SearchByFingerprint(reader, reader, 3), 0);
    EXPECT_TRUE(handlersWhileOpen);
    EXPECT_FALSE(reader.handlersSet());
    EXPECT_EQ(reader.cancels, 1);
}
