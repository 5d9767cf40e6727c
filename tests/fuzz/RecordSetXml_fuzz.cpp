// Record-set XML comes from the server and the semi-offline mirror: no reply
// may crash the reader, and a record that cannot be read must never stay
// half filled in the table.
// fuzz-links: quellix_core_data quellix_core_tools

#include "core/tools/Exceptions.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quellix;

namespace {

void defineFields(MemTable &t)
{
    t.addField("intID", FieldType::Integer);
    t.addField("vhrName", FieldType::WideString);
    t.addField("decMoney", FieldType::Float);
    t.addField("dtmDate", FieldType::DateTime);
    t.addField("bitFlag", FieldType::Boolean);
    t.open();
}

void check(const MemTable &t)
{
    if (t.isEditing())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Streaming reader, append only and with the field list taken from the XML.
    for (bool define : {false, true}) {
        MemTable t;
        if (!define)
            defineFields(t);
        try {
            Tvx_XMLTools::LoadFromXmlBytes(bytes, t, {}, QString(), true, define);
        } catch (const Exception &) {
        }
        check(t);
    }
    // DOM reader merging by key.
    try {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(bytes);
        const QDomElement rs = Tvx_XMLTools::GetNodeByPath(doc, "/RecordSet", false);
        MemTable t;
        defineFields(t);
        t.appendRecord({1, "a", 1.5, QVariant(), true});
        try {
            Tvx_XMLTools::LoadDataSetFromXmlEx(rs.isNull() ? doc.documentElement() : rs, t, {"id=intID"}, "intID",
                                               false);
        } catch (const Exception &) {
        }
        check(t);
        // What was read writes back and reads again.
        const QByteArray again = Tvx_XMLTools::SaveToXmlBytes(t);
        MemTable u;
        defineFields(u);
        Tvx_XMLTools::LoadFromXmlBytes(again, u);
        if (u.rowCount() != t.rowCount())
            abort();
    } catch (const Exception &) {
    }
    return 0;
}
