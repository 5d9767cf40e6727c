#pragma once

#include <QString>

namespace quellix {

// Edits one item of a connection string ("Name=Value; ...").
class Tvx_ADOTools
{
public:
    Tvx_ADOTools() = delete;

    // Rewrites the item whose name equals name exactly as name=value; an
    // item without "=" comes back empty; appends "; name=value" (or the item
    // alone on an empty text) when none matched.
    static void SetConnStrItem(QString &connStr, const QString &name, const QString &value);
};

} // namespace quellix
