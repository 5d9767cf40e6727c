/*
 * Offers four ways of leaving the program and turns the checked radio button into a number from 1
 * to 4, which the caller reads through Choice once exec has returned Accepted.
 */
#include "TfrmClose.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {

TfrmClose::TfrmClose(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关闭系统"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *group = new QGroupBox(QStringLiteral("方式"), this);
    // The common parent makes the four radio buttons exclusive: checking one clears the others.
    rb1 = new QRadioButton(QStringLiteral("直接关闭管理系统"), group);
    rb2 = new QRadioButton(QStringLiteral("上传数据、关闭管理系统"), group);
    rb3 = new QRadioButton(QStringLiteral("备份数据、关闭管理系统"), group);
    rb4 = new QRadioButton(QStringLiteral("上传数据、备份数据、关闭管理系统"), group);
    rb4->setChecked(true);
    auto *g = new QVBoxLayout(group);
    for (QRadioButton *rb : {rb1, rb2, rb3, rb4})
        g->addWidget(rb);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(btnOK, &QPushButton::clicked, this, &TfrmClose::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmClose::showEvent(QShowEvent *event)
{
    // Cleared at each show, so a dialog shown again does not keep the number of its previous use.
    m_choice = 0;
    QDialog::showEvent(event);
}

void TfrmClose::btnOKClick()
{
    // Stored before accept ends exec. MainFormCloseQuery uploads on 2 and 4 and backs up on 3 and
    // 4.
    m_choice = rb1->isChecked() ? 1 : rb2->isChecked() ? 2 : rb3->isChecked() ? 3 : rb4->isChecked() ? 4 : 0;
    accept();
}

} // namespace quellix
