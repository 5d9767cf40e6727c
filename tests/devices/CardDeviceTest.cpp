// Making, reading and restoring member cards on the simulated S50 through
// the facade, on each of the three RF readers.
#include "DeviceFixture.h"

#include "devices/CardDataRecord.h"
#include "core/tools/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

namespace quellix::test {

// The values are the reader types passed to open(): as the branches below show, 5 is the card
// printer and 6 the YP300U. The suffix puts the type into the test name, such as Type5, so a
// failure names its reader.
INSTANTIATE_TEST_SUITE_P(RfReaders, CardDeviceFixture, ::testing::Values(4, 5, 6),
                         [](const auto &info) { return "Type" + std::to_string(info.param); });

TEST_P(CardDeviceFixture, ABlankCardIsPresentButNotValidAndTheOwnerIsCalled)
{
    open(GetParam());
    field().CreateBlankCard(QStringLiteral("blank"), 0x11223344);
    present(QStringLiteral("blank"));
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(device->CardPresent());
    EXPECT_FALSE(device->CardValid());
    // The factory key is not the shop's.
    EXPECT_FALSE(module->CardOK());
    takeOut();
    EXPECT_FALSE(device->CardPresent());
}

TEST_P(CardDeviceFixture, AMadeCardCarriesTheRecordTwiceUnderTheShopsKeyAndReadsBack)
{
    const int type = GetParam();
    open(type);
    field().CreateBlankCard(QStringLiteral("c1"), 0x0A0B0C0D);
    present(QStringLiteral("c1"));
    // MakeCard returns the new card's sign through this argument, and the preset text proves that
    // it was written.
    QString sign = QStringLiteral("unchanged");
    device->MakeCard(QString(), QStringLiteral("80012345"), sign);
    EXPECT_EQ(sign, QStringLiteral("0000000000000001"));
    EXPECT_FALSE(module->Paused());

    CardDataRecord expected;
    expected.CardNO = QStringLiteral("80012345");
    expected.CardSign = sign;
    const QByteArray record = expected.ToBytes(true);
    const QString c1 = QStringLiteral("c1");
    // The three blocks hold 48 bytes and the record only 43, so just the left part is compared
    // with it. The copy, one sector further on, has to match in full, the last 5 bytes included.
    const QByteArray area = block(c1, 4) + block(c1, 5) + block(c1, 6);
    EXPECT_EQ(area.left(43), record);
    EXPECT_EQ(block(c1, 8) + block(c1, 9) + block(c1, 10), area);
    // The YP300U changes only the record's sector and its copy.
    const int changedSectors = type == 6 ? 2 : 15;
    for (int sector = 1; sector <= 15; ++sector)
        EXPECT_EQ(keyA(c1, sector), sector <= changedSectors ? kShopKey : QByteArray(6, '\xFF')) << sector;
    EXPECT_EQ(keyA(c1, 0), QByteArray(6, '\xFF'));

    if (type == 5) {
        // The printer hands the made card out: the field empties.
        EXPECT_EQ(machines->Rcpv11().ejects, 1);
        EXPECT_EQ(field().PresentCard(), QString());
    }
    // The checks so far looked at the card's memory. Putting the card in again makes the device
    // read it afresh under the shop's key, and on the printer this is needed anyway because the
    // card was ejected.
    reinsert(c1);
    EXPECT_TRUE(module->CardOK());
    EXPECT_TRUE(device->CardValid());
    EXPECT_EQ(device->CardNO, QStringLiteral("80012345"));
    EXPECT_EQ(device->CardSign, sign);
    EXPECT_EQ(device->ValidCardNO(), QStringLiteral("80012345"));
}

TEST_P(CardDeviceFixture, ADamagedPrimaryBlockIsReadFromItsCopyAndWritingNeedsOnlyOneCopy)
{
    open(GetParam());
    field().CreateBlankCard(QStringLiteral("c1"), 7);
    present(QStringLiteral("c1"));
    // Block 5 fails before the card is made, so it cannot be written either. MakeCard still
    // succeeds because block 9, its copy, takes the data, and the later read falls back on that
    // copy.
    field().SetBlockFailing(QStringLiteral("c1"), 5, true);
    QString sign;
    device->MakeCard(QString(), QStringLiteral("9"), sign);
    reinsert(QStringLiteral("c1"));
    EXPECT_TRUE(device->CardValid());
    EXPECT_EQ(device->CardNO, QStringLiteral("9"));
    // Both copies of one block lost: the card cannot be read.
    field().SetBlockFailing(QStringLiteral("c1"), 9, true);
    // Bytes 16 to 31 of the record now have no readable block. A direct read raises, whereas the
    // device reports the same loss as a card that is present but not valid, so its callers have to
    // check CardValid.
    EXPECT_THROW(module->ReadData(0, 43), Exception);
    reinsert(QStringLiteral("c1"));
    EXPECT_TRUE(device->CardPresent());
    EXPECT_FALSE(device->CardValid());
}

TEST_P(CardDeviceFixture, RestoringACardClearsItsSectorsAndGivesBackTheFactoryKey)
{
    const int type = GetParam();
    open(type);
    field().CreateBlankCard(QStringLiteral("c1"), 7);
    QByteArray image = field().CardImage(QStringLiteral("c1"));
    // Block 12 is the first one past the record's sector and its copy. Marking it before the card
    // is made shows later which readers clear the whole card.
    image.replace(12 * 16, 16, QByteArray(16, '\xAB')); // sector 3
    field().SetCardImage(QStringLiteral("c1"), image);
    present(QStringLiteral("c1"));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("8001"), sign);
    // Making the card left the printer's field empty, so the card must be presented again before
    // it can be restored.
    field().Present(QStringLiteral("c1"));
    device->ResumeBlankCardBySysKey();
    const QString c1 = QStringLiteral("c1");
    for (int sector = 1; sector <= 15; ++sector)
        EXPECT_EQ(keyA(c1, sector), QByteArray(6, '\xFF')) << sector;
    EXPECT_EQ(block(c1, 4), QByteArray(16, '\0'));
    EXPECT_EQ(block(c1, 8), QByteArray(16, '\0'));
    // Only the YP300U leaves the sectors past the record alone.
    EXPECT_EQ(block(c1, 12), type == 6 ? QByteArray(16, '\xAB') : QByteArray(16, '\0'));
    // One eject comes from making the card and one from restoring it.
    if (type == 5)
        EXPECT_EQ(machines->Rcpv11().ejects, 2);
    // Blank again: it can be made anew.
    field().Present(c1);
    // Making a card starts from the factory key, so this second run would fail if the restore had
    // left the shop's key in place.
    device->MakeCard(QString(), QStringLiteral("8002"), sign);
    EXPECT_EQ(keyA(c1, 1), kShopKey);
}

