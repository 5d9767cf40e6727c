#pragma once

#include <QDialog>

class QRadioButton;
class QPushButton;

namespace quellix {

// The close dialog: how to leave the program (close, upload, back up, or
// upload and back up). Keeps the choice made with OK, 0 until then.
class TfrmClose : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmClose(QWidget *parent = nullptr);
    int Choice() const { return m_choice; }

    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QRadioButton *rb3 = nullptr;
    QRadioButton *rb4 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();
    int m_choice = 0;
};

} // namespace quellix
