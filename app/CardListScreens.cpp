/*
 * Opens the member card dialog, with a flag set when the card id is zero or less.
 */
#include "CardListScreens.h"

#include "members/ui/TfrmMemberCardInfo.h"

namespace quellix {

int CardListScreens::ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent)
{
    return TfrmMemberCardInfo::ExecuteToDataSet(*m_memberForms, cardId, 0, &out, cardId <= 0, cardTypeId, saleType,
                                                parent);
}

} // namespace quellix
