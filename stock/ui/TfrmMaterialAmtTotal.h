#pragma once

#include "core/widgets/TfQueryList.h"

class QComboBox;
class QSpinBox;

namespace quellix {

// "库存统计表": per product the balance before a month, what came in and
// went out during it and the balance at its end.
class TfrmMaterialAmtTotal : public TfQueryList
{
    Q_OBJECT

public:
    TfrmMaterialAmtTotal(IQuerySource &source, QDate today, QWidget *parent = nullptr);
    static void Execute(IQuerySource &source, const QDate &today, bool openFind, bool loadAtOnce, QWidget *parent = nullptr);
    // "查找": the month's query without a find condition.
    bool Search();

    QSpinBox *edtYear = nullptr;
    QComboBox *cmbMonth = nullptr;
};

} // namespace quellix