TEST_P(CardDeviceFixture, AnotherCardWithinOnePollingIntervalRaisesItsOwnEvent)
{
    open(GetParam());
    field().CreateBlankCard(QStringLiteral("a"), 1);
    field().CreateBlankCard(QStringLiteral("b"), 2);
    present(QStringLiteral("a"));
    // Card b replaces a with no poll in between, so no empty field is ever seen. Only the serial
    // numbers, 1 and 2, can tell the two cards apart.
    field().Present(QStringLiteral("b"));
    if (GetParam() == 5) {
        // The printer tells no serial numbers: only presence counts.
        EXPECT_TRUE(poll(false));
        return;
    }
    EXPECT_TRUE(poll());
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(poll(false)); // the same card again: nothing
}

TEST_P(CardDeviceFixture, AChangeWhilePollingIsPausedRaisesNothing)
{
    open(GetParam());
    field().CreateBlankCard(QStringLiteral("a"), 1);
    module->PausePolling();
    field().Present(QStringLiteral("a"));
    EXPECT_TRUE(poll(false));
    // CardPresent answers from the last poll and not from the field, so the card is already there
    // but still unknown. The change is not lost: the first poll after resuming reports it.
    EXPECT_FALSE(device->CardPresent());
    module->ResumePolling();
    EXPECT_TRUE(poll());
    EXPECT_TRUE(device->CardPresent());
}

// This is a plain TEST_F on the parameterized fixture, so GetParam() must not be called and the
// type is given directly.
TEST_F(CardDeviceFixture, TheYP300UWaitsForAStableCardBeforeMakingOne)
{
    open(6);
    QString sign = QStringLiteral("kept");
    try {
        device->MakeCard(QString(), QStringLiteral("1"), sign);
        FAIL() << "made a card with none in the field";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("卡状态不稳定不能进行后续操作"));
    }
    EXPECT_EQ(sign, QStringLiteral("kept"));
    // Polling must not stay paused after the failure, or no later card would raise an event.
    EXPECT_FALSE(module->Paused());
}

