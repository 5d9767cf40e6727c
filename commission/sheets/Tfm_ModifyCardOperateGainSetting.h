#pragma once

#include "CommissionSheetServices.h"

#include <QDateTime>
#include <QDialog>

namespace quellix {

class Tfrm_MultiPersGain;

// "修改办卡、充值提成设置": re-splits the commission of one recorded card
// operation among up to three persons; saving replaces all its rows.
class Tfm_ModifyCardOperateGainSetting : public QDialog
{
    Q_OBJECT
public:
    struct Operation
    {
        int id = 0;
        QString cardNo;
        QDateTime time;
        int gainKind = 1; // 1 card issue, 2 deposit
        int cardId = 0;
        QString cardTypeName;
        double baseMoney = 0;
    };

    // Raises the server's failure when the card's type cannot be asked.
    Tfm_ModifyCardOperateGainSetting(const CommissionSheetServices &services, const Operation &operation,
                                     QWidget *parent = nullptr);

    // True when the user saved. An operation recorded before operations
    // were kept cannot be re-split: says so and answers false.
    static bool Execute(const CommissionSheetServices &services, const Operation &operation,
                        QWidget *parent = nullptr);

    // "保存" after its question; true when the rows were replaced.
    bool Save();
    Tfrm_MultiPersGain *Frame() const { return m_frame; }

private:
    CommissionSheetServices m_s;
    Operation m_op;
    Tfrm_MultiPersGain *m_frame = nullptr;
};

} // namespace quellix
