// Messages and card-operation results ride on the heartbeat's reply, and
// notifications come for this workstation: any of them is taken or refused,
// never a crash.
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
    if (size == 0)
        return 0;
    const int kind = data[0] % 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        switch (kind) {
        case 0: {
            push.LoadMsgFromSvr(1, text);
            QString message, from;
            QDateTime time;
            int cate = 0;
            while (push.PopMessageFromSvr(message, time, from, cate)) {
            }
            break;
        }
        case 1:
            push.LoadCardOperateResults(text);
            break;
        default:
            push.DispatchToShopNotify(Tvx_XMLTools::ParseXml(text));
            break;
        }
    } catch (const Exception &) {
    }
    // Nothing runs an event loop here: what the input posted is handled now.
    QCoreApplication::sendPostedEvents();
    return 0;
}
