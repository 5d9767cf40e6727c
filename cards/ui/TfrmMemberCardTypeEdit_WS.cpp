/*
 * Edits one card type, or adds new ones, in a modal dialog over the table held by m_editing. The
 * constructor builds the controls for both sale kinds, hides those of the other kind and lets
 * showRow copy the current table row into them. OK and Apply go back through validateAndSave,
 * which hands fieldValues to m_editing, validates and saves. The two check boxes take a shorter
 * way: each toggle writes its flag to m_editing at once, and m_settingFlags blocks this while
 * showRow fills them. Closing the dialog passes through done, which drops a new type that was not
 * saved.
 */
#include "TfrmMemberCardTypeEdit_WS.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellix {

namespace {

QLabel *redNote(const QString &text)
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: red"));
    return l;
}

// The validator checks typing only, not text set by showRow. The edit owns its validator, and the
// edit itself gets a parent when it is added to a layout.
QLineEdit *numberEdit(bool whole)
{
    auto *e = new QLineEdit;
    if (whole)
        e->setValidator(new QIntValidator(0, 99999999, e));
    else
        e->setValidator(new QDoubleValidator(0, 99999999, 2, e));
    return e;
}

// An empty number field stays null.
QVariant numberOf(const QLineEdit *e, bool whole)
{
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return QVariant();
    // The variant's type follows the field: a whole 30 becomes an int, 12.50 a double.
    return whole ? QVariant(t.toInt()) : QVariant(t.toDouble());
}

// A null field is shown as empty text, which numberOf turns back into null, so an untouched empty
// number field does not become 0 on saving.
QString textOf(const MemTable &t, const char *field)
{
    return t.isNull(QString::fromLatin1(field)) ? QString() : t.asString(QString::fromLatin1(field));
}

} // namespace

// A cardTypeId of 0 starts a new type, another id edits that one. A saleKind of 2 selects the
// count card controls, and other values select the money card ones. build must come first, as the
// rest works on its widgets.
TfrmMemberCardTypeEdit_WS::TfrmMemberCardTypeEdit_WS(TDM_Member &member, int ownShopId, int cardTypeId, int saleKind,
                                                     bool readOnly, QWidget *parent)
    : QDialog(parent), m_editing(member, ownShopId), m_cardTypeId(cardTypeId), m_saleKind(saleKind), m_readOnly(readOnly)
{
    build();
    const bool money = saleKind != 2;
    const QString caption = money ? QStringLiteral("金额卡类型设置") : QStringLiteral("次卡类型设置");
    setWindowTitle(caption);
    m_title->setText(caption);
    for (QWidget *w : QList<QWidget *>{m_pointsLabel, m_pointsRow, m_minimumLabel, m_minimumRow})
        w->setVisible(money);
    m_countLabel->setVisible(!money);
    m_charge->setVisible(money);
    m_toParent->setVisible(money);
    m_countRow->setVisible(!money);
    if (cardTypeId == 0) {
        startNew();
    } else {
        // showRow reads the table's current row, so the row has to be located before it.
        m_editing.Table().locate(QStringLiteral("ID"), cardTypeId);
        const bool shared = m_editing.IsForeignShared();
        showRow();
        if (shared) {
            m_fields->setEnabled(false);
            // This disables the whole button bar, Cancel included, so the dialog is then left with
            // Esc or the window's close button. Read-only mode below leaves Cancel usable.
            m_buttons->setEnabled(false);
            MessageService::information(QStringLiteral("该类型是共享卡类型,不能修改!"), MessageService::hintCaption(), this);
        }
    }
    if (m_readOnly) {
        m_fields->setEnabled(false);
        m_ok->setEnabled(false);
        m_apply->setEnabled(false);
    }
}

