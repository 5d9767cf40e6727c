#pragma once

#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QTableView;

namespace quellix {

class MemberCardManageLog;
class MemTableModel;

// "会员卡挂失、激活、换卡、退卡等操作记录": the recorded operations of one
// card number, newest first, read-only.
class TfrmMemberCardManageList : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardManageList(MemberCardManageLog &log, const QString &cardNo, int limit, QWidget *parent = nullptr);
    ~TfrmMemberCardManageList() override;

    // Shows the log modally only when the number has rows; the row count.
    static int ShowOperationLog(MemberCardManageLog &log, const QString &cardNo, int limit, QWidget *parent = nullptr);

    int RowCount() const { return m_rows.rowCount(); }
    QTableView *Grid() const { return m_grid; }
    QLabel *CountLabel() const { return m_count; }

private:
    MemTable m_rows;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace quellix
