/*
 * Decides after settlement whether a bill is printed on the visual card, and reports a printing
 * failure without passing it on.
 */
#include "VisualCardSettlePrint.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/TDM_VisualCard.h"

namespace quellix {

bool VisualCardSettlePrint::Offer(TDM_VisualCard *visual, int mode, int billId, QWidget *parent)
{
    // Only the two known modes print; any other value means none.
    if (!visual || !visual->DeviceUsable() || (mode != Ask && mode != PrintAtOnce) || billId <= 0)
        return false;
    // PrintAtOnce skips the question; in Ask mode every answer but Yes ends here.
    if (mode == Ask
        && MessageService::question(QStringLiteral("结算成功！是否打印可视卡？"), QStringLiteral("打印可视卡"),
                                    MessageService::Buttons::YesNo, parent)
               != MessageService::Answer::Yes)
        return false;
    // Only Exception is turned into a message; other exception types reach the caller.
    try {
        visual->PrintSaleBill(billId);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), parent);
        return false;
    }
    return true;
}

} // namespace quellix
