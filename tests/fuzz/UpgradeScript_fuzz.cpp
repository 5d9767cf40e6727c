// The upgrade script is read line by line as GBK bytes: a damaged script may
// be refused (a header that is not a date), never crash the parser.
// fuzz-links: quellix_core_data quellix_core_tools

#include "core/tools/Exceptions.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Tvx_DataBaseUpgradeTools tools;
    for (const auto &block : tools.ReadAllBlocks(buffer)) {
        try {
            Tvx_DataBaseUpgradeTools::BlockDate(block.header);
            Tvx_DataBaseUpgradeTools::BlockTypes(block.header);
        } catch (const Exception &) {
        }
        Tvx_DataBaseUpgradeTools::SplitStatements(block.lines.join(QLatin1Char('\n')));
    }
    return 0;
}
