#pragma once

#include <memory>

namespace quellix {

class ClientAccessModules;
class MessagingHost;
class RemoteModules;
class TDMSys;
class TDMSysWeb;
class TDM_Notify;
class Tdm_CSSMS;
class Tdm_Common;
class TfrmMDIMain;

// The messaging modules of a run: the SMS client every sender goes through
// and the messages inbox, made early, right after the remote and
// client-access modules, so that the card data mirror, the card modules and
// the sheets take them by reference. The reminder SMS queue and the SMS
// window, which read the member and stock modules, are SMSSendModules.
class MessagingModules
{
public:
    // The main window, made last, parents the inbox's viewer while it is up.
    MessagingModules(TDMSys &sys, Tdm_Common &common, TDMSysWeb &web, RemoteModules &remote,
                     ClientAccessModules &clientAccess, const std::unique_ptr<TfrmMDIMain> &mainWindow);
    ~MessagingModules();
    MessagingModules(const MessagingModules &) = delete;
    MessagingModules &operator=(const MessagingModules &) = delete;

    Tdm_CSSMS &sms() { return *m_sms; }
    TDM_Notify &notify() { return *m_notify; }

private:
    TDMSysWeb &m_web;
    // What the inbox and the SMS client take from the program.
    std::unique_ptr<MessagingHost> m_host;
    std::unique_ptr<TDM_Notify> m_notify;
    std::unique_ptr<Tdm_CSSMS> m_sms;
};

} // namespace quellix
