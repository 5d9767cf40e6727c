#pragma once

#include "cards/ui/CardListServices.h"

#include <functional>
#include <memory>

namespace quellix {

struct MemberFormServices;

// The windows the card list opens, from the folders above cards: the member
// card dialog (members/ui with cards/ui), the card-operation window and the
// card's account history as start-up registered them.
class CardListScreens : public ICardListScreens
{
public:
    using ManageOpener = std::function<void(int page, const QString &cardNo, QWidget *parent)>;
    using HistoryOpener = std::function<void(int cardId, QWidget *parent)>;

    CardListScreens(std::shared_ptr<MemberFormServices> memberForms, ManageOpener manage, HistoryOpener history)
        : m_memberForms(std::move(memberForms)), m_manage(std::move(manage)), m_history(std::move(history))
    {
    }

    int ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent) override;
    void ShowCardManage(int page, const QString &cardNo, QWidget *parent) override { m_manage(page, cardNo, parent); }
    void ShowAccountHistory(int cardId, QWidget *parent) override { m_history(cardId, parent); }

    bool Complete() const { return m_memberForms && m_manage && m_history; }

private:
    std::shared_ptr<MemberFormServices> m_memberForms;
    ManageOpener m_manage;
    HistoryOpener m_history;
};

} // namespace quellix
