#pragma once

#include "devices/ICCardMaking.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quellix {

class Tdm_CardDevice;
class TDMSys;
class Tfm_ICCardMakeResult;

// "IC卡制卡": makes blank cards into member cards one after another, with a
// number of a prefix and a serial part that can rise by itself, optionally
// the moment a blank card goes in, and restores made cards to blank. It owns
// the card events while it is open.
class Tfm_ICCardFormat : public QDialog
{
public:
    Tfm_ICCardFormat(Tdm_CardDevice &device, MadeCardRegister &madeCards, const QByteArray &oldKey, bool canMultiMake,
                     TDMSys *sys = nullptr, QWidget *parent = nullptr);
    ~Tfm_ICCardFormat() override;

    static void Execute(Tdm_CardDevice &device, MadeCardRegister &madeCards, const QByteArray &oldKey,
                        bool canMultiMake, TDMSys *sys = nullptr, QWidget *parent = nullptr);

    // The dialog's card handler (the card device calls it).
    void CardStatusChanged();
    void MakeCard();
    void ResumeBlankCard();

    QLineEdit *edit_CardNo_Part1 = nullptr;
    QLineEdit *Edit_CardNo_Part2 = nullptr;
    QLineEdit *Edit_CardNo = nullptr;
    QCheckBox *CheckBox_CodeAutoAdd = nullptr;
    QCheckBox *CheckBox_AutoMakeCard = nullptr;
    QPushButton *Btn_MakeCard = nullptr;
    QPushButton *Btn_ResumeBlankCard = nullptr;
    QLineEdit *Edit_CurrentCardNo = nullptr;
    Tfm_ICCardMakeResult *MakeResult = nullptr;

private:
    void updateButtons();
    void guarded(const std::function<void()> &body);

    Tdm_CardDevice &m_device;
    ICCardMaking m_making;
    TDMSys *m_sys;
    std::function<void()> m_previousOwner;
};

} // namespace quellix
