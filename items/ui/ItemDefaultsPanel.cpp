/*
 * Shows the categories or items of one type in a grid and writes each choice through ItemDefaults
 * as soon as it is made. Reload is the centre: tab, type, category, choices and read-only changes
 * all lead to it, and it fetches m_rows and builds one combo box per row. A choice goes through
 * cellChosen, which stores it and updates the row in m_rows, and showRow then draws the cell from
 * that row. Grid row and m_rows index must therefore stay the same, so the grid must not be sorted
 * on its own.
 */
#include "items/ui/ItemDefaultsPanel.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Index of the first choice in a cell's box: the empty entry, then on the
// items tab the explicit "none".
constexpr int kEmptyIndex = 0;

} // namespace

ItemDefaultsPanel::ItemDefaultsPanel(ItemDefaults &defaults, PickList categoriesOf3, PickList categoriesOf4, Texts texts,
                                     QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_cate3(std::move(categoriesOf3)), m_cate4(std::move(categoriesOf4)),
      m_texts(std::move(texts))
{
    tabSetMode = new QTabBar(this);
    tabSetMode->addTab(m_texts.tabCategories);
    tabSetMode->addTab(m_texts.tabItems);
    tabSetMode->setShape(QTabBar::RoundedSouth);
    grpDefaults = new QGroupBox(this);
    rbService = new QRadioButton(QStringLiteral("服务项目"), grpDefaults);
    rbProduct = new QRadioButton(QStringLiteral("销售产品"), grpDefaults);
    rbService->setChecked(true);
    lblCategory = new QLabel(QStringLiteral("项目类别"), grpDefaults);
    cbCategory = new QComboBox(grpDefaults);
    cbCategory->setMinimumWidth(160);
    chkInherit = new QCheckBox(m_texts.inheritText, grpDefaults);
    grid = new QTableWidget(grpDefaults);
    // The columns must exist before the header calls below, which address them by index.
    grid->setColumnCount(3);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lblCount = new QLabel(this);

    auto *types = new QHBoxLayout;
    types->addWidget(rbService);
    types->addWidget(rbProduct);
    types->addSpacing(12);
    types->addWidget(lblCategory);
    types->addWidget(cbCategory, 1);
    types->addStretch();
    auto *box = new QVBoxLayout(grpDefaults);
    box->addLayout(types);
    box->addWidget(chkInherit);
    box->addWidget(grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grpDefaults, 1);
    layout->addWidget(tabSetMode);
    layout->addWidget(lblCount);

    // The signals are connected after the tabs are added and the first type is checked, so
    // building the panel does not trigger a Reload. The grid stays empty until SetChoices,
    // SetReadOnly or Reload is called.
    connect(tabSetMode, &QTabBar::currentChanged, this, [this] { Reload(); });
    // The two radio buttons exclude each other within the group box, so this one signal reports a
    // switch in either direction. The categories are refilled first because Reload reads the
    // selected one.
    connect(rbService, &QRadioButton::toggled, this, [this] {
        fillCategories();
        Reload();
    });
    // Only a choice by the user emits activated, so refilling the box in fillCategories does not
    // start a Reload of its own.
    connect(cbCategory, &QComboBox::activated, this, [this] { Reload(); });
    fillCategories();
}

void ItemDefaultsPanel::fillCategories()
{
    cbCategory->clear();
    // The key 0 stands for no restriction and is handed to ItemRows as the category.
    cbCategory->addItem(QStringLiteral("全部项目"), 0);
    for (const PickItem &c : rbService->isChecked() ? m_cate3 : m_cate4)
        cbCategory->addItem(c.text, c.id);
    cbCategory->setCurrentIndex(0);
}

void ItemDefaultsPanel::SetChoices(const PickList &choices)
{
    m_choices = choices;
    Reload();
}

void ItemDefaultsPanel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Whether a cell's box is enabled is decided while it is built, so a new setting takes effect
    // through a rebuild.
    Reload();
}

int ItemDefaultsPanel::Tab() const { return tabSetMode->currentIndex(); }

// The tab bar signals only a real change, so setting the current tab again does not reload.
void ItemDefaultsPanel::SetTab(int tab) { tabSetMode->setCurrentIndex(tab); }