// Creates the controls of both sale kinds, so that the other methods can use each pointer without
// asking for the kind; the constructor does the hiding.
void TfrmMemberCardTypeEdit_WS::build()
{
    auto *outer = new QVBoxLayout(this);
    m_title = new QLabel;
    QFont f = m_title->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    m_title->setFont(f);
    outer->addWidget(m_title);

    m_fields = new QWidget;
    auto *grid = new QGridLayout(m_fields);
    int row = 0;
    // Puts label, field and an optional note into columns 0 to 2 and moves to the next row. The
    // label is not kept, so rows that must be hidden are laid out by hand below and advance the
    // same counter.
    const auto addRow = [&](const QString &label, QWidget *field, QWidget *after = nullptr) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(field, row, 1);
        if (after)
            grid->addWidget(after, row, 2);
        ++row;
    };
    m_code = new QLineEdit;
    m_code->setMaxLength(20);
    addRow(QStringLiteral("编　　码"), m_code);
    m_name = new QLineEdit;
    m_name->setMaxLength(50);
    addRow(QStringLiteral("名　　称"), m_name);
    m_discount = new QDoubleSpinBox;
    // The rate is a multiplier: 0.8 leaves 80 percent of the price, 1 gives no discount. The spin
    // box also clamps values set by showRow to this range.
    m_discount->setRange(0, 1);
    m_discount->setSingleStep(0.01);
    m_discount->setDecimals(2);
    addRow(QStringLiteral("折 扣 率"), m_discount, redNote(QStringLiteral("注:0.8表示打8折,依此类推.")));
    // As a line edit this field can be left empty, which is saved as null; a spin box such as
    // m_discount has a number at all times.
    m_baseValue = numberEdit(false);
    addRow(QStringLiteral("卡 面 值"), m_baseValue);
    {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        m_lifeDays = numberEdit(true);
        h->addWidget(m_lifeDays);
        h->addWidget(new QLabel(QStringLiteral("天")));
        addRow(QStringLiteral("有 效 期"), w, redNote(QStringLiteral("注:0 表示没有具体限制")));
    }
    m_gainRote = numberEdit(false);
    m_gainRote->setToolTip(QStringLiteral("系数范围:0.01~1"));
    addRow(QStringLiteral("提成系数"), m_gainRote, new QLabel(QStringLiteral("系数范围:0.01~1")));
    {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        m_jfRate = new QDoubleSpinBox;
        m_jfRate->setRange(0, 100000);
        m_jfRate->setDecimals(2);
        h->addWidget(m_jfRate);
        h->addWidget(new QLabel(QStringLiteral("%")));
        h->addStretch();
        // The label is kept beside its row widget because the constructor has to hide both for
        // count cards.
        m_pointsLabel = new QLabel(QStringLiteral("积 分 比"));
        grid->addWidget(m_pointsLabel, row, 0);
        grid->addWidget(w, row++, 1);
        m_pointsRow = w;
    }
    {
        m_minimum = numberEdit(false);
        m_minimumLabel = new QLabel(QStringLiteral("最小余额"));
        grid->addWidget(m_minimumLabel, row, 0);
        grid->addWidget(m_minimum, row++, 1);
        // Here the row is the edit itself, so the constructor can treat it like the points row.
        m_minimumRow = m_minimum;
    }
    {
        // The two numbers read as one ratio: 100 and 1 mean one count for 100 yuan spent.
        m_countRow = new QWidget;
        auto *h = new QHBoxLayout(m_countRow);
        h->setContentsMargins(0, 0, 0, 0);
        m_countLabel = new QLabel(QStringLiteral("次 数 比"));
        m_timeMoney = new QSpinBox;
        m_timeMoney->setRange(0, 9999999);
        h->addWidget(m_timeMoney);
        h->addWidget(new QLabel(QStringLiteral("元消费")));
        m_timeRate = new QSpinBox;
        m_timeRate->setRange(0, 9999999);
        h->addWidget(m_timeRate);
        h->addWidget(new QLabel(QStringLiteral("次")));
        h->addStretch();
        grid->addWidget(m_countLabel, row, 0);
        grid->addWidget(m_countRow, row++, 1, 1, 2);
    }
    {
        m_charge = new QGroupBox(QStringLiteral("收取会员卡服务费"));
        auto *g = new QGridLayout(m_charge);
        m_cycle = new QComboBox;
        // The item's index is the stored ServiceChargeCycle, from 0 for no charge to 3 for yearly.
        // Reordering the items would change the meaning of saved types, and a further item needs a
        // higher bound in showRow.
        m_cycle->addItems({QStringLiteral("不收取"), QStringLiteral("每月收取"), QStringLiteral("每季收取"), QStringLiteral("每年收取")});
        g->addWidget(new QLabel(QStringLiteral("收取方式")), 0, 0);
        g->addWidget(m_cycle, 0, 1);
        m_chargePrice = numberEdit(false);
        g->addWidget(new QLabel(QStringLiteral("每次收取")), 1, 0);
        g->addWidget(m_chargePrice, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("元")), 1, 2);
        m_chargeMode = new QComboBox;
        // The index is stored as DeductSChargeMode, so here too the order is fixed, with 2 as the
        // bound in showRow.
        m_chargeMode->addItems({QStringLiteral("收费周期首日为收费基准日"), QStringLiteral("新开卡当日为收费基准日"),
                                QStringLiteral("新开卡后过一周期当日为基准日")});
        m_chargeMode->setToolTip(QStringLiteral("如何确定会员卡收服务费第一个收费基准日的方法"));
        g->addWidget(new QLabel(QStringLiteral("基准模式")), 2, 0);
        g->addWidget(m_chargeMode, 2, 1, 1, 2);
        grid->addWidget(m_charge, row++, 0, 1, 3);
    }
    m_showNo = new QSpinBox;
    m_showNo->setRange(0, 999999);
    addRow(QStringLiteral("序　　号"), m_showNo);
    m_remark = new QLineEdit;
    m_remark->setMaxLength(200);
    addRow(QStringLiteral("说　　明"), m_remark);
    m_toParent = new QCheckBox(QStringLiteral("卡为子卡时，积分到主卡"));
    grid->addWidget(m_toParent, row++, 0, 1, 3);
    m_fundAgain = new QCheckBox(QStringLiteral("允许续卡存款"));
    grid->addWidget(m_fundAgain, row++, 0, 1, 3);
    outer->addWidget(m_fields);

    m_buttons = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定(&O)"));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"));
    m_apply = new QPushButton(QStringLiteral("应用(&A)"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    outer->addWidget(m_buttons);

    // The flag goes to m_editing on the toggle and is not part of fieldValues. The test keeps
    // showRow's own setChecked calls from being written back.
    connect(m_toParent, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_settingFlags)
            m_editing.SetFlag(QStringLiteral("AddCentToParentCard"), on);
    });
    connect(m_fundAgain, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_settingFlags)
            m_editing.SetFlag(QStringLiteral("intCanFundAgain"), on);
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The button is off during the save, so a second click cannot start another one. After a
        // failure the dialog stays open with the entered values.
        m_ok->setEnabled(false);
        const bool saved = validateAndSave();
        m_ok->setEnabled(true);
        if (saved)
            accept();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_apply->setEnabled(false);
        // Read before the save, so the choice below does not depend on what happens to
        // m_cardTypeId there. After adding a type the form starts the next one; after changing an
        // existing type it stays on it.
        const bool wasNew = m_cardTypeId == 0;
        const bool saved = validateAndSave();
        m_apply->setEnabled(true);
        if (saved && wasNew)
            startNew();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // findChildren sees only widgets that already sit under m_fields, so this has to follow the
    // layout code. Check boxes get no filter and keep their usual keys.
    for (QWidget *w : m_fields->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
            w->installEventFilter(this);
}

