#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace quellix {

class CardEventOwner;
class IPayCardLookUp;
class Tdm_CardDevice;

// "刷卡": names the member card that pays a pay line: swiped or typed, looked
// up, its password (or the holder's fingerprint) verified, its balances
// shown; answers the card id.
class Tfm_RefreshCard : public QDialog
{
    Q_OBJECT
public:
    enum Stage { Swipe, Password, Confirmed };

    // cardKind 1: a stored-value card, 2: a count card. The cards are looked
    // up, their passwords checked and their count items listed through
    // `cards`; without it no card is found. `device` may be null.
    Tfm_RefreshCard(int cardKind, IPayCardLookUp *cards, Tdm_CardDevice *device, QWidget *parent = nullptr);
    ~Tfm_RefreshCard() override;

    static int Execute(int cardKind, IPayCardLookUp *cards, Tdm_CardDevice *device, QWidget *parent = nullptr);

    void TypeNumber(const QString &text);
    void LookUp();
    void CheckPassword();
    void SwipeAgain();
    void CardEvent();

    Stage CurrentStage() const { return m_stage; }
    int CardID() const { return m_cardId; }
    QString Number() const;
    QLineEdit *PasswordEdit() const { return m_password; }
    QLabel *Holder() const { return m_holder; }
    QTableWidget *TimeItems() const { return m_timeItems; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setStage(Stage stage);
    void verified();
    void devicePassword(int promptKind);
    void fail(const QString &message);

    int m_kind = 1;
    IPayCardLookUp *m_cards = nullptr;
    Tdm_CardDevice *m_device = nullptr;
    std::unique_ptr<CardEventOwner> m_owner;
    Stage m_stage = Swipe;
    int m_cardId = 0;
    int m_memberId = 0;
    QString m_cardNo;
    bool m_fromDevice = false;
    bool m_deviceRefused = false;
    QLineEdit *m_number = nullptr;
    QLabel *m_prompt = nullptr;
    QWidget *m_passwordRow = nullptr;
    QLineEdit *m_password = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_holder = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_surplus = nullptr;
    QLabel *m_validSurplus = nullptr;
    QLabel *m_credit = nullptr;
    QLabel *m_cent = nullptr;
    QTableWidget *m_timeItems = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_again = nullptr;
};

} // namespace quellix
