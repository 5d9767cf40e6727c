#include "CardTypeFixture.h"

#include "FormDriving.h"

#include "cards/ui/Tfm_CardTypeBatchChange.h"
#include "cards/ui/Tfm_FundModeSetting.h"
#include "cards/ui/Tfm_ModifyCardTypeInfo.h"
#include "cards/ui/Tfm_MoneyCardTypeCardToAvailableCard.h"
#include "cards/ui/TfrmMemberCardTypeEdit_WS.h"
#include "cards/ui/TfrmMemberCardTypeList.h"
#include "core/gui/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <thread>

using namespace quellix;
using test::CardTypeTest;

namespace {

// Every label and button of a form shows its whole text.
void expectNothingClipped(QWidget &form)
{
    // The form must really be shown, since a child widget does not count as visible until its
    // window is, and both loops would then check nothing. It stays shown on return, and callers
    // rely on that when they test isVisible() on its parts afterwards.
    form.adjustSize();
    form.show();
    QCoreApplication::processEvents();
    // A label that wraps may be narrower than its hint and still show its text on more lines, and
    // an empty one has nothing to cut off, so both are left out.
    for (QLabel *l : form.findChildren<QLabel *>())
        if (l->isVisible() && !l->wordWrap() && !l->text().isEmpty())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    for (QPushButton *b : form.findChildren<QPushButton *>())
        if (b->isVisible())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
}

} // namespace

// One editor class serves both kinds: 1 lays out a money card type, 2 a count card type. Each
// round opens it for a new type of shop 12, with 0 in place of a type's ID.
TEST_F(CardTypeTest, MoneyAndCountEditorsLayOutTheirKindsFields)
{
    for (int kind : {1, 2}) {
        TfrmMemberCardTypeEdit_WS form(*members->dm, 12, 0, kind, false);
        expectNothingClipped(form);
        EXPECT_EQ(form.windowTitle(), kind == 1 ? QStringLiteral("金额卡类型设置") : QStringLiteral("次卡类型设置"));
        bool countShown = false;
        bool chargeShown = false;
        // findChildren also returns hidden labels, so the text alone proves nothing and visibility
        // is part of the condition. Both flags start false, which lets a label that was never made
        // count the same as a hidden one.
        for (QLabel *l : form.findChildren<QLabel *>()) {
            countShown |= l->text() == QStringLiteral("次 数 比") && l->isVisible();
            chargeShown |= l->text() == QStringLiteral("收取方式") && l->isVisible();
        }
        // Kind 1 must give countShown false and chargeShown true, kind 2 the reverse.
        EXPECT_EQ(countShown, kind == 2);
        EXPECT_EQ(chargeShown, kind == 1);
        // With no type stored the editor proposes the first code. Both rounds see "01" because
        // neither saves anything.
        EXPECT_EQ(form.CodeEdit()->text(), QStringLiteral("01"));
        test::shot(form, kind == 1 ? "card-type-money" : "card-type-count");
        form.reject();
    }
}

TEST_F(CardTypeTest, ApplyOnANewTypeSavesItAndStartsTheNext)
{
    // Made before the editor, so that a message raised while it opens would be caught too.
    MessageService::Script script;
    {
        TfrmMemberCardTypeEdit_WS form(*members->dm, 12, 0, 2, false);
        form.show();
        form.NameEdit()->setText(QStringLiteral("十次卡"));
        // Apply saves without closing and turns the same editor to a further new type: the code
        // moves on to "02", the name is emptied and the button stays usable.
        QTest::mouseClick(form.ApplyButton(), Qt::LeftButton);
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form.CodeEdit()->text(), QStringLiteral("02"));
        EXPECT_TRUE(form.NameEdit()->text().isEmpty());
        EXPECT_TRUE(form.ApplyButton()->isEnabled());
        // The same name again is refused and nothing is sent.
        form.NameEdit()->setText(QStringLiteral("十次卡"));
        QTest::mouseClick(form.ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("十次卡 已经存在！")});
        form.reject();
    }
    // Two clicks on Apply but a single insert call: the duplicate name was stopped before anything
    // was sent.
    EXPECT_EQ(int(members->main->received(QStringLiteral("InsertMemberCardTypeR")).size()), 1);
    MemTable &t = members->dm->dxMD_MemberCardType;
    // The refused second attempt must leave no half-made row behind, neither as an open edit nor
    // as an extra row in the table the list shares.
    EXPECT_FALSE(t.isEditing());
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.asString(QStringLiteral("Name")), QStringLiteral("十次卡"));
    EXPECT_EQ(t.asInteger(QStringLiteral("ShopID")), 12);
}