// Copies the table's current row into the controls, hidden ones included.
void TfrmMemberCardTypeEdit_WS::showRow()
{
    const MemTable &t = m_editing.Table();
    m_code->setText(textOf(t, "Code"));
    m_name->setText(textOf(t, "Name"));
    // A type without a stored discount is shown with 1, the full price.
    m_discount->setValue(t.isNull(QStringLiteral("Discount")) ? 1.0 : t.asFloat(QStringLiteral("Discount")));
    m_baseValue->setText(textOf(t, "BaseValue"));
    m_lifeDays->setText(textOf(t, "LifeDays"));
    m_gainRote->setText(textOf(t, "GainMoneyRote"));
    m_jfRate->setValue(t.asFloat(QStringLiteral("JFRate")));
    m_minimum->setText(textOf(t, "AccountMinimumMoney"));
    // Keeps the index on one of the four items: a stored 7 selects item 3, a negative value item
    // 0.
    m_cycle->setCurrentIndex(qBound(0, t.asInteger(QStringLiteral("ServiceChargeCycle")), 3));
    m_chargePrice->setText(textOf(t, "ServiceChargePrice"));
    m_chargeMode->setCurrentIndex(qBound(0, t.asInteger(QStringLiteral("DeductSChargeMode")), 2));
    // The spin boxes hold whole numbers, so a fraction is cut off: 99.5 shows as 99.
    m_timeMoney->setValue(int(t.asFloat(QStringLiteral("TimeMoney"))));
    m_timeRate->setValue(int(t.asFloat(QStringLiteral("TimeRate"))));
    m_showNo->setValue(t.asInteger(QStringLiteral("ShowNO")));
    m_remark->setText(textOf(t, "Remark"));
    // setChecked emits toggled when the state changes; without the guard, merely showing a row
    // would write its flags.
    m_settingFlags = true;
    m_toParent->setChecked(t.asInteger(QStringLiteral("AddCentToParentCard")) != 0);
    // A null flag counts as allowed, and only a stored value of 0 or less clears the box. The box
    // above is set by any value other than 0.
    m_fundAgain->setChecked(t.isNull(QStringLiteral("intCanFundAgain")) || t.asInteger(QStringLiteral("intCanFundAgain")) > 0);
    m_settingFlags = false;
}

