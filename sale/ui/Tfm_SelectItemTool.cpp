/*
 * Picks one item by its short code from the list held in m_list. Execute starts a run with a first
 * key, typed and backspace change that key, and refilter then rebuilds m_shown and the grid
 * together. A grid row number therefore serves as an index into m_shown, which is how choose finds
 * the id that Execute returns.
 */
#include "sale/ui/Tfm_SelectItemTool.h"

#include "sale/TDM_Sale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quellix {

Tfm_SelectItemTool::Tfm_SelectItemTool(QWidget *parent)
    : SaleItemPicker({QStringLiteral("简码"), QStringLiteral("项目编号"), QStringLiteral("项目名称"), QStringLiteral("单位"),
                      QStringLiteral("单价")},
                     2, parent)
{
    setWindowTitle(QStringLiteral("选择项目"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入拼音简码 "), this));
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(QStringLiteral("lblKey"));
    m_keyLabel->setFrameShape(QFrame::Box);
    m_keyLabel->setMinimumWidth(160);
    m_keyLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    top->addWidget(m_keyLabel);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addWidget(new QLabel(QStringLiteral("“↑”“↓”键移动选择项目，“空格”或“回车”选定"), this));
}

void Tfm_SelectItemTool::SetSource(TDM_Sale *sale)
{
    // A null argument keeps the module bound before, so SetSource(nullptr) is a plain reload.
    if (sale)
        m_sale = sale;
    if (m_sale)
        m_sale->LoadItemPickList(m_list);
}

int Tfm_SelectItemTool::Execute(QChar first, int kind, bool headShopOnly)
{
    // Rows already loaded are used again; fresh data comes in through SetSource.
    if (!m_list.IsLoaded())
        SetSource(nullptr);
    m_key = QString(first).toUpper();
    m_kind = kind;
    m_headShopOnly = headShopOnly;
    // Cleared first, so a run closed without a choice returns 0 and not the id of the run before.
    m_answer = 0;
    refilter();
    RunPicker();
    return m_answer;
}

void Tfm_SelectItemTool::refilter()
{
    m_keyLabel->setText(m_key);
    m_shown = m_list.Filter(m_key, m_kind, m_headShopOnly);
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(m_shown.size()));
    for (int i = 0; i < int(m_shown.size()); ++i) {
        const SaleItemPickList::Row &r = m_shown[std::size_t(i)];
        auto *shortCode = new QTableWidgetItem(r.shortCode);
        shortCode->setForeground(Qt::red);
        m_grid->setItem(i, 0, shortCode);
        m_grid->setItem(i, 1, new QTableWidgetItem(r.code));
        m_grid->setItem(i, 2, new QTableWidgetItem(r.name));
        m_grid->setItem(i, 3, new QTableWidgetItem(r.unit));
        m_grid->SetPrice(i, 4, r.outPrice);
    }
    m_grid->setUpdatesEnabled(true);
    // With the first match selected, the operator can confirm at once without moving the cursor.
    if (!m_shown.empty())
        m_grid->selectRow(0);
}

void Tfm_SelectItemTool::choose()
{
    const int row = m_grid->currentRow();
    // With no match there is no valid row: the answer is 0 and the dialog still closes.
    m_answer = row >= 0 && row < int(m_shown.size()) ? m_shown[std::size_t(row)].id : 0;
    accept();
}

void Tfm_SelectItemTool::backspace()
{
    if (!m_key.isEmpty()) {
        m_key.chop(1);
        refilter();
    }
}

void Tfm_SelectItemTool::typed(const QString &text)
{
    // Text of any other length becomes a null character, which fails every range below. With key
    // "B", typing "a" gives "BA", while a space changes nothing.
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) {
        m_key += c.toUpper();
        refilter();
    }
}

} // namespace quellix
