#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "顾客生日提醒": the customers whose birthday, solar or lunar, falls in a
// date range (the member service decides), with a birthday SMS to one or
// all of them; the last birthday text is kept for the next time.
class TfrmMemberByBirthday : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 300;
    static QString StoredTextName() { return QStringLiteral("BirthDaySMSContent"); }

    explicit TfrmMemberByBirthday(MemberFormServices services, QWidget *parent = nullptr);

    // Opens the window on the members of one day.
    static void ShowBirthdayList(const MemberFormServices &services, const QDate &date, QWidget *parent = nullptr);

    void SetRange(const QDate &begin, const QDate &end);
    void Load();
    void SendCurrent();
    void SendAll();
    void ShowHistory();
    // The proposed text: the stored one, else the greeting and the shop.
    QString ProposedText() const;

    QDateEdit *BeginEdit() const { return m_begin; }
    QDateEdit *EndEdit() const { return m_end; }
    QLabel *LeapLabel() const { return m_leap; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *Button(const QString &caption) const { return MemberGrid::Button(this, caption); }
    MemTable &Members() { return m_members; }

private:
    void send(const QStringList &mobiles);
    void showLeapMonth();
    void refresh();

    MemberFormServices m_s;
    MemTable m_members;
    QList<MemberGrid::Column> m_columns;
    QDateEdit *m_begin;
    QDateEdit *m_end;
    QLabel *m_leap;
    QTableWidget *m_grid;
};

} // namespace quellix
