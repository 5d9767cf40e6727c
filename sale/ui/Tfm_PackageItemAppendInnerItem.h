#pragma once

#include "data_access/PickList.h"

#include <QDialog>
#include <QDomDocument>

class QComboBox;

namespace quellix {

class Tdm_DAO;

// Lets the operator add one thing by hand to the contents of a package
// line ("套餐项目增加套内项目"): an item that can be counted, the card money
// account, or one of the card's other money accounts.
class Tfm_PackageItemAppendInnerItem : public QDialog
{
    Q_OBJECT

public:
    // `extraCates` is the card-account categories document of the chain's
    // server; a null document offers only the three fixed accounts.
    Tfm_PackageItemAppendInnerItem(Tdm_DAO &dao, const QDomDocument &extraCates, QWidget *parent = nullptr);

    QComboBox *CategoryBox() const { return m_categories; }
    QComboBox *ItemBox() const { return m_items; }
    int Kind() const { return m_kind; }
    int ChosenID() const { return m_id; }
    void Confirm();

    // True with the kind (1 item, 2 card money, 3 another account) and id
    // when the operator confirmed a choice.
    static bool Execute(Tdm_DAO &dao, const QDomDocument &extraCates, int &kind, int &id, QWidget *parent = nullptr);

private:
    void fillItems(int category);

    Tdm_DAO &m_dao;
    QComboBox *m_categories = nullptr;
    QComboBox *m_items = nullptr;
    PickList m_cateList;   // the category entries after the two fixed ones
    struct ExtraCate
    {
        int id = 0;
        QString name;
    };
    QList<ExtraCate> m_extraCates;
    int m_kind = 0;
    int m_id = 0;
};

} // namespace quellix
