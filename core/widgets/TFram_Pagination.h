#pragma once

#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace quellix {

// The paging bar under a grid whose rows come one page at a time: it shows
// the page count, the record count and the page size, offers the first,
// previous, next and last page and a list of page numbers, and tells its
// owner which page to fetch. It fetches nothing itself.
class TFram_Pagination : public QWidget
{
    Q_OBJECT

public:
    enum Navigate { navFirst = 1, navPrior = 2, navNext = 3, navLast = 4, navList = 5 };

    explicit TFram_Pagination(QWidget *parent = nullptr);

    void Init();
    void SetPageSize(int pageSize);
    void SetRecordCount(int recordCount);
    void GoToPage(int page);
    // A button (by its Tag) or the page list's selection.
    void NavigateClick(int tag);

    int GetPageCount() const;
    int PageSize() const { return m_pageSize; }
    int RecordCount() const { return m_recordCount; }
    int CurrentPage() const { return m_currentPage; }
    QString InfoText() const;

    // The owner's fetch routine; may be empty.
    Hook<void(int page)> OnPageChange{"TFram_Pagination::OnPageChange"};

    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;
    QComboBox *cbbPages = nullptr;

private:
    void FillPageList();
    void ShowPageInfo();
    void UpdateButtons();

    QLabel *m_info = nullptr;
    bool m_ready = false;
    bool m_filling = false;
    int m_pageSize = 0;
    int m_recordCount = 0;
    int m_currentPage = 0;
};

} // namespace quellix
