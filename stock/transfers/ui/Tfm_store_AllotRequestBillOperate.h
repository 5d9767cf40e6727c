#pragma once

#include "stock/transfers/TransferRequests.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "调拨单处理": one request addressed to this shop, with an approved quantity
// per line; it is turned into a transfer bill from this shop or returned.
class Tfm_store_AllotRequestBillOperate : public QDialog
{
    Q_OBJECT

public:
    Tfm_store_AllotRequestBillOperate(TransferRequests &requests, int requestId, bool print, QWidget *parent = nullptr);

    bool Load();
    static bool Execute(TransferRequests &requests, int requestId, bool &print, QWidget *parent = nullptr);

    bool Print() const;
    SourceRequest &Request() { return m_request; }
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *AnnexCode() const { return m_annex; }
    QLineEdit *BackCause() const { return m_cause; }
    void TurnIntoBill();
    void ReturnRequest();

private:
    void fill();
    void approveEdited(int row, int column);

    TransferRequests &m_requests;
    int m_requestId;
    SourceRequest m_request;
    QLabel *m_code, *m_shop, *m_time;
    QLineEdit *m_annex, *m_cause;
    QTableWidget *m_grid;
    QCheckBox *m_print;
    bool m_filling = false;
};

} // namespace quellix
