#pragma once

#include "IProductShortCodeFinder.h"

#include "stock/transfers/TransferBills.h"
#include "stock/transfers/TransferRequests.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace quellix {

// "产品调入调出历史记录" (function 435): a page of this shop's incoming and
// outgoing transfer bills from the server, from which bills are written,
// cancelled and confirmed. Opening it first settles the transfers whose
// answer was lost.
class Tfm_store_ProductAllotHistory : public QDialog
{
    Q_OBJECT

public:
    // `requests` serves the requests other shops address to this shop;
    // `finder` the short-code entry of a new bill (either may be absent).
    Tfm_store_ProductAllotHistory(TransferBills &bills, TransferRequests *requests, IProductShortCodeFinder *finder,
                                  bool canChangePrice, bool print, QWidget *parent = nullptr);

    // The first look; false (message shown) when the server could not answer.
    bool Open();
    static void Execute(TransferBills &bills, TransferRequests *requests, IProductShortCodeFinder *finder,
                        bool canChangePrice, bool &print, QWidget *parent = nullptr);

    bool Print() const { return m_print; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *FetchButton() const { return m_fetch; }
    QPushButton *NewButton() const { return m_new; }
    QPushButton *DetailButton() const { return m_detail; }
    QWidget *RequestPanel() const { return m_requestPanel; }
    QLabel *PageLabel() const { return m_pageLabel; }
    QDateEdit *FromEdit() const { return m_from; }
    QDateEdit *ToEdit() const { return m_to; }
    QComboBox *Direction() const { return m_direction; }
    const AllotHistoryPage &Page() const { return m_page; }
    void Fetch();
    void FetchPage(int page, bool askWarehouses);

private:
    void filterChanged();
    void updateButtons();
    void openNew();
    void openCurrent();
    void openRequests();

    TransferBills &m_bills;
    bool m_canChangePrice;
    bool m_print;
    TransferRequests *m_requests;
    IProductShortCodeFinder *m_findShortCode;
    AllotHistoryPage m_page;
    int m_pageIndex = 0;
    bool m_filterChanged = false;

    QDateEdit *m_from, *m_to;
    QComboBox *m_direction, *m_shop;
    QPushButton *m_fetch, *m_first, *m_prior, *m_next, *m_last;
    QLabel *m_pageLabel;
    QTableWidget *m_grid;
    QPushButton *m_new, *m_detail, *m_requestButton, *m_close;
    QWidget *m_requestPanel;
};

} // namespace quellix
