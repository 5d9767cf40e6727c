/*
 * Checks the visual-card facade, both printer drivers under it, the shared card simulator and the
 * card numbering. Facade tests choose a printer with open(): 0 is none, 1 the SMJ control, 2 the
 * RCPV11 library. They then compare the database rows, the stripe, the card face or the exception
 * text. Driver tests build a driver directly over a simulated library. FAIL() inside a try block
 * returns from the test instead of throwing, so the catch below it sees only the driver's or
 * facade's own exception.
 */
#include "VisualCardFixture.h"

#include "devices/TDM_VisualCard.h"
#include "devices/TRCPV11_VCDL.h"
#include "devices/TSMJVisualCard.h"
#include "devices/VisualCardNumbering.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "platform/MifareCardSimulator.h"
#include "platform/SimulatedCardLibraries.h"
#include "platform/SimulatedSmjControl.h"
#include "platform/VisualCardSimulator.h"

#include "../testmain/UpgradedDatabase.h"

#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace quellix {
namespace {

using test::VisualCardFixture;

TEST_F(VisualCardFixture, UsablePrinterGetsTheDefaultFormatsAndNoneLeavesTheTableEmpty)
{
    // Without a printer the facade still opens, but it writes no format rows and a card operation
    // throws.
    open(0);
    EXPECT_TRUE(formatRows().isEmpty());
    EXPECT_THROW(visual->CardIn(), Exception);
    // Opening again over the same, still empty table is what fills in the fourteen default rows.
    open(2);
    const QStringList rows = formatRows();
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.first(), QStringLiteral("1 会员卡号"));
    EXPECT_EQ(rows.at(12), QStringLiteral("13 ---------------------"));
    EXPECT_EQ(rows.last(), QStringLiteral("14 谢谢惠顾,欢迎再次光临!"));
}

TEST_F(VisualCardFixture, FailedOpenMakesTheDeviceUnusableAndWritesNoFormat)
{
    // Must be set before open(), because the facade tries the printer there. Opening does not
    // throw; the failure shows in DeviceUsable() and in later operations.
    rcpv11->FailOpen = true;
    open(2);
    EXPECT_FALSE(visual->DeviceUsable());
    try {
        visual->ReadCardNO();
        FAIL() << "read on an unusable printer";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("设备不能使用"));
    }
    EXPECT_TRUE(formatRows().isEmpty());
}

TEST_F(VisualCardFixture, SettingsReadDefaultsAndWriteBack)
{
    // The values are in the file before the facade is built. An empty printer name and a baud rate
    // that is not a number fall back to their defaults, while -1 counts as true.
    setIni(QStringLiteral("Printer"), QString());
    setIni(QStringLiteral("UseRfidCard"), QStringLiteral("-1"));
    setIni(QStringLiteral("DsrCheck"), QStringLiteral("False"));
    setIni(QStringLiteral("BaudRate"), QStringLiteral("fast"));
    open(0);
    EXPECT_EQ(visual->Printer(), QStringLiteral("RDPrinter1.1"));
    EXPECT_TRUE(visual->UseRfidCard());
    EXPECT_FALSE(visual->DsrCheck());
    EXPECT_EQ(visual->BaudRate(), 9600);
    // A missing key is written back empty.
    EXPECT_EQ(IniFile(config()).value(QStringLiteral("VisualCard"), QStringLiteral("FontName")), QString(""));
    visual->SetUseRfidCard(true);
    EXPECT_EQ(IniFile(config()).read(QStringLiteral("VisualCard"), QStringLiteral("UseRfidCard")), QStringLiteral("-1"));
}

