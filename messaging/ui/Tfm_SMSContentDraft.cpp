/*
 * Lists the stored drafts beside a memo and moves between browsing, inserting and editing. Typing
 * in the memo while browsing starts an edit of the current draft; Save or Cancel leads back to
 * browsing. Each store change ends in reload, which reads the table again, rebuilds the list and
 * calls showCurrent, which in turn calls updateControls. The list row and the table's current
 * record have to stay in step, because Save, Delete and Choose act on the current record. While
 * m_loading is set, changes made by the code itself are not taken for user input.
 */
#include "Tfm_SMSContentDraft.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "messaging/SMSContentDrafts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

Tfm_SMSContentDraft::Tfm_SMSContentDraft(SMSContentDrafts &drafts, bool selectAllowed, QWidget *parent)
    : QDialog(parent), m_drafts(drafts), m_selectAllowed(selectAllowed), m_memo(new QPlainTextEdit(this)),
      m_list(new QTableWidget(0, 2, this)), m_countLabel(new QLabel(this)), m_lengthLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("fmSMSContentDraft"));
    setWindowTitle(QStringLiteral("短信草稿"));
    m_memo->setObjectName(QStringLiteral("memContent"));
    m_memo->setFixedHeight(110);
    auto *top = new QGroupBox(QStringLiteral(" 短信内容"), this);
    (new QVBoxLayout(top))->addWidget(m_memo);

    m_list->setObjectName(QStringLiteral("grdDrafts"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("短信内容")});
    m_list->setColumnWidth(0, 40);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *bottom = new QGroupBox(QStringLiteral(" 短信草稿列表"), this);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    const QList<std::pair<QString, std::function<void()>>> commands{
        {QStringLiteral("新增"), [this] { New(); }},     {QStringLiteral("删除"), [this] { Delete(); }},
        {QStringLiteral("保存"), [this] { Save(); }},    {QStringLiteral("取消"), [this] { Cancel(); }},
        {QStringLiteral("选择"), [this] { Choose(); }}};
    // Button finds these buttons by caption, so a caption changed here must also change in
    // updateControls and in the double-click handler.
    for (const auto &[caption, run] : commands) {
        auto *b = new QPushButton(caption, bottom);
        b->setAutoDefault(false);
        // The command is copied into the slot, since the list it comes from ends with the
        // constructor. Exceptions are turned into a message here, which lets the commands simply
        // raise.
        connect(b, &QPushButton::clicked, this, [this, run = run] {
            try {
                run();
            } catch (const Exception &e) {
                MessageService::information(e.message(), MessageService::hintCaption(), this);
            }
        });
        buttons->addWidget(b);
        m_buttons.append(b);
    }
    buttons->addStretch();
    bottomLayout->addLayout(buttons);

    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The record moves only while browsing. Moving it during an edit would make Save write the
        // text to another draft.
        if (m_loading || row < 0 || row >= m_table.rowCount() || m_mode != Mode::Browse)
            return;
        m_table.moveTo(row);
        showCurrent();
    });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click follows the button's state, so it can't choose where choosing is not
        // allowed.
        if (Button(QStringLiteral("选择"))->isEnabled())
            Choose();
    });
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        // The first keystroke on an existing draft starts the edit. Insert mode stays as it is, or
        // Save would overwrite the current draft instead of adding one.
        if (m_mode == Mode::Browse && !m_table.isEmpty())
            m_mode = Mode::Edit;
        updateControls();
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(m_countLabel, 1);
    status->addWidget(m_lengthLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(top);
    layout->addWidget(bottom, 1);
    layout->addWidget(status);
    resize(520, 440);
    // The first load comes last because it needs the buttons, the labels and the list in place.
    reload(0);
}

QString Tfm_SMSContentDraft::SelectDraft(SMSContentDrafts &drafts, bool selectAllowed, QWidget *parent)
{
    Tfm_SMSContentDraft dialog(drafts, selectAllowed, parent);
    dialog.exec();
    return dialog.Chosen();
}