TEST_F(CardTypeTest, ASharedTypeOfAnotherShopOpensReadOnlyAndAnEmptyRenewalFlagReadsTicked)
{
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsGlobal) VALUES (99, '01', '联盟卡', 1, 1)"));
    // This type is shared as well (IsGlobal 1) but belongs to shop 12, so it shows that sharing
    // alone does not lock a type; the owner's number counts too. Its CanFundAgain is NULL to
    // exercise the default of the check box.
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsGlobal, CanFundAgain) VALUES (12, '02', '本店卡', 1, 1, NULL)"));
    // The server gives out the IDs, so the list is loaded to learn them. Row 0 is the type of shop
    // 99 and row 1 the shop's own.
    members->dm->LoadCardTypeList();
    MemTable &t = members->dm->dxMD_MemberCardType;
    MessageService::Script script;
    {
        TfrmMemberCardTypeEdit_WS form(*members->dm, 12, t.valueAt(0, t.fieldIndex(QStringLiteral("ID"))).toInt(), 1, false);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("该类型是共享卡类型,不能修改!")});
        EXPECT_FALSE(form.OkButton()->isEnabled() && form.OkButton()->isEnabledTo(&form) && form.CodeEdit()->isEnabledTo(&form));
        // isEnabledTo looks at the widget and its parents below the form, so a disabled panel
        // around the editor counts as well, while the state of the form itself does not.
        EXPECT_FALSE(form.CodeEdit()->isEnabledTo(&form));
        form.reject();
    }
    script.clear();
    TfrmMemberCardTypeEdit_WS own(*members->dm, 12, t.valueAt(1, t.fieldIndex(QStringLiteral("ID"))).toInt(), 1, false);
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_TRUE(own.CodeEdit()->isEnabledTo(&own));
    // Starts false so that a missing check box fails the test just like an unticked one.
    bool ticked = false;
    for (QCheckBox *c : own.findChildren<QCheckBox *>())
        if (c->text() == QStringLiteral("允许续卡存款"))
            ticked = c->isChecked();
    EXPECT_TRUE(ticked);
    // Saving untouched must send what the box showed: the stored NULL was read as ticked and goes
    // out as the value 1.
    QTest::mouseClick(own.OkButton(), Qt::LeftButton);
    EXPECT_EQ(members->sentArg(QStringLiteral("UpdateMemberCardType"), QStringLiteral("membercardtypexml"))
                  .contains(QStringLiteral("<intCanFundAgain Value=\"1\"/>")),
              true);
}

