// The parameter-string reader takes text from the server, from run
// parameters and from upgrade-script headers: none of it may crash it, and
// whatever a writer stores must read back.
// fuzz-links: quellix_core_tools

#include "core/tools/GbkCodec.h"
#include "core/tools/Tvx_StrTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using quellix::GbkCodec;
using quellix::Tvx_StrTools;

namespace {

bool survivesGbk(const QString &text)
{
    return GbkCodec::decode(GbkCodec::encode(text)) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Layout: name, a NUL, value, a NUL, then the parameter string; missing
    // parts are empty. The bytes arrive as GBK, as they do on the wire.
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\0');
    const QString name = GbkCodec::decode(parts.value(0));
    const QString value = GbkCodec::decode(parts.value(1));
    QString params = GbkCodec::decode(parts.size() > 2 ? input.mid(parts[0].size() + parts[1].size() + 2) : QByteArray());

    (void)Tvx_StrTools::GetParamValue(params, name);
    (void)Tvx_StrTools::GetParamValueRaw(params, name);
    (void)Tvx_StrTools::UrlDecode(params);
    (void)Tvx_StrTools::UrlDecodeBytes(input);

    if (!value.isEmpty() && survivesGbk(name) && survivesGbk(value)) {
        Tvx_StrTools::SetParamValue(params, name, value);
        if (Tvx_StrTools::GetParamValue(params, name) != value)
            std::abort();
    }
    if (survivesGbk(value) && Tvx_StrTools::UrlDecode(Tvx_StrTools::UrlEncode(value)) != value)
        std::abort();
    return 0;
}