// Collects the entries under their table field names. Only the fields of the current sale kind are
// added, so values left in hidden controls do not reach the row.
QVariantMap TfrmMemberCardTypeEdit_WS::fieldValues() const
{
    QVariantMap v{{QStringLiteral("Code"), m_code->text()},
                  {QStringLiteral("Name"), m_name->text()},
                  {QStringLiteral("Discount"), m_discount->value()},
                  {QStringLiteral("BaseValue"), numberOf(m_baseValue, false)},
                  {QStringLiteral("LifeDays"), numberOf(m_lifeDays, true)},
                  {QStringLiteral("GainMoneyRote"), numberOf(m_gainRote, false)},
                  {QStringLiteral("ShowNO"), m_showNo->value()},
                  {QStringLiteral("Remark"), m_remark->text()}};
    if (m_saleKind == 2) {
        v.insert(QStringLiteral("TimeMoney"), double(m_timeMoney->value()));
        v.insert(QStringLiteral("TimeRate"), double(m_timeRate->value()));
    } else {
        v.insert(QStringLiteral("JFRate"), m_jfRate->value());
        v.insert(QStringLiteral("AccountMinimumMoney"), numberOf(m_minimum, false));
        v.insert(QStringLiteral("ServiceChargeCycle"), m_cycle->currentIndex());
        v.insert(QStringLiteral("ServiceChargePrice"), numberOf(m_chargePrice, false));
        v.insert(QStringLiteral("DeductSChargeMode"), m_chargeMode->currentIndex());
    }
    return v;
}

// Returns true only when Save reports success. Exceptions of this type end here as a message and
// false, so the click handlers get to enable their button again.
bool TfrmMemberCardTypeEdit_WS::validateAndSave()
{
    try {
        // Has to precede Validate, which is given only the kind and the id and not the entered
        // values.
        m_editing.Apply(fieldValues());
        if (const auto failure = m_editing.Validate(m_saleKind, m_cardTypeId)) {
            // Only a failure on the code or the name moves the focus, so the user can correct it
            // once the message is closed.
            if (failure->focus == CardTypeEditing::Focus::Code)
                m_code->setFocus();
            else if (failure->focus == CardTypeEditing::Focus::Name)
                m_name->setFocus();
            MessageService::information(failure->message, MessageService::hintCaption(), this);
            return false;
        }
        return m_editing.Save(m_cardTypeId);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

// Serves the constructor and Apply alike. The id goes back to 0, so the next save counts as a new
// type again, while the sale kind stays.
void TfrmMemberCardTypeEdit_WS::startNew()
{
    m_cardTypeId = 0;
    try {
        m_editing.StartNew(m_saleKind);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
    showRow();
    m_name->setFocus();
}

// accept and reject both end here, and closing the window leads to reject, so one override covers
// these ways out.
void TfrmMemberCardTypeEdit_WS::done(int result)
{
    // No unsaved new type stays in the list; a saved one stays as posted.
    m_editing.DropUnsaved();
    QDialog::done(result);
}

// Lets Enter and the arrow keys move between fields. Returning true swallows the key, so Enter
// does not go on to press one of the dialog's buttons.
bool TfrmMemberCardTypeEdit_WS::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Null for combo boxes and spin boxes, which therefore get only the Enter handling and keep
    // their own arrow keys. In the test for code and name below it is set, as both are line edits.
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The code and the name move on only once they are filled.
        if ((watched == m_code || watched == m_name) && edit->text().trimmed().isEmpty())
            return true;
        focusNextChild();
        return true;
    }
    // With a selection the arrows keep their normal use. Otherwise they leave the field at its
    // ends: in ABC, Right moves on from position 3 but only moves the cursor from 2. In an empty
    // field both arrows leave at once.
    if (edit && !edit->hasSelectedText()) {
        if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0) {
            focusPreviousChild();
            return true;
        }
        if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog is closed and does not tell the caller whether anything was saved.
void TfrmMemberCardTypeEdit_WS::ShowCardTypeEditor(TDM_Member &member, int ownShopId, int cardTypeId, int saleKind,
                                                   bool readOnly, QWidget *parent)
{
    TfrmMemberCardTypeEdit_WS form(member, ownShopId, cardTypeId, saleKind, readOnly, parent);
    form.exec();
}

} // namespace quellix
