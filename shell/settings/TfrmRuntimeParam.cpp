/*
 * Builds a tabbed settings dialog from the field list of the model and keeps the two in step. The
 * constructor makes one control per field through buildControl; from then on an edit goes into the
 * model at once, and showValues carries the model's values back into the controls. m_showing marks
 * that second direction, so that filling a control is not taken for an edit. Showing the form
 * loads the model, and nothing typed on the pages is saved until BtnApplyClick has checked it.
 * Work that may fail runs inside guarded, which turns an Exception into a message.
 */
#include "TfrmRuntimeParam.h"

#include "RuntimeParamServices.h"
#include "Tfm_ExtraPayModeSetting.h"
#include "core/gui/MaxLengthNotice.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quellix {

namespace {


// A write-only field: shows "已设置" while a value is stored, takes a new one
// when typed, and offers to clear it; the stored value never comes back.
class SecretEdit : public QWidget
{
public:
    // The edit and its button are public because buildControl connects them and showValues fills
    // them; this class holds no logic of its own.
    explicit SecretEdit(QWidget *parent) : QWidget(parent)
    {
        edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        clear = new QPushButton(QStringLiteral("清除"), this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit, 1);
        row->addWidget(clear);
        // Focus given to the composite widget goes on to the line edit, so tabbing or a label
        // shortcut ends where one can type.
        setFocusProxy(edit);
    }
    QLineEdit *edit = nullptr;
    QPushButton *clear = nullptr;
};

} // namespace

