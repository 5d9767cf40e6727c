/*
 * Carries sale notices outward and brings their inputs in. Message texts and pay summaries come
 * from the settle figures, delivery and counting go to the remote and data-access modules, and
 * questions to the user go through dialogs. It keeps no state of its own between calls.
 */
#include "SaleNoticeLinks.h"

#include "core/common/TDMSysWeb.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "members/TMemberController.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleSettleFigures.h"

namespace quellix {

// Figures must not be null, because the methods using it dereference it unchecked; members may be
// null.
SaleNoticeLinks::SaleNoticeLinks(Tdm_RemoteSvr &remote, TDMSys &sys, Tdm_DAO &dao,
                                 std::shared_ptr<SaleSettleFigures> figures, std::shared_ptr<TMemberController> members)
    : m_remote(remote), m_sys(sys), m_dao(dao), m_figures(std::move(figures)), m_members(std::move(members))
{
}

SaleNoticeLinks::~SaleNoticeLinks() = default;

void SaleNoticeLinks::PostWeixinMessage(int sendKind, int id, const QString &content)
{
    m_remote.PostWeixinMessage(sendKind, id, content, false);
}

// Without a member controller the show mode falls back to 0, so the text can still be built.
SaleNotices::SettleSMS SaleNoticeLinks::BuildSettleSMS(const SaleNotices::SMSInput &input)
{
    // How counted items are listed is the member setting's.
    return m_figures->BuildSettleSMS(input, m_sys.ShopName(), m_members ? m_members->GetPCardTimeShowModeForSaleSMS() : 0);
}

SaleNotices::PaySummary SaleNoticeLinks::GetBillPaySummary(int billId) { return m_figures->GetBillPaySummary(billId); }

QString SaleNoticeLinks::MakeMsgCateParam(int category) { return TDMSysWeb::MakeMsgCateParam(category); }

void SaleNoticeLinks::AddNotifySMSCount(int cardId, int count) { m_dao.AddNotifySMSCount(cardId, count); }

QDateTime SaleNoticeLinks::Now() { return m_sys.GetNow(); }

QString SaleNoticeLinks::ShopName() { return m_sys.ShopName(); }

bool SaleNoticeLinks::Ask(const QString &question)
{
    return MessageService::question(question, MessageService::hintCaption()) == MessageService::Answer::Yes;
}

// Execute takes the hint first, unlike this method; numbers and text are the caller's own
// variables. Any result but ResultOK returns false.
bool SaleNoticeLinks::EditSMS(QStringList &numbers, QString &text, const QString &hint)
{
    return TFrmSMSSendContent::Execute(hint, numbers, text) == TFrmSMSSendContent::ResultOK;
}

void SaleNoticeLinks::Show(const QString &text) { MessageService::information(text, MessageService::hintCaption()); }

} // namespace quellix
