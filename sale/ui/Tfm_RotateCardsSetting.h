#pragma once

#include "sale/RotateCardsStore.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class CardEventOwner;
class Tdm_CardDevice;

// Keeps the salon's hand tags and the work roles of dispatch
// ("手牌 & 派工角色 定制"). While it is open a swiped card finds its tag, or
// is given to the current tag.
class Tfm_RotateCardsSetting : public QDialog
{
    Q_OBJECT

public:
    Tfm_RotateCardsSetting(RotateCardsStore &store, Tdm_CardDevice *cardDevice, QWidget *parent = nullptr);
    ~Tfm_RotateCardsSetting() override;

    static void ShowRotateCardsSetting(RotateCardsStore &store, Tdm_CardDevice *cardDevice, QWidget *parent = nullptr);

    QTableWidget *TagGrid() const { return m_tagGrid; }
    QTableWidget *RoleGrid() const { return m_roleGrid; }
    QLineEdit *TagCodeEdit() const { return m_tagCode; }
    QLineEdit *TagCardEdit() const { return m_tagCard; }
    QLineEdit *RoleCodeEdit() const { return m_roleCode; }
    QLineEdit *RoleNameEdit() const { return m_roleName; }
    QPushButton *TagButton(int which) const { return m_tagButtons[which]; }    // add, save, cancel, delete
    QPushButton *RoleButton(int which) const { return m_roleButtons[which]; }
    QLabel *TagCount() const { return m_tagCount; }
    QLabel *RoleCount() const { return m_roleCount; }
    // A card came in: select its tag, or give it to the current one.
    void CardStatusChanged();

private:
    void loadTags(int selectId);
    void loadRoles(int selectId);
    void showTag();
    void showRole();
    void setTagEditing(bool on);
    void setRoleEditing(bool on);
    bool saveTag();
    bool saveRole();
    void deleteTag();
    void deleteRole();

    RotateCardsStore &m_store;
    Tdm_CardDevice *m_device = nullptr;
    std::unique_ptr<CardEventOwner> m_cardOwner;
    std::vector<RotateCardsStore::Tag> m_tags;
    std::vector<RotateCardsStore::Role> m_roles;
    QTableWidget *m_tagGrid = nullptr;
    QTableWidget *m_roleGrid = nullptr;
    QLineEdit *m_tagCode = nullptr;
    QLineEdit *m_tagCard = nullptr;
    QLineEdit *m_roleCode = nullptr;
    QLineEdit *m_roleName = nullptr;
    QPushButton *m_tagButtons[4] = {};
    QPushButton *m_roleButtons[4] = {};
    QLabel *m_tagCount = nullptr;
    QLabel *m_roleCount = nullptr;
    bool m_tagEditing = false;
    bool m_tagNew = false;
    bool m_roleEditing = false;
    bool m_roleNew = false;
    bool m_filling = false;
};

} // namespace quellix
