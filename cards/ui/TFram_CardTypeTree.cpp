/*
 * Shows the usable card types under one root and turns the selected node into a filter parameter.
 * Init must run first: it fills the tree from the member module's shared table and sets m_ready,
 * which the other operations check. User clicks reach the owner through OnChange, which then asks
 * GetFilterParams for the filter.
 */
#include "TFram_CardTypeTree.h"

#include "core/data/MemTable.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TDM_Member.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Set on type nodes only. The root has no value under this role, so reading it gives 0, which
// means no filter.
constexpr int kCardTypeIdRole = Qt::UserRole;
constexpr int kCardTypeCodeRole = Qt::UserRole + 1;

} // namespace

TFram_CardTypeTree::TFram_CardTypeTree(TDM_Member &member, QWidget *parent) : QWidget(parent), m_member(member)
{
    setObjectName(QStringLiteral("Fram_CardTypeTree"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvCardType"));
    m_tree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // itemClicked comes from the mouse only, so selecting a node in code does not call OnChange.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] {
        if (m_ready && OnChange)
            OnChange(m_tree);
    });
}

void TFram_CardTypeTree::Init()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("会员卡类型")});
    MemTable &types = m_member.dxMD_MemberCardType;
    m_member.LoadCardTypeList();
    for (types.first(); !types.eof(); types.next()) {
        const QString name = types.asString(QStringLiteral("Name"));
        // Stopped types and types without a name get no node and cannot be chosen as a filter.
        if (types.asInteger(QStringLiteral("IsStop")) != 0 || name.isEmpty())
            continue;
        auto *node = new QTreeWidgetItem(root, {name});
        node->setData(0, kCardTypeIdRole, types.asInteger(QStringLiteral("ID")));
        node->setData(0, kCardTypeCodeRole, types.asString(QStringLiteral("Code")));
    }
    // The shared table is reloaded by its next user.
    types.close();
    root->setExpanded(true);
    m_ready = true;
}

int TFram_CardTypeTree::GetSelectedCardTypeID() const
{
    if (!m_ready)
        return 0;
    const QTreeWidgetItem *item = m_tree->currentItem();
    // Qt can keep a current item that is no longer selected, so both are checked before its id
    // counts.
    return item && item->isSelected() ? item->data(0, kCardTypeIdRole).toInt() : 0;
}

void TFram_CardTypeTree::GetFilterParams(QString &params) const
{
    params.clear();
    const int id = GetSelectedCardTypeID();
    // With type 12 selected the result is CardTypeID=12; for id 0 the string stays empty, as old
    // content was cleared above.
    if (id != 0)
        Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("CardTypeID"), QString::number(id));
}

void TFram_CardTypeTree::ClearSelection()
{
    if (!m_ready)
        return;
    // Both steps are needed, since clearing the selection leaves the current item in place.
    // OnChange is not called.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
}

void TFram_CardTypeTree::SelectRoot()
{
    if (!m_ready)
        return;
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    // Called by hand because no click took place; the null sender tells the owner so.
    if (OnChange)
        OnChange(nullptr);
}

} // namespace quellix
