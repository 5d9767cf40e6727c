/*
 * Modal dialog that asks for confirmation and then posts the current wage period. The first show
 * prepares the periods, puts the current year and month into the sentence on screen and enables
 * the posting button only when there is a period. A click prepares the periods again, asks for
 * confirmation and leaves the posting to the periods object. The dialog keeps no period of its
 * own: the fields are filled afresh from the periods object before the question and after a
 * posting.
 */
#include "TfrmEmployeeWageAccount.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"
#include "staff/wages/WagePeriods.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kNoPostingPeriod = QStringLiteral("没有创建结转期间，不能进行下一步！");

} // namespace

TfrmEmployeeWageAccount::TfrmEmployeeWageAccount(WagePeriods &periods,
                                                 std::function<bool(int &, int &)> askStartMonth, QWidget *parent)
    : QDialog(parent), m_periods(periods), m_askStartMonth(std::move(askStartMonth))
{
    setWindowTitle(QStringLiteral("工资结转"));
    auto *caption = new QLabel(QStringLiteral("工资结转向导"), this);
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    caption->setFont(big);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    edtYear = new QLineEdit(this);
    edtMonth = new QLineEdit(this);
    // Filled by code only: read-only and without focus, so the user can neither type into them nor
    // tab to them.
    for (QLineEdit *e : {edtYear, edtMonth}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignCenter);
    }
    // Five zeros plus 12 pixels leave room for a four-digit year in the font in use; three zeros
    // do the same for a two-digit month.
    edtYear->setFixedWidth(edtYear->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    edtMonth->setFixedWidth(edtMonth->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    // The period sits inside the sentence that says what posting does.
    auto *sentence = new QHBoxLayout;
    sentence->setSpacing(2);
    sentence->addWidget(new QLabel(QStringLiteral("工资结转后， "), this));
    sentence->addWidget(edtYear);
    sentence->addWidget(new QLabel(QStringLiteral(" 年 "), this));
    sentence->addWidget(edtMonth);
    sentence->addWidget(new QLabel(QStringLiteral("月的所有数据都不能再修改 "), this));
    sentence->addStretch();
    auto *rest = new QLabel(QStringLiteral("或重算，并且会计期间会转到下月。"), this);
    auto *note = new QLabel(
        QStringLiteral("　　注意：请检查当前期间的所有数据，单击【取消】返回。如果确认数据无误，请直接单击【结转】。"), this);
    note->setWordWrap(true);

    btnAccount = new QPushButton(QStringLiteral("结转"), this);
    btnAccount->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAccount);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(line);
    layout->addSpacing(8);
    layout->addLayout(sentence);
    layout->addWidget(rest);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(480, 240);

    connect(btnAccount, &QPushButton::clicked, this,
            [this] { HandlerGuard::Run(nullptr, [this] { btnAccountClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEmployeeWageAccount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time a hidden dialog reappears; the flag limits the preparation
    // to the first one.
    if (m_shown)
        return;
    m_shown = true;
    HandlerGuard::Run(nullptr, [this] { FormShow(); });
}

void TfrmEmployeeWageAccount::FormShow()
{
    // Set here as well, so that a direct call before the dialog is shown also counts and the show
    // event does not prepare again.
    m_shown = true;
    m_periods.PrepareCurrent(m_askStartMonth);
    const bool found = showCurrent();
    btnAccount->setEnabled(found);
    if (!found)
        MessageService::warning(kNoPostingPeriod, QString(), this);
}

// Year 2024 with period 3 shows as "2024" and "3"; without a current period both fields are
// emptied and the result is false.
bool TfrmEmployeeWageAccount::showCurrent()
{
    const auto current = m_periods.Current();
    edtYear->setText(current ? QString::number(current->year) : QString());
    edtMonth->setText(current ? QString::number(current->period) : QString());
    return current.has_value();
}

void TfrmEmployeeWageAccount::btnAccountClick()
{
    // Without a current period the table is prepared, and the posting goes
    // on with the period that became current.
    const auto current = m_periods.PrepareCurrent(m_askStartMonth);
    // Brings the fields in line with the period that the question below names, as the preparation
    // may have changed it.
    showCurrent();
    if (!current) {
        MessageService::warning(kNoPostingPeriod, QString(), this);
        return;
    }
    const QString caption = QStringLiteral("工资结转：当前期间【%1年%2月】").arg(current->year).arg(current->period);
    // Any answer but Ok leaves the dialog open with nothing posted.
    if (MessageService::question(QStringLiteral("工资结转后，将不能修改当前期间的数据和工资！确定要进行工资结转吗？"),
                                 caption, MessageService::Buttons::OkCancel, this) != MessageService::Answer::Ok)
        return;
    switch (m_periods.PostCurrent()) {
    // Returning here skips accept(), so the dialog stays open after the warning.
    case WagePeriods::PostResult::NoWageRows:
    case WagePeriods::PostResult::NoCurrent:
        MessageService::warning(QStringLiteral("没有计算或没有找到当前期间的工资数据，不能结转！"), QString(), this);
        return;
    case WagePeriods::PostResult::Posted:
        // Read again before the message, because posting can change which period is current.
        showCurrent();
        MessageService::information(QStringLiteral("工资结转成功！"), QString(), this);
        break;
    case WagePeriods::PostResult::PostedAndCreated:
        showCurrent();
        MessageService::information(QStringLiteral("工资结转成功！,并自动创建了新的结转期间！"), QString(), this);
        break;
    }
    // Reached only after a posting, so an accepted result tells the caller that a period was
    // posted.
    accept();
}

} // namespace quellix
