/*
 * Loads the caller's query into a table in memory and serves it through a filter proxy. Both ways
 * of loading start with Close() and end in takeList(): OpenList() runs the loader directly, while
 * BeginOpenList() starts it in the background and leaves the rows there until EndOpenList()
 * fetches them. A failed or cancelled load therefore leaves the list closed and empty.
 */
#include "TDMSys.h"

#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"

namespace quellix::fyndel {

TDMSys::TDMSys(QString caption, QString connectionString, QString sql, QString returnField)
    : m_caption(std::move(caption))
    , m_connectionString(std::move(connectionString))
    , m_sql(std::move(sql))
    , m_returnField(std::move(returnField))
{
    m_DS_List.setSourceModel(&m_ADOQ_List);
}

TDMSys::~TDMSys()
{
    Close();
}

void TDMSys::Close()
{
    // The cancelled load is waited for before its loader is destroyed, since it may still be
    // running.
    if (m_loader) {
        m_loader->cancel();
        m_loader->wait();
        m_loader.reset();
    }
    m_DS_List.setTextColumns({});
    m_DS_List.setFilterText(QString());
    m_ADOQ_List.clear();
    m_listOpen = false;
    m_totalCount = 0;
}

void TDMSys::OpenList(const ErrorSink &showError)
{
    Close();
    ListLoader loader(m_connectionString, m_sql);
    loader.run();
    takeList(loader, showError);
}

void TDMSys::BeginOpenList(QObject *context, std::function<void()> whenLoaded)
{
    Close();
    m_loader = std::make_unique<ListLoader>(m_connectionString, m_sql);
    QObject::connect(m_loader.get(), &ListLoader::finished, context, std::move(whenLoaded), Qt::QueuedConnection);
    m_loader->start();
}

void TDMSys::EndOpenList(const ErrorSink &showError)
{
    if (!m_loader)
        return;
    m_loader->wait();
    // Moved out first, so isLoading() is already false when showError runs.
    std::unique_ptr<ListLoader> loader = std::move(m_loader);
    takeList(*loader, showError);
}

void TDMSys::CancelOpenList()
{
    if (m_loader)
        m_loader->cancel();
}

void TDMSys::takeList(ListLoader &loader, const ErrorSink &showError)
{
    if (loader.wasCancelled())
        return;
    if (!loader.error().isEmpty()) {
        if (showError)
            showError(loader.error());
        return;
    }
    m_ADOQ_List.setContent(loader.takeContent());
    m_DS_List.setTextColumns(m_ADOQ_List.filterableColumns());
    m_DS_List.setFilterText(QString());
    m_listOpen = true;
    m_totalCount = m_ADOQ_List.rowCount();
}

int TDMSys::visibleCount() const
{
    return m_listOpen ? m_DS_List.rowCount() : 0;
}

void TDMSys::SetListFilter(const QString &text)
{
    m_DS_List.setFilterText(text);
}

QString TDMSys::returnFieldText(int visibleRow) const
{
    const int column = m_ADOQ_List.fields().indexOf(m_returnField);
    if (column < 0)
        throw Exception(QStringLiteral("找不到字段：%1").arg(m_returnField));
    // Visible and source rows differ under a filter: if just source rows 2 and 5 pass, visible row
    // 1 reads row 5.
    const QModelIndex sourceIndex = m_DS_List.mapToSource(m_DS_List.index(visibleRow, column));
    const QString text = m_ADOQ_List.text(sourceIndex.row(), column);
    // A round trip through GBK exposes a character the encoding loses.
    if (GbkCodec::decode(GbkCodec::encode(text)) != text)
        throw Exception(QStringLiteral("“%1”的值含有 GBK 编码无法表示的字符，不能返回").arg(m_returnField));
    return text;
}

} // namespace quellix::fyndel
