#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace quellix {

// "本店顾客排行榜": the shop's identified customers ranked by what they spent
// on settled bills, in a period or over all time.
class TfrmMemberRankinglist : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMemberRankinglist(MemberFormServices services, QWidget *parent = nullptr);

    static void ShowMemberRankinglist(const MemberFormServices &services, QWidget *parent = nullptr);

    void Load();
    void Export();

    QLineEdit *BeginEdit() const { return m_begin; }
    QLineEdit *EndEdit() const { return m_end; }
    QCheckBox *AllDates() const { return m_all; }
    QTableWidget *Grid() const { return m_grid; }
    MemTable &Rows() { return m_rows; }

private:
    void datesEdited();
    void refresh();

    MemberFormServices m_s;
    MemTable m_rows;
    QList<MemberGrid::Column> m_columns;
    QLineEdit *m_begin;
    QLineEdit *m_end;
    QCheckBox *m_all;
    QTableWidget *m_grid;
};

} // namespace quellix
