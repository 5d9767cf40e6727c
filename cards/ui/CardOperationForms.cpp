/*
 * Puts the card-operation windows behind one shared object and registers nine function numbers on
 * it. The handlers and the caller of Register share its ownership, so it lives as long as the last
 * of them, and each window is opened with the same stored services.
 */
#include "CardOperationForms.h"

#include "TfrmMemberCardManage.h"
#include "TfrmMemberCardPSWReSet.h"
#include "TfrmMemberCardPSW_WS.h"

#include "core/tools/Exceptions.h"
#include "core/gui/FunctionRegistry.h"

#include <memory>

namespace quellix {

namespace {

// The windows over the services start-up handed in once.
class CardOperationWindows final : public ICardOperationWindows
{
public:
    explicit CardOperationWindows(CardOperationServices services) : m_services(std::move(services)) {}

    void ShowCardManage(int page, const QString &cardNo, QWidget *parent) override
    {
        // The number is cast without a check, so a caller must pass one that
        // MemberCardManage::Page has.
        TfrmMemberCardManage::ShowCardManage(m_services, MemberCardManage::Page(page), cardNo, parent);
    }
    void ShowChangePassword(const QString &cardNo, QWidget *parent) override
    {
        TfrmMemberCardPSW_WS::ShowChangePassword(m_services, cardNo, parent);
    }
    // Not part of the interface: the handler of 314 reaches it through the concrete type, and the
    // card number starts empty.
    void ShowPasswordReset(QWidget *parent) { TfrmMemberCardPSWReSet::ShowPasswordReset(m_services, QString(), parent); }

private:
    CardOperationServices m_services;
};

} // namespace

std::shared_ptr<ICardOperationWindows> CardOperationForms::Register(FunctionRegistry &systemWin,
                                                                   CardOperationServices services)
{
    // The guard is the one the cashier shares: wrong entries count across
    // every window of the run.
    auto windows = std::make_shared<CardOperationWindows>(std::move(services));
    // The page is looked up once, at registration, and its result is dereferenced directly, so a
    // number added here needs a page in PageOfFunction.
    for (const int function : {306, 307, 304, 311, 303, 305, 309, 802}) {
        const MemberCardManage::Page page = *MemberCardManage::PageOfFunction(function);
        systemWin.RegisterFunction(function, [windows, page](FunctionCall &call) {
            windows->ShowCardManage(page, QString(), call.parent);
            return true;
        });
    }
    systemWin.RegisterFunction(314, [windows](FunctionCall &call) {
        windows->ShowPasswordReset(call.parent);
        return true;
    });
    return windows;
}

} // namespace quellix
