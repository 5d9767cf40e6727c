/*
 * Declares the dialog that edits a parent bill's merge set, either through the static Execute,
 * which runs it modally, or by building it and calling its public actions directly. The grids hold
 * the edited state, and the id lists beside them record where it started and which bills were
 * created on the way.
 */
#pragma once

#include "sale/SaleUnionBills.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// Chooses the bills merged into the bill on screen ("合入本单的帐单"): moves
// open bills between the candidates and the merged list, makes empty bills
// on the spot, and saves the merge set.
class Tfm_UnionBillOperate : public QDialog
{
    Q_OBJECT

public:
    Tfm_UnionBillOperate(SaleUnionBills &bills, int parentId, SaleUnionBills::CodeProvider codes, const QString &fillMan,
                         int fillManId, bool readOnly, QWidget *parent = nullptr);

    // True when the merge set was saved with a change.
    static bool Execute(SaleUnionBills &bills, int parentId, SaleUnionBills::CodeProvider codes, const QString &fillMan,
                        int fillManId, bool readOnly, QWidget *parent = nullptr);
    // Stays false until SaveClick succeeds, and takes the value SaveUnionSet returned.
    bool Saved() const { return m_saved; }

    void AddSelected();
    void RemoveSelected();
    void AddEmptyBill();
    void SaveClick();

    QTableWidget *MergedGrid() const { return m_merged; }
    QTableWidget *CandidateGrid() const { return m_candidates; }
    QCheckBox *LastDayOnly() const { return m_lastDay; }
    QComboBox *GuestKind() const { return m_guestKind; }
    QLineEdit *BillCodeEdit() const { return m_billCode; }
    QLineEdit *AddCodeEdit() const { return m_addCode; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }
    QPushButton *EmptyButton() const { return m_empty; }
    QPushButton *SaveButton() const { return m_save; }
    QLabel *MergedCount() const { return m_mergedCount; }
    QLabel *CandidateCount() const { return m_candidateCount; }

protected:
    // Overridden to offer deletion of the empty bills made here when the dialog is not accepted.
    void done(int result) override;

private:
    void loadCandidates();
    void proposeCodes();
    void fill(QTableWidget *grid, const QList<SaleUnionBills::Bill> &rows);
    static void appendRow(QTableWidget *grid, const SaleUnionBills::Bill &bill);
    void moveRow(QTableWidget *from, QTableWidget *to, int row);
    // The bill ids in row order, read from the items of column 0.
    QList<int> idsOf(QTableWidget *grid) const;
    void refreshState();

    // Held by reference, so the store must outlive the dialog.
    SaleUnionBills &m_bills;
    int m_parentId;
    // May be unset; then no numbers are proposed.
    SaleUnionBills::CodeProvider m_codes;
    QString m_fillMan;
    int m_fillManId;
    bool m_readOnly;
    bool m_saved = false;
    // Ids merged when the dialog opened; not changed afterwards.
    QList<int> m_before;
    // Ids of empty bills created in this session and not yet covered by a save; cleared after a
    // save and when the dialog ends.
    QList<int> m_created;
    QTableWidget *m_merged = nullptr;
    QTableWidget *m_candidates = nullptr;
    QCheckBox *m_lastDay = nullptr;
    QComboBox *m_guestKind = nullptr;
    QLineEdit *m_billCode = nullptr;
    QLineEdit *m_addCode = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_empty = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_mergedCount = nullptr;
    QLabel *m_candidateCount = nullptr;
};

} // namespace quellix
