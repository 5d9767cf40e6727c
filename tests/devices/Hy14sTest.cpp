// The serial IC card machine: its frames as bytes, the replies it decodes,
// and the module with the card device facade against a simulated machine on
// a pseudo-terminal: making, reading and restoring a card, the keypad PIN,
// the display, and the faults of the line.
#include "MemoryCardFixture.h"

#include "devices/CardDataRecord.h"
#include "devices/Hy14sProtocol.h"
#include "devices/Tdm_ICCardMachine_HY14s.h"

#include "core/tools/Exceptions.h"
#include "platform/Hy14sMachineSimulator.h"

#include <thread>

namespace quellix::test {

namespace {

// Taking ints lets character codes and values above 0x7F, such as 0xA1, stand in one list without
// a narrowing error, and keeps zero bytes that a string literal would end at.
QByteArray hy14sBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (const int b : bytes)
        out.append(char(b));
    return out;
}

} // namespace

TEST(Hy14sProtocol, RequestsAreHexCodedBetweenStxAndEtxWithTheirXorCheck)
{
    // The last two hex digits are the XOR of the raw command bytes, not of their hex text: for
    // 'r', 0, 32, 42 that is 72^00^20^2A = 78. A one-byte command is its own check, so 53 is
    // followed by 53. The literals are split after \x02 because the escape would otherwise swallow
    // the hex digits that follow.
    struct Case { QByteArray command; QByteArray frame; };
    const Case cases[] = {
        {QByteArray("S"), QByteArray("\x02" "5353" "\x03")},
        {QByteArray("O"), QByteArray("\x02" "4F4F" "\x03")},
        {hy14sBytes({'r', 0, 32, 42}), QByteArray("\x02" "7200202A" "78" "\x03")},
        {hy14sBytes({'v', 0, 0, 3, 0xA1, 0xB2, 0xC3}), QByteArray("\x02" "76000003A1B2C3" "A5" "\x03")},
        {hy14sBytes({'X', '1', 9}), QByteArray("\x02" "583109" "60" "\x03")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Hy14sProtocol::BuildRequest(c.command), c.frame) << c.command.toHex().constData();
}

TEST(Hy14sProtocol, RepliesAreDecodedAndAWrongCheckIsDataInvalid)
{
    // After the leading 1 come the length, the data and the check, two hex digits per byte. The
    // check covers the length too: 02^00^00 = 02 here, and 04^A2^13^10^91 = 34 in the next reply.
    EXPECT_EQ(Hy14sProtocol::DecodeReply("1020000" "02"), QByteArray(2, '\0'));
    EXPECT_EQ(Hy14sProtocol::DecodeReply("104A2131091" "34"), QByteArray::fromHex("A2131091"));
    // In turn: a check of 03 where 02 is due, a reply that ends before its data does, one without
    // a length, and one whose length is not hex.
    for (const QByteArray bad : {QByteArray("1020000" "03"), QByteArray("10200"), QByteArray("1"), QByteArray("1ZZ00")})
        EXPECT_EQ(errorOf([&] { Hy14sProtocol::DecodeReply(bad); }), QStringLiteral("Data Invalid")) << bad.constData();
    // A length of "00" is 256 bytes; the check starts from the length 0.
    QByteArray data(256, '\0');
    // The XOR of the values 0 to 255 is 0, so this reply ends in "00"; a length taken as 0 bytes
    // would return no data and fail the comparison.
    quint8 check = 0;
    for (int i = 0; i < 256; ++i) {
        data[i] = char(i);
        check ^= quint8(i);
    }
    const QByteArray reply = "100" + data.toHex().toUpper() + QByteArray(1, char(check)).toHex().toUpper();
    EXPECT_EQ(Hy14sProtocol::DecodeReply(reply), data);
}

// Ties three parts together: the simulator acts on the fixture's card slot, the module talks to
// the simulator over its port, and the device uses the module.
class Hy14sMachineTest : public MemoryCardFixture
{
protected:
    void SetUp() override
    {
        MemoryCardFixture::SetUp();
        machine = std::make_unique<Hy14sMachineSimulator>(*slot);
        module = std::make_unique<Tdm_ICCardMachine_HY14s>(scriptedPwdPrompt(), false);
        // The module is built without its polling thread, so a card change is noticed when a test
        // polls. The lambda looks the module up at each call, so it still works after a test
        // replaces the module.
        pollOnce = [this] { module->PollOnce(); };
    }

    void TearDown() override
    {
        // The module goes first, while the machine at the other end of its port still exists.
        module.reset();
        MemoryCardFixture::TearDown();
        machine.reset();
    }

    // The device gets a plain pointer and the fixture keeps ownership, so a test that wants
    // another module must replace it before calling this.
    void open(bool pwdProtect = false, const QByteArray &key = kMemoryCardKey)
    {
        module->OpenPort(key, machine->PortName(), 19200, 8, 1, 2);
        device->Init(1, pwdProtect, QString(), module.get());
    }

    // Waits for the machine to have received `command` (display commands
    // are not answered, so nothing else tells when they arrived).
    bool received(const QByteArray &command)
    {
        // An equal command from earlier in the test also satisfies this, so a test that needs a
        // fresh one calls ClearCommands first.
        return waitFor([&] { return machine->Commands().contains(command); });
    }

    std::unique_ptr<Hy14sMachineSimulator> machine;
    std::unique_ptr<Tdm_ICCardMachine_HY14s> module;
};

TEST_F(Hy14sMachineTest, OpeningResetsTheMachineSetsTheCardTypeAndShowsTheIdleMessage)
{
    open();
    EXPECT_TRUE(module->Opened());
    // The idle message is sent after the reset and the card type, so once it has arrived the list
    // holds both and can be indexed.
    ASSERT_TRUE(received(hy14sBytes({'X', '1', 9})));
    const QList<QByteArray> commands = machine->Commands();
    ASSERT_GE(commands.size(), 3);
    EXPECT_EQ(commands[0], QByteArray("S"));
    EXPECT_EQ(commands[1], hy14sBytes({'P', 1}));
    EXPECT_EQ(machine->BadFrames(), 0);
}

TEST_F(Hy14sMachineTest, AMachineThatRefusesItsResetOrIsSilentFailsToOpen)
{
    machine->SetResetRefused(true);
    EXPECT_EQ(errorOf([&] { module->OpenPort(kMemoryCardKey, machine->PortName(), 19200, 8, 1, 2); }),
              u("IC 卡机复位失败"));
    // Lifts the refusal so that silence is the one fault left for the next attempt.
    machine->SetResetRefused(false);
    machine->SetSilent(true);
    // Nothing answers a silent machine's request, so the attempt ends when this timeout runs out,
    // and the error differs from that of a refused reset.
    module->SetReplyTimeout(300);
    EXPECT_EQ(errorOf([&] { module->OpenPort(kMemoryCardKey, machine->PortName(), 19200, 8, 1, 2); }),
              QStringLiteral("Receive Result Failed"));
    // A port that does not exist gives the same message as a refused reset, not the one for a
    // missing reply.
    Tdm_ICCardMachine_HY14s unplugged(scriptedPwdPrompt(), false);
    EXPECT_EQ(errorOf([&] { unplugged.OpenPort(kMemoryCardKey, m_dir.path() + QStringLiteral("/none"), 19200, 8, 1, 2); }),
              u("IC 卡机复位失败"));
}

TEST_F(Hy14sMachineTest, ACardMadeOnTheMachineCarriesTheRecordUnderTheShopsKeyAndReadsBack)
{
    open();
    slot->CreateBlankCard(QStringLiteral("blank"));
    insert(QStringLiteral("blank"));
    EXPECT_TRUE(device->CardPresent());
    EXPECT_FALSE(device->CardValid());
    ASSERT_TRUE(received(hy14sBytes({'X', '1', 12}))); // a card that is not ours
    EXPECT_TRUE(module->PollingEnabled());

    QString sign;
    device->MakeCard(QString(), QStringLiteral("VIP0099"), sign);
    EXPECT_EQ(sign, QStringLiteral("ABCDEF0000000001"));
    // Making replaces the code of a blank card, FF FF FF, with the key given to OpenPort.
    EXPECT_EQ(slot->Code(QStringLiteral("blank")), kMemoryCardKey);
    const QByteArray memory = slot->Memory(QStringLiteral("blank"));
    CardDataRecord record;
    record.CardNO = QStringLiteral("VIP0099");
    record.CardSign = sign;
    // The record takes 42 bytes from offset 32, that is 32 to 73; the 182 bytes from 74 on must
    // stay FF.
    EXPECT_EQ(memory.mid(32, 42), record.ToBytes(false));
    EXPECT_EQ(memory.mid(74), QByteArray(256 - 74, '\xFF'));
    EXPECT_TRUE(module->PollingEnabled());

    // Taking the card out and putting it back makes the device read it afresh, so the number and
    // sign below come from the card and not from what MakeCard left behind.
    takeOut();
    EXPECT_FALSE(device->CardPresent());
    insert(QStringLiteral("blank"));
    EXPECT_TRUE(device->CardValid());
    EXPECT_EQ(device->CardNO, QStringLiteral("VIP0099"));
    EXPECT_EQ(device->CardSign, sign);
    ASSERT_TRUE(received(hy14sBytes({'R', 4})));

    // Making it again is refused before anything is written.
    EXPECT_EQ(errorOf([&] { device->MakeCard(QString(), QStringLiteral("X"), sign); }), u("该卡不是白卡，可能已被制作过了"));

    // Taking a good card out says so.
    machine->ClearCommands();
    takeOut();
    ASSERT_TRUE(received(hy14sBytes({'X', '1', 9})));
    // Checked without waiting, so this command has to go out before the idle message.
    EXPECT_TRUE(machine->Commands().contains(hy14sBytes({'Z', 0x08})));
}

TEST_F(Hy14sMachineTest, WithPasswordProtectionOnlyACardUnderTheSystemKeyIsValid)
{
    // Made under a key other than the one open() passes, so the card is seen in the slot but does
    // not count as valid.
    makeCardUnderOtherKey(QStringLiteral("other"));

    open(true);
    insert(QStringLiteral("other"));
    EXPECT_TRUE(device->CardPresent());
    EXPECT_FALSE(device->CardValid());
}

// CardIn and CardOK are separate answers: a card of the wrong type sets the first and not the
// second. The machine is then sent 'R' with 5, where a good card gets 4, and reading fails with
// the message for no card or a card the wrong way round.
TEST_F(Hy14sMachineTest, ACardOfAnotherTypeIsInButNotUsable)
{
    open();
    slot->CreateBlankCard(QStringLiteral("4428"), MemoryCardSimulator::SLE4428);
    insert(QStringLiteral("4428"));
    EXPECT_TRUE(module->CardIn());
    EXPECT_FALSE(module->CardOK());
    EXPECT_FALSE(device->CardValid());
    ASSERT_TRUE(received(hy14sBytes({'R', 5})));
    EXPECT_EQ(errorOf([&] { module->ReadData(32, 42); }), u("未插卡或卡插错方向"));
}

TEST_F(Hy14sMachineTest, RestoringAMadeCardBlanksItAndABlankCardIsLeftAlone)
{
    open();
    slot->CreateBlankCard(QStringLiteral("c"));
    insert(QStringLiteral("c"));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("1001"), sign);

    device->ResumeBlankCardBySysKey();
    // Blank means both parts: 256 bytes of FF and the code back at FF FF FF.
    EXPECT_EQ(slot->Memory(QStringLiteral("c")), QByteArray(256, '\xFF'));
    EXPECT_EQ(slot->Code(QStringLiteral("c")), QByteArray(3, '\xFF'));

    // Drops what making and the first restore sent, so the loop judges the second restore alone.
    machine->ClearCommands();
    device->ResumeBlankCardBySysKey();
    for (const QByteArray &command : machine->Commands())
        EXPECT_NE(command.at(0), 'v') << "a blank card is not opened";
}

