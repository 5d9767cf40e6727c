/*
 * Drives the member-card number frame with a fake reader and a fake member layer. A card event
 * goes in through CardInserted, the frame asks the two fakes about the card, its password and its
 * number, and the outcome comes back through OnAfterInsertCard into a list. The fakes answer from
 * fields that a test sets before the event. Init has to come first, because it gives the frame its
 * mode and card id, and card events before it are ignored. Messages and outcomes are compared as
 * whole lists, so an extra or missing step fails the test.
 */
#include "devices/ui/Tfram_MemberCardNO.h"

#include "core/gui/MessageService.h"

#include "../testmain/FormDriving.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quellix {
namespace {

// A card in a reader that answers the holder's prompts from a list, and a
// member layer with one card "C001" of password "888".
class CardNOFrame : public ::testing::Test
{
protected:
    // The reader and the member layer answer from the fixture's fields.
    struct Reader : IMemberCardReaderView
    {
        CardNOFrame &t;
        explicit Reader(CardNOFrame &t) : t(t) {}
        bool CardPresent() override { return t.present; }
        bool CardValid() override { return t.valid; }
        QString CardNO() override { return QStringLiteral("C001"); }
        bool ReadPassword(QString &password, int kind) override
        {
            // The kind is noted before the list is looked at, so a cancelled prompt is counted
            // too: entries {1} can give kinds {1, 3}, where the 3 is the prompt that was
            // cancelled.
            t.kinds << kind;
            // A used-up list plays the holder cancelling, which also ends a retry loop. An empty
            // string in the list is different: it is a confirmed but blank entry.
            if (t.entries.isEmpty())
                return false;
            password = t.entries.takeFirst();
            return true;
        }
    };
    struct Members : IMemberCardNOServices
    {
        CardNOFrame &t;
        explicit Members(CardNOFrame &t) : t(t) {}
        bool CardNeedsPassword(const QString &) override { return t.needsPassword; }
        // The id is set before the password is judged, so a wrong password returns false with id 7
        // already filled in and the message left as it was. Only an unknown number sets the
        // message. With check off the password is not looked at.
        bool LoadCardForSaveMoney(const QString &no, const QString &password, bool check, int &id,
                                  QString &message, const QString &) override
        {
            if (no != QLatin1String("C001")) {
                message = QStringLiteral("会员卡不存在");
                return false;
            }
            id = 7;
            return !check || password == QLatin1String("888");
        }
        bool CanUseEnroll() override { return false; }
        // The id is ignored: a number is taken exactly when it equals takenNumber, so a test sets
        // that field to C001 to have the inserted card refused.
        bool CardNOFree(int, const QString &no) override { return no != t.takenNumber; }
    };

    void SetUp() override
    {
        frame = std::make_unique<Tfram_MemberCardNO>(reader, &members);
        frame->OnCheckMemberSameCardNO = [](int, const QString &) { return true; };
        frame->OnShowCheckCardNoInfo = [](bool check, bool) { return check; };
        frame->OnAfterInsertCard = [this](bool ok) { results << ok; };
        // Accepting the id here lets the card event succeed, and keeping it lets a test see that
        // the id the member layer gave out reached the owner.
        frame->OnLoadMemberCard = [this](int id) {
            loadedId = id;
            return true;
        };
    }

    bool present = true;
    bool valid = true;
    bool needsPassword = true;
    QStringList entries;
    QList<int> kinds;
    QList<bool> results;
    int loadedId = 0;
    QString takenNumber;
    // The fakes hold a reference to the fixture, so a field changed in mid-test counts from their
    // next call. The frame is declared after them and is therefore destroyed first, while the
    // objects it was built on still exist.
    Reader reader{*this};
    Members members{*this};
    std::unique_ptr<Tfram_MemberCardNO> frame;
};

TEST_F(CardNOFrame, NewCardPasswordMustBeTypedTwiceAlike)
{
    MessageService::Script script;
    frame->Init(Tfram_MemberCardNO::NewCard, 0);
    // 123 and 124 differ, which gives the one message and starts over. The blank entry then
    // answers a first prompt and is asked again, and 123 twice is accepted, so five entries make
    // five prompts.
    entries = {QStringLiteral("123"), QStringLiteral("124"), QString(), QStringLiteral("123"), QStringLiteral("123")};
    frame->CardInserted();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("两次输入的密码不一致.")});
    // After a mismatch the prompt asks for the first entry again; an empty
    // entry is asked again with the same kind.
    EXPECT_EQ(kinds, (QList<int>{1, 2, 1, 1, 2}));
    EXPECT_EQ(frame->Password(), QStringLiteral("123"));
    EXPECT_EQ(frame->CardNO(), QStringLiteral("C001"));
    EXPECT_EQ(results, QList<bool>{true});
}

