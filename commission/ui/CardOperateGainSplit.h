#pragma once

#include "commission/IGainMoneyCalculator.h"
#include "commission/MultiPersGainRoles.h"
#include "data_access/Tdm_DAO.h"

#include <QString>


namespace quellix {

class Tfrm_MultiPersGain;

// What a card screen calls to split a card issue's or deposit's commission
// in its embedded Tfrm_MultiPersGain: Prepare sets the frame up for the
// chosen card type and operation, Save writes the split of the recorded
// operation, every row or none.
class CardOperateGainSplit
{
public:
    CardOperateGainSplit() = delete;

    // The cashier module's commission and performance calculators in the
    // shape the split frame calls them. A template over the cashier's data
    // module, so the commission screens compile without the cashier's folder:
    // start-up instantiates it with TDM_Sale.
    template <class Sale>
    class SaleCalculator : public IGainMoneyCalculator
    {
    public:
        explicit SaleCalculator(Sale &sale) : m_sale(sale) {}
        QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) const override
        {
            return m_sale.CalcGainMoney(splitOf(in), in.operateRates, in.gainRates, in.gainValues, in.costRates,
                                        in.costValues, in.turnoverMoney, in.beforeCostGain);
        }
        QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) const override
        {
            return m_sale.CalcTurnoverMoney(splitOf(in), in.costRates, in.costValues, in.turnoverRates, in.turnoverValues);
        }

    private:
        static typename Sale::GainSplit splitOf(const MultiPersGainRoles::CalcInput &in)
        {
            typename Sale::GainSplit split;
            split.modeId = in.calcMode;
            split.beforeDiscount = in.beforeDiscount;
            split.discount = in.discount;
            split.amount = in.amount;
            split.amount2 = in.amount2;
            split.quantity = in.quantity;
            split.factor = in.factor;
            split.coefficient = in.coefficient;
            return split;
        }
        Sale &m_sale;
    };

    struct Setup
    {
        int kind = 1;          // 1 card issue, 2 deposit
        int cardTypeId = 0;
        int accountCate = 0;   // the deposit's account kind, 0 for the card's own
        double baseMoney = 0;  // the deposit amount
        bool canChangeTurnover = false; // setting 258: cost and performance may be adjusted too
        bool mayEdit = true;   // right 207
        bool maySee = true;    // right 208
        // The rule look-up switches of a mapped item's rules.
        bool distMember = false;
        bool distCostMember = false;
        bool hasDefault = false;
        bool turnoverFromOperate = false;
    };
    struct Card
    {
        int recordId = 0; // the operation record (Tdm_DAO::AddCardOperateRecord)
        int cardId = 0;
        QString cardNo;
        QString cardTypeName;
        double baseMoney = 0; // the commission base the operation was recorded with
    };

    // Sets the frame's switches and callbacks and loads the roles of the item
    // the card type maps the operation to (three plain slots when none). The
    // calculator gives the split its money; it outlives the frame.
    static void Prepare(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, const Setup &setup,
                        const IGainMoneyCalculator &calculator);
    // Writes one commission row per filled role in one transaction; true
    // when at least one was written.
    static bool Save(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card);
    // A written role as a card operation's commission row: the person, the
    // six parameters and the money; the caller adds the kind, the item, the
    // operation and the card.
    static Tdm_DAO::CardOperateGain GainRow(const MultiPersGainRoles::SavedRole &role);
    // Replaces every commission row of the recorded operation by the frame's
    // split in one transaction: a failure leaves the old rows as they were,
    // and a split without any person leaves the operation without rows.
    static void Resplit(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card);

private:
    static bool write(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card, bool replace);
};

} // namespace quellix
