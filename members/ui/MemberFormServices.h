#pragma once

#include "TFram_MemberPicture.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace quellix {

class FingerprintEnroll;
class MemberReminderLists;
class IMemberCardFrame;
class TDM_Member;
class TDM_MemberRecords;
class Tdm_ImageOperate;

// What the customer screens (editor, logs, reminders, weight-loss sheet,
// consumption history) use of the rest of the program. Start-up fills one;
// tests give their own modules and answers.
struct MemberFormServices
{
    TDM_Member *member = nullptr;
    TDM_MemberRecords *records = nullptr;
    Tdm_ImageOperate *images = nullptr;
    FingerprintEnroll *enroll = nullptr;

    std::function<int()> ShopID;
    std::function<QString()> ShopName;
    std::function<QString()> UserName;
    std::function<QDateTime()> Now;          // the business clock
    std::function<QDate()> BusinessDate;
    // Setting 623: a customer's code may be typed by hand.
    std::function<bool()> CanChangeMemberCode;
    // Fingerprint enrolment is set up and usable on this workstation.
    std::function<bool()> CanUseEnroll;
    std::function<bool()> WeightLossVisible;
    // The picture folder and the image server's command address.
    QString LocalImagePath;
    QString CommandUrl;
    TFram_MemberPicture::Services picture;

    // The reminder lists (low balances, long absences, the ranking) with the
    // limits they open at (-1 unset), and the trace lines of the ranking's
    // load.
    MemberReminderLists *reminderLists = nullptr;
    std::function<double()> RemindMinBalance;
    std::function<int()> RemindMinTime;
    std::function<int()> RemindNoSaleMinDay;
    std::function<void(const QString &line)> Trace;

    // Sends one SMS; interactive shows the send dialog first and every
    // outcome. Never raises; false when nothing went.
    std::function<bool(const QStringList &mobiles, const QString &content, bool interactive)> SendReminderSMS;
    // The same with the send dialog, the text coming back as the user left it.
    std::function<bool(const QStringList &mobiles, QString &content)> SendReminderSMSEdited;
    std::function<void(const QString &name, const QString &value)> SetRunParam;
    // The item categories of a kind (0 service items, 1 products) and the
    // items of a category, for the consumption history's pickers.
    std::function<void(int kind, QStringList &names, QStringList &ids)> ItemCategories;
    std::function<void(int categoryId, QStringList &names, QStringList &ids)> CategoryItems;

    // The customer list's commands: the user's right on a function number
    // (0 none), the logged-in user's id, and the credit repayment with its
    // settings (606: only the administrator repays; 620: print the bill).
    std::function<int(int functionId)> Purview;
    std::function<QString()> UserID;
    std::function<bool()> NeedVerifyMemberCredit;
    std::function<bool()> GetRepaymentPrintBill;
    std::function<void(bool)> SetRepaymentPrintBill;
    std::function<void(const QDate &date)> WithdrawalBackCalc;
    // The member-credit account dialog: `printBill` goes in as the print
    // box's state and comes back as the user left it.
    std::function<void(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                       const std::function<void(const QDate &)> &recalc, QWidget *parent)>
        ShowCreditAccount;
    std::function<void(int memberId, QWidget *parent)> ShowExtraRecords;
    // Sends one SMS through the SMS service and hands back its outcome
    // message; interactive opens the send dialog first and shows the outcome.
    std::function<bool(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome)>
        SendSMS;

    // The member card dialog: the card-issue frame it hosts, run parameters,
    // the default commission kind of card operations (setting 916) and the
    // card-account balance dialog (card id, new style, right 327, may change).
    std::function<std::unique_ptr<IMemberCardFrame>(QWidget *parent)> MakeCardFrame;
    std::function<QString(const QString &name, const QString &defaultValue)> RunParam;
    std::function<int()> DefCardEmpGainType;
    std::function<void(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent)>
        ShowAccountBalance;
};

} // namespace quellix
