#pragma once

#include <QDomElement>
#include <QString>

#include <functional>
#include <optional>

namespace quellix {

// What the bill's commands ask or tell the cashier on their way: the cashier
// window answers with its message boxes and the administrator's check, a
// test with scripted answers.
class ISaleBillPrompts
{
public:
    virtual ~ISaleBillPrompts() = default;
    // A notice the cashier only acknowledges.
    virtual void Inform(const QString &text) = 0;
    // Why a command stops.
    virtual void Refuse(const QString &text) = 0;
    // A yes-or-no question; true for yes.
    virtual bool Confirm(const QString &question) = 0;
    // The administrator confirms a right; true when he did.
    virtual bool AdminCheck(const QString &right) = 0;
    // The master card's child cards to choose from; answers the card
    // number chosen, none when the cashier cancelled.
    virtual std::optional<QString> ChooseChildCard(const QDomElement &childCards) = 0;
    // The card's password is typed and checked by `check` until it passes
    // or the cashier gives up; true when it passed.
    virtual bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check) = 0;
    // The member's picture.
    virtual void ShowMemberImage(const QString &imageName) = 0;
};

} // namespace quellix
