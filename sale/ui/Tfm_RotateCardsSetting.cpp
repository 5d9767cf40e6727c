/*
 * Edits two independent lists side by side, tags with their card numbers and work roles, each
 * through a grid, two fields and four buttons. Loading copies the records from the store into a
 * vector whose index equals the grid row, and the fields show the current row. Typing or adding
 * switches a panel to editing, which locks its grid until save or cancel. Saving and deleting go
 * to the store at once and then reload the list. A card read by the device selects its tag or is
 * saved to the tag being edited or shown.
 */
#include "sale/ui/Tfm_RotateCardsSetting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/Tdm_CardDevice.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Indexes into both button arrays. The order must match the caption lists given to the panel
// lambda in the constructor.
enum { AddButton, SaveButton, CancelButton, DeleteButton };

// Builds a read-only grid with single row selection, so that the current row alone names the
// record shown in the fields.
QTableWidget *rotateGrid(const QStringList &captions, QWidget *parent)
{
    auto *grid = new QTableWidget(0, captions.size(), parent);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumSize(300, 320);
    return grid;
}

// The row must already exist, so callers set the row count first. setItem takes ownership of the
// new cell and deletes the one it replaces, which makes refilling a row possible.
void rotateRow(QTableWidget *grid, int row, const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(texts.at(c)));
}

} // namespace

Tfm_RotateCardsSetting::Tfm_RotateCardsSetting(RotateCardsStore &store, Tdm_CardDevice *cardDevice, QWidget *parent)
    : QDialog(parent), m_store(store), m_device(cardDevice)
{
    setWindowTitle(QStringLiteral("手牌 & 派工角色 定制"));
    auto *layout = new QHBoxLayout(this);

    // Builds one panel and hands its widgets back through the reference parameters, so the members
    // are set only once it has run. The button array needs room for four entries.
    const auto panel = [this, layout](const QString &title, QTableWidget *&grid, const QStringList &captions,
                                      const QString &firstCaption, QLineEdit *&first, const QString &secondCaption,
                                      QLineEdit *&second, QPushButton **buttons, const QStringList &buttonCaptions,
                                      QLabel *&countLabel) {
        auto *box = new QGroupBox(title, this);
        auto *v = new QVBoxLayout(box);
        grid = rotateGrid(captions, box);
        v->addWidget(grid, 1);
        auto *fields = new QGridLayout;
        first = new QLineEdit(box);
        second = new QLineEdit(box);
        fields->addWidget(new QLabel(firstCaption, box), 0, 0);
        fields->addWidget(first, 0, 1);
        fields->addWidget(new QLabel(secondCaption, box), 1, 0);
        fields->addWidget(second, 1, 1);
        v->addLayout(fields);
        auto *row = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new QPushButton(buttonCaptions.at(i), box);
            row->addWidget(buttons[i]);
        }
        v->addLayout(row);
        countLabel = new QLabel(box);
        v->addWidget(countLabel);
        layout->addWidget(box, 1);
    };
    panel(QStringLiteral("手牌"), m_tagGrid, {QStringLiteral("序号"), QStringLiteral("手牌号"), QStringLiteral("手牌卡号")},
          QStringLiteral("手牌号"), m_tagCode, QStringLiteral("手牌卡号"), m_tagCard, m_tagButtons,
          {QStringLiteral("增加手牌"), QStringLiteral("保存信息"), QStringLiteral("取消修改"), QStringLiteral("删除手牌")},
          m_tagCount);
    panel(QStringLiteral("派工角色"), m_roleGrid, {QStringLiteral("编号"), QStringLiteral("派工角色名")},
          QStringLiteral("编号"), m_roleCode, QStringLiteral("派工角色名"), m_roleName, m_roleButtons,
          {QStringLiteral("增加角色"), QStringLiteral("保存信息"), QStringLiteral("取消修改"), QStringLiteral("删除角色")},
          m_roleCount);
    m_tagGrid->setObjectName(QStringLiteral("grdRotateCards"));
    m_roleGrid->setObjectName(QStringLiteral("grdWorkRole"));
    m_tagCode->setObjectName(QStringLiteral("edtTagCode"));
    m_tagCard->setObjectName(QStringLiteral("edtTagCardNo"));
    m_roleCode->setObjectName(QStringLiteral("edtRoleCode"));
    m_roleName->setObjectName(QStringLiteral("edtRoleName"));
    m_roleCode->setMaxLength(2);

    // Moving to another row shows its record, except while the grid is being filled or while the
    // fields hold an unsaved edit that showTag would overwrite.
    connect(m_tagGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling && !m_tagEditing)
            showTag();
    });
    connect(m_roleGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling && !m_roleEditing)
            showRole();
    });
    // textEdited fires for typing but not for setText, so showing a record does not start an edit.
    // With an empty list there is no record to change, and typing alone starts nothing.
    for (QLineEdit *e : {m_tagCode, m_tagCard})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!m_tagEditing && !m_tags.empty())
                setTagEditing(true);
        });
    for (QLineEdit *e : {m_roleCode, m_roleName})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!m_roleEditing && !m_roles.empty())
                setRoleEditing(true);
        });
    // The flag makes saveTag ignore the grid's current row and leave the id at its default. That
    // row stays current meanwhile, so cancelling shows its record again.
    connect(m_tagButtons[AddButton], &QPushButton::clicked, this, [this] {
        m_tagNew = true;
        setTagEditing(true);
        m_tagCode->clear();
        m_tagCard->clear();
        m_tagCode->setFocus();
    });
    connect(m_tagButtons[SaveButton], &QPushButton::clicked, this, [this] { saveTag(); });
    connect(m_tagButtons[CancelButton], &QPushButton::clicked, this, [this] {
        setTagEditing(false);
        showTag();
    });
    connect(m_tagButtons[DeleteButton], &QPushButton::clicked, this, [this] { deleteTag(); });
    // Works like adding a tag, but proposes a code derived from the loaded roles and puts the
    // focus on the name, the field still to be filled in.
    connect(m_roleButtons[AddButton], &QPushButton::clicked, this, [this] {
        m_roleNew = true;
        setRoleEditing(true);
        m_roleCode->setText(RotateCardsStore::NextRoleCode(m_roles));
        m_roleName->clear();
        m_roleName->setFocus();
    });
    connect(m_roleButtons[SaveButton], &QPushButton::clicked, this, [this] { saveRole(); });
    connect(m_roleButtons[CancelButton], &QPushButton::clicked, this, [this] {
        setRoleEditing(false);
        showRole();
    });
    connect(m_roleButtons[DeleteButton], &QPushButton::clicked, this, [this] { deleteRole(); });

    // The lists must be loaded before the editing state is set, because the delete buttons are
    // enabled only for a list that has records.
    loadTags(0);
    loadRoles(0);
    setTagEditing(false);
    setRoleEditing(false);
    resize(760, 480);
    // Set up last, since the callback uses the widgets and the loaded tags. Without a device the
    // dialog works by keyboard alone.
    if (m_device)
        m_cardOwner = std::make_unique<CardEventOwner>(*m_device, [this] { CardStatusChanged(); });
}

