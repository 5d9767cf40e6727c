#pragma once

#include "stock/transfers/TransferRequests.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "创建或修改调拨申请": one request of this shop. A new or returned request
// is edited over the warehouse's available products and sent; one waiting
// or returned may be voided.
class Tfm_ProductAllotRequestBillInput : public QDialog
{
    Q_OBJECT

public:
    Tfm_ProductAllotRequestBillInput(TransferRequests &requests, int requestId, QWidget *parent = nullptr);

    bool Load();
    // True when the request was sent or voided.
    static bool Execute(TransferRequests &requests, int requestId, QWidget *parent = nullptr);

    AllotRequest &Request() { return m_request; }
    const std::optional<RequestReady> &Ready() const { return m_ready; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *CommitButton() const { return m_commit; }
    QPushButton *CancelRequestButton() const { return m_cancel; }
    QLabel *StateLabel() const { return m_state; }
    void ShowLines();
    void Commit();
    void VoidRequest();

private:
    void updateButtons();
    void pick();
    void removeCurrent();
    void removeAll();

    TransferRequests &m_requests;
    AllotRequest m_request;
    std::optional<RequestReady> m_ready;
    QLabel *m_code, *m_created, *m_completed, *m_state;
    QLabel *m_causeLabel;
    QPlainTextEdit *m_cause;
    QTableWidget *m_grid;
    QPushButton *m_add, *m_removeOne, *m_removeAll, *m_commit, *m_cancel;
};

} // namespace quellix
