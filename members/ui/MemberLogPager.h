#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace quellix {

// The paging bar of the customer screens: first, previous, next and last
// page, the page list and the page and row counts, pages of 30 rows unless
// the screen says otherwise (the customer list pages by 15). Each button
// asks the server for the row count first, so the pages follow rows others
// added meanwhile.
class MemberLogPager : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageSize = 30;
    enum Tag { First = 1, Prior = 2, Next = 3, Last = 4 };

    MemberLogPager(std::function<int()> count, std::function<void(int firstRow, int rows)> load,
                   QWidget *parent = nullptr, int pageSize = PageSize);

    void Click(int tag);
    // The logs' deletion: asks "是否确定要删除！", runs `deleteRow` (false
    // when the server refused, which said so itself) and says "删除成功！".
    static void ConfirmAndDelete(QWidget *parent, const std::function<bool()> &deleteRow);
    int CurrentPage() const;
    int PageCount() const { return m_pages; }
    int RowsPerPage() const { return m_pageSize; }
    QPushButton *Button(int tag) const;
    QLabel *PageLabel() const { return m_pageLabel; }
    QLabel *SizeLabel() const { return m_sizeLabel; }
    QComboBox *PageList() const { return m_pageList; }

private:
    void loadPage(int page);

    std::function<int()> m_count;
    std::function<void(int, int)> m_load;
    int m_pageSize = PageSize;
    int m_pages = 0;
    QList<QPushButton *> m_buttons;
    QComboBox *m_pageList = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
};

} // namespace quellix
