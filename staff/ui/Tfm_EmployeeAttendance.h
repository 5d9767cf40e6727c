#pragma once

#include "StaffForms.h"
#include "staff/AttendancePunch.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace quellix {

class CardEventOwner;
class Tfm_EmployeeAttendanceResult;

// The time clock: an employee identifies himself with his card (a keyboard
// reader's quick keys or the card reader) or his finger, and his punch is
// recorded on the class whose window holds the moment.
class Tfm_EmployeeAttendance : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeAttendance(const StaffServices &services, QWidget *parent = nullptr);
    ~Tfm_EmployeeAttendance() override;

    // Takes the card events and the fingerprint search until the form goes.
    void Prepare();

    // A key typed into the card box at the business time of now.
    void CardKey(QChar key);
    void CardEnter();
    void CardEvent();
    void FingerFound(int employeeId);
    void ComboBox_ClassSetChange(int index);

    // How results are shown; tests replace it. `seconds` 0: until closed.
    std::function<void(int seconds, const AttendancePunch::Result &result)> ShowResult;

    QLineEdit *CardEdit() const { return Edit_CardNo; }
    QComboBox *ClassBox() const { return ComboBox_ClassSet; }
    QLabel *EmployeeLabel() const { return Label_Employee; }
    int ZoneShown() const;
    const AttendancePunch &Punch() const { return *m_punch; }

    static constexpr int ResultSeconds = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillClasses(const QList<int> &only);
    void showReference();
    void handle(const AttendancePunch::Step &step);
    void show(const AttendancePunch::Result &result);
    void backToIdle();

    StaffServices m_services;
    std::unique_ptr<AttendancePunch> m_punch;
    std::unique_ptr<CardEventOwner> m_cardOwner;
    std::function<void(int)> m_savedFinger;
    bool m_fingerTaken = false;
    bool m_autoClose = true;

    QLineEdit *Edit_CardNo = nullptr;
    QLabel *Label_Employee = nullptr;
    QLabel *Image_Enroll = nullptr;
    QComboBox *ComboBox_ClassSet = nullptr;
    QLabel *Label_STime = nullptr;
    QLabel *Label_ETime = nullptr;
    QLabel *Label_RSTime = nullptr;
    QLabel *Label_RETime = nullptr;
    QRadioButton *RadioButton_0 = nullptr;
    QRadioButton *RadioButton_1 = nullptr;
    QRadioButton *RadioButton_2 = nullptr;
    QLabel *Label_CurrentTime = nullptr;
    QTimer *Timer_CurrentTime = nullptr;
    QTimer *Timer_AfterInsertCard = nullptr;
};

// The outcome of a punch, closing by itself after its seconds (or when the
// IC card is taken out, through Tfm_EmployeeAttendance).
class Tfm_EmployeeAttendanceResult : public QDialog
{
    Q_OBJECT
public:
    Tfm_EmployeeAttendanceResult(int seconds, const AttendancePunch::Result &result, QWidget *parent = nullptr);

    // The dialog that is open, if any.
    static Tfm_EmployeeAttendanceResult *Current();
    QString ResultText() const;
    QString EmployeeText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Label_Employee = nullptr;
    QLabel *Label_Result = nullptr;
};

} // namespace quellix