TfrmRuntimeParam::TfrmRuntimeParam(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_common(common), m_services(services), m_model(sys, common, services)
{
    setWindowTitle(QStringLiteral("系统运行参数"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_pages = new QTabWidget(this);
    QList<QVBoxLayout *> pageLayouts;
    // The tabs are made first because a field's page number is an index into pageLayouts. A page
    // number must therefore lie below the count of captions.
    for (const QString &caption : TRuntimeParamModel::PageCaptions()) {
        auto *scroll = new QScrollArea(m_pages);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        auto *layout = new QVBoxLayout(content);
        scroll->setWidget(content);
        m_pages->addTab(scroll, caption);
        pageLayouts << layout;
    }

    // Controls in the order of the model, grouped as it says.
    QHash<QString, QFormLayout *> forms;
    for (const SettingField &f : m_model.Fields()) {
        // The page is part of the key, so two pages may use the same group caption: group "A" on
        // pages 1 and 2 gives "1/A" and "2/A". Fields with the same key share one box, even when
        // others stand between them in the list.
        const QString key = QString::number(f.page) + QLatin1Char('/') + f.group;
        QFormLayout *form = forms.value(key);
        if (!form) {
            QWidget *holder = pageLayouts[f.page]->parentWidget();
            if (f.group.isEmpty()) {
                auto *box = new QWidget(holder);
                form = new QFormLayout(box);
                form->setContentsMargins(0, 0, 0, 0);
                pageLayouts[f.page]->addWidget(box);
            } else {
                auto *box = new QGroupBox(f.group, holder);
                form = new QFormLayout(box);
                pageLayouts[f.page]->addWidget(box);
            }
            form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
            form->setRowWrapPolicy(QFormLayout::DontWrapRows);
            forms.insert(key, form);
        }
        QWidget *control = buildControl(f);
        control->setParent(form->parentWidget());
        control->setObjectName(f.name);
        if (!f.hint.isEmpty())
            control->setToolTip(f.hint);
        m_controls.insert(f.name, control);
        // These kinds show their caption themselves or have none, so they take the whole row; a
        // label beside them would say it twice.
        const bool spans = f.kind == SettingKind::Check || f.kind == SettingKind::Label || f.kind == SettingKind::Button
                           || f.kind == SettingKind::Radio || f.caption.isEmpty();
        if (spans)
            form->addRow(control);
        else
            form->addRow(f.caption, control);
    }
    // The stretch comes after the last group, so on a short page the groups stay at the top
    // instead of spreading out.
    for (QVBoxLayout *layout : pageLayouts)
        layout->addStretch();

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
    setFixedSize(820, 640);

    // A cancelled chooser gives an empty string, which becomes nullopt here so that the caller
    // keeps the path it had.
    ChooseFolder = [](QWidget *parent, const QString &start) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("请选择路径"), start);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
}

void TfrmRuntimeParam::ShowRuntimeParam(TDMSys &sys, Tdm_Common &common, RuntimeParamServices &services, bool readOnly,
                                        QWidget *parent)
{
    TfrmRuntimeParam form(sys, common, services, parent);
    // Must come before exec: showing the form runs refreshEnabled, which looks at m_readOnly.
    if (readOnly)
        form.SetReadOnly();
    form.exec();
}

// Closes the ways to save. The two buttons named below act at once, without going through
// BtnApplyClick, so they have to be disabled as well. The other controls stay usable, but their
// edits get no further than the model.
void TfrmRuntimeParam::SetReadOnly()
{
    btnOK->setEnabled(false);
    btnApply->setEnabled(false);
    // A folder whose rows were not handed in has no button here.
    for (const char *writer : {"Btn_WeiXinMsgRemark", "Btn_ExtraPayModeSetting"}) {
        if (QWidget *button = m_controls.value(QLatin1String(writer)))
            button->setEnabled(false);
    }
    // Without this flag the next refreshEnabled would switch those two buttons on again.
    m_readOnly = true;
}

// Makes the control for one field and connects its change signal to the model. showValues casts
// each control back by the field's kind, so a new widget type here needs the matching change
// there.
QWidget *TfrmRuntimeParam::buildControl(const SettingField &f)
{
    const QString name = f.name;
    // Shared by the editable kinds below. It holds the name by value because the connections
    // outlive this call, and it refreshes all enabled states because one setting may decide
    // whether another can be used.
    const auto set = [this, name](const QVariant &v) {
        if (m_showing)
            return;
        m_model.SetValue(name, v);
        refreshEnabled();
    };
    switch (f.kind) {
    case SettingKind::Check: {
        auto *box = new QCheckBox(f.caption, this);
        connect(box, &QCheckBox::toggled, this, [set](bool on) { set(on); });
        return box;
    }
    case SettingKind::Choice: {
        auto *combo = new QComboBox(this);
        for (const auto &choice : f.choices)
            combo->addItem(choice.first, choice.second);
        // Index -1 means no selection and is stored as an invalid value, which showValues turns
        // back into -1.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, set, name](int index) {
            set(index < 0 ? QVariant() : combo->itemData(index));
            // Runs after set, so the model already knows the new format when it adapts the width.
            // The m_showing test keeps the nested showValues from starting again while the
            // controls are being filled.
            if (!m_showing && name == QLatin1String("C_SaleBill_DefaultPrintFMT")) {
                m_model.ApplyPrintFormatWidth();
                showValues();
            }
        });
        return combo;
    }
    case SettingKind::Radio: {
        // Inside a group of the same caption the options need no title of their own.
        auto *box = new QGroupBox(f.caption == f.group ? QString() : f.caption, this);
        auto *group = new QButtonGroup(box);
        auto *column = new QVBoxLayout(box);
        for (const auto &choice : f.choices) {
            auto *radio = new QRadioButton(choice.first, box);
            group->addButton(radio, choice.second);
            column->addWidget(radio);
        }
        // Switching options emits twice, once for the button going off and once for the one going
        // on. The second carries the new value, so the first is dropped.
        connect(group, &QButtonGroup::idToggled, this, [set](int id, bool on) {
            if (on)
                set(id);
        });
        return box;
    }
    case SettingKind::Int: {
        auto *spin = new QSpinBox(this);
        // The limit is a double and may exceed what int can hold: 3000000000 is cut to 2147483647
        // before the cast, which would otherwise be undefined.
        spin->setRange(int(f.minimum), int(qMin(f.maximum, 2147483647.0)));
        connect(spin, &QSpinBox::valueChanged, this, [set](int v) { set(v); });
        return spin;
    }
    case SettingKind::Real: {
        auto *spin = new QDoubleSpinBox(this);
        // The decimals go first because the spin box rounds its range to them. With the default of
        // two, a minimum of 0.001 would become 0.00.
        spin->setDecimals(f.decimals);
        spin->setRange(f.minimum, f.maximum);
        spin->setSingleStep(f.step);
        if (f.decimals == 0)
            spin->setGroupSeparatorShown(true);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [set](double v) { set(v); });
        return spin;
    }
    case SettingKind::Text: {
        auto *edit = new QLineEdit(this);
        if (f.maxLength > 0) {
            edit->setMaxLength(f.maxLength);
            MaxLengthNotice::Attach(edit);
        }
        connect(edit, &QLineEdit::textChanged, this, [set](const QString &t) { set(t); });
        return edit;
    }
    case SettingKind::Memo: {
        auto *memo = new QPlainTextEdit(this);
        memo->setFixedHeight(60);
        connect(memo, &QPlainTextEdit::textChanged, this, [set, memo] { set(memo->toPlainText()); });
        return memo;
    }
    case SettingKind::Path: {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *edit = new QLineEdit(box);
        // The path can't be typed; it changes through the chooser, which is why the click handler
        // writes both the model and the box.
        edit->setReadOnly(true);
        auto *choose = new QPushButton(QStringLiteral("选择"), box);
        choose->setToolTip(f.hint);
        row->addWidget(edit, 1);
        row->addWidget(choose);
        connect(choose, &QPushButton::clicked, this, [this, name, edit] {
            guarded([&] {
                if (const auto folder = ChooseFolder(this, m_model.Value(name).toString())) {
                    m_model.SetValue(name, *folder);
                    edit->setText(*folder);
                }
            });
        });
        return box;
    }
    case SettingKind::Time: {
        auto *time = new QTimeEdit(this);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        connect(time, &QTimeEdit::timeChanged, this, [set](const QTime &t) { set(t); });
        return time;
    }
    case SettingKind::Secret: {
        auto *secret = new SecretEdit(this);
        // textEdited fires for typing but not for setText or clear. So neither showValues nor the
        // clear button can record a "replace" by accident, and no m_showing test is needed.
        connect(secret->edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
            // The map is read, changed and stored back whole, so that its "set" entry, which
            // showValues needs, survives.
            QVariantMap v = m_model.Value(name).toMap();
            v.insert(QStringLiteral("action"), QStringLiteral("replace"));
            v.insert(QStringLiteral("text"), text);
            m_model.SetValue(name, v);
        });
        connect(secret->clear, &QPushButton::clicked, this, [this, name, secret] {
            QVariantMap v = m_model.Value(name).toMap();
            v.insert(QStringLiteral("action"), QStringLiteral("clear"));
            // Drops a value typed before the button was pressed, so that "clear" doesn't travel
            // with leftover text.
            v.remove(QStringLiteral("text"));
            m_model.SetValue(name, v);
            secret->edit->clear();
            secret->edit->setPlaceholderText(QString());
        });
        return secret;
    }
    case SettingKind::Label: {
        auto *label = new QLabel(f.caption, this);
        label->setWordWrap(true);
        return label;
    }
    case SettingKind::Button: {
        auto *button = new QPushButton(f.caption, this);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, name] { buttonClick(name); });
        return button;
    }
    }
    // A kind without a case above still gets a widget, because refreshEnabled uses each field's
    // control without a null test.
    return new QWidget(this);
}

