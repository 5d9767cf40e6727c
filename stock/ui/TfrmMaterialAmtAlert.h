#pragma once

#include "core/widgets/TfQueryList.h"

namespace quellix {

class IStockFormServices;

// "库存报警": the active products below their lower limit, and the SMS
// about one of them or all of them to the number of setting 407.
class TfrmMaterialAmtAlert : public TfQueryList
{
    Q_OBJECT

public:
    TfrmMaterialAmtAlert(IQuerySource &source, IStockFormServices *services, QString alertTel, QWidget *parent = nullptr);
    static void Execute(IQuerySource &source, IStockFormServices *services, const QString &alertTel, bool openFind, bool loadAtOnce,
                        QWidget *parent = nullptr);
    void Prepare(bool openFind, bool loadAtOnce);
    void SendOne();
    void SendAll();

    QToolButton *btnSendOne = nullptr;
    QToolButton *btnSendAll = nullptr;

private:
    IStockFormServices *m_services;
    QString m_alertTel;
};

} // namespace quellix
