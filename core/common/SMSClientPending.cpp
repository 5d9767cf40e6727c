/*
 * Throws from the plain queries as well as from SendSMS, which therefore leaves chargedPoints and
 * sentCount untouched; instance() hands out one shared object built on first use.
 */
#include "SMSClientPending.h"

#include "core/tools/Exceptions.h"

namespace quellix {

bool SMSClientPending::LoggedIn() { throw NotYetProvided(); }
void SMSClientPending::RefreshAccountStatus() { throw NotYetProvided(); }
int SMSClientPending::AccountStatus() { throw NotYetProvided(); }
void SMSClientPending::SendSMS(const QString &, const QStringList &, double &, int &, const QString &)
{
    throw NotYetProvided();
}

SMSClientPending &SMSClientPending::instance()
{
    static SMSClientPending pending;
    return pending;
}

} // namespace quellix
