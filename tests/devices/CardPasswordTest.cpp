// The card holder's password typed on the keyboard behind the prompt: what
// the capture keeps, which keys give which character, the facade's
// fingerprint and wrong-password rules, and the prompt window itself.
#include "DeviceFixture.h"

#include "devices/CardPasswordCapture.h"
#include "devices/CardPwdPromptHooks.h"
#include "devices/ui/Tfm_CardPwdInputCancel.h"

#include "core/tools/Exceptions.h"
#include "platform/FingerprintReader.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace quellix::test {

namespace {

// The holder types `keys` while the prompt is up, then the prompt ends
// (cancelled when asked).
void scriptPrompt(CardPasswordCapture &capture, const QString &keys, bool cancel, int *closedByDevice = nullptr,
                  int *askedKind = nullptr)
{
    scriptedPwdPrompt().closeByDevice = [closedByDevice] {
        if (closedByDevice)
            ++*closedByDevice;
    };
    // Runs inside ReadPassword, because CaptureChar ignores characters while no prompt is up. The
    // value returned is the prompt's answer, where true means cancelled.
    scriptedPwdPrompt().ask = [&capture, keys, cancel, askedKind](int kind) {
        if (askedKind)
            *askedKind = kind;
        for (const QChar c : keys)
            capture.CaptureChar(c);
        return cancel;
    };
}

// The scripted prompt is one static object shared by the tests, so TearDown empties both hooks;
// they can refer to this fixture's capture and to locals of the finished test.
class CardPasswordCaptureTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        scriptedPwdPrompt().ask = nullptr;
        scriptedPwdPrompt().closeByDevice = nullptr;
    }
    CardPasswordCapture capture{scriptedPwdPrompt()};
};

} // namespace

TEST_F(CardPasswordCaptureTest, BackspacesAreAppliedAndEnterEndsThePrompt)
{
    struct Case { QString typed; QString password; int enters; };
    // In the first case 1 and 2 are kept, "\b" takes the 2 away, 3 is added and "\r" ends the
    // prompt without joining the text, giving "13". A backspace on an empty password has no
    // effect, so "\b\b1" still gives "1".
    const Case cases[] = {
        {QStringLiteral("12\b3\r"), QStringLiteral("13"), 1},
        {QStringLiteral("\b\b1"), QStringLiteral("1"), 0},
        {QStringLiteral("ab\b\b\b"), QString(), 0},
        {QStringLiteral("\r"), QString(), 1},
    };
    for (const Case &c : cases) {
        int enters = 0;
        scriptPrompt(capture, c.typed, false, &enters);
        // Starts with old text so that the cases expecting an empty password prove it is
        // overwritten, not left alone.
        QString password = QStringLiteral("old");
        EXPECT_TRUE(capture.ReadPassword(password, 1)) << c.typed.toStdString();
        EXPECT_EQ(password, c.password) << c.typed.toStdString();
        EXPECT_EQ(enters, c.enters) << c.typed.toStdString();
        EXPECT_EQ(capture.CaptureMode(), CardPasswordCapture::Off);
    }
}

// The 300 characters repeat the alphabet, so the kept part shows which end was dropped: the last
// 256 start at index 44, an "s" (44 % 26 = 18), whereas the first 256 would start with "a".
TEST_F(CardPasswordCaptureTest, OnlyTheLast256CharactersAreKept)
{
    QString typed;
    for (int i = 0; i < 300; ++i)
        typed.append(QChar('a' + i % 26));
    scriptPrompt(capture, typed, false);
    QString password;
    ASSERT_TRUE(capture.ReadPassword(password, 1));
    EXPECT_EQ(password, typed.right(256));
}

// A prompt answered with true makes ReadPassword return false and leave its argument untouched.
// The kind passed in, 3 here, reaches the prompt unchanged.
TEST_F(CardPasswordCaptureTest, ACancelledPromptLeavesThePasswordAndForgetsWhatWasTyped)
{
    int kind = 0;
    scriptPrompt(capture, QStringLiteral("999"), true, nullptr, &kind);
    QString password = QStringLiteral("kept");
    EXPECT_FALSE(capture.ReadPassword(password, 3));
    EXPECT_EQ(password, QStringLiteral("kept"));
    EXPECT_EQ(kind, 3);
    // Outside a prompt nothing is captured.
    capture.CaptureChar(QChar('7'));
    // If the 999 of the cancelled prompt or the 7 typed after it had survived, this password would
    // come back longer than "1".
    scriptPrompt(capture, QStringLiteral("1"), false);
    ASSERT_TRUE(capture.ReadPassword(password, 1));
    EXPECT_EQ(password, QStringLiteral("1"));
}

