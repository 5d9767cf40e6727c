#pragma once

#include "MemberFormServices.h"
#include "TFram_MemberPicture.h"
#include "MemberGrid.h"

#include "core/data/MemTable.h"

#include <QDialog>

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace quellix {

class MemberLogPager;

// "顾客图片记录": a customer's dated pictures with a remark, 30 rows a page.
// A replaced or cleared picture is deleted from the store only once the
// member service has taken the row that no longer names it.
class TfrmMemberImageLog : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberImageLog(MemberFormServices services, int memberId, const QString &memberName, QWidget *parent = nullptr);
    ~TfrmMemberImageLog() override;

    static void Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                        QWidget *parent = nullptr);

    void Prepare();
    void NewRow();
    void Save();
    void CancelEdit();
    void DeleteRow();

    MemTable &dxMD_MemberImageLog() { return m_log; }
    MemberLogPager *Pager() const { return m_pager; }
    TFram_MemberPicture *PictureFrame() const { return m_picture; }
    QTableWidget *Grid() const { return m_grid; }
    QDateTimeEdit *DateEdit() const { return m_date; }
    QPlainTextEdit *RemarkEdit() const { return m_remark; }

private:
    void rowChanged();
    void refresh();

    MemberFormServices m_s;
    int m_memberId;
    QString m_memberName;
    MemTable m_log;
    QList<MemberGrid::Column> m_columns;
    MemberLogPager *m_pager = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QDateTimeEdit *m_date = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QLineEdit *m_created = nullptr;
    QLineEdit *m_edited = nullptr;
    TFram_MemberPicture *m_picture = nullptr;
};

} // namespace quellix
