/*
 * Keeps the template of the daily turnover message, checks it, fills it from a summary row and
 * sends it. One placeholder table drives both the check and the filling, so a name added there is
 * accepted by the first and replaced by the second. Sending reads the template once and fills it
 * anew for each row that has a mobile number.
 */
#include "DayTurnoverSms.h"

#include "core/common/ISMSClient.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"

namespace quellix {

const QString DayTurnoverSms::kParam = QStringLiteral("EmpDayTurnoverSMSFormat");

QString DayTurnoverSms::DefaultTemplate()
{
    return QStringLiteral("【员工姓名】你好！Lorvant软件统计你本日业绩如下：总业绩【总业绩】、总客数【总客数】、服务业绩【服务业绩】、"
                          "外卖业绩【外卖业绩】、充值业绩【充值业绩】。天道酬勤！亲，加油哦！【时间】 【店名】");
}

// Fill chooses the format by the field name: date, shop and employee name have branches of their
// own, and any other field is read as a number. A new text field needs its own branch there.
const std::vector<DayTurnoverSms::Placeholder> &DayTurnoverSms::Placeholders()
{
    static const std::vector<Placeholder> list{
        {1, QStringLiteral("员工姓名"), 2, QStringLiteral("vhrEmployeeName")},
        {2, QStringLiteral("总业绩"), 2, QStringLiteral("decTodayMoney")},
        {3, QStringLiteral("总客数"), 2, QStringLiteral("intTodayPers")},
        {4, QStringLiteral("服务业绩"), 2, QStringLiteral("decTodayMoney_SItem")},
        {5, QStringLiteral("外卖业绩"), 2, QStringLiteral("decTodayMoney_PItem")},
        {6, QStringLiteral("时间"), 1, QStringLiteral("dtmTime")},
        {7, QStringLiteral("店名"), 1, QStringLiteral("vhrShopName")},
        {8, QStringLiteral("充值业绩"), 2, QStringLiteral("decCardTurnoverMoney")}};
    return list;
}

void DayTurnoverSms::Check(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw Exception(QStringLiteral("短信格式没有设置任何内容"));
    // Measured in GBK bytes, where a Chinese character takes two: 127 of them (254 bytes) pass,
    // 128 raise. The marks count as written, before filling.
    if (GbkCodec::byteLength(t) >= 256)
        throw Exception(QStringLiteral("短信格式内容长度不能大于255字节"));
    qsizetype at = 0;
    while (true) {
        const qsizetype open = t.indexOf(QStringLiteral("【"), at);
        if (open < 0)
            return;
        const qsizetype close = t.indexOf(QStringLiteral("】"), open + 1);
        if (close < 0)
            throw Exception(QStringLiteral("【】右侧未封闭"));
        // For 【店名】 at position 0 the closing bracket is at 3, so two characters are taken from
        // position 1. A second opening bracket before the closing one becomes part of the name,
        // which then matches no placeholder.
        const QString name = t.mid(open + 1, close - open - 1);
        const auto &list = Placeholders();
        if (std::none_of(list.begin(), list.end(), [&](const Placeholder &p) { return p.name == name; }))
            throw Exception(QStringLiteral("【%1】不是系统内定义的有效参数").arg(name));
        at = close + 1;
    }
}

QString DayTurnoverSms::Template()
{
    const QString stored = m_context.GetRunParam(kParam, QString());
    // A stored text of blanks alone counts as not set.
    return stored.trimmed().isEmpty() ? DefaultTemplate() : stored;
}

void DayTurnoverSms::Store(const QString &text)
{
    Check(text);
    m_context.SetRunParam(kParam, text.trimmed());
}

void DayTurnoverSms::RestoreDefault() { m_context.SetRunParam(kParam, DefaultTemplate()); }

QString DayTurnoverSms::Fill(const QString &format, const SheetRows &rows, std::size_t row, const QDate &day,
                             const QString &shopName)
{
    QString text = format;
    for (const Placeholder &p : Placeholders()) {
        const QString mark = QStringLiteral("【") + p.name + QStringLiteral("】");
        if (!text.contains(mark))
            continue;
        QString value;
        if (p.field == QLatin1String("dtmTime")) {
            value = day.toString(QStringLiteral("yy-MM-dd"));
        } else if (p.field == QLatin1String("vhrShopName")) {
            value = shopName;
        } else if (p.field == QLatin1String("vhrEmployeeName")) {
            value = rows.value(row, p.field).toString();
        } else {
            // Plain decimal digits; no figure reads 0.
            const double v = rows.value(row, p.field).toDouble();
            value = QString::number(v, 'f', 2);
            // Trailing zeros go first, then a bare point: 12.50 becomes 12.5, and 100.00 becomes
            // 100. The point stops the loop before it reaches the zeros of the whole number.
            if (value.contains(QLatin1Char('.'))) {
                while (value.endsWith(QLatin1Char('0')))
                    value.chop(1);
                if (value.endsWith(QLatin1Char('.')))
                    value.chop(1);
            }
        }
        text.replace(mark, value);
    }
    return text;
}

int DayTurnoverSms::Send(const SheetRows &rows, const std::vector<std::size_t> &which, const QDate &day,
                         const QString &shopName, const std::function<void(int)> &step)
{
    const QString format = Template();
    int sent = 0, walked = 0;
    for (std::size_t r : which) {
        // Told before the mobile number is looked at, so skipped rows advance the progress too.
        if (step)
            step(++walked);
        const QString mobile = rows.value(r, QStringLiteral("vhrEmployeeMobileCode")).toString().trimmed();
        if (mobile.isEmpty())
            continue;
        double points = 0;
        int count = 0;
        m_sms.SendSMS(QStringLiteral("MsgCate=2"), {mobile}, points, count, Fill(format, rows, r, day, shopName));
        // The count starts at 0 for each row, so a call that leaves it there is not reported as
        // sent.
        if (count > 0)
            ++sent;
    }
    return sent;
}

} // namespace quellix
