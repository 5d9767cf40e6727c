#pragma once

#include <memory>

namespace quellix {

class ProgramModules;
class TDM_Notify;
class TDM_SMSSendQueue;
class Tdm_CSSMS;

// The messaging modules of a run: the SMS client every sender goes through,
// the reminder SMS queue and the messages inbox, joined to the system,
// member, remote and shell modules that start-up built before them.
class MessagingModules
{
public:
    // Creates them over the modules already made and binds every slot that
    // waited for them (the sending wrapper, the desk, the settings form, the
    // main window, the server's messages and access settings).
    explicit MessagingModules(ProgramModules &modules);
    ~MessagingModules();
    MessagingModules(const MessagingModules &) = delete;
    MessagingModules &operator=(const MessagingModules &) = delete;

    // The start-up's last steps: the queue reads its option.
    void Init();

    Tdm_CSSMS &sms() { return *m_sms; }
    TDM_SMSSendQueue &sendQueue() { return *m_queue; }
    TDM_Notify &notify() { return *m_notify; }

private:
    ProgramModules &m_modules;
    std::unique_ptr<TDM_SMSSendQueue> m_queue;
    std::unique_ptr<TDM_Notify> m_notify;
    std::unique_ptr<Tdm_CSSMS> m_sms;
};

} // namespace quellix
