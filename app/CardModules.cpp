#include "CardModules.h"

#include "CardBillPrinter.h"
#include "CardIssueRules.h"
#include "CardListScreens.h"
#include "CardOperationNeighbours.h"
#include "CardOperationScreens.h"
#include "CardOperationSettings.h"
#include "CardTypeNeighbours.h"
#include "CommonRemoteCallAdapter.h"
#include "DaoCommonAdapter.h"
#include "MemberModules.h"
#include "ServiceChargeNeighbours.h"

#include "cards/CardOperationServices.h"
#include "cards/CardStores.h"
#include "cards/CentConvertGiftExchange.h"
#include "cards/ServiceChargeRecords.h"
#include "cards/ui/CardIssueFormServices.h"
#include "cards/ui/CardListForms.h"
#include "cards/ui/CardListServices.h"
#include "cards/ui/CardOperationForms.h"
#include "cards/ui/CardsForms.h"
#include "cards/ui/ServiceChargeFormServices.h"
#include "cards/ui/ServiceChargeForms.h"
#include "cards/ui/TfmCardAccountHistory.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "members/ui/MemberFormServices.h"
#include "platform/FingerprintEnroll.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

CardModules::CardModules(const Neighbours &n)
{
    TDMSys &s = n.sys;
    // The card-type screens (308) over the member module's card types, the
    // card-account client's deposit modes and the generic call.
    m_operationNeighbours = std::make_unique<CardOperationNeighbours>(s, n.daoCommon, n.thread, n.sale, n.accounts, n.dao,
                                                                      n.wallet);
    m_availableCards = std::make_unique<AvailableCardNeighbours>(n.remoteCall, n.accounts, n.uploads, s);
    m_stores = std::make_unique<CardStores>(s.ADOConnSQL());
    m_typeNeighbours = std::make_unique<CardTypeNeighbours>(s, n.remote, n.remoteCall, n.uploads, n.accounts, n.sale);
    const CardTypeServices cards{.member = n.members.member(),
                                 .dao = n.dao,
                                 .stores = *m_stores,
                                 .server = *m_typeNeighbours,
                                 .shop = *m_typeNeighbours,
                                 .context = n.common};
    CardsForms::Register(n.systemWin, cards);

    // The card dialog: new cards with their first deposit over the member
    // data layer, the card-account client's deposit modes, the
    // recalculation queue and the administrator's consent.
    m_issueRules = std::make_unique<CardIssueRules>(s, n.daoCommon, n.members, n.accounts, n.thread, n.shell, n.employee);
    m_issueForms = std::make_shared<CardIssueFormServices>(CardIssueFormServices{
        .customer = *n.members.forms(),
        .cardTypes = cards,
        .dao = n.dao,
        .issue = {.context = *m_issueRules, .wallet = *m_operationNeighbours},
        .user = s,
        .rules = *m_issueRules,
        .gainCalculator = n.gains,
    });

    // The service-charge run (334): the card verbs through the generic call,
    // the shop's record of each charge through the data access object under
    // the database lock, the notice SMS through the SMS client, and the
    // question after log-in that the member settings switch on.
    m_serviceCharges = std::make_unique<ServiceChargeFormServices>();
    ServiceChargeFormServices &charges = *m_serviceCharges;
    m_serviceChargeNeighbours = std::make_unique<ServiceChargeNeighbours>(n.remote, n.remoteCall, n.dao, s, n.messaging);
    charges.neighbours = m_serviceChargeNeighbours.get();
    charges.wait = &n.wait;
    charges.context = &n.common;
    m_serviceChargeRecords = std::make_unique<ServiceChargeRecords>(s.ADOConnSQL());
    charges.records = m_serviceChargeRecords.get();
    ServiceChargeForms::Register(n.systemWin, charges);

    CreateOperationWindows(n);
    CreateCardList(n);
}

// Freed with the program's module set, after the members, the cashier's
// module and the shell they point at; none of them calls out as it goes.
CardModules::~CardModules() = default;

void CardModules::CreateOperationWindows(const Neighbours &n)
{
    // The card-operation window (deposit, withdrawal, loss, activation,
    // change, return, password) and the password reset over the member
    // module, the card-account client and the shop's settings.
    TDMSys &s = n.sys;
    CardOperationServices ops{MemberCardManageServices{
        .member = n.members.member(),
        .accounts = n.accounts,
        .controller = n.members.controller(),
        .dao = n.dao,
        .context = *m_operationNeighbours,
        .wallet = *m_operationNeighbours,
    }};
    ops.stores = m_stores.get();
    m_operationSettings = std::make_unique<CardOperationSettings>(s, n.dao, n.members.member(), n.sale);
    ops.payModes = m_operationSettings.get();
    ops.settings = m_operationSettings.get();

    // The deposit's commission split with the cashier's calculators and the
    // shop's switches, the card list as a picker, the fingerprint search of
    // members, the points page's exchange of points for gifts and the
    // printing of the card bills.
    ops.gainCalculator = &n.gains;
    ops.gains = m_operationNeighbours.get();
    const CardListServices list{.member = n.members.member(), .controller = n.members.controller(), .user = s};
    m_operationScreens = std::make_unique<CardOperationScreens>(s, n.members.forms(), list, n.shell, n.memberEnroll);
    ops.screens = m_operationScreens.get();
    // The points page exchanges over the program's gift catalogue; one
    // exchange serves, as the windows are modal.
    m_giftExchange = std::make_unique<CentConvertGiftExchange>(s.ADOConnSQL(), n.members.controller(), *m_operationNeighbours);
    ops.gifts = m_giftExchange.get();
    ops.catalogue = &n.members.gifts();
    // The printing service was made before the card modules.
    m_billPrinter = std::make_unique<CardBillPrinter>(n.billPrint, n.members.member());
    ops.printer = m_billPrinter.get();

    m_operationWindows = CardOperationForms::Register(n.systemWin, std::move(ops));
}

void CardModules::CreateCardList(const Neighbours &n)
{
    // The card list (302, 803) with its points commands, the gift catalogue
    // (801), the card account history and the special-operation history
    // (335), opening the member card dialog and the card-operation window.
    m_listScreens = std::make_unique<CardListScreens>(n.members.forms(), *m_operationWindows, *m_operationNeighbours);
    CardListForms::Register(n.systemWin, CardListFormServices{
        .list = {.member = n.members.member(), .controller = n.members.controller(), .user = n.sys},
        .screens = *m_listScreens,
        .gifts = n.members.gifts(),
        .remote = n.remoteCall,
    });
}

void CardModules::ShowCardAccountHistory(int cardId, QWidget *parent)
{
    TfmCardAccountHistory::ShowCardAccountHistory(*m_operationNeighbours, cardId, parent);
}

} // namespace quellix
