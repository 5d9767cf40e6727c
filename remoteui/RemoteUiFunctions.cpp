/*
 * Declares the functions' numbers, captions and sizes of menu data in one pass, then declares the
 * status screen a second time with its opener. Both passes build that entry from statusEntry, so
 * its number and caption cannot drift apart.
 */
#include "RemoteUiFunctions.h"

#include "core/gui/FunctionRegistry.h"

#include <QMap>

namespace quellix {
namespace {

FunctionEntry statusEntry() { return {902, QStringLiteral("服务器状态"), 700, 180, true}; }

} // namespace

void RemoteUiFunctions::Register(FunctionRegistry &registry)
{
    // The map is keyed by number, so values() yields ascending order (709, 714, 715 and so on)
    // whatever the order of the list, and a repeated number would keep only the later entry.
    QMap<int, FunctionEntry> entries;
    for (const FunctionEntry &e : QList<FunctionEntry>{
            {709, QStringLiteral("管理在线"), 700, 60, true},
            {719, QStringLiteral("微信在线"), 700, 70},
            {721, QStringLiteral("Zelvane商城"), 700, 80},
            {722, QStringLiteral("Lorvant商城"), 700, 90},
            {723, QStringLiteral("在线管理平台"), 700, 100},
            {714, QStringLiteral("客户端与服务端项目同步..."), 700, 140},
            {715, QStringLiteral("客户端服务端员工数据同步..."), 700, 150},
            {717, QStringLiteral("客户端与服务端价格体系同步..."), 700, 160},
            {718, QStringLiteral("客户端从服务端完整同步重要数据..."), 700, 170},
            statusEntry(),
         })
        entries.insert(e.id, e);
    registry.DeclareAll(entries.values());
}

} // namespace quellix

namespace quellix {

void RemoteUiFunctions::RegisterStatusScreen(FunctionRegistry &registry, const Tfm_SvrAccessStatus::Services &services)
{
    FunctionEntry status = statusEntry();
    // The dispatcher opens it with the semi-offline group.
    status.opener = [services](FunctionCall &call) {
        Tfm_SvrAccessStatus::ShowSvrAccessStatus(services, true, call.parent);
        return true;
    };
    registry.Declare(status);
}

} // namespace quellix
