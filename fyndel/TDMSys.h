#pragma once

#include "ListFilterProxy.h"
#include "ListLoader.h"
#include "LookUpTable.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quellix::fyndel {

// The look-up's data module for one call: the caller's four texts, the
// caller's query read into memory over a read-only connection of its own,
// and the filtered view the grid shows. It lives for one call; nothing it
// opens outlives it.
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

    // Reads the list on the calling thread; each failure goes to
    // `showError` with the data layer's own message.
    void OpenList(const ErrorSink &showError);
    // The same in the background: `whenLoaded` runs on `context`'s thread
    // once the rows are read (or the load failed), and then EndOpenList()
    // takes the rows.
    void BeginOpenList(QObject *context, std::function<void()> whenLoaded);
    void EndOpenList(const ErrorSink &showError);
    // Stops a background load; the list stays closed and nothing is reported.
    void CancelOpenList();
    bool isLoading() const { return m_loader != nullptr; }

    bool isListOpen() const { return m_listOpen; }
    int totalCount() const { return m_totalCount; }
    // Rows the filter lets through.
    int visibleCount() const;

    // What the grid binds to.
    QAbstractItemModel *DS_List() { return &m_DS_List; }
    const LookUpTable &ADOQ_List() const { return m_ADOQ_List; }

    // Clears the list's filter, then filters on the text and date columns
    // when `text` is not empty.
    void SetListFilter(const QString &text);

    // The value of the return field in row `visibleRow` of the filtered view,
    // as the grid shows it; throws quellix::Exception when the list has no
    // such field, or when the value holds characters GBK cannot carry (the
    // caller gets GBK bytes, and a damaged value would pass for a real one).
    QString returnFieldText(int visibleRow) const;

    // The call's answer: no value means "nothing chosen" (a null result).
    const std::optional<QString> &result() const { return m_result; }
    void setResult(std::optional<QString> result) { m_result = std::move(result); }

    // Stops any load and closes the list.
    void Close();

private:
    void takeList(ListLoader &loader, const ErrorSink &showError);

    QString m_caption;
    QString m_connectionString;
    QString m_sql;
    QString m_returnField;
    std::unique_ptr<ListLoader> m_loader;
    LookUpTable m_ADOQ_List;
    ListFilterProxy m_DS_List;
    bool m_listOpen = false;
    int m_totalCount = 0;
    std::optional<QString> m_result;
};

} // namespace quellix::fyndel
