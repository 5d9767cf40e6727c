#pragma once

#include "core/data/SheetRows.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quellix {

// The rows a chart draws: the fields in order with their labels, whether
// each is a number (or a date) and whether it is shown.
struct ChartSource
{
    struct Field
    {
        QString name;
        QString label;
        bool numeric = false;
        bool visible = true;
        bool dateTime = false;
    };
    QList<Field> fields;
    SheetRows rows;
};

// The plotted fields, each as (caption, field).
using ChartPlotted = QList<QPair<QString, QString>>;

} // namespace quellix
