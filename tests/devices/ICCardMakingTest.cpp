// IC card making: the rising serial part, the checks before a card is
// touched, the register holding every made card before it is written, and
// the dialog making a card the moment a blank card goes in.
#include "MemoryCardFixture.h"

#include "devices/ICCardMaking.h"
#include "devices/Tdm_ICCardMachine_HCE201.h"
#include "devices/ui/Tfm_ICCardFormat.h"
#include "devices/ui/Tfm_ICCardMakeResult.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "platform/SimulatedMwicLibrary.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace quellix::test {

namespace {

// The register as a list of rows, noting whether the card in the slot was
// still blank when each row arrived.
struct RegisterRows : MadeCardRegister
{
    struct Row { QString no, sign; bool again; bool cardWasBlank; };
    QList<Row> rows;
    MemoryCardSimulator *slot = nullptr;

    MadeCardRegister &madeCards() { return *this; }
    bool IsCardNoMade(const QString &no) override
    {
        // Matches by number, so one row is enough however often that number was made.
        return std::any_of(rows.begin(), rows.end(), [&](const Row &row) { return row.no == no; });
    }
    void AddMadeCard(const QString &no, const QString &sign, bool again) override
    {
        QByteArray memory;
        // Reads from offset 32 to the end of the card, 32 + 224 = 256. Since the comparison
        // includes the length, a short read counts as not blank. The slot pointer must be set
        // before the first card is made.
        slot->Read(32, 224, memory);
        rows.append({no, sign, again, memory == QByteArray(224, '\xFF')});
    }
    void DeleteMadeCard(const QString &sign) override
    {
        // Goes by sign and not by number, because a number made again has several rows and one
        // restored card must not take the others with it.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row &row) { return row.sign == sign; }),
                   rows.end());
    }
};

class ICCardMakingTest : public MemoryCardFixture
{
protected:
    // Each step needs the one before: the library works on the fixture's slot, the module on the
    // library, and the device on the opened module. The register gets the slot so it can look at
    // the card when a row arrives.
    void SetUp() override
    {
        MemoryCardFixture::SetUp();
        library = std::make_unique<SimulatedMwicLibrary>(*slot);
        module = std::make_unique<Tdm_ICCardMachine_HCE201>(*library, scriptedPwdPrompt(), false);
        module->Open(kMemoryCardKey, 1, 9600, 8, 1, 2);
        device->Init(3, false, QString(), module.get());
        made.slot = slot.get();
        pollOnce = [this] { module->PollOnce(); };
    }

    void TearDown() override
    {
        // Destroyed ahead of the library it refers to, which lives until the fixture object itself
        // goes.
        module.reset();
        MemoryCardFixture::TearDown();
    }

    void insertBlank(const QString &name)
    {
        slot->CreateBlankCard(name);
        slot->Insert(name);
        // A failed ASSERT in a helper leaves the helper and not the test, so the test body still
        // runs on.
        ASSERT_TRUE(poll());
    }

    std::unique_ptr<SimulatedMwicLibrary> library;
    std::unique_ptr<Tdm_ICCardMachine_HCE201> module;
    RegisterRows made;
};

} // namespace

