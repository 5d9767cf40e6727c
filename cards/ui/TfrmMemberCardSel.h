#pragma once

#include "core/data/MemTable.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace quellix {

class MemTableModel;
class MemberLogPager;
class TDM_Member;

// Lets the user choose one of a known member's cards (found by fingerprint,
// for example): the member's cards page by page, seen as the normal ones,
// the lost ones or all of them.
class TfrmMemberCardSel : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PageSize = 15;
    enum View { Normal = 0, Lost = 1, All = 2 };

    TfrmMemberCardSel(TDM_Member &member, int memberId, QWidget *parent = nullptr);

    // Shows the picker; true with the chosen card's id and number.
    static bool SelectMemberCard(TDM_Member &member, int memberId, int &cardId, QString &cardNo,
                                 QWidget *parent = nullptr);
    // The number of the member's cards; with exactly one, that card is
    // loaded into the member layer's second card table and its number given.
    static int GetSingleCardNO(TDM_Member &member, int memberId, QString &cardNo);

    void SetView(int view);
    void Confirm();
    int CardID() const { return m_cardId; }
    QString CardNO() const { return m_cardNo; }

    MemTable Cards;
    QTabBar *tabView = nullptr;
    QTableView *grdCards = nullptr;
    MemberLogPager *pager = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadPage(int firstRow, int rows);
    void showInfo();

    TDM_Member &m_member;
    int m_memberId;
    MemTableModel *m_model = nullptr;
    bool m_opened = false;
    int m_cardId = 0;
    QString m_cardNo;
};

} // namespace quellix
