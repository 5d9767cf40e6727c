#pragma once

#include "core/sys/ISystemNeighbours.h"
#include "core/sys/ISystemPrompts.h"
#include "remoteui/IOnlinePageShop.h"

namespace quellix {

class ProgramModules;

// The system module's prompts over the message service and the event loop,
// and its neighbours over the program's modules, looked up when asked: the
// client-access service's server time and the fingerprint module's driver,
// neither while its module is not there.
class SystemLinks : public ISystemPrompts, public ISystemNeighbours, public IOnlinePageShop
{
public:
    explicit SystemLinks(ProgramModules &modules) : m(modules) {}

    void ShowMessage(const QString &text) override;
    bool AskQuestion(const QString &text) override;
    void Terminate() override;

    std::optional<QDateTime> ServerTime() override;
    bool EnrollDriverAttached() override;

    // The makers' pages: the shop's number, business date and online switch.
    int ShopId() override;
    QDate BusinessDate() override;
    bool OnlineVisible() override;

private:
    ProgramModules &m;
};

} // namespace quellix
