/*
 * Edits transfer prices in a grid with products as rows, the common price in the first price
 * column and one group of shops in the columns after it. m_shown maps a grid row to an index in
 * the product list and m_columnShops maps a price column to a shop id, where 0 is the common price
 * and -1 an unused column. ShowGroup sets the columns and then fills the rows; an edited cell is
 * looked up through both maps, saved at once through SetPrice, and the grid is filled again. A
 * second view laid over the grid keeps the product columns and the common price in sight while the
 * shops scroll.
 */
#include "Tfm_Store_AllotPriceSetting.h"

#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// The shop columns are created once and reused for each group. ShowGroup finds a group's first
// shop by multiplying with this number, so GroupCount() must be based on the same size.
constexpr int kShopsPerGroup = 5;
const QColor kInherited(170, 170, 170);
} // namespace

Tfm_Store_AllotPriceSetting::Tfm_Store_AllotPriceSetting(TransferPrices &prices, bool shopsFollowCommon, QWidget *parent)
    : QDialog(parent), m_prices(prices)
{
    setWindowTitle(QStringLiteral("设置产品调拨单价"));
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_cate = new QComboBox(this);
    m_cate->setMinimumWidth(200);
    m_modeLabel = new QLabel(this);
    m_prior = new QPushButton(QStringLiteral("< 上一组店"), this);
    m_groupLabel = new QLabel(this);
    m_next = new QPushButton(QStringLiteral("下一组店 >"), this);
    top->addWidget(new QLabel(QStringLiteral("产品分类过滤"), this));
    top->addWidget(m_cate);
    top->addSpacing(12);
    top->addWidget(m_modeLabel);
    top->addStretch();
    top->addWidget(m_prior);
    top->addWidget(m_groupLabel);
    top->addWidget(m_next);
    layout->addLayout(top);
    QStringList captions{QStringLiteral("产品信息|序号"), QStringLiteral("产品信息|产品分类"), QStringLiteral("产品信息|产品编号"),
                         QStringLiteral("产品信息|产品名称"), QStringLiteral("产品信息|单位"), QStringLiteral("调拨单价")};
    // Placeholder captions; ShowGroup writes the shop names over them.
    for (int i = 0; i < kShopsPerGroup; ++i)
        captions << QStringLiteral("店铺调拨价|");
    m_grid = TransferGrid::Make(this, captions);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(3, 160);
    m_grid->setColumnWidth(4, 60);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    for (int c = kFirstPriceColumn; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, 100);
    layout->addWidget(m_grid, 1);
    // Must come after the column widths are set, because the overlay copies them.
    freezeColumns();
    auto *bottom = new QHBoxLayout;
    m_follow = new QCheckBox(QStringLiteral("公共调拨价格变动之后店铺调拨价格与之保持一致"), this);
    m_follow->setChecked(shopsFollowCommon);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    bottom->addWidget(m_follow);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // activated answers to the user's choice only, so refilling the combo box in Load does not
    // trigger a fill of its own.
    connect(m_cate, &QComboBox::activated, this, [this] { fill(); });
    connect(m_prior, &QPushButton::clicked, this, [this] { ShowGroup(m_group - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowGroup(m_group + 1); });
    connect(m_grid, &QTableWidget::cellChanged, this, &Tfm_Store_AllotPriceSetting::cellEdited);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_Store_AllotPriceSetting::freezeColumns()
{
    m_frozen = new QTableView(m_grid);
    // Sharing the model and the selection model makes the overlay a second window on the same
    // cells: selection matches, and a common price edited there still raises cellChanged on
    // m_grid.
    m_frozen->setModel(m_grid->model());
    m_frozen->setSelectionModel(m_grid->selectionModel());
    m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_frozen->verticalHeader()->hide();
    // Row heights must agree, or the overlay's rows would drift away from the grid's rows while
    // scrolling.
    m_frozen->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setAlternatingRowColors(true);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        m_frozen->setColumnHidden(c, c > kFirstPriceColumn);
        m_frozen->setColumnWidth(c, m_grid->columnWidth(c));
    }
    m_grid->viewport()->stackUnder(m_frozen);
    // The two scroll bars drive each other. This settles because setValue emits valueChanged only
    // when the value really changes.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, m_grid->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(m_grid->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    m_grid->installEventFilter(this);
    m_frozen->show();
    placeFrozen();
}

void Tfm_Store_AllotPriceSetting::placeFrozen()
{
    int width = 0;
    for (int c = 0; c <= kFirstPriceColumn; ++c)
        width += m_grid->columnWidth(c);
    // The position is relative to m_grid: past its frame and row header on the left, and tall
    // enough to cover the column header as well, because the overlay draws its own.
    m_frozen->setGeometry(m_grid->verticalHeader()->width() + m_grid->frameWidth(), m_grid->frameWidth(), width,
                          m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
}

bool Tfm_Store_AllotPriceSetting::eventFilter(QObject *watched, QEvent *event)
{
    // The geometry depends on the viewport size, so it is computed again when the grid is resized
    // or shown. The event is passed on, leaving the grid's own handling intact.
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFrozen();
    return QDialog::eventFilter(watched, event);
}

bool Tfm_Store_AllotPriceSetting::Load()
{
    try {
        m_prices.Load();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    m_cate->clear();
    m_cate->addItem(QStringLiteral("全部产品"), -1);
    for (const PickItem &c : m_prices.ProductCategories())
        m_cate->addItem(c.text, c.id);
    m_modeLabel->setText(TransferPrices::ModeText(m_prices.Mode()));
    // Needs the shops and products loaded above, and also does the first fill of the grid.
    ShowGroup(0);
    return true;
}

void Tfm_Store_AllotPriceSetting::Execute(TransferPrices &prices, bool &shopsFollowCommon, QWidget *parent)
{
    Tfm_Store_AllotPriceSetting form(prices, shopsFollowCommon, parent);
    if (form.Load())
        form.exec();
    // The flag is written back however the dialog ends. If Load failed, the checkbox still holds
    // the value passed in, so the caller's setting is unchanged.
    shopsFollowCommon = form.ShopsFollowCommon();
}

bool Tfm_Store_AllotPriceSetting::ShopsFollowCommon() const { return m_follow->isChecked(); }

void Tfm_Store_AllotPriceSetting::ShowGroup(int group)
{
    const int groups = m_prices.GroupCount();
    // The inner max keeps the upper bound at 0 when there are no shops, since std::clamp requires
    // that it not be below the lower one.
    m_group = std::clamp(group, 0, std::max(0, groups - 1));
    m_columnShops = {0};
    for (int i = 0; i < kShopsPerGroup; ++i) {
        // With 12 shops, group index 2 covers positions 10 to 14: 10 and 11 are shown, and the
        // other three columns are hidden and marked -1.
        const int at = m_group * kShopsPerGroup + i;
        const bool shown = at < m_prices.Shops().size();
        m_columnShops << (shown ? m_prices.Shops()[at].first : -1);
        m_grid->setColumnHidden(kFirstPriceColumn + 1 + i, !shown);
        if (shown)
            m_grid->setHorizontalHeaderItem(kFirstPriceColumn + 1 + i,
                                            new QTableWidgetItem(QStringLiteral("店铺调拨价\n") + m_prices.Shops()[at].second));
    }
    m_groupLabel->setText(QStringLiteral("%1 / %2").arg(groups ? m_group + 1 : 0).arg(groups));
    m_prior->setEnabled(m_group > 0);
    m_next->setEnabled(m_group < groups - 1);
    // Remembered so that the same product stays selected while the user pages through the shop
    // groups.
    const int row = m_grid->currentRow();
    fill();
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->selectRow(row);
}

void Tfm_Store_AllotPriceSetting::fill()
{
    m_filling = true;
    // Entry 0 means all products, and so does an empty combo box with index -1.
    const int cate = m_cate->currentIndex() > 0 ? m_cate->currentData().toInt() : -1;
    m_shown.clear();
    for (int i = 0; i < m_prices.Products().size(); ++i)
        if (cate < 0 || m_prices.Products()[i].cateId == cate)
            m_shown << i;
    m_grid->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const PricedProduct &p = m_prices.Products()[m_shown[r]];
        TransferGrid::SetRow(m_grid, r, {QString::number(r + 1), p.cateName, p.code, p.name, p.unit});
        for (int c = 0; c < m_columnShops.size(); ++c) {
            const int shop = m_columnShops[c];
            const QString text = shop < 0 ? QString() : m_prices.CellText(shop, p);
            // CellText marks an inherited price with a leading carriage return. The mark is cut
            // off before display, so it cannot get into an edit, and the text turns gray instead.
            const bool inherited = text.startsWith(QLatin1Char('\r'));
            // A new item replaces the old one, so gray from an earlier fill does not linger on a
            // price that is no longer inherited.
            auto *item = new QTableWidgetItem(inherited ? text.mid(1) : text);
            if (inherited)
                item->setForeground(kInherited);
            m_grid->setItem(r, kFirstPriceColumn + c, item);
        }
    }
    m_grid->setEnabled(!m_shown.isEmpty());
    m_filling = false;
}

void Tfm_Store_AllotPriceSetting::cellEdited(int row, int column)
{
    // m_filling shuts out the cellChanged signals that fill itself causes; without it every refill
    // would save prices.
    if (m_filling || column < kFirstPriceColumn || row < 0 || row >= m_shown.size())
        return;
    const int shop = m_columnShops.value(column - kFirstPriceColumn, -1);
    if (shop < 0)
        return;
    // A copy, so the argument does not refer into the product list while SetPrice works on the
    // prices.
    const PricedProduct product = m_prices.Products()[m_shown[row]];
    const QString text = m_grid->item(row, column)->text().trimmed();
    HandlerGuard::Run(nullptr, [&] {
        // An emptied cell is sent as no price, "12.5" as 12.5, and text that is not a number as
        // -1, which keeps it distinct from a cleared cell.
        std::optional<double> price;
        if (!text.isEmpty()) {
            bool ok = false;
            price = text.toDouble(&ok);
            if (!ok)
                price = -1;
        }
        try {
            m_prices.SetPrice(shop, product, price, m_follow->isChecked());
        } catch (...) {
            // Puts the stored price back in the cell before the exception travels on to
            // HandlerGuard::Run.
            fill();
            throw;
        }
        // The whole grid is redrawn because one change can show in other cells, such as shop
        // prices that follow the common price.
        fill();
    });
}

} // namespace quellix
