/*
 * Runs the punch dialog and the small result dialog that follows it. A card number, from keys or
 * from the card device, and a found finger both become a step of the AttendancePunch object, which
 * handle() turns into a class choice or a shown result. When a class must be chosen, the object
 * keeps waiting until the class list reports a pick, and then the punch is made. Prepare() must
 * run after construction, because it hooks up the devices, fills the class list and starts the
 * clock. The auto-close flag is shared: an input path sets it and show() uses it up.
 */
#include "Tfm_EmployeeAttendance.h"
#include "staff/IAttendanceSettings.h"
#include "staff/IStaffSystem.h"

#include "devices/Tdm_CardDevice.h"
#include "platform/FingerprintReader.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

// A QPointer empties itself when the dialog is destroyed, so the result dialog can live on the
// stack and Current() then returns null instead of a dangling pointer.
QPointer<Tfm_EmployeeAttendanceResult> s_openResult;

} // namespace

// Builds the widgets and timers but touches no device and starts no timer; that is left to
// Prepare(). The minutes before and after a class are read once here, so a setting changed while
// the form is open does not reach its punches.
Tfm_EmployeeAttendance::Tfm_EmployeeAttendance(const StaffServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("员工考勤打卡"));
    AttendancePunch::Services p;
    p.dao = services.dao;
    p.system = services.system;
    p.beforeMinutes = services.attendance->BeforeMinutes();
    p.afterMinutes = services.attendance->AfterMinutes();
    p.employees = services.employees;
    m_punch = std::make_unique<AttendancePunch>(std::move(p));

    auto *cardGroup = new QGroupBox(QStringLiteral("员工刷卡考勤"), this);
    Edit_CardNo = new QLineEdit(cardGroup);
    // The filter sees each key before the box does, which is how typed characters are diverted to
    // CardKey() instead of appearing.
    Edit_CardNo->installEventFilter(this);
    Label_Employee = new QLabel(cardGroup);
    Image_Enroll = new QLabel(QStringLiteral("☝"), cardGroup);
    Image_Enroll->setAlignment(Qt::AlignCenter);
    QFont big = Image_Enroll->font();
    big.setPointSize(big.pointSize() * 3);
    Image_Enroll->setFont(big);
    Image_Enroll->setVisible(false);
    auto *note = new QLabel(QStringLiteral("注：必须直接在卡机上刷卡，\n直接输入卡号无效。"), cardGroup);
    note->setStyleSheet(QStringLiteral("color: red"));
    auto *cardLayout = new QGridLayout(cardGroup);
    cardLayout->addWidget(new QLabel(QStringLiteral("员工刷卡"), cardGroup), 0, 0);
    cardLayout->addWidget(Edit_CardNo, 0, 1);
    cardLayout->addWidget(Image_Enroll, 0, 2, 3, 1);
    cardLayout->addWidget(note, 1, 1);
    cardLayout->addWidget(new QLabel(QStringLiteral("员工姓名"), cardGroup), 2, 0);
    cardLayout->addWidget(Label_Employee, 2, 1);

    auto *classGroup = new QGroupBox(QStringLiteral("当前考勤班次参考"), this);
    ComboBox_ClassSet = new QComboBox(classGroup);
    ComboBox_ClassSet->setMinimumWidth(180);
    Label_STime = new QLabel(QStringLiteral("00:00"), classGroup);
    Label_ETime = new QLabel(QStringLiteral("00:00"), classGroup);
    Label_RSTime = new QLabel(QStringLiteral("00:00"), classGroup);
    Label_RETime = new QLabel(QStringLiteral("00:00"), classGroup);
    RadioButton_0 = new QRadioButton(QStringLiteral("不在考勤时间范围"), classGroup);
    RadioButton_1 = new QRadioButton(QStringLiteral("上班考勤"), classGroup);
    RadioButton_2 = new QRadioButton(QStringLiteral("下班考勤"), classGroup);
    // The radio buttons only display the state found by showReference(); mouse clicks pass through
    // them, so an employee cannot click another state.
    for (QRadioButton *b : {RadioButton_0, RadioButton_1, RadioButton_2})
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *times = new QGridLayout;
    times->addWidget(new QLabel(QStringLiteral("上班开始时间："), classGroup), 0, 0);
    times->addWidget(Label_STime, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("上班结束时间："), classGroup), 0, 2);
    times->addWidget(Label_ETime, 0, 3);
    times->addWidget(new QLabel(QStringLiteral("考勤开始时间："), classGroup), 1, 0);
    times->addWidget(Label_RSTime, 1, 1);
    times->addWidget(new QLabel(QStringLiteral("考勤结束时间："), classGroup), 1, 2);
    times->addWidget(Label_RETime, 1, 3);
    auto *zone = new QHBoxLayout;
    zone->addWidget(new QLabel(QStringLiteral("班次考勤状态"), classGroup));
    zone->addWidget(RadioButton_0);
    zone->addWidget(RadioButton_1);
    zone->addWidget(RadioButton_2);
    auto *classLayout = new QVBoxLayout(classGroup);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(new QLabel(QStringLiteral("参考班次"), classGroup));
    classRow->addWidget(ComboBox_ClassSet, 1);
    classLayout->addLayout(classRow);
    classLayout->addLayout(times);
    classLayout->addLayout(zone);

    auto *clockGroup = new QGroupBox(QStringLiteral("当前时间"), this);
    Label_CurrentTime = new QLabel(clockGroup);
    QFont clockFont = Label_CurrentTime->font();
    clockFont.setPointSize(clockFont.pointSize() * 2);
    clockFont.setBold(true);
    Label_CurrentTime->setFont(clockFont);
    Label_CurrentTime->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(clockGroup))->addWidget(Label_CurrentTime);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cardGroup);
    layout->addWidget(classGroup);
    layout->addWidget(clockGroup);
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));

    // The clock shows the business time of the staff system, the same source that stamps the typed
    // keys, and not the time of the local machine.
    Timer_CurrentTime = new QTimer(this);
    Timer_CurrentTime->setInterval(1000);
    connect(Timer_CurrentTime, &QTimer::timeout, this, [this] {
        Label_CurrentTime->setText(m_services.system->Now().toString(QStringLiteral("HH:mm:ss")));
    });
    // The single shot moves identification out of the device's event: CardEvent() has returned
    // before a modal result opens. A second event within the 10 ms restarts the timer, so both
    // lead to one identification, with the number then in the box.
    Timer_AfterInsertCard = new QTimer(this);
    Timer_AfterInsertCard->setSingleShot(true);
    Timer_AfterInsertCard->setInterval(10);
    connect(Timer_AfterInsertCard, &QTimer::timeout, this, [this] {
        HandlerGuard::Run(nullptr, [this] {
            // An IC card stays in the reader: its result stays until it is taken out.
            m_autoClose = !(m_services.cardDevice && m_services.cardDevice->IsICCardDevice());
            handle(m_punch->IdentifyByCard(Edit_CardNo->text()));
        });
    });
    // The activated signal comes only from a choice by the user. Refilling the list in
    // fillClasses() does not raise it, so no punch can be made by merely loading classes.
    connect(ComboBox_ClassSet, &QComboBox::activated, this,
            [this](int index) { HandlerGuard::Run(nullptr, [this, index] { ComboBox_ClassSetChange(index); }); });
}

