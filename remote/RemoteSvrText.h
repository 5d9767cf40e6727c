#pragma once

// What the Tdm_RemoteSvr sources share among themselves: the basic service's
// path and the readable text of a caught error. Kept out of Tdm_RemoteSvr.h so
// callers of the data module never see them.
#include "core/tools/Exceptions.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace quellix {
class SoapTransportError;
}

namespace quellix::remotesvr {

inline const QString kBasicPath = QStringLiteral("/WSBasic.asmx");

// Our own exceptions carry their (Chinese) message as a QString; anything
// else only has its what().
inline QString messageOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

// What a cashier reads of a call that got no answer from the server: the
// program's words for the transport's failure (its English text and the
// address go to the log only).
QString TransportFailureText(const SoapTransportError &error);
// What a refused log-in says: the server's own words, or for a cause code
// ("Err_...") what changed and where the shop mends it.
QString LoginRefusalText(const QString &cause);
// What a cashier reads of any refusal the server answered: for a cause code
// ("Err_...") the program's words (a code of its own for each code the
// chain server answers, the server's plain refusal for any other); a cause
// in the server's own words as it is.
QString RefusalText(const QString &cause);
// The cause codes RefusalText has words of their own for.
QStringList RefusalCodes();

} // namespace quellix::remotesvr
