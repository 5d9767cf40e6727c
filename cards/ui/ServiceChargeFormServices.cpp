/*
 * Runs service-charge verbs through the neighbours, either behind the wait dialog or at once, and
 * turns failures into exceptions; neighbours must be set before either call.
 */
#include "ServiceChargeFormServices.h"

#include "core/tools/Exceptions.h"

namespace quellix {

QDomDocument ServiceChargeFormServices::CallWaiting(const QString &verb, const QString &params, const QString &waitText) const
{
    QDomDocument reply;
    QString failure;
    const int outcome = neighbours->CallWaiting(verb, params, waitText, reply, failure);
    if (outcome == 2)
        throw Exception(failure);
    // Outcome 1 is success and 2 was raised above, so any other value counts as ended by the user.
    if (outcome != 1)
        throw Exception(QStringLiteral("操作被人为终止"));
    return reply;
}

QDomDocument ServiceChargeFormServices::Call(const QString &verb, const QString &params) const
{
    return ServiceChargeRun({.neighbours = *neighbours}).Call(verb, params);
}

} // namespace quellix
