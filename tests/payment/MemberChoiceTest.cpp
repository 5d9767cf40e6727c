// The member choice for credit against the stand-in member service.
#include "AccountFixture.h"
#include "UnreachedPayServices.h"

#include "core/gui/MessageService.h"
#include "payment/ui/Tfm_MemberCreditSelectMember.h"
#include "remote/Tdm_RemoteSvr.h"
#include "tests/testmain/FormDriving.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quellix::test {
namespace {

class MemberChoice : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        lookUp.svr = m_remote->svr.get();
        // Shop 0 asks across the caller's chain, which holds the shops that
        // worked with the server before: the shop's own first call claims 12.
        lookUp.svr->GetMemberTotalRecordsByLookUp(12, QString());
        for (int i = 0; i < 30; ++i) {
            const qint64 id = member(QStringLiteral("M%1").arg(i));
            svrExec(QStringLiteral("UPDATE SvrMembers SET PYCode=? WHERE ID=?"), {i < 2 ? QStringLiteral("zs") : QStringLiteral("ls"), id});
        }
    }
    // The member service of the stand-in server; no fingerprint reader.
    struct LookUp final : IPayMemberLookUp
    {
        Tdm_RemoteSvr *svr = nullptr;
        int MemberTotal(const QString &lookUp) override { return svr->GetMemberTotalRecordsByLookUp(0, lookUp); }
        QString MemberPage(const QString &lookUp, int first, int rows) override
        {
            return svr->GetMemberByLookUp(0, lookUp, first, rows);
        }
        bool CanFindByFingerprint() override { return false; }
        int MemberByFingerprint(QWidget *) override { return 0; }
    } lookUp;
    UnreachedPayServices unreached;
    PayFormServices s{.credit = unreached, .members = lookUp, .trades = unreached, .system = unreached};
};

TEST_F(MemberChoice, PagesOfTwelve)
{
    Tfm_MemberCreditSelectMember dialog(s);
    dialog.Start();
    struct Case
    {
        int page, rows;
        const char *label;
        bool next;
    };
    for (const Case &c : {Case{0, 12, "1 / 3", true}, Case{1, 12, "2 / 3", true}, Case{2, 6, "3 / 3", false}}) {
        dialog.LoadPage(c.page);
        EXPECT_EQ(dialog.Grid()->rowCount(), c.rows) << c.page;
        EXPECT_EQ(dialog.PageLabel()->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(dialog.NextButton()->isEnabled(), c.next);
    }
    // The band over the member's columns reads as a title line above each.
    EXPECT_EQ(dialog.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("会员信息\n姓名"));
    dialog.show();
    shot(dialog, "Tfm_MemberCreditSelectMember");
}

TEST_F(MemberChoice, SearchByPinyinAndNoMatch)
{
    Tfm_MemberCreditSelectMember dialog(s);
    dialog.Start();
    dialog.SearchEdit()->setText(QStringLiteral(" zs "));
    dialog.Search();
    EXPECT_EQ(dialog.Grid()->rowCount(), 2);
    dialog.ChooseMember();
    EXPECT_GT(dialog.Chosen(), 0);

    dialog.SearchEdit()->setText(QStringLiteral("nobody"));
    dialog.Search();
    EXPECT_EQ(dialog.Grid()->rowCount(), 0);
    EXPECT_EQ(dialog.PageLabel()->text(), QStringLiteral("1 / 0"));
    EXPECT_FALSE(dialog.ChooseButton()->isEnabled());
}

// A typed separator stays part of the searched text and adds no condition.
TEST_F(MemberChoice, TypedTextCannotAddACondition)
{
    Tfm_MemberCreditSelectMember dialog(s);
    dialog.Start();
    dialog.SearchEdit()->setText(QStringLiteral("zs;MobilePhone=1"));
    const QString lookUp = dialog.LookUp();
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lookUp, QStringLiteral("PYCode")), QStringLiteral("zs;MobilePhone=1"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(lookUp, QStringLiteral("MobilePhone")), QString());
    dialog.Search();
    EXPECT_EQ(dialog.Grid()->rowCount(), 0);
}

} // namespace
} // namespace quellix::test
