/*
 * Lets the user set special prices and discounts for the items one account category may pay for,
 * per price category. Data flows down a chain: the tab decides the categories (FillCategories),
 * the category decides the items kept in m_shown (FillItems), and those with the price category
 * decide the grid (FillPrices), each step calling the next. Grid row n always stands for
 * m_shown[n], so the two are refilled together. An edit goes to m_items at once, without a save
 * button, and the grid is then redrawn from m_items, which also puts back a refused entry.
 * m_filling keeps that redraw from being taken for typing.
 */
#include "Tfm_ExtraAccountCateItemPriceSetting.h"

#include "cards/CardStores.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Shows at least one digit before the point and at most two decimals, so 12.5 gives "12.5" and 8
// gives "8". EnterPrice compares typed text with this form, so the cells and that comparison must
// use the same format.
QString priceText(double value) { return FormatFloat(QStringLiteral("0.##"), value); }

// An entered number, or none for an empty cell; other text is refused.
std::optional<double> enteredNumber(const QString &text)
{
    // A blank cell is a valid entry meaning "no value", which the setters receive as nullopt; it
    // must not turn into 0, which would be a real price.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("输入的数值无效"));
    return value;
}

} // namespace

Tfm_ExtraAccountCateItemPriceSetting::Tfm_ExtraAccountCateItemPriceSetting(const CardTypeServices &services, int cateId,
                                                                           const QString &cateName, QWidget *parent)
    : QDialog(parent), m_s(services), m_items(services.stores.ExtraAccountItems()), m_cateId(cateId)
{
    setObjectName(QStringLiteral("fmExtraAccountCateItemPriceSetting"));
    setWindowTitle(QStringLiteral("账户种类‘%s’可消费项目价格与折扣设定").replace(QStringLiteral("%s"), cateName));
    m_priceCate = new QComboBox(this);
    m_priceCate->setObjectName(QStringLiteral("cbPriceCate"));
    // Filled before the signals are connected below, since the first addItem already moves the
    // current index and FillPrices needs a grid that does not exist yet.
    PickList priceCates;
    m_s.dao.GetPriceCategoryList(priceCates);
    for (const PickItem &p : priceCates)
        m_priceCate->addItem(p.text, p.id);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbItemCategory"));
    m_category->setMinimumWidth(140);
    m_categoryLabel = new QLabel(this);
    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("1.服务项目"));
    m_tabs->addTab(QStringLiteral("2.产品项目"));
    m_special = new QToolButton(this);
    m_special->setText(QStringLiteral("特殊操作"));
    m_special->setPopupMode(QToolButton::InstantPopup);
    m_special->setMinimumWidth(96);
    auto *menu = new QMenu(m_special);
    menu->addAction(QStringLiteral("初始化本账户种类价格与折扣设置"), this, [this] { ClearAll(); });
    m_special->setMenu(menu);
    // The column order here must match the Column enum, which the fill and edit code use as column
    // numbers.
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("gridPrices"));
    m_grid->setColumnCount(6);
    // "band|column" titles show the band above the column's own title.
    QStringList titles{QStringLiteral("序号"),          QStringLiteral("项目信息|项目类别"), QStringLiteral("项目信息|项目名称"),
                       QStringLiteral("项目信息|单位"), QStringLiteral("优惠|价格"),         QStringLiteral("优惠|折扣 %")};
    for (QString &t : titles)
        t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("价格种类"), this));
    top->addWidget(m_priceCate);
    top->addSpacing(12);
    top->addWidget(m_categoryLabel);
    top->addWidget(m_category);
    top->addStretch(1);
    top->addWidget(m_special);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    layout->addWidget(m_grid, 1);
    resize(760, 520);

    // Connected once the widgets exist. Each box triggers the shortest part of the chain it
    // affects: a new price category keeps the items and redraws prices, a new item category reads
    // the items again, a new tab starts from the categories.
    connect(m_priceCate, &QComboBox::currentIndexChanged, this, [this] { FillPrices(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { FillItems(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { FillCategories(); });
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // setItem emits cellChanged too; without this check every cell written by FillPrices would
        // come back as an entry and start another fill.
        if (m_filling)
            return;
        // Taken as a copy, because the entry methods end in FillPrices, which replaces the item
        // this text came from.
        const QString text = m_grid->item(row, column)->text();
        if (column == ColPrice)
            EnterPrice(row, text);
        else if (column == ColDiscount)
            EnterDiscount(row, text);
    });
    // First fill; it runs through FillItems and FillPrices as well.
    FillCategories();
}

void Tfm_ExtraAccountCateItemPriceSetting::ShowItemPriceSetting(const CardTypeServices &services, int cateId,
                                                                const QString &cateName, QWidget *parent)
{
    Tfm_ExtraAccountCateItemPriceSetting dialog(services, cateId, cateName, parent);
    dialog.exec();
}

// Falls back to category 1 when the box has no entries, so price lookups still get an id.
int Tfm_ExtraAccountCateItemPriceSetting::PriceCate() const
{
    return m_priceCate->currentIndex() >= 0 ? m_priceCate->currentData().toInt() : 1;
}

void Tfm_ExtraAccountCateItemPriceSetting::FillCategories()
{
    const bool services = m_tabs->currentIndex() == 0;
    m_categoryLabel->setText(services ? QStringLiteral("服务项目分类") : QStringLiteral("产品项目分类"));
    {
        // Clearing and refilling moves the current index, and each move would run FillItems on a
        // half-filled box. With signals blocked, the explicit call after this block does it once,
        // with "全部" (id 0) current as the first entry added.
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItem(QStringLiteral("全部"), 0);
        for (const ExtraAccountCateItems::Choice &c : m_items.ItemCategories(services, !services, false))
            m_category->addItem(c.text, c.id);
    }
    FillItems();
}

void Tfm_ExtraAccountCateItemPriceSetting::FillItems()
{
    // The tab index goes in as it is: 0 for services, 1 for products. The order of the tabs
    // therefore matters.
    m_shown = m_items.PayableItems(m_cateId, m_tabs->currentIndex(), m_category->currentData().toInt());
    FillPrices();
}

void Tfm_ExtraAccountCateItemPriceSetting::FillPrices()
{
    m_filling = true;
    const int priceCate = PriceCate();
    // Existing rows are reused; setItem below deletes the old item of a cell and the grid owns the
    // new one.
    m_grid->setRowCount(int(m_shown.size()));
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < m_shown.size(); ++row) {
        const ExtraAccountCateItems::PayableItem &i = m_shown.at(row);
        const auto fixed = [&](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            // Leaves out ItemIsEditable, so the four descriptive columns can be selected but not
            // typed into.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_grid->setItem(row, column, item);
        };
        fixed(ColNo, QString::number(row + 1));
        fixed(ColCategory, i.categoryName);
        fixed(ColName, i.name);
        fixed(ColUnit, i.unit);
        // Asked anew for each row on every fill, so the grid shows what m_items holds now and not
        // what was typed.
        const ExtraAccountCateItems::ItemPrice p = m_items.Price(m_cateId, priceCate, i.id);
        // Without a special price the item's own price shows, in grey.
        auto *price = new QTableWidgetItem(priceText(p.price ? *p.price : p.basePrice));
        if (!p.price)
            price->setForeground(grey);
        m_grid->setItem(row, ColPrice, price);
        m_grid->setItem(row, ColDiscount, new QTableWidgetItem(p.discount ? priceText(*p.discount) : QString()));
    }
    // With no items there is nothing to edit, so the whole grid is disabled.
    m_grid->setEnabled(!m_shown.isEmpty());
    m_filling = false;
}

