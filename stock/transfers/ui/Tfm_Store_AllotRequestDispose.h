#pragma once

#include "stock/transfers/TransferRequests.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace quellix {

// "请求本店调拨处理": the requests other shops address to this shop, from
// which each is turned into a transfer bill or returned.
class Tfm_Store_AllotRequestDispose : public QDialog
{
    Q_OBJECT

public:
    Tfm_Store_AllotRequestDispose(TransferRequests &requests, bool print, QWidget *parent = nullptr);

    bool Load(bool askShops);
    // True when a request was turned into a bill or returned.
    static bool Execute(TransferRequests &requests, bool &print, QWidget *parent = nullptr);

    bool WorkDone() const { return m_workDone; }
    bool Print() const { return m_print; }
    QComboBox *ShopFilter() const { return m_shop; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *OpenButton() const { return m_open; }

private:
    void applyFilter();
    void openCurrent();

    TransferRequests &m_requests;
    bool m_print;
    bool m_workDone = false;
    DisposeList m_list;
    QList<SourceRequest> m_shown;
    QComboBox *m_shop;
    QTableWidget *m_grid;
    QPushButton *m_open;
};

} // namespace quellix
