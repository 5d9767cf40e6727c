#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace quellix {

class TDM_ClientAccess;
class Tdm_OnlineBuy;

// What the cloud-backup forms use, handed in by start-up.
struct CloudBackupServices
{
    TDM_ClientAccess *clientAccess = nullptr;
    Tdm_OnlineBuy *onlineBuy = nullptr;
    std::function<QString(const QString &name, const QString &defaultValue)> getRunParam;
    std::function<void(const QString &name, const QString &value)> setRunParam;
    std::function<void(const QString &text, int level)> log;
    std::function<QDateTime()> now;
    QString homeFolder;   // where the save dialog starts
};

} // namespace quellix
