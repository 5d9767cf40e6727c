/*
 * Edits one employee's master data together with the fingerprints. The constructor builds the
 * widgets; Prepare() must then fill the choice lists and load the record or start a new one, and
 * its result tells whether the form can be used. m_record is the link between form and store:
 * showRecord() writes it to the fields and collect() reads them back. Save() stores the employee
 * first and the fingerprints second, so the second step can fail with the first already done. A
 * card read while the window is active fills the card field.
 */
#include "TfrmEmployeeEdit.h"
#include "staff/IStaffSystem.h"

#include "staff/StaffStores.h"
#include "FieldNavigation.h"
#include "TFram_EmployeeEnroll.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "devices/Tdm_CardDevice.h"
#include "staff/EmployeeEnrollStore.h"
#include "staff/EmployeeStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Used for reading and writing alike, so dates written by dateValue() can be read back by
// setDate().
const QString kStoredDate = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A date field at its minimum shows nothing: the employee has no such date.
const QDate kNoDate(1900, 1, 1);

// Builds a date field that can look empty. Qt ignores an empty special text, so a single space
// stands in for it at the minimum date.
QDateEdit *dateField(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setCalendarPopup(true);
    edit->setDate(kNoDate);
    return edit;
}

// Turns the placeholder back into a null value. 5 March 2024 becomes the text 2024-03-05 with a
// midnight time, while 1 January 1900 cannot be stored as a real date.
QVariant dateValue(const QDateEdit *edit)
{
    return edit->date() <= kNoDate ? QVariant() : QVariant(edit->date().startOfDay().toString(kStoredDate));
}

void setDate(QDateEdit *edit, const QVariant &stored)
{
    // Try the full stored form first, then the first ten characters as a plain date.
    // 2024-03-05T08:30:00 fails the first attempt and succeeds as 2024-03-05; null or unreadable
    // input ends as an empty field.
    QDateTime moment = QDateTime::fromString(stored.toString(), kStoredDate);
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(stored.toString().left(10), Qt::ISODate), QTime());
    edit->setDate(moment.date().isValid() ? moment.date() : kNoDate);
}

// A list of names stored as the name; a blank entry first.
void fillNames(QComboBox *combo, const PickList &list)
{
    combo->clear();
    combo->addItem(QString());
    for (int i = 0; i < list.count(); ++i)
        combo->addItem(list.text(i));
}

// A list stored as the entry's id; a blank entry (0) first.
void fillIds(QComboBox *combo, const PickList &list)
{
    combo->clear();
    combo->addItem(QString(), 0);
    for (int i = 0; i < list.count(); ++i)
        combo->addItem(list.text(i), list.id(i));
}

// Adds a stored name that the list lacks. Without this the box would show blank, and collect()
// would overwrite the employee's value with an empty text.
void selectName(QComboBox *combo, const QString &name)
{
    if (!name.isEmpty() && combo->findText(name) < 0)
        combo->addItem(name);
    combo->setCurrentIndex(std::max(0, combo->findText(name)));
}

