#pragma once

#include "SoapCall.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quellix {

class ServerStore;

// What the stand-in server pushes to a shop, in its own tables: the named
// settings and the shop notices (with their edition) of the basic
// information, and the notifications addressed to the shop's workstations
// with their delivery state. Tests and the demo fill them through the
// setters; the operations read them.
class ShopPushData
{
public:
    ShopPushData() = delete;

    static void setBasicAttr(ServerStore &store, const QString &name, const QString &value);
    static QList<QPair<QString, QString>> basicAttrs(ServerStore &store);
    // The notices replace the stored ones; a shop that showed this edition
    // already is not sent them again.
    static void setShopNotices(ServerStore &store, int edition, const QStringList &lines);
    static int shopNoticeEdition(ServerStore &store);
    static QStringList shopNotices(ServerStore &store);

    // A notification for one workstation (0: every workstation of the
    // shop); its handle.
    static int addToShopNotify(ServerStore &store, int stationId, int cate, const QString &data, bool shouldCheck);
    // A notification that carries the handle the shop's request gave
    // (`echoHandle`) and is held back until `notBefore`; it needs no
    // confirmation. It answers a request of `chain` and reaches that chain's
    // workstations only (every chain's when '').
    static void addEchoNotify(ServerStore &store, int stationId, int cate, const QString &data, int echoHandle,
                              const QDateTime &notBefore, const QString &chain = QString());
    // The readers below see the notifications of the workstation's chain and
    // those addressed to no chain; workstation numbers repeat from chain to
    // chain, so a chain never takes or confirms another chain's.
    // Handles of the notifications still to be delivered to a workstation.
    static QList<int> pendingToShopNotify(ServerStore &store, int stationId, const QString &chain = QString());
    // "<ToShopNotifySet><Notify Cate=.. NotifyHandle=.. NotifyData=..
    // ShouldCheck=../>...</ToShopNotifySet>" of the pending ones; those that
    // need no confirmation count as delivered once sent.
    static QString takeToShopNotifySet(ServerStore &store, int stationId, const QString &chain = QString());
    // Marks the listed handles ("17,18") delivered; the number marked.
    static int confirmToShopNotify(ServerStore &store, int stationId, const QString &handles,
                                   const QString &chain = QString());

private:
    static void ensureTables(ServerStore &store);
};

} // namespace quellix