// Loading hangs on the show event, so the values are in the controls before the dialog appears,
// and the constructor needs no load.
void TfrmRuntimeParam::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmRuntimeParam::FormShow()
{
    m_pages->setCurrentIndex(0);
    // A failed load is reported and the form still opens, showing whatever the model holds at that
    // point.
    guarded([this] { m_model.Load(); });
    showValues();
}

void TfrmRuntimeParam::showValues()
{
    // The setters below emit the same signals as a user's edit. A spin box with the range 1 to 100
    // shows a stored 0 as 1; without the flag that 1 would be written into the model.
    m_showing = true;
    for (const SettingField &f : m_model.Fields()) {
        QWidget *w = m_controls.value(f.name);
        const QVariant v = m_model.Value(f.name);
        switch (f.kind) {
        case SettingKind::Check:
            static_cast<QCheckBox *>(w)->setChecked(v.toBool());
            break;
        case SettingKind::Choice: {
            auto *combo = static_cast<QComboBox *>(w);
            // findData gives -1 for a value that is not among the choices, so an unknown value
            // leaves the box empty rather than showing a wrong choice.
            combo->setCurrentIndex(v.isValid() ? combo->findData(v.toInt()) : -1);
            break;
        }
        case SettingKind::Radio:
            for (QRadioButton *radio : w->findChildren<QRadioButton *>()) {
                QButtonGroup *group = radio->group();
                radio->setChecked(group && group->id(radio) == v.toInt() && v.isValid());
            }
            break;
        case SettingKind::Int:
            static_cast<QSpinBox *>(w)->setValue(v.toInt());
            break;
        case SettingKind::Real:
            static_cast<QDoubleSpinBox *>(w)->setValue(v.toDouble());
            break;
        case SettingKind::Text:
            static_cast<QLineEdit *>(w)->setText(v.toString());
            break;
        case SettingKind::Memo:
            static_cast<QPlainTextEdit *>(w)->setPlainText(v.toString());
            break;
        case SettingKind::Path:
            w->findChild<QLineEdit *>()->setText(v.toString());
            break;
        case SettingKind::Time:
            static_cast<QTimeEdit *>(w)->setTime(v.toTime());
            break;
        case SettingKind::Secret: {
            auto *secret = static_cast<SecretEdit *>(w);
            const QVariantMap map = v.toMap();
            const QString action = map.value(QStringLiteral("action")).toString();
            // Text comes back into the box only if it was typed and is waiting to be saved; a
            // stored secret is hinted at by the placeholder alone.
            secret->edit->setText(action == QLatin1String("replace") ? map.value(QStringLiteral("text")).toString() : QString());
            // With "set" true and action "clear" the placeholder stays empty, as the pending clear
            // is already shown as done.
            const bool set = map.value(QStringLiteral("set")).toBool() && action != QLatin1String("clear");
            secret->edit->setPlaceholderText(set ? TRuntimeParamModel::SecretShownText() : QString());
            break;
        }
        default:
            break;
        }
    }
    // Reset before the refresh, which was held back during the loop and now runs once for all
    // fields.
    m_showing = false;
    refreshEnabled();
}

