/*
 * Shows members' credit and repayment rows for one business day or all days, filtered by kind of
 * operation. The filter controls and the grid are kept in step: a change of day or kind empties
 * the result and enables the fetch button, and a completed fetch disables it again. FetchClick
 * reads the controls, asks the MemberCreditOperateTotal object for the rows and fills the grid.
 */
#include "Tfm_MemberCreditOperateTotal.h"

#include "core/gui/MessageService.h"
#include "core/widgets/SheetGrid.h"
#include "reports/business/MemberCreditOperateTotal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Cuts the text to its first 19 characters, so fractions of a second and a zone suffix fall away,
// then reads it with a blank in place of the T. "2024-03-05T14:07:09.123" becomes "24-03-05
// 14:07". Text that does not parse is shown unchanged.
QString opTime(const QVariant &v)
{
    QDateTime t = QDateTime::fromString(v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("yy-MM-dd HH:mm")) : v.toString();
}

} // namespace

Tfm_MemberCreditOperateTotal::Tfm_MemberCreditOperateTotal(MemberCreditOperateTotal &total, QWidget *parent)
    : QDialog(parent), m_total(total)
{
    setObjectName(QStringLiteral("fmMemberCreditOperateTotal"));
    setWindowTitle(QStringLiteral("会员挂帐操作汇总"));
    ComboBox_Date = new QComboBox(this);
    ComboBox_Date->setObjectName(QStringLiteral("ComboBox_Date"));
    ComboBox_Date->addItem(QStringLiteral("全部"));
    ComboBox_Date->addItems(m_total.BusinessDays());
    ComboBox_Date->setMinimumWidth(120);
    RadioButton_Type0 = new QRadioButton(QStringLiteral("全部"), this);
    RadioButton_Type1 = new QRadioButton(QStringLiteral("挂帐"), this);
    RadioButton_Type2 = new QRadioButton(QStringLiteral("还款"), this);
    RadioButton_Type0->setChecked(true);
    btnFetch = new QPushButton(QStringLiteral("提取数据"), this);
    btnFetch->setObjectName(QStringLiteral("btnFetch"));
    btnFetch->setAutoDefault(false);
    Grid = new SheetGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetColumns({{QStringLiteral("vhrCode"), QStringLiteral("会员|编号"), {}, {}},
                      {QStringLiteral("vhrName"), QStringLiteral("会员|姓名"), {}, {}},
                      {QStringLiteral("dtmOPDateTime"), QStringLiteral("账户操作|时间"), opTime, {}},
                      {QStringLiteral("vhrOPKey"), QStringLiteral("账户操作|单号"), {}, {}},
                      {QStringLiteral("decMoney_1"), QStringLiteral("账户操作|借款"), SheetGrid::Money, SheetGrid::MoneySum},
                      {QStringLiteral("decMoney_2"), QStringLiteral("账户操作|还款"), SheetGrid::Money, SheetGrid::MoneySum}},
                     QStringLiteral("合计"), 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("营业日期"), this));
    top->addWidget(ComboBox_Date);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("操作性质"), this));
    top->addWidget(RadioButton_Type0);
    top->addWidget(RadioButton_Type1);
    top->addWidget(RadioButton_Type2);
    top->addStretch(1);
    top->addWidget(btnFetch);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    resize(760, 520);

    // An exception must not leave a slot and enter Qt's event loop, so the click turns it into a
    // message. A direct caller of FetchClick gets the exception itself.
    connect(btnFetch, &QPushButton::clicked, this, [this] {
        try {
            FetchClick();
        } catch (const std::exception &e) {
            MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        }
    });
    connect(ComboBox_Date, &QComboBox::currentIndexChanged, this, [this] { closeResult(); });
    for (QRadioButton *rb : {RadioButton_Type0, RadioButton_Type1, RadioButton_Type2})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                closeResult();
        });
    closeResult();
}

void Tfm_MemberCreditOperateTotal::Execute(MemberCreditOperateTotal &total, QWidget *parent)
{
    Tfm_MemberCreditOperateTotal form(total, parent);
    form.exec();
}

void Tfm_MemberCreditOperateTotal::closeResult()
{
    m_rows = SheetRows();
    Grid->Clear();
    btnFetch->setEnabled(true);
}

void Tfm_MemberCreditOperateTotal::FetchClick()
{
    // Cleared before the request, so a fetch that throws leaves an empty grid and an enabled
    // button for another try, not the rows of the previous filter.
    closeResult();
    // Item 0, "全部", is passed on as a null date. The other items must read yyyy-MM-dd, since any
    // other text would also end as an invalid date.
    const QDate day = ComboBox_Date->currentIndex() <= 0
                          ? QDate()
                          : QDate::fromString(ComboBox_Date->currentText(), QStringLiteral("yyyy-MM-dd"));
    const int kind = RadioButton_Type1->isChecked() ? 1 : RadioButton_Type2->isChecked() ? 2 : 0;
    m_rows = m_total.Fetch(day, kind);
    Grid->Fill(m_rows, true);
    if (Grid->DataRowCount() > 0)
        Grid->setCurrentCell(0, 0);
    btnFetch->setEnabled(false);
}

} // namespace quellix