TEST_F(Hy14sMachineTest, AReplyWithAWrongCheckIsDataInvalid)
{
    open();
    slot->CreateBlankCard(QStringLiteral("c"));
    insert(QStringLiteral("c"));
    // Set after the card has been recognised, so the read is what meets the bad check and not the
    // insertion.
    machine->SetCorruptReplies(true);
    EXPECT_EQ(errorOf([&] { module->ReadData(32, 42); }), QStringLiteral("Data Invalid"));
}

TEST_F(Hy14sMachineTest, ASecondStxEndsTheWaitingRequestWithoutData)
{
    open();
    // Keeps the simulator from answering by itself, so the raw bytes below are the reply the
    // request gets.
    machine->SetSilent(true);
    // SendCommand blocks this thread, so the reply must come from another. It waits for the
    // command to arrive first, as bytes sent earlier would not answer this request. The jthread
    // joins at the end of the test body, before TearDown destroys the machine.
    std::jthread faulty([this] {
        if (waitFor([&] { return machine->Commands().contains(hy14sBytes({'Y', 1})); }))
            machine->SendRaw(QByteArray("\x02" "1" "\x02" "0" "\x03"));
    });
    EXPECT_EQ(module->SendCommand(hy14sBytes({'Y', 1})), QByteArray());
}