TEST(CardPasswordKeys, VirtualKeysGiveTheirCharacters)
{
    struct Case { int vk; bool shift, caps, numLock; QChar expected; };
    // A null QChar marks a key that gives nothing. Letters are upper case when exactly one of
    // Shift and Caps Lock is on, so 0x41 with both gives "a". Shift with the digit row gives
    // nothing, while the punctuation keys do have shifted forms. Keypad digit 0x61 needs Num Lock,
    // but 0x6A and 0x6F work without it. Backspace and Enter come through as control characters,
    // which the capture then acts on.
    const Case cases[] = {
        {0x31, false, false, false, QChar('1')}, {0x31, true, false, false, QChar()},
        {0x41, false, false, false, QChar('a')}, {0x41, true, false, false, QChar('A')},
        {0x41, false, true, false, QChar('A')},  {0x41, true, true, false, QChar('a')},
        {0x61, false, false, true, QChar('1')},  {0x61, false, false, false, QChar()},
        {0x6A, false, false, false, QChar('*')}, {0x6F, true, false, false, QChar('/')},
        {0x6E, false, false, true, QChar()},     {0x6C, false, false, true, QChar()},
        {0xBA, false, false, false, QChar(';')}, {0xBA, true, false, false, QChar(':')},
        {0xC0, true, false, false, QChar('~')},  {0xDC, true, false, false, QChar('|')},
        {0xDE, false, false, false, QChar('\'')}, {0xDE, true, false, false, QChar('"')},
        {0x08, false, false, false, QChar(0x08)}, {0x0D, false, false, false, QChar(0x0D)},
        {0x20, false, false, false, QChar()},    {0x70, false, false, false, QChar()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardPasswordCapture::TranslateKey(c.vk, c.shift, c.caps, c.numLock), c.expected)
            << std::hex << c.vk << " shift " << c.shift << " caps " << c.caps;
}

TEST_F(CardPasswordCaptureTest, KeysGoToThePasswordNotToTheFocusedControlWhileThePromptIsUp)
{
    QLineEdit edit;
    edit.show();
    capture.InstallKeyboardCapture();
    // The keys are sent to the edit from within the prompt. a and b are kept, Shift+1 gives
    // nothing, the keypad 1 is added and removed by Backspace, 7 is added and Return ends the
    // entry: "ab7".
    scriptedPwdPrompt().ask = [&](int) {
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QTest::keyClick(&edit, Qt::Key_Exclam, Qt::ShiftModifier); // Shift+1
        QTest::keyClick(&edit, Qt::Key_1, Qt::KeypadModifier);     // keypad 1, Num Lock on
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_7);
        QTest::keyClick(&edit, Qt::Key_Return);
        return false;
    };
    int enters = 0;
    scriptedPwdPrompt().closeByDevice = [&] { ++enters; };
    QString password;
    ASSERT_TRUE(capture.ReadPassword(password, 1));
    EXPECT_EQ(password, QStringLiteral("ab7"));
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(edit.text().isEmpty());
    // After the prompt the keys reach the control again.
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    EXPECT_EQ(edit.text(), QStringLiteral("xy"));
    capture.RemoveKeyboardCapture();
}

namespace {

// It starts no real verification: BeginVerify notes what it was asked for, and the test plays the
// reader's answer by calling OnVerifyResult itself.
class FakeFingerprint : public FingerprintReader
{
public:
    bool HasDriver() const override { return true; }
    void BeginSearch(int) override {}
    void BeginVerify(int enrollType, int ownerId) override
    {
        verifyType = enrollType;
        verifyOwner = ownerId;
    }
    void Cancel() override {}
    int verifyType = 0, verifyOwner = 0;
};

} // namespace

