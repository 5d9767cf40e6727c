#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QTimer;

namespace quellix {

class FingerprintEnroll;

// "指纹登记": captures one finger with the fingerprint module, showing each
// press and the module's progress; a failed capture starts over after two
// seconds, so the dialog stays until a finger is enrolled or Esc.
class Tfm_EnrollRegister : public QDialog
{
    Q_OBJECT
public:
    // `enrollId` in: an enrolment the new one replaces (deleted once the new
    // one exists), 0 for none; out: the new enrolment, 0 when none was made.
    static bool Execute(FingerprintEnroll &enroll, int enrollType, int ownerId, int &enrollId, QWidget *parent = nullptr);

    Tfm_EnrollRegister(FingerprintEnroll &enroll, int enrollType, int ownerId, QWidget *parent = nullptr);
    ~Tfm_EnrollRegister() override;

    // The text of a status code of the fingerprint module.
    static QString StateText(int code);
    void StartEnroll();
    bool Succeeded() const { return m_success; }
    int NewEnrollId() const { return m_newId; }
    // How long a capture's outcome stays on screen.
    static inline int OutcomeShowMSec = 2000;

private:
    void ShowState(int code);
    void OnEnrollDone(bool success, int enrollId);
    void OnImage(const QImage &press);
    void afterOutcome();

    FingerprintEnroll &m_enroll;
    int m_type;
    int m_ownerId;
    bool m_success = false;
    int m_newId = 0;
    QImage m_bitmap;
    QLabel *m_picture = nullptr;
    QLabel *m_state = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace quellix
