#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What an upload pass of the sale data reads of the running program: the
// shop, where and with which key it posts, who uploads and when, and where
// a failure is written. Passes run on worker threads too, so every answer
// must be safe to give there.
class ISaleUploadSession
{
public:
    virtual ~ISaleUploadSession() = default;

    virtual int ShopId() = 0;
    // The shop's .../UpLoad.ashx.
    virtual QString UploadUrl() = 0;
    // Never logged.
    virtual QString UploadKey() = 0;
    virtual QString UserName() = 0;
    // The business clock.
    virtual QDateTime Now() = 0;
    virtual void Log(const QString &text) = 0;
    // A failure only the shop can mend (its key refused) is told to
    // whoever works at the program, besides the log.
    virtual void TellShop(const QString &text) { Log(text); }
    // Whether the logged-in user may list settled bills again (the system
    // administrator alone).
    virtual bool MayRelist() = 0;
};

} // namespace quellix
