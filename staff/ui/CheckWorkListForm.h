#pragma once

#include "ListGrid.h"
#include "core/data/MemTable.h"

#include <QDialog>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSpinBox;
class QTableView;
class QToolBar;

namespace quellix {

class MemTableModel;

// The frame the check-work lists share: a menu "操作(&O)" and a tool bar with
// the same commands over a read-only grid of whole rows, whose every
// command's failure is shown with its text.
class CheckWorkListForm : public QDialog
{
    Q_OBJECT
public:
    ~CheckWorkListForm() override;

    // The command of that caption (tool bar), as a person would press it.
    void Trigger(const QString &caption);
    MemTable &List() { return *m_list; }
    QTableView *Grid() const { return m_grid; }
    // The key of the current row; 0 when the list is empty.
    int CurrentId() const;
    void GoToId(int id);
    void GoLast();

    virtual void Reload() = 0;
    // New: the editor in mode 1, then the list from its last row. Edit: in
    // mode 2 for the current row, then back to it. Delete: after the
    // question, then "删除成功！".
    virtual void mnuNewClick();
    virtual void mnuEditClick();
    virtual void mnuDelClick();

    // The editors' row of buttons, right-aligned; a button without work
    // closes its dialog.
    static QHBoxLayout *ButtonRow(QDialog *dialog, std::initializer_list<std::pair<QString, std::function<void()>>> buttons);

protected:
    // Runs the editor (mode 1 new, 2 edit) over the row of that id.
    virtual void runEditor(int mode, int id) = 0;
    virtual QString deleteQuestion() = 0;
    virtual void deleteRow(int id) = 0;
    // The four commands every list has: 新增, 修改 (also a double-click), 删除 and 退出.
    void AddEditCommands(const QString &newCaption);
    CheckWorkListForm(const QString &title, std::span<const ListGrid::Column> columns, QWidget *parent);
    // Adds a command to the menu (menuCaption) and the tool bar (caption).
    void AddCommand(const QString &caption, const QString &menuCaption, std::function<void()> work);
    QMenu *Menu() const { return m_menu; }
    QMenuBar *MenuBar() const { return m_menuBar; }

private:
    std::unique_ptr<MemTable> m_list;
    MemTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_menu = nullptr;
    QToolBar *m_toolBar = nullptr;
};

// The frame the check-work editors share: a display number and a name over
// the editor's own rows, then 确定, 应用 and 取消. Mode 1 is a new record
// (应用 keeps the dialog open over a blank one), mode 2 an edit.
class CheckWorkEditor : public QDialog
{
    Q_OBJECT
public:
    void BtnOKClick();
    void BtnApplyClick();
    QSpinBox *ShowNoEdit() const { return m_showNo; }
    QLineEdit *NameEdit() const { return m_name; }

protected:
    // The title is `caption`, or `defaultTitle` when it is empty.
    CheckWorkEditor(int mode, const QString &caption, const QString &defaultTitle, QWidget *parent);
    // Lays the rows out (序号, then the name under `nameLabel`, then `rows`),
    // with the bold `heading` above them when given, and the buttons below.
    void LayOut(const QString &heading, const QString &nameLabel,
                std::initializer_list<std::pair<QString, QWidget *>> rows);
    // Checks and stores the record shown; false (after saying why) when refused.
    virtual bool save() = 0;
    // Shows a blank record for the next one.
    virtual void clear() = 0;

    int m_mode;
    QSpinBox *m_showNo = nullptr;
    QLineEdit *m_name = nullptr;
};

} // namespace quellix
