#include "DeviceModules.h"

#include "DeviceLinks.h"
#include "MemberCardNOLink.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "devices/CardMachines.h"
#include "devices/TDM_CustomerDisplay.h"
#include "devices/TDM_VisualCard.h"
#include "devices/TSwipeCard.h"
#include "devices/Tdm_CardDevice.h"
#include "devices/ui/DevicesForms.h"
#include "devices/ui/Tfm_CardPwdInputCancel.h"
#include "devices/ui/Tfram_MemberCardNO.h"
#include "devices/ui/VisualCardDialogs.h"
#include "members/TDM_Member.h"
#include "shell/TdmSystemWin.h"

namespace quellix {

DeviceModules::DeviceModules(TDMSys &sys, Tdm_DAO &dao, TDM_Member &member, FingerprintReader &fingerprint,
                             TdmSystemWin &systemWin)
    : m_member(member)
{
    // Visual card: the configured printer; a failure is told and the run
    // goes on without a usable printer.
    // Every reader asks a card password behind the prompt window.
    ICardPwdPrompt &prompt = Tfm_CardPwdInputCancel::Prompt();
    m_machines = std::make_unique<CardMachines>(prompt);
    m_visualCard = std::make_unique<TDM_VisualCard>(sys.GetConfigFileName(), sys.ADOConnSQL(), sys.SystemProfile(),
                                                    &m_machines->Rcpv11(), &m_machines->Smj());
    TDM_VisualCard::SetInstance(m_visualCard.get());
    try {
        m_visualCard->Open();
    } catch (const std::exception &e) {
        MessageService::error(QStringLiteral("可视卡模块初始化错误,") + QString::fromUtf8(e.what()));
    }
    // The card device: the configured reader under the system card key; a
    // failure is told and the run goes on without a card device.
    m_cardDeviceServices = std::make_unique<DeviceServicesLink>(sys, 2);
    m_machines->RCP1009().Workstation = m_cardDeviceServices.get();
    m_cardDevice = std::make_unique<Tdm_CardDevice>(prompt);
    m_cardDevice->Fingerprint = &fingerprint;
    m_cardDevice->Services = m_cardDeviceServices.get();
    Tdm_CardDevice::SetInstance(m_cardDevice.get());
    try {
        // The RCPV11 printer's RF module reads cards on the printer's open connection.
        const bool rfid = m_visualCard->Device() == 2 && m_visualCard->UseRfidCard();
        m_machines->OpenCardDevice(sys, *m_cardDevice, rfid, int(m_visualCard->CommHandle()));
    } catch (const Exception &e) {
        MessageService::error(e.message());
    }
    // The member layer asks the card device for a made card standing for
    // the member's password.
    member.SetCardReader(this);
    // IC card making (315) keeps its register of made cards in the database.
    m_madeCards = std::make_unique<MadeCardRegisterLink>(dao);
    m_visualCardDialogs = std::make_unique<VisualCardDialogs>(*m_visualCard);
    m_visualCard->SetDialogs(*m_visualCardDialogs);
    DevicesFormServices deviceForms;
    deviceForms.sys = &sys;
    deviceForms.device = m_cardDevice.get();
    deviceForms.madeCards = m_madeCards.get();
    deviceForms.visualCard = m_visualCard.get();
    DevicesForms::Register(systemWin, deviceForms);
    // The card-number boxes of the card screens ask the member layer about an
    // inserted card.
    m_memberCardNO = std::make_unique<MemberCardNOLink>(member, sys);
    IMemberCardNOServices::SetDefault(m_memberCardNO.get());
    // The customer display; a display that does not open is told and stays
    // silent.
    m_swipeCard = std::make_unique<TSwipeCard>();
    TSwipeCard::SetInstance(m_swipeCard.get());
    m_customerDisplay = std::make_unique<TDM_CustomerDisplay>();
    TDM_CustomerDisplay::SetInstance(m_customerDisplay.get());
    try {
        m_customerDisplay->Open(sys.GetCustomerDisplayDevice(), sys.GetCustomerDisplayCom(), sys.GetCustomerDisplayBaud());
    } catch (const Exception &e) {
        MessageService::error(e.message());
    }
}

DeviceModules::~DeviceModules()
{
    if (TDM_CustomerDisplay::Instance() == m_customerDisplay.get())
        TDM_CustomerDisplay::SetInstance(nullptr);
    if (TSwipeCard::Instance() == m_swipeCard.get())
        TSwipeCard::SetInstance(nullptr);
    m_member.SetCardReader(nullptr);
    if (Tdm_CardDevice::Instance() == m_cardDevice.get())
        Tdm_CardDevice::SetInstance(nullptr);
    m_cardDevice.reset();
    if (IMemberCardNOServices::Default() == m_memberCardNO.get())
        IMemberCardNOServices::SetDefault(nullptr);
    m_memberCardNO.reset();
    if (TDM_VisualCard::Instance() == m_visualCard.get())
        TDM_VisualCard::SetInstance(nullptr);
    m_visualCard.reset();
    m_machines.reset();
}

std::optional<QString> DeviceModules::CardInReader()
{
    return m_cardDevice->CardPwdProtect ? m_cardDevice->ValidCardNO() : std::nullopt;
}

} // namespace quellix
