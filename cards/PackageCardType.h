#pragma once

#include "core/data/MemTable.h"

#include <QList>
#include <QString>

namespace quellix {

struct CardTypeServices;

// A package card type as its editor keeps it: the base row (the fields of
// every card type plus the opening deposit of its default mode), its time
// items with their count ratios and opening times, and the shop's items not
// yet taken. It loads from and saves to the card-type verbs of the server.
// The new style carries the independent present account and the opening
// points, checks the base row on posting and leaves package items out of
// the candidates; the old style does neither.
class PackageCardType
{
public:
    struct Candidate
    {
        int itemId = 0;
        QString code;
        QString name;      // "(公)" before the name of a head-shop item
        int categoryId = 0;
        QString categoryName;
        QString guid;
        QString Text() const { return code + QLatin1Char(':') + name; }
    };

    PackageCardType(const CardTypeServices &services, bool newStyle);
    PackageCardType(const PackageCardType &) = delete;
    PackageCardType &operator=(const PackageCardType &) = delete;

    bool NewStyle() const { return m_newStyle; }
    MemTable &Base() { return m_base; }
    MemTable &Items() { return m_items; }
    const QList<Candidate> &Candidates() const { return m_candidates; }
    int CardTypeID() const { return m_base.asInteger(QStringLiteral("intCardTypeID")); }
    bool ReadOnly() const { return m_base.asInteger(QStringLiteral("intReadOnly")) != 0; }

    // A new type (0) with the defaults and a proposed code, or the type from
    // the server; then the candidates and the opening amounts.
    void Load(int cardTypeId);
    // The account total, the present account and the money account at
    // opening, and each time item's value.
    void Compute();
    // Takes a candidate (by its index) as a new time item.
    void AddItem(int candidateIndex);
    // Drops the current time item; its item returns to the candidates.
    void RemoveCurrentItem();
    // The checks of the save in order; raises the first failure. Then saves
    // through cardtype_updateinfo; a new type takes its id.
    void SaveCardType();
    // The Data document of cardtype_updateinfo.
    QString UpdateDocument();

    // Switches that the editor's check boxes show.
    void SetBoolTwin(const QString &bitField, bool on);

private:
    void defineTables();
    void loadCandidates();
    void renumber();
    void checkItemRow(MemTable &t);
    void checkBaseRow(MemTable &t);

    const CardTypeServices &m_s;
    bool m_newStyle;
    bool m_loading = false;
    MemTable m_base;
    MemTable m_items;
    QList<Candidate> m_candidates;
};

} // namespace quellix
