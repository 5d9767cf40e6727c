#pragma once

#include "QueryCondition.h"
#include "core/data/MemTable.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

class QHeaderView;
class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace quellix {

class IQuerySource;
class MemTableModel;

// One field of a list's query as the caller prepares it: its name, type,
// title and visibility, how its column looks, and whether its footer shows
// the column's sum (tag 1). Key and pick lists show keys as texts.
struct TQueryField
{
    MemField field;
    int displayWidth = 90;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString displayFormat;
    int tag = 0;   // 1: the column's sum under it, 2: the number of rows
    QStringList keyList;
    QStringList pickList;
};

// The list that shows the rows of a caller's query in a read-only grid:
// title, the current condition, the row count and how long the query took,
// searched with the find dialog, sorted by a click on a title, printed,
// exported and trimmed with the column chooser. "新增", "查看" and "删除" run
// what the caller wired.
class TfQueryList : public QDialog
{
    Q_OBJECT

public:
    TfQueryList(IQuerySource &source, QWidget *parent = nullptr);
    ~TfQueryList() override;

    // Prepares the list and shows it modally; true.
    bool ShowQuery(const QString &caption, const QString &sql, const QString &fixedCondition,
                   const QList<TQueryField> &fields, bool openFind, bool runAtOnce,
                   const QVariantList &sqlParams = {});
    // What ShowQuery does before it shows the window.
    void Prepare(const QString &caption, const QString &sql, const QString &fixedCondition,
                 const QList<TQueryField> &fields, bool openFind, bool runAtOnce,
                 const QVariantList &sqlParams = {});
    void BuildColumns();

    // Runs "Select * From (sql) a" + where; false (after saying so) on an
    // SQL error. The where text holds a "?" for each of params.
    bool RunQuery(const QString &where, const QVariantList &params, const QString &conditionText);
    // "查找": the find dialog over the grid; the query runs with its condition.
    void Find();
    // Runs with a condition as the find dialog hands it back.
    bool RunCondition(const TQueryCondition &condition, const QString &readable);
    // "刷新": the query again, back on the row it stood on.
    void Reopen();
    // "±列": the column chooser over the grid.
    void ChooseColumns();
    void Preview();
    void Print();
    void Export();
    // The first activation: the find dialog or the query at once, as asked.
    void FirstActivation();

    MemTable &Data() { return *m_data; }
    QTableView *Grid() const { return m_grid; }
    QString WhereText() const { return m_where; }
    QString LastSql() const { return m_lastSql; }
    QString ConditionLine() const;
    QString CountLine() const;
    QString TitleLine() const;
    // The footer's texts by column ("合计" under the first).
    QStringList FooterTexts() const;
    bool IsOpen() const { return m_open; }

    // The caller's row commands; one it leaves empty is not offered.
    Hook<void()> OnAdd{"TfQueryList::OnAdd", HookUse::Optional};
    Hook<void()> OnView{"TfQueryList::OnView", HookUse::Optional};
    Hook<void()> OnDelete{"TfQueryList::OnDelete", HookUse::Optional};
    // The find dialog; tests replace it.
    std::function<bool(QTableView *grid, TQueryCondition &condition, std::unique_ptr<MemTable> &rows,
                       QString &readable)>
        FindDialog;

    QToolButton *btnPreview = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnColumns = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnView = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnFind = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateFooter();
    void syncFooter();
    int footerShift() const;

    IQuerySource &m_querySource;
    std::unique_ptr<MemTable> m_data;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QHeaderView *m_footer = nullptr;
    QStandardItemModel *m_footerModel = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_condition = nullptr;
    QLabel *m_count = nullptr;
    QString m_source;
    QVariantList m_sourceParams;
    QString m_fixed;
    QList<TQueryField> m_fields;
    bool m_openFind = false;
    bool m_runAtOnce = false;
    bool m_activated = false;
    bool m_open = false;
    bool m_titleClicked = false;
    QString m_where;
    QVariantList m_whereParams;
    QString m_lastSql;
    std::unique_ptr<MemTable> m_findRows;
};

} // namespace quellix
