#pragma once

#include <QDialog>

class QLineEdit;

namespace quellix {

// Asks the number of the bill the cashier should open ("转到").
class TfrmSaleGoto : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSaleGoto(QWidget *parent = nullptr);
    QString BillCode() const;
    QLineEdit *CodeEdit() const { return m_code; }

    // True with the trimmed number when the operator confirmed a non-empty one.
    static bool Execute(QString &billCode, QWidget *parent = nullptr);

private:
    QLineEdit *m_code = nullptr;
};

} // namespace quellix
