#pragma once

#include "stock/transfers/TransferRequests.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace quellix {

// "调拨产品申请" (function 432): this shop's requests to the chain's warehouse,
// a page of 20 per state tab, from which requests are written and opened.
class Tfm_ProductAllotRequestSheet : public QDialog
{
    Q_OBJECT

public:
    explicit Tfm_ProductAllotRequestSheet(TransferRequests &requests, QWidget *parent = nullptr);

    static void Execute(TransferRequests &requests, QWidget *parent = nullptr);
    // Loads the current page of the current tab; a failure shows its text
    // and leaves the list as it was.
    void LoadPage(int page);

    QTabBar *Tabs() const { return m_tabs; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *NewButton() const { return m_new; }
    QPushButton *OpenButton() const { return m_open; }
    QLabel *PageLabel() const { return m_pageLabel; }

private:
    int status() const;
    void updateButtons();
    void open(int requestId);

    TransferRequests &m_requests;
    RequestPage m_page;
    int m_pageIndex = 0;
    QTabBar *m_tabs;
    QTableWidget *m_grid;
    QPushButton *m_first, *m_prior, *m_next, *m_last, *m_new, *m_open;
    QLabel *m_pageLabel;
};

} // namespace quellix
