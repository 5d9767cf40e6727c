/*
 * Checks the dialog that issues or edits a member card together with its customer. The dialog
 * works with two frames: the real customer frame, which writes to the member service, and a card
 * frame replaced here by a scripted one that logs its calls and accepts or refuses a save. On OK
 * the customer is stored first, then the card is saved with that customer's id. Tests call
 * Prepare, then Setup or show, and only then type and save; the order of the logged calls and the
 * rows in SvrMembers are the evidence.
 */
#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include "members/TDM_Member.h"
#include "members/ui/IMemberCardFrame.h"
#include "members/ui/TFram_MemberInfo.h"
#include "members/ui/TfrmMemberCardInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quellix::test {
namespace {

// The card-issue frame as the dialog sees it: it records what it was told
// and saves or refuses as the test says. `onSave` runs as the card is saved.
class ScriptedCardFrame : public IMemberCardFrame
{
public:
    // The line edit belongs to its Qt parent, so the frame keeps a plain pointer and does not
    // delete it.
    explicit ScriptedCardFrame(QWidget *parent) : m_widget(new QLineEdit(parent))
    {
        record.addField(QStringLiteral("RecNo"), FieldType::Integer);
        record.addField(QStringLiteral("ID"), FieldType::Integer);
        record.addField(QStringLiteral("CardNO"), FieldType::String);
        record.addField(QStringLiteral("MemberID"), FieldType::Integer);
        record.open();
    }

    QStringList calls;
    // A value above 0 is the id the next save returns, and it stays in force until the test
    // changes it.
    int nextCardId = 0;              // 0: the save is refused
    QString saveMessage;
    std::function<void()> onSave;
    bool localShop = true;
    bool shared = false;
    int loadedMemberId = 0;          // the member of an existing card
    std::function<QString()> makeCardNO;

    QWidget *Widget() override { return m_widget; }
    // Logs "load", the card id and the sale type, and drops the number and code of the previous
    // card. An existing card brings loadedMemberId with it; a new one (id 0) has no member. The
    // name is left as it was.
    void LoadCard(int cardId, int saleType, bool, bool, int) override
    {
        calls << QStringLiteral("load %1 %2").arg(cardId).arg(saleType);
        m_cardId = cardId;
        m_memberId = cardId > 0 ? loadedMemberId : 0;
        m_safe.clear();
        m_cardNo.clear();
    }
    bool ValidateInput() override
    {
        calls << QStringLiteral("check");
        return true;
    }
    int SaveCard(QString &message) override
    {
        // The call is logged before its outcome is known, so a refused save shows up too. With no
        // code the entry ends in a space, as in "save 12 赵六 ", and the tests compare with that.
        calls << QStringLiteral("save %1 %2 %3").arg(m_memberId).arg(m_name, m_safe);
        if (onSave)
            onSave();
        message = saveMessage;
        // Only an accepted save adds a record, so CardRecord holds nothing from a refused one.
        if (nextCardId > 0) {
            record.append();
            record.setValue(QStringLiteral("ID"), nextCardId);
            record.setValue(QStringLiteral("CardNO"), m_cardNo);
            record.setValue(QStringLiteral("MemberID"), m_memberId);
            record.post();
        }
        return nextCardId;
    }
    void SetReadOnly(bool readOnly) override { this->readOnly = readOnly; }
    void SetOnMakeCardNO(std::function<QString()> generator) override { makeCardNO = std::move(generator); }
    int CardID() const override { return m_cardId; }
    QString CardNO() const override { return m_cardNo; }
    void SetCardNO(const QString &cardNo) override { m_cardNo = cardNo; }
    int MemberID() const override { return m_memberId; }
    void SetMemberID(int memberId) override { m_memberId = memberId; }
    void SetMemberName(const QString &name) override { m_name = name; }
    QString PSWSafe() const override { return m_safe; }
    void SetPSWSafe(const QString &code) override { m_safe = code; }
    void SetCanInputFirstMoney(bool) override {}
    void SetDefGainType(int) override {}
    bool IsLocalShopCard() const override { return localShop; }
    bool IsSharedCard() const override { return shared; }
    QString CardShopName() const override { return QStringLiteral("东门店"); }
    MemTable &CardRecord() override { return record; }

    MemTable record;
    bool readOnly = false;

private:
    QLineEdit *m_widget;
    int m_cardId = 0;
    int m_memberId = 0;
    QString m_name;
    QString m_safe;
    QString m_cardNo;
};

class MemberCardInfo : public MemberForms
{
protected:
    // The frame of the latest dialog. The dialog receives the ownership, so use this pointer only
    // while that dialog exists.
    ScriptedCardFrame *frame = nullptr;
    std::function<void(ScriptedCardFrame &)> prepareFrame;

