// The cashier's settlement and its notices, and the start-up repair of
// settlements a stopped program cut short.
#include "MessagingModules.h"
#include "MemberModules.h"
#include "ProgramModules.h"
#include "StockModules.h"
#include "SaleHost.h"
#include "SaleNoticeLinks.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/MessageService.h"
#include "data_access/Tdm_DAO.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "messaging/TDM_Notify.h"
#include "members/TMemberController.h"
#include "messaging/Tdm_CSSMS.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettlement.h"
#include "sale/SaleSettleFigures.h"
#include "sale/TDM_Sale.h"
#include "sale/Tdm_Arrange.h"
#include "stock/TDM_Material.h"

#include <QTimer>

namespace quellix {

void ProgramModules::CreateSettlementModules()
{
    TDMSys *s = sys.get();
    SaleSettlement::Context context;
    context.db = &s->ADOConnSQL();
    context.sale = sale.get();
    context.stock = &stock->material();
    context.lock = &s->DBLock();
    context.dao = dao.get();
    context.accounts = accountMgr.get();
    context.arrange = arrange.get();
    context.host = saleHost.get();
    settlement = std::make_unique<SaleSettlement>(std::move(context));

    // The figures read the bill's pay rows and the cashier's templates.
    saleNoticeLinks = std::make_unique<SaleNoticeLinks>(*remote, *s, *dao,
                                                        std::make_shared<SaleSettleFigures>(s->ADOConnSQL(), *sale),
                                                        members->sharedController());
    saleNotices = std::make_unique<SaleNotices>(*saleNoticeLinks, *saleNoticeLinks);
}

void ProgramModules::RepairInterruptedSettlements()
{
    saleNotices->SetSMSClient(&messaging->sms());
    // Once the loop runs, so the card-account calls of the repair find the
    // remote module started; what it did or could not do is logged and put
    // into the messages inbox.
    QTimer::singleShot(0, common.get(), [this] {
        QStringList texts;
        try {
            texts = settlement->RepairInterrupted();
        } catch (const std::exception &e) {
            texts << QStringLiteral("检查上次中断的收银结算时出错：") + QString::fromUtf8(e.what());
        }
        for (const QString &text : std::as_const(texts)) {
            common->LogText(text);
            messaging->notify().AddMessage(text);
        }
    });
}

} // namespace quellix
