/*
 * Shows a modal dialog that edits one customer's weight-loss sheet. The constructor builds the
 * line editors from two constant tables and keeps each with its field name in m_edits. Prepare
 * fills the method list, loads the sheet and lets sheetToEdits copy it into the editors; saving
 * walks the same pairs back into m_sheet and hands it to the records module. Prepare has to run
 * before the dialog is shown, since the constructor loads nothing; Execute keeps that order.
 */
#include "TfrmMember_Info_WeightLoss.h"

#include "core/gui/MessageService.h"
#include "core/gui/Tvx_CtlTools.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_MemberRecords.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The field text is used twice: as the column name in the sheet and, behind "edt", as the editor's
// object name. Changing it changes both.
struct WeightLossMeasure
{
    const char *field;
    const char *caption;
    const char *unit;
};

// The order here is the order on screen, three to a row, so these 18 entries fill six rows.
constexpr WeightLossMeasure kWeightLossMeasures[] = {
    {"Height", "身高：", "cm"},          {"Weight", "体重：", "kg"},
    {"OnBustGirth", "上胸围：", "cm"},   {"UnderBustGirth", "下胸围：", "cm"},
    {"StomachGirth", "胃围：", "cm"},    {"NavelGirth", "脐围：", "cm"},
    {"AbdomenGirth", "腹围：", "cm"},    {"LeftArm", "胳膊左：", "cm"},
    {"RightArm", "胳膊右：", "cm"},      {"LeftThigh", "大腿左：", "cm"},
    {"RightThigh", "大腿右：", "cm"},    {"LeftCalf", "小腿左：", "cm"},
    {"RightCalf", "小腿右：", "cm"},     {"BB", "BB：", "cm"},
    {"LeftBP", "BP左：", "cm"},          {"RightBP", "BP右：", "cm"},
    {"StandardBustHeight", "标准胸高：", "cm"}, {"StandardWeight", "标准休重：", "kg"},
};

// Free text, so these editors get no validator, and the unit stays empty because the notes grid
// has no unit column.
constexpr WeightLossMeasure kWeightLossNotes[] = {
    {"FatnessCause", "肥胖原因：", ""}, {"MedicalHistory", "病史：", ""}, {"Constipation", "便秘：", ""}};

} // namespace

TfrmMember_Info_WeightLoss::TfrmMember_Info_WeightLoss(MemberFormServices services, int memberId,
                                                       const QString &memberName, QWidget *parent)
    : QDialog(parent), m_s(std::move(services)), m_memberId(memberId)
{
    setObjectName(QStringLiteral("frmMember_Info_WeightLoss"));
    setWindowTitle(QStringLiteral("减肥美体顾客档案"));

    m_name = new QLineEdit(memberName, this);
    m_name->setObjectName(QStringLiteral("edtMemberName"));
    m_name->setReadOnly(true);
    m_methods = new QListWidget(this);
    m_methods->setObjectName(QStringLiteral("C_WeightLossMode"));
    m_methods->setFlow(QListView::LeftToRight);
    m_methods->setWrapping(true);
    m_methods->setMaximumHeight(56);

    auto *measures = new QGridLayout;
    int i = 0;
    for (const WeightLossMeasure &m : kWeightLossMeasures) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(m.field));
        // Allows 0 to 1000 with two decimals. It checks typing only: text put in by setText from
        // the sheet does not pass through it. The editor is its parent and deletes it.
        e->setValidator(new QDoubleValidator(0, 1000, 2, e));
        e->setMaximumWidth(80);
        m_edits.append({QLatin1String(m.field), e});
        // A measure takes three grid columns: caption, editor, unit. For i = 4 this gives row 1
        // and col 3, so its parts stand in columns 3, 4 and 5.
        const int row = i / 3, col = (i % 3) * 3;
        measures->addWidget(new QLabel(QString::fromUtf8(m.caption), this), row, col, Qt::AlignRight);
        measures->addWidget(e, row, col + 1);
        measures->addWidget(new QLabel(QLatin1String(m.unit), this), row, col + 2);
        ++i;
    }
    auto *notes = new QGridLayout;
    i = 0;
    for (const WeightLossMeasure &m : kWeightLossNotes) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(m.field));
        m_edits.append({QLatin1String(m.field), e});
        notes->addWidget(new QLabel(QString::fromUtf8(m.caption), this), i, 0, Qt::AlignRight);
        notes->addWidget(e, i, 1);
        ++i;
    }

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_delete->setObjectName(QStringLiteral("btnDel"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // A focused auto-default button would take Enter as a click. With it off, the key reaches
    // keyPressEvent, which moves the focus on instead.
    for (QPushButton *b : {m_save, m_delete, close})
        b->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("姓名："), this));
    nameRow->addWidget(m_name);
    nameRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(new QLabel(QStringLiteral("减肥美体方法："), this));
    layout->addWidget(m_methods);
    layout->addLayout(measures);
    layout->addLayout(notes);
    layout->addLayout(buttons);
}

