#pragma once

#include <QString>
#include <QXmlStreamWriter>

namespace quellix {

// Writes the data part of a card-account request: a declaration naming the
// encoding, then elements whose attributes keep the order they are written
// in (the DOM's writer would shuffle them), as the server expects them.
class AccountXmlWriter
{
public:
    AccountXmlWriter(const QString &root, const QString &encoding) : m_encoding(encoding), m_writer(&m_text)
    {
        m_writer.writeStartElement(root);
    }
    AccountXmlWriter(const AccountXmlWriter &) = delete;
    AccountXmlWriter &operator=(const AccountXmlWriter &) = delete;

    void start(const QString &name) { m_writer.writeStartElement(name); }
    void attr(const QString &name, const QString &value) { m_writer.writeAttribute(name, value); }
    void textElement(const QString &name, const QString &value) { m_writer.writeTextElement(name, value); }
    // The text of the element started last (after its attributes).
    void text(const QString &value) { m_writer.writeCharacters(value); }
    void end() { m_writer.writeEndElement(); }
    // The whole document; the writer is done after it.
    QString finish()
    {
        m_writer.writeEndDocument();
        // The writer ends the document with a line break the server never sent.
        while (m_text.endsWith(QLatin1Char('\n')))
            m_text.chop(1);
        return QStringLiteral("<?xml version='1.0' encoding='%1'?>").arg(m_encoding) + m_text;
    }

private:
    QString m_encoding;
    QString m_text;
    QXmlStreamWriter m_writer;
};

} // namespace quellix
