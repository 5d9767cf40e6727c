#include "VisualCardSettlePrint.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/TDM_VisualCard.h"

namespace quellix {

bool VisualCardSettlePrint::Offer(TDM_VisualCard *visual, int mode, int billId, QWidget *parent)
{
    if (!visual || !visual->DeviceUsable() || mode == DoNotPrint || billId <= 0)
        return false;
    if (mode != PrintAtOnce
        && MessageService::question(QStringLiteral("结算成功！是否打印可视卡？"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, parent)
               != MessageService::Answer::Yes)
        return false;
    try {
        visual->PrintSaleBill(billId);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), parent);
        return false;
    }
    return true;
}

} // namespace quellix