TEST_F(CardTypeTest, PackageEditorsOfBothStylesAndACodeWithALetter)
{
    // Both styles are opened for a new package type. They differ in the fund mode button, which
    // only the old style shows, and in the number of candidates offered.
    for (bool newStyle : {true, false}) {
        Tfm_ModifyCardTypeInfo form(services, 0, newStyle, false);
        expectNothingClipped(form);
        // It opens and can be made to fit a 1024x768 screen less the
        // window's frame, "放弃退出" on it.
        EXPECT_LE(form.sizeHint().width(), 1008) << newStyle;
        EXPECT_LE(form.minimumSizeHint().width(), 1008) << newStyle;
        EXPECT_LE(form.minimumSizeHint().height(), 728) << newStyle;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("新增套餐卡类型"));
        EXPECT_EQ(form.FundModeButton()->isVisible(), !newStyle);
        // The type has no ID yet, so even where the button is visible it cannot be used.
        EXPECT_FALSE(form.FundModeButton()->isEnabled());
        // The new style offers no package items.
        EXPECT_EQ(form.CandidateList()->count(), newStyle ? 3 : 4);
        test::shot(form, newStyle ? "package-card-type-new-style" : "package-card-type-old-style");
        MessageService::Script script;
        form.CodeEdit()->clear();
        // Text set from code is not filtered key by key as typing may be, so the letter gets as
        // far as the check made on saving.
        form.CodeEdit()->setText(QStringLiteral("12A"));
        form.NameEdit()->setText(QStringLiteral("护理卡"));
        QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
        // The order matters here: the question comes first and the code is examined only after it
        // is answered, so a bad code yields two texts.
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定保存套餐卡类型的设置吗 ?"),
                                               QStringLiteral("卡类型编号不能含数字以外的字符")}));
        script.clear();
        // The refused save left the changes pending, so rejecting the form asks before it gives
        // them up.
        form.reject();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定放弃修改吗?")});
    }
}

// The caller learns the outcome from the form after it has closed: Saved() tells that something
// was stored, and the ID in Data(), which started as 0, now names the server's row. The final
// query uses that ID to prove it is the right one.
TEST_F(CardTypeTest, SaveAndExitAnswersTheNewTypesId)
{
    MessageService::Script script;
    Tfm_ModifyCardTypeInfo form(services, 0, true, false);
    form.NameEdit()->setText(QStringLiteral("护理卡"));
    QTest::mouseClick(form.SaveExitButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定保存套餐卡类型的设置并退出吗 ?")});
    EXPECT_TRUE(form.Saved());
    EXPECT_GT(form.Data().CardTypeID(), 0);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT Name FROM SvrCardTypes WHERE ID=?"), {form.Data().CardTypeID()}).toString(),
              QStringLiteral("护理卡"));
}

TEST_F(CardTypeTest, FundModeEditorWithoutModesOffersOnlyANewMode)
{
    const qint64 type = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '05', '护理卡', 3)"));
    // Leaves both lists as they were handed in, which stands for a type with no fund modes at all.
    // Saving has nothing to act on then, so its button is disabled while the one for a new mode
    // still works.
    neighbours.fundModes = [](QStringList &, QList<int> &, int) {};
    MessageService::Script script;
    Tfm_FundModeSetting form(services, int(type), false, QStringLiteral("05:护理卡"));
    expectNothingClipped(form);
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    test::shot(form, "fund-modes");
    QTest::mouseClick(form.NewButton(), Qt::LeftButton);
    // The name was left blank, so the new mode is refused with this one text.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("未设置新增存款模式名称")});
    EXPECT_TRUE(script.texts().size() == 1);
}

