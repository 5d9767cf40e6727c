#pragma once

#include "stock/MaterialCompanyStore.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace quellix {

// The editor of one supplier ("供货商设置"): new or an existing one, with
// the checks of the store before it saves.
class TfrmMaterialCompanyEdit : public QDialog
{
    Q_OBJECT

public:
    TfrmMaterialCompanyEdit(MaterialCompanyStore &store, QWidget *parent = nullptr);
    // New mode without an id. False when the supplier could not be loaded.
    bool Prepare(int companyId);
    static void Execute(MaterialCompanyStore &store, int companyId, const QString &caption, QWidget *parent = nullptr);

    // "确定(&O)": save and close; "应用(&A)": save and, in new mode, start the next.
    bool SaveClick();
    void ApplyClick();
    int CompanyId() const { return m_company.id; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtLinkMan = nullptr;
    QLineEdit *edtLinkTel = nullptr;
    QLineEdit *edtPrincipal = nullptr;
    QLineEdit *edtPrincipalTel = nullptr;
    QLineEdit *edtBankNO = nullptr;
    QLineEdit *edtPostCode = nullptr;
    QLineEdit *edtFax = nullptr;
    QPlainTextEdit *edtRemark = nullptr;
    QCheckBox *chkDisabled = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startNew();
    bool save();

    MaterialCompanyStore &m_store;
    MaterialCompanyStore::Company m_company;
    bool m_newMode = true;
};

} // namespace quellix
