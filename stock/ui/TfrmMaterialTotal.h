#pragma once

#include "core/widgets/TfQueryList.h"

class QComboBox;
class QDateEdit;

namespace quellix {

// "产品汇总": what moved in and out per product over a date range,
// optionally for one bill type.
class TfrmMaterialTotal : public TfQueryList
{
    Q_OBJECT

public:
    TfrmMaterialTotal(DbConnection &db, QDate today, QWidget *parent = nullptr);
    static void Execute(DbConnection &db, const QDate &today, bool loadAtOnce, QWidget *parent = nullptr);
    void Prepare(bool loadAtOnce);
    // "查找": the query over the filters.
    bool Search();

    QDateEdit *edtFrom = nullptr;
    QDateEdit *edtTo = nullptr;
    QComboBox *cmbType = nullptr;

private:
    DbConnection &m_db;
};

} // namespace quellix
