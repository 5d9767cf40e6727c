#pragma once

#include "core/sys/TDMSys.h"

namespace quellix::VisualCardSettings {

// The visual-card printer's keys of config.ini [VisualCard], read at start-up
// by the visual-card module: Device 0 none, 1 the SMJ printer, 2 the RCPV11
// printer; UseRfidCard puts the card reader on the RCPV11's own RF module.
inline int GetDevice(TDMSys &sys)
{
    bool ok = false;
    const int v = TDMSys::ReadIniValue(sys.GetConfigFileName(), QStringLiteral("VisualCard"), QStringLiteral("Device"),
                                       QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? v : 0;
}

inline void SetDevice(TDMSys &sys, int device)
{
    TDMSys::WriteIniValue(sys.GetConfigFileName(), QStringLiteral("VisualCard"), QStringLiteral("Device"),
                          QString::number(device));
}

inline bool GetUseRfidCard(TDMSys &sys)
{
    // Saved as "-1" for on; any other number but 0, or the word True, is on too.
    const QString text = TDMSys::ReadIniValue(sys.GetConfigFileName(), QStringLiteral("VisualCard"),
                                              QStringLiteral("UseRfidCard"), QStringLiteral("0")).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v != 0 : text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace quellix::VisualCardSettings
