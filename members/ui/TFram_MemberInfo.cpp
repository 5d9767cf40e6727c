/*
 * Builds the customer form and moves values between its widgets, the in-memory row m_member and
 * the member service. LoadMember fills the row and the finger rows, and rowToEdits shows them and
 * takes the snapshot that HasChanges compares with. Save goes the other way: editsToRow, the
 * picture, then an insert or update chosen by m_memberId, and only after that the post, the
 * fingers and the removal of old pictures. Save does not call Validate, so a caller that wants the
 * checks runs it first. Failures travel as exceptions and leave the row in edit.
 */
#include "TFram_MemberInfo.h"

#include "core/tools/MobileNumberText.h"
#include "core/tools/ShownDate.h"

#include "TFram_MemberEnroll.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/MoneyText.h"
#include "core/tools/PYIndexUnit.h"
#include "core/tools/UPublicKW.h"
#include "members/TDM_Member.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quellix {
namespace {

// What displayText gives for a birth box with nothing typed: ten characters, spaces for the digits
// and the two dashes of the input mask. It is compared literally, so it has to change together
// with the mask.
const QString kEmptyBirthMask = QStringLiteral("    -  -  ");
const QString kMemberTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString memberOfOtherShopText() { return QStringLiteral("该顾客属于其他店铺,不能修改或删除"); }

} // namespace

