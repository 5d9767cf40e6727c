/*
 * Turns button clicks and page list choices into one page number and hands it to the owner's
 * callback. Init must come first, since the setters and navigation do nothing until it has run.
 * Setting the page size or record count rebuilds the page list and the info line but asks for no
 * page; the owner starts that with GoToPage.
 */
#include "TFram_Pagination.h"

#include "core/tools/DelphiFormat.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quellix {

TFram_Pagination::TFram_Pagination(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fram_Pagination"));
    btnFirst = new QPushButton(QStringLiteral("第一页"), this);
    btnPrior = new QPushButton(QStringLiteral("上一页"), this);
    btnNext = new QPushButton(QStringLiteral("下一页"), this);
    btnLast = new QPushButton(QStringLiteral("最后页"), this);
    cbbPages = new QComboBox(this);
    cbbPages->setMinimumWidth(60);
    m_info = new QLabel(QStringLiteral("合计:0页,0条记录.每页最多记录数为15条."), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(btnFirst);
    layout->addWidget(btnPrior);
    layout->addWidget(btnNext);
    layout->addWidget(btnLast);
    // "第         页" around the page list.
    layout->addWidget(new QLabel(QStringLiteral("第"), this));
    layout->addWidget(cbbPages);
    layout->addWidget(new QLabel(QStringLiteral("页"), this));
    layout->addSpacing(12);
    layout->addWidget(m_info);
    layout->addStretch();
}

void TFram_Pagination::Init()
{
    m_ready = true;
    m_pageSize = 0;
    m_recordCount = 0;
    m_currentPage = 0;
    // Init drops the owner's routine, so it has to be assigned after this call.
    OnPageChange = nullptr;
    const std::pair<QPushButton *, int> routes[] = {
        {btnFirst, navFirst}, {btnPrior, navPrior}, {btnNext, navNext}, {btnLast, navLast}};
    for (const auto &[button, tag] : routes) {
        // Old connections go first, or a second Init would make one click navigate twice.
        button->disconnect(this);
        connect(button, &QPushButton::clicked, this, [this, tag = tag] { NavigateClick(tag); });
    }
    cbbPages->disconnect(this);
    connect(cbbPages, &QComboBox::activated, this, [this] { NavigateClick(navList); });
}

int TFram_Pagination::GetPageCount() const
{
    // Without a page size there is nothing to count pages of.
    if (!m_ready || m_pageSize <= 0)
        return 0;
    // Rounds up: 31 records at 15 a page give (31 + 14) / 15 = 3 pages, and no records give 0.
    return (m_recordCount + m_pageSize - 1) / m_pageSize;
}

void TFram_Pagination::SetPageSize(int pageSize)
{
    if (!m_ready)
        return;
    m_pageSize = pageSize;
    FillPageList();
    ShowPageInfo();
}

void TFram_Pagination::SetRecordCount(int recordCount)
{
    if (!m_ready)
        return;
    m_recordCount = recordCount;
    FillPageList();
    ShowPageInfo();
}

void TFram_Pagination::FillPageList()
{
    // While the flag is up NavigateClick returns at once, so rebuilding the list cannot ask for a
    // page.
    m_filling = true;
    cbbPages->clear();
    const int count = GetPageCount();
    for (int page = 1; page <= count; ++page)
        cbbPages->addItem(QString::number(page));
    m_filling = false;
}

QString TFram_Pagination::InfoText() const { return m_info->text(); }

void TFram_Pagination::ShowPageInfo()
{
    m_info->setText(Format(QStringLiteral("合计:%0:d页, %1:d条记录. 每页最大记录数为%2:d条"),
                           {GetPageCount(), m_recordCount, m_pageSize}));
}

void TFram_Pagination::GoToPage(int page)
{
    if (!m_ready)
        return;
    // Set before the callback, so the owner already reads the new page from CurrentPage.
    m_currentPage = page;
    m_filling = true;
    // A page missing from the list leaves nothing selected, yet the owner is still called with it.
    cbbPages->setCurrentIndex(cbbPages->findText(QString::number(page)));
    m_filling = false;
    if (OnPageChange)
        OnPageChange(page);
    // Comes after the callback so that a record count set there is reflected in the buttons.
    UpdateButtons();
}

void TFram_Pagination::NavigateClick(int tag)
{
    if (!m_ready || cbbPages->count() == 0 || m_filling)
        return;
    const int last = cbbPages->count() - 1;
    int index = cbbPages->currentIndex();
    switch (tag) {
    case navFirst:
        index = 0;
        break;
    case navPrior:
        // Stepping stops at the ends: on the last page "next" stays there and asks for that page
        // again.
        index = std::max(0, index - 1);
        break;
    case navNext:
        index = std::min(last, index + 1);
        break;
    case navLast:
        index = last;
        break;
    // The page list lands here: its current index is already the user's choice.
    default:
        break;
    }
    // With nothing selected the index is -1, and the first page is taken.
    if (index < 0)
        index = 0;
    GoToPage(cbbPages->itemText(index).toInt());
}

void TFram_Pagination::UpdateButtons()
{
    // All are enabled first, because the branches below only disable.
    for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast})
        b->setEnabled(true);
    const int count = GetPageCount();
    if (count == 1) {
        for (QPushButton *b : {btnFirst, btnPrior, btnNext, btnLast})
            b->setEnabled(false);
    } else if (m_currentPage == 1) {
        btnFirst->setEnabled(false);
        btnPrior->setEnabled(false);
    } else if (m_currentPage == count) {
        btnNext->setEnabled(false);
        btnLast->setEnabled(false);
    }
}

} // namespace quellix
