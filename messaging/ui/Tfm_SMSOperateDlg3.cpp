/*
 * Writes a message, gathers its destination numbers and sends it, with the history of earlier
 * messages beside it. The window has two states, kept in m_drafting: outside a draft the content
 * and numbers mirror the current history row, and inside one they belong to the user. Draft and
 * Resend enter the draft; CancelDraft and a completed send leave it. Button commands pass through
 * run, which shows exceptions and refreshes the controls. Prepare must fill the number sources and
 * the history before the window is shown, as ShowSMSDialog does.
 */
#include "Tfm_SMSOperateDlg3.h"

#include "Tfm_SMSAccountDayChangeDetails.h"

#include "core/tools/MobileNumberText.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "messaging/SMSContentDrafts.h"
#include "messaging/SMSSendHistory.h"
#include "messaging/Tdm_CSSMS.h"
#include "Tfm_SMSContentDraft.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

bool yes(const QString &text)
{
    return MessageService::question(text, MessageService::hintCaption()) == MessageService::Answer::Yes;
}

// A locked field takes the window's background colour as its base, so it looks inactive though its
// text stays readable.
void setColour(QWidget *w, bool window)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, window ? QApplication::palette().color(QPalette::Base)
                                      : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

} // namespace

QString Tfm_SMSOperateDlg3::MassSendWarning()
{
    return QStringList{QStringLiteral("短信群发之前已发送过测试短信并且已经收到了是吗 ?"), QString(),
                       QStringLiteral("因为收到不期望的短信很多人会进行投诉，所以国家的有关方面会对短信内容进"),
                       QStringLiteral("行过滤，过滤一般是依据短信内容中是否存在某些关键词（如“咨询”“赠送”"),
                       QStringLiteral("等等）。短信一旦被过滤，即便发送成功对方也无法收到费用照样扣除，因此在"),
                       QStringLiteral("群发之前务必进行试发测试，也就是给自己或临近的人发一条，看能不能收到，"),
                       QStringLiteral("如果收到了再群发相同的内容，如果没收到可以调整一下短信内容更换比较敏感"),
                       QStringLiteral("的词汇或用符号将敏感词隔断。如果有条件可以分别找一个移动号码和一个联通"),
                       QStringLiteral("号码进行试发测试，因为有时一个地方移动和联通过滤的关键词集都不完全一样"),
                       QStringLiteral("，请谨慎行事，如果一次发送给很多号码尤其要谨慎。")}
        .join(QLatin1Char('\n'));
}