TFram_MemberInfo::TFram_MemberInfo(MemberFormServices services, QWidget *parent)
    : QWidget(parent), m_s(std::move(services))
{
    setObjectName(QStringLiteral("Fram_MemberInfo"));
    m_member.setFields(TDM_Member::MemberFields());
    m_member.open();

    // Each box is registered under its column name, and that list alone drives copying to and from
    // the row, the change snapshot and read-only switching. A field added through this helper
    // takes part in all of them, so its name must be a column of the member table.
    auto edit = [this](const QString &field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        m_edits.append({field, e});
        return e;
    };
    auto label = [this](const QString &text) { return new QLabel(text, this); };

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->addWidget(label(QStringLiteral("顾客编码")), 0, 0);
    fields->addWidget(edit(QStringLiteral("Code")), 0, 1);
    fields->addWidget(label(QStringLiteral("拼音简码")), 0, 2);
    fields->addWidget(edit(QStringLiteral("ShortCode")), 0, 3);
    fields->addWidget(label(QStringLiteral("顾客姓名")), 1, 0);
    fields->addWidget(edit(QStringLiteral("Name")), 1, 1);
    fields->addWidget(label(QStringLiteral("性别")), 1, 2);
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("cbSex"));
    m_sex->addItems({QStringLiteral("女"), QStringLiteral("男")});
    fields->addWidget(m_sex, 1, 3);

    fields->addWidget(label(QStringLiteral("生　　日")), 2, 0);
    QLineEdit *birth = edit(QStringLiteral("Birth"));
    // In a Qt mask 0 means a digit that may be left out, and the space after the semicolon is the
    // blank character. A birthday without a year can therefore be entered as four blanks followed
    // by -01-01.
    birth->setInputMask(QStringLiteral("0000-00-00; "));
    birth->setMaxLength(10);
    // As wide as a date: a wider field only widened the forms holding it,
    // and squeezed it was cut.
    birth->setFixedWidth(birth->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    auto *birthRow = new QHBoxLayout;
    birthRow->addWidget(birth);
    m_cnBirth = new QCheckBox(QStringLiteral("农历"), this);
    m_cnBirth->setObjectName(QStringLiteral("chkIsCNBirth"));
    birthRow->addWidget(m_cnBirth);
    birthRow->addStretch(1);
    fields->addLayout(birthRow, 2, 1);
    auto *birthHint = label(QStringLiteral("生日格式：-01-01,1980-01-01"));
    birthHint->setObjectName(QStringLiteral("lblBirthHint"));
    birthHint->setWordWrap(true);
    fields->addWidget(birthHint, 2, 2, 1, 2);

    fields->addWidget(label(QStringLiteral("身份证号")), 3, 0);
    QLineEdit *identity = edit(QStringLiteral("CardID"));
    // An 18-digit ID number shows whole, whatever the font.
    identity->setMinimumWidth(identity->fontMetrics().horizontalAdvance(QStringLiteral("000000000000000000")) + 14);
    fields->addWidget(identity, 3, 1);
    fields->addWidget(label(QStringLiteral("邮　　编")), 3, 2);
    fields->addWidget(edit(QStringLiteral("PostCode")), 3, 3);
    fields->addWidget(label(QStringLiteral("移动电话")), 4, 0);
    fields->addWidget(edit(QStringLiteral("MobilePhone")), 4, 1);
    fields->addWidget(label(QStringLiteral("联系电话")), 4, 2);
    fields->addWidget(edit(QStringLiteral("Tel")), 4, 3);
    fields->addWidget(label(QStringLiteral("地　　址")), 5, 0);
    fields->addWidget(edit(QStringLiteral("Address")), 5, 1, 1, 3);
    fields->addWidget(label(QStringLiteral("介 绍 人")), 6, 0);
    auto *introRow = new QHBoxLayout;
    introRow->addWidget(edit(QStringLiteral("Introducer")), 1);
    m_changeLink = new QLabel(QStringLiteral("<a href=\"change\">换</a>"), this);
    m_changeLink->setObjectName(QStringLiteral("lblChangeOwner"));
    m_changeLink->setTextFormat(Qt::RichText);
    m_changeLink->setToolTip(QStringLiteral("会员卡更换所属会员"));
    m_changeLink->setVisible(false);
    connect(m_changeLink, &QLabel::linkActivated, this, [this] {
        if (OnChangeCardOwner)
            OnChangeCardOwner(0);
    });
    introRow->addWidget(m_changeLink);
    fields->addLayout(introRow, 6, 1);
    fields->addWidget(label(QStringLiteral("备　　注")), 7, 0);
    fields->addWidget(edit(QStringLiteral("Remark")), 7, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    m_picture = new TFram_MemberPicture(m_s.images, m_s.run, this);
    m_picture->Init(m_s.LocalImagePath, m_s.CommandUrl, false);
    // The lambda asks the settings at each call, so a setting changed later is seen. It holds a
    // pointer to the settings, which must outlive the frame.
    m_enroll = new TFram_MemberEnroll(m_s.enroll, [settings = &m_s.settings] { return settings->CanUseEnroll(); }, this);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottom = new QGridLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QString>> stamps{{QStringLiteral("创 建 人"), QStringLiteral("CreateMan")},
                                                {QStringLiteral("创建时间"), QStringLiteral("CreateTime")},
                                                {QStringLiteral("修 改 人"), QStringLiteral("EditMan")},
                                                {QStringLiteral("修改时间"), QStringLiteral("EditTime")}};
    // Two stamps go on each row, as label and box pairs. For i = 3 the row is 3 / 2 = 1, the label
    // column (3 % 2) * 2 = 2 and the box column 3.
    for (int i = 0; i < stamps.size(); ++i) {
        auto *e = new QLineEdit(m_bottom);
        e->setObjectName(QStringLiteral("edt") + stamps[i].second);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // The stamps are in the same list as the entry boxes, so rowToEdits fills them too. Having
        // m_bottom as parent is what tells them apart in editsToRow and SetReadOnly.
        m_edits.append({stamps[i].second, e});
        bottom->addWidget(new QLabel(stamps[i].first, m_bottom), i / 2, (i % 2) * 2);
        bottom->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_enroll);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_bottom);

    Edit(QStringLiteral("Name"))->installEventFilter(this);
    Edit(QStringLiteral("ShortCode"))->installEventFilter(this);
    // The chain follows the order of entry, not of creation: Name comes before ShortCode, because
    // the short code is derived from the name.
    setTabOrder(Edit(QStringLiteral("Code")), Edit(QStringLiteral("Name")));
    setTabOrder(Edit(QStringLiteral("Name")), Edit(QStringLiteral("ShortCode")));
    setTabOrder(Edit(QStringLiteral("ShortCode")), m_sex);
    setTabOrder(m_sex, Edit(QStringLiteral("Birth")));
    setTabOrder(Edit(QStringLiteral("Birth")), m_cnBirth);
    setTabOrder(m_cnBirth, Edit(QStringLiteral("CardID")));
    setTabOrder(Edit(QStringLiteral("CardID")), Edit(QStringLiteral("PostCode")));
    setTabOrder(Edit(QStringLiteral("PostCode")), Edit(QStringLiteral("MobilePhone")));
    setTabOrder(Edit(QStringLiteral("MobilePhone")), Edit(QStringLiteral("Tel")));
    setTabOrder(Edit(QStringLiteral("Tel")), Edit(QStringLiteral("Address")));
    setTabOrder(Edit(QStringLiteral("Address")), Edit(QStringLiteral("Introducer")));
    setTabOrder(Edit(QStringLiteral("Introducer")), Edit(QStringLiteral("Remark")));
}

