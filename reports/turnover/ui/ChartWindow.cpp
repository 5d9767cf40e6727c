/*
 * Forwards a chart request to a function looked up by name in the quellix_charts module, resolving
 * it at the first request and showing a message when that fails.
 */
#include "ChartWindow.h"

#include "core/gui/MessageService.h"
#include "core/gui/ProgramModule.h"

namespace quellix {
namespace {

// The module's entry point (reports/turnover/chart/ChartModule.cpp).
using Execute = void (*)(const ChartSource *, const QString *, const QString *, const ChartPlotted *, int,
                         const QString *, QWidget *);

Execute s_execute = nullptr;

// The module's entry, found once; empty with the reason when it cannot be.
Execute entry(QString &failure)
{
    if (s_execute)
        return s_execute;
    // A failed lookup leaves s_execute null, so the next request tries the module again.
    QString reason;
    // The cast is unchecked: the Execute signature above must match the module's exported function
    // exactly.
    s_execute = reinterpret_cast<Execute>(ProgramModule::Entry(QStringLiteral("quellix_charts"), "quellix_charts_execute", reason));
    if (!s_execute)
        failure = QStringLiteral("无法加载统计图模块(%1)").arg(reason);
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