TEST_F(CardDeviceFixture, AMadeCardIsNotMadeAgainOnTheYP300U)
{
    open(6);
    field().CreateBlankCard(QStringLiteral("c"), 5);
    field().Present(QStringLiteral("c"));
    QString sign;
    device->MakeCard(QString(), QStringLiteral("1"), sign);
    // The card is still in the field but now on the shop's key, so replacing the factory key is
    // refused. The message says that the key change failed and that the card may not be blank.
    try {
        device->MakeCard(QString(), QStringLiteral("2"), sign);
        FAIL() << "made a card twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("修改卡读写密码失败, 该卡可能不是白卡"));
    }
}

TEST(CardDevice, NoDeviceAnswersFalseAndDoesNothing)
{
    Tdm_CardDevice device{scriptedPwdPrompt()};
    // Type 0 comes with a null module, so each call below has to return before it needs one.
    device.Init(0, true, QString(), nullptr);
    EXPECT_FALSE(device.Initialized);
    EXPECT_FALSE(device.CardPresent());
    EXPECT_FALSE(device.CanMakeICCard());
    QString sign = QStringLiteral("kept"), password = QStringLiteral("p");
    device.MakeCard(QString(), QStringLiteral("1"), sign);
    EXPECT_EQ(sign, QStringLiteral("kept"));
    // It starts as true to prove that ReadCardPassword clears it even when there is no device to
    // ask.
    bool finger = true;
    EXPECT_FALSE(device.ReadCardPassword(password, finger, true, 1, 0));
    EXPECT_FALSE(finger);
}

TEST(CardDevice, EventOwnersGiveTheEventsBackInStackOrder)
{
    Tdm_CardDevice device{scriptedPwdPrompt()};
    QStringList calls;
    {
        // An owner installs its handler and, when destroyed, puts back the one it found. Owners
        // must therefore end in reverse order: the dialog hands back to the cashier, and the
        // cashier leaves the handler empty as before. Ending the cashier first would let the
        // dialog restore a handler whose owner is gone.
        CardEventOwner cashier(device, [&] { calls << QStringLiteral("cashier"); });
        {
            CardEventOwner dialog(device, [&] { calls << QStringLiteral("dialog"); });
            device.OnCardStatusChanged();
        }
        device.OnCardStatusChanged();
    }
    EXPECT_FALSE(device.OnCardStatusChanged);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("dialog"), QStringLiteral("cashier")}));
}

TEST(CardDevice, ThePollingThreadBringsTheCardEventToTheGuiThread)
{
    QTemporaryDir dir;
    CardMachines machines(scriptedPwdPrompt(), dir.path(), true);
    // Declared after machines, so it is destroyed first and never outlives the module it points
    // to.
    Tdm_CardDevice device{scriptedPwdPrompt()};
    machines.MifareOne().Open(kShopKey, 1, 15, 1, 19200, 8, 1);
    device.Init(4, false, QString(), &machines.MifareOne());
    int events = 0;
    CardEventOwner owner(device, [&] {
        // The handler has to run on the GUI thread, which is also why a plain int is enough for
        // the count.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        ++events;
    });
    machines.Field().CreateBlankCard(QStringLiteral("c"), 5);
    machines.Field().Present(QStringLiteral("c"));
    // qWaitFor keeps the event loop running, which the event needs to cross from the polling
    // thread; a blocking sleep would hold it back. The 20 seconds are an upper limit, not a fixed
    // delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events == 1; }, 20000));
    EXPECT_TRUE(device.CardPresent());
    machines.Field().Remove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events == 2; }, 20000));
    EXPECT_FALSE(device.CardPresent());
}

// The printer's reader answers each sector: a key change it refuses is
// told, not reported as done.
TEST(CardPrinterReader, AKeyChangeTheCardRefusesRaises)
{
    QTemporaryDir dir;
    CardMachines machines(scriptedPwdPrompt(), dir.path(), false);
    machines.RCP1009().Open(0, kShopKey, 1, 15, 1, 9600, 8, 1);
    machines.Field().CreateBlankCard(QStringLiteral("c1"), 7);
    machines.Field().Present(QStringLiteral("c1"));
    // The blank card is on the factory key, not the shop's.
    EXPECT_THROW(machines.RCP1009().ChangeKey(kShopKey, QByteArray(6, '\x11')), Exception);
    // The refused attempt must leave the old key in place, otherwise this change from the factory
    // key would fail too.
    machines.RCP1009().ChangeKey(QByteArray(6, '\xFF'), kShopKey);
    // Key A opens the trailer, the fourth block of a sector. For sector 1 that is block 7, at byte
    // 7 * 16 = 112 of the card image.
    EXPECT_EQ(machines.Field().CardImage(QStringLiteral("c1")).mid((1 * 4 + 3) * 16, 6), kShopKey);
}

} // namespace quellix::test
