#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace quellix {

struct CardTypeServices;

// The card-type list's commands that change cards rather than types:
// re-applying a type's discount to its cards, moving every card of a type to
// another, listing a money type's cards for their conversion to package
// cards, and the default card type of temporary electronic cards.
class CardTypeListCommands
{
public:
    struct Card
    {
        int id = 0;
        QString number;
    };
    struct TypeEntry
    {
        int id = 0;
        int saleKind = 0;
        QString text;   // code:name
    };

    explicit CardTypeListCommands(const CardTypeServices &services) : m_s(services) {}

    void ReapplyDiscount(int cardTypeId);
    void BatchChangeType(int oldCardTypeId, int newCardTypeId);
    QList<Card> ConvertibleCards(int moneyCardTypeId);
    // The own active types of a sale kind (id above 0), leaving one out.
    QList<TypeEntry> TypesOfKind(int saleKind, int leaveOut = 0);

    // TempCardDefaultCardType as "id;kind" (default "0;1").
    void TempCardDefault(int &cardTypeId, int &saleKind);
    void SetTempCardDefault(int cardTypeId, int saleKind);

private:
    const CardTypeServices &m_s;
};

// One conversion run of a money type's cards into package cards, on its own
// thread, card after card; a stop request is read before each card. The
// callbacks run on the worker: the screen hands them to its own thread.
class MoneyCardConversion
{
public:
    struct Options
    {
        int packageCardTypeId = 0;
        bool copyTypeAttr = false;
        bool presentAlone = false;
    };
    using Convert = std::function<void(int cardId, int newCardTypeId, bool presentAlone, bool copyTypeAttr)>;

    MoneyCardConversion(Convert convert, QList<CardTypeListCommands::Card> cards, Options options);
    ~MoneyCardConversion();
    MoneyCardConversion(const MoneyCardConversion &) = delete;
    MoneyCardConversion &operator=(const MoneyCardConversion &) = delete;

    // Log line (without its time), then the progress count after each card.
    std::function<void(const QString &line)> onLog;
    std::function<void(int done)> onProgress;
    // At the end: whether the run was stopped.
    std::function<void(bool stopped)> onFinished;

    void Start();
    void Stop() { m_stop = true; }
    bool Running() const { return m_running; }

private:
    Convert m_convert;
    QList<CardTypeListCommands::Card> m_cards;
    Options m_options;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace quellix