// Defined here, where CardEventOwner is a complete type, as the unique_ptr needs in order to
// delete it.
Tfm_RotateCardsSetting::~Tfm_RotateCardsSetting() = default;

void Tfm_RotateCardsSetting::ShowRotateCardsSetting(RotateCardsStore &store, Tdm_CardDevice *cardDevice,
                                                    QWidget *parent)
{
    Tfm_RotateCardsSetting dialog(store, cardDevice, parent);
    dialog.exec();
}

// Reads the tags afresh and makes the one with the given id current, or the first row when none
// matches. With ids 4, 7 and 9, a selectId of 7 selects row 1.
void Tfm_RotateCardsSetting::loadTags(int selectId)
{
    // Changing the row count or the current cell can emit currentCellChanged. The flag holds that
    // handler back while rows are incomplete, and showTag runs once at the end instead.
    m_filling = true;
    m_tags = m_store.Tags();
    m_tagGrid->setRowCount(int(m_tags.size()));
    int current = m_tags.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        // The first column is only the position counted from 1, so it changes when the list does.
        // The id is not shown.
        rotateRow(m_tagGrid, int(i), {QString::number(i + 1), m_tags[i].code, m_tags[i].cardNo});
        if (m_tags[i].id == selectId)
            current = int(i);
    }
    if (current >= 0)
        m_tagGrid->setCurrentCell(current, 1);
    m_filling = false;
    m_tagCount->setText(QStringLiteral(" 手牌数量：%1").arg(m_tags.size()));
    showTag();
}

// Same procedure as loadTags, with the role's own code in the first column instead of a running
// number.
void Tfm_RotateCardsSetting::loadRoles(int selectId)
{
    m_filling = true;
    m_roles = m_store.Roles();
    m_roleGrid->setRowCount(int(m_roles.size()));
    int current = m_roles.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_roles.size(); ++i) {
        rotateRow(m_roleGrid, int(i), {m_roles[i].code, m_roles[i].name});
        if (m_roles[i].id == selectId)
            current = int(i);
    }
    if (current >= 0)
        m_roleGrid->setCurrentCell(current, 1);
    m_filling = false;
    m_roleCount->setText(QStringLiteral(" 角色数量：%1").arg(m_roles.size()));
    showRole();
}

// Relies on the grid row being the index into m_tags. With no current row, as in an empty list,
// both fields are cleared.
void Tfm_RotateCardsSetting::showTag()
{
    const int row = m_tagGrid->currentRow();
    const bool has = row >= 0 && row < int(m_tags.size());
    m_tagCode->setText(has ? m_tags[std::size_t(row)].code : QString());
    m_tagCard->setText(has ? m_tags[std::size_t(row)].cardNo : QString());
}

void Tfm_RotateCardsSetting::showRole()
{
    const int row = m_roleGrid->currentRow();
    const bool has = row >= 0 && row < int(m_roles.size());
    m_roleCode->setText(has ? m_roles[std::size_t(row)].code : QString());
    m_roleName->setText(has ? m_roles[std::size_t(row)].name : QString());
}

