#pragma once

#include "core/data/MemTable.h"

#include <QDialog>
#include <QDomElement>

class QLabel;
class QTableWidget;

namespace quellix {

// "选择主卡以下的子卡": which card of a master card's family pays, when the
// server answers a card look-up with the master card's child cards.
class Tfm_SelectChildCardOfMasterCard : public QDialog
{
    Q_OBJECT
public:
    Tfm_SelectChildCardOfMasterCard(const QDomElement &childCardSet, QWidget *parent = nullptr);
    // The chosen card id (0 none) and its number.
    static int Execute(const QDomElement &childCardSet, QString &cardNo, QWidget *parent = nullptr);

    void ChooseCurrent();
    int ChosenCard() const { return m_card; }
    QString ChosenCardNo() const { return m_cardNo; }
    QTableWidget *Grid() const { return m_grid; }
    QLabel *Status() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    MemTable m_cards;
    QTableWidget *m_grid = nullptr;
    QLabel *m_status = nullptr;
    int m_card = 0;
    QString m_cardNo;
};

} // namespace quellix