TEST_F(CardDeviceFixture, AMatchingFingerAnswersThePromptOnlyOnce)
{
    open(4);
    FakeFingerprint finger;
    int previousCalls = 0;
    // This handler must be set aside while the prompt is up and put back afterwards. The match
    // reported inside the prompt does not reach it, so the count stays 0 until the call after the
    // prompt.
    finger.OnVerifyResult = [&](bool) { ++previousCalls; };
    device->Fingerprint = &finger;
    int closed = 0;
    bool pictureShown = false;
    scriptedPwdPrompt().closeByDevice = [&] { ++closed; };
    // The match arrives after one key has been typed. It closes the prompt once through
    // closeByDevice, and the 5 already typed is still handed back beside fingerOK.
    scriptedPwdPrompt().ask = [&](int) {
        pictureShown = CardPwdPromptHooks::FingerPromptShown;
        module->Capture().CaptureChar(QChar('5'));
        finger.OnVerifyResult(true);
        return false;
    };
    QString password;
    bool fingerOK = false;
    EXPECT_TRUE(device->ReadCardPassword(password, fingerOK, true, 1, 42));
    EXPECT_TRUE(fingerOK);
    EXPECT_EQ(password, QStringLiteral("5"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(pictureShown);
    EXPECT_EQ(finger.verifyType, 3);
    EXPECT_EQ(finger.verifyOwner, 42);
    EXPECT_FALSE(device->FingerPromptShown);
    // The service's own handler is back.
    finger.OnVerifyResult(true);
    EXPECT_EQ(previousCalls, 1);

    // The next prompt starts without a finger.
    scriptedPwdPrompt().ask = [&](int) {
        pictureShown = CardPwdPromptHooks::FingerPromptShown;
        module->Capture().CaptureChar(QChar('6'));
        return false;
    };
    // fingerOK is still true from the previous call, so this also checks that it is reset.
    EXPECT_TRUE(device->ReadCardPassword(password, fingerOK, false, 1, 42));
    EXPECT_FALSE(fingerOK);
    EXPECT_FALSE(pictureShown);
    EXPECT_EQ(password, QStringLiteral("6"));
}

TEST_F(CardDeviceFixture, WrongPasswordsOnOneCardAreLimitedAndLogged)
{
    open(4);
    field().CreateBlankCard(QStringLiteral("c"), 1);
    present(QStringLiteral("c"));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("8001"), sign);
    reinsert(QStringLiteral("c"));
    // The card number 8001 contains no 7, so the search through the log below can tell the
    // password from the number.
    scriptedPwdPrompt().ask = [&](int) {
        module->Capture().CaptureChar(QChar('7'));
        return false;
    };
    QString password;
    bool fingerOK = false;
    ASSERT_TRUE(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::FirstEntry, 0));
    // Each AgainAfterWrong reports that the password before it was wrong. MaxWrongPasswords of
    // them are accepted and the next one throws.
    for (int i = 0; i < Tdm_CardDevice::MaxWrongPasswords; ++i)
        ASSERT_TRUE(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::AgainAfterWrong, 0));
    EXPECT_THROW(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::AgainAfterWrong, 0), Exception);
    ASSERT_EQ(log.size(), Tdm_CardDevice::MaxWrongPasswords + 2);
    EXPECT_TRUE(log.first().contains(QStringLiteral("8001")));
    // The password itself is never logged.
    for (const QString &line : std::as_const(log))
        EXPECT_FALSE(line.contains(QLatin1Char('7'))) << line.toStdString();
    // Taking the card out and in again starts over.
    reinsert(QStringLiteral("c"));
    EXPECT_TRUE(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::AgainAfterWrong, 0));
}

TEST_F(CardDeviceFixture, ThePromptWindowTakesTheTypedPasswordAndClosesOnEnter)
{
    // Replaces the readers and the facade that SetUp made over the scripted prompt. It has to come
    // before open(), whose module belongs to the machines that build() destroys.
    build(Tfm_CardPwdInputCancel::Prompt());
    open(6);
    QString shownText;
    bool closeRefused = false;
    // ReadCardPassword blocks until the prompt ends, so the zero timer is queued first and fires
    // inside the window's event loop.
    QTimer::singleShot(0, [&] {
        Tfm_CardPwdInputCancel *prompt = Tfm_CardPwdInputCancel::CardPwdPrompt();
        ASSERT_NE(prompt, nullptr);
        shownText = prompt->Label_Info->text();
        // Its close box does nothing.
        prompt->close();
        closeRefused = prompt->isVisible();
        // Even with the cancel button as their target, the digits land in the password and Return
        // confirms instead of pressing the button.
        QTest::keyClicks(prompt->Btn_Cancel, QStringLiteral("42"));
        QTest::keyClick(prompt->Btn_Cancel, Qt::Key_Return);
    });
    QString password;
    bool fingerOK = false;
    EXPECT_TRUE(device->ReadCardPassword(password, fingerOK, true, 2, 0));
    EXPECT_EQ(password, QStringLiteral("42"));
    EXPECT_EQ(shownText, QStringLiteral("请持卡人在卡机键盘上再次输\n入卡的密码"));
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(Tfm_CardPwdInputCancel::CardPwdPrompt(), nullptr);

    // Cancelled by its button; a kind it does not know shows the first request.
    QTimer::singleShot(0, [&] {
        Tfm_CardPwdInputCancel *prompt = Tfm_CardPwdInputCancel::CardPwdPrompt();
        ASSERT_NE(prompt, nullptr);
        shownText = prompt->Label_Info->text();
        // The call allows a finger, yet with no reader assigned by this test and owner 0 the
        // picture stays hidden.
        EXPECT_FALSE(prompt->Image_Enroll->isVisible());
        prompt->Btn_Cancel->click();
    });
    password = QStringLiteral("kept");
    EXPECT_FALSE(device->ReadCardPassword(password, fingerOK, true, 7, 0));
    EXPECT_EQ(password, QStringLiteral("kept"));
    EXPECT_EQ(shownText, QStringLiteral("请持卡人在卡机键盘上输入卡\n的密码！"));
    // A late device reply after the prompt ended is dropped.
    Tfm_CardPwdInputCancel::CloseByDevice();
}

} // namespace quellix::test