void TfrmRuntimeParam::refreshEnabled()
{
    for (const SettingField &f : m_model.Fields()) {
        const bool writes = f.name == QLatin1String("Btn_WeiXinMsgRemark") || f.name == QLatin1String("Btn_ExtraPayModeSetting");
        m_controls.value(f.name)->setEnabled(m_model.IsEnabled(f.name) && !(m_readOnly && writes));
    }
}

// Qt does not support exceptions passing through its signal dispatch, so handlers run their work
// through here. Other exception types are not caught.
void TfrmRuntimeParam::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

// Returns true once the save has gone through. A failed check or an exception from the save leaves
// saved false, and BtnOKClick then keeps the dialog open.
bool TfrmRuntimeParam::BtnApplyClick()
{
    bool saved = false;
    if (m_readOnly)
        return saved;
    guarded([this, &saved] {
        // The result is held back until showValues has run, so the controls show what the check
        // changed even when it refuses the values.
        const QString failed = m_model.Check();
        // The trimmed common password is what the box shows from now on.
        showValues();
        if (!failed.isEmpty())
            throw Exception(failed);
        const bool restart = m_model.Save();
        saved = true;
        if (restart)
            MessageService::information(TRuntimeParamModel::RestartMessage(), MessageService::hintCaption(), this);
    });
    return saved;
}

void TfrmRuntimeParam::BtnOKClick()
{
    // The handler is public and can be called while its button is disabled, so the flag is tested
    // here too.
    if (m_readOnly)
        return;
    if (BtnApplyClick())
        accept();
}

void TfrmRuntimeParam::buttonClick(const QString &name)
{
    // Dispatches by field name, so renaming a button in the model's list silently cuts it off from
    // its action here.
    guarded([this, &name] {
        if (name == QLatin1String("btnSaleSMSContentEdit")) {
            m_services.ShowSaleSMSContentEditor(this);
        } else if (name == QLatin1String("Btn_ProtectPwd")) {
            m_services.ShowProtectPassword(this);
        } else if (name == QLatin1String("btnSaleBillPrintDefault")) {
            m_model.LoadPrintDefaults();
            showValues();
        } else if (name == QLatin1String("Btn_WeiXinMsgRemark")) {
            // Takes effect at once, without waiting for the apply button.
            m_model.SaveWeiXinMsgRemark();
            MessageService::information(QStringLiteral("发送给会员微信信息的附言已更新"), MessageService::hintCaption(), this);
        } else if (name == QLatin1String("btnVisualCard_PrintFmt_Set")) {
            m_services.ShowVisualCardPrintFormats(this, 1);
        } else if (name == QLatin1String("btnVCOption")) {
            // Reads the device from the model, so a choice just made on the page counts before it
            // is saved. No choice converts to 0 and gives the "无设备" message.
            const int device = m_model.Value(QStringLiteral("C_VisualCardDevice")).toInt();
            if (device != 1 && device != 2)
                MessageService::information(QStringLiteral("无设备"), MessageService::hintCaption(), this);
            else
                m_services.ShowVisualCardOptions(this, device);
        } else if (name == QLatin1String("Btn_ExtraPayModeSetting")) {
            Tfm_ExtraPayModeSetting::ShowExtraPayModeSetting(m_common, m_services, this);
        }
    });
}

} // namespace quellix