// Qt deletes child widgets in the base destructor, after this body has run, so m_enroll can still
// be used here. LoadMember clears m_saved, so closing an existing customer without saving takes
// the same path.
TFram_MemberInfo::~TFram_MemberInfo()
{
    // Fingers captured for a customer who was never saved are taken back.
    if (!m_saved)
        m_enroll->CancelNew();
}

// Looks the box up by column name and gives null for a name the constructor did not register. The
// callers here use the result unchecked, so a renamed field must be renamed in them as well.
QLineEdit *TFram_MemberInfo::Edit(const QString &field) const
{
    for (const auto &e : m_edits)
        if (e.first == field)
            return e.second;
    return nullptr;
}

// On key release the name box already holds the new text, which a key press would not yet show.
// Focus entering the short code covers names changed without the keyboard, such as a paste by
// mouse. The event is passed on in either case, so normal editing goes on.
bool TFram_MemberInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_readOnly
        && ((watched == Edit(QStringLiteral("Name")) && event->type() == QEvent::KeyRelease)
            || (watched == Edit(QStringLiteral("ShortCode")) && event->type() == QEvent::FocusIn)))
        followName();
    return QWidget::eventFilter(watched, event);
}

void TFram_MemberInfo::followName()
{
    const QString code = PYIndexUnit::GetPYIndexStr(Edit(QStringLiteral("Name"))->text());
    QLineEdit *shortCode = Edit(QStringLiteral("ShortCode"));
    // Setting the text moves the cursor and clears the undo history, so an unchanged code is left
    // alone.
    if (shortCode->text() != code)
        shortCode->setText(code);
}

// Turns the masked text into the stored form: an untouched mask becomes an empty string, and
// trimming removes the blanks of a missing year, so four blanks and -01-01 are stored as -01-01.
QString TFram_MemberInfo::birthText() const
{
    const QString shown = Edit(QStringLiteral("Birth"))->displayText();
    return shown == kEmptyBirthMask ? QString() : shown.trimmed();
}

// Uses the enabled state, which SetReadOnly does not touch for the text boxes, so the two
// restrictions on the code box do not undo each other.
void TFram_MemberInfo::BindFields()
{
    Edit(QStringLiteral("Code"))->setEnabled(m_s.settings.CanChangeMemberCode());
}