TEST_F(CardNOFrame, CardEventOutcomesByMode)
{
    struct Case {
        const char *name;
        int mode;
        int cardId;
        bool valid;
        bool needsPassword;
        QStringList entries;
        QList<int> kinds;
        QList<bool> results;
        QString password;
        QStringList messages;
    };
    // After the name come mode, card id, validity and need of a password, then the scripted
    // entries, and last the expected kinds, outcomes, password and messages. In the wrong-password
    // case 1 is refused at kind 1, 2 at kind 3, and 888 passes at the second kind 3. An empty
    // outcome list means that OnAfterInsertCard was not called at all.
    const Case cases[] = {
        {"existing card's number is locked", 1, 5, true, true, {}, {}, {}, {}, {}},
        {"new card with no password needed", 1, 0, true, false, {}, {}, {true}, {}, {}},
        {"number only", 3, 0, true, true, {}, {}, {true}, {}, {}},
        {"not a card of this shop", 2, 0, false, true, {}, {}, {}, {}, {QStringLiteral("该卡不是本店卡.")}},
        {"wrong passwords until the right one", 2, 0, true, true,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("888")}, {1, 3, 3}, {true}, QStringLiteral("888"), {}},
        {"cancelled prompt", 2, 0, true, true, {QStringLiteral("1")}, {1, 3}, {false}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageService::Script script;
        // Fresh lists, not cleared ones: Qt 6.4 compares an empty list that
        // kept its buffer with one that has none by memcmp from a null pointer.
        kinds = {};
        results = {};
        valid = c.valid;
        needsPassword = c.needsPassword;
        entries = c.entries;
        // One frame serves all the cases, so a password left from an earlier card would show up:
        // the cancelled prompt comes right after the case that ended with 888 and must still leave
        // the password empty.
        frame->Init(c.mode, c.cardId);
        frame->CardInserted();
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(frame->Password(), c.password);
        EXPECT_EQ(script.texts(), c.messages);
    }
    EXPECT_EQ(loadedId, 7);
}

TEST_F(CardNOFrame, NothingHappensBeforeInitAndFullWidthNumbersAreNarrowedInNewCardMode)
{
    int updates = 0;
    frame->OnUpdateData = [&updates](QObject *) { ++updates; };
    // Neither call may have an effect yet, although the reader already reports a valid card and
    // the update handler is wired.
    frame->CardInserted();
    frame->C_CardNOUpdateData();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(updates, 0);

    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // The form becomes the frame's Qt parent while the unique_ptr still owns it, so the frame has
    // two owners until it is detached at the end.
    frame->setParent(&form);
    layout->addWidget(frame.get());
    auto *next = new QLineEdit(&form);
    layout->addWidget(next);
    form.show();
    frame->Init(Tfram_MemberCardNO::NewCard, 0);
    frame->SetFocus();
    // The full-width text goes in directly, and Return then commits it: the number reads AB12, the
    // owner hears of one update, and the focus moves to the next box.
    frame->C_CardNO->insert(QStringLiteral("ＡＢ１２"));
    QTest::keyClick(frame->C_CardNO, Qt::Key_Return);
    EXPECT_EQ(frame->CardNO(), QStringLiteral("AB12"));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(form.focusWidget(), next);
    test::shot(form, "MemberCardNOFrame");
    // Without this the form would delete the frame as its child on leaving the test, and the
    // fixture's unique_ptr would delete it a second time.
    frame->setParent(nullptr);
}

// A frame whose owner wires nothing but the outcome: a new card is checked
// with the member layer and, when its number is free, takes its password; an
// existing card whose password was right counts as loaded.
TEST_F(CardNOFrame, WithoutTheOwnersEventsACardIsCheckedAndLoadedByTheFrame)
{
    struct Case
    {
        const char *name;
        int mode;
        QString taken;
        QStringList entries;
        QList<bool> results;
        QString password;
        QStringList messages;
    };
    const Case cases[] = {
        {"a new card whose number is free", Tfram_MemberCardNO::NewCard, {}, {QStringLiteral("5"), QStringLiteral("5")},
         {true}, QStringLiteral("5"), {}},
        {"a new card whose number is taken", Tfram_MemberCardNO::NewCard, QStringLiteral("C001"), {}, {false}, {},
         {QStringLiteral("卡号已被使用,请输入新卡号!")}},
        {"an existing card for a deposit", Tfram_MemberCardNO::ExistingCard, {}, {QStringLiteral("888")}, {true},
         QStringLiteral("888"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageService::Script script;
        // A new frame for each case has none of the handlers from SetUp, so the frame must turn to
        // the member layer itself.
        Tfram_MemberCardNO bare(reader, &members);
        QList<bool> outcome;
        bare.OnAfterInsertCard = [&outcome](bool ok) { outcome << ok; };
        // For the taken number the entries are empty as well: the refusal is reported with its
        // message and no password is kept.
        takenNumber = c.taken;
        entries = c.entries;
        bare.Init(c.mode, 0);
        bare.CardInserted();
        EXPECT_EQ(outcome, c.results);
        EXPECT_EQ(bare.Password(), c.password);
        EXPECT_EQ(script.texts(), c.messages);
    }
}

// An owner that loads by id alone is still asked, with the card's id.
TEST_F(CardNOFrame, AnOwnerLoadingByIdIsAskedWithTheCardsId)
{
    Tfram_MemberCardNO bare(reader, &members);
    int asked = 0;
    // The owner's answer outweighs the password check: 888 is right and yields id 7, yet the
    // refusal makes the outcome false and leaves the password empty.
    bare.OnLoadMemberCard = [&asked](int id) {
        asked = id;
        return false;
    };
    QList<bool> outcome;
    bare.OnAfterInsertCard = [&outcome](bool ok) { outcome << ok; };
    entries = {QStringLiteral("888")};
    bare.Init(Tfram_MemberCardNO::ExistingCard, 0);
    bare.CardInserted();
    EXPECT_EQ(asked, 7);
    EXPECT_EQ(outcome, QList<bool>{false});
    EXPECT_TRUE(bare.Password().isEmpty());
}

} // namespace
} // namespace quellix