// Builds the controls and connects them, but loads no data; Prepare does that for each showing.
Tfm_SMSOperateDlg3::Tfm_SMSOperateDlg3(Services services, IShop &shop, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_shop(shop), m_accountStatus(new QLabel(this)), m_surplus(new QLabel(this)),
      m_contentLength(new QLabel(this)), m_content(new QPlainTextEdit(this)), m_dest(new QListWidget(this)),
      m_addEdit(new QLineEdit(this)), m_addKind(new QComboBox(this)), m_historyGrid(new QTableWidget(0, 3, this)),
      m_log(new QPlainTextEdit(this)), m_refreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("fm_SMSOperateDlg3"));
    setWindowTitle(QStringLiteral("短信发送"));
    m_accountStatus->setObjectName(QStringLiteral("Label_AccountStatus"));
    m_surplus->setObjectName(QStringLiteral("Label_Surplus"));
    m_contentLength->setObjectName(QStringLiteral("Label_ContentLength"));
    m_content->setObjectName(QStringLiteral("Memo_Send_Content"));
    m_dest->setObjectName(QStringLiteral("ListBox_DestSet"));
    m_addEdit->setObjectName(QStringLiteral("Edit_Send_AddMobile"));
    m_addKind->setObjectName(QStringLiteral("ComboBox_AddKind"));
    m_log->setObjectName(QStringLiteral("Memo_OperateInfo"));
    m_log->setReadOnly(true);

    // Buttons made here are recorded for Button, which finds them by caption. A caption must
    // therefore match its uses in updateControls and ShowAccountStatus exactly.
    auto button = [this](const QString &caption, const std::function<void()> &command) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, command] { run(command); });
        m_buttons.append(b);
        return b;
    };

    // The account line.
    auto *account = new QHBoxLayout;
    account->addWidget(new QLabel(QStringLiteral("账户状态："), this));
    account->addWidget(m_accountStatus);
    account->addSpacing(20);
    account->addWidget(new QLabel(QStringLiteral("剩余短信："), this));
    account->addWidget(m_surplus);
    account->addSpacing(20);
    account->addWidget(button(QStringLiteral("查看日短信账户变化明细"), [this] { ShowDayChangeDetails(); }));
    account->addStretch();

    // The content and its commands.
    auto *contentBox = new QVBoxLayout;
    contentBox->addWidget(m_contentLength);
    m_content->setMinimumHeight(90);
    contentBox->addWidget(m_content);
    auto *draftLine = new QHBoxLayout;
    draftLine->addWidget(button(QStringLiteral("起草短信"), [this] { Draft(); }));
    draftLine->addWidget(button(QStringLiteral("取消起草"), [this] { CancelDraft(); }));
    draftLine->addWidget(button(QStringLiteral("短信草稿"), [this] { PickDraft(); }));
    draftLine->addWidget(button(QStringLiteral("发送短信"), [this] { Send(); }));
    draftLine->addStretch();
    contentBox->addLayout(draftLine);

    // The destination numbers.
    auto *destBox = new QGroupBox(QStringLiteral("发送目的号码集合"), this);
    auto *destLayout = new QHBoxLayout(destBox);
    destLayout->addWidget(m_dest, 1);
    auto *destCommands = new QVBoxLayout;
    destCommands->addWidget(m_addEdit);
    destCommands->addWidget(button(QStringLiteral("添加指定号码"), [this] { AddTypedNumber(); }));
    destCommands->addWidget(button(QStringLiteral("导入号码"), [this] { ImportNumbers(); }));
    destCommands->addSpacing(10);
    destCommands->addWidget(m_addKind);
    destCommands->addWidget(button(QStringLiteral("添加号码"), [this] { AddNumbers(); }));
    destCommands->addSpacing(10);
    destCommands->addWidget(button(QStringLiteral("清除当前号码"), [this] { RemoveCurrentNumber(); }));
    destCommands->addWidget(button(QStringLiteral("清除全部号码"), [this] { RemoveAllNumbers(); }));
    destCommands->addStretch();
    destLayout->addLayout(destCommands);
    m_addKind->setMinimumWidth(170);
    // Enter in the number field goes through run as well, so an empty entry gives the same message
    // as the button.
    connect(m_addEdit, &QLineEdit::returnPressed, this, [this] { run([this] { AddTypedNumber(); }); });
    // Whether the current number can be removed depends on the selected row, so each change of row
    // updates the buttons.
    connect(m_dest, &QListWidget::currentRowChanged, this, [this] { updateControls(); });

    // The history and the operation log.
    auto *historyBox = new QGroupBox(QStringLiteral(" 短信发送历史"), this);
    auto *historyLayout = new QVBoxLayout(historyBox);
    m_historyGrid->setObjectName(QStringLiteral("grdHistory"));
    m_historyGrid->setHorizontalHeaderLabels({QStringLiteral("发送时间"), QStringLiteral("接收者数"), QStringLiteral("内容")});
    m_historyGrid->setColumnWidth(0, 140);
    m_historyGrid->setColumnWidth(1, 64);
    m_historyGrid->horizontalHeader()->setStretchLastSection(true);
    m_historyGrid->verticalHeader()->hide();
    m_historyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_historyGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    historyLayout->addWidget(m_historyGrid);
    auto *historyButtons = new QHBoxLayout;
    historyButtons->addWidget(button(QStringLiteral("短信重发"), [this] { Resend(); }));
    historyButtons->addWidget(button(QStringLiteral("清除历史"), [this] { ClearHistory(); }));
    historyButtons->addStretch();
    historyLayout->addLayout(historyButtons);
    connect(m_historyGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Rows set by reopenHistory are ignored, because it moves the table itself. During a draft
        // a row change must not overwrite the user's content and numbers.
        if (m_loadingHistory || m_drafting || row < 0 || row >= m_history.rowCount())
            return;
        m_history.moveTo(row);
        showHistoryRow();
    });
    auto *logBox = new QGroupBox(QStringLiteral("操作信息"), this);
    (new QVBoxLayout(logBox))->addWidget(m_log);

    // Keeps the character count in the status bar current while the user types.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] { updateControls(); });

    auto *left = new QVBoxLayout;
    left->addLayout(contentBox);
    left->addWidget(destBox, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(historyBox, 3);
    right->addWidget(logBox, 2);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        status->addWidget(m_panels[i], 1);
    }
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    status->addPermanentWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(account);
    layout->addLayout(body, 1);
    layout->addWidget(status);
    resize(1000, 700);

    // Fires once, 100 ms after ShowSMSDialog starts it. The account query thus runs from the
    // dialog's event loop and does not hold up its opening.
    m_refreshTimer->setInterval(100);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { RefreshAccount(); });
}

