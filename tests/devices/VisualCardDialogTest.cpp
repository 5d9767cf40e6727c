/*
 * Runs the visual-card read and write dialogs against lambdas that stand in for the card machine.
 * The lambda decides whether a card succeeds, by its return value or by throwing, and the dialog
 * turns a failure into a question that the scripted message service answers. Script answers must
 * be queued before the dialog starts. Making cards goes on through the event loop after MakeCard,
 * so those tests wait for a visible end state before comparing.
 */
#include "devices/ui/TfrmVisualCardReadNO.h"
#include "devices/ui/TfrmVisualCardWriteNO.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include "../testmain/FormDriving.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quellix {
namespace {

TEST(VisualCardDialogs, ReadDialogRetriesAFailedReadAndHandsBackTheNumber)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    int calls = 0;
    const QString number = TfrmVisualCardReadNO::Execute([&calls]() -> QString {
        // The first call throws and the Yes queued above leads to the second, whose number is
        // returned. One question in the script therefore means one failure.
        if (++calls == 1)
            throw Exception(QStringLiteral("机器正空闲待机."));
        return QStringLiteral("VC0042");
    });
    EXPECT_EQ(number, QStringLiteral("VC0042"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("读卡失败,是否重新读卡.")});
}

TEST(VisualCardDialogs, MakeLoopWritesRunningNumbersUntilAFailureIsAnsweredNo)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::No);
    QStringList written;
    TfrmVisualCardWriteNO dialog([&written](const QString &number) {
        // Three cards succeed and the fourth is refused. The numbers run from VC0009 to VC0011
        // with their four digits kept, and the refused one is neither recorded nor shown as the
        // current card.
        if (written.size() == 3)
            return false;
        written << number;
        return true;
    }, [] { return QString(); });
    test::shot(dialog, "VisualCardWriteNO");
    QTest::keyClicks(dialog.C_Prefix, QStringLiteral("vc"));
    dialog.C_CardNO->setText(QStringLiteral("0009"));
    EXPECT_EQ(dialog.C_FullCardNO->text(), QStringLiteral("VC0009"));
    dialog.C_CardNO_AutoIncrement->setChecked(true);
    dialog.C_AutoLoopWrite->setChecked(true);
    dialog.MakeCard();
    // The No answer ends the loop by clearing this box, so the box is the sign that the run is
    // over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.C_AutoLoopWrite->isChecked(); }, 20000));
    EXPECT_EQ(written, (QStringList{QStringLiteral("VC0009"), QStringLiteral("VC0010"), QStringLiteral("VC0011")}));
    EXPECT_EQ(dialog.C_CurCardNO->text(), QStringLiteral("VC0011"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("制卡失败,是否重新制卡")});
    EXPECT_TRUE(dialog.B_Make->isEnabled());
}

// The writer's cause is said under the question, and Yes tries the same
// number again once the person has seen to it.
TEST(VisualCardDialogs, AFailedCardSaysWhyAndYesTriesTheSameNumberAgain)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // Answers are queued in the order of the messages: Yes for the retry question, then Ok for the
    // success notice.
    script.answer(MessageService::Answer::Ok);
    QStringList tried;
    TfrmVisualCardWriteNO dialog([&tried](const QString &number) {
        tried << number;
        if (tried.size() == 1)
            throw Exception(QStringLiteral("打印机中没有卡,请插入卡."));
        return true;
    }, [] { return QString(); });
    dialog.C_CardNO->setText(QStringLiteral("0001"));
    dialog.MakeCard();
    // The second attempt is recorded inside the writer, before the dialog has finished with it, so
    // the wait also needs the button enabled again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tried.size() == 2 && dialog.B_Make->isEnabled(); }, 20000));
    EXPECT_EQ(tried, (QStringList{QStringLiteral("0001"), QStringLiteral("0001")}));
    ASSERT_GE(script.texts().size(), 1);
    EXPECT_EQ(script.texts().first(), QStringLiteral("制卡失败,是否重新制卡\n打印机中没有卡,请插入卡."));
    EXPECT_EQ(script.texts().last(), QStringLiteral("制卡成功"));
}

} // namespace
} // namespace quellix
