#pragma once

#include "ListFilterProxy.h"

#include <QSqlQueryModel>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quellix {

// The look-up's data module for one call: the caller's four texts, a
// connection of its own (under a name no other call or host connection can
// share), the caller's query as a read-only list and the filtered view the
// grid shows. It lives for one call and removes its connection when freed.
class TDMSys
{
public:
    using ErrorSink = std::function<void(const QString &message)>;

    TDMSys(QString caption, QString connectionString, QString sql, QString returnField);
    ~TDMSys();
    TDMSys(const TDMSys &) = delete;
    TDMSys &operator=(const TDMSys &) = delete;

    const QString &caption() const { return m_caption; }
    const QString &returnField() const { return m_returnField; }

    // Connects when not yet connected and runs the caller's query; each
    // failure goes to `showError` with the data layer's own message.
    void OpenList(const ErrorSink &showError);
    bool isListOpen() const { return m_listOpen; }
    int totalCount() const { return m_totalCount; }
    // Rows the filter lets through.
    int visibleCount() const;

    // What the grid binds to.
    QAbstractItemModel *DS_List() { return &m_DS_List; }
    QSqlQueryModel *ADOQ_List() { return m_ADOQ_List.get(); }

    // Clears the list's filter, then filters on the text columns when `text`
    // is not empty.
    void SetListFilter(const QString &text);

    // The value of the return field in row `visibleRow` of the filtered view,
    // as text; throws quellix::Exception when the list has no such field.
    QString returnFieldText(int visibleRow) const;

    // The call's answer: no value means "nothing chosen" (a null result).
    const std::optional<QString> &result() const { return m_result; }
    void setResult(std::optional<QString> result) { m_result = std::move(result); }

    // Closes the list and the connection, and forgets the connection's name.
    void Close();

private:
    // A query model holds a result of the connection's driver even when
    // cleared, so the list is rebuilt, and destroyed before the connection.
    void resetList();

    QString m_caption;
    QString m_connectionString;
    QString m_sql;
    QString m_returnField;
    QString m_connectionName;
    std::unique_ptr<QSqlQueryModel> m_ADOQ_List;
    ListFilterProxy m_DS_List;
    bool m_listOpen = false;
    int m_totalCount = 0;
    std::optional<QString> m_result;
};

} // namespace quellix