void TFram_MemberInfo::rowToEdits()
{
    // A row in edit counts even if the table reports itself empty. With no row at all, every box
    // is blanked instead of keeping the previous customer's values.
    const bool has = m_member.isActive() && (m_member.isEditing() || !m_member.isEmpty());
    for (const auto &[field, e] : std::as_const(m_edits)) {
        QString text;
        if (has) {
            const QVariant v = m_member.value(field);
            text = v.typeId() == QMetaType::QDateTime ? ShownDateTime(v.toDateTime(), kMemberTimeFormat) : m_member.asString(field);
        }
        // The mask places characters by position, so a short value is padded on the left to ten.
        // The six characters of -01-01 get four spaces in front and land on month and day;
        // birthText strips them again.
        if (field == QLatin1String("Birth"))
            e->setText(text.isEmpty() ? QString() : text.rightJustified(10, QLatin1Char(' ')));
        else
            e->setText(text);
    }
    const QString sex = has ? m_member.asString(QStringLiteral("Sex")) : QString();
    m_sex->setCurrentIndex(sex == QLatin1String("男") ? 1 : 0);
    m_cnBirth->setChecked(has && m_member.asInteger(QStringLiteral("IsCNBirth")) == 1);
    // Taken last, when all widgets hold the row's values, so that filling the form does not itself
    // count as a change.
    m_shown = shownValues();
}

// Values are listed in a fixed order, boxes first, then sex and the lunar calendar flag, since
// HasChanges compares two such lists by position.
QStringList TFram_MemberInfo::shownValues() const
{
    QStringList values;
    for (const auto &[field, e] : std::as_const(m_edits))
        values << e->text();
    values << m_sex->currentText() << QString::number(m_cnBirth->isChecked());
    return values;
}

// Comparing texts means an entry typed and then put back is no change. The picture has its own
// flag, and fingers are not covered here; FingerprintChanged answers for them.
bool TFram_MemberInfo::HasChanges() const
{
    return shownValues() != m_shown || m_picture->Modified;
}

void TFram_MemberInfo::editsToRow()
{
    for (const auto &[field, e] : std::as_const(m_edits)) {
        // Stamps are set by Save itself, and copying their formatted text back would replace the
        // stored time. The parent test matters, since entry boxes may be read-only too.
        if (e->isReadOnly() && e->parent() == m_bottom)
            continue;
        m_member.setValue(field, field == QLatin1String("Birth") ? birthText() : e->text());
    }
    m_member.setValue(QStringLiteral("Sex"), m_sex->currentText());
}

void TFram_MemberInfo::LoadMember(int memberId)
{
    m_memberId = memberId;
    // Cleared for each load, so captures made for this customer are taken back unless a save
    // succeeds.
    m_saved = false;
    m_bottom->setVisible(ShowBottomPanel);
    BindFields();
    m_s.member.LoadMemberWithEnroll(memberId, m_member, m_enroll->dxMD_MemberEnroll());
    m_member.first();
    rowToEdits();
    m_oldPictures.clear();
    // Init wipes the image names and the Modified flag, so it has to run before the names of this
    // record are set below.
    m_picture->Init(m_s.LocalImagePath, m_s.CommandUrl, false);
    if (!m_member.isEmpty()) {
        m_picture->SketchName = m_member.asString(QStringLiteral("SketchImage"));
        m_picture->MainName = m_member.asString(QStringLiteral("MainImage"));
        m_picture->ShowImage(m_picture->SketchName);
    }
    const bool enrollUsable = m_s.settings.CanUseEnroll();
    m_enroll->setVisible(enrollUsable);
    if (enrollUsable)
        m_enroll->Reset(memberId);
    // The ID test keeps a new customer, who has no shop yet, editable. The other branch applies
    // the current flag again, because Init has just made the picture controls editable.
    if (memberId > 0 && !m_member.isEmpty() && m_member.asInteger(QStringLiteral("ShopID")) != m_s.context.ShopID())
        SetReadOnly(true);
    else
        SetReadOnly(m_readOnly);
}

QString TFram_MemberInfo::NewMemberCode()
{
    QString code;
    m_s.member.NewMemberCode(code);
    return code;
}

// Starts a fresh row but leaves m_memberId alone, so Save inserts only if that is 0, as after
// LoadMember(0).
void TFram_MemberInfo::AppendNew()
{
    if (m_readOnly)
        return;
    m_member.cancel();
    m_member.append();
    m_member.setValue(QStringLiteral("Code"), NewMemberCode());
    m_member.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
    // The snapshot taken here includes the proposed code and the default sex, so an untouched new
    // form has no changes.
    rowToEdits();
    Edit(QStringLiteral("Name"))->setFocus();
}

