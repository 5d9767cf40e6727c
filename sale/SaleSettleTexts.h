#pragma once

#include "core/sys/DbErrorText.h"

#include <QString>

#include <algorithm>

namespace quellix::settletext {

// The settlement's lock tags and the operation names its records carry,
// shared by the settlement and its repair.
inline QString settleLockTag() { return QStringLiteral("前台收银 保存结算明细设置账单已结"); }
inline QString settleOperation() { return QStringLiteral("前台收银结算"); }
inline QString voidOperation() { return QStringLiteral("前台收银作废"); }
inline QString alreadySettled() { return QStringLiteral("此单据已经结算！"); }
inline QString settlingElsewhere() { return QStringLiteral("此单据正在其他工作站结算，请稍后再试。"); }
inline QString voidingElsewhere() { return QStringLiteral("此单据正在其他工作站作废，请稍后再试。"); }
// A run of the bill left by a program whose workstation cannot be looked at
// (an earlier version writes no owner mark): nobody may be settling it, so
// the cashier is told what the bill waits for and for how long.
inline QString waitingForUnknownOwner(qint64 leftMSec)
{
    return QStringLiteral("此单据有一次未完成的结算或作废，无法确认是哪台工作站留下的（可能是较旧版本的程序）；"
                          "本程序再运行%1分钟仍无人处理时将自行接手，请稍后再试。")
        .arg(std::max<qint64>(1, (leftMSec + 59999) / 60000));
}
// The bill's lines or merged bills changed (elsewhere) after the cashier's
// settlement began: its payment was made for what it held then.
inline QString changedDuringSettlement()
{
    return QStringLiteral("此单据在结算过程中已被修改或合单，本次结算未执行，请重新打开单据后再结算。");
}
// A bill merged into another is paid, settled and voided with that one only.
inline QString mergedInto(const QString &parentCode) { return QStringLiteral("当前单据已经被【%1】单据合单了").arg(parentCode); }
inline QString settleRefusedMerged(const QString &parentCode) { return QStringLiteral("不能结算,") + mergedInto(parentCode); }
inline QString voidRefusedMerged(const QString &parentCode) { return QStringLiteral("作废失败,") + mergedInto(parentCode); }
// A write of the shop's files refused for want of space (SQLite's "database
// or disk is full"), said as every other full disk of the program is.
inline QString diskFull() { return DbErrorText::DiskFull(); }

} // namespace quellix::settletext
