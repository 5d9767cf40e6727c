/*
 * Wraps card commands as parameter strings for the chain server and runs card conversions on a
 * worker thread. The command methods go through CardTypeServices::Call, so a refused command
 * raises instead of returning. ConvertibleCards supplies cards in the form MoneyCardConversion
 * takes, and TypesOfKind can supply the target type. A conversion moves from Start through the
 * callbacks to onFinished, sharing just the two atomic flags with the thread that started it. The
 * callbacks must be set before Start, because the worker reads them without a lock.
 */
#include "CardTypeListCommands.h"

#include "CardTypeServices.h"

#include "core/sys/IRunContext.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

namespace {

QString cardTypeParam(const char *name, int id)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), QString::number(id));
    return params;
}

} // namespace

void CardTypeListCommands::ReapplyDiscount(int cardTypeId)
{
    m_s.Call(QStringLiteral("cardtype_cardtogetherchangediscountandtimerate"), cardTypeParam("CardTypeID", cardTypeId));
}

void CardTypeListCommands::BatchChangeType(int oldCardTypeId, int newCardTypeId)
{
    QString params = cardTypeParam("CardTypeIDOld", oldCardTypeId);
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardTypeIDNew"), QString::number(newCardTypeId));
    m_s.Call(QStringLiteral("cardtype_cardbacthchangetype"), params);
}

QList<CardTypeListCommands::Card> CardTypeListCommands::ConvertibleCards(int moneyCardTypeId)
{
    const QDomDocument reply = m_s.Call(QStringLiteral("cardtype_getcardset"), cardTypeParam("CardTypeID", moneyCardTypeId));
    MemTable t;
    t.addField(QStringLiteral("intCardID"), FieldType::Integer);
    t.addField(QStringLiteral("vhrCardNo"), FieldType::String);
    t.open();
    // A reply without a RecordSet is no error: the table stays empty and so does the returned
    // list.
    const QDomElement set = reply.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    if (!set.isNull())
        Tvx_XMLTools::LoadDataSetFromXml(set, t);
    QList<Card> cards;
    // Columns are read by position, so 0 and 1 depend on the order of the addField calls above.
    for (int row = 0; row < t.rowCount(); ++row)
        cards << Card{t.valueAt(row, 0).toInt(), t.textAt(row, 1)};
    return cards;
}

QList<CardTypeListCommands::TypeEntry> CardTypeListCommands::TypesOfKind(int saleKind, int leaveOut)
{
    // The default leaveOut of 0 excludes nothing extra, since ids below 1 are dropped anyway.
    QList<TypeEntry> out;
    for (const QString &p : m_s.server.CardTypeParamList()) {
        const int id = Tvx_StrTools::GetParamValue(p, QStringLiteral("intID")).toInt();
        const int kind = Tvx_StrTools::GetParamValue(p, QStringLiteral("intSaleType")).toInt();
        // Entries of other shops' cards (ids below 1) are never a target.
        if (id <= 0 || id == leaveOut || kind != saleKind)
            continue;
        out << TypeEntry{id, kind,
                         Tvx_StrTools::GetParamValue(p, QStringLiteral("vhrCode")) + QLatin1Char(':')
                             + Tvx_StrTools::GetParamValue(p, QStringLiteral("vhrName"))};
    }
    return out;
}

void CardTypeListCommands::TempCardDefault(int &cardTypeId, int &saleKind)
{
    const QString value = m_s.context.GetRunParam(QStringLiteral("TempCardDefaultCardType"), QStringLiteral("0;1"));
    // "12;2" gives type 12 and kind 2. A missing or unreadable part becomes 0, so "12" alone gives
    // kind 0.
    cardTypeId = value.section(QLatin1Char(';'), 0, 0).trimmed().toInt();
    saleKind = value.section(QLatin1Char(';'), 1, 1).trimmed().toInt();
}

void CardTypeListCommands::SetTempCardDefault(int cardTypeId, int saleKind)
{
    m_s.context.SetRunParam(QStringLiteral("TempCardDefaultCardType"), QStringLiteral("%1;%2").arg(cardTypeId).arg(saleKind));
}

MoneyCardConversion::MoneyCardConversion(Convert convert, QList<CardTypeListCommands::Card> cards, Options options)
    : m_convert(std::move(convert)), m_cards(std::move(cards)), m_options(options)
{
}

MoneyCardConversion::~MoneyCardConversion()
{
    // The flag is set before the join, so the wait lasts at most for the card in progress.
    // Callbacks can still run during that wait, so whatever they use must outlive this object.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void MoneyCardConversion::Start()
{
    // Set before the thread exists, so Running() cannot report false between Start and the
    // worker's first step. Use one object per run: assigning to a thread that is still joinable
    // would terminate the program.
    m_running = true;
    m_stop = false;
    m_thread = std::thread([this] {
        int done = 0;
        for (const CardTypeListCommands::Card &card : m_cards) {
            if (m_stop)
                break;
            // A failed card is logged with its cause and the loop goes on with the next one.
            try {
                m_convert(card.id, m_options.packageCardTypeId, m_options.presentAlone, m_options.copyTypeAttr);
                if (onLog)
                    onLog(QStringLiteral("转化会员卡 卡号：%1 操作完成").arg(card.number));
            } catch (const std::exception &e) {
                const QString cause = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message()
                                                                          : QString::fromUtf8(e.what());
                if (onLog)
                    onLog(QStringLiteral("转化会员卡 卡号：%1 操作失败 原因：%2").arg(card.number, cause));
            }
            // Failed cards count too, so progress reaches the full number of cards unless the run
            // is stopped.
            ++done;
            if (onProgress)
                onProgress(done);
        }
        // With three cards, a stop during the second gives done = 2 and reports stopped. A stop
        // during the third gives done = 3 and reports a complete run.
        const bool stopped = m_stop && done < m_cards.size();
        // Cleared before onFinished, so a handler that asks Running() already gets false.
        m_running = false;
        if (onFinished)
            onFinished(stopped);
    });
}

} // namespace quellix