// Switches the tag panel between browsing and editing. Leaving the editing state also drops the
// mark for a new tag, while entering it keeps the mark, so a caller may set that first. The grid
// is disabled during an edit so that the operator cannot move off the row that saveTag will read.
void Tfm_RotateCardsSetting::setTagEditing(bool on)
{
    m_tagEditing = on;
    if (!on)
        m_tagNew = false;
    m_tagButtons[AddButton]->setEnabled(!on);
    m_tagButtons[SaveButton]->setEnabled(on);
    m_tagButtons[CancelButton]->setEnabled(on);
    m_tagButtons[DeleteButton]->setEnabled(!on && !m_tags.empty());
    m_tagGrid->setEnabled(!on);
}

void Tfm_RotateCardsSetting::setRoleEditing(bool on)
{
    m_roleEditing = on;
    if (!on)
        m_roleNew = false;
    m_roleButtons[AddButton]->setEnabled(!on);
    m_roleButtons[SaveButton]->setEnabled(on);
    m_roleButtons[CancelButton]->setEnabled(on);
    m_roleButtons[DeleteButton]->setEnabled(!on && !m_roles.empty());
    m_roleGrid->setEnabled(!on);
}

// Saves the fields as a new tag or under the id of the current row. If the store refuses with an
// Exception, its message is shown, the panel stays in editing with the typed text, and the result
// is false.
bool Tfm_RotateCardsSetting::saveTag()
{
    RotateCardsStore::Tag tag;
    const int row = m_tagGrid->currentRow();
    if (!m_tagNew && row >= 0 && row < int(m_tags.size()))
        tag.id = m_tags[std::size_t(row)].id;
    tag.code = m_tagCode->text();
    tag.cardNo = m_tagCard->text();
    try {
        m_store.SaveTag(tag);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        m_tagCode->setFocus();
        return false;
    }
    setTagEditing(false);
    loadTags(tag.id);
    // Repeated after the reload because the delete button depends on m_tags. When the first tag is
    // added to an empty list, the call before the reload still finds the list empty and leaves the
    // button disabled.
    setTagEditing(false);
    return true;
}

// The counterpart of saveTag for roles. A refused save puts the focus on the name rather than the
// code.
bool Tfm_RotateCardsSetting::saveRole()
{
    RotateCardsStore::Role role;
    const int row = m_roleGrid->currentRow();
    if (!m_roleNew && row >= 0 && row < int(m_roles.size()))
        role.id = m_roles[std::size_t(row)].id;
    role.code = m_roleCode->text();
    role.name = m_roleName->text();
    try {
        m_store.SaveRole(role);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        m_roleName->setFocus();
        return false;
    }
    setRoleEditing(false);
    loadRoles(role.id);
    setRoleEditing(false);
    return true;
}

// Does nothing without a current row, and asks before deleting. The reload then picks the first
// remaining tag.
void Tfm_RotateCardsSetting::deleteTag()
{
    const int row = m_tagGrid->currentRow();
    if (row < 0 || row >= int(m_tags.size()))
        return;
    if (MessageService::question(QStringLiteral("确定删除当前手牌吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store.DeleteTag(m_tags[std::size_t(row)].id);
    loadTags(0);
    // Refreshes the buttons, so that delete is disabled once the last tag is gone.
    setTagEditing(false);
}

void Tfm_RotateCardsSetting::deleteRole()
{
    const int row = m_roleGrid->currentRow();
    if (row < 0 || row >= int(m_roles.size()))
        return;
    if (MessageService::question(QStringLiteral("确定删除当前派工角色吗 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_store.DeleteRole(m_roles[std::size_t(row)].id);
    loadRoles(0);
    setRoleEditing(false);
}

// Handles a card event from the device and ignores it unless a valid card is present. A number
// that already belongs to a tag leads to that tag, so the card is not given to a second one.
void Tfm_RotateCardsSetting::CardStatusChanged()
{
    if (!m_device || !m_device->CardPresent() || !m_device->CardValid())
        return;
    const QString cardNo = m_device->CardNO;
    const int found = RotateCardsStore::IndexOfCard(m_tags, cardNo);
    if (found >= 0) {
        // A pending edit is dropped here without being saved, because the fields are about to show
        // the tag that was found.
        if (m_tagEditing) {
            setTagEditing(false);
        }
        m_tagGrid->setCurrentCell(found, 1);
        // Needed when the found row was already current: then no currentCellChanged arrives, and
        // the fields would keep the text of the dropped edit.
        showTag();
        return;
    }
    if (m_tags.empty())
        return;
    // setText does not emit textEdited, so editing is switched on by hand. The mark for a new tag
    // is kept: after the add button the card goes to the new tag, otherwise it replaces the number
    // of the current one.
    if (!m_tagEditing)
        setTagEditing(true);
    m_tagCard->setText(cardNo);
    // Saves at once, without waiting for the save button. If the store refuses, the panel stays in
    // editing with the card number in its field.
    saveTag();
}

} // namespace quellix