TEST(ICCardMakingSerial, TheSerialPartRisesAtItsWidthAndNeverWrapsToZero)
{
    // Leading zeros are kept by padding to the old width: 0099 gives 100, padded to 0100. When the
    // digits run out the text grows, 9999 to 10000. Text that is not purely digits, including a
    // sign or a leading space, comes back unchanged, as does an empty one.
    struct Case { const char *serial; const char *next; };
    const Case cases[] = {
        {"0099", "0100"}, {"0999", "1000"}, {"9999", "10000"}, {"7", "8"}, {"9", "10"},
        {"0000000000000009", "0000000000000010"}, {"", ""}, {"12A", "12A"}, {"+5", "+5"}, {" 5", " 5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ICCardMaking::NextSerial(QString::fromLatin1(c.serial)), QString::fromLatin1(c.next)) << c.serial;
}

TEST_F(ICCardMakingTest, TheCardIsInTheRegisterBeforeItIsWrittenAndReadsBack)
{
    insertBlank(QStringLiteral("c"));
    // The empty key means there is no old key to try when restoring; false forbids making a number
    // twice, so the empty confirmation passed to MakeCard is not needed.
    ICCardMaking making(*device, made.madeCards(), {}, false);
    EXPECT_TRUE(making.MakeCard(QStringLiteral("VIP0099"), {}));
    ASSERT_EQ(made.rows.size(), 1);
    EXPECT_EQ(made.rows[0].no, QStringLiteral("VIP0099"));
    // Recorded at the moment the row was added, so this is what proves the order: register first,
    // card second.
    EXPECT_TRUE(made.rows[0].cardWasBlank);
    EXPECT_FALSE(made.rows[0].again);

    slot->Remove();
    ASSERT_TRUE(poll());
    slot->Insert(QStringLiteral("c"));
    ASSERT_TRUE(poll());
    EXPECT_EQ(device->ValidCardNO(), QStringLiteral("VIP0099"));
    // The sign on the card must equal the one in the register, since restoring finds the row by
    // it.
    EXPECT_EQ(device->CardSign, made.rows[0].sign);

    // A made card is refused; restoring it takes its row back.
    EXPECT_EQ(errorOf([&] { making.MakeCard(QStringLiteral("VIP0100"), {}); }),
              u("该卡已被制作过，如要重新制作需首先恢复为白卡"));
    making.ResumeBlankCard();
    EXPECT_TRUE(made.rows.isEmpty());
    EXPECT_EQ(slot->Memory(QStringLiteral("c")), QByteArray(256, '\xFF'));
}

TEST_F(ICCardMakingTest, ACardThatCannotBeWrittenLeavesNoRow)
{
    // Not blank: one byte of the card is already used.
    slot->CreateBlankCard(QStringLiteral("used"));
    QByteArray memory(256, '\xFF');
    // Offset 200 lies far beyond the record, which ends at 73, so a single used byte anywhere in
    // that area is enough to refuse the card.
    memory[200] = 0x00;
    slot->SetMemory(QStringLiteral("used"), memory);
    slot->Insert(QStringLiteral("used"));
    ASSERT_TRUE(poll());
    ICCardMaking making(*device, made.madeCards(), {}, false);
    EXPECT_EQ(errorOf([&] { making.MakeCard(QStringLiteral("1001"), {}); }), u("该卡不是白卡，可能已被制作过了"));
    EXPECT_TRUE(made.rows.isEmpty());
    EXPECT_EQ(slot->Memory(QStringLiteral("used")), memory);
}

TEST_F(ICCardMakingTest, TheNumberIsCheckedBeforeTheCardIsTouched)
{
    insertBlank(QStringLiteral("c"));
    // Puts 1001 into the register without a card, for the duplicate case and the two confirmations
    // below.
    made.rows.append({QStringLiteral("1001"), QStringLiteral("S"), false, true});
    struct Case { QString number; bool multi; const char *error; };
    const Case cases[] = {
        {QString(), false, "尚未设置卡号"},
        {QStringLiteral("12345678901234567"), false, "卡号不能长于16的字符"},
        {QStringLiteral("1001"), false, "该卡号已被制作过了"},
    };
    for (const Case &c : cases) {
        ICCardMaking making(*device, made.madeCards(), {}, c.multi);
        EXPECT_EQ(errorOf([&] { making.MakeCard(c.number, {}); }), u(c.error)) << c.number.toStdString();
    }
    EXPECT_EQ(made.rows.size(), 1);
    // The code still being FF FF FF shows that none of the refused numbers reached the card.
    EXPECT_EQ(slot->Code(QStringLiteral("c")), QByteArray(3, '\xFF'));

    // Allowed to make a number again: No leaves all as it was, Yes adds a row.
    ICCardMaking multi(*device, made.madeCards(), {}, true);
    // Answering No is a plain false and not an exception, unlike the refusals above.
    EXPECT_FALSE(multi.MakeCard(QStringLiteral("1001"), [] { return false; }));
    EXPECT_EQ(made.rows.size(), 1);
    EXPECT_TRUE(multi.MakeCard(QStringLiteral("1001"), [] { return true; }));
    ASSERT_EQ(made.rows.size(), 2);
    EXPECT_TRUE(made.rows[1].again);
}

TEST_F(ICCardMakingTest, RestoringWithAnOldKeyThatFailsFallsBackToTheSystemKey)
{
    insertBlank(QStringLiteral("c"));
    // The card is made under the module's key, so this old key does not open it and the restore
    // has to go on to the system key. The code back at FF FF FF shows that it did.
    ICCardMaking making(*device, made.madeCards(), QByteArray::fromHex("0A0B0C"), false);
    making.MakeCard(QStringLiteral("1001"), {});
    making.ResumeBlankCard();
    EXPECT_EQ(slot->Code(QStringLiteral("c")), QByteArray(3, '\xFF'));
}

TEST_F(ICCardMakingTest, TheDialogMakesABlankCardOnInsertionAndWaitsForItToComeOut)
{
    // Collects the texts of messages so the test can compare them.
    MessageService::Script script;
    Tfm_ICCardFormat dialog(*device, made.madeCards(), {}, false);
    dialog.show();
    dialog.edit_CardNo_Part1->setText(QStringLiteral("VIP"));
    dialog.Edit_CardNo_Part2->setText(QStringLiteral("9999"));
    EXPECT_EQ(dialog.Edit_CardNo->text(), QStringLiteral("VIP9999"));
    dialog.CheckBox_CodeAutoAdd->setChecked(true);
    dialog.CheckBox_AutoMakeCard->setChecked(true);
    // No card is in the slot yet, so there is nothing to make or restore.
    EXPECT_FALSE(dialog.Btn_MakeCard->isEnabled());
    EXPECT_FALSE(dialog.Btn_ResumeBlankCard->isEnabled());
    shot(dialog, "ICCardFormat");

    // The result box is up while the card is in; taking it out closes it.
    bool boxSeen = false;
    // Registered before the card goes in, because the box is modal and the test can act on it only
    // from inside this callback.
    onNextModal<Tfm_ICCardMakeResult>([&](Tfm_ICCardMakeResult *box) {
        boxSeen = true;
        EXPECT_EQ(box->windowTitle(), u("制卡结果"));
        // Closing the box by hand has to fail; removing the card and polling is what ends it.
        box->close();
        EXPECT_TRUE(box->isVisible()) << "only taking the card out closes it";
        shot(*box, "ICCardMakeResult");
        slot->Remove();
        module->PollOnce();
    });
    slot->CreateBlankCard(QStringLiteral("c"));
    slot->Insert(QStringLiteral("c"));
    module->PollOnce();
    // The box is hidden and the slot empty before anything happens as well, so boxSeen keeps the
    // wait from succeeding too early.
    EXPECT_TRUE(waitFor([&] { return boxSeen && !dialog.MakeResult->isVisible() && !device->CardPresent(); }));
    ASSERT_EQ(made.rows.size(), 1);
    EXPECT_EQ(made.rows[0].no, QStringLiteral("VIP9999"));
    // The serial part has moved on from the 9999 just used and is ready for the next card.
    EXPECT_EQ(dialog.Edit_CardNo_Part2->text(), QStringLiteral("10000"));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();

    // The made card back in: its number shows and automatic making refuses it.
    slot->Insert(QStringLiteral("c"));
    module->PollOnce();
    EXPECT_TRUE(waitFor([&] { return !script.texts().isEmpty(); }));
    EXPECT_EQ(dialog.Edit_CurrentCardNo->text(), QStringLiteral("VIP9999"));
    EXPECT_EQ(script.texts().value(0), u("该卡已被制作过，如要重新制作需首先恢复为白卡"));
    EXPECT_TRUE(dialog.Btn_ResumeBlankCard->isEnabled());

    // Restoring it tells the operator and frees the number.
    script.clear();
    QTest::mouseClick(dialog.Btn_ResumeBlankCard, Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("该卡已被恢复为空卡，请拔卡")});
    EXPECT_TRUE(made.rows.isEmpty());
}

TEST_F(ICCardMakingTest, TheDialogGivesTheCardEventsBackWhenItCloses)
{
    int previous = 0;
    // Installed before the dialog exists, so the dialog finds a handler to put back.
    device->OnCardStatusChanged = [&] { ++previous; };
    {
        Tfm_ICCardFormat dialog(*device, made.madeCards(), {}, false);
        slot->CreateBlankCard(QStringLiteral("c"));
        slot->Insert(QStringLiteral("c"));
        module->PollOnce();
        // Waits until the dialog has handled the insertion; the count of 0 after the block then
        // shows the event did not reach the earlier handler too.
        EXPECT_TRUE(waitFor([&] { return dialog.Btn_ResumeBlankCard->isEnabled(); }));
    }
    EXPECT_EQ(previous, 0);
    // With the dialog gone, this removal is the first event the earlier handler gets, so the count
    // goes from 0 to 1.
    slot->Remove();
    module->PollOnce();
    EXPECT_TRUE(waitFor([&] { return previous == 1; }));
}

} // namespace quellix::test
