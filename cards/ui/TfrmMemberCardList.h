#pragma once

#include "CardListServices.h"
#include "core/data/MemTable.h"
#include "core/widgets/TfListFormBase.h"
#include "members/ui/MemberGrid.h"

#include <QMap>

class QAction;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QWidget;

namespace quellix {

class MemberLogPager;
class TFram_FindByLookUp;

// "会员卡信息管理": pages through the member cards the member service holds,
// 15 to a page, filtered by card type or by the look-up bar. It is where
// cards are issued and edited and every card operation starts; the same
// window picks a card for other windows and edits card points.
class TfrmMemberCardList : public TfListFormBase
{
    Q_OBJECT
public:
    static constexpr int PageSize = 15;
    enum Mode { Manage = 0, Pick = 1, Points = 2 };
    enum Command {
        NewMoneyCard, NewCountCard, NewPackageCard, EditCard, AccountHistory, Password, Deposit, Withdrawal, Loss,
        Activate, ChangeCard, ReturnCard, ShowStopped, Close, EditCent, ClearCent, ClearAllCent
    };

    // The two modes that open no card window: picking a card for another
    // window and editing points.
    enum class Use { PickCard = Pick, EditPoints = Points };

    // The manage mode, over the windows it opens for a card.
    TfrmMemberCardList(const CardListServices &services, ICardListScreens &screens, QWidget *parent = nullptr);
    TfrmMemberCardList(const CardListServices &services, Use use, QWidget *parent = nullptr);

    // Function 302 opens it in the manage mode, function 803 to edit points.
    static void ShowMemberCardList(const CardListServices &services, ICardListScreens &screens,
                                   QWidget *parent = nullptr);
    static void ShowMemberCardList(const CardListServices &services, Use use, QWidget *parent = nullptr);
    // Mode 1: CardID, CardNO, MemberCode, MemberName and SaleType of the card
    // confirmed; empty when cancelled or when no card is listed.
    static QString SelectMemberCard(const CardListServices &services, QWidget *parent = nullptr);

    // What happens when the window shows: the look-up field, and in modes 0
    // and 2 the tree's root with the first page of every card.
    void Prepare();
    void Run(Command command);
    void Find();
    void ChooseCardType(int cardTypeId);
    void LoadPage(int page);
    QString Result() const;

    // The points editor; tests answer for it. True with the new value when
    // a change was booked.
    std::function<bool(int cardId, const QString &cardNo, double current, const QString &cardTypeName,
                       const QString &memberName, double &newValue)>
        EditCardCent;

    MemberLogPager *Pager() const { return m_pager; }
    QTableWidget *Grid() const { return m_grid; }
    QTreeWidget *Tree() const { return m_tree; }
    TFram_FindByLookUp *LookUp() const { return m_lookUp; }
    QMenuBar *MainMenu() const { return listMenuBar(); }
    QWidget *ToolBar() const;
    QWidget *PointsBar() const { return m_pointsBar; }
    QAction *Action(Command command) const { return m_actions.value(command); }
    QString Filter() const { return m_filter; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void refresh();
    void runCommand(const std::function<void()> &command);
    void needRight(int functionId) const;
    void gridActivated();
    int currentID() const;
    QString currentText(const QString &field) const;
    void issueCard(int saleType);
    void editCard();
    void cardOperation(int functionId, int page);
    void accountHistory();
    void editCent();
    void clearCent();
    void clearAllCent();
    void checkOwnCard() const;
    void copyInto(bool append);

    TfrmMemberCardList(const CardListServices &services, ICardListScreens *screens, int mode, QWidget *parent);

    ICardListScreens &screens() const;

    CardListServices m_s;
    // Only the manage mode has them; the other modes run no card command.
    ICardListScreens *m_screens;
    int m_mode;
    QString m_filter;
    int m_cardTypeId = 0;
    QList<MemberGrid::Column> m_columns;
    MemTable m_dialog;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QWidget *m_pointsBar = nullptr;
    QTreeWidget *m_tree = nullptr;
    TFram_FindByLookUp *m_lookUp = nullptr;
    QTableWidget *m_grid = nullptr;
    MemberLogPager *m_pager = nullptr;
    QMap<Command, QAction *> m_actions;
};

} // namespace quellix
