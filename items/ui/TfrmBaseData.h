#pragma once

#include "items/BaseDataStore.h"

#include <QDialog>

class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellix {

// The editor of one code-tree list (departments, jobs, item categories,
// units...): the list's top row and entries as a tree, the entries as a list
// view, new entries, properties, disabling and enabling, and the counts of
// the list in the status bar. Opened with the list's name, which is also
// the window's caption.
class TfrmBaseData : public QDialog
{
    Q_OBJECT

public:
    TfrmBaseData(BaseDataStore &store, const QString &kindCaption, QWidget *parent = nullptr);

    // Creates the editor for that list, shows it modally and frees it.
    static void ShowBaseData(BaseDataStore &store, const QString &kindCaption, QWidget *parent = nullptr);
    // The row editor for a new entry: the saved row's id, or -1.
    int NewRow(int parentId, const QString &parentCode);
    // The row editor for an existing entry: whether it ended saved.
    bool EditRow(int rowId, const QString &parentCode);

    // A read-only right looks only: no new entry, no disabling, and the
    // row editor shows an entry without storing it.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }

    // Tree, list and counts, as on show.
    void RefreshAll();
    void LoadTree();
    void LoadList();
    void RefreshCounts();
    void NewClick();
    void TreePropertiesClick();
    void ListPropertiesClick();
    void StopClick();
    void SetShowStopped(bool on);
    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetViewStyle(int style);
    // The row id of the selected list item; 0 when none.
    int SelectedListId() const;
    QTreeWidgetItem *TopNode() const;

    QTreeWidget *tvTree = nullptr;
    QStackedWidget *stkList = nullptr;
    QListWidget *lvIcons = nullptr;
    QTreeWidget *lvDetails = nullptr;
    QLabel *pnlKind = nullptr;
    QLabel *pnlAll = nullptr;
    QLabel *pnlActive = nullptr;
    QLabel *pnlStopped = nullptr;
    QAction *actNew = nullptr;
    QAction *tbNew = nullptr; // the tool button "新增"
    QAction *actRefresh = nullptr;
    QAction *actExit = nullptr;
    QAction *actStop = nullptr;
    QAction *actProperties = nullptr;
    QAction *actShowStopped = nullptr;
    QAction *actListNew = nullptr;
    QAction *actListRefresh = nullptr;
    QAction *actListStop = nullptr;
    QAction *actListProperties = nullptr;
    QAction *actAutoArrange = nullptr;
    QList<QAction *> actViewStyles;
    QMenu *mnuList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs a command; its failure is shown in a "提示" box and the tree and
    // list keep what they show.
    void guarded(const std::function<void()> &command);
    void showEntriesOfTop();
    void fillList(const QList<BaseDataStore::Entry> &entries);

    BaseDataStore &m_store;
    QString m_kind;
    bool m_showStopped = false;
    bool m_readOnly = false;
    bool m_shown = false;
    int m_viewStyle = 3;
    QList<BaseDataStore::Entry> m_listEntries;
};

} // namespace quellix
