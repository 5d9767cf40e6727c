#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

namespace quellix {

std::function<void(QWidget *, const std::function<void(QPrinter &)> &)> GridPrint::ShowPreview =
    [](QWidget *parent, const std::function<void(QPrinter &)> &paint) {
        QPrintPreviewDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("预览"));
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
        dialog.exec();
    };

std::function<bool(QWidget *, QPrinter &)> GridPrint::ChoosePrinter = [](QWidget *parent, QPrinter &printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
};

QString GridPrint::Html(const QTableView *grid, const QString &title, const QStringList &footer)
{
    QString html = QStringLiteral("<html><body><h3 align=\"center\">%1</h3>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>")
                       .arg(title.toHtmlEscaped());
    if (!grid || !grid->model())
        return html + QStringLiteral("</tr></table></body></html>");
    const QAbstractItemModel *model = grid->model();
    const QHeaderView *header = grid->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns << logical;
    }
    for (int c : columns)
        html += QStringLiteral("<th>%1</th>").arg(model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < model->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td>%1</td>").arg(model->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    if (!footer.isEmpty()) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td><b>%1</b></td>").arg(footer.value(c).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void GridPrint::Print(const QTableView *grid, const QString &title, QPrinter &printer, const QStringList &footer)
{
    QTextDocument document;
    document.setHtml(Html(grid, title, footer));
    document.print(&printer);
}

} // namespace quellix
