/*
 * Drives three small payment dialogs through their keys, grid and buttons and checks what each one
 * hands back. Some tests build the dialog themselves, so they can read its state after each key.
 * Others go through the static Execute, and there the handler for the next modal dialog has to be
 * registered first, because Execute does not return until the dialog has closed.
 */
#include "payment/ui/Tfm_EMoneyTicketComfirm.h"
#include "payment/ui/Tfm_RefreshHandCard.h"
#include "payment/ui/Tfm_SelectChildCardOfMasterCard.h"
#include "tests/testmain/FormDriving.h"

#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

TEST(RefreshHandCard, ReaderDigitsEndWithThePauseAndOtherKeysAreIgnored)
{
    Tfm_RefreshHandCard dialog(false);
    // The letter is dropped, which leaves 12. Backspace is not ignored: it takes the 2 away again,
    // and the later 23 makes the number 123.
    QTest::keyClicks(&dialog, QStringLiteral("1a2"));
    QTest::keyClick(&dialog, Qt::Key_Backspace);
    QTest::keyClicks(&dialog, QStringLiteral("23"));
    QTest::keyClick(&dialog, Qt::Key_Return); // nothing in reader mode
    EXPECT_EQ(dialog.Number(), QStringLiteral("123"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.ReaderTimer()->isActive());
    EXPECT_EQ(dialog.ReaderTimer()->interval(), 300);
    // Firing the timeout by hand ends the number at once, without waiting out the 300 ms.
    QMetaObject::invokeMethod(dialog.ReaderTimer(), "timeout");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(RefreshHandCard, ManualEnterEndsAndEscEmpties)
{
    Tfm_RefreshHandCard manual(true);
    QTest::keyClicks(&manual, QStringLiteral("88"));
    // In manual mode no pause timer runs, so a slow typist's number is not cut short; Return ends
    // it instead.
    EXPECT_FALSE(manual.ReaderTimer()->isActive());
    QTest::keyClick(&manual, Qt::Key_Return);
    EXPECT_EQ(manual.result(), QDialog::Accepted);
    EXPECT_EQ(manual.Number(), QStringLiteral("88"));

    // The starting x shows that Escape really overwrites the caller's string with an empty one:
    // neither the old value nor the typed 45 survives.
    QString number = QStringLiteral("x");
    onNextModal<Tfm_RefreshHandCard>([](Tfm_RefreshHandCard *d) {
        QTest::keyClicks(d, QStringLiteral("45"));
        shot(*d, "Tfm_RefreshHandCard");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Tfm_RefreshHandCard::Execute(true, number);
    EXPECT_EQ(number, QString());
}

// Fills the caller's document, replacing what it held, and returns the ChildCardSet element the
// dialog is built from. Without rows the record text is empty and the count is 0, so the two
// agree.
QDomElement childCards(QDomDocument &doc, bool withRows)
{
    // Each value is written as field index, length, text: 1,4,A001 puts the four characters A001
    // into field 1. The length counts characters, not UTF-8 bytes, so 张三 has length 2. A changed
    // value needs its length changed too.
    const QString records = withRows ? QString::fromUtf8("<Record>0,2,11;1,4,A001;2,1,0;3,1,1;4,3,120;5,2,张三;</Record>"
                                                         "<Record>0,2,12;1,4,A002;2,2,11;3,1,3;4,1,0;5,2,李四;</Record>")
                                     : QString();
    doc.setContent(QStringLiteral("<Data><ChildCardSet><RecordSet version=\"1.1\" Records=\"%1\" Fields=\"6\"><Fields>"
                                  "<Field Index=\"0\" Name=\"intCardID\" Type=\"TIntegerField\"/>"
                                  "<Field Index=\"1\" Name=\"vhrCardNo\" Type=\"TStringField\"/>"
                                  "<Field Index=\"2\" Name=\"intParentCardID\" Type=\"TIntegerField\"/>"
                                  "<Field Index=\"3\" Name=\"intSaleType\" Type=\"TIntegerField\"/>"
                                  "<Field Index=\"4\" Name=\"decBalance\" Type=\"TFloatField\"/>"
                                  "<Field Index=\"5\" Name=\"vhrMemberName\" Type=\"TStringField\"/>"
                                  "</Fields><Records>%2</Records></RecordSet></ChildCardSet></Data>")
                       .arg(withRows ? 2 : 0)
                       .arg(records));
    return doc.documentElement().firstChildElement(QStringLiteral("ChildCardSet"));
}

TEST(SelectChildCard, MasterMarkedAndTheChosenCardReturned)
{
    QDomDocument doc;
    Tfm_SelectChildCardOfMasterCard dialog(childCards(doc, true));
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    // Card 11 has parent 0 and gets the mark; card 12 names 11 as its parent and stays blank.
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), QString::fromUtf8("√"));
    EXPECT_EQ(dialog.Grid()->item(1, 1)->text(), QString());
    // The sale type 3 of the second record is shown as its text, not as the number.
    EXPECT_EQ(dialog.Grid()->item(1, 5)->text(), QString::fromUtf8("套餐卡"));
    EXPECT_EQ(dialog.Grid()->item(0, 6)->text(), QStringLiteral("120"));
    EXPECT_EQ(dialog.Status()->text(), QString::fromUtf8("会员卡数：2"));
    dialog.Grid()->selectRow(1);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.ChosenCard(), 12);
    EXPECT_EQ(dialog.ChosenCardNo(), QStringLiteral("A002"));
    dialog.show();
    shot(dialog, "Tfm_SelectChildCardOfMasterCard");
}

TEST(SelectChildCard, EmptySetOrEscChoosesNothing)
{
    // Return on an empty grid and Escape on a filled one both have to give 0 and leave the
    // caller's number as it was. This differs from the hand card dialog above, where Escape
    // empties it.
    QDomDocument doc;
    QString number = QStringLiteral("kept");
    onNextModal<Tfm_SelectChildCardOfMasterCard>([](Tfm_SelectChildCardOfMasterCard *d) {
        EXPECT_EQ(d->Status()->text(), QString::fromUtf8("会员卡数：0"));
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(Tfm_SelectChildCardOfMasterCard::Execute(childCards(doc, false), number), 0);
    onNextModal<Tfm_SelectChildCardOfMasterCard>([](Tfm_SelectChildCardOfMasterCard *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(Tfm_SelectChildCardOfMasterCard::Execute(childCards(doc, true), number), 0);
    EXPECT_EQ(number, QStringLiteral("kept"));
}

TEST(EMoneyTicket, ConfirmedOnlyByItsButton)
{
    onNextModal<Tfm_EMoneyTicketComfirm>([](Tfm_EMoneyTicketComfirm *d) {
        shot(*d, "Tfm_EMoneyTicketComfirm");
        // The button is found by its caption, so a change to that text in the dialog means nothing
        // is clicked and nothing confirmed.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8("确定已使用了该优惠券"))
                b->click();
    });
    EXPECT_TRUE(Tfm_EMoneyTicketComfirm::Execute(QString::fromUtf8("满100减20")));
    onNextModal<Tfm_EMoneyTicketComfirm>([](Tfm_EMoneyTicketComfirm *d) { d->reject(); });
    EXPECT_FALSE(Tfm_EMoneyTicketComfirm::Execute(QString::fromUtf8("满100减20")));
}

} // namespace
} // namespace quellix::test
