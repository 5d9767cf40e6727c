#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quellix {

// Where the mass-SMS collection of member mobile numbers asks what lives in
// folders above the common module: the mirror's local copy, the member
// filter and the shop choice, both dialogs. The messaging wiring answers it.
class IMemberMobileSources
{
public:
    virtual ~IMemberMobileSources() = default;
    // The semi-offline mirror's check of its local copy of the member data.
    virtual void EnsureLocalCopy() = 0;
    // The member filter over the local database, answering (mobile, phone)
    // of every selected member; nothing when the user cancelled.
    virtual std::optional<QList<std::pair<QString, QString>>> FilterMembers() = 0;
    // The shop choice: the items shown and their shop ids; the chosen shop
    // id or nothing when cancelled.
    virtual std::optional<int> SelectShop(const QStringList &items, const QList<int> &shopIds) = 0;
};

} // namespace quellix