Tfm_EmployeeAttendance::~Tfm_EmployeeAttendance()
{
    // The search was started for this form: it ends with it.
    if (m_fingerTaken && m_services.fingerprint) {
        // The search is cancelled before the earlier handler is put back. The handler installed by
        // Prepare() captures this form, so it must not stay behind once the form is gone.
        m_services.fingerprint->Cancel();
        m_services.fingerprint->OnSearchFound = m_savedFinger;
    }
}

void Tfm_EmployeeAttendance::Prepare()
{
    // Card events are taken only from a device that is already initialized; otherwise the form
    // still works with typed keys and fingers.
    Tdm_CardDevice *card = m_services.cardDevice;
    if (card && card->Initialized)
        m_cardOwner = std::make_unique<CardEventOwner>(*card, [this] { CardEvent(); });
    if (FingerprintReader *finger = m_services.fingerprint) {
        // The present handler is saved before it is replaced, and the flag tells the destructor
        // that there is something to restore. Calling Prepare() twice would save this form's own
        // handler as the earlier one.
        m_savedFinger = finger->OnSearchFound.function();
        m_fingerTaken = true;
        finger->OnSearchFound = [this](int owner) { HandlerGuard::Run(nullptr, [this, owner] { FingerFound(owner); }); };
        finger->BeginSearch(2);
        Image_Enroll->setVisible(finger->HasDriver());
    }
    // The form opens with the full class list, and the time is written once by hand because the
    // timer first fires a second later.
    fillClasses({});
    Label_CurrentTime->setText(m_services.system->Now().toString(QStringLiteral("HH:mm:ss")));
    Timer_CurrentTime->start();
}

