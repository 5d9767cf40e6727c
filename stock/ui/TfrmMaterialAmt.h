#pragma once

#include "core/widgets/TfQueryList.h"

namespace quellix {

// "库存表": the current stock, cost and value of every active product.
class TfrmMaterialAmt : public TfQueryList
{
    Q_OBJECT

public:
    TfrmMaterialAmt(IQuerySource &source, const QString &productItemSql, QWidget *parent = nullptr);
    static void Execute(IQuerySource &source, const QString &productItemSql, bool openFind, bool loadAtOnce, QWidget *parent = nullptr);
    void Prepare(bool openFind, bool loadAtOnce);

private:
    QString m_productItemSql;
};

} // namespace quellix
