#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"

#include <QDialog>

class QTableWidget;

namespace quellix {

class MemberLogPager;

// "顾客消费记录(列表)": a customer's consumption log, 30 rows a page, with
// the entry dialog for a new or the current row and deletion on the member
// service.
class TfrmMemberLogList : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberLogList(MemberFormServices services, int memberId, const QString &memberName, QWidget *parent = nullptr);
    ~TfrmMemberLogList() override;

    static void Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                        QWidget *parent = nullptr);

    void Prepare();
    void btnAddClick();
    void btnEditClick();
    void DeleteRow();
    void Refresh();

    MemberLogPager *Pager() const { return m_pager; }
    QTableWidget *Grid() const { return m_grid; }
    // The entry dialog; tests answer for it.
    std::function<void(int mode)> ShowEntry;

private:
    MemberFormServices m_s;
    int m_memberId;
    QString m_memberName;
    QList<MemberGrid::Column> m_columns;
    MemberLogPager *m_pager = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace quellix
