#pragma once

#include <QDomDocument>
#include <QString>

namespace quellix {

// The local answers of the semi-offline mirror: while the shop works
// semi-offline, the card data the member services would return, and a few
// card bookings, come from the mirror's copy instead of the server. The remote
// core depends on this interface only; the mirror implements it and the
// start-up attaches it (held as a counted reference). A method that cannot
// answer raises TCardNoNotFoundException or TCannotDisposeException; any
// other exception is a real failure.
class ILocalReduCall
{
public:
    virtual ~ILocalReduCall() = default;

    // 1-13: as the member-service operations of the same names.
    virtual QString GetMemberCardByCardNO(int shopId, const QString &cardNo) = 0;
    virtual bool CheckMemberCardPW(int shopId, int cardId, const QString &password) = 0;
    virtual QString GetMemberCardTypeListXMLString(int shopId) = 0;
    virtual int GetMemberTotalRecordsByLookUp(int shopId, const QString &lookUp) = 0;
    virtual QString GetMemberByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows) = 0;
    virtual int GetMemberCardTotalRecordsByLookUp(int shopId, const QString &lookUp) = 0;
    virtual QString GetMemberCardByLookUp(int shopId, const QString &lookUp, int firstRow, int maxRows) = 0;
    virtual QString GetMemberCardXMLString(int shopId, int cardId) = 0;
    virtual QString Member_AccountConsume(int shopId, int cardId, double money, int times, const QString &billCode,
                                          const QString &operatorName, const QString &signGuid, bool testOnly) = 0;
    virtual QString Member_AccountConsumeCancel(int shopId, int cardId, int accountDetailId, const QString &billCode,
                                                const QString &operatorName, const QString &signGuid) = 0;
    virtual QString Member_AccountSufficient(int shopId, int cardId, double money, double fundMoney,
                                             const QString &billCode, const QString &operatorName,
                                             const QString &signGuid) = 0;
    virtual int CardCent_GenerateAddCentDetail(int cardId, double amount, const QString &billCode) = 0;
    virtual QString MemberCredit_GetInfo(int memberId) = 0;

    // 14-18: the argument text of the generic verb of the same name; a new
    // result document.
    virtual QDomDocument Card_BatchPay(const QString &args) = 0;
    virtual QDomDocument Card_BatchPayCancel(const QString &args) = 0;
    virtual QDomDocument Card_GetTimeItemAccountInfoSet(const QString &args) = 0;
    virtual QDomDocument Card_CanFund(const QString &args) = 0;
    virtual QDomDocument Card_MoneyAccountFund(const QString &args) = 0;
};

} // namespace quellix
