/*
 * Lets the member dialog work with the card-issue frame through the IMemberCardFrame interface.
 * Most calls go straight to the frame's fields; the adapter itself keeps only the number generator
 * and the id of the last save. The usual path is LoadCard, ValidateInput, SaveCard and then
 * CardRecord, which uses that saved id. The services are kept by reference and must outlive the
 * adapter.
 */
#include "MemberCardFrameAdapter.h"

#include "TFram_MemberCardInfo.h"

#include "core/data/MemTable.h"
#include "members/TDM_Member.h"

#include <QLineEdit>
#include <QRadioButton>

namespace quellix {

MemberCardFrameAdapter::MemberCardFrameAdapter(const CardIssueFormServices &services, QWidget *parent)
    : m_s(services), m_frame(new TFram_MemberCardInfo(services, parent))
{
}

QWidget *MemberCardFrameAdapter::Widget() { return m_frame; }

// An id above 0 loads that card and ignores the sale kind and card type; 0 or below starts a new
// card with them. The two payment flags are not used. The generator has to be set before this
// call, as it is asked only here.
void MemberCardFrameAdapter::LoadCard(int cardId, int saleType, bool, bool, int cardTypeId)
{
    if (cardId > 0) {
        m_frame->LoadExisting(cardId);
        return;
    }
    m_frame->LoadCard(saleType, cardTypeId);
    // A number made for the shop's next card is offered in an empty box.
    if (m_makeCardNO && m_frame->edtCardNO->text().trimmed().isEmpty())
        m_frame->edtCardNO->setText(m_makeCardNO());
}

bool MemberCardFrameAdapter::ValidateInput()
{
    return m_frame->ValidateInput();
}

int MemberCardFrameAdapter::SaveCard(QString &message)
{
    // The id is kept for CardRecord, which may have to read the new card's row.
    m_savedId = m_frame->SaveCard(message);
    return m_savedId;
}

void MemberCardFrameAdapter::SetReadOnly(bool readOnly) { m_frame->SetReadOnly(readOnly); }

void MemberCardFrameAdapter::SetOnMakeCardNO(std::function<QString()> generator) { m_makeCardNO = std::move(generator); }

int MemberCardFrameAdapter::CardID() const { return m_frame->CardID(); }

// Trimmed on reading, while SetCardNO writes the text as given, so the two can differ by outer
// spaces.
QString MemberCardFrameAdapter::CardNO() const { return m_frame->edtCardNO->text().trimmed(); }

void MemberCardFrameAdapter::SetCardNO(const QString &cardNo) { m_frame->edtCardNO->setText(cardNo); }

int MemberCardFrameAdapter::MemberID() const { return m_frame->MemberID; }

void MemberCardFrameAdapter::SetMemberID(int memberId) { m_frame->MemberID = memberId; }

void MemberCardFrameAdapter::SetMemberName(const QString &name) { m_frame->MemberName = name; }

QString MemberCardFrameAdapter::PSWSafe() const { return m_frame->SafeKey; }

void MemberCardFrameAdapter::SetPSWSafe(const QString &code) { m_frame->SafeKey = code; }

void MemberCardFrameAdapter::SetCanInputFirstMoney(bool can)
{
    m_frame->cxCE_FUNDMoney->setEnabled(can);
    // The account box is only ever switched off here: with true it keeps its present state, so a
    // box the frame has locked stays locked.
    m_frame->cxCE_AccountMoney->setEnabled(can && m_frame->cxCE_AccountMoney->isEnabled());
}

void MemberCardFrameAdapter::SetDefGainType(int gainType)
{
    // Only 2 selects the deposit kind; every other value falls back to the new-card kind.
    if (gainType == 2)
        m_frame->rbSaveMoney->setChecked(true);
    else
        m_frame->rbNewCard->setChecked(true);
}

// A card without an id yet counts as the local shop's, so the frame is asked only about existing
// cards.
bool MemberCardFrameAdapter::IsLocalShopCard() const { return m_frame->CardID() <= 0 || m_frame->OwnShopCard(); }

bool MemberCardFrameAdapter::IsSharedCard() const { return m_frame->SharedCard(); }

QString MemberCardFrameAdapter::CardShopName() const
{
    return m_frame->CardID() > 0 ? m_frame->CardRecord().value(QStringLiteral("ShopName")).toString() : QString();
}

MemTable &MemberCardFrameAdapter::CardRecord()
{
    // The dialog hands the saved card on to its opener: a new card's row is
    // read from the server once it exists.
    MemTable &card = m_frame->CardRecord();
    // A saved id wins over the frame's; after a save that gave 0 or below, the frame's own id is
    // used.
    const int id = m_savedId > 0 ? m_savedId : m_frame->CardID();
    // The row is read again only when it is missing or belongs to another id. If SaveCard gave 57
    // and the row still holds ID 0, card 57 is loaded; a row already holding 57 is returned as it
    // is.
    if (id > 0 && (card.isEmpty() || card.fieldCount() == 0 || card.value(QStringLiteral("ID")).toInt() != id)) {
        card.setFields(TDM_Member::CardFields(false));
        m_s.customer.member.LoadCardByID(id, card);
    }
    return card;
}

} // namespace quellix
