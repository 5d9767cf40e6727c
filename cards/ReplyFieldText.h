#pragma once

#include "core/data/MemTable.h"

#include <QLatin1String>
#include <QString>

namespace quellix {

// A field of the current record of a server's record set as text; empty
// when the server did not send the field at all, as older servers leave
// some out.
inline QString ReplyFieldText(const MemTable &table, const char *name)
{
    return table.hasField(QLatin1String(name)) ? table.asString(QLatin1String(name)) : QString();
}

} // namespace quellix
