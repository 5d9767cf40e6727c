#pragma once

#include "core/sys/FailureRecord.h"

namespace quellix {

// The failed log-ins of each user (table SysUser_LoginFailure): every
// failure makes the next try of that user wait a little longer, up to a
// cap, and a good log-in forgets them. Nobody is ever locked out for good.
class LoginThrottle : public FailureRecord
{
public:
    explicit LoginThrottle(DbConnection &db);

    // Counts one more failure at `now` and answers the wait it earns.
    int RecordFailure(int userId, const QDateTime &now) { return DelayMs(Record(userId, now)); }
};

} // namespace quellix