// Refills the class list. An empty list of ids means no restriction, which is the idle state. With
// several ids a prompt with id 0 comes first, so nothing looks chosen yet: ids 3 and 5 give the
// prompt and those two classes. A single id needs no prompt and is selected at once.
void Tfm_EmployeeAttendance::fillClasses(const QList<int> &only)
{
    const PickList all = m_punch->AllClasses();
    ComboBox_ClassSet->clear();
    if (only.size() > 1)
        ComboBox_ClassSet->addItem(QStringLiteral("选择登记考勤的班次"), 0);
    for (int i = 0; i < all.count(); ++i)
        if (only.isEmpty() || only.contains(all.id(i)))
            ComboBox_ClassSet->addItem(all.text(i), all.id(i));
    // Index -1 covers an empty list; showReference() then reads an invalid value, which converts
    // to id 0, the same id as the prompt.
    ComboBox_ClassSet->setCurrentIndex(ComboBox_ClassSet->count() > 0 ? 0 : -1);
    showReference();
}

void Tfm_EmployeeAttendance::showReference()
{
    const AttendancePunch::Reference ref = m_punch->ClassReference(ComboBox_ClassSet->currentData().toInt());
    Label_STime->setText(ref.start);
    Label_ETime->setText(ref.end);
    Label_RSTime->setText(ref.windowOpen);
    Label_RETime->setText(ref.windowClose);
    if (!ref.found || ref.zone == 0)
        RadioButton_0->setChecked(true);
    else if (ref.zone == 2)
        RadioButton_1->setChecked(true);
    else
        RadioButton_2->setChecked(true);
}

int Tfm_EmployeeAttendance::ZoneShown() const
{
    return RadioButton_1->isChecked() ? 1 : RadioButton_2->isChecked() ? 2 : 0;
}

void Tfm_EmployeeAttendance::CardKey(QChar key) { m_punch->KeyTyped(key, m_services.system->Now()); }

void Tfm_EmployeeAttendance::CardEnter()
{
    // The number comes from the keys collected with their times, not from the text of the box, and
    // the time of Enter is handed over with the request.
    const QString number = m_punch->TakeCardNumber(m_services.system->Now());
    Edit_CardNo->setText(number);
    handle(m_punch->IdentifyByCard(number));
}

// Serves both insertion and removal. A new card counts only while this form is the active window,
// so one presented while a result dialog is in front is ignored. Removal is not tied to the active
// window, since the result dialog it has to close is then the active one.
void Tfm_EmployeeAttendance::CardEvent()
{
    Tdm_CardDevice *card = m_services.cardDevice;
    if (!card)
        return;
    if (card->CardPresent()) {
        if (isActiveWindow() && card->CardValid()) {
            Edit_CardNo->setText(card->CardNO.toUpper());
            Timer_AfterInsertCard->start();
        }
    } else if (Tfm_EmployeeAttendanceResult *open = Tfm_EmployeeAttendanceResult::Current()) {
        open->accept();
    }
}

void Tfm_EmployeeAttendance::FingerFound(int employeeId)
{
    // An IC card that is waiting for a class choice may have left the flag false; a finger has
    // nothing to take out of a reader, so its result must close by itself.
    m_autoClose = true;
    handle(m_punch->IdentifyById(employeeId));
    // The search goes on for the next finger.
    if (m_services.fingerprint)
        m_services.fingerprint->BeginSearch(2);
}

// Carries out what identification decided. A step of kind Nothing leaves the form untouched.
// ChooseClass stops here and continues in ComboBox_ClassSetChange(), while the remaining case
// shows a finished result.
void Tfm_EmployeeAttendance::handle(const AttendancePunch::Step &step)
{
    if (step.kind == AttendancePunch::Step::Nothing)
        return;
    if (!m_punch->CardCode().isEmpty())
        Edit_CardNo->setText(m_punch->CardCode());
    Label_Employee->setText(m_punch->EmployeeName());
    if (step.kind == AttendancePunch::Step::ChooseClass) {
        // The list shrinks to the classes this employee may punch, and the hidden card box gives
        // the focus to it, so the next input is the choice of class.
        fillClasses(m_punch->AllowedClasses());
        Edit_CardNo->clear();
        Edit_CardNo->setVisible(false);
        ComboBox_ClassSet->setFocus();
        return;
    }
    Edit_CardNo->clear();
    // Only a result with a class text counts as a punch and returns the form to idle. Without one
    // the message is shown, but the employee name and the class list stay as they are.
    const bool punched = !step.result.classText.isEmpty();
    show(step.result);
    if (punched)
        backToIdle();
}

