// The cashier decodes whatever a phone or a printed code shows the camera:
// no text may crash it, a refusal is the only failure, and a body scrambled
// with the key always decodes to a known kind or that refusal.
// fuzz-links: quellix_sale quellix_core_tools

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/CashierQRCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using quellix::CashierQRCode;
using quellix::Exception;
using quellix::Tvx_StrTools;

namespace {

const QString kFuzzQRKey = QStringLiteral("5D1A9C3E-2B7F-4E60-8D14-A3F2B9C07E51");

void decodeOrRefuse(const QString &scanned)
{
    try {
        const CashierQRCode::Payload p = CashierQRCode::Decode(scanned, kFuzzQRKey);
        if (p.scanned != scanned)
            std::abort();
    } catch (const Exception &e) {
        if (e.message() != QStringLiteral("当前版本不支持该二维码类别"))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // As scanned, and as the clear text of a well-formed code.
    decodeOrRefuse(QString::fromLatin1(input));
    decodeOrRefuse(Tvx_StrTools::ScrambleToHex(QString::fromUtf8(input), kFuzzQRKey));
    return 0;
}
