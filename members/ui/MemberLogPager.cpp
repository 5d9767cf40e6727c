/*
 * Pages through a list whose rows are counted and loaded by two callbacks. A button press goes
 * through Click, which counts again, rebuilds the page list and loads the target page if it
 * differs from the current one. Picking a page in the list loads it directly, without a new count.
 * The current page is not stored apart: it is read back from the combo box.
 */
#include "MemberLogPager.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quellix {

MemberLogPager::MemberLogPager(std::function<int()> count, std::function<void(int, int)> load, QWidget *parent,
                               int pageSize)
    : QWidget(parent), m_count(std::move(count)), m_load(std::move(load)), m_pageSize(pageSize)
{
    setObjectName(QStringLiteral("pnlPaging"));
    const QStringList captions{QStringLiteral("第一页"), QStringLiteral("上一页"), QStringLiteral("下一页"),
                               QStringLiteral("最后页")};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions.at(i), this);
        b->setObjectName(QStringLiteral("btnPage%1").arg(i + 1));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Click(i + 1); });
        m_buttons << b;
        layout->addWidget(b);
    }
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPages"));
    m_pageList = new QComboBox(this);
    m_pageList->setObjectName(QStringLiteral("cbPage"));
    m_pageList->setMinimumWidth(50);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("lblPageSize"));
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex in Click
    // does not load a page a second time.
    connect(m_pageList, &QComboBox::activated, this, [this](int index) { loadPage(index + 1); });
    layout->addWidget(m_pageLabel);
    layout->addWidget(m_pageList);
    layout->addWidget(m_sizeLabel);
    layout->addStretch();
}

// Tags count from 1; one out of range gives a null pointer.
QPushButton *MemberLogPager::Button(int tag) const { return m_buttons.value(tag - 1); }

// 0 means that no page is shown yet, as after construction or an empty count.
int MemberLogPager::CurrentPage() const { return m_pageList->currentIndex() < 0 ? 0 : m_pageList->currentText().toInt(); }

void MemberLogPager::ConfirmAndDelete(QWidget *parent, const std::function<bool()> &deleteRow)
{
    if (MessageService::question(QStringLiteral("是否确定要删除！"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, parent)
        != MessageService::Answer::Yes)
        return;
    try {
        if (deleteRow())
            MessageService::information(QStringLiteral("删除成功！"), MessageService::hintCaption(), parent);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), parent);
    }
}

void MemberLogPager::loadPage(int page)
{
    // Pages count from 1 and rows from 0: page 3 of 15 rows starts at row 30.
    m_load((page - 1) * m_pageSize, m_pageSize);
}

void MemberLogPager::Click(int tag)
{
    const int count = m_count();
    if (count <= 0) {
        // The disabled buttons take no more presses, so a later Click from code has to bring them
        // back once rows exist.
        for (QPushButton *b : std::as_const(m_buttons))
            b->setEnabled(false);
        m_pageList->clear();
        m_pages = 0;
        return;
    }
    for (QPushButton *b : std::as_const(m_buttons))
        b->setEnabled(true);
    // Read before the list is rebuilt below, since clearing it would lose the page.
    const int current = CurrentPage();
    // Rounds up: 31 rows at 15 a page make 2 full pages and one of a single row, 3 in all.
    m_pages = count / m_pageSize + (count % m_pageSize != 0 ? 1 : 0);
    m_pageLabel->setText(QStringLiteral("共") + QString::number(m_pages) + QStringLiteral("页  第"));
    m_sizeLabel->setText(QStringLiteral("页　每页最多记录数为") + QString::number(m_pageSize) + QStringLiteral("条 合计")
                         + QString::number(count) + QStringLiteral("条记录"));
    {
        const QSignalBlocker block(m_pageList);
        m_pageList->clear();
        for (int p = 1; p <= m_pages; ++p)
            m_pageList->addItem(QString::number(p));
    }
    int target = 1;
    switch (tag) {
    case Prior: target = current > 1 ? current - 1 : current; break;
    case Next: target = current < m_pages ? current + 1 : current; break;
    case Last: target = m_pages; break;
    default: target = 1; break;
    }
    // The page may have gone since the last count: on page 5 with 3 pages left, Prior gives 4 and
    // Next 5, and both end at 3. From page 0, Prior is raised to 1.
    target = std::clamp(target, 1, m_pages);
    m_pageList->setCurrentIndex(target - 1);
    if (target != current)
        loadPage(target);
}

} // namespace quellix
