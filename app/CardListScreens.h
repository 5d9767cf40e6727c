#pragma once

#include "cards/ui/CardListServices.h"
#include "cards/ui/CardOperationForms.h"
#include "cards/ui/TfmCardAccountHistory.h"

#include <memory>

namespace quellix {

struct MemberFormServices;

// The windows the card list opens, from the folders above cards: the member
// card dialog (members/ui with cards/ui), the card-operation window and the
// card's account history as start-up registered them.
class CardListScreens : public ICardListScreens
{
public:
    CardListScreens(std::shared_ptr<MemberFormServices> memberForms, ICardOperationWindows &manage,
                    TfmCardAccountHistory::INeighbours &history)
        : m_memberForms(std::move(memberForms)), m_manage(manage), m_history(history)
    {
    }

    int ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent) override;
    void ShowCardManage(int page, const QString &cardNo, QWidget *parent) override
    {
        m_manage.ShowCardManage(page, cardNo, parent);
    }
    void ShowAccountHistory(int cardId, QWidget *parent) override
    {
        TfmCardAccountHistory::ShowCardAccountHistory(m_history, cardId, parent);
    }

private:
    std::shared_ptr<MemberFormServices> m_memberForms;
    ICardOperationWindows &m_manage;
    TfmCardAccountHistory::INeighbours &m_history;
};

} // namespace quellix
