/*
 * Declares the dialog that turns a set of filter widgets into one query over sale lines. The lines
 * are kept in m_lines and mirrored in m_grid, where a totals line is added. Prepare has to run
 * before the dialog is shown, because it sets the dates and loads the category and item lists.
 */
#pragma once

#include "MemberFormServices.h"

#include "core/data/MemTable.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace quellix {

// "顾客消费历史记录": the settled sale lines of a card number or a customer
// name, narrowed by item and dates, with their totals.
class TfrmMemberCardSaleLog : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardSaleLog(MemberFormServices services, QWidget *parent = nullptr);

    // Fills in and ticks what is given, opens and searches at once.
    static void Execute(const MemberFormServices &services, const QString &cardNo, const QString &name,
                        QWidget *parent = nullptr);

    // An empty argument leaves its box and edit as they were; nothing is unticked here.
    void Prepare(const QString &cardNo, const QString &name);
    void btnQueryClick();
    void FillCategories();
    void FillItems();

    // The live table, refilled by the next query. The totals line exists in the grid alone, so the
    // grid has one row more than this table after a query.
    MemTable &Lines() { return m_lines; }
    QCheckBox *CardBox() const { return m_byCard; }
    QCheckBox *NameBox() const { return m_byName; }
    QCheckBox *ItemBox() const { return m_byItem; }
    QCheckBox *DateBox() const { return m_byDate; }
    QLineEdit *CardEdit() const { return m_card; }
    QLineEdit *NameEdit() const { return m_name; }
    QComboBox *ItemCombo() const { return m_item; }
    QDateEdit *StartEdit() const { return m_start; }
    QDateEdit *EndEdit() const { return m_end; }
    QLabel *Status() const { return m_status; }
    QTableWidget *Grid() const { return m_grid; }

private:
    void showFooter();

    MemberFormServices m_s;
    MemTable m_lines;
    // The widgets are created with the dialog as parent, so Qt deletes them with it and these
    // pointers own nothing.
    QCheckBox *m_byCard = nullptr;
    QCheckBox *m_byName = nullptr;
    QCheckBox *m_byItem = nullptr;
    QCheckBox *m_byDate = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_item = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QRadioButton *m_services = nullptr;
    QRadioButton *m_products = nullptr;
    QRadioButton *m_all = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace quellix
