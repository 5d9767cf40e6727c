// Every remote reply is read as a result document, in UTF-8 or declared
// GB2312: a reply may be refused with an error, never crash the reader.
// fuzz-links: quellix_core_data quellix_core_tools

#include "core/tools/Exceptions.h"
#include "core/data/Tvx_XMLTools.h"

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(bytes);
        QString cause;
        try {
            Tvx_XMLTools::CheckResult(doc, cause);
        } catch (const Exception &) {
        }
        Tvx_XMLTools::GetNodeByPath(doc.documentElement(), "/Result/RecordSet", false);
        Tvx_XMLTools::XmlToBytes(doc);
    } catch (const Exception &) {
    }
    return 0;
}
