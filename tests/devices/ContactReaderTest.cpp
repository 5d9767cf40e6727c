// The contact memory-card reader over its simulated library: a card made
// and read back end to end on both card types, the beeps of a wrong card,
// the security code's tries, restoring, and a reader that is not there.
#include "MemoryCardFixture.h"

#include "devices/CardDataRecord.h"
#include "devices/Tdm_ICCardMachine_HCE201.h"

#include "core/tools/Exceptions.h"
#include "platform/SimulatedMwicLibrary.h"

namespace quellix::test {

namespace {

// The module is built on the library and the library on the base fixture's slot. pollOnce looks
// the module up at each call, so it follows a module replaced by SetUp.
class ContactReaderTest : public MemoryCardFixture
{
protected:
    void SetUp() override
    {
        MemoryCardFixture::SetUp();
        library = std::make_unique<SimulatedMwicLibrary>(*slot);
        module = std::make_unique<Tdm_ICCardMachine_HCE201>(*library, scriptedPwdPrompt(), false);
        pollOnce = [this] { module->PollOnce(); };
    }

    void TearDown() override
    {
        // The module goes before the base fixture is taken down, because it reaches the slot
        // through the library.
        module.reset();
        MemoryCardFixture::TearDown();
    }

    // Card type 2 stands for the SLE4442 and 3 for the SLE4428; it is separate from the device
    // type 3 given to Init.
    void open(int cardType = 2, bool pwdProtect = false)
    {
        module->Open(kMemoryCardKey, 1, 9600, 8, 1, cardType);
        device->Init(3, pwdProtect, QString(), module.get());
    }

    std::unique_ptr<SimulatedMwicLibrary> library;
    std::unique_ptr<Tdm_ICCardMachine_HCE201> module;
};

} // namespace

TEST_F(ContactReaderTest, ACardIsMadeAndReadBackOnBothCardTypes)
{
    struct Case { int cardType; MemoryCardSimulator::Kind kind; QByteArray code; };
    // The SLE4428's code is two bytes long, so it receives the first two bytes of the key that the
    // SLE4442 gets whole.
    const Case cases[] = {
        {2, MemoryCardSimulator::SLE4442, kMemoryCardKey},
        {3, MemoryCardSimulator::SLE4428, kMemoryCardKey.left(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cardType);
        // Run by hand so that each card type starts with a fresh slot and a new library; a beep
        // count carried over from the first round would break the check for one beep.
        TearDown();
        SetUp();
        open(c.cardType, true);
        slot->CreateBlankCard(QStringLiteral("c"), c.kind);
        insert(QStringLiteral("c"));
        EXPECT_TRUE(device->CardPresent());
        EXPECT_FALSE(device->CardValid());
        EXPECT_EQ(library->beeps, 1);

        QString sign;
        device->MakeCard(QString(), QStringLiteral("8800123"), sign);
        EXPECT_EQ(slot->Code(QStringLiteral("c")), c.code);
        CardDataRecord record;
        record.CardNO = QStringLiteral("8800123");
        record.CardSign = sign;
        // The record is built again from the number and the returned sign, then compared with the
        // raw memory: 42 bytes from offset 32, that is bytes 32 to 73.
        EXPECT_EQ(slot->Memory(QStringLiteral("c")).mid(32, 42), record.ToBytes(false));

        takeOut();
        EXPECT_FALSE(device->CardPresent());
        insert(QStringLiteral("c"));
        EXPECT_TRUE(device->CardValid());
        EXPECT_EQ(device->CardNO, QStringLiteral("8800123"));
        EXPECT_EQ(device->CardSign, sign);
    }
}

TEST_F(ContactReaderTest, ACardOfTheOtherTypeBeepsTwiceAndIsNotValid)
{
    open(2);
    slot->CreateBlankCard(QStringLiteral("4428"), MemoryCardSimulator::SLE4428);
    insert(QStringLiteral("4428"));
    EXPECT_FALSE(module->CardOK());
    // The second beep tells this card from one of the right type, which gets a single beep even
    // when blank.
    EXPECT_EQ(library->beeps, 2);
    EXPECT_TRUE(device->CardPresent());
    EXPECT_FALSE(device->CardValid());
    // Changing its key does nothing.
    module->ChangeKeyToSystem(QByteArray(3, '\xFF'));
    EXPECT_EQ(slot->Code(QStringLiteral("4428")), QByteArray(2, '\xFF'));
}

TEST_F(ContactReaderTest, WithPasswordProtectionAWrongOrLockedCardIsNotValid)
{
    // A card of ours under another key: every try uses one up.
    makeCardUnderOtherKey(QStringLiteral("c"));

    open(2, true);
    // Each insertion verifies the system key against a card holding another one, so the error
    // counter falls by one per round and has reached 0 when the loop ends.
    for (int tries = MemoryCardSimulator::Tries; tries > 0; --tries) {
        insert(QStringLiteral("c"));
        EXPECT_FALSE(device->CardValid());
        takeOut();
    }
    // Put straight into the slot, without a poll, so the counter is read before the module can act
    // on the card again.
    slot->Insert(QStringLiteral("c"));
    EXPECT_EQ(slot->ErrorCounter(), 0);
    slot->Remove();
    insert(QStringLiteral("c"));
    EXPECT_FALSE(device->CardValid());
    try {
        module->VerifySystemKey();
        ADD_FAILURE() << "a locked card opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("IC卡已被熔断不能继续使用"));
    }
}

TEST_F(ContactReaderTest, RestoringBlanksAMadeCardAndLeavesABlankCardsTriesAlone)
{
    open(2);
    slot->CreateBlankCard(QStringLiteral("c"));
    insert(QStringLiteral("c"));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("1001"), sign);
    device->ResumeBlankCardBySysKey();
    EXPECT_EQ(slot->Memory(QStringLiteral("c")), QByteArray(256, '\xFF'));
    EXPECT_EQ(slot->Code(QStringLiteral("c")), QByteArray(3, '\xFF'));

    // With a key that does not open it, the card stays made.
    device->MakeCard(QString(), QStringLiteral("1002"), sign);
    EXPECT_THROW(device->ResumeBlankCard(QByteArray::fromHex("0A0B0C")), Exception);
    EXPECT_EQ(slot->Code(QStringLiteral("c")), kMemoryCardKey);
    device->ResumeBlankCardBySysKey();
    // Whatever the refused key cost, the restore with the right key brings the counter back to its
    // full value.
    EXPECT_EQ(slot->ErrorCounter(), MemoryCardSimulator::Tries);
    // The card is already blank here. Trying the system key against its blank code would be a
    // mismatch and use up a try.
    device->ResumeBlankCardBySysKey();
    EXPECT_EQ(slot->ErrorCounter(), MemoryCardSimulator::Tries);
}

TEST_F(ContactReaderTest, AReaderThatIsNotConnectedFailsToOpen)
{
    library->Connected = false;
    try {
        module->Open(kMemoryCardKey, 1, 9600, 8, 1, 2);
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("IC卡设备初始化失败"));
    }
    // A failed Open must not leave the module marked as opened.
    EXPECT_FALSE(module->Opened());
}

} // namespace quellix::test
