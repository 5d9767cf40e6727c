#pragma once

#include "core/tools/Exceptions.h"

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace quellix {

// Stands in for the member-credit account dialog of the payment screens
// until it is built: it answers "功能尚未提供".
struct MemberCreditAccountPending
{
    static void ShowCreditAccount(int, const QString &, bool &, bool, const std::function<void(const QDate &)> &,
                                  QWidget *)
    {
        throw NotYetProvided();
    }
};

} // namespace quellix