    void SetUp() override
    {
        MemberForms::SetUp();
        useLocalSettingsAndRights();
        host.canUseEnroll = [] { return false; };
        host.makeCardFrame = [this](QWidget *parent) {
            auto made = std::make_unique<ScriptedCardFrame>(parent);
            frame = made.get();
            // Runs before the frame is handed over, so that its settings are in place when the
            // dialog first calls LoadCard.
            if (prepareFrame)
                prepareFrame(*made);
            return std::unique_ptr<IMemberCardFrame>(std::move(made));
        };
    }
    // Asks the service's own table and not the dialog, so it tells what was really stored.
    int membersNamed(const QString &name)
    {
        return server(QStringLiteral("select count(*) from SvrMembers where Name=?"), {name}).toInt();
    }
    int memberIdNamed(const QString &name)
    {
        return server(QStringLiteral("select ID from SvrMembers where Name=?"), {name}).toInt();
    }
    static void typeCustomer(TfrmMemberCardInfo &d, const QString &name)
    {
        d.MemberFrame()->Edit(QStringLiteral("Name"))->setText(name);
    }
};

// The customer is written before the card; a refused card leaves the
// customer stored (and shown with its id), so the next try edits that
// customer instead of adding a second one.
TEST_F(MemberCardInfo, ACustomerSavedBeforeARefusedCardStaysAndIsEditedNextTime)
{
    m->dm->SetNeedCardPSWSafe(false);
    TfrmMemberCardInfo dialog(s);
    dialog.Prepare(0, 0, 1, 0, false, QString());
    dialog.show();
    // After show the card is loaded from the event loop, so the test waits for the frame's first
    // call before it types. Tests that call Setup directly need no such wait.
    ASSERT_TRUE(waitFor([&] { return frame && !frame->calls.isEmpty(); }));
    typeCustomer(dialog, QStringLiteral("赵六"));
    shot(dialog, "member-card-info");
    // -1 cannot be a count, so it would show that onSave did not run. The value 1 means the
    // customer was already stored when the card was being saved.
    int storedWhenCardSaved = -1;
    frame->onSave = [&] { storedWhenCardSaved = membersNamed(QStringLiteral("赵六")); };
    frame->saveMessage = QStringLiteral("会员卡号已被使用");

    MessageService::Script script;
    dialog.OKButton()->click();
    EXPECT_EQ(QStringList{QStringLiteral("会员卡号已被使用")}, script.texts());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(1, storedWhenCardSaved);
    const int memberId = memberIdNamed(QStringLiteral("赵六"));
    ASSERT_GT(memberId, 0);
    // The dialog has to take over the new id at once; with 0 the next try would add a second
    // customer.
    EXPECT_EQ(memberId, dialog.MemberFrame()->MemberID());
    // The last entry is still the save, so a refused card is not followed by a reload that would
    // lose the input.
    EXPECT_EQ(QStringLiteral("save %1 赵六 ").arg(memberId), frame->calls.last());
    EXPECT_TRUE(dialog.OKButton()->isEnabled());

    // The second try: the customer is renamed as an edit, the card goes.
    typeCustomer(dialog, QStringLiteral("赵六六"));
    frame->saveMessage.clear();
    frame->nextCardId = 501;
    script.clear();
    dialog.OKButton()->click();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_EQ(501, dialog.Result());
    // No row under the old name and the same id under the new one: the row was edited, not added
    // again.
    EXPECT_EQ(0, membersNamed(QStringLiteral("赵六")));
    EXPECT_EQ(memberId, memberIdNamed(QStringLiteral("赵六六")));
    // After the successful save the dialog loads the card again under its new id, 501, with sale
    // type 1.
    EXPECT_EQ(QStringLiteral("load 501 1"), frame->calls.last());
}

// Set-up by kind and rights, and the label of another shop's card.
TEST_F(MemberCardInfo, SetUpFollowsKindRightsAndTheCardsShop)
{
    const int owner = addMember(QStringLiteral("0007"), QStringLiteral("钱七"));
    struct Case
    {
        // A cardId of 0 is a new card and 9 an existing one. An entry of 0 in rights takes that
        // right away: 302 blocks a new card and 325 the existing one, and both turn OK off and
        // make the card frame read-only.
        int cardId, saleType;
        bool pswSafe, localShop, shared;
        QMap<int, int> rights;
        const char *caption;
        bool chooseButtons, packageBalance, okEnabled, cardReadOnly, otherShopShown;
        const char *otherShop;
    } cases[] = {
        {0, 1, true, true, false, {}, "会员卡信息－－金额卡", true, false, true, false, false, ""},
        {0, 2, false, true, false, {{302, 0}}, "会员卡信息－－次卡", true, false, false, true, false, ""},
        {9, 3, true, false, true, {}, "会员卡信息－－套餐卡", false, true, true, false, true, "异店卡,共享会员卡,店铺:东门店"},
        {9, 1, true, false, false, {{325, 0}}, "会员卡信息－－金额卡", false, false, false, true, true, "异店卡,店铺:东门店"},
    };
    for (const Case &c : cases) {
        rights = c.rights;
        m->dm->SetNeedCardPSWSafe(c.pswSafe);
        // Must be set before the dialog is built. It holds references to this round's case, and
        // the next round replaces it.
        prepareFrame = [&](ScriptedCardFrame &f) {
            f.localShop = c.localShop;
            f.shared = c.shared;
            f.loadedMemberId = owner;
        };
        TfrmMemberCardInfo dialog(s);
        dialog.Prepare(c.cardId, 0, c.saleType, 0, true, QString());
        dialog.Setup();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(QString::fromUtf8(c.caption), dialog.windowTitle());
        // isHidden is used because this dialog is not shown: isVisible would be false for every
        // child, whatever the dialog had set.
        EXPECT_EQ(c.pswSafe, !dialog.PSWSafeButton()->isHidden());
        EXPECT_EQ(c.chooseButtons, !dialog.SelectMemberButton()->isHidden());
        EXPECT_EQ(c.chooseButtons, !dialog.NewMemberButton()->isHidden());
        EXPECT_EQ(c.packageBalance, !dialog.PackageBalanceButton()->isHidden());
        EXPECT_EQ(c.okEnabled, dialog.OKButton()->isEnabled());
        EXPECT_EQ(c.cardReadOnly, frame->readOnly);
        EXPECT_EQ(c.otherShopShown, !dialog.OtherShopLabel()->isHidden());
        if (c.otherShopShown)
            EXPECT_EQ(QString::fromUtf8(c.otherShop), dialog.OtherShopLabel()->text());
        // A new card starts without a customer; an existing one brings the owner the frame
        // reported.
        EXPECT_EQ(c.cardId > 0 ? owner : 0, dialog.MemberFrame()->MemberID());
    }
}

// "应用" three times and a cancel hand back the third card; the card list
// collects all three, and a fourth saved with "确定(&O)" joins them.
TEST_F(MemberCardInfo, ApplyMakesCardAfterCardForNewCustomers)
{
    m->dm->SetNeedCardPSWSafe(false);
    MessageService::Script script;
    // The same steps run through both entry points: ExecuteNew returns only the last card's id,
    // while ExecuteToDataSet also fills the caller's table.
    for (const bool toDataSet : {false, true}) {
        MemTable cards;
        cards.addField(QStringLiteral("RecNo"), FieldType::Integer);
        cards.addField(QStringLiteral("ID"), FieldType::Integer);
        cards.addField(QStringLiteral("MemberID"), FieldType::Integer);
        cards.open();
        // This record is missing from the expected ids, so the call has to empty the table first.
        // The table is also kept between the two inner rounds, so the second must not add to the
        // first one's cards.
        cards.appendRecord({1, 77, 0});   // what the list held before
        for (const bool cancelAtEnd : {true, false}) {
            int made = 0;
            // The steps are registered before Execute is called, because that call blocks until
            // the dialog closes; they run inside its event loop and may use the locals of this
            // round.
            onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *d) {
                ASSERT_TRUE(waitFor([&] { return frame && !frame->calls.isEmpty(); }));
                for (int i = 1; i <= 3; ++i) {
                    // The two flags and the counter keep the names distinct over all rounds, for
                    // instance 新客011 for the first customer of the first round.
                    typeCustomer(*d, QStringLiteral("新客%1%2%3").arg(toDataSet).arg(cancelAtEnd).arg(i));
                    frame->nextCardId = 600 + i;
                    d->ApplyButton()->click();
                    // "load 0 2" as the last call means that the card was saved and the form then
                    // reset for another new card of sale type 2.
                    made += frame->calls.last() == QStringLiteral("load 0 2") ? 1 : 0;
                    // The id has to return to 0, or the next name would rename the customer just
                    // stored.
                    EXPECT_EQ(0, d->MemberFrame()->MemberID());
                }
                if (cancelAtEnd) {
                    // Cancelling drops only the empty form; the three cards already applied stay,
                    // so the result is 603 and not 0.
                    d->reject();
                    return;
                }
                typeCustomer(*d, QStringLiteral("新客%1末").arg(toDataSet));
                frame->nextCardId = 604;
                d->OKButton()->click();
            });
            const int result = toDataSet ? TfrmMemberCardInfo::ExecuteToDataSet(s, 0, 0, &cards, true, 0, 2)
                                         : TfrmMemberCardInfo::ExecuteNew(s, 0, 0, 2, 0, true);
            EXPECT_EQ(3, made);
            EXPECT_EQ(cancelAtEnd ? 603 : 604, result);
            if (toDataSet) {
                QList<int> ids;
                for (cards.first(); !cards.eof(); cards.next())
                    ids << cards.asInteger(QStringLiteral("ID"));
                // The cancelled round gives three ids; the other adds 604 from the OK button.
                EXPECT_EQ((cancelAtEnd ? QList<int>{601, 602, 603} : QList<int>{601, 602, 603, 604}), ids);
            }
        }
    }
}

