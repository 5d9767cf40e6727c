#pragma once

#include "reports/turnover/chart/ChartSource.h"

class QWidget;

namespace quellix {

// "统计图": the chart window over these rows, in a module loaded at the first
// chart, since Qt Charts brings Qt OpenGL along and no start needs either.
// The module lies beside the program; one that cannot be loaded is told
// with the loader's reason and no window opens.
namespace ChartWindow {

// `kind` 0 line ("折线图"), 1 bar ("柱型图").
void Execute(const ChartSource &source, const QString &xLabelField, const QString &xValueField,
             const ChartPlotted &plotted, int kind, const QString &title, QWidget *parent = nullptr);

} // namespace ChartWindow
} // namespace quellix
