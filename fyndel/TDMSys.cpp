#include "TDMSys.h"

#include "AdoConnectionString.h"
#include "Exceptions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace quellix {
namespace {

QString messageOf(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (!db.isEmpty())
        return db;
    return driver.isEmpty() ? error.text() : driver;
}

bool isTextField(const QSqlField &field)
{
    const int type = field.metaType().id();
    return type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
}

} // namespace

TDMSys::TDMSys(QString caption, QString connectionString, QString sql, QString returnField)
    : m_caption(std::move(caption))
    , m_connectionString(std::move(connectionString))
    , m_sql(std::move(sql))
    , m_returnField(std::move(returnField))
    , m_connectionName(QStringLiteral("fyndel-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    resetList();
}

TDMSys::~TDMSys()
{
    Close();
}

void TDMSys::resetList()
{
    m_DS_List.setSourceModel(nullptr);
    m_ADOQ_List = std::make_unique<QSqlQueryModel>();
    m_DS_List.setTextColumns({});
    m_DS_List.setFilterText(QString());
    m_DS_List.setSourceModel(m_ADOQ_List.get());
    m_listOpen = false;
    m_totalCount = 0;
}

void TDMSys::Close()
{
    m_DS_List.setSourceModel(nullptr);
    m_ADOQ_List.reset();
    m_listOpen = false;
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void TDMSys::OpenList(const ErrorSink &showError)
{
    bool connected = QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
    if (!connected) {
        if (QSqlDatabase::contains(m_connectionName))
            QSqlDatabase::removeDatabase(m_connectionName);
        QString error;
        connected = AdoConnectionString::parse(m_connectionString).open(m_connectionName, &error);
        if (!connected && showError)
            showError(error);
    }

    resetList();
    // The query cannot run without a connection; its failure would only
    // repeat the message just shown.
    if (!connected)
        return;

    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(false);
    if (!query.exec(m_sql) || !query.isSelect()) {
        if (showError)
            showError(query.isActive() ? QStringLiteral("查询没有返回记录集") : messageOf(query.lastError()));
        return;
    }
    m_ADOQ_List->setQuery(std::move(query));
    // The count of the unfiltered list needs every row, not the first batch.
    while (m_ADOQ_List->canFetchMore())
        m_ADOQ_List->fetchMore();
    if (m_ADOQ_List->lastError().isValid()) {
        if (showError)
            showError(messageOf(m_ADOQ_List->lastError()));
        resetList();
        return;
    }

    QList<int> textColumns;
    const QSqlRecord record = m_ADOQ_List->record();
    for (int i = 0; i < record.count(); ++i)
        if (isTextField(record.field(i)))
            textColumns << i;
    m_DS_List.setTextColumns(textColumns);
    m_DS_List.setFilterText(QString());
    m_listOpen = true;
    m_totalCount = m_ADOQ_List->rowCount();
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
    if (!m_ADOQ_List)
        throw Exception(QStringLiteral("找不到字段：%1").arg(m_returnField));
    const QSqlRecord header = m_ADOQ_List->record();
    const int column = header.indexOf(m_returnField);
    if (column < 0)
        throw Exception(QStringLiteral("找不到字段：%1").arg(m_returnField));
    const QModelIndex proxyIndex = m_DS_List.index(visibleRow, column);
    const QModelIndex sourceIndex = m_DS_List.mapToSource(proxyIndex);
    const QVariant value = m_ADOQ_List->record(sourceIndex.row()).value(column);
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace quellix
