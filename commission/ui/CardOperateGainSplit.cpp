#include "CardOperateGainSplit.h"

#include "Tfrm_MultiPersGain.h"

#include "commission/CardOperateGainRecords.h"

#include "data_access/Tdm_DAO.h"

namespace quellix {

void CardOperateGainSplit::Prepare(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, const Setup &setup,
                                   const IGainMoneyCalculator &calculator)
{
    frame.DisplayMode = setup.canChangeTurnover ? 2 : 1;
    frame.ParamEditable = setup.mayEdit;
    frame.ParamVisible = setup.maySee;
    MultiPersGainRoles &roles = frame.Roles();
    roles.BaseMoney = setup.baseMoney;
    roles.OnGetGainParam = nullptr;
    // A mapped item's roles take that item's rules; the plain slots the card
    // type's own commission of the operation.
    roles.OnGetPersonParams = [&dao, setup](int itemId, int roleId, int operateId2, int employeeId) {
        std::array<double, MultiPersGainRoles::ParamCount> p{};
        if (itemId <= 0) {
            dao.GetCardOperateGainParam(setup.cardTypeId, employeeId, setup.kind, p[MultiPersGainRoles::GainRate],
                                        p[MultiPersGainRoles::GainValue]);
            return p;
        }
        const int operateId = operateId2 > 0 ? 0 : std::max(roleId, 0);
        double rateA = 0, valueA = 0;
        dao.GetItemGainSettings(employeeId, itemId, operateId, operateId2, 1, 0, true, setup.hasDefault,
                                setup.distMember, setup.distCostMember, p[MultiPersGainRoles::GainRate],
                                p[MultiPersGainRoles::GainValue], rateA, valueA, p[MultiPersGainRoles::CostRate],
                                p[MultiPersGainRoles::CostValue]);
        dao.GetItemTurnoverSettings(itemId, operateId, operateId2, employeeId, 1, 0, false, setup.turnoverFromOperate,
                                    setup.hasDefault, p[MultiPersGainRoles::TurnoverRate],
                                    p[MultiPersGainRoles::TurnoverValue]);
        return p;
    };
    roles.OnCalcGainMoney = [&calculator](const MultiPersGainRoles::CalcInput &in) { return calculator.CalcGainMoney(in); };
    roles.OnCalcTurnoverMoney = [&calculator](const MultiPersGainRoles::CalcInput &in) {
        return calculator.CalcTurnoverMoney(in);
    };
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
    write(frame, dao, kind, card, true);
}

bool CardOperateGainSplit::write(Tfrm_MultiPersGain &frame, Tdm_DAO &dao, int kind, const Card &card,
                                 bool replace)
{
    MultiPersGainRoles &roles = frame.Roles();
    roles.RecordID = card.recordId;
    roles.BaseMoney = card.baseMoney;
    roles.OnSaveGain = nullptr;
    roles.OnSaveRole = [&dao, kind, card](const MultiPersGainRoles::SavedRole &s) {
        Tdm_DAO::CardOperateGain g;
        g.recordId = s.recordId;
        g.gainKind = kind;
        g.employeeId = s.employeeId;
        g.mapItemId = s.itemId.value_or(0);
        g.operateId = s.operateId2.value_or(0) > 0 ? 0 : s.roleId;
        g.operateId2 = s.operateId2.value_or(0);
        g.roleName = s.roleName;
        g.cardId = card.cardId;
        g.cardNo = card.cardNo;
        g.cardTypeName = card.cardTypeName;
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
        dao.AddCardOperateGain(g);
    };
    roles.InTransaction = [&dao, replace, recordId = card.recordId](const std::function<void()> &write) {
        CardOperateGainRecords::WriteGains(dao, recordId, replace, write);
    };
    frame.SaveGainRoles();
    return frame.Saved();
}

} // namespace quellix
