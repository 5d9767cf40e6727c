/*
 * Exports the rows of a table view to a file the user picks. ExportGrid gets a name and a filter
 * index from ChooseExportFile, turns the index into a format, gathers the visible columns and
 * hands GridExport a function that gives each cell's text. ShapeFileDialog puts Chinese labels on
 * the dialog and lays a proxy over its file model that rewrites the size, type and date columns.
 */
#include "TGridExportDlg.h"

#include "core/common/GridExport.h"
#include "core/gui/MessageService.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

#include <typeinfo>

namespace quellix {

namespace {

// The dialog's file list in the words and dates the rest of the program
// uses: Qt's own list writes them as the system's locale has them ("17 Dec").
class ChineseFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of columns 1 to 3 is rewritten; other roles and the name column pass
    // through. The index belongs to the proxy, so it is mapped to the source before the file model
    // is asked about it.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1: {
            if (files->isDir(source))
                return QString();
            const qint64 bytes = files->size(source);
            // 1023 bytes show as 1023 字节, 1536 as 1.5 KB and 1572864 as 1.5 MB. MB is the largest
            // unit, so 2 GB reads 2048.0 MB.
            if (bytes < 1024)
                return QStringLiteral("%1 字节").arg(bytes);
            if (bytes < 1024 * 1024)
                return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
            return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
        }
        case 2:
            // Only the last suffix counts: a.tar.gz reads GZ 文件.
            return files->isDir(source) ? QStringLiteral("文件夹")
                                        : files->fileInfo(source).suffix().toUpper() + QStringLiteral(" 文件");
        case 3: {
            const QDateTime at = files->lastModified(source);
            return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const titles[] = {"名称", "大小", "类型", "修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(titles[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

void TGridExportDlg::ShapeFileDialog(QFileDialog &dialog)
{
    // Comes first because the proxy model and the search for the tree view below need Qt's own
    // dialog; a native one has neither.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new ChineseFileList(&dialog));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // The dates are shown whole.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
}

// Opens on the Xlsx filter with a proposed name. filterIndex is written only when the user
// accepts, so a cancelled dialog leaves the caller's value alone.
std::function<QString(QWidget *, int &)> TGridExportDlg::ChooseExportFile = [](QWidget *parent, int &filterIndex) {
    QFileDialog dialog(parent, QStringLiteral("导出表格数据"), QString(), GridExport::DialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    ShapeFileDialog(dialog);
    const QStringList filters = GridExport::DialogFilter().split(QStringLiteral(";;"));
    // Formats count from 1 in the order of the filters, list positions from 0; hence one is taken
    // off here and added again when the chosen filter is read back.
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
    // Stands as the format if a replaced chooser leaves the index untouched.
    int filterIndex = int(GridExport::Format::Xlsx);
    const QString chosen = ChooseExportFile(grid->window(), filterIndex);
    if (chosen.isEmpty())
        return;
    const GridExport::Format format = GridExport::FormatOfFilterIndex(filterIndex);
    QList<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Turns the screen position into the model's column. With columns 0, 1, 2 dragged into the
        // order 2, 0, 1 and column 0 hidden, the list becomes 2, 1.
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns.append(logical);
    }
    // Each cell as the grid shows it: a list's own delegate formats its dates
    // and figures (a moment shown as its day), and the file says the same.
    const auto shown = [grid](const QModelIndex &index) {
        const QVariant value = index.data(Qt::DisplayRole);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
        // typeid compares the exact class, so only a derived delegate formats the value; a plain
        // QStyledItemDelegate, like an invalid or null value, leaves it to CellText.
        if (delegate && typeid(*delegate) != typeid(QStyledItemDelegate) && value.isValid() && !value.isNull())
            return delegate->displayText(value, grid->locale());
        return GridExport::CellText(value);
    };
    // An exception from here skips the message below, so completion is announced only after Export
    // has returned.
    GridExport::Export(*grid->model(), GridExport::FileNameWithExtension(chosen, format), format, columns, footer, shown);
    MessageService::information(QStringLiteral("表格数据导出完成"), QString(), grid->window());
}

} // namespace quellix