TEST_F(CardTypeTest, ListRefusesOtherShopsTypesAndKeepsTheTemporaryCardDefault)
{
    {
        // The empty list lives in its own scope and is gone before types are seeded. With no types
        // there is nothing to pick as the temporary card's default, so the combo is disabled.
        TfrmMemberCardTypeList empty(services, false);
        EXPECT_FALSE(empty.TempCardCombo()->isEnabled());
        EXPECT_EQ(empty.TempCardCombo()->count(), 0);
    }
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsGlobal) VALUES (99, '01', '联盟卡', 1, 1)"));
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsStop) VALUES (12, '03', '停用卡', 1, 1)"));
    MessageService::Script script;
    TfrmMemberCardTypeList list(services, false);
    expectNothingClipped(list);
    test::shot(list, "card-type-list");
    // Opening the list loads the types by itself. The combo holds both, the stopped one included,
    // and selects neither because no default has been chosen yet.
    EXPECT_EQ(list.TempCardCombo()->count(), 2);
    EXPECT_EQ(list.TempCardCombo()->currentIndex(), -1);
    // A type of another shop that it does not share (the chain's server may
    // list one) is kept apart from the shared ones.
    MemTable &t = members->dm->dxMD_MemberCardType;
    // Put straight into the shared table, so it exists only in memory. The rows are now 0, a type
    // shared by shop 99; 1, the shop's own stopped type; 2, a type of shop 99 that is not shared.
    t.append();
    t.setValue(QStringLiteral("ID"), 77);
    t.setValue(QStringLiteral("ShopID"), 99);
    t.setValue(QStringLiteral("Name"), QStringLiteral("他店卡"));
    t.setValue(QStringLiteral("SaleType"), 1);
    t.setValue(QStringLiteral("IsGlobal"), 0);
    t.post();
    // Rows 0 and 2 both belong to another shop, but IsGlobal picks the text: Edit on row 0 speaks
    // of a shared type, Edit on row 2 of one that is not this shop's. Row 1 passes the owner check
    // and is held back from conversion by being stopped.
    const struct
    {
        int row;
        TfrmMemberCardTypeList::Command command;
        QString message;
    } cases[] = {{0, TfrmMemberCardTypeList::Edit, "该类型是共享卡类型,不能修改"},
                 {2, TfrmMemberCardTypeList::Edit, "该卡类型不是本店卡类型"},
                 {0, TfrmMemberCardTypeList::Delete, "该类型是共享卡类型,不能删除"},
                 {2, TfrmMemberCardTypeList::StopStart, "该卡类型不是本店卡类型"},
                 {1, TfrmMemberCardTypeList::Convert, "该卡类型已被停用不能进行该操作"}};
    for (const auto &c : cases) {
        script.clear();
        // Run takes no row; it works on the table's current one, so the move has to come first.
        t.moveTo(c.row);
        list.Run(c.command);
        EXPECT_EQ(script.texts(), QStringList{c.message});
    }
    // The stopped type's command reads "启用"; starting it again flips the row.
    t.moveTo(1);
    list.Run(TfrmMemberCardTypeList::StopStart);
    EXPECT_EQ(t.asInteger(QStringLiteral("IsStop")), 0);
    // A money type converts only with the new style on.
    script.clear();
    // Row 1 is no longer stopped, so the same command that was refused above for that reason now
    // gets as far as the check on the run parameter.
    list.Run(TfrmMemberCardTypeList::Convert);
    EXPECT_EQ(script.texts(),
              QStringList{QStringLiteral("要使用该功能需要在“系统运行参数-会员”中设置启用套餐卡新特性参数")});
    list.TempCardCombo()->setCurrentIndex(1);
    // The choice is stored at once, without a save step, as the type's ID followed by ";1". Combo
    // index 1 is table row 1, hence the ID read from there.
    EXPECT_EQ(runParams.value(QStringLiteral("TempCardDefaultCardType")),
              QStringLiteral("%1;1").arg(t.valueAt(1, t.fieldIndex(QStringLiteral("ID"))).toInt()));
}

// A type the editors add after the list opened shows its whole name.
TEST_F(CardTypeTest, TheListsColumnsFollowATypeAddedOrRenamedWhileOpen)
{
    TfrmMemberCardTypeList list(services, false);
    list.show();
    MemTable &t = members->dm->dxMD_MemberCardType;
    const QString added = QStringLiteral("储值卡储值卡储值卡");
    t.append();
    t.setValue(QStringLiteral("ID"), 78);
    t.setValue(QStringLiteral("ShopID"), 12);
    t.setValue(QStringLiteral("Name"), added);
    t.setValue(QStringLiteral("SaleType"), 1);
    t.post();
    // Lets work the list may have queued in answer to the new row run before the width is
    // measured.
    QCoreApplication::processEvents();
    QTableView *grid = list.Grid();
    // The column is found by its heading, so the test survives a change of column order. The
    // assertion after the loop stops it before -1 is used as a column.
    int nameColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("名称"))
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    EXPECT_GE(grid->columnWidth(nameColumn), grid->fontMetrics().horizontalAdvance(added));
    // Twice the text needs about twice the width, so the column has to grow again and cannot pass
    // on the width it got for the first name.
    const QString renamed = added + added;
    t.edit();
    t.setValue(QStringLiteral("Name"), renamed);
    t.post();
    QCoreApplication::processEvents();
    EXPECT_GE(grid->columnWidth(nameColumn), grid->fontMetrics().horizontalAdvance(renamed));
}