void TFram_MemberInfo::fail(QWidget *focus, const QString &text)
{
    // The code box may be disabled by the settings and could not take the focus. The exception is
    // thrown regardless, so the checks in Validate need no return after a call.
    if (focus && focus->isEnabled())
        focus->setFocus();
    throw Exception(text);
}

// Checks that need only the form run before those that ask the service. All but the last raise; a
// name already in use is merely a question, and any answer but yes returns false with the focus on
// the name.
bool TFram_MemberInfo::Validate()
{
    QLineEdit *code = Edit(QStringLiteral("Code"));
    QLineEdit *name = Edit(QStringLiteral("Name"));
    if (code->text().trimmed().isEmpty())
        fail(code, QStringLiteral("编码不能为空"));
    if (MoneyText::GetTextCharKind(code->text()) != 0)
        fail(code, QStringLiteral("编码只能为数字"));
    if (name->text().trimmed().isEmpty())
        fail(name, QStringLiteral("姓名不能为空"));
    // The mass SMS joins numbers with commas: one field, one number.
    if (QLineEdit *mobile = Edit(QStringLiteral("MobilePhone")); !MobileNumberText::IsSingle(mobile->text()))
        fail(mobile, MobileNumberText::OneNumberOnlyText(QStringLiteral("移动电话")));
    const QString birth = Edit(QStringLiteral("Birth"))->displayText();
    if (birth != kEmptyBirthMask && !UPublicKW::IsValidMonthDay(birth))
        fail(Edit(QStringLiteral("Birth")), QStringLiteral("生日格式不正确"));
    if (!m_s.member.CheckMemberSameCode(m_memberId, code->text()))
        fail(code, QStringLiteral("顾客编码已被使用,请重新输入新编码"));
    if (!m_s.member.CheckMemberSameName(m_memberId, name->text())
        && MessageService::question(QStringLiteral("发现姓名已经存在,是否继续?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes) {
        name->setFocus();
        return false;
    }
    return true;
}

int TFram_MemberInfo::Save()
{
    if (m_readOnly)
        return 0;
    // Whatever the screen allows, a customer of another shop is not written.
    if (m_memberId > 0 && m_member.asInteger(QStringLiteral("ShopID")) != m_s.context.ShopID())
        throw Exception(memberOfOtherShopText());
    m_enroll->PurgeDeleted();
    // After a refused save the row is still in edit with its values, and the next try continues
    // with it instead of starting another.
    if (!m_member.isEditing()) {
        if (m_member.isEmpty())
            m_member.append();
        else
            m_member.edit();
    }
    editsToRow();
    m_member.setValue(QStringLiteral("IsCNBirth"), m_cnBirth->isChecked() ? 1 : 0);

    // Both old names are remembered and the columns emptied first, so a cleared picture is stored
    // as two empty names, while a new one fills them again below.
    if (m_picture->Modified) {
        for (const char *field : {"SketchImage", "MainImage"}) {
            const QString old = m_member.asString(QLatin1String(field)).trimmed();
            // The list outlives a failed save, and both columns could hold the same name, so
            // duplicates are kept out.
            if (!old.isEmpty() && !m_oldPictures.contains(old))
                m_oldPictures << old;
            m_member.setValue(QLatin1String(field), QString());
        }
        if (!m_picture->GetPng().isNull()) {
            QString thumb, main;
            m_picture->SaveImage(thumb, main);
            m_member.setValue(QStringLiteral("SketchImage"), thumb);
            m_member.setValue(QStringLiteral("MainImage"), main);
        }
        // SaveImage resets the flag only when there is a picture, so a cleared one needs this. If
        // the service then refuses, the row already holds the new names and a retry does not store
        // the picture again.
        m_picture->Modified = false;
    }

    int id = m_memberId;
    const QDateTime now = m_s.context.Now();
    if (id != 0) {
        m_member.setValue(QStringLiteral("EditMan"), m_s.context.UserName());
        m_member.setValue(QStringLiteral("EditTime"), now);
        if (!m_s.member.UpdateMember(m_member, &m_enroll->dxMD_MemberEnroll()))
            throw Exception(QStringLiteral("顾客信息保存失败"));
    } else {
        // Only gaps are filled, so a creator, time or shop already in the row, for instance from a
        // refused first try, is kept.
        if (m_member.asInteger(QStringLiteral("ShopID")) == 0)
            m_member.setValue(QStringLiteral("ShopID"), m_s.context.ShopID());
        if (m_member.asString(QStringLiteral("CreateMan")).isEmpty())
            m_member.setValue(QStringLiteral("CreateMan"), m_s.context.UserName());
        if (m_member.isNull(QStringLiteral("CreateTime")))
            m_member.setValue(QStringLiteral("CreateTime"), now);
        id = m_s.member.InsertMember(m_member, &m_enroll->dxMD_MemberEnroll());
        if (id <= 0)
            throw Exception(QStringLiteral("顾客信息保存失败"));
    }
    if (m_member.asInteger(QStringLiteral("ID")) != id)
        m_member.setValue(QStringLiteral("ID"), id);
    // Posting waits until the service has accepted the record; the throws above skip it and leave
    // the row in edit.
    m_member.post();
    m_memberId = id;
    // The fingers need a real owner id, and a new customer has none until the insert returns.
    // m_saved follows, so if this call raises, the destructor still takes the captures back.
    m_enroll->PrepareSave(id);
    m_saved = true;
    // Shows the stamps just written and makes the saved values the new baseline for HasChanges.
    rowToEdits();

    // The record no longer names the old pictures: only now may they go.
    m_picture->DeleteOldImages(std::exchange(m_oldPictures, {}));
    return id;
}

void TFram_MemberInfo::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (const auto &[field, e] : std::as_const(m_edits)) {
        if (e->parent() == m_bottom)
            continue;
        e->setReadOnly(readOnly);
        // Starting from a default palette each time means that leaving read-only drops the tint
        // without the old colours having to be remembered.
        QPalette palette;
        if (readOnly)
            palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        e->setPalette(palette);
    }
    m_sex->setEnabled(!readOnly);
    m_cnBirth->setEnabled(!readOnly);
    m_picture->SetReadOnly(readOnly);
    m_enroll->SetReadOnly(readOnly);
    // Depends on m_memberId, which LoadMember therefore sets before it calls this method. An
    // unsaved customer has no link.
    m_changeLink->setVisible(!readOnly && m_memberId > 0 && CanShowChangeLink);
}

bool TFram_MemberInfo::FingerprintChanged() const { return m_enroll->HasFinger(); }

// Works without a form, on two tables of its own. The finger rows are read before the delete,
// because afterwards they are what tells whether templates remain to be removed.
bool TFram_MemberInfo::DeleteMember(const MemberFormServices &s, int memberId)
{
    MemTable member, fingers;
    member.setFields(TDM_Member::MemberFields());
    member.open();
    fingers.setFields(TDM_Member::MemberEnrollFields());
    fingers.open();
    s.member.LoadMemberWithEnroll(memberId, member, fingers);
    if (member.isEmpty() || member.asInteger(QStringLiteral("ShopID")) != s.context.ShopID())
        throw Exception(memberOfOtherShopText());
    if (!s.member.CheckDeleteMember(memberId))
        throw Exception(QStringLiteral("已办理会员卡,不能删除"));
    if (!s.member.DeleteMember(memberId))
        return false;
    if (!fingers.isEmpty()) {
        try {
            // The customer is already deleted at this point, so a failure is reported with its own
            // text and not as a refused delete.
            TFram_MemberEnroll::DeleteMemberEnroll(s.enroll, memberId);
        } catch (const std::exception &) {
            throw Exception(QStringLiteral("删除指纹失败"));
        }
    }
    return true;
}

} // namespace quellix