// Compares names exactly, case included, and gives nullptr for a field that is in neither table.
QLineEdit *TfrmMember_Info_WeightLoss::Edit(const QString &field) const
{
    for (const auto &e : m_edits)
        if (e.first == field)
            return e.second;
    return nullptr;
}

// Clears the method list first, so a second call does not double the entries.
void TfrmMember_Info_WeightLoss::Prepare()
{
    const QStringList methods{QStringLiteral("吃药"), QStringLiteral("运动"),     QStringLiteral("节食"),
                              QStringLiteral("针灸"), QStringLiteral("手术吸脂"), QStringLiteral("按摩点穴"),
                              QStringLiteral("仪器"), QStringLiteral("其他")};
    m_methods->clear();
    for (int i = 0; i < methods.size(); ++i) {
        auto *item = new QListWidgetItem(methods.at(i), m_methods);
        // Numbers the methods 1 to 8 by position, so reordering the names above would give them
        // other numbers.
        item->setData(Qt::UserRole, i + 1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Without a customer the methods stay unticked and no sheet is opened here.
    if (m_memberId <= 0)
        return;
    try {
        // The sheet must be open before its WeightLossMode text can be read to tick the methods.
        m_s.records.OpenWeightLoss(m_memberId, m_sheet);
        Tvx_CtlTools::CheckListFromEnumStr(m_sheet.asString(QStringLiteral("WeightLossMode")), m_methods);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    // Runs after a failed load too; if the sheet is then not active, the editors are emptied.
    sheetToEdits();
}

void TfrmMember_Info_WeightLoss::sheetToEdits()
{
    for (const auto &[field, e] : std::as_const(m_edits))
        e->setText(m_sheet.isActive() ? m_sheet.asString(field) : QString());
}

void TfrmMember_Info_WeightLoss::btnSaveClick()
{
    // Without a customer or an open sheet there is nothing to write to, and the dialog stays open.
    if (m_memberId <= 0 || !m_sheet.isActive())
        return;
    m_save->setEnabled(false);
    try {
        // The sheet may still be in edit mode if an earlier attempt ended in an exception, so
        // edit() is called only when needed.
        if (!m_sheet.isEditing())
            m_sheet.edit();
        for (const auto &[field, e] : std::as_const(m_edits)) {
            // An emptied editor is stored as null, which keeps "not measured" apart from a
            // measured 0.
            if (e->text().isEmpty())
                m_sheet.setNull(m_sheet.fieldIndex(field));
            else
                m_sheet.setAsString(field, e->text());
        }
        QString modes;
        // The reverse of the ticking in Prepare: the ticks become one text for a single column.
        Tvx_CtlTools::CheckListToEnumStr(modes, m_methods);
        m_sheet.setValue(QStringLiteral("WeightLossMode"), modes);
        m_s.records.SaveWeightLoss(m_memberId, m_sheet);
        // Only a save that went through closes the dialog; after an exception it stays open with
        // the typed values, ready for another try.
        m_save->setEnabled(true);
        accept();
    } catch (const Exception &e) {
        m_save->setEnabled(true);
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmMember_Info_WeightLoss::btnDelClick()
{
    if (MessageService::question(QStringLiteral("确定要删除吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    m_delete->setEnabled(false);
    try {
        // With no customer id there is no sheet to delete, and the dialog just closes as accepted.
        if (m_memberId > 0)
            m_s.records.DeleteWeightLoss(m_memberId);
        m_delete->setEnabled(true);
        accept();
    } catch (const Exception &e) {
        m_delete->setEnabled(true);
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

// Enter works like Tab, so the measures can be typed one after another. Other keys, such as
// Escape, keep the usual dialog behaviour.
void TfrmMember_Info_WeightLoss::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Checks the setting before a widget is built. The dialog lives on the stack and exec() blocks
// until it closes, so nothing outlives the call.
void TfrmMember_Info_WeightLoss::Execute(const MemberFormServices &services, int memberId, const QString &memberName,
                                         QWidget *parent)
{
    if (!services.settings.WeightLossVisible())
        return;
    TfrmMember_Info_WeightLoss sheet(services, memberId, memberName, parent);
    sheet.Prepare();
    sheet.exec();
}

} // namespace quellix
