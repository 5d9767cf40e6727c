#pragma once

#include "members/IMemberCardReader.h"

#include <memory>

namespace quellix {

class CardMachines;
class DeviceServicesLink;
class FingerprintReader;
class MadeCardRegisterLink;
class MemberCardNOLink;
class TDMSys;
class TDM_CustomerDisplay;
class TDM_Member;
class TDM_VisualCard;
class TSwipeCard;
class Tdm_CardDevice;
class Tdm_DAO;
class TdmSystemWin;
class VisualCardDialogs;

// The devices of one run: the visual-card printer, the card reader under the
// system card key, the card-number boxes' default, the customer display and
// the second swipe slot, each published as the instance forms use. A device
// that does not open is told and the run goes on without it; IC card making
// is declared under its function number here.
class DeviceModules : public IMemberCardReader
{
public:
    DeviceModules(TDMSys &sys, Tdm_DAO &dao, TDM_Member &member, FingerprintReader &fingerprint,
                  TdmSystemWin &systemWin);
    // Withdraws what it published, the member layer's reader first.
    ~DeviceModules() override;
    DeviceModules(const DeviceModules &) = delete;
    DeviceModules &operator=(const DeviceModules &) = delete;

    CardMachines &machines() { return *m_machines; }
    Tdm_CardDevice &cardDevice() { return *m_cardDevice; }
    TDM_VisualCard &visualCard() { return *m_visualCard; }

    // --- IMemberCardReader: a made card in the reader stands for the
    // member's password only where the shop says so ---
    std::optional<QString> CardInReader() override;

private:
    TDM_Member &m_member;
    std::unique_ptr<CardMachines> m_machines;
    std::unique_ptr<TDM_VisualCard> m_visualCard;
    std::unique_ptr<VisualCardDialogs> m_visualCardDialogs;
    // The card device logs only wrong card passwords: security events.
    std::unique_ptr<DeviceServicesLink> m_cardDeviceServices;
    std::unique_ptr<Tdm_CardDevice> m_cardDevice;
    std::unique_ptr<MadeCardRegisterLink> m_madeCards;
    std::unique_ptr<MemberCardNOLink> m_memberCardNO;
    std::unique_ptr<TSwipeCard> m_swipeCard;
    std::unique_ptr<TDM_CustomerDisplay> m_customerDisplay;
};

} // namespace quellix
