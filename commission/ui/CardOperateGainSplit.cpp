/*
 * Connects a Tfrm_MultiPersGain frame to the commission rules and rows of a card operation.
 * Prepare gives the frame's roles an owner object and loads them; through that owner the roles get
 * their parameters, their money and their way to the database. Save and Resplit hand the owner the
 * recorded operation and then let the frame save, which brings each written role back to the owner
 * as a row for Tdm_DAO. Prepare must come first, because both find the owner through the frame and
 * write nothing without it.
 */
#include "CardOperateGainSplit.h"

#include "Tfrm_MultiPersGain.h"

#include "commission/CardOperateGainRecords.h"

#include "data_access/Tdm_DAO.h"

#include <algorithm>

namespace quellix {

namespace {

// The split's owner for a card operation: the card type's own commission or
// the mapped item's rules, the cashier's money, and the writes of the one
// recorded operation being saved.
class CardSplitOwner : public MultiPersGainRoles::IOwner
{
public:
    // The setup is copied, so the caller's may be temporary, but the DAO and the calculator are
    // held by reference and must outlive this owner.
    CardSplitOwner(Tdm_DAO &dao, const CardOperateGainSplit::Setup &setup, const IGainMoneyCalculator &calculator)
        : m_dao(dao), m_setup(setup), m_calculator(calculator)
    {
    }

    // SaveRole and WriteInTransaction work from these values, which stay until the next call, so
    // they must be set before each save.
    void SetSaving(int kind, const CardOperateGainSplit::Card &card, bool replace)
    {
        m_kind = kind;
        m_card = card;
        m_replace = replace;
    }

    // A mapped item's roles take that item's rules; the plain slots the card
    // type's own commission of the operation.
    MultiPersGainRoles::ParamLookUp LookUpParams(int itemId, int roleId, int operateId2, int employeeId) override
    {
        MultiPersGainRoles::ParamLookUp answer;
        auto &p = answer.values;
        // Without a mapped item only the gain rate and gain value are looked up; the cost and
        // turnover parameters keep what a fresh ParamLookUp holds.
        if (itemId <= 0) {
            m_dao.GetCardOperateGainParam(m_setup.cardTypeId, employeeId, m_setup.kind, p[MultiPersGainRoles::GainRate],
                                          p[MultiPersGainRoles::GainValue]);
            return answer;
        }
        // A positive operateId2 takes precedence and the role id is then passed as 0. Role 7 with
        // operateId2 12 asks for 0 and 12, role 7 with operateId2 0 asks for 7 and 0, and a
        // negative role id becomes 0.
        const int operateId = operateId2 > 0 ? 0 : std::max(roleId, 0);
        // GetItemGainSettings needs these two arguments, but their results are not used in the
        // split.
        double rateA = 0, valueA = 0;
        m_dao.GetItemGainSettings(employeeId, itemId, operateId, operateId2, 1, 0, true, m_setup.hasDefault,
                                  m_setup.distMember, m_setup.distCostMember, p[MultiPersGainRoles::GainRate],
                                  p[MultiPersGainRoles::GainValue], rateA, valueA, p[MultiPersGainRoles::CostRate],
                                  p[MultiPersGainRoles::CostValue]);
        m_dao.GetItemTurnoverSettings(itemId, operateId, operateId2, employeeId, 1, 0, false, m_setup.turnoverFromOperate,
                                      m_setup.hasDefault, p[MultiPersGainRoles::TurnoverRate],
                                      p[MultiPersGainRoles::TurnoverValue]);
        return answer;
    }
    QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) override
    {
        return m_calculator.CalcTurnoverMoney(in);
    }
    QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) override { return m_calculator.CalcGainMoney(in); }
    void SaveRole(const MultiPersGainRoles::SavedRole &s) override
    {
        Tdm_DAO::CardOperateGain g = CardOperateGainSplit::GainRow(s);
        g.gainKind = m_kind;
        g.mapItemId = s.itemId.value_or(0);
        // Same precedence as in LookUpParams, so a row names the operation its rules were looked
        // up by.
        g.operateId = s.operateId2.value_or(0) > 0 ? 0 : s.roleId;
        g.cardId = m_card.cardId;
        g.cardNo = m_card.cardNo;
        g.cardTypeName = m_card.cardTypeName;
        m_dao.AddCardOperateGain(g);
    }
    // The writes arrive as a function and are not run here: WriteGains receives them with the
    // record id and the replace flag, so old rows and new ones are handled in one place.
    void WriteInTransaction(const std::function<void()> &write) override
    {
        CardOperateGainRecords::WriteGains(m_dao, m_card.recordId, m_replace, write);
    }

private:
    Tdm_DAO &m_dao;
    const CardOperateGainSplit::Setup m_setup;
    const IGainMoneyCalculator &m_calculator;
    int m_kind = 0;
    CardOperateGainSplit::Card m_card;
    bool m_replace = false;
};

} // namespace

