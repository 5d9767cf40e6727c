// The serial IC card machine's replies are bytes off a wire: a frame is
// decoded or refused as "Data Invalid", never read past its end.
// fuzz-links: quellix_devices quellix_core_tools

#include "core/tools/Exceptions.h"
#include "devices/Hy14sProtocol.h"

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray characters(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Hy14sProtocol::DecodeReply(characters);
    } catch (const Exception &) {
    }
    Hy14sProtocol::BuildRequest(characters.left(300));
    return 0;
}
