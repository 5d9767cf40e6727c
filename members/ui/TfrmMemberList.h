#pragma once

#include "MemberFormServices.h"
#include "MemberGrid.h"
#include "core/data/MemTable.h"
#include "core/widgets/TfListFormBase.h"

class QAbstractButton;
class QMenuBar;
class QTableWidget;
class QWidget;

namespace quellix {

class MemberLogPager;
class TFram_FindByLookUp;

// "顾客信息管理": pages through the members the member service holds, 15 to a
// page, as the look-up bar filters them; creates, edits and deletes them and
// opens their reminders, logs, weight-loss sheet and credit. The same list
// picks a customer for the other screens (select mode).
class TfrmMemberList : public TfListFormBase
{
    Q_OBJECT
public:
    static constexpr int PageSize = 15;
    enum Mode { Manage = 0, Select = 1 };

    TfrmMemberList(MemberFormServices services, int mode, QWidget *parent = nullptr);

    static void Execute(const MemberFormServices &services, QWidget *parent = nullptr);
    // After OK the current customer as MemberID, MemberCode and MemberName;
    // empty after a cancel or without a current customer.
    static QString SelectMember(const MemberFormServices &services, bool hideMenus, QWidget *parent = nullptr);
    // The menus stay for users with a right on the list; 0 when nothing chosen.
    static int SelectMemberID(const MemberFormServices &services, QWidget *parent = nullptr);
    // The credit repayment of one customer, shared with the credit list.
    static void OpenCreditRepayment(const MemberFormServices &services, int memberId, const QString &memberName,
                                    QWidget *parent);

    // What happens when the list shows: the last look-up field, and in
    // manage mode the first page.
    void Prepare();
    void HideMenus();
    void Find();
    void LoadPage(int page);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRemindClick();
    void btnLogClick();
    void btnImageClick();
    void btnWeightLossClick();
    void btnCreditClick();
    void btnExtraClick();
    QString Result() const;
    void Refresh();

    // The member editor (id 0: a new customer); the saved id, 0 on cancel.
    // Tests answer for it.
    std::function<int(int memberId, bool readOnly, MemTable *out)> ShowEditor;

    MemberLogPager *Pager() const { return m_pager; }
    QTableWidget *Grid() const { return m_grid; }
    TFram_FindByLookUp *LookUp() const { return m_lookUp; }
    QWidget *ToolBar() const;
    QMenuBar *MainMenu() const { return listMenuBar(); }
    // A tool-bar button by its object name.
    QAbstractButton *Button(const QString &objectName) const;
    MemTable &EditTable() { return m_edit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A command's failure reaches the user in the list's own way.
    void runGuarded(const std::function<void()> &work) override;

private:
    int currentID() const;
    QString currentText(const QString &field) const;
    void needRight(int functionId) const;
    void copyEdited(bool append);
    void gridActivated();

    MemberFormServices m_s;
    int m_mode;
    MemTable m_edit;
    QList<MemberGrid::Column> m_columns;
    TFram_FindByLookUp *m_lookUp = nullptr;
    MemberLogPager *m_pager = nullptr;
    QTableWidget *m_grid = nullptr;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};

} // namespace quellix
