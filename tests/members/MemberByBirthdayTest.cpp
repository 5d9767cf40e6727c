/*
 * Checks which members the birthday window lists for a day, and how the greeting offered for an
 * SMS is edited and remembered. The window hands its text to the sendReminderSMSEdited hook by
 * reference, and what the hook leaves there is stored in params and offered at the next sending.
 */
#include "MemberFormsFixture.h"

#include "members/ui/TfrmMemberByBirthday.h"
#include "tests/testmain/FormDriving.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace quellix {
namespace {

class MemberByBirthday : public test::MemberForms
{
protected:
    void SetUp() override
    {
        MemberForms::SetUp();
        host.sendReminderSMSEdited = [this](const QStringList &numbers, QString &content) {
            // Both lists take the text before it is replaced, so they hold what the window offered
            // and not what the user made of it.
            proposed << content;
            smsSent.append({numbers, content});
            content = edited.isEmpty() ? content : edited;
            return true;
        };
    }
    QHash<QString, QString> &params = host.run.params;
    QStringList proposed;
    QString edited;
};

// The members of one day come from the member service; the birthday text
// is the greeting until the user writes another, which is kept.
TEST_F(MemberByBirthday, OneDaysMembersAndTheKeptText)
{
    // The birth years differ from 2026, so only month and day can match. The first two members
    // share 14 March and the third does not, which gives two rows.
    addMember(QStringLiteral("0001"), QStringLiteral("张丽"), QStringLiteral("13900000001"),
              {{"Birth", QDateTime(QDate(1990, 3, 14), QTime())}, {"IsCNBirth", 0}});
    addMember(QStringLiteral("0002"), QStringLiteral("王芳"), QString(),
              {{"Birth", QDateTime(QDate(1991, 3, 14), QTime())}, {"IsCNBirth", 0}});
    addMember(QStringLiteral("0003"), QStringLiteral("李梅"), QStringLiteral("13900000003"),
              {{"Birth", QDateTime(QDate(1991, 5, 1), QTime())}, {"IsCNBirth", 0}});
    TfrmMemberByBirthday window(s);
    window.SetRange(QDate(2026, 3, 14), QDate(2026, 3, 14));
    window.Load();
    ASSERT_EQ(window.Grid()->rowCount(), 2);
    EXPECT_EQ(window.LeapLabel()->text(), QString());   // 2026 has no leap month
    test::shot(window, "birthday-list");

    window.Button(QStringLiteral("群发生日短信"))->click();
    ASSERT_EQ(smsSent.size(), 1);
    // The second member is listed but has no number, so one number is sent.
    EXPECT_EQ(smsSent[0].first, QStringList{QStringLiteral("13900000001")});
    EXPECT_EQ(proposed[0], QStringLiteral("祝你生日快乐!丽人店"));
    EXPECT_EQ(params.value(TfrmMemberByBirthday::StoredTextName()), QStringLiteral("祝你生日快乐!丽人店"));

    // The spaces around the text are expected to be gone from the stored value.
    edited = QStringLiteral(" 生日快乐，本周护理八折 ");
    window.Members().moveTo(0);
    window.Button(QStringLiteral("发生日短信"))->click();
    EXPECT_EQ(params.value(TfrmMemberByBirthday::StoredTextName()), QStringLiteral("生日快乐，本周护理八折"));
    // With edited empty the hook returns the offer unchanged, so the next click shows what was
    // stored.
    edited.clear();
    window.Button(QStringLiteral("发生日短信"))->click();
    EXPECT_EQ(proposed.last(), QStringLiteral("生日快乐，本周护理八折"));

    // No Load follows: the label depends on the range alone.
    window.SetRange(QDate(2025, 1, 1), QDate(2025, 1, 1));
    EXPECT_EQ(window.LeapLabel()->text(), QStringLiteral("2025年的闰月是6月"));
}

} // namespace
} // namespace quellix