void Tfm_ExtraAccountCateItemPriceSetting::EnterPrice(int row, const QString &text)
{
    // The row indexes m_shown directly, and this method can also be called from outside the grid's
    // handler.
    if (row < 0 || row >= m_shown.size())
        return;
    try {
        std::optional<double> price = enteredNumber(text);
        // The grey base price typed back unchanged is no special price.
        const ExtraAccountCateItems::ItemPrice now = m_items.Price(m_cateId, PriceCate(), m_shown.at(row).id);
        // With a base price of 12.5 and no special price, leaving "12.5" in the cell stores
        // nothing; the refill restores the grey text. Once a special price exists, the same text
        // is stored, as now.price is then set.
        if (price && !now.price && text.trimmed() == priceText(now.basePrice))
            return FillPrices();
        m_items.SetPrice(m_cateId, PriceCate(), m_shown.at(row).id, price);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
    // Reached after a refused entry as well, which replaces the bad text with the stored price.
    FillPrices();
}

void Tfm_ExtraAccountCateItemPriceSetting::EnterDiscount(int row, const QString &text)
{
    if (row < 0 || row >= m_shown.size())
        return;
    try {
        // Needs no check against a base value as in EnterPrice: without a discount the cell is
        // blank, and blank already means none.
        m_items.SetDiscount(m_cateId, PriceCate(), m_shown.at(row).id, enteredNumber(text));
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
    FillPrices();
}

void Tfm_ExtraAccountCateItemPriceSetting::ClearAll()
{
    if (MessageService::question(QStringLiteral("确定清除本账户种类当前设置的价格或折扣吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // Takes just the account category, not the price category or tab currently chosen, so the
    // choice in the boxes does not narrow what is cleared.
    m_items.ClearPrices(m_cateId);
    FillPrices();
    MessageService::information(QStringLiteral("清理操作完成"), MessageService::hintCaption(), this);
}

} // namespace quellix
