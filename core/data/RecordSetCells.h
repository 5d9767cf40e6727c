#pragma once

#include "MemTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quellix {

// The cell text of one Record of record-set XML: "index,length,value;" per
// field, the length counted in UTF-16 units so a value may hold ";" and ",".
// Both the DOM and the streaming reader and writer of Tvx_XMLTools use these.
class RecordSetCells
{
public:
    // One cell as read; value points into the record text.
    struct Cell
    {
        int index = -1;
        QStringView value;
    };

    // The text a field's value is written as (see Tvx_XMLTools); isNull is
    // set when the value is null and null markers were asked for.
    static QString valueText(FieldType type, const QVariant &value, bool nullMarkers, bool *writeNull);
    // Appends "index,length,value;" (or "index,-1,;" for a null marker).
    static void appendCell(QString &out, int index, const QString &value);
    static void appendNullCell(QString &out, int index);
    // Appends the whole cell of a value straight into out (no temporary
    // texts): what valueText and appendCell/appendNullCell would give.
    static void appendValueCell(QString &out, int index, FieldType type, const QVariant &value, bool nullMarkers);

    // Walks the cells of a record text. lastIndex is the Index of the last
    // Field: a value whose stated length does not land on ";" runs up to the
    // next ";<index+1>," or, for the last field, to the final ";".
    // next() raises EConvertError when an index or length is not a number.
    class Reader
    {
    public:
        Reader(QStringView text, int lastIndex) : m_rest(text), m_lastIndex(lastIndex) {}
        bool next(Cell &cell);

    private:
        QStringView m_rest;
        int m_lastIndex;
    };

    // The name map of the reader and writer: entries "a=b", the left part
    // matched case-blind; the right part replaces it when not empty.
    struct NameMap
    {
        explicit NameMap(const QStringList &entries);
        bool isEmpty() const { return m_left.isEmpty(); }
        // The mapped name, or name itself when no entry with a right part matches.
        QString map(const QString &name) const;
        // True when an entry's left part names it (selection of the writer).
        bool selects(const QString &name) const;

    private:
        QStringList m_left;
        QStringList m_right;
    };
};

} // namespace quellix