// Returns null when no button has the caption. Callers use the result directly, so only captions
// created in the constructor may be passed.
QPushButton *Tfm_SMSOperateDlg3::Button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Common frame of the commands. They report a refusal by raising an Exception, which ends here as
// a message, and the controls are updated whether or not the command succeeded.
void Tfm_SMSOperateDlg3::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
    updateControls();
}

// m_showing tells ShowAccountStatus whether it may log notices and raise warnings.
void Tfm_SMSOperateDlg3::showEvent(QShowEvent *event)
{
    m_showing = true;
    QDialog::showEvent(event);
}

void Tfm_SMSOperateDlg3::hideEvent(QHideEvent *event)
{
    m_showing = false;
    QDialog::hideEvent(event);
}

// Opens the window afresh. The draft state is cleared before Prepare, since reopenHistory would
// otherwise leave the fields of an abandoned draft in place. The timer is started before exec
// because exec returns only when the window closes.
void Tfm_SMSOperateDlg3::ShowSMSDialog()
{
    m_drafting = false;
    m_shop.ResetLocalCopy();
    Prepare();
    m_refreshTimer->start();
    exec();
}

// Loads what the window needs before it appears: the number sources, the history and the account
// state as known so far.
void Tfm_SMSOperateDlg3::Prepare()
{
    m_addKind->clear();
    // The sources are asked for by index until one reports kind 0. With kinds 3, 5 and then 0, the
    // combo box gets two entries.
    for (int index = 0;; ++index) {
        int kind = 0;
        QString text;
        m_shop.MobileSourceText(index, kind, text);
        if (kind == 0)
            break;
        // The kind travels as the entry's data; AddNumbers reads it back from there.
        m_addKind->addItem(text, kind);
    }
    m_addKind->setCurrentIndex(m_addKind->count() > 0 ? 0 : -1);
    reopenHistory();
    ShowAccountStatus();
    updateControls();
}

// Called by the timer and not through run, so it catches the exception itself. A failed refresh is
// only logged and doesn't interrupt the user with a message.
void Tfm_SMSOperateDlg3::RefreshAccount()
{
    try {
        m_s.sms->RefreshAccountStatus();
    } catch (const Exception &e) {
        logError(e.message());
    }
}

// Adds a line to the operation log, stamped with the shop's time.
void Tfm_SMSOperateDlg3::log(const QString &text)
{
    const QDateTime now = m_shop.Now();
    m_log->appendPlainText(now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text);
}

void Tfm_SMSOperateDlg3::ShowLoginMessage(const QString &text) { log(text); }

// Shows the account state held by the SMS module, without querying the service. Notices and
// warnings from the service follow, but only while the window is visible.
void Tfm_SMSOperateDlg3::ShowAccountStatus()
{
    Tdm_CSSMS &sms = *m_s.sms;
    QPushButton *details = Button(QStringLiteral("查看日短信账户变化明细"));
    auto show = [this](const QString &text, const char *colour) {
        m_accountStatus->setText(text);
        m_accountStatus->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    };
    // The login is tested first, so an account state is shown only for a logged-in client.
    if (!sms.GetLogined()) {
        show(QStringLiteral("客户未登录"), "red");
        details->setEnabled(false);
    } else {
        switch (sms.GetAccountStatus()) {
        case 0:
            show(QStringLiteral("未开通短信账户"), "red");
            details->setEnabled(false);
            break;
        case 1:
            show(QStringLiteral("短信账户正常"), "green");
            details->setEnabled(true);
            break;
        // An unusable account still has a history of changes, so the details stay available,
        // unlike for an account not yet opened.
        case 2:
            show(QStringLiteral("账户不可用"), "red");
            details->setEnabled(true);
            break;
        default:
            details->setEnabled(false);
        }
    }
    m_surplus->setText(QString::number(sms.GetSurplus()) + QStringLiteral(" 条"));
    m_contentLength->setText(QStringLiteral(" 短信内容(内容在 %1 字以内)").arg(sms.GetContentMaxWords()));
    // Leaving here while hidden also leaves the last notice and warning unrecorded, so they are
    // still reported by a later call once the window is visible.
    if (!m_showing)
        return;
    const QString notice = sms.SvrNotify();
    // The same text is reported once. If notice A is followed by B and then A again, A is logged a
    // second time, because only the last one is remembered.
    if (!notice.isEmpty() && notice != m_lastNotice) {
        m_lastNotice = notice;
        log(QStringLiteral("<服务端通知>") + notice);
    }
    const QString warning = sms.SvrWarning();
    if (!warning.isEmpty() && warning != m_lastWarning) {
        // Recorded before the message box opens, so a further call during the box doesn't show the
        // same warning again.
        m_lastWarning = warning;
        MessageService::warning(QStringLiteral("[警告] ") + warning, MessageService::hintCaption(), this);
    }
}

