#pragma once

#include "Tfm_RefreshCard.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

namespace quellix {

class BillMultiPay;
class IPayCardLookUp;

// "计次结算": which bill items one pay line settles by counts held on a
// card: the bill's items payable by count are matched against the card's
// time items, the cashier ticks what is settled, and the line and the
// items are written.
class Tfm_TimeCardPayOperate : public QDialog
{
    Q_OBJECT
public:
    struct CardItem
    {
        int timeCardPayItemID = 0;
        QString payItem;
        bool payed = false;
        double shouldPayTime = 0;
        double validSurplusTime = 0;
        int accountID = 0;
        // Counts left after payment; none (0) when the item is used up.
        double afterPaySurplusTime() const
        {
            return validSurplusTime > shouldPayTime ? validSurplusTime - shouldPayTime : 0;
        }
    };

    // The card's count items come through `cards`; without it the card
    // offers none.
    Tfm_TimeCardPayOperate(int card, BillMultiPay &pay, int lineIndex, IPayCardLookUp *cards, QWidget *parent = nullptr);
    static bool Execute(int card, BillMultiPay &pay, int lineIndex, IPayCardLookUp *cards, QWidget *parent = nullptr);

    void UseCard(int card);
    // The cashier's ticks; the refusal shown, empty when taken.
    QString TickPayable(int row, bool on);
    QString TickCardItem(int row, bool on);
    // "完成支付": the refusal shown, empty when the dialog closes.
    QString Complete();
    void SwipeCard();

    const QList<CardItem> &CardItems() const { return m_cardItems; }
    QTableWidget *PayableGrid() const { return m_payableGrid; }
    QTableWidget *CardGrid() const { return m_cardGrid; }

private:
    void match();
    void refresh();
    void fail(const QString &message);

    BillMultiPay &m_pay;
    int m_line = 0;
    int m_card = 0;
    IPayCardLookUp *m_cards = nullptr;
    QList<CardItem> m_cardItems;
    QTableWidget *m_payableGrid = nullptr;
    QTableWidget *m_cardGrid = nullptr;
    QPushButton *m_swipe = nullptr;
    QPushButton *m_complete = nullptr;
    bool m_refreshing = false;
};

} // namespace quellix
