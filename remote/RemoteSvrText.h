#pragma once

// What the Tdm_RemoteSvr sources share among themselves: the basic service's
// path and the readable text of a caught error. Kept out of Tdm_RemoteSvr.h so
// callers of the data module never see them.
#include "core/tools/Exceptions.h"

#include <QString>

#include <exception>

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

} // namespace quellix::remotesvr
