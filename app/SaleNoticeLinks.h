/*
 * One object plays both roles the notices need, data source and dialogs, so it can be passed for
 * each of the two interfaces. It borrows three modules by reference and shares ownership of the
 * figures and the member controller.
 */
#pragma once

#include "sale/SaleNotices.h"

#include <memory>

namespace quellix {

class SaleSettleFigures;
class TDMSys;
class TMemberController;
class Tdm_DAO;
class Tdm_RemoteSvr;

// The notices' sources over the remote, system and data-access modules and
// the bill's figures, and their dialogs through the message service.
class SaleNoticeLinks : public SaleNotices::ISources, public SaleNotices::IDialogs
{
public:
    SaleNoticeLinks(Tdm_RemoteSvr &remote, TDMSys &sys, Tdm_DAO &dao, std::shared_ptr<SaleSettleFigures> figures,
                    std::shared_ptr<TMemberController> members);
    ~SaleNoticeLinks() override;

    void PostWeixinMessage(int sendKind, int id, const QString &content) override;
    SaleNotices::SettleSMS BuildSettleSMS(const SaleNotices::SMSInput &input) override;
    SaleNotices::PaySummary GetBillPaySummary(int billId) override;
    QString MakeMsgCateParam(int category) override;
    void AddNotifySMSCount(int cardId, int count) override;
    QDateTime Now() override;
    QString ShopName() override;

    bool Ask(const QString &question) override;
    // Numbers and text are passed by non-const reference, so the dialog can work on the caller's
    // values directly.
    bool EditSMS(QStringList &numbers, QString &text, const QString &hint) override;
    void Show(const QString &text) override;

private:
    // The three references are not owned and must stay valid as long as this object.
    Tdm_RemoteSvr &m_remote;
    TDMSys &m_sys;
    Tdm_DAO &m_dao;
    std::shared_ptr<SaleSettleFigures> m_figures;
    // May be null; only the counted-item show mode is read from it.
    std::shared_ptr<TMemberController> m_members;
};

} // namespace quellix
