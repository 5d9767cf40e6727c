#include "ChartWindow.h"

#include "core/gui/MessageService.h"

#include <QCoreApplication>
#include <QLibrary>

namespace quellix {
namespace {

// The module's entry point (reports/turnover/chart/ChartModule.cpp).
using Execute = void (*)(const ChartSource *, const QString *, const QString *, const ChartPlotted *, int,
                         const QString *, QWidget *);

Execute s_execute = nullptr;

// Loads the module once; it stays loaded. Empty with the reason when it cannot.
Execute entry(QString &failure)
{
    if (s_execute)
        return s_execute;
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libquellix_charts"));
    if (library.load())
        s_execute = reinterpret_cast<Execute>(library.resolve("quellix_charts_execute"));
    if (!s_execute)
        failure = QStringLiteral("无法加载统计图模块(%1)").arg(library.errorString());
    return s_execute;
}

} // namespace

void ChartWindow::Execute(const ChartSource &source, const QString &xLabelField, const QString &xValueField,
                          const ChartPlotted &plotted, int kind, const QString &title, QWidget *parent)
{
    QString failure;
    if (const auto execute = entry(failure))
        execute(&source, &xLabelField, &xValueField, &plotted, kind, &title, parent);
    else
        MessageService::error(failure, QString(), parent);
}

} // namespace quellix
