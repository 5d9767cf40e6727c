#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// The bill templates the printing service knows by name. Each has a built-in
// text; a file of the same name with ".htm" in the home's "FReports" folder
// (the shop's own edit of it) takes its place.
class ReceiptTemplates
{
public:
    ReceiptTemplates() = delete;
    // The stock bills' templates, which read one Material_Bill row.
    static QStringList StockBillNames();
    // The shop's file when there is one, else the built-in text; raises
    // "没有找到单据格式：" + name for a name not in the list.
    static QString Load(const QString &name);
    static QString FolderPath();   // the home's "FReports" folder
};

} // namespace quellix
