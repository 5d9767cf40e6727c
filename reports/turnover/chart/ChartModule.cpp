// The entry point the program finds by name when it loads this module
// (reports/turnover/ui/ChartWindow.cpp). Exceptions pass through to the caller.
#include "TFram_DrawChart.h"

#include <QtGlobal>

using namespace quellix;

extern "C" Q_DECL_EXPORT void quellix_charts_execute(const ChartSource *source, const QString *xLabelField,
                                                     const QString *xValueField, const ChartPlotted *plotted, int kind,
                                                     const QString *title, QWidget *parent)
{
    TfrmDrawChart::Execute(*source, *xLabelField, *xValueField, *plotted, kind, *title, parent);
}
