/*
 * Spells amounts in Chinese capital numerals, splits off small change, reads hex text into bytes,
 * classifies the characters of a text and names pay modes and points changes. The functions are
 * static and share nothing but constant tables. Rounding and comparing go through Money; the
 * numerals are instead cut from the amount's decimal text.
 */
#include "MoneyText.h"

#include "EConvertError.h"
#include "GbkCodec.h"
#include "HexDigit.h"
#include "Money.h"

#include <QLocale>

#include <cmath>

namespace quellix {
namespace {

// Indexed by kind - 1, so the order matters: GetCentChangeSign picks out kinds 2, 6 and 7 by the
// same numbering.
const char16_t *const kCentKinds[] = {u"赠送积分", u"积分换礼品", u"修改积分", u"购买积分",
                                      u"消费积分", u"积分冲减",   u"取消积分"};

} // namespace

QString MoneyText::MoneyToChineseUpper(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    if (amount < 0) {
        const QString positive = MoneyToChineseUpper(-amount);
        // An amount too large stays empty, and one that cuts to nothing, such as -0.004, reads 零元
        // without a minus.
        if (positive.isEmpty() || positive == QStringLiteral("零元"))
            return positive;
        return QStringLiteral("负") + positive;
    }
    // Cut, not round: a bill never prints more than was charged. The cents
    // come from the amount's shortest decimal form, the text the amount reads
    // as everywhere else: 1.15 (1.1499999... in binary) is 1.15, and so is
    // 2745469314.18, where a cut of the binary value times 100 loses a cent.
    const QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString integral = dot < 0 ? text : text.left(dot);
    const QString fraction = (dot < 0 ? QString() : text.mid(dot + 1)) + QStringLiteral("00");
    // Thirteen digits before the point and two after it use up the 15 entries of units; a longer
    // number would index past its end.
    if (integral.size() > 13)
        return QString();
    QString digits = integral + fraction.left(2);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QStringLiteral("零元");

    static const QString names = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    const QChar zero = names[0];
    const QChar whole = QChar(u'整');

    QString out;
    const qsizetype len = digits.size();
    // 100.50 arrives as "10050": 壹佰, a 零 for the tens, then 元 replaces that 零 and puts one after
    // itself, then 伍角, and 整 for the empty 分.
    for (qsizetype i = 0; i < len; ++i) {
        const int d = digits[i].unicode() - u'0';
        const QChar unit = units[len - 1 - i];
        if (d != 0) {
            out += names[d];
            out += unit;
            continue;
        }
        // These units close a group of digits, so they are needed even where their own digit is 0.
        const bool major = unit == QChar(u'亿') || unit == QChar(u'万') || unit == QChar(u'元');
        if (!major) {
            if (unit == QChar(u'分')) {
                if (out.endsWith(zero))
                    out[out.size() - 1] = whole;
                else
                    out += whole;
            } else if (!out.endsWith(zero)) {
                out += zero;
            }
            continue;
        }
        if (out.endsWith(zero))
            out.chop(1);
        // With 亿 standing last the whole 万 group is empty and its unit is left out: 100000000
        // reads 壹亿元整, not 壹亿万元整.
        if (!out.endsWith(QChar(u'亿')) || unit == QChar(u'元')) {
            out += unit;
            out += zero;
        } else {
            out += zero;
        }
    }
    return out;
}

void MoneyText::SplitAmountInteger(double amount, double limit, bool carryUp, double &whole, double &rest)
{
    whole = amount;
    rest = 0.0;
    if (limit == 0.0)
        return;
    whole = std::trunc(amount);
    // A fraction such as 12.15 - 12 comes out a hair below 0.15; it still
    // reaches a limit of 0.15.
    const double fraction = amount - whole;
    if (fraction >= limit - 1e-9) {
        if (carryUp)
            whole += 1.0;
        else
            whole = amount;
    }
    rest = Money::round(amount - whole);
}

int MoneyText::CompareMoney(double a, double b)
{
    return Money::compare(a, b);
}

QByteArray MoneyText::HexToBytes(const QString &text)
{
    QByteArray out;
    const qsizetype pairs = text.size() / 2;
    out.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int h = hexDigitValue(text[2 * i].unicode());
        const int l = hexDigitValue(text[2 * i + 1].unicode());
        if (h < 0 || l < 0)
            throw EConvertError(QStringLiteral("'0x%1' is not a valid integer value").arg(text.mid(2 * i, 2)));
        out.append(char(h * 16 + l));
    }
    return out;
}

int MoneyText::GetTextCharKind(const QString &text)
{
    const QByteArray bytes = GbkCodec::encode(text);
    if (bytes.isEmpty())
        return -1;
    bool digit = false, upper = false, lower = false, high = false;
    // Any other ASCII byte ends the scan with 4, whatever came before it. Otherwise exactly one
    // flag must be set at the end: "A1" sets two and gives -1.
    for (char ch : bytes) {
        const uchar c = uchar(ch);
        if (c >= 127)
            high = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else
            return 4; // a blank, punctuation or a control character
    }
    const int kinds = int(digit) + int(upper) + int(lower) + int(high);
    if (kinds != 1)
        return -1;
    if (digit)
        return 0;
    if (upper)
        return 1;
    if (lower)
        return 2;
    return 3;
}

QString MoneyText::GetPayModeName(int payMode, const ExtraPayModeNameLookup &extra)
{
    switch (payMode) {
    case 1: return QStringLiteral("现金");
    case 2: return QStringLiteral("会员卡");
    case 3: return QStringLiteral("卡积分充减");
    case 4: return QStringLiteral("老次卡");
    case 5: return QStringLiteral("优惠券");
    case 6: return QStringLiteral("银行卡");
    case 7: return QStringLiteral("次卡");
    case 8: return QStringLiteral("免单");
    case 9: return QStringLiteral("预存");
    case 10: return QStringLiteral("会员挂账");
    case 11: return QStringLiteral("卡赠送");
    case 10000: return QStringLiteral("混合结算");
    // Calling an empty std::function would throw, so it is tested first.
    default: return extra ? extra(payMode) : QString();
    }
}

QString MoneyText::GetCentChangeKindName(int kind)
{
    if (kind < 1 || kind > 7)
        return QString();
    return QString::fromUtf16(kCentKinds[kind - 1]);
}

int MoneyText::GetCentChangeSign(int kind)
{
    // A number outside 1 to 7 counts as positive.
    return (kind == 2 || kind == 6 || kind == 7) ? -1 : 1;
}

void MoneyText::FillCentChangeKinds(QStringList &list)
{
    for (int kind = 1; kind <= 7; ++kind)
        list.append(GetCentChangeKindName(kind));
}

// Runs in the order of FillCentChangeKinds, so a position in one list finds its partner in the
// other. Both append without clearing.
void MoneyText::FillCentChangeKindIDs(QStringList &list)
{
    for (int kind = 1; kind <= 7; ++kind)
        list.append(QString::number(kind));
}

} // namespace quellix
