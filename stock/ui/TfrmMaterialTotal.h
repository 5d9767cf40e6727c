#pragma once

#include "core/widgets/TfQueryList.h"

class QComboBox;
class QDateEdit;

namespace quellix {

class TDM_Material;

// "产品汇总": what moved in and out per product over a date range,
// optionally for one bill type.
class TfrmMaterialTotal : public TfQueryList
{
    Q_OBJECT

public:
    TfrmMaterialTotal(TDM_Material &material, QDate today, QWidget *parent = nullptr);
    static void Execute(TDM_Material &material, const QDate &today, bool loadAtOnce, QWidget *parent = nullptr);
    void Prepare(bool loadAtOnce);
    // "查找": the query over the filters.
    bool Search();

    QDateEdit *edtFrom = nullptr;
    QDateEdit *edtTo = nullptr;
    QComboBox *cmbType = nullptr;

private:
    TDM_Material &m_material;
};

} // namespace quellix
