#pragma once

#include "ServiceChargeFormServices.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "会员卡收取服务费的基准日期": the cards that take part in the service
// charges with the date each is charged next, by card type and status;
// the base date of one card, or of every card sharing it, can be moved or
// cleared on the server.
class Tfm_MemberCardServiceChargeBaseDate : public QDialog
{
    Q_OBJECT
public:
    struct Row
    {
        int cardId = 0;
        QString cardNo, memberName, cardTypeName, failCause;
        int cardTypeId = 0;
        int cycle = 0;
        double price = 0;
        QDate next, prior;
        int status = 0;
    };

    explicit Tfm_MemberCardServiceChargeBaseDate(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    // Answers whether at least one base date was changed; raises when the
    // first load fails or the user ended it.
    static bool ShowBaseDates(const ServiceChargeFormServices &services, QWidget *parent = nullptr);

    void Load();
    // The current row's base date: asks for the new one, then sends it.
    void ChangeBaseDate();
    // Shown rows, in order.
    QList<Row> ShownRows() const;
    bool Changed() const { return m_changed; }
    // The ask for the new date (tests answer it); the change dialog by default.
    std::function<QDate(const QDate &current, bool &sameForAll)> AskNewDate;

    QComboBox *CardTypeBox() const { return m_cardType; }
    QComboBox *StatusBox() const { return m_status; }
    QPushButton *ChangeButton() const { return m_change; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *CountLabel() const { return m_count; }

    static QString CycleText(int cycle);

private:
    void ApplyFilter(int keepCardId = 0);

    ServiceChargeFormServices m_s;
    QList<Row> m_rows;
    QList<int> m_shown;
    bool m_changed = false;
    QComboBox *m_cardType = nullptr;
    QComboBox *m_status = nullptr;
    QPushButton *m_change = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace quellix
