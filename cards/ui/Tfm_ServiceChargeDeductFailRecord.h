#pragma once

#include "ServiceChargeFormServices.h"

#include <QDialog>
#include <QHash>

class QPushButton;
class QTableWidget;

namespace quellix {

// "服务费收取失败记录": the charges the server could not take, each settled
// here on the member's credit, dropped, or tried again at the next run.
class Tfm_ServiceChargeDeductFailRecord : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_ServiceChargeDeductFailRecord(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    // Loads before it shows; raises when the load fails or the user ended it.
    static void ShowFailRecords(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    void Load();
    // Settles the current record (types 1-3) or every open one (type 4),
    // after the user confirms.
    void Operate(int type);
    int RecordCount() const;
    QList<int> RecordIds() const { return m_ids; }

    QTableWidget *Grid() const { return m_grid; }
    QPushButton *OperateButton(int type) const { return m_buttons[type - 1]; }

private:
    void SetButtons();

    ServiceChargeFormServices m_s;
    QList<int> m_ids;
    // The key a failure's charge on the member's credit goes under, by
    // failure: the same when it is done again.
    QHash<int, QString> m_creditKeys;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_buttons[4] = {};
};

} // namespace quellix