TEST_F(VisualCardFixture, FormatRowsMoveOnlyBetweenAdjacentIndexes)
{
    open(2);
    struct Case { int index; int delta; int answer; QString first; QString second; };
    // The cases run in order on one table, so each starts from what the last one left. The answer
    // is the row's new index, or 0 if it did not move: index 2 with delta -1 gives 1 and swaps the
    // first two rows, and index 1 with delta 1 gives 2 and swaps them back.
    const Case cases[] = {
        {1, -1, 0, QStringLiteral("1 会员卡号"), QStringLiteral("2 顾客姓名")},
        {14, 1, 0, QStringLiteral("1 会员卡号"), QStringLiteral("2 顾客姓名")},
        {2, -1, 1, QStringLiteral("1 顾客姓名"), QStringLiteral("2 会员卡号")},
        {1, 1, 2, QStringLiteral("1 会员卡号"), QStringLiteral("2 顾客姓名")},
        {1, 0, 0, QStringLiteral("1 会员卡号"), QStringLiteral("2 顾客姓名")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(visual->MovePrintFmt(c.index, c.delta), c.answer) << c.index << ' ' << c.delta;
        const QStringList rows = formatRows();
        EXPECT_EQ(rows.at(0), c.first);
        EXPECT_EQ(rows.at(1), c.second);
    }
    // A gap left by a deleted row stops the move.
    db->exec(QStringLiteral("delete from VisualCard_PrintFmt where intIndex=3"));
    // Row 4 would have to change places with row 3, which is gone, so the answer is 0.
    EXPECT_EQ(visual->MovePrintFmt(4, -1), 0);
    // The next index follows the highest one in use, 14 + 1 = 15, and does not fill the gap at 3.
    // A category without rows starts at 1.
    EXPECT_EQ(visual->NextPrintIndex(1), 15);
    EXPECT_EQ(visual->NextPrintIndex(2), 1);
}

TEST_F(VisualCardFixture, FormatRoundTripKeepsFieldsAndDefaultsReplaceEdits)
{
    open(1);
    QStringList unused;
    // These six are the fields of category 1 that the default format leaves out.
    visual->GetPrintFields(1, true, unused);
    EXPECT_EQ(unused, (QStringList{QStringLiteral("挂账支付"), QStringLiteral("单据号"), QStringLiteral("单位名称"),
                                   QStringLiteral("地址"), QStringLiteral("联系人"), QStringLiteral("联系电话")}));
    // The new row takes index 15, after the defaults, which is why it is the last used field
    // below.
    db->exec(QStringLiteral("insert into VisualCard_PrintFmt (intCategory, vhrFieldName, vhrDisplayLabel, vhrValue, "
                            "intIndex) values (1, ?, ?, '', ?)"),
             {QStringLiteral("单据号"), QStringLiteral("单号"), visual->NextPrintIndex(1)});
    QStringList used;
    visual->GetUsedPrintFields(1, used);
    // Twelve of the fourteen default rows count as fields and the inserted one makes thirteen.
    EXPECT_EQ(used.size(), 13);
    EXPECT_EQ(used.last(), QStringLiteral("单据号"));
    QStringList other;
    visual->GetPrintFields(2, false, other);
    EXPECT_TRUE(other.isEmpty());
    visual->PrintDefaultFormats();
    // Fourteen rows again shows that the defaults replace the edited format; adding them to it
    // would give 29.
    EXPECT_EQ(formatRows().size(), 14);
}

TEST_F(VisualCardFixture, StripeNumberWrittenAndReadOnEachPrinter)
{
    for (int device : {1, 2}) {
        card->InsertCard();
        open(device);
        ASSERT_TRUE(visual->WriteNumberToDevice(QStringLiteral("VC0001"))) << device;
        EXPECT_EQ(card->Track(1), QStringLiteral("VC0001"));
        // This card has text on its second track only. Device 1 must be told to read track 2,
        // while device 2 passes over the empty first track by itself.
        card->InsertCard({QString(), QStringLiteral("T2ONLY")});
        if (device == 1)
            visual->SetTrackNO(2);
        EXPECT_EQ(visual->ReadNumberFromDevice(), QStringLiteral("T2ONLY")) << device;
    }
    // A blank stripe on the RCPV11 raises the printer's status text.
    card->InsertCard();
    // The loop ended with device 2, so the facade is still on the RCPV11 here.
    try {
        visual->ReadNumberFromDevice();
        FAIL() << "blank stripe read";
    } catch (const Exception &e) {
        // The blank card is in the printer, which says so.
        EXPECT_EQ(e.message(), QStringLiteral("机器卡片已到位,准备打印."));
    }
}

// The card tool and the program each hold a printer of their own over one
// folder: a card put in by the one is fed, written and ejected by the other,
// and a pulled cable stops both.
TEST(VisualCardSimulator, TheToolAndTheProgramShareOnePrinter)
{
    // The two simulators have only the folder in common, so whatever one sees of the other's work
    // has gone through it.
    QTemporaryDir dir;
    VisualCardSimulator tool(dir.path());
    VisualCardSimulator program(dir.path());
    // Feeding fails while no card is waiting.
    EXPECT_FALSE(program.FeedIn());
    ASSERT_TRUE(tool.InsertCard({QStringLiteral("OLD")}));
    EXPECT_TRUE(program.CardWaiting());
    ASSERT_TRUE(program.FeedIn());
    ASSERT_TRUE(program.SetTrack(1, QStringLiteral("VC0001")));
    ASSERT_TRUE(program.DrawText(10, 10, QStringLiteral("王芳"), QFont()));
    EXPECT_TRUE(tool.CardInside());
    EXPECT_EQ(tool.Track(1), QStringLiteral("VC0001"));
    ASSERT_TRUE(program.Eject());
    // An ejected card is neither inside nor waiting, so the next feed needs a new InsertCard().
    EXPECT_FALSE(tool.CardInside());
    EXPECT_FALSE(tool.CardWaiting());
    // The next card has a blank face and its own stripe.
    ASSERT_TRUE(tool.InsertCard());
    ASSERT_TRUE(program.FeedIn());
    EXPECT_EQ(program.Track(1), QString());
    EXPECT_EQ(program.Face().pixel(12, 12), QColor(Qt::white).rgb());
    // Unplugging through one simulator makes the other's calls fail, though the card is still
    // inside.
    ASSERT_TRUE(tool.SetPlugged(false));
    EXPECT_FALSE(program.SetTrack(1, QStringLiteral("X")));
    EXPECT_FALSE(program.Eject());
    ASSERT_TRUE(tool.SetPlugged(true));
    // The cable is back by now, so the refused write at the end is due to the missing card alone.
    ASSERT_TRUE(tool.RemoveCard());
    EXPECT_FALSE(program.CardInside());
    EXPECT_FALSE(program.SetTrack(1, QStringLiteral("X")));
}

// A card that was not made says why, on either printer: no card in it, or
// a printer that does not answer.
TEST_F(VisualCardFixture, AFailedWriteSaysItsCauseOnEachPrinter)
{
    // Turns the outcome into one string, the exception's message or "written", so that failure and
    // success are checked in the same way.
    const auto causeOf = [this] {
        try {
            visual->WriteNumberToDevice(QStringLiteral("VC0002"));
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("written");
    };
    struct Case
    {
        int device;
        // Plain UTF-8 bytes, which is why the comparisons go through fromUtf8().
        const char *noCard;
        const char *unplugged;
    };
    const Case cases[] = {
        {2, "打印机中没有卡,请插入卡.", "打印机没有应答,请检查打印机的连接和电源."},
        {1, "与设备通讯超时.返回值=107", "设备不能连接到系统.返回值=110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        // Clears what the previous printer's round left behind. Both calls also answer true when
        // there is nothing to change, as in the first round.
        ASSERT_TRUE(card->RemoveCard());
        ASSERT_TRUE(card->SetPlugged(true));
        open(c.device);
        // A printer without a card still opens and counts as usable; the missing card shows only
        // when writing.
        ASSERT_TRUE(visual->DeviceUsable());
        EXPECT_EQ(causeOf(), QString::fromUtf8(c.noCard));
        ASSERT_TRUE(card->InsertCard());
        ASSERT_TRUE(card->SetPlugged(false));
        EXPECT_EQ(causeOf(), QString::fromUtf8(c.unplugged));
        // The failed write left the stripe untouched.
        EXPECT_EQ(card->Track(1), QString());
        ASSERT_TRUE(card->SetPlugged(true));
        // Once the cable is back, the same card is written without opening the facade again, so a
        // failed write does not make the device unusable.
        EXPECT_EQ(causeOf(), QStringLiteral("written"));
        EXPECT_EQ(card->Track(1), QStringLiteral("VC0002"));
    }
}

TEST_F(VisualCardFixture, SettledBillPrintedOnEachPrinterShowsOnTheCardFace)
{
    db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, vhrBuyerCardCode, vhrBuyerName, intBuyerType, "
                            "decAccountReceivable, decJF, dtmFillDate) values (7, 'XS001', 'VC0001', '王芳', 3, 88, 0, "
                            "'2026-12-14 10:00:00')"));
    // One payment of 88 in mode 1, which the bill prints as the cash line with two decimals,
    // 88.00.
    db->exec(QStringLiteral("insert into Sale_BillPayDetails (intBillID, intType, intPayMode, decPayMoney) "
                            "values (7, 1, 1, 88)"));
    for (int device : {1, 2}) {
        card->InsertCard();
        open(device);
        const QStringList lines = visual->SaleBillLines(7);
        EXPECT_EQ(lines.first(), QStringLiteral("会员卡号:VC0001"));
        EXPECT_TRUE(lines.contains(QStringLiteral("现金支付:88.00")));
        // contains() compares whole lines, so this looks for the deposit label with nothing after
        // it. Such a line is left out until SetPrintRowIfFieldNotValue(true) asks for rows without
        // a value, as at the end of the test.
        EXPECT_FALSE(lines.contains(QStringLiteral("存款支付:")));
        visual->PrintSaleBill(7);
        EXPECT_FALSE(card->CardInside()) << "the card is ejected after printing";
        // The face is read from its file, which stays readable after the card has been ejected.
        const QImage face(card->FaceFile());
        ASSERT_FALSE(face.isNull()) << device;
        // Ink near the origin, none in the far corner.
        EXPECT_GT(inkIn(face, QRect(visual->PrintOriginX(), visual->PrintOriginY(), 300, 60)), 50) << device;
        EXPECT_EQ(inkIn(face, QRect(VisualCardSimulator::kFaceWidth - 60, VisualCardSimulator::kFaceHeight - 20, 59, 19)), 0);
    }
    visual->SetPrintRowIfFieldNotValue(true);
    EXPECT_TRUE(visual->SaleBillLines(7).contains(QStringLiteral("存款支付:")));
}

// The face is a white card until drawn on; a new card and an erase make it
// white again, and an erase writes the white face out.
TEST_F(VisualCardFixture, CardFaceIsWhiteUntilDrawnOnAndAgainAfterANewCardOrAnErase)
{
    // The size is compared too, since a null or wrongly sized image could otherwise pass for
    // having no ink.
    auto white = [](const QImage &face) {
        return face.size() == QSize(VisualCardSimulator::kFaceWidth, VisualCardSimulator::kFaceHeight)
            && inkIn(face, face.rect()) == 0;
    };
    EXPECT_TRUE(white(card->Face()));
    card->InsertCard();
    ASSERT_TRUE(card->FeedIn());
    ASSERT_TRUE(card->DrawText(10, 10, QStringLiteral("会员卡"), QFont()));
    EXPECT_GT(inkIn(card->Face(), card->Face().rect()), 0);
    // Drawing updates the image in memory and the file alike, so both are checked.
    EXPECT_GT(inkIn(QImage(card->FaceFile()), card->Face().rect()), 0);
    ASSERT_TRUE(card->Erase());
    EXPECT_TRUE(white(card->Face()));
    EXPECT_TRUE(white(QImage(card->FaceFile())));
    // Draws again after the erase, so that the white face below can only come from the new card.
    ASSERT_TRUE(card->DrawText(10, 10, QStringLiteral("会员卡"), QFont()));
    card->InsertCard();
    EXPECT_TRUE(white(card->Face()));
}

TEST(VisualCardRcpv11, StripeBuffersCutPadAndStopAtZero)
{
    // The tracks start at offsets 0, 69 and 138. Eighty digits are cut to 69, and the empty second
    // track becomes 69 zero bytes, so the third always starts at the same place.
    const QByteArray buffer = TRCPV11_VCDL::WriteBuffer(QString(80, QLatin1Char('7')), {}, QStringLiteral("3"));
    ASSERT_EQ(buffer.size(), 216);
    EXPECT_EQ(buffer.left(69), QByteArray(69, '7'));
    EXPECT_EQ(buffer.mid(69, 69), QByteArray(69, '\0'));
    // The explicit length keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(buffer.mid(138, 2), QByteArray("3\0", 2));
    QByteArray read(350, '\0');
    EXPECT_EQ(TRCPV11_VCDL::FirstTrack(read), QString());
    // With zeros at the start of the buffer, the text at offset 100 is the first track found. Once
    // the start holds text, that one wins and is cut at its zero byte, so "AB\0C" reads as "AB".
    read.replace(100, 3, "123");
    EXPECT_EQ(TRCPV11_VCDL::FirstTrack(read), QStringLiteral("123"));
    read.replace(0, 4, QByteArray("AB\0C", 4));
    EXPECT_EQ(TRCPV11_VCDL::FirstTrack(read), QStringLiteral("AB"));
    EXPECT_EQ(TRCPV11_VCDL::StatusText(3), QStringLiteral("未知错误."));
    EXPECT_EQ(TRCPV11_VCDL::StatusText(34), QStringLiteral("清除机器内卡片时卡住了."));
}

TEST(VisualCardRcpv11, ClosedPrinterRefusesOperations)
{
    QTemporaryDir dir;
    MifareCardSimulator field(dir.path());
    SimulatedRcpv11Library lib(field);
    lib.FailOpen = true;
    TRCPV11_VCDL printer(lib);
    // A failed open is reported as false. The exception comes only from the next operation, with
    // the driver's own text and not the facade's.
    EXPECT_FALSE(printer.Open(1, 9600));
    try {
        printer.CardIn();
        FAIL() << "closed printer fed a card";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未初始化"));
    }
}

// Notes, at each printer call, whether another thread could have taken the
// connection lock at that moment (the RF module's poller would then cut in).
class LockCheckingRcpv11 : public SimulatedRcpv11Library
{
public:
    using SimulatedRcpv11Library::SimulatedRcpv11Library;
    int RCPCardInputAuto(int h) override { note(); return SimulatedRcpv11Library::RCPCardInputAuto(h); }
    int RCPCardSingleErase(int h) override { note(); return SimulatedRcpv11Library::RCPCardSingleErase(h); }
    int MagCardReadTrackJis(int h, QByteArray &b) override { note(); return SimulatedRcpv11Library::MagCardReadTrackJis(h, b); }
    int MagCardWriteTrack_AllAuto(int h, int m, const QByteArray &b) override
    {
        note();
        return SimulatedRcpv11Library::MagCardWriteTrack_AllAuto(h, m, b);
    }
    int StatusDemand(int h) override { note(); return SimulatedRcpv11Library::StatusDemand(h); }

    int calls = 0;
    int unguarded = 0;

private:
    void note()
    {
        // The counters need no lock: they change only on the calling thread, after get() has
        // waited for the helper.
        ++calls;
        // The try must come from another thread, because a recursive lock would let its own holder
        // in again. launch::async ensures that; a deferred task would run inside get() on this
        // same thread.
        const bool free = std::async(std::launch::async, [this] {
            if (!ConnectionLock().tryLock())
                return false;
            // Given back at once, or the lock would stay with a thread that has ended.
            ConnectionLock().unlock();
            return true;
        }).get();
        if (free)
            ++unguarded;
    }
};

TEST(VisualCardRcpv11, EveryPrinterCallHoldsTheSharedConnectionLock)
{
    QTemporaryDir dir;
    MifareCardSimulator field(dir.path());
    VisualCardSimulator card(dir.path());
    LockCheckingRcpv11 lib(field);
    lib.AttachVisualCard(&card);
    TRCPV11_VCDL printer(lib);
    ASSERT_TRUE(printer.Open(1, 9600));
    card.InsertCard();
    QString status;
    EXPECT_TRUE(printer.CardIn());
    EXPECT_TRUE(printer.EraseCard());
    EXPECT_TRUE(printer.WriteCardNumber(QStringLiteral("1")));
    EXPECT_EQ(printer.ReadCardNumber(true), QStringLiteral("1"));
    printer.GetStatus(status);
    // One library call for each of the five operations. Without this count, zero unguarded calls
    // could also mean that nothing was called.
    EXPECT_EQ(lib.calls, 5);
    EXPECT_EQ(lib.unguarded, 0);
}

TEST(VisualCardSmj, CommandCycleCodesAndFailures)
{
    QTemporaryDir dir;
    VisualCardSimulator card(dir.path());
    SimulatedSmjControl control(card);
    TSMJVisualCard printer(control);
    // Before Open() has been called, a card operation throws.
    EXPECT_THROW(printer.CardIn(), Exception);
    printer.Open(3, 1200, 7, 0);
    EXPECT_EQ(TSMJVisualCard::BaudRateCode(1200), 0);
    EXPECT_EQ(TSMJVisualCard::ByteSizeCode(7), 2);
    card.InsertCard({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")});
    EXPECT_EQ(printer.ReadTrack(9), QStringLiteral("T3"));
    // Drops the calls made so far, so that the list below holds only those of WriteTracks().
    control.Calls.clear();
    // The text is loaded by two commands and then a single command carries the 5. Track 2 keeps
    // its old text.
    EXPECT_TRUE(printer.WriteTracks(5, QStringLiteral("N")));
    EXPECT_EQ(control.Calls.filter(QStringLiteral("cmd")),
              (QStringList{QStringLiteral("cmd 56 N"), QStringLiteral("cmd 58 N"), QStringLiteral("cmd 49 5")}));
    EXPECT_EQ(card.Track(2), QStringLiteral("T2"));
    // Any status but 32 after a command counts as a failure, even though the command itself went
    // through.
    control.StatusAfter = 31;
    try {
        printer.CleanHead();
        FAIL() << "status not 32 passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("未知错误.返回值=-1"));
    }
    // Puts the good status back, so that the next failure can come only from opening the port.
    control.StatusAfter = 32;
    control.FailOpenWith = 3;
    control.Calls.clear();
    try {
        printer.CardIn();
        FAIL() << "open failure passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("通讯正忙.返回值=3"));
    }
    // The first entry is skipped. After a failed open the driver only clears and closes, and sends
    // no command.
    EXPECT_EQ(control.Calls.mid(1), (QStringList{QStringLiteral("clear"), QStringLiteral("close")}));
}

TEST(VisualCardNumbering, NextNumberKeepsWidth)
{
    // The width of the old number is kept with leading zeros, but grows when the digits run out:
    // 99 becomes 100. Text that is not a number counts as zero of its own length, so ABC gives
    // 001.
    const std::pair<const char *, const char *> cases[] = {
        {"0009", "0010"}, {"99", "100"}, {"ABC", "001"}, {"", "1"}, {"000", "001"}, {"12", "13"}};
    for (const auto &[from, to] : cases)
        EXPECT_EQ(VisualCardNumbering::IncrementCardNO(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
}

} // namespace
} // namespace quellix
