// A bill template is a file anyone may edit: it fills, or prints its
// format error, in bounded time and memory, never a crash.
// fuzz-links: quellix_sale_print quellix_core_tools

#include "core/tools/Exceptions.h"
#include "sale/print/ReceiptTemplate.h"

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ReceiptTemplate::Data values;
    values.values.insert(QStringLiteral("单据号"), QStringLiteral("XS0001"));
    values.values.insert(QStringLiteral("金额"), 12.5);
    QList<QVariantMap> rows;
    for (int i = 0; i < 3; ++i)
        rows << QVariantMap{{QStringLiteral("名称"), QStringLiteral("剪发")}, {QStringLiteral("金额"), 30.0}};
    values.sets.insert(QStringLiteral("明细"), rows);
    values.sets.insert(QStringLiteral("a"), rows);
    try {
        ReceiptTemplate::Names(text);
        ReceiptTemplate::Expand(text, values);
    } catch (const Exception &) {
    }
    return 0;
}