// Reads the history again and selects the row with the given id. Id 0, or one that is not found,
// selects the first row.
void Tfm_SMSOperateDlg3::reopenHistory(int selectId)
{
    m_loadingHistory = true;
    m_s.history->Open(m_history);
    m_historyGrid->setRowCount(m_history.rowCount());
    int select = 0;
    for (int row = 0; row < m_history.rowCount(); ++row) {
        // The grid's order differs from the table's: columns 1, 4 and 2 of the table give time,
        // number of receivers and content.
        m_historyGrid->setItem(row, 0, new QTableWidgetItem(m_history.valueAt(row, 1).toString()));
        m_historyGrid->setItem(row, 1, new QTableWidgetItem(m_history.valueAt(row, 4).toString()));
        m_historyGrid->setItem(row, 2, new QTableWidgetItem(m_history.valueAt(row, 2).toString()));
        if (selectId && m_history.valueAt(row, 0).toInt() == selectId)
            select = row;
    }
    // The table's record and the grid's row are set together. The grid's handler can't do it, as
    // m_loadingHistory is still set.
    if (!m_history.isEmpty()) {
        m_history.moveTo(select);
        m_historyGrid->setCurrentCell(select, 0);
    }
    m_loadingHistory = false;
    // A running draft keeps its content and numbers; only the history list changes.
    if (!m_drafting)
        showHistoryRow();
}

// Replaces the content and the numbers with those of the current history record, or empties both
// if there is none. Anything typed is lost, so callers make sure that no draft is open.
void Tfm_SMSOperateDlg3::showHistoryRow()
{
    if (m_history.isEmpty()) {
        m_content->clear();
        m_dest->clear();
    } else {
        m_content->setPlainText(m_history.asString(QStringLiteral("sContent")));
        // The numbers of one message are stored as a single comma text and become one list entry
        // each.
        SetDestNumbers(SMSSendHistory::FromCommaText(m_history.asString(QStringLiteral("DestSet"))));
    }
    updateControls();
}

QStringList Tfm_SMSOperateDlg3::DestNumbers() const
{
    QStringList list;
    for (int i = 0; i < m_dest->count(); ++i)
        list.append(m_dest->item(i)->text());
    return list;
}

// Replaces the whole list. Clearing and filling may not change the current row, so the controls
// are updated explicitly.
void Tfm_SMSOperateDlg3::SetDestNumbers(const QStringList &numbers)
{
    m_dest->clear();
    m_dest->addItems(numbers);
    updateControls();
}

