#pragma once

#include "core/tools/Exceptions.h"

class QWidget;

namespace quellix {

// Stands in for the card-account balance dialog of the card accounts until
// it is built: it answers "功能尚未提供".
struct CardAccountBalancePending
{
    static void ShowAccountBalance(int, bool, bool, bool, QWidget *) { throw NotYetProvided(); }
};

} // namespace quellix
