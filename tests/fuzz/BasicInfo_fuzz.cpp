// The shop's basic information, the heartbeat's messages and card-operation
// results and the workstation notifications are pushed by the server: each
// is taken into its store or refused, never a crash.
// fuzz-links: quellix_remote quellix_core_data quellix_core_tools

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"

#include "FuzzQtApp.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Tdm_RemoteSvr remote;
    static RemoteSvrPush push(remote);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        push.ParseBasicInfo(text);
    } catch (const Exception &) {
    }
    // Nothing runs an event loop here: what the input posted is handled now.
    QCoreApplication::sendPostedEvents();
    push.GetBasicAttr(QStringLiteral("ShopName"));
    push.ShopRelationLines();
    return 0;
}
