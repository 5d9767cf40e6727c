// The magnetic-stripe reader typing into the program: a whole swipe is
// taken out of the key stream and becomes the card number; what only began
// like a swipe reaches the focused box as typed text.
#include "MemoryCardFixture.h"

#include "devices/Tdm_MagCardKeyboard.h"
#include "tests/testmain/TestText.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace quellix::test {

namespace {

class MagCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(&edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit.setFocus();
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusObject() == &edit; }));
        owner = std::make_unique<CardEventOwner>(device, [this] { ++events; });
    }

    void open(bool enterAfterMag)
    {
        reader.Open(enterAfterMag);
        device.Init(2, true, QString(), &reader);
    }

    QWidget window;
    QLineEdit edit{&window};
    Tdm_MagCardKeyboard reader{scriptedPwdPrompt()};
    Tdm_CardDevice device{scriptedPwdPrompt()};
    std::unique_ptr<CardEventOwner> owner;
    int events = 0;
};

} // namespace

TEST_F(MagCardTest, ASwipeWithoutEnterBecomesTheCardNumberAndNoKeyReachesTheBox)
{
    open(false);
    edit.setText(QStringLiteral("ab"));
    QTest::keyClicks(&edit, QStringLiteral(";12345=678?"));
    EXPECT_TRUE(waitFor([&] { return events == 1; }));
    EXPECT_EQ(reader.CardNumber(), QStringLiteral("12345=678"));
    EXPECT_TRUE(device.CardPresent());
    EXPECT_TRUE(device.CardValid());
    EXPECT_EQ(device.CardNO, QStringLiteral("12345=678"));
    EXPECT_TRUE(device.CardSign.isEmpty());
    EXPECT_FALSE(device.CardPwdProtect) << "a swiped card proves nothing";
    // Past the swipe's time-out, which would give the keys back as typing.
    ASSERT_TRUE(test::passTimersArmedSoFar(Tdm_MagCardKeyboard::SwipeTimeoutMs));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
    // Typing goes on as usual afterwards.
    QTest::keyClicks(&edit, QStringLiteral("cd"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcd"));
}

TEST_F(MagCardTest, WithEnterAfterTheCardTheSwipeEndsOnEnter)
{
    open(true);
    QTest::keyClicks(&edit, QStringLiteral(";12;345?"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return events == 1; }));
    // A second start sentinel inside a swipe is part of the number.
    EXPECT_EQ(device.CardNO, QStringLiteral("12;345"));
    ASSERT_TRUE(test::passTimersArmedSoFar(Tdm_MagCardKeyboard::SwipeTimeoutMs));
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST_F(MagCardTest, ASwipeThatDoesNotEndInTimeIsGivenBackAsTyping)
{
    open(true);
    edit.setText(QStringLiteral("x"));
    QTest::keyClicks(&edit, QStringLiteral(";12345?"));
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    EXPECT_TRUE(waitFor([&] { return edit.text() == QStringLiteral("x;12345?"); }));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(reader.CardNumber().isEmpty());
    // And the reader is ready for the next swipe.
    QTest::keyClicks(&edit, QStringLiteral(";77?"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return events == 1; }));
    EXPECT_EQ(device.CardNO, QStringLiteral("77"));
}

} // namespace quellix::test