// The protection code is asked as the card is saved only while setting 609
// is on; a cancelled request still saves the card, without a code.
TEST_F(MemberCardInfo, ProtectionCodeIsAskedOnlyWhenTheShopWantsIt)
{
    // asked is the expected number of prompts and code the value that must reach the card frame.
    // The middle case is the cancelled prompt: asked once, empty code, card still saved.
    struct Case
    {
        bool setting;
        bool answered;
        int asked;
        const char *code;
    } cases[] = {{false, true, 0, ""}, {true, false, 1, ""}, {true, true, 1, "k9"}};
    for (const Case &c : cases) {
        m->dm->SetNeedCardPSWSafe(c.setting);
        TfrmMemberCardInfo dialog(s);
        int asked = 0;
        // Stands in for the prompt, so it has to be set before btnOKClick; the counter shows
        // whether it was called at all.
        dialog.AskPSWSafe = [&](QString &code, QWidget *) {
            ++asked;
            code = c.answered ? QStringLiteral("k9") : QString();
            return c.answered;
        };
        dialog.Prepare(0, 0, 1, 0, false, QString());
        dialog.Setup();
        typeCustomer(dialog, QStringLiteral("孙%1%2").arg(c.setting).arg(c.answered));
        frame->nextCardId = 700;
        MessageService::Script script;
        dialog.btnOKClick();
        EXPECT_EQ(c.asked, asked);
        EXPECT_EQ(QDialog::Accepted, dialog.result());
        // The whole entry is compared, so customer id, name and code are checked together: with
        // code k9 and both flags true it reads "save", the id, 孙11 and k9.
        EXPECT_TRUE(frame->calls.contains(QStringLiteral("save %1 孙%2%3 %4")
                                              .arg(dialog.MemberFrame()->MemberID())
                                              .arg(c.setting)
                                              .arg(c.answered)
                                              .arg(QLatin1String(c.code))))
            << frame->calls.join(QLatin1Char('|')).toStdString();
    }
}

