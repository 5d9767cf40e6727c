#pragma once

#include "MemberFormServices.h"
#include "TFram_MemberPicture.h"

#include "core/data/MemTable.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quellix {

class TFram_MemberEnroll;

// One customer shown, checked and saved through the member service, with
// the portrait and the fingers beside the fields. A customer of another shop
// is shown read-only and never written. Old pictures are deleted only once
// the service has taken the record that no longer names them.
class TFram_MemberInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFram_MemberInfo(MemberFormServices services, QWidget *parent = nullptr);
    ~TFram_MemberInfo() override;

    MemTable &dxMD_Member() { return m_member; }
    TFram_MemberPicture *PictureFrame() const { return m_picture; }
    TFram_MemberEnroll *EnrollFrame() const { return m_enroll; }

    // Whether the bottom panel (creator and editor) and the link "换" show.
    bool ShowBottomPanel = true;
    bool CanShowChangeLink = true;
    // The link "换": the owner changes the card's customer (called with 0).
    Hook<void(int)> OnChangeCardOwner{"TFram_MemberInfo::OnChangeCardOwner"};

    void LoadMember(int memberId);
    void AppendNew();
    QString NewMemberCode();
    // Raises the first failed check; false when the user stopped at the
    // question about a name in use.
    bool Validate();
    // The saved customer's id; 0 when read-only (nothing written). A refused
    // save raises and leaves the record in edit for another try.
    int Save();
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    // Whether anything shown was changed since the customer was loaded.
    bool HasChanges() const;
    bool FingerprintChanged() const;
    int MemberID() const { return m_memberId; }
    bool Saved() const { return m_saved; }

    // Deletes a customer of this shop who holds no card; the fingerprint
    // templates go only after the service deleted the customer, so a refused
    // delete loses nothing. False when the service refused.
    static bool DeleteMember(const MemberFormServices &services, int memberId);

    QLineEdit *Edit(const QString &field) const;
    QComboBox *SexCombo() const { return m_sex; }
    QCheckBox *CNBirthBox() const { return m_cnBirth; }
    QLabel *ChangeLink() const { return m_changeLink; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BindFields();
    void rowToEdits();
    void editsToRow();
    QStringList shownValues() const;
    void followName();
    QString birthText() const;
    void fail(QWidget *focus, const QString &text);

    MemberFormServices m_s;
    MemTable m_member;
    int m_memberId = 0;
    bool m_readOnly = false;
    bool m_saved = false;
    QStringList m_oldPictures;   // to be deleted once the record is stored
    QStringList m_shown;         // what the fields showed when loaded

    QList<QPair<QString, QLineEdit *>> m_edits;
    QComboBox *m_sex = nullptr;
    QCheckBox *m_cnBirth = nullptr;
    QWidget *m_bottom = nullptr;
    QLabel *m_changeLink = nullptr;
    TFram_MemberPicture *m_picture = nullptr;
    TFram_MemberEnroll *m_enroll = nullptr;
};

} // namespace quellix
