/*
 * Fills two linked combo boxes, a category and the entries under it, and turns the confirmed pair
 * into a kind and an id. The constructor builds the category list from two fixed entries and the
 * categories of the DAO, and keeps the extra accounts from the XML document. Changing the category
 * refills the entries through fillItems, and Confirm reads both boxes to set the result. Execute
 * runs the dialog modally and hands that result to its caller.
 */
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Positions in the category box, which depend on the order of the addItem calls in the
// constructor. Entries from position 2 on map to m_cateList by subtracting kFirstCategoryIndex.
constexpr int kAllCountableIndex = 0;
constexpr int kRechargeIndex = 1;
constexpr int kFirstCategoryIndex = 2;

} // namespace

Tfm_PackageItemAppendInnerItem::Tfm_PackageItemAppendInnerItem(Tdm_DAO &dao, const QDomDocument &extraCates,
                                                               QWidget *parent)
    : QDialog(parent), m_dao(dao)
{
    setWindowTitle(QStringLiteral("套餐项目增加套内项目"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_categories = new QComboBox(this);
    m_categories->setObjectName(QStringLiteral("cbCategory"));
    m_categories->setMinimumWidth(260);
    m_items = new QComboBox(this);
    m_items->setObjectName(QStringLiteral("cbItem"));
    form->addRow(QStringLiteral("项目分类"), m_categories);
    form->addRow(QStringLiteral("选择项目"), m_items);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("保存确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The extra money-account categories the server keeps, those in use only.
    MemTable cates;
    QDomElement recordSet = extraCates.documentElement();
    // The RecordSet may be the root or lie deeper in the document. If there is none, item(0)
    // yields a null node and the extra accounts stay empty, as they do for a null document.
    if (!recordSet.isNull() && recordSet.tagName() != QLatin1String("RecordSet"))
        recordSet = extraCates.elementsByTagName(QStringLiteral("RecordSet")).item(0).toElement();
    if (!recordSet.isNull()) {
        cates.addField(QStringLiteral("intID"), FieldType::Integer);
        cates.addField(QStringLiteral("vhrCode"), FieldType::String, 50);
        cates.addField(QStringLiteral("vhrName"), FieldType::String, 100);
        cates.addField(QStringLiteral("intLifeLimitDays"), FieldType::Integer);
        cates.addField(QStringLiteral("intFundOnceOnly"), FieldType::Integer);
        cates.addField(QStringLiteral("intStatus"), FieldType::Integer);
        cates.open();
        Tvx_XMLTools::LoadDataSetFromXml(recordSet, cates);
        for (cates.first(); !cates.eof(); cates.next())
            if (cates.asInteger(QStringLiteral("intStatus")) == 0)
                m_extraCates.append(ExtraCate{cates.asInteger(QStringLiteral("intID")),
                                              cates.asString(QStringLiteral("vhrName"))});
    }

    m_categories->addItem(QStringLiteral("[全部能用于计次的项目]"));
    m_categories->addItem(QStringLiteral("[金额账户充值项目]"));
    PickList services;
    m_dao.GetServiceCategoryList(services);
    // m_cateList and the box must grow in step, services before products. With three services the
    // first product sits at box position 5 and list position 3.
    for (const PickItem &c : services) {
        m_cateList.append(c.text, c.id);
        m_categories->addItem(QStringLiteral("服务) ") + c.text);
    }
    PickList products;
    m_dao.GetProductCategoryList(products);
    for (const PickItem &c : products) {
        m_cateList.append(c.text, c.id);
        m_categories->addItem(QStringLiteral("产品) ") + c.text);
    }
    // Called by hand because the signal is connected only afterwards. The first addItem already
    // makes an entry current, and an earlier connection would fill the items before the category
    // list is complete.
    fillItems(0);
    connect(m_categories, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Tfm_PackageItemAppendInnerItem::fillItems);
    connect(ok, &QPushButton::clicked, this, &Tfm_PackageItemAppendInnerItem::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_PackageItemAppendInnerItem::fillItems(int category)
{
    m_items->clear();
    if (category == kRechargeIndex) {
        // The item data is the account id that Confirm returns: 0, -1 and -2 for the fixed
        // accounts, the document's own intID for the extra ones.
        m_items->addItem(QStringLiteral("[卡金账户充值]"), 0);
        m_items->addItem(QStringLiteral("[卡积分账户充值]"), -1);
        m_items->addItem(QStringLiteral("[卡赠送账户充值]"), -2);
        for (const ExtraCate &c : m_extraCates)
            m_items->addItem(QStringLiteral("[‘%1’账户充值]").arg(c.name), c.id);
    } else {
        PickList items;
        // The entry for all categories passes category id 0. Otherwise box position 4, for
        // example, reads m_cateList at position 2.
        const int cateId = category == kAllCountableIndex ? 0 : m_cateList.id(category - kFirstCategoryIndex);
        m_dao.GetItemList(items, 1, cateId, 0, false, true);
        for (const PickItem &i : items)
            m_items->addItem(i.text, i.id);
    }
    // An empty list leaves the index at -1, which Confirm reports as no choice.
    m_items->setCurrentIndex(m_items->count() > 0 ? 0 : -1);
}

// Stores the choice and closes the dialog as accepted. Without a current entry it shows an error
// and leaves the dialog open.
void Tfm_PackageItemAppendInnerItem::Confirm()
{
    const int at = m_items->currentIndex();
    if (at < 0) {
        MessageService::error(QStringLiteral("尚未选择项目"), QString(), this);
        return;
    }
    const int id = m_items->itemData(at).toInt();
    if (m_categories->currentIndex() != kRechargeIndex) {
        m_kind = 1;
        m_id = id;
    } else {
        // The kind follows from the row, so the card money account must stay first in fillItems.
        // Row 0 gives kind 2 with id 0, row 1 gives kind 3 with id -1.
        m_kind = at == 0 ? 2 : 3;
        m_id = id;
    }
    accept();
}

// Leaves kind and id untouched when the operator cancels, so callers must test the return value
// first.
bool Tfm_PackageItemAppendInnerItem::Execute(Tdm_DAO &dao, const QDomDocument &extraCates, int &kind, int &id,
                                             QWidget *parent)
{
    Tfm_PackageItemAppendInnerItem dialog(dao, extraCates, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    kind = dialog.Kind();
    id = dialog.ChosenID();
    return true;
}

} // namespace quellix
