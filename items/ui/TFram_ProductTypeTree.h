#pragma once

#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QTreeWidget;

namespace quellix {

class BaseDataStore;

// The item categories of one kind as a tree under the node "分类", for the
// item list: it tells which category is selected and hands its owner a
// filter holding it. Until Init it answers nothing and passes no click on.
class TFram_ProductTypeTree : public QWidget
{
    Q_OBJECT

public:
    explicit TFram_ProductTypeTree(BaseDataStore &store, QWidget *parent = nullptr);

    // mode 0 service categories, any other value product categories.
    void Init(int mode);
    // Selects the top node and reports it as a click.
    void SelectFirst();
    // 0 for "分类", nothing selected, or before Init.
    int SelectedCategoryId() const;
    // The parameter string "ItemType=<id>"; empty before Init.
    QString FilterText() const;
    bool Ready() const { return m_ready; }

    // The owner's click handler, called with the clicked control.
    Hook<void(QObject *sender)> OnClick{"TFram_ProductTypeTree::OnClick"};

    QTreeWidget *tvTree = nullptr;

private:
    BaseDataStore &m_store;
    bool m_ready = false;
};

} // namespace quellix
