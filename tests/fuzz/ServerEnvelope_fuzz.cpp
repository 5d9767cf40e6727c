// Any client may post anything to the stand-in server: the envelope reader
// answers a request or refuses it, never crashes, and never recurses with
// the input's nesting.
// fuzz-links: quellix_server_lib quellix_core_tools

#include "server/ServerEnvelope.h"

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto request = ServerEnvelope::parse(body))
        ServerEnvelope::reply(request->nameSpace, request->operation, true, request->operation);
    return 0;
}
