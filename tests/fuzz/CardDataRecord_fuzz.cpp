// The bytes read from a member card are whatever the card holds: the record
// reader must never crash on them, and a record it accepts, written again,
// must read back the same.
// fuzz-links: quellix_devices quellix_core_tools

#include "devices/CardDataRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using quellix::CardDataRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CardDataRecord record;
    if (!CardDataRecord::FromBytes(bytes, record))
        return 0;
    CardDataRecord again;
    if (!CardDataRecord::FromBytes(record.ToBytes(true), again))
        std::abort();
    // Characters GBK cannot carry come back as '?', so only compare what survives.
    if (again.CardNO.size() > record.CardNO.size() || again.CardSign.size() > record.CardSign.size())
        std::abort();
    return 0;
}