TEST_F(Hy14sMachineTest, ThePinTypedOnTheKeypadAnswersThePasswordPrompt)
{
    open();
    slot->CreateBlankCard(QStringLiteral("c"));
    insert(QStringLiteral("c"));
    // Waits for the last display command of the insertion; arriving after ClearCommands it would
    // turn up in the exact list compared below.
    ASSERT_TRUE(received(hy14sBytes({'X', '1', 12})));
    bool closed = false;
    scriptedPwdPrompt().closeByDevice = [&] { closed = true; };
    int askedKind = 0;
    // Stands in for the open prompt and types while it is up. Returning false means the operator
    // did not cancel.
    scriptedPwdPrompt().ask = [&](int kind) {
        askedKind = kind;
        EXPECT_TRUE(waitFor([&] { return machine->PinRequested(); }));
        // Two digits, a backspace, a third digit; a backspace before any
        // digit is ignored.
        EXPECT_TRUE(machine->TypePin(QByteArray("\x08" "12" "\x08" "3")));
        EXPECT_TRUE(waitFor([&] { return closed; }));
        return false;
    };
    machine->ClearCommands();
    QString password;
    // Starts as true so that the false expected below proves the call wrote it.
    bool fingerOK = true;
    EXPECT_TRUE(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::AgainAfterWrong, 0));
    EXPECT_EQ(password, QStringLiteral("13"));
    EXPECT_FALSE(fingerOK);
    EXPECT_EQ(askedKind, 1); // the machine's own voice tells the kind
    // This closing display command is the last one and is not answered, so the list is complete
    // once it has arrived.
    ASSERT_TRUE(received(hy14sBytes({'X', '1', 0})));
    const QList<QByteArray> commands = machine->Commands();
    const QList<QByteArray> expected = {hy14sBytes({'Y', 3}), hy14sBytes({'X', '1', 2}), hy14sBytes({'Z', 0x04}),
                                        hy14sBytes({'Y', 5}), QByteArray("X"), hy14sBytes({'X', '1', 0})};
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(module->PollingEnabled());
}

