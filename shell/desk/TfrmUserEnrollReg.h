#pragma once

#include <QDialog>

class QPushButton;

namespace quellix {

class IUserEnrollment;
class TDMSys;
class TFram_UserEnroll;
class TDM_UserEnroll;

// "登记指纹": the fingers of one system user, saved or dropped together.
class TfrmUserEnrollReg : public QDialog
{
    Q_OBJECT

public:
    static void Execute(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, int userId,
                        QWidget *parent = nullptr);

    TfrmUserEnrollReg(TDMSys &sys, IUserEnrollment &enrollment, TDM_UserEnroll &rows, int userId,
                      QWidget *parent = nullptr);
    ~TfrmUserEnrollReg() override;

    TFram_UserEnroll *Frame() const { return m_frame; }
    // "确定(&O)": saves; the dialog stays open after a failure.
    void Confirm();

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    TDMSys &m_sys;
    TFram_UserEnroll *m_frame = nullptr;
    int m_userId = 0;
    bool m_saved = false;
};

} // namespace quellix