// Derives every enabled state and the status texts from the draft flag, the history and the number
// list. It may be called at any time after construction and changes no data, so a command needs
// only to set its state and call it.
void Tfm_SMSOperateDlg3::updateControls()
{
    const bool d = m_drafting;
    // Resending and clearing need at least one record and are closed during a draft, which they
    // would replace.
    const bool rows = !m_history.isEmpty();
    Button(QStringLiteral("起草短信"))->setEnabled(!d);
    Button(QStringLiteral("取消起草"))->setEnabled(d);
    Button(QStringLiteral("发送短信"))->setEnabled(d);
    Button(QStringLiteral("清除历史"))->setEnabled(!d && rows);
    Button(QStringLiteral("短信重发"))->setEnabled(!d && rows);
    m_content->setReadOnly(!d);
    setColour(m_content, d);
    // With the history locked, the current record stays put and CancelDraft returns to the same
    // message.
    m_historyGrid->setEnabled(!d);
    setColour(m_dest, d);
    // These captions are plain char literals, so they are decoded as UTF-8 before they are
    // compared with the buttons' texts.
    for (const char *caption : {"添加指定号码", "导入号码", "添加号码"})
        Button(QString::fromUtf8(caption))->setEnabled(d);
    m_addEdit->setEnabled(d);
    m_addKind->setEnabled(d && m_addKind->count() > 0);
    // Removing one number needs a selected row as well as a list that isn't empty.
    Button(QStringLiteral("清除当前号码"))->setEnabled(d && m_dest->count() > 0 && m_dest->currentRow() >= 0);
    Button(QStringLiteral("清除全部号码"))->setEnabled(d && m_dest->count() > 0);
    m_panels[0]->setText(m_history.isActive() ? QStringLiteral("历史记录数：%1").arg(m_history.rowCount())
                                              : QStringLiteral("历史记录数："));
    m_panels[1]->setText(QStringLiteral("目的号码数：%1").arg(m_dest->count()));
    // Counts the text as typed, with the outer spaces that SendToDestSet later trims.
    m_panels[2]->setText(QStringLiteral("内容字数：%1").arg(m_content->toPlainText().size()));
}

// Starts with empty fields. The flag is set first, so the updates triggered by clearing them
// already see the draft state.
void Tfm_SMSOperateDlg3::Draft()
{
    m_drafting = true;
    m_content->clear();
    m_dest->clear();
    m_addEdit->clear();
    updateControls();
    m_content->setFocus();
}

// Drops the draft by showing the current history record again. No question is asked.
void Tfm_SMSOperateDlg3::CancelDraft()
{
    m_drafting = false;
    showHistoryRow();
}

// Opens a draft filled from the current record instead of sending at once, so content and numbers
// can be changed first. The message goes out only through Send.
void Tfm_SMSOperateDlg3::Resend()
{
    if (m_history.isEmpty() || !yes(QStringLiteral("确认重发此短信 ?")))
        return;
    const QString content = m_history.asString(QStringLiteral("sContent"));
    const QStringList numbers = SMSSendHistory::FromCommaText(m_history.asString(QStringLiteral("DestSet")));
    m_drafting = true;
    m_content->setPlainText(content);
    SetDestNumbers(numbers);
    m_addEdit->clear();
    updateControls();
    m_content->setFocus();
}

void Tfm_SMSOperateDlg3::ClearHistory()
{
    if (!yes(QStringLiteral("确定清除全部发送短信历史记录 ?")))
        return;
    m_s.history->Clear();
    reopenHistory();
}

// The draft flag decides whether a text may be chosen. Outside a draft the window serves only to
// maintain the drafts, and the content stays as it is.
void Tfm_SMSOperateDlg3::PickDraft()
{
    const QString text = Tfm_SMSContentDraft::SelectDraft(*m_s.drafts, m_drafting, this);
    // Blank text means that nothing was chosen, so the present content is kept.
    if (!text.trimmed().isEmpty())
        m_content->setPlainText(text);
}

void Tfm_SMSOperateDlg3::AddTypedNumber()
{
    // Several numbers typed at once (with commas or semicolons) become one
    // entry each: the service would take a comma inside an entry as a
    // further recipient.
    const QStringList typed = MobileNumberText::Split(m_addEdit->text());
    // Separators alone count as no number if the split leaves nothing.
    if (typed.isEmpty())
        throw Exception(QStringLiteral("未设置手机号码"));
    for (const QString &number : typed) {
        // The search runs for each number, so a repetition within the same input is found too:
        // typing A,B,A adds A and B, then selects A.
        const QList<QListWidgetItem *> present = m_dest->findItems(number, Qt::MatchExactly);
        if (!present.isEmpty()) {
            m_dest->setCurrentItem(present.first());
            continue;
        }
        m_dest->addItem(number);
    }
    // Reached only after all numbers are handled; when the input is refused, it stays in the
    // field.
    m_addEdit->clear();
}

// Adds the lines of a UTF-8 text file to the list. Cancelling the file dialog changes nothing, and
// a file that can't be opened is reported through run.
void Tfm_SMSOperateDlg3::ImportNumbers()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("电话号码列表文件(*.txt)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("无法打开文件: ") + path);
    // A text that ends in a line break gives one empty last part: "A\nB\n" splits into A, B and an
    // empty string. The loop below leaves that last one out.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The file's last line break ends the list.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        // A line holding several numbers gives one entry each.
        const QStringList numbers = MobileNumberText::Split(line);
        // A line with a single number is added as it stands in the file, not in its split form.
        if (numbers.size() > 1)
            m_dest->addItems(numbers);
        else
            m_dest->addItem(line);
    }
}

