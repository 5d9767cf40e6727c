/*
 * Works the visual-card print-format editors, the printers' option dialogs and the print offer
 * after a settled bill, then checks what reached the database, the config file or the card's face.
 * The fixture's open picks the printer type, and its visual object is handed to each dialog. Modal
 * dialogs block their caller, so a test registers a handler with onNextModal first, and the
 * handler fills in and closes the dialog from inside. Settings are compared by reading the config
 * file again, not by asking the dialog.
 */
#include "VisualCardFixture.h"

#include "devices/VisualCardOptions.h"
#include "devices/ui/TFram_VisualCardOptions.h"
#include "devices/ui/TfrmVisualCard_PrintFmt_Set.h"
#include "devices/ui/VisualCardSettlePrint.h"

#include "core/gui/MessageService.h"

#include "../testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace quellix {
namespace {

class VisualCardEditors : public test::VisualCardFixture
{
protected:
    // A config file that cannot be opened gives empty bytes, the same as an empty file, so a
    // comparison of two results cannot tell these apart.
    QByteArray configBytes() const
    {
        QFile file(config());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString ini(const char *key) const
    {
        return IniFile(config()).read(QStringLiteral("VisualCard"), QString::fromLatin1(key));
    }

    // Adds a line through the editor opened from the list, choosing the field
    // at `choice` of the editor's list.
    static void addThroughEditor(TfrmVisualCard_PrintFmt_Set &list, int choice, const QString &title = QString())
    {
        // The handler has to be waiting before the action is triggered, because the trigger does
        // not return until the editor closes. The title goes in before the field is chosen, so
        // that the choice finds it already filled.
        test::onNextModal<TfrmVisualCard_PrintFmt_Set_Edit>([choice, title](TfrmVisualCard_PrintFmt_Set_Edit *editor) {
            if (!title.isEmpty())
                editor->C_DisplayLabel->setText(title);
            editor->C_FieldName->setCurrentIndex(choice);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the signal is sent by hand to make the editor react.
            emit editor->C_FieldName->activated(choice);
            editor->B_OK->click();
        });
        list.ActAdd->trigger();
    }
};

TEST_F(VisualCardEditors, LinesAddedToAnEmptyCategoryAreNumberedAndTheListFollowsThem)
{
    open(1);
    db->exec(QStringLiteral("delete from VisualCard_PrintFmt"));
    TfrmVisualCard_PrintFmt_Set list(*visual, 1);
    EXPECT_EQ(list.Grid->rowCount(), 0);
    // Both calls choose position 1 but get different fields, since the first line uses up 会员卡号 and
    // 顾客姓名 moves into its place.
    addThroughEditor(list, 1);
    addThroughEditor(list, 1, QStringLiteral("余额"));
    test::shot(list, "VisualCardPrintFmtSet");
    // The title follows the chosen field only while it is empty.
    EXPECT_EQ(formatRows(), (QStringList{QStringLiteral("1 会员卡号"), QStringLiteral("2 顾客姓名")}));
    EXPECT_EQ(list.Grid->item(0, 1)->text(), QStringLiteral("会员卡号"));
    EXPECT_EQ(list.Grid->item(1, 1)->text(), QStringLiteral("余额"));
    EXPECT_EQ(list.Grid->currentRow(), 1);

    // Moving up stays on the moved line; deleting leaves the other index alone.
    list.ActUp->trigger();
    // Column 0 holds the field and column 1 the title. 顾客姓名 has moved to the top and is still the
    // current line, so it is the one deleted next, and 会员卡号 keeps index 2 instead of being
    // renumbered to 1.
    EXPECT_EQ(list.Grid->item(0, 0)->text(), QStringLiteral("顾客姓名"));
    EXPECT_EQ(list.Grid->currentRow(), 0);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    list.ActDelete->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否删除当前字段")});
    EXPECT_EQ(formatRows(), QStringList{QStringLiteral("2 会员卡号")});
}

TEST_F(VisualCardEditors, FieldChoiceOffersOnlyUnusedFieldsAndKeepsTheLinesOwn)
{
    open(1);
    QStringList all;
    visual->GetPrintFields(1, false, all);
    db->exec(QStringLiteral("delete from VisualCard_PrintFmt"));
    // Each line is saved with id 0 and index 0, and numbering is left to SavePrintFmt. With every
    // field used, the next free index is one past their number.
    for (const QString &field : all)
        visual->SavePrintFmt(VisualCardPrintFmt{0, 0, field, field, QString(""), 0}, 1);
    EXPECT_EQ(visual->NextPrintIndex(1), int(all.size()) + 1);

    // Id 0 opens the editor for a new line. No field is left for it, so its list has just the one
    // entry that is no field, while an existing line also gets its own field back and has two.
    TfrmVisualCard_PrintFmt_Set_Edit fresh(*visual, 0, 1);
    EXPECT_EQ(fresh.C_FieldName->count(), 1);
    const qint64 third = visual->PrintFmtRows(1).at(2).id;
    TfrmVisualCard_PrintFmt_Set_Edit existing(*visual, third, 1);
    ASSERT_EQ(existing.C_FieldName->count(), 2);
    EXPECT_EQ(existing.C_FieldName->currentText(), all.at(2));
    test::shot(existing, "VisualCardPrintFmtEdit");
}

TEST_F(VisualCardEditors, EditorClosedWithoutOkAnswersZeroAndStoresNothing)
{
    open(1);
    const QStringList before = formatRows();
    test::onNextModal<TfrmVisualCard_PrintFmt_Set_Edit>([](TfrmVisualCard_PrintFmt_Set_Edit *editor) {
        editor->C_DisplayLabel->setText(QStringLiteral("不要"));
        editor->close();
    });
    // Zero is the answer for a line that was not stored, even though the title had already been
    // changed in the editor.
    EXPECT_EQ(TfrmVisualCard_PrintFmt_Set_Edit::Execute(*visual, 0, 1), 0);
    EXPECT_EQ(formatRows(), before);
}

TEST_F(VisualCardEditors, RestoringDefaultsAsksFirstAndTheSwitchIsStoredOnClick)
{
    open(1);
    // Two lines are left, so the two answers can be told apart: after No there are still 2 rows,
    // after Yes the full 14.
    db->exec(QStringLiteral("delete from VisualCard_PrintFmt where intIndex>2"));
    TfrmVisualCard_PrintFmt_Set list(*visual, 1);
    MessageService::Script script;
    script.answer(MessageService::Answer::No);
    list.ActRestore->trigger();
    EXPECT_EQ(list.Grid->rowCount(), 2);
    script.answer(MessageService::Answer::Yes);
    list.ActRestore->trigger();
    EXPECT_EQ(list.Grid->rowCount(), 14);
    EXPECT_EQ(script.texts().last(), QStringLiteral("还原成功"));
    const bool before = visual->PrintRowIfFieldNotValue();
    // The list dialog has not been closed or confirmed at this point, so the click itself must
    // have stored the switch.
    list.C_PrintRowIfFieldNotValue->click();
    EXPECT_EQ(visual->PrintRowIfFieldNotValue(), !before);
}

TEST_F(VisualCardEditors, TrackOutsideTwoAndThreeIsShownAndSavedAsOne)
{
    // Shown is the position of the checked button, which is one less than the track saved: a
    // stored 2 checks button 1 and is saved as 2, while a stored 7 falls back to button 0 and is
    // saved as 1.
    struct Case { const char *stored; int shown; const char *saved; };
    const Case cases[] = {{"0", 0, "1"}, {"7", 0, "1"}, {"2", 1, "2"}, {"3", 2, "3"}};
    for (const Case &c : cases) {
        setIni(QStringLiteral("TrackNO"), QString::fromLatin1(c.stored));
        open(2);
        test::onNextModal<TfrmRDVCP_Option>([&c](TfrmRDVCP_Option *dialog) {
            EXPECT_TRUE(dialog->Frame->C_Track[c.shown]->isChecked()) << c.stored;
            dialog->B_OK->click();
        });
        VisualCardOptionDialog::Execute(*visual, 2);
        EXPECT_EQ(ini("TrackNO"), QString::fromLatin1(c.saved)) << c.stored;
    }
}

TEST_F(VisualCardEditors, DefaultsThenCloseLeaveTheConfigAlone)
{
    open(1);
    // 19200 differs from the default of 9600, so defaults that leaked into the file on closing
    // would change its bytes.
    setIni(QStringLiteral("BaudRate"), QStringLiteral("19200"));
    open(1);
    const QByteArray before = configBytes();
    test::onNextModal<TfrmSMJVisualCard_Option>([](TfrmSMJVisualCard_Option *dialog) {
        dialog->B_Defaults->click();
        EXPECT_EQ(dialog->Frame->C_BaudRate->value(), 9600);
        EXPECT_EQ(dialog->Frame->C_PrintOriginY->value(), 25);
        test::shot(*dialog, "VisualCardSmjOptions");
        dialog->close();
    });
    VisualCardOptionDialog::Execute(*visual, 1);
    EXPECT_EQ(configBytes(), before);
}

TEST_F(VisualCardEditors, EachPrintersDialogWritesOnlyItsOwnKeys)
{
    open(1);
    // The RCPV11 dialog's defaults differ from the SMJ's; the SMJ-only keys
    // must come through untouched.
    for (const char *key : {"ByteSize", "ParityIndex", "TimeOut", "DsrCheck", "PrintRowHeight", "Printer", "FontName",
                            "FontSize", "UseRfidCard"})
        setIni(QString::fromLatin1(key), QStringLiteral("untouched"));
    // The word untouched serves as a marker: a key the dialog writes loses it, a key the dialog
    // leaves alone keeps it. Printer was marked as well but belongs to this dialog, so it ends as
    // RDPrinter1.1.
    open(2);
    test::onNextModal<TfrmRDVCP_Option>([](TfrmRDVCP_Option *dialog) {
        dialog->B_Defaults->click();
        test::shot(*dialog, "VisualCardRcpv11Options");
        dialog->B_OK->click();
    });
    VisualCardOptionDialog::Execute(*visual, 2);
    EXPECT_EQ(ini("BaudRate"), QStringLiteral("57600"));
    EXPECT_EQ(ini("PrintMode"), QStringLiteral("1"));
    EXPECT_EQ(ini("Printer"), QStringLiteral("RDPrinter1.1"));
    for (const char *key : {"ByteSize", "ParityIndex", "TimeOut", "DsrCheck", "PrintRowHeight"})
        EXPECT_EQ(ini(key), QStringLiteral("untouched")) << key;

    // Now the roles are swapped. These keys are marked again because the first dialog has
    // overwritten at least Printer, while TimeOut and PrintRowHeight still carry their marks until
    // this dialog replaces them with 8000 and 30.
    for (const char *key : {"Printer", "FontName", "FontSize", "UseRfidCard"})
        setIni(QString::fromLatin1(key), QStringLiteral("untouched"));
    open(1);
    test::onNextModal<TfrmSMJVisualCard_Option>([](TfrmSMJVisualCard_Option *dialog) {
        dialog->B_Defaults->click();
        dialog->B_OK->click();
    });
    VisualCardOptionDialog::Execute(*visual, 1);
    EXPECT_EQ(ini("BaudRate"), QStringLiteral("9600"));
    EXPECT_EQ(ini("TimeOut"), QStringLiteral("8000"));
    EXPECT_EQ(ini("PrintRowHeight"), QStringLiteral("30"));
    for (const char *key : {"Printer", "FontName", "FontSize", "UseRfidCard"})
        EXPECT_EQ(ini(key), QStringLiteral("untouched")) << key;
}

TEST_F(VisualCardEditors, SettledBillGoesOntoTheCardByTheCashiersPrintMode)
{
    db->exec(QStringLiteral("insert into Sale_Bill (intID, vhrBillCode, vhrBuyerCardCode, vhrBuyerName, intBuyerType, "
                            "decAccountReceivable, decJF, dtmFillDate) values (7, 'XS001', 'VC0001', '王芳', 3, 88, 0, "
                            "'2026-12-14 10:00:00')"));
    open(1);
    struct Case { int mode; MessageService::Answer answer; bool printed; QStringList asked; };
    const QStringList question{QStringLiteral("结算成功！是否打印可视卡？")};
    // The modes that do not ask are given the answer that would lead to the opposite result:
    // PrintAtOnce prints despite No, and DoNotPrint stays silent despite Yes. Mode 3 neither asks
    // nor prints.
    const Case cases[] = {
        {VisualCardSettlePrint::Ask, MessageService::Answer::No, false, question},
        {VisualCardSettlePrint::Ask, MessageService::Answer::Yes, true, question},
        {VisualCardSettlePrint::PrintAtOnce, MessageService::Answer::No, true, {}},
        {VisualCardSettlePrint::DoNotPrint, MessageService::Answer::Yes, false, {}},
        {3, MessageService::Answer::Yes, false, {}},
    };
    for (const Case &c : cases) {
        // The face left by the case before has to go first, because the file's existence
        // afterwards is the proof that this case printed.
        QFile::remove(card->FaceFile());
        card->InsertCard();
        MessageService::Script script;
        script.answer(c.answer);
        EXPECT_EQ(VisualCardSettlePrint::Offer(visual.get(), c.mode, 7), c.printed) << c.mode;
        EXPECT_EQ(script.texts(), c.asked) << c.mode;
        EXPECT_EQ(QFile::exists(card->FaceFile()), c.printed) << c.mode;
        // A card that is still inside is sent out so that the next round can insert its own. The
        // check is needed because the card may already have left the printer.
        if (card->CardInside())
            card->Eject();
    }
}

} // namespace
} // namespace quellix
