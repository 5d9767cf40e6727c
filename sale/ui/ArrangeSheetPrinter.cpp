/*
 * Builds the dispatch sheet as a small HTML page and prints it through a QTextDocument on a 60 x
 * 120 mm page with 2 mm margins. Html needs no printer, so the content can be had on its own.
 */
#include "sale/ui/ArrangeSheetPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>

namespace quellix {

QString ArrangeSheetPrinter::Html(const Tdm_Arrange::Sheet &sheet)
{
    QString html = QStringLiteral("<h3 align=\"center\">派工单</h3>");
    const auto line = [&html](const QString &caption, const QString &value) {
        // The value is escaped so that a text such as A<B is not read as markup; the caption is a
        // literal and goes in as it is.
        html += QStringLiteral("<p>") + caption + value.toHtmlEscaped() + QStringLiteral("</p>");
    };
    line(QStringLiteral("账单号："), sheet.billCode);
    line(QStringLiteral("手牌号："), sheet.handTag);
    line(QStringLiteral("派工时间："), sheet.time);
    line(QStringLiteral("派工项目："), sheet.itemName);
    html += QStringLiteral("<table width=\"100%\">");
    for (const Tdm_Arrange::Sheet::Row &r : sheet.rows)
        html += QStringLiteral("<tr><td>") + r.role.toHtmlEscaped() + QStringLiteral("</td><td>")
                + r.employee.toHtmlEscaped() + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table>");
    return html;
}

void ArrangeSheetPrinter::Print(const Tdm_Arrange::Sheet &sheet, QPrinter *printer)
{
    QPrinter own;
    QPrinter *target = printer ? printer : &own;
    // A printer passed in by the caller keeps this page size and these margins afterwards.
    target->setPageSize(QPageSize(QSizeF(60, 120), QPageSize::Millimeter));
    target->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QTextDocument doc;
    doc.setHtml(Html(sheet));
    doc.print(target);
}

} // namespace quellix