void Tfm_SMSOperateDlg3::RemoveCurrentNumber()
{
    // takeItem removes the entry from the list and passes its ownership to the caller, hence the
    // delete. Without a current row it returns null, and deleting null does nothing.
    delete m_dest->takeItem(m_dest->currentRow());
}

void Tfm_SMSOperateDlg3::RemoveAllNumbers() { m_dest->clear(); }

// Collects numbers from the source chosen in the combo box and merges them into the list.
void Tfm_SMSOperateDlg3::AddNumbers()
{
    if (m_addKind->currentIndex() < 0)
        return;
    const std::optional<QStringList> collected = m_shop.CollectMobiles(m_addKind->currentData().toInt());
    // No result and an empty result are treated alike: the list stays untouched and no message
    // appears.
    if (!collected || collected->isEmpty())
        return;
    // A failed or stopped merge leaves the list as it was.
    SetDestNumbers(SMSSendHistory::MergeNumbersWaiting(DestNumbers(), *collected, m_s.Wait));
}

// Checks the account before SendToDestSet checks the message. Refusals are raised as exceptions
// and shown by run, and the draft stays open.
void Tfm_SMSOperateDlg3::Send()
{
    // The warning about a test message comes from 100 entries on: 99 pass without it. Any answer
    // but Yes stops here.
    if (m_dest->count() >= 100 && !yes(MassSendWarning()))
        return;
    Tdm_CSSMS &sms = *m_s.sms;
    if (!sms.GetLogined())
        throw Exception(QStringLiteral("客户尚未登录 !"));
    switch (sms.GetAccountStatus()) {
    case 0:
        throw Exception(QStringLiteral("短信账户尚未开通 !"));
    // Only a normal account goes on to the sending itself.
    case 1:
        SendToDestSet();
        break;
    case 2:
        throw Exception(QStringLiteral("短信账户不可用"));
    default:
        break;
    }
}

// Checks content and numbers, asks for confirmation, sends and then returns to the history. Each
// early exit leaves the draft open with its text and numbers.
void Tfm_SMSOperateDlg3::SendToDestSet()
{
    // The trimmed text is what gets checked, counted and sent, so content made only of blanks
    // counts as empty.
    const QString content = m_content->toPlainText().trimmed();
    if (content.isEmpty())
        throw Exception(QStringLiteral("尚未填写短信内容"));
    if (m_dest->count() == 0)
        throw Exception(QStringLiteral("尚未设置接收短信的手机号码"));
    const int usable = m_s.sms->GetContentMaxWords();
    // Exactly the limit is still one message. If the limit were 70, 70 characters would get the
    // plain question and 71 the one about splitting. The size counts UTF-16 units, so a character
    // outside the basic plane counts twice.
    const QString ask = content.size() > usable
                            ? QStringLiteral("短信字数已超出%1个字如果发送将被切割成多条短信并产生多条的费用，确定要发送 ?")
                                  .arg(usable)
                            : QStringLiteral("确认发送发出短信 ?");
    if (!yes(ask))
        return;
    log(QStringLiteral("开始发送短信..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Receives the id of the logged record. If it stays 0, reopenHistory selects the first row.
    int rowId = 0;
    // The history object both sends and records. Its progress lines reach the operation log
    // through the callback, ahead of the summary.
    const QString summary = m_s.history->SendAndLog(*m_s.sms, DestNumbers(), content,
                                                    m_shop.Now(),
                                                    [this](const QString &line) { log(line); }, &rowId);
    QApplication::restoreOverrideCursor();
    log(summary);
    // The draft must end before the history is reopened, or reopenHistory would not show the
    // record just sent.
    m_drafting = false;
    reopenHistory(rowId);
}

void Tfm_SMSOperateDlg3::ShowDayChangeDetails()
{
    // The details are loaded anew for each showing, before the dialog copies them into its grid.
    // If loading raises, run shows the message and no dialog opens.
    m_s.sms->LoadAccountDayChangeDetails();
    Tfm_SMSAccountDayChangeDetails::ShowDetails(m_s.sms->dmd_AccountDayChangeDetails(), this);
}

} // namespace quellix
