#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace quellix {

class TMemberController;

// "修改积分": the points of one card set to a new value; the difference is
// booked on the card's points account as an edit.
class TfrmCentEdit : public QDialog
{
    Q_OBJECT
public:
    TfrmCentEdit(TMemberController &controller, int cardId, const QString &cardNo, double current,
                 const QString &cardTypeName, const QString &memberName, QWidget *parent = nullptr);

    // True with the new value when a change was booked.
    static bool EditCardCent(TMemberController &controller, int cardId, const QString &cardNo, double current,
                             const QString &cardTypeName, const QString &memberName, double &newValue,
                             QWidget *parent = nullptr);

    QDoubleSpinBox *NewCent() const { return m_new; }
    void btnOKClick();

private:
    TMemberController &m_controller;
    int m_cardId;
    QString m_cardNo, m_cardTypeName, m_memberName;
    double m_current;
    QDoubleSpinBox *m_new = nullptr;
};

} // namespace quellix