TEST_F(Hy14sMachineTest, ACancelledPinPromptIsFalseEvenWhenThePinComesLater)
{
    open();
    // Returning true is the operator's cancel.
    scriptedPwdPrompt().ask = [&](int) { return true; };
    QString password = QStringLiteral("kept");
    bool fingerOK = false;
    EXPECT_FALSE(device->ReadCardPassword(password, fingerOK, false, Tdm_CardDevice::FirstEntry, 0));
    EXPECT_EQ(password, QStringLiteral("kept"));
    EXPECT_TRUE(waitFor([&] { return machine->PinRequested(); }));
    int closed = 0;
    scriptedPwdPrompt().closeByDevice = [&] { ++closed; };
    // Counted before typing, since the test needs to see the number grow, whatever it was.
    const int dropped = module->DroppedReplies();
    ASSERT_TRUE(machine->TypePin(QByteArray("99")));
    // The late PIN is dropped: it reaches neither the password nor the
    // prompt (a PIN taken by a handler would not count as dropped).
    ASSERT_TRUE(waitFor([&] { return module->DroppedReplies() > dropped; }));
    // Runs whatever is still queued for this thread, so a handler that did take the PIN would show
    // in the checks below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(password, QStringLiteral("kept"));
    EXPECT_EQ(closed, 0);

    // A prompt kind the machine has no voice for asks nothing.
    int asked = 0;
    // Counts the call and returns false, so the false result below cannot come from a cancel.
    scriptedPwdPrompt().ask = [&](int) { return ++asked, false; };
    EXPECT_FALSE(device->ReadCardPassword(password, fingerOK, false, 4, 0));
    EXPECT_EQ(asked, 0);
}

} // namespace quellix::test

namespace quellix::test {

TEST_F(Hy14sMachineTest, WithItsPollingThreadTheMachineBringsCardsToTheGuiThreadAndMakesThem)
{
    // Replaced before open(), which hands the module's pointer to the device.
    module = std::make_unique<Tdm_ICCardMachine_HY14s>(scriptedPwdPrompt(), true);
    open();
    slot->CreateBlankCard(QStringLiteral("c"));
    // Goes to the slot directly, with no poll from the test: the module's own thread has to notice
    // the card, hence the waits.
    slot->Insert(QStringLiteral("c"));
    ASSERT_TRUE(waitFor([&] { return device->CardPresent(); }));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("2001"), sign);
    EXPECT_TRUE(module->PollingEnabled());
    slot->Remove();
    // The removal must be seen before the card goes back in, or the thread could miss the short
    // gap and report no change.
    ASSERT_TRUE(waitFor([&] { return !device->CardPresent(); }));
    slot->Insert(QStringLiteral("c"));
    ASSERT_TRUE(waitFor([&] { return device->CardValid(); }));
    EXPECT_EQ(device->CardNO, QStringLiteral("2001"));
    // Polling and MakeCard share one line from two threads; frames mixed into each other would be
    // counted here.
    EXPECT_EQ(machine->BadFrames(), 0);
}

} // namespace quellix::test