void ItemDefaultsPanel::Reload()
{
    // While this is set, cellChosen returns at once, so nothing is written back during the
    // rebuild.
    m_loading = true;
    const bool items = Tab() == 1;
    grpDefaults->setTitle(items ? m_texts.titleItems : m_texts.titleCategories);
    lblCategory->setVisible(items);
    cbCategory->setVisible(items);
    chkInherit->setVisible(!items);
    grid->setHorizontalHeaderLabels(items ? QStringList{QStringLiteral("项目编号"), QStringLiteral("项目名称"),
                                                        m_texts.columnItemValue}
                                          : QStringList{QStringLiteral("类别编号"), QStringLiteral("项目类别名称"),
                                                        m_texts.columnCategoryValue});
    const int dataType = rbService->isChecked() ? 0 : 1;
    try {
        m_rows = items ? m_defaults.ItemRows(dataType, cbCategory->currentData().toInt())
                       : m_defaults.CategoryRows(dataType == 0 ? 3 : 4);
    } catch (const Exception &e) {
        // After a failed read the grid is built from no rows, so entries of the former tab or type
        // do not stay on screen.
        m_rows.clear();
        MessageService::information(e.message(), QStringLiteral("提示"), this);
    }
    grid->clearContents();
    grid->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(m_rows[row].code));
        grid->setItem(row, 1, new QTableWidgetItem(m_rows[row].name));
        auto *box = new QComboBox(grid);
        // The keys carry the meaning, not the positions: -1 is not set, 0 the explicit none, and
        // above 0 a real choice. The first choice is at index 2 on the items tab but at index 1 on
        // the categories tab.
        box->addItem(QString(), -1);
        if (items)
            box->addItem(m_texts.noneText, 0);
        for (const PickItem &c : m_choices)
            box->addItem(c.text, c.id);
        // No choice to make, or no right to make it: the column is locked.
        box->setEnabled(!m_readOnly && !m_choices.isEmpty());
        grid->setCellWidget(row, 2, box);
        // The row number is captured by value; it stays right because every Reload makes new boxes
        // along with new rows.
        connect(box, &QComboBox::activated, this, [this, row](int index) { cellChosen(row, index); });
        showRow(row);
    }
    lblCount->setText(m_texts.countPrefix + QString::number(m_rows.size()));
    m_loading = false;
}

void ItemDefaultsPanel::showRow(int row)
{
    auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    const ItemDefaults::Row &r = m_rows[row];
    if (r.own) {
        // A stored key that is not among the choices gives index -1, and with the placeholder
        // cleared below the cell looks blank.
        box->setCurrentIndex(box->findData(*r.own));
        box->setPlaceholderText(QString());
        return;
    }
    // Not set: an item shows what it follows, its category's choice, in grey.
    const int inherited = Tab() == 1 ? m_choices.indexOfId(r.categoryValue) : -1;
    // For an item whose category has the value 5, the text of choice 5 is shown in grey. A
    // category value of 0, a key not among the choices, or the categories tab leaves the cell
    // blank.
    box->setPlaceholderText(inherited >= 0 && r.categoryValue > 0 ? m_choices.text(inherited) : QString());
    // A combo box shows its placeholder only at index -1, so the empty entry at index 0 would hide
    // the inherited text.
    box->setCurrentIndex(-1);
    QPalette palette = box->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0xAA, 0xAA, 0xAA));
    box->setPalette(palette);
}

QString ItemDefaultsPanel::CellText(int row) const
{
    auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

bool ItemDefaultsPanel::CellInherited(int row) const
{
    auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    // An item with nothing to follow has no placeholder, so it does not count as inherited.
    return box->currentIndex() < 0 && !box->placeholderText().isEmpty();
}

void ItemDefaultsPanel::ChooseInRow(int row, const QString &text)
{
    auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    // A text that is not in the box gives -1, which cellChosen handles like the empty entry.
    const int index = text.isEmpty() ? kEmptyIndex : box->findText(text);
    box->setCurrentIndex(index);
    // Setting the index in code does not emit activated, so the choice has to be passed on by
    // hand.
    cellChosen(row, index);
}

void ItemDefaultsPanel::cellChosen(int row, int index)
{
    if (m_loading || m_readOnly || row >= m_rows.size())
        return;
    auto *box = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    const int key = index >= 0 ? box->itemData(index).toInt() : -1;
    ItemDefaults::Row &r = m_rows[row];
    try {
        if (Tab() == 0) {
            // A category has no explicit none: the empty entry is written as 0 and kept in the row
            // as not set. The check box is read at the moment of the choice.
            m_defaults.SetCategoryValue(r.id, key > 0 ? key : 0, chkInherit->isChecked());
            // This follows the write, so if the write throws, the row keeps its old value and
            // showRow puts the former choice back.
            r.own = key > 0 ? std::optional<int>(key) : std::nullopt;
        } else {
            // Here 0 is a value of its own: key 0 stores none for the item, while -1 removes its
            // choice so that it follows its category again.
            r.own = key >= 0 ? std::optional<int>(key) : std::nullopt;
            m_defaults.SetItemValue(r.id, r.own);
        }
    } catch (const Exception &e) {
        MessageService::information(e.message(), QStringLiteral("提示"), this);
    }
    showRow(row);
}

} // namespace quellix
