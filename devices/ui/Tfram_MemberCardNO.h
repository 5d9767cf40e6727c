#pragma once

#include <QFrame>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

class QAction;
class QLineEdit;
class QToolButton;

namespace quellix {

class CardEventOwner;

// The member layer the frame asks about an inserted card: whether its number
// needs a password, and loading it for a deposit (checking the password or
// not). Start-up sets the default the boxes of the card screens use; tests
// give their own.
class IMemberCardNOServices
{
public:
    virtual ~IMemberCardNOServices() = default;

    virtual bool CardNeedsPassword(const QString &cardNo) = 0;
    // `where` names the page the password was typed on, for the log.
    virtual bool LoadCardForSaveMoney(const QString &cardNo, const QString &password, bool checkPassword, int &cardId,
                                      QString &message, const QString &where) = 0;
    // A fingerprint may stand in for the card password on this workstation.
    virtual bool CanUseEnroll() = 0;
    // The number is free for the card with this id (0: a card not yet issued).
    virtual bool CardNOFree(int cardId, const QString &cardNo) = 0;

    // Null until start-up sets it, and again after.
    static IMemberCardNOServices *Default();
    static void SetDefault(IMemberCardNOServices *services);
};

// What the frame sees of the card reader: a card is in and is one of ours,
// its number, and the holder's password prompt. By default the run's card
// device; tests give their own.
class IMemberCardReaderView
{
public:
    virtual ~IMemberCardReaderView() = default;

    virtual bool CardPresent() = 0;
    virtual bool CardValid() = 0;
    virtual QString CardNO() = 0;
    // False when the holder cancelled.
    virtual bool ReadPassword(QString &password, int promptKind) = 0;
};

// The box in which the card and member screens take a member card number:
// typed, read from a card put in the reader, or read from the visual-card
// printer. A card put in runs the password talk the screen's mode asks for
// and tells the screen through the events below.
class Tfram_MemberCardNO : public QFrame
{
    Q_OBJECT

public:
    // 1: a new card is being issued; 2: an existing card is worked on;
    // 3: the number only.
    enum Mode { NewCard = 1, ExistingCard = 2, NumberOnly = 3 };

    explicit Tfram_MemberCardNO(QWidget *parent = nullptr);
    // Reads the card through `reader` instead of the run's card device and
    // asks `services` (may be null) instead of the default; both outlive the frame.
    Tfram_MemberCardNO(IMemberCardReaderView &reader, IMemberCardNOServices *services, QWidget *parent = nullptr);
    ~Tfram_MemberCardNO() override;

    void Init(int mode, int cardId);

    QString CardNO() const;
    void SetCardNO(const QString &value);
    QString Password() const { return m_password; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    void SetFocus();
    int CurrentMode() const { return m_mode; }

    bool IsToDBCOfReadCard = false;
    bool EnterAsTab = true;

    // The owner's events. Each starts as what the frame does when its owner
    // takes no part: a new number is checked with the member layer and a
    // taken one refused in words, a card whose password was right counts as
    // loaded (the owner learns of it from OnAfterInsertCard), no number is
    // proposed, and changes and commits tell nobody.
    Hook<bool(int cardId)> OnLoadMemberCard{"Tfram_MemberCardNO::OnLoadMemberCard"};
    Hook<bool(const QString &cardNo)> OnLoadMemberCardByCardNO{"Tfram_MemberCardNO::OnLoadMemberCardByCardNO"};
    Hook<bool(int cardId, const QString &cardNo)> OnCheckMemberSameCardNO{
        "Tfram_MemberCardNO::OnCheckMemberSameCardNO"};
    Hook<bool(bool check, bool showOK)> OnShowCheckCardNoInfo{"Tfram_MemberCardNO::OnShowCheckCardNoInfo"};
    Hook<void(bool succeeded)> OnAfterInsertCard{"Tfram_MemberCardNO::OnAfterInsertCard"};
    Hook<QString()> OnMakeMemberCardNO{"Tfram_MemberCardNO::OnMakeMemberCardNO"};
    Hook<void(QObject *sender)> OnCardNOChange{"Tfram_MemberCardNO::OnCardNOChange"};
    Hook<void(QObject *sender)> OnUpdateData{"Tfram_MemberCardNO::OnUpdateData"};

    // The card event (the card device's and the swipe slot's handler).
    void CardInserted();
    // The edit committed its value.
    void C_CardNOUpdateData();

    QLineEdit *C_CardNO = nullptr;
    QToolButton *btnVisualCard = nullptr;
    QAction *mnuReadVisualCardNO = nullptr;
    QAction *mnuVisualCardInput = nullptr;
    QAction *mnuVisualCardOut = nullptr;
    QAction *mnuVisualCardErase = nullptr;
    QAction *mnuVisualCardClean = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    bool halfWidthWanted() const { return m_mode == NewCard || IsToDBCOfReadCard; }
    bool newCardDialogue(const QString &cardNo);
    bool existingCardDialogue(const QString &cardNo);
    void visualCardCommand(const std::function<bool()> &command);

    IMemberCardReaderView &m_reader;
    IMemberCardNOServices *m_services;
    std::unique_ptr<CardEventOwner> m_cardEvents;
    int m_mode = NewCard;
    int m_cardId = 0;
    bool m_initialized = false;
    bool m_readOnly = false;
    bool m_enterCommitting = false;
    // The card the password dialogue of an existing card found.
    int m_dialogueCardId = 0;
    QString m_password;
};

} // namespace quellix