// Right after a type is added through the list's own editor, the row the
// manager clicks is the one "修改" opens, whichever row that is, and the
// added type is the one highlighted until another is clicked.
TEST_F(CardTypeTest, EditOpensTheHighlightedRowAfterATypeWasAdded)
{
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '01', '金卡', 1)"));
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '02', '银卡', 1)"));
    MessageService::Script script;
    TfrmMemberCardTypeList list(services, false);
    list.show();
    // The clicks below aim at cell positions, which need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    MemTable &t = members->dm->dxMD_MemberCardType;
    ASSERT_EQ(t.rowCount(), 2);
    QTableView *grid = list.Grid();
    int nameColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("名称"))
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    const auto click = [&](int row) {
        const QModelIndex at = grid->model()->index(row, nameColumn);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // grid around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return grid->currentIndex().row() == row;
    };
    // What "修改" opens: the editor's type and the name it shows.
    const auto edited = [&] {
        QString opened;
        // Registered before Run, because the editor is modal and Run does not come back until it
        // is closed. If no editor opens, the result stays empty and the comparison fails.
        test::onNextModal<TfrmMemberCardTypeEdit_WS>([&](TfrmMemberCardTypeEdit_WS *editor) {
            opened = editor->NameEdit()->text();
            editor->reject();
        });
        list.Run(TfrmMemberCardTypeList::Edit);
        return opened;
    };
    // The table grows by one in each round, from two rows to five. In the first round row 0 is
    // clicked, 次卡十次 is added and must be what Edit opens; then row 0 is clicked again and Edit
    // must open 金卡.
    const struct
    {
        const char *added;
        int clicked;
        const char *expected;
    } cases[] = {{"次卡十次", 0, "金卡"}, {"钻石卡", 1, "银卡"}, {"白金卡", 0, "金卡"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.added);
        // The first row is highlighted before the type is added, so a click
        // on it after the add changes nothing in the grid's own eyes.
        ASSERT_TRUE(click(c.clicked));
        test::onNextModal<TfrmMemberCardTypeEdit_WS>([&](TfrmMemberCardTypeEdit_WS *editor) {
            editor->NameEdit()->setText(QString::fromUtf8(c.added));
            QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
        });
        list.Run(TfrmMemberCardTypeList::NewMoney);
        // The added type is looked up by name in all rows, so nothing is assumed about where it
        // lands. If it is absent, the message texts show why the editor refused it.
        bool listed = false;
        for (int row = 0; row < t.rowCount(); ++row)
            listed = listed || t.textAt(row, t.fieldIndex(QStringLiteral("Name"))) == QString::fromUtf8(c.added);
        ASSERT_TRUE(listed) << script.texts().join(QLatin1Char('|')).toStdString();
        // The added type is the one marked.
        EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), nameColumn).data().toString(),
                  QString::fromUtf8(c.added));
        // No click in between: the command must follow the highlight to the added type.
        EXPECT_EQ(edited(), QString::fromUtf8(c.added));
        ASSERT_TRUE(click(c.clicked));
        EXPECT_EQ(edited(), QString::fromUtf8(c.expected));
        test::shot(list, "card-type-list-after-add");
    }
}

TEST_F(CardTypeTest, ReadOnlyListOffersNoCommand)
{
    // The second argument opens the list for reading only.
    TfrmMemberCardTypeList list(services, true);
    EXPECT_FALSE(list.Action(TfrmMemberCardTypeList::NewMoney)->isEnabled());
    EXPECT_FALSE(list.Action(TfrmMemberCardTypeList::Delete)->isEnabled());
}

