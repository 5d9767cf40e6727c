// Every SOAP reply (uploads and the other calls alike) is read by one
// envelope reader and its result as a result document: a reply is taken or
// refused with an error, never a crash.
// fuzz-links: quellix_remote quellix_core_data quellix_core_tools

#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "remote/SoapEnvelope.h"

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const SoapEnvelope::Reply reply = SoapEnvelope::parse(body, QStringLiteral("TableRecordsUpload2"));
        if (reply.isFault || reply.result.isEmpty())
            return 0;
        const QDomDocument doc = Tvx_XMLTools::ParseXml(reply.result);
        QString cause;
        Tvx_XMLTools::CheckResult(doc, cause);
    } catch (const Exception &) {
    }
    return 0;
}