// Touches no database and leaves kind, item, operation and card for the caller to fill, as
// SaveRole does. An absent operateId2 is stored as 0.
Tdm_DAO::CardOperateGain CardOperateGainSplit::GainRow(const MultiPersGainRoles::SavedRole &s)
{
    Tdm_DAO::CardOperateGain g;
    g.recordId = s.recordId;
    g.employeeId = s.employeeId;
    g.operateId2 = s.operateId2.value_or(0);
    g.roleName = s.roleName;
    g.operateRate = s.operateRate;
    g.gainRate = s.params[MultiPersGainRoles::GainRate];
    g.gainValue = s.params[MultiPersGainRoles::GainValue];
    g.costRate = s.params[MultiPersGainRoles::CostRate];
    g.costValue = s.params[MultiPersGainRoles::CostValue];
    g.turnoverRate = s.params[MultiPersGainRoles::TurnoverRate];
    g.turnoverValue = s.params[MultiPersGainRoles::TurnoverValue];
    g.beforeCostGain = s.beforeCostGain;
    g.amount = s.baseMoney;
    g.gainMoney = s.gainMoney;
    g.turnoverMoney = s.turnoverMoney;
    return g;
}

void CardOperateGainSplit::Prepare(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, const Setup &setup,
                                   const IGainMoneyCalculator &calculator)
{
    // The switches, the base money and the owner are all set before LoadGainRoles, so they are in
    // force while the roles load.
    frame.DisplayMode = setup.canChangeTurnover ? 2 : 1;
    frame.ParamEditable = setup.mayEdit;
    frame.ParamVisible = setup.maySee;
    MultiPersGainRoles &roles = frame.Roles();
    roles.BaseMoney = setup.baseMoney;
    roles.SetOwner(std::make_shared<CardSplitOwner>(dao, setup, calculator));
    QStringList descriptors;
    dao.GetCardOptMappedItem(setup.cardTypeId, setup.accountCate, setup.kind, descriptors);
    frame.LoadGainRoles(descriptors);
}

bool CardOperateGainSplit::Save(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card)
{
    return write(frame, dao, kind, card, false);
}

void CardOperateGainSplit::Resplit(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card)
{
    // The answer is dropped because a split that wrote no row is a valid outcome here: it leaves
    // the operation without commission.
    write(frame, dao, kind, card, true);
}

bool CardOperateGainSplit::write(Tfrm_MultiPersGain &frame, Tdm_DAO &, int kind, const Card &card, bool replace)
{
    MultiPersGainRoles &roles = frame.Roles();
    // Only a prepared split has its rules and its money: without them
    // nothing is written.
    auto *owner = dynamic_cast<CardSplitOwner *>(roles.Owner());
    if (!owner)
        return false;
    // The record id and base money of the recorded operation replace what the roles held since
    // Prepare. Both, and the owner's saving data, must be in place before SaveGainRoles starts
    // writing.
    roles.RecordID = card.recordId;
    roles.BaseMoney = card.baseMoney;
    owner->SetSaving(kind, card, replace);
    frame.SaveGainRoles();
    return frame.Saved();
}

} // namespace quellix
