#pragma once

#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QTreeWidget;

namespace quellix {

class TDM_Member;

// The card types as a tree under "会员卡类型", for a card list to filter its
// cards by type; the root stands for every type.
class TFram_CardTypeTree : public QWidget
{
    Q_OBJECT
public:
    explicit TFram_CardTypeTree(TDM_Member &member, QWidget *parent = nullptr);

    // Called with the tree as sender when the user clicks it, without one
    // when the root is selected by the owner.
    Hook<void(QObject *sender)> OnChange{"TFram_CardTypeTree::OnChange"};

    // Builds the tree; the other operations do nothing before it.
    void Init();
    // "CardTypeID=<id>" of the selected type; empty for the root or none.
    void GetFilterParams(QString &params) const;
    int GetSelectedCardTypeID() const;
    void ClearSelection();
    void SelectRoot();

    QTreeWidget *Tree() const { return m_tree; }

private:
    TDM_Member &m_member;
    QTreeWidget *m_tree = nullptr;
    bool m_ready = false;
};

} // namespace quellix