// Browsing classes while nobody is identified only refreshes the reference times. The punch needs
// a waiting employee and a real class; picking the prompt, whose id is 0, goes no further.
void Tfm_EmployeeAttendance::ComboBox_ClassSetChange(int index)
{
    showReference();
    const int classId = ComboBox_ClassSet->itemData(index).toInt();
    if (!m_punch->Waiting() || classId <= 0)
        return;
    try {
        const AttendancePunch::Result result = m_punch->Punch(classId);
        show(result);
    } catch (...) {
        // A failed punch must also end the wait, or the next pick would still belong to this
        // employee. The exception is then passed on to the caller.
        backToIdle();
        throw;
    }
    backToIdle();
}

void Tfm_EmployeeAttendance::show(const AttendancePunch::Result &result)
{
    // The flag is used once and set back to true before the result is shown, so an IC card affects
    // only its own result. True gives 5 seconds, false gives 0, which means no automatic close.
    const int seconds = m_autoClose ? ResultSeconds : 0;
    m_autoClose = true;
    if (ShowResult) {
        ShowResult(seconds, result);
        return;
    }
    Tfm_EmployeeAttendanceResult dialog(seconds, result, this);
    dialog.exec();
}

// Drops the identified employee first, then shows the card box again before giving it the focus,
// and finally restores the unrestricted class list.
void Tfm_EmployeeAttendance::backToIdle()
{
    m_punch->Reset();
    Label_Employee->clear();
    Edit_CardNo->setVisible(true);
    Edit_CardNo->setFocus();
    fillClasses({});
}

// Escape is let through so that it can still close the form. Enter ends a card number and is
// consumed here. Other keys are consumed as well, including those that carry no text.
bool Tfm_EmployeeAttendance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_CardNo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            HandlerGuard::Run(nullptr, [this] { CardEnter(); });
            return true;
        }
        // The keys are kept with their time and never shown: a number typed
        // by hand must not look accepted.
        for (QChar c : key->text())
            CardKey(c);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_EmployeeAttendance::keyPressEvent(QKeyEvent *event)
{
    // Enter must never close the time clock.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

Tfm_EmployeeAttendanceResult::Tfm_EmployeeAttendanceResult(int seconds, const AttendancePunch::Result &result,
                                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("考勤结果"));
    setAccessibleName(QStringLiteral("员工考勤结果"));
    auto *form = new QFormLayout(this);
    Label_Employee = new QLabel(result.employeeName, this);
    auto *date = new QLabel(result.date.toString(QStringLiteral("yyyy-MM-dd")), this);
    auto *cls = new QLabel(result.classText, this);
    Label_Result = new QLabel(result.text, this);
    QFont big = Label_Result->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Label_Result->setFont(big);
    Label_Result->setStyleSheet(result.abnormal ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    form->addRow(QStringLiteral("员工姓名"), Label_Employee);
    form->addRow(QStringLiteral("考勤日期"), date);
    form->addRow(QStringLiteral("考勤班次"), cls);
    form->addRow(QStringLiteral("考勤结果"), Label_Result);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    // The timer is bound to the dialog, so closing and destroying it earlier, by Escape or by
    // taking the card out, also drops the pending call. With 5 seconds it fires after 5000 ms;
    // with 0 no timer is set.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, this, &QDialog::accept);
    s_openResult = this;
}

Tfm_EmployeeAttendanceResult *Tfm_EmployeeAttendanceResult::Current() { return s_openResult.data(); }

QString Tfm_EmployeeAttendanceResult::ResultText() const { return Label_Result->text(); }

QString Tfm_EmployeeAttendanceResult::EmployeeText() const { return Label_Employee->text(); }

// Escape accepts, so it ends the dialog with the same code as the timer and the removal of the
// card.
void Tfm_EmployeeAttendanceResult::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        accept();
    else
        QDialog::keyPressEvent(event);
}

} // namespace quellix
