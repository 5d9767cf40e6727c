#pragma once

#include "cards/CardExtraAccountCateEditing.h"
#include "cards/CardTypeServices.h"
#include "cards/ExtraAccountCateItems.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace quellix {

// "定制套餐卡附加卡金账户种类": the extra card-account categories, edited in
// their grid and saved on the server, with the items each may and may not
// pay for kept beside them in the shop.
class Tfm_CardExtraAccountCateSetting : public QDialog
{
    Q_OBJECT
public:
    // Raises when the categories cannot be read from the server.
    Tfm_CardExtraAccountCateSetting(const CardTypeServices &services, QWidget *parent = nullptr);
    ~Tfm_CardExtraAccountCateSetting() override;

    static void ShowExtraAccountCateSetting(const CardTypeServices &services, QWidget *parent = nullptr);

    // One rule panel: allowed or forbidden items.
    struct RulePanel
    {
        ExtraAccountCateItems::RuleType type;
        QComboBox *category = nullptr;
        QComboBox *choice = nullptr;
        QTableWidget *grid = nullptr;
        QPushButton *add = nullptr, *remove = nullptr, *clear = nullptr;
        QList<ExtraAccountCateItems::Rule> rules{};
    };

    void AddCate();
    // Saves the category being edited; false when it was refused.
    bool PostEdit();
    void CancelEdit();
    void SetStatus(int status);
    void AddRule(RulePanel &panel);
    void RemoveRule(RulePanel &panel);
    void ClearRules(RulePanel &panel);
    void ShowItemPrices();

    // The categories shown, in order (the one being added last).
    QList<CardExtraAccountCateEditing::Cate> ShownCates() const;
    std::optional<CardExtraAccountCateEditing::Cate> CurrentCate() const;
    bool Editing() const { return m_edit.has_value(); }
    ExtraAccountCateItems &Items() { return m_items; }

    QTableWidget *CateGrid() const { return m_grid; }
    QCheckBox *ShowDisabledBox() const { return m_showDisabled; }
    QPushButton *AddButton() const { return m_addCate; }
    QPushButton *DisableButton() const { return m_disable; }
    QPushButton *EnableButton() const { return m_enable; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *PriceButton() const { return m_prices; }
    RulePanel &Allowed() { return m_allowed; }
    RulePanel &Forbidden() { return m_forbidden; }

    // The price editor opened by the price button (tests replace it).
    std::function<void(int cateId, const QString &name)> OpenItemPrices;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void BuildRulePanel(RulePanel &panel, const QString &title, QWidget *box);
    void FillGrid(std::optional<int> keepId = {});
    void FillRowCells(int row, const CardExtraAccountCateEditing::Cate &cate);
    void CellChanged(int row, int column);
    void CurrentRowChanged(int row, int previous);
    void LoadRules();
    void FillRuleChoices(RulePanel &panel);
    void SetButtons();
    void Refuse(const QString &text);

    CardTypeServices m_s;
    ExtraAccountCateItems &m_items;
    CardExtraAccountCateEditing m_editing;
    QList<int> m_shown;            // indices into the category list
    std::optional<CardExtraAccountCateEditing::Cate> m_edit;
    int m_editRow = -1;
    bool m_filling = false;
    QTableWidget *m_grid = nullptr;
    QCheckBox *m_showDisabled = nullptr;
    QPushButton *m_addCate = nullptr, *m_disable = nullptr, *m_enable = nullptr, *m_save = nullptr, *m_cancel = nullptr,
                *m_prices = nullptr;
    RulePanel m_allowed{ExtraAccountCateItems::Allowed};
    RulePanel m_forbidden{ExtraAccountCateItems::Forbidden};
};

} // namespace quellix
