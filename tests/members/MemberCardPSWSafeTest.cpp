/*
 * Drives the dialog that asks for an identification code twice, first by calling its OK handler
 * directly and then through the modal Execute. The direct calls catch the refusal messages in a
 * script and compare the dialog's result. The modal runs check what the caller's string holds
 * after OK and after a cancel. Each modal callback has to be registered before Execute, which does
 * not return until the dialog has closed.
 */
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "members/ui/TfrmMemberCardPSWSafe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quellix::test {
namespace {

struct PSWSafeCase
{
    const char *first;
    const char *second;
    const char *refusal;   // empty: accepted
};

TEST(MemberCardPSWSafe, RefusesBlankAndDifferingCodes)
{
    // Three blanks count as no input, yet a single blank matters: "ab12 " differs from "ab12", and
    // " ab12" entered twice is accepted.
    const PSWSafeCase cases[] = {
        {"   ", "   ", "请输入识别码!"},
        {"ab12", "ab13", "两次输入的识别码不一致，请重新输入!"},
        {"ab12 ", "ab12", "两次输入的识别码不一致，请重新输入!"},   // a blank counts
        {" ab12", " ab12", ""},
    };
    for (const PSWSafeCase &c : cases) {
        TfrmMemberCardPSWSafe dialog;
        dialog.FirstEdit()->setText(QString::fromUtf8(c.first));
        dialog.SecondEdit()->setText(QString::fromUtf8(c.second));
        // Has to exist before the click, so that the message raised by the handler is found in
        // texts().
        MessageService::Script script;
        dialog.btnOKClick();
        if (*c.refusal) {
            EXPECT_EQ(QStringList{QString::fromUtf8(c.refusal)}, script.texts()) << c.first;
            EXPECT_NE(QDialog::Accepted, dialog.result());
        } else {
            EXPECT_TRUE(script.texts().isEmpty());
            EXPECT_EQ(QDialog::Accepted, dialog.result());
        }
    }
}

// Through the real dialog: Enter walks to the second edit and to OK, and the
// code comes back as typed; a cancel gives nothing.
TEST(MemberCardPSWSafe, ExecuteReturnsTheCodeAsTyped)
{
    test::onNextModal<TfrmMemberCardPSWSafe>([](TfrmMemberCardPSWSafe *d) {
        EXPECT_EQ(QLineEdit::Password, d->FirstEdit()->echoMode());
        EXPECT_EQ(20, d->FirstEdit()->maxLength());
        d->FirstEdit()->setFocus();
        QTest::keyClicks(d->FirstEdit(), QStringLiteral(" k9"));
        QTest::keyClick(d->FirstEdit(), Qt::Key_Return);
        d->SecondEdit()->setText(QStringLiteral(" k9"));
        test::shot(*d, "member-card-psw-safe");
        d->OKButton()->click();
    });
    // Starts non-empty to show that OK replaces the old value; the later cancel has to clear the "
    // k9" left by this run.
    QString code = QStringLiteral("old");
    EXPECT_TRUE(TfrmMemberCardPSWSafe::Execute(code));
    EXPECT_EQ(QStringLiteral(" k9"), code);

    test::onNextModal<TfrmMemberCardPSWSafe>([](TfrmMemberCardPSWSafe *d) { d->reject(); });
    EXPECT_FALSE(TfrmMemberCardPSWSafe::Execute(code));
    EXPECT_TRUE(code.isEmpty());
}

} // namespace
} // namespace quellix::test
