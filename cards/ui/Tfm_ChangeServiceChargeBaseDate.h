#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace quellix {

// "更改服务费收费基准日期": the new base date of a card, or of every card
// that shares its base date and status.
class Tfm_ChangeServiceChargeBaseDate : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_ChangeServiceChargeBaseDate(const QDate &current, QWidget *parent = nullptr);

    // The new date, an invalid date when it was cleared, or `current` when
    // the user cancelled; `sameForAll` tells whether the cards sharing the
    // date and status change with it.
    static QDate AskNewBaseDate(const QDate &current, bool &sameForAll, QWidget *parent = nullptr);

    QDate Result() const { return m_result; }
    bool SameForAll() const;
    QDateEdit *NewDate() const { return m_new; }
    QCheckBox *SameForAllBox() const { return m_sameForAll; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *ClearButton() const { return m_clear; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QDate m_result;
    QDateEdit *m_new = nullptr;
    QCheckBox *m_sameForAll = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quellix