// Changing the card's owner asks first; "No" keeps the owner.
TEST_F(MemberCardInfo, ChangingTheOwnerAsksAndMovesTheCard)
{
    const int owner = addMember(QStringLiteral("0007"), QStringLiteral("钱七"));
    const int other = addMember(QStringLiteral("0008"), QStringLiteral("周八"));
    prepareFrame = [&](ScriptedCardFrame &f) { f.loadedMemberId = owner; };
    // Each answer gets a new dialog, so card 9 starts with its first owner both times.
    for (const bool yes : {false, true}) {
        TfrmMemberCardInfo dialog(s);
        // Replaces the choice of a member, so the other customer is picked without a window.
        dialog.SelectMemberID = [&](QWidget *) { return other; };
        dialog.Prepare(9, 0, 1, 0, false, QString());
        dialog.Setup();
        MessageService::Script script;
        // The answer is queued before the call, because ChangeCardOwner asks while it runs.
        script.answer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);
        dialog.ChangeCardOwner();
        ASSERT_EQ(1, script.texts().size());
        // The card frame and the customer frame must agree after either answer; otherwise the
        // dialog would show one customer and save the card for another.
        EXPECT_EQ(yes ? other : owner, frame->MemberID());
        EXPECT_EQ(yes ? other : owner, dialog.MemberFrame()->MemberID());
    }
}

} // namespace
} // namespace quellix::test
