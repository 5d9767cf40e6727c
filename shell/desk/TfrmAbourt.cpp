/*
 * Shows the program version, the shop number and the machine's serial in a small modal dialog. The
 * constructor reads all three values once, and ShowAbout is the usual way in.
 */
#include "TfrmAbourt.h"

#include "core/common/ProgramVersion.h"
#include "core/sys/TDMSys.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmAbourt::TfrmAbourt(TDMSys &sys, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    auto *heading = new QLabel(QStringLiteral("系统信息"), this);
    QFont f = heading->font();
    f.setBold(true);
    // Relative to the default font, so the heading grows with it: 9 points become 12.
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    edtVersion = new QLineEdit(ProgramVersion::GetVersionText(), this);
    edtShopID = new QLineEdit(QString::number(sys.ShopID()), this);
    // The machine's serial, which the shop reads out to its chain's operator
    // so the server gives it to the chain.
    edtSerial = new QLineEdit(sys.GetClientSerialNumber(), this);
    // Setting the text leaves the cursor at its end; moving it to 0 shows a long serial from its
    // first character.
    edtSerial->setCursorPosition(0);
    // Read-only and not disabled, so the values can still be selected and copied.
    for (QLineEdit *e : {edtVersion, edtShopID, edtSerial})
        e->setReadOnly(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("版本号："), edtVersion);
    form->addRow(QStringLiteral("注册号："), edtShopID);
    form->addRow(QStringLiteral("机器序列号："), edtSerial);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(back, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

void TfrmAbourt::ShowAbout(TDMSys &sys, QWidget *parent)
{
    // exec() returns only when the dialog is closed, so the object can live on the stack.
    TfrmAbourt about(sys, parent);
    about.exec();
}

} // namespace quellix
