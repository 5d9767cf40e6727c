#include "TGridExportDlg.h"

#include "core/common/GridExport.h"
#include "core/gui/MessageService.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <typeinfo>

namespace quellix {

std::function<QString(QWidget *, int &)> TGridExportDlg::ChooseExportFile = [](QWidget *parent, int &filterIndex) {
    QFileDialog dialog(parent, QStringLiteral("导出表格数据"), QString(), GridExport::DialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = GridExport::DialogFilter().split(QStringLiteral(";;"));
    dialog.selectNameFilter(filters.value(int(GridExport::Format::Xlsx) - 1));
    dialog.selectFile(QStringLiteral("file1"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
};

void TGridExportDlg::ExportGrid(QTableView *grid, const QList<GridExport::FooterCell> &footer)
{
    if (!grid || !grid->model())
        return;
    int filterIndex = int(GridExport::Format::Xlsx);
    const QString chosen = ChooseExportFile(grid->window(), filterIndex);
    if (chosen.isEmpty())
        return;
    const GridExport::Format format = GridExport::FormatOfFilterIndex(filterIndex);
    QList<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns.append(logical);
    }
    // Each cell as the grid shows it: a list's own delegate formats its dates
    // and figures (a moment shown as its day), and the file says the same.
    const auto shown = [grid](const QModelIndex &index) {
        const QVariant value = index.data(Qt::DisplayRole);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
        if (delegate && typeid(*delegate) != typeid(QStyledItemDelegate) && value.isValid() && !value.isNull())
            return delegate->displayText(value, grid->locale());
        return GridExport::CellText(value);
    };
    GridExport::Export(*grid->model(), GridExport::FileNameWithExtension(chosen, format), format, columns, footer, shown);
    MessageService::information(QStringLiteral("表格数据导出完成"), QString(), grid->window());
}

} // namespace quellix
