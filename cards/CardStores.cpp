/*
 * Builds the card stores over one connection, which is held by reference and must outlive them;
 * each bill-list object is created on request and belongs to the caller.
 */
#include "CardStores.h"

#include "CardBillLists.h"
#include "CardTypeTimeRates.h"

namespace quellix {

CardStores::CardStores(DbConnection &db)
    : m_db(db), m_extraAccountItems(db), m_mappedItems(db), m_discounts(db), m_manageLog(db)
{
}

std::unique_ptr<CardBillLists> CardStores::BillLists(TDM_Member &member, std::function<QString(int payMode)> payModeName)
{
    return std::make_unique<CardBillLists>(m_db, member, std::move(payModeName));
}

void CardStores::ItemLabel(int itemId, QString &code, QString &name)
{
    CardTypeTimeRates::ItemLabel(m_db, itemId, code, name);
}

} // namespace quellix
