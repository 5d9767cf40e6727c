#pragma once

#include <QString>
#include <QVariant>

namespace quellix {

// How a report shows a cell: a column's alignment code (0 left, 1 right,
// 2 centre) and its display format: "%m", "%n", "%f" (money, number,
// fixed), a date pattern ("yyyy-MM-dd", "yyyy-MM-dd HH:nn:ss"), or a number
// pattern ("#,##0.00"); empty shows the value as it is.
class ReportCells
{
public:
    ReportCells() = delete;
    static Qt::Alignment Alignment(int code);
    static QString Text(const QString &format, const QVariant &value);
};

} // namespace quellix
