/*
 * Builds a dialog that edits one message template kept in two forms: the stored one with format
 * codes such as %0:s, and the shown one with placeholders such as [1]. The constructor loads
 * through Store::Load and converts to the shown form, limitLength trims the text after a change,
 * and save converts it back before calling Store::Save. Both Store functions must be set, because
 * an empty std::function throws when called.
 */
#include "TfrmSaleSMSContentEdit.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

const char *const kPlaceholderCaptions[7] = {"[1]=单据结算日期", "[2]=消费金额    ", "[3]=消费后余额  ", "[4]=顾客姓名    ",
                                  "[5]=会员卡号    ", "[6]=店铺名称    ", "[7]=本次积分    "};

QString saleSMSPlaceholder(int n) { return QStringLiteral("[%1]").arg(n); }
// Placeholders count from 1 and format codes from 0, so n = 4 gives %3:s. The first % of the
// pattern stays literal because no digit follows it; arg replaces only %1.
QString saleSMSArgument(int n) { return QStringLiteral("%%1:s").arg(n - 1); }

} // namespace

QString TfrmSaleSMSContentEdit::DefaultContent()
{
    return QStringLiteral("%3:s你好,你的会员卡%4:s本次扣款%1:s,剩余%2:s,%0:s %5:s");
}

QString TfrmSaleSMSContentEdit::ToStoredForm(const QString &text)
{
    QString s = text;
    for (int n = 1; n <= 7; ++n)
        s.replace(saleSMSPlaceholder(n), saleSMSArgument(n), Qt::CaseInsensitive);
    return s;
}

QString TfrmSaleSMSContentEdit::ToEditForm(const QString &text)
{
    QString s = text;
    for (int n = 1; n <= 7; ++n)
        s.replace(saleSMSArgument(n), saleSMSPlaceholder(n), Qt::CaseInsensitive);
    return s;
}

TfrmSaleSMSContentEdit::TfrmSaleSMSContentEdit(Store store, QWidget *parent)
    : QDialog(parent), m_store(std::move(store))
{
    setWindowTitle(QStringLiteral("收银短信内容编辑"));
    auto *layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setMinimumSize(360, 110);
    layout->addWidget(m_memo);

    auto *group = new QGroupBox(QStringLiteral("收银参数"), this);
    auto *grid = new QGridLayout(group);
    for (int n = 1; n <= 7; ++n) {
        auto *button = new QPushButton(QString::fromUtf8(kPlaceholderCaptions[n - 1]), group);
        button->setAutoDefault(false);
        m_placeholders[n - 1] = button;
        grid->addWidget(button, (n - 1) / 2, (n - 1) % 2);
        connect(button, &QPushButton::clicked, this, [this, n] { insertPlaceholder(n); });
    }
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    m_default = new QPushButton(QStringLiteral("默认内容"), this);
    m_default->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_default);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // Connected before the first setPlainText below, so a loaded template longer than MaxLength is
    // trimmed just as typed text is.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &TfrmSaleSMSContentEdit::limitLength);
    connect(m_default, &QPushButton::clicked, this,
            [this] { m_memo->setPlainText(ToEditForm(DefaultContent())); });
    connect(m_ok, &QPushButton::clicked, this, &TfrmSaleSMSContentEdit::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_memo->setPlainText(ToEditForm(m_store.Load()));
    setTabOrder(m_memo, m_placeholders[0]);
}

void TfrmSaleSMSContentEdit::insertPlaceholder(int n)
{
    m_memo->textCursor().insertText(saleSMSPlaceholder(n));
    m_memo->setFocus();
}

void TfrmSaleSMSContentEdit::limitLength()
{
    const QString text = m_memo->toPlainText();
    // The limit counts the shown form. [1] takes three characters and %0:s four, so 100 shown
    // characters with six placeholders are stored as 106.
    if (text.size() <= MaxLength)
        return;
    // Typing or pasting past the limit keeps only what fits, cursor kept.
    const QSignalBlocker block(m_memo);
    // With the memo's signals blocked, setPlainText does not re-enter limitLength. It also resets
    // the cursor, so the position is read first and capped to the shortened text.
    QTextCursor cursor = m_memo->textCursor();
    const int position = std::min<int>(cursor.position(), MaxLength);
    m_memo->setPlainText(text.left(MaxLength));
    cursor = m_memo->textCursor();
    cursor.setPosition(position);
    m_memo->setTextCursor(cursor);
}

void TfrmSaleSMSContentEdit::save()
{
    try {
        // accept runs only once Save has returned; after an Exception the dialog stays open with
        // the text as typed.
        m_store.Save(ToStoredForm(m_memo->toPlainText()));
        accept();
    } catch (const Exception &e) {
        MessageService::information(e.message(), QStringLiteral("提示"), this);
    }
}

void TfrmSaleSMSContentEdit::ShowSaleSMSContentEdit(const Store &store, QWidget *parent)
{
    TfrmSaleSMSContentEdit dialog(store, parent);
    dialog.exec();
}

} // namespace quellix
