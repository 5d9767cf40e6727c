#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace quellix {

// One stored fingerprint of a member, an employee or a system user: the row
// id (0 while not yet written), the owner, the fingerprint module's template
// id and the finger (2, 5 or 7).
struct FingerEnrollRow
{
    int id = 0;
    int ownerId = 0;
    int enrollId = 0;
    int enrollNo = 0;
};

// What the enrolment frame needs from whoever owns the fingerprints: their
// rows, the fingerprint module's capture and assignment, and the list of
// templates to take back if the editor goes unsaved.
class IFingerEnrollOwner
{
public:
    virtual ~IFingerEnrollOwner() = default;
    virtual QList<FingerEnrollRow> LoadEnrolls(int ownerId) = 0;
    // Keeps the stored rows `keepIds` of the owner, drops the others and adds `added`.
    virtual void ReplaceEnrolls(int ownerId, const QList<int> &keepIds, const QList<FingerEnrollRow> &added) = 0;
    // A template captured for owner 0 (not stored yet) becomes the owner's.
    virtual void AssignEnroll(int enrollId, int ownerId) = 0;
    // Runs the capture dialog; the new template id, 0 when none was made.
    virtual int CaptureEnroll(int ownerId, QWidget *parent) = 0;
    // A pending template is deleted when the editor goes without keeping it.
    virtual void SetPending(int enrollId, bool pending) = 0;
};

// The three fingers (right index, right little, left index) with a box that
// shows whether each is enrolled and its "采集指纹" button, and the enrolment
// session of an editor: the fingerprint module stores a capture at once, so
// everything captured or replaced stays pending until the editor saves or
// discards.
class FingerEnrollFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Arrange { Column, Row };
    // Working rows: 0 stored, 1 captured here, 3 replaced by a newer capture.
    enum RowState { StateStored = 0, StateNew = 1, StateReplaced = 3 };
    struct Entry
    {
        FingerEnrollRow row;
        int state = StateStored;
    };

    FingerEnrollFrame(IFingerEnrollOwner &owner, Arrange arrange, QWidget *parent = nullptr);

    // Shows the owner's fingers (0: a new owner without any); stored
    // templates are pending until saved, so a discard keeps them.
    void Bind(int ownerId);
    // Captures one finger (2, 5 or 7); the new template id, 0 when none.
    int Capture(int finger);
    // After the owner's row is stored under `ownerId` (1 or more).
    void Save(int ownerId);
    // The editor ends unsaved: only the stored fingers survive.
    void Discard();

    bool Active() const { return m_active; }
    int OwnerId() const { return m_ownerId; }
    const QList<Entry> &Entries() const { return m_entries; }
    QCheckBox *FingerBox(int finger) const;
    QPushButton *FingerButton(int finger) const;
    void SetFingerChecked(int finger, bool checked);
    void SetButtonsEnabled(bool enabled);
    void SetBoxesEnabled(bool enabled);
    static bool IsFinger(int finger);

signals:
    // A finger's button was pressed; the editor runs Capture with its own
    // way of showing a failure.
    void fingerClicked(int finger);

private:
    void showFingers();

    IFingerEnrollOwner &m_owner;
    QList<Entry> m_entries;
    QList<QCheckBox *> m_boxes;
    QList<QPushButton *> m_buttons;
    int m_ownerId = 0;
    bool m_active = false;
};

} // namespace quellix
