#pragma once

#include "MemberFormServices.h"

#include <QDialog>

class QPushButton;

namespace quellix {

class MemTable;
class TFram_MemberInfo;

// "顾客信息": the member editor as a dialog for the member list. "确定(&O)"
// checks and saves; a refused check or save is shown and the dialog stays.
// Esc or the window's close box on unsaved changes asks first, so a stray
// key loses no typing; "取消(&C)" closes as it says.
class TfrmMemberInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberInfo(MemberFormServices services, QWidget *parent = nullptr);

    // Shows the customer (0: a new one); the saved customer's id, 0 when
    // nothing was saved. `out`, when given, receives the frame's row.
    static int Execute(const MemberFormServices &services, int memberId, bool readOnly, MemTable *out,
                       QWidget *parent = nullptr);

    void Prepare(int memberId, bool readOnly);
    void SetReadOnly(bool readOnly);
    void btnOKClick();
    int SavedID() const { return m_savedId; }
    TFram_MemberInfo *Frame() const { return m_frame; }
    QPushButton *OKButton() const { return m_ok; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // False when the user keeps the unsaved changes.
    bool mayLeave();

    TFram_MemberInfo *m_frame = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    int m_savedId = 0;
};

} // namespace quellix