TEST_F(CardTypeTest, BatchChangeAndConversionDialogs)
{
    // The order of the seeds matters: the dialogs below are given fixed numbers, 2 for 次卡A and 1
    // for 储值A, which match their places here.
    for (const QVariantList &t : {QVariantList{"01", "储值A", 1}, QVariantList{"03", "次卡A", 2}, QVariantList{"04", "次卡B", 2},
                                  QVariantList{"05", "套餐A", 3}})
        svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, ?, ?, ?)"), t);
    CardTypeListCommands commands(services);
    MessageService::Script script;
    Tfm_CardTypeBatchChange change(commands, 2, 2, QStringLiteral("次卡A"));
    expectNothingClipped(change);
    test::shot(change, "card-type-batch-change");
    // Only 次卡B is left to change to: 次卡A is the type being changed, and the other two are of other
    // kinds.
    ASSERT_EQ(change.NewTypeCombo()->count(), 1);
    EXPECT_EQ(change.NewTypeCombo()->itemText(0), QStringLiteral("04:次卡B"));
    // The single candidate is not chosen in advance, so the click is refused until the user picks
    // it.
    QTest::mouseClick(change.ChangeButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("尚未指定新的卡类型")});

    script.clear();
    Tfm_MoneyCardTypeCardToAvailableCard convert(services, commands, 1, QStringLiteral("储值A"));
    expectNothingClipped(convert);
    test::shot(convert, "money-card-conversion");
    QTest::mouseClick(convert.ConvertButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("尚未选择目标套餐卡类型")});
    convert.TypeCombo()->setCurrentIndex(0);
    script.clear();
    QTest::mouseClick(convert.ConvertButton(), Qt::LeftButton);
    // No cards were seeded, so there is nothing to convert even with a target chosen, and the
    // dialog closes by itself.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("该金额卡类型下面没有可以用于转换的会员卡")});
    EXPECT_FALSE(convert.isVisible());
}

TEST_F(CardTypeTest, AConversionRunLogsEachCardAndCannotBeClosedWhileRunning)
{
    const qint64 money = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '01', '储值A', 1)"));
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '05', '套餐A', 3)"));
    // Two cards of the money type, numbered 900 and 901; the log is searched for these numbers at
    // the end.
    for (int i = 0; i < 2; ++i)
        svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, CardTypeID, State) VALUES (12, ?, ?, 0)"),
                {QStringLiteral("90%1").arg(i), money});
    // Atomic because the test sets it while the conversion, which runs beside the test's own
    // thread, keeps reading it. It is declared ahead of the dialog so that it outlives it.
    std::atomic<bool> release{false};
    // The conversion is held until the test lets it go; polled in short
    // steps and bounded, so a failed check cannot leave it running.
    neighbours.moneyCardToPackageCard = [&](int, int, bool, bool) {
        // 12000 steps of 5 ms hold a card for 60 seconds at most. Once released the flag stays
        // set, so the second card passes without waiting.
        for (int i = 0; i < 12000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    CardTypeListCommands commands(services);
    MessageService::Script script;
    Tfm_MoneyCardTypeCardToAvailableCard convert(services, commands, int(money), QStringLiteral("储值A"));
    convert.show();
    convert.TypeCombo()->setCurrentIndex(0);
    // The click returns while the first card is still held, which is what allows the checks on a
    // running conversion that follow.
    QTest::mouseClick(convert.ConvertButton(), Qt::LeftButton);
    EXPECT_TRUE(script.texts().last().startsWith(QStringLiteral("该金额卡类型下共有[2]")));
    EXPECT_TRUE(convert.StopButton()->isEnabled());
    script.clear();
    // Closing is refused with a message, and the window must still be there afterwards.
    convert.close();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前正在进行转化，不能在此时关闭窗口 !")});
    EXPECT_TRUE(convert.isVisible());
    release = true;
    // Waits with the event loop running, so that the progress and the end of the conversion can
    // reach the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return convert.Result(); }, 60000));
    EXPECT_EQ(script.texts().last(), QStringLiteral("从金额卡转化为套餐卡操作完成"));
    const QString log = convert.LogView()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("转化会员卡 卡号：900 操作完成")));
    EXPECT_TRUE(log.contains(QStringLiteral("转化会员卡 卡号：901 操作完成")));
    // One entry for each of the two cards.
    EXPECT_EQ(logged.size(), 2);
}