// Returns null for an unknown caption; the callers here use the result without a test.
QPushButton *Tfm_SMSContentDraft::Button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Reads the drafts again and goes back to browsing on the draft with this id. If no row has the
// id, the first row is selected.
void Tfm_SMSContentDraft::reload(int selectId)
{
    m_loading = true;
    m_drafts.Open(m_table);
    m_list->setRowCount(m_table.rowCount());
    int select = 0;
    for (int row = 0; row < m_table.rowCount(); ++row) {
        m_list->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_list->setItem(row, 1, new QTableWidgetItem(m_table.valueAt(row, 1).toString()));
        if (m_table.valueAt(row, 0).toInt() == selectId)
            select = row;
    }
    // The table and the list are moved separately, as the list's own handler is silent while
    // m_loading is set.
    if (!m_table.isEmpty()) {
        m_table.moveTo(select);
        m_list->setCurrentCell(select, 1);
    }
    m_loading = false;
    m_mode = Mode::Browse;
    showCurrent();
}

// Puts the stored text back into the memo, dropping whatever was typed there. The flag keeps this
// from starting an edit.
void Tfm_SMSContentDraft::showCurrent()
{
    m_loading = true;
    m_memo->setPlainText(m_table.isEmpty() ? QString() : m_table.asString(QStringLiteral("sContent")));
    m_loading = false;
    updateControls();
}

void Tfm_SMSContentDraft::updateControls()
{
    const bool editing = m_mode != Mode::Browse;
    const bool rows = !m_table.isEmpty();
    Button(QStringLiteral("新增"))->setEnabled(!editing);
    Button(QStringLiteral("删除"))->setEnabled(!editing && rows);
    Button(QStringLiteral("保存"))->setEnabled(editing);
    Button(QStringLiteral("取消"))->setEnabled(editing);
    Button(QStringLiteral("选择"))->setEnabled(!editing && rows && m_selectAllowed);
    // With no drafts, text can be entered only after New; otherwise typing would have no record to
    // belong to.
    m_memo->setReadOnly(!editing && !rows);
    // The list is locked during an edit, which keeps the current record fixed until Save or
    // Cancel.
    m_list->setEnabled(!editing);
    m_countLabel->setText(QStringLiteral("草稿数：%1").arg(m_table.rowCount()));
    m_lengthLabel->setText(QStringLiteral("内容字数：%1").arg(m_memo->toPlainText().size()));
}

// Only the memo is emptied. The table gets no record before Save, so Cancel has nothing to remove.
void Tfm_SMSContentDraft::New()
{
    m_mode = Mode::Insert;
    m_loading = true;
    m_memo->clear();
    m_loading = false;
    m_memo->setReadOnly(false);
    updateControls();
    m_memo->setFocus();
}

void Tfm_SMSContentDraft::Delete()
{
    if (m_table.isEmpty())
        return;
    if (MessageService::question(QStringLiteral("确定删除当前短信内容草稿 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    m_drafts.Delete(m_table.asInteger(QStringLiteral("nID")));
    reload(0);
}

// If the store raises, reload is not reached: the mode and the typed text remain and the user can
// try again.
void Tfm_SMSContentDraft::Save()
{
    const QString text = m_memo->toPlainText();
    int id = 0;
    if (m_mode == Mode::Insert)
        id = m_drafts.Add(text);
    else if (m_mode == Mode::Edit) {
        id = m_table.asInteger(QStringLiteral("nID"));
        m_drafts.Save(id, text);
    }
    // Passing the id keeps the saved draft selected after the list is rebuilt.
    reload(id);
}

// The current record did not move during the edit, so showing it again restores the text from
// before.
void Tfm_SMSContentDraft::Cancel()
{
    m_mode = Mode::Browse;
    showCurrent();
}

void Tfm_SMSContentDraft::Choose()
{
    if (m_table.isEmpty() || !m_selectAllowed)
        return;
    // The text comes from the table, not the memo. The two agree because the button is enabled
    // only while browsing.
    m_chosen = m_table.asString(QStringLiteral("sContent"));
    accept();
}

} // namespace quellix
