#pragma once

#include "CardOptMappedItems.h"
#include "ExtraAccountCateItems.h"
#include "MemberCardManageLog.h"
#include "UMemberCardTypeDiscountSet.h"

#include <QString>

#include <functional>
#include <memory>

namespace quellix {

class CardBillLists;
class DbConnection;
class TDM_Member;

// The card folder's stores over the shop's database, opened once by
// start-up and handed to the card screens, so that the dialogs call stores
// and never hold the connection themselves.
class CardStores
{
public:
    explicit CardStores(DbConnection &db);

    ExtraAccountCateItems &ExtraAccountItems() { return m_extraAccountItems; }
    CardOptMappedItems &MappedItems() { return m_mappedItems; }
    UMemberCardTypeDiscountSet &CardTypeDiscounts() { return m_discounts; }
    MemberCardManageLog &ManageLog() { return m_manageLog; }
    // The deposit bills and withdrawal records of a card, pay modes named
    // by the given look-up.
    std::unique_ptr<CardBillLists> BillLists(TDM_Member &member, std::function<QString(int payMode)> payModeName);
    // The code and name a local item is shown with.
    void ItemLabel(int itemId, QString &code, QString &name);

    // For the folder's data modules (card-type rules) that read the local
    // items themselves.
    DbConnection &Connection() { return m_db; }

private:
    DbConnection &m_db;
    ExtraAccountCateItems m_extraAccountItems;
    CardOptMappedItems m_mappedItems;
    UMemberCardTypeDiscountSet m_discounts;
    MemberCardManageLog m_manageLog;
};

} // namespace quellix