void selectId(QComboBox *combo, int id)
{
    // Unlike names, an unknown id is not added, since there is no text to show for it; the blank
    // entry with id 0 is selected.
    combo->setCurrentIndex(std::max(0, combo->findData(id)));
}

} // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit(const StaffServices &services, int mode, int employeeId, int presetJob, QWidget *parent)
    : QDialog(parent), m_services(services), m_mode(mode), m_presetJob(presetJob)
{
    setWindowTitle(QStringLiteral("员工信息"));
    // The callbacks capture the system pointer itself rather than the dialog or the constructor's
    // argument. The system must live as long as the store that holds them.
    m_store = services.stores->Employees(
        [s = services.system](const QString &sql, const QString &kind) { return s->MakeNewCode(sql, kind); },
        [s = services.system](int employeeId) { s->QueueEmployee(employeeId); });
    m_enrollStore = services.stores->Enrollments();
    // Until Prepare() runs, the record holds nothing but this id, which tells it which employee to
    // load.
    m_record[QStringLiteral("intID")] = employeeId;

    lblHeadline = new QLabel(QStringLiteral("员工设置"), this);
    QFont headline = lblHeadline->font();
    headline.setPointSizeF(headline.pointSizeF() * 1.5);
    headline.setBold(true);
    lblHeadline->setFont(headline);

    edtCode = new QLineEdit(this);
    edtName = new QLineEdit(this);
    cmbSex = new QComboBox(this);
    edtBirthday = dateField(this);
    edtCardNO = new QLineEdit(this);
    edtWork = dateField(this);
    cmbDept = new QComboBox(this);
    cmbJob = new QComboBox(this);
    cmbDiploma = new QComboBox(this);
    edtNativePlace = new QLineEdit(this);
    edtBasePay = new QDoubleSpinBox(this);
    // Wide enough for what a person may type, sign included: the store
    // refuses a base pay out of its range in words rather than the box
    // quietly dropping the sign or the digits.
    edtBasePay->setRange(-999999999999.99, 999999999999.99);
    edtBasePay->setDecimals(2);
    edtBasePay->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtEmpCardCode = new QLineEdit(this);
    edtMobile = new QLineEdit(this);
    edtLinkTel = new QLineEdit(this);
    edtPostNO = new QLineEdit(this);
    edtQQ = new QLineEdit(this);
    edtEMail = new QLineEdit(this);
    edtAddress = new QLineEdit(this);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    const std::pair<const char *, QWidget *> cells[] = {
        {"编　　码", edtCode},     {"姓　　名", edtName},   {"性　　别", cmbSex},       {"出生日期", edtBirthday},
        {"身份证号", edtCardNO},   {"入职日期", edtWork},   {"所属部门", cmbDept},      {"职　　务", cmbJob},
        {"学　　历", cmbDiploma},  {"籍　　贯", edtNativePlace}, {"基本工资", edtBasePay}, {"卡　　号", edtEmpCardCode},
        {"移动电话", edtMobile},   {"联系电话", edtLinkTel}, {"邮　　编", edtPostNO},   {"QQ", edtQQ},
        {"E_Mail", edtEMail},
    };
    int index = 0;
    for (const auto &[caption, field] : cells) {
        // Two label and field pairs share a row. Index 5, the hire date, gives row 2 and column 2
        // for the label, with the field in column 3.
        const int row = index / 2;
        const int col = (index % 2) * 2;
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        fields->addWidget(label, row, col);
        fields->addWidget(field, row, col + 1);
        field->setMinimumWidth(170);
        ++index;
    }
    // Rounds up to the first free row: 17 cells fill rows 0 to 8, and (17 + 1) / 2 gives row 9.
    const int addressRow = (index + 1) / 2;
    auto *addressLabel = new QLabel(QStringLiteral("家庭住址"), this);
    addressLabel->setBuddy(edtAddress);
    fields->addWidget(addressLabel, addressRow, 0);
    // Spans three columns so that the address reaches the right edge of the second field column.
    fields->addWidget(edtAddress, addressRow, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    pnlEnroll = new QGroupBox(QStringLiteral("指纹"), this);
    frmEnroll = new TFram_EmployeeEnroll(*services.enroll, *m_enrollStore, [s = services.system] { return s->CanUseEnroll(); },
                                         pnlEnroll);
    auto *enrollLayout = new QVBoxLayout(pnlEnroll);
    enrollLayout->addWidget(frmEnroll);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them.
    btnOK->setAutoDefault(false);
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeadline);
    layout->addLayout(fields);
    layout->addWidget(pnlEnroll);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Tab order follows the fields as laid out, row by row.
    QList<QWidget *> order;
    for (const auto &cell : cells)
        order << cell.second;
    // The three buttons must stay last, because the navigation loop below leaves out the final
    // three entries.
    order << edtAddress << btnOK << btnApply << btnCancel;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    auto *navigation = new FieldNavigation(this);
    for (int i = 0; i < order.size() - 3; ++i)
        navigation->watch(order[i]);

    connect(btnOK, &QPushButton::clicked, this, &TfrmEmployeeEdit::BtnOKClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmEmployeeEdit::BtnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The card device is optional. The owner object is a member, so the callback's use of this
    // dialog ends with the dialog.
    if (services.cardDevice)
        m_cardOwner = std::make_unique<CardEventOwner>(*services.cardDevice, [this] { CardStatusChanged(); });
}

TfrmEmployeeEdit::~TfrmEmployeeEdit() = default;

// Fills the lists before any record is shown, because selecting a department or job looks its id
// up in them. A failure on the way is reported here and returned as false.
bool TfrmEmployeeEdit::Prepare()
{
    try {
        if (!m_services.system->EnrollEnabled()) {
            pnlEnroll->hide();
            adjustSize();
        }
        PickList list;
        m_store->FillBaseDataList(list, QStringLiteral("性别"));
        fillNames(cmbSex, list);
        // The same list object serves four fills and is emptied in between, so that no entries run
        // over into the next box.
        list.clear();
        m_store->FillBaseDataList(list, QStringLiteral("学历"));
        fillNames(cmbDiploma, list);
        list.clear();
        m_store->FillBaseDataList(list, QStringLiteral("部门信息"));
        fillIds(cmbDept, list);
        list.clear();
        m_store->FillBaseDataList(list, QStringLiteral("职务信息"));
        fillIds(cmbJob, list);
        if (m_mode == ModeNew) {
            startNew();
            return true;
        }
        m_record = m_store->Load(EmployeeId());
        showRecord();
        // isHidden() reflects the explicit hide() above; isVisible() would also be false merely
        // because the dialog is not on screen yet.
        if (!pnlEnroll->isHidden())
            frmEnroll->Bind(EmployeeId());
        return true;
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

// Asks for the kind of employee and starts an empty record, from Prepare() and again after a new
// employee was applied. It does not catch exceptions; both callers do.
void TfrmEmployeeEdit::startNew()
{
    // Any answer other than Yes makes a trial employee.
    const bool regular = MessageService::question(QStringLiteral("如果要新增正式员工，请选择'是'；否则为试用期员工！"),
                                                  MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes;
    m_record = m_store->NewRecord(regular, m_presetJob);
    // Save() leaves the mode at ModeSaved, so it has to be set back for the next employee.
    m_mode = ModeNew;
    showRecord();
    if (!pnlEnroll->isHidden())
        frmEnroll->Bind(0);
    edtName->setFocus();
}

void TfrmEmployeeEdit::showRecord()
{
    const auto text = [this](const char *column) { return m_record.value(QLatin1String(column)).toString(); };
    edtCode->setText(text("vhrCode"));
    edtName->setText(text("vhrName"));
    selectName(cmbSex, text("vhrSex"));
    setDate(edtBirthday, m_record.value(QStringLiteral("dtmBirthday")));
    edtCardNO->setText(text("vhrCardNO"));
    setDate(edtWork, m_record.value(QStringLiteral("dtmWork")));
    selectId(cmbDept, m_record.value(QStringLiteral("intDeptID")).toInt());
    selectId(cmbJob, m_record.value(QStringLiteral("intJobID")).toInt());
    selectName(cmbDiploma, text("vhrDiploma"));
    // The key is spelled vrh, here and in collect(); changing one side alone would lose the value.
    edtNativePlace->setText(text("vrhNativePlace"));
    edtBasePay->setValue(m_record.value(QStringLiteral("decBasePay")).toDouble());
    edtEmpCardCode->setText(text("vhrEmpCardCode"));
    edtMobile->setText(text("vhrMobile"));
    edtLinkTel->setText(text("vhrLinkTel"));
    edtPostNO->setText(text("vhrPostNO"));
    edtQQ->setText(text("vhrQQ"));
    edtEMail->setText(text("vhrEMail"));
    edtAddress->setText(text("vhrAddress"));
}

// Writes the fields over m_record. Columns without a field, such as intID, keep their values, and
// the record holds the typed input even when the check then refuses it.
void TfrmEmployeeEdit::collect()
{
    QVariantMap &r = m_record;
    r[QStringLiteral("vhrCode")] = edtCode->text();
    r[QStringLiteral("vhrName")] = edtName->text();
    r[QStringLiteral("vhrSex")] = cmbSex->currentText();
    r[QStringLiteral("dtmBirthday")] = dateValue(edtBirthday);
    r[QStringLiteral("vhrCardNO")] = edtCardNO->text();
    r[QStringLiteral("dtmWork")] = dateValue(edtWork);
    r[QStringLiteral("intDeptID")] = cmbDept->currentData().toInt();
    r[QStringLiteral("intJobID")] = cmbJob->currentData().toInt();
    r[QStringLiteral("vhrDiploma")] = cmbDiploma->currentText();
    r[QStringLiteral("vrhNativePlace")] = edtNativePlace->text();
    r[QStringLiteral("decBasePay")] = edtBasePay->value();
    r[QStringLiteral("vhrEmpCardCode")] = edtEmpCardCode->text();
    r[QStringLiteral("vhrMobile")] = edtMobile->text();
    r[QStringLiteral("vhrLinkTel")] = edtLinkTel->text();
    r[QStringLiteral("vhrPostNO")] = edtPostNO->text();
    r[QStringLiteral("vhrQQ")] = edtQQ->text();
    r[QStringLiteral("vhrEMail")] = edtEMail->text();
    r[QStringLiteral("vhrAddress")] = edtAddress->text();
}

// Maps a refused column to the widget that gets the focus. An unlisted or empty column falls back
// to the code field, so the result is never null once the form is built.
QWidget *TfrmEmployeeEdit::fieldOf(const QString &column) const
{
    if (column == QLatin1String("vhrName"))
        return edtName;
    if (column == QLatin1String("vhrEmpCardCode"))
        return edtEmpCardCode;
    if (column == QLatin1String("decBasePay"))
        return edtBasePay;
    return edtCode;
}

// Returns true when both employee and fingerprints are stored. False can therefore also mean that
// the employee was stored and the fingerprints were not; a message has been shown in either case.
bool TfrmEmployeeEdit::Save()
{
    collect();
    try {
        QString field;
        const QString refusal = m_store->Check(m_record, &field);
        if (!refusal.isEmpty()) {
            MessageService::warning(refusal, MessageService::hintCaption(), this);
            fieldOf(field)->setFocus();
            return false;
        }
        m_store->Save(m_record);
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    // The employee stays stored when his fingers fail to follow.
    try {
        // Has to follow the employee's save, because the fingerprints are filed under the
        // employee's id.
        frmEnroll->Save(EmployeeId());
    } catch (const Exception &e) {
        // The employee exists by now, so the mode moves on in spite of the failure.
        m_mode = ModeSaved;
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    m_mode = ModeSaved;
    return true;
}

void TfrmEmployeeEdit::BtnOKClick()
{
    if (Save())
        accept();
}

void TfrmEmployeeEdit::BtnApplyClick()
{
    // Must be read before Save(), after which a new employee has an id as well.
    const bool wasNew = EmployeeId() == 0;
    // An existing employee stays on the form after applying. A new one gives way to the next empty
    // record, unless saving failed, in which case the form keeps the input for another try.
    if (!Save() || !wasNew)
        return;
    try {
        // Save() has its own handlers, but startNew() reaches the store again and can throw.
        startNew();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

// accept() and reject() both end here, so one place covers leaving by either button.
void TfrmEmployeeEdit::done(int result)
{
    // Captures not saved go with the frame; the stored fingers stay.
    frmEnroll->Discard();
    QDialog::done(result);
}

void TfrmEmployeeEdit::CardStatusChanged()
{
    Tdm_CardDevice *device = m_services.cardDevice;
    // A card belongs to the window in front; an inactive form ignores it, as it does the event of
    // a card being taken away.
    if (!device || !isActiveWindow() || !device->CardPresent())
        return;
    // The number just goes into the field and is stored with the next save. A card that is not
    // valid leaves the field as it was.
    if (device->CardValid())
        edtEmpCardCode->setText(device->CardNO);
    else
        MessageService::information(QStringLiteral("该卡不是本店卡."), MessageService::hintCaption(), this);
}

} // namespace quellix
