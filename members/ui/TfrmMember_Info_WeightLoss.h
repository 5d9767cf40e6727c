#pragma once

#include "MemberFormServices.h"

#include "core/data/MemTable.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quellix {

// "减肥美体顾客档案": a customer's body measurements, the weight-loss methods
// tried and three notes, one sheet per customer in the local database.
class TfrmMember_Info_WeightLoss : public QDialog
{
    Q_OBJECT
public:
    TfrmMember_Info_WeightLoss(MemberFormServices services, int memberId, const QString &memberName,
                               QWidget *parent = nullptr);

    // Nothing when the sheet is switched off.
    static void Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                        QWidget *parent = nullptr);

    void Prepare();
    void btnSaveClick();
    void btnDelClick();

    MemTable &Sheet() { return m_sheet; }
    QListWidget *Methods() const { return m_methods; }
    QLineEdit *Edit(const QString &field) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sheetToEdits();

    MemberFormServices m_s;
    int m_memberId;
    MemTable m_sheet;
    QListWidget *m_methods = nullptr;
    QLineEdit *m_name = nullptr;
    QList<QPair<QString, QLineEdit *>> m_edits;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace quellix
