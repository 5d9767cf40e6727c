#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>

class QLabel;
class QLineEdit;

namespace quellix {

// "混合结算设置": splits one amount over several pay modes and answers the
// pay-mode set ("PayMoney" first, then "PayMode_N" for each mode with an
// amount above 0, in the fixed order) that the writers of pay lines read.
class Tfm_CompositePaySet : public QDialog
{
    Q_OBJECT
public:
    // `extraNames`: the name of every extra mode (21-30) that may be offered.
    Tfm_CompositePaySet(const QString &payModeSet, const QList<int> &modes, bool singleModeAllowed, bool offer22,
                        bool offer23, const QHash<int, QString> &extraNames, QWidget *parent = nullptr);
    ~Tfm_CompositePaySet() override;

    // True when confirmed; only then is `payModeSet` replaced.
    static bool Execute(QString &payModeSet, const QList<int> &modes, bool singleModeAllowed, bool offer22,
                        bool offer23, const QHash<int, QString> &extraNames, QWidget *parent = nullptr);

    // The amount of one mode, as if typed: the refusal shown, empty when taken.
    QString SetAmount(int mode, double amount);
    // The confirm rules: the refusal shown, empty when the dialog closes.
    QString Confirm();
    QString Result() const;
    double NonPayMoney() const;
    QList<int> ShownModes() const { return m_rows.keys(); }
    QLineEdit *AmountEdit(int mode) const { return m_rows.value(mode); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void amountEdited(int mode);
    void refresh();

    double m_payMoney = 0;
    QMap<int, double> m_amounts;
    QMap<int, QLineEdit *> m_rows;
    bool m_singleAllowed = false;
    QLabel *m_due = nullptr;
    QLabel *m_unpaid = nullptr;
};

} // namespace quellix
