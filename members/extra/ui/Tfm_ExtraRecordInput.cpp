/*
 * Builds a data entry dialog at run time and binds it to the current record of a MemTable. Init
 * sets the table and the geometry, BuildEditors is then called once per field and flows the
 * editors into columns, and ShowRecord fills them, runs the dialog and reports whether the record
 * was saved. User changes go through putValue, which puts the table into edit mode, and the
 * table's state in turn drives the Save button. Picture files are stored as soon as they are
 * chosen, so ShowRecord ends by deleting those the record no longer names.
 */
#include "Tfm_ExtraRecordInput.h"

#include "IExtraRecordHost.h"
#include "core/sys/IRunContext.h"
#include "core/tools/ShownDate.h"

#include "ExtraRecordUi.h"

#include "members/extra/ExtraFieldItems.h"
#include "core/gui/MediaModule.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/gui/Tvx_CtlTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_Tools.h"
#include "members/Tdm_ImageOperate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace quellix {
namespace {

constexpr int kInputLeftMargin = 10;
// Taken off the content width so that a vertical scroll bar fits without forcing a horizontal one.
constexpr int kInputScrollAllowance = 16;
constexpr int kInputTopPanel = 32;
constexpr int kInputBottomPanel = 44;
constexpr int kInputButtonWidth = 75;
// Stands for "no date" in the date editors, which cannot be empty: it is shown as blank and
// written to the table as a null value.
const QDate kInputNullDate(1899, 12, 30);

} // namespace

Tfm_ExtraRecordInput::Tfm_ExtraRecordInput(Tdm_ImageOperate *images, Services services, QWidget *parent)
    : QDialog(parent), m_imageStore(images), m_services(std::move(services))
{
    setObjectName(QStringLiteral("fm_ExtraRecordInput"));
    setWindowTitle(QStringLiteral("附属记录输入"));
    // The file chooser and the camera call are held as replaceable functions; the code that calls
    // them also copes with them being unset.
    ChooseFile = [](QWidget *p) {
        return QFileDialog::getOpenFileName(p, QString(), QString(),
                                            QStringLiteral("All (*.png *.jpg *.bmp);;Portable Network Graphics (*.png);;"
                                                           "JPEG Image File (*.jpg);;Bitmaps (*.bmp)"));
    };
    CaptureImage = [](int &index, QWidget *p) { return MediaModule::CaptureImage(index, p); };

    auto *caption = new QLabel(QStringLiteral("建档时间"), this);
    caption->setGeometry(10, 6, 60, 20);
    m_createTime = new QLineEdit(this);
    m_createTime->setObjectName(QStringLiteral("Edit_CreateTime"));
    m_createTime->setReadOnly(true);
    m_createTime->setFocusPolicy(Qt::NoFocus);
    m_createTime->setGeometry(72, 4, 140, 24);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget hands ownership to the scroll area.
    m_area = new QWidget;
    m_scroll->setWidget(m_area);
    m_bottom = new QWidget(this);
    m_btnSave = new QPushButton(QStringLiteral("保存记录"), m_bottom);
    m_btnSave->setObjectName(QStringLiteral("Btn_Save"));
    m_btnCancel = new QPushButton(QStringLiteral("取消退出"), m_bottom);
    m_btnCancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Without this, Enter could press a button, while keyPressEvent uses Enter to move to the next
    // editor.
    m_btnSave->setAutoDefault(false);
    m_btnCancel->setAutoDefault(false);
    connect(m_btnSave, &QPushButton::clicked, this, [this] { Btn_SaveClick(); });
    // The qualified call bypasses the override of reject, so Cancel leaves without the question
    // about saving.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        QDialog::reject();
    });
}

Tfm_ExtraRecordInput::~Tfm_ExtraRecordInput() = default;

// Must run before BuildEditors and ShowRecord, which rely on the sizes and the table set here.
// Only a pointer to the table is kept, so the table has to outlive the use of the dialog. The
// column count is raised to at least 1 because the layout divides by it.
void Tfm_ExtraRecordInput::Init(MemTable &table, int areaWidth, int areaHeight, int columns)
{
    m_table = &table;
    m_areaWidth = areaWidth;
    m_areaHeight = areaHeight;
    m_columns = std::max(1, columns);
    connect(m_table, &MemTable::stateChanged, this, [this] { UpdateSaveButton(); });
    // The scroll box is exactly the category's input area.
    m_scroll->setGeometry(0, kInputTopPanel, areaWidth, areaHeight);
    m_bottom->setGeometry(0, kInputTopPanel + areaHeight, areaWidth, kInputBottomPanel);
    // Centres the two buttons with a gap of 30 between them: for a width of 400, left is (400 -
    // 150 - 30) / 2 = 110 and Cancel starts at 215.
    const int left = (areaWidth - 2 * kInputButtonWidth - 30) / 2;
    m_btnSave->setGeometry(left, 10, kInputButtonWidth, 25);
    m_btnCancel->setGeometry(left + kInputButtonWidth + 30, 10, kInputButtonWidth, 25);
    setFixedSize(areaWidth, kInputTopPanel + areaHeight + kInputBottomPanel);
    m_area->resize(areaWidth - kInputScrollAllowance, 10);
}

// Adds the label, editor and optional unit for one field at the running position kept in m_rowTop,
// m_colsUsed and m_rowHeight, so the order of calls is the order on screen. Each type wires its
// own change signal to putValue and sets its width and height, and the shared code after the
// switch registers the editor and advances the position.
void Tfm_ExtraRecordInput::BuildEditors(int fieldId, int fieldType, int imageHeight, int imageWidth, const QString &items,
                                        const QString &unit, const QString &valueField, const QString &fieldName)
{
    const int w = m_areaWidth;
    const int n = m_columns;
    const int cw = (w - 12) / n;
    // A long text takes a whole row, so a row already begun is closed first.
    if (fieldType == efLongString && m_colsUsed > 0) {
        m_rowTop += m_rowHeight;
        m_colsUsed = 0;
        m_rowHeight = 0;
        ++m_rowCount;
    }
    // Column start: with w = 600, n = 2 and one column used, x is 584 * 1 / 2 + 10 = 302, and the
    // editor begins 70 further on at 372, past the 60 wide label and a gap of 10.
    const int x = (w - kInputScrollAllowance) * m_colsUsed / n + kInputLeftMargin;
    auto *label = new QLabel(ExtraFieldItems::EditorLabel(fieldName), m_area);
    label->setObjectName(QStringLiteral("Label_") + valueField);
    label->setGeometry(x, m_rowTop + 3, 60, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int used = 60;
    const int e = x + 70;
    QWidget *editor = nullptr;
    int editorWidth = 0;
    int height = 24;
    const QFont numberFont = m_createTime->font();
    switch (fieldType) {
    case efShortString:
        if (!items.isEmpty()) {
            auto *combo = new QComboBox(m_area);
            // The blank first entry lets the user empty the field, and fillEditors falls back to
            // it at index 0.
            combo->addItem(QString());
            if (ExtraFieldItems::IsListSource(items))
                combo->addItems(m_services.host ? m_services.host->ListItems(items) : QStringList());
            else
                for (const auto &item : ExtraFieldItems::Decode(efShortString, items))
                    combo->addItem(item.text);
            editorWidth = (w - 12) / n - 90;
            // The activated signal comes only from user action, so filling the combo from the
            // record does not write back. The same holds for textEdited on the line edits below.
            connect(combo, &QComboBox::activated, this, [this, combo, valueField] { putValue(valueField, combo->currentText()); });
            editor = combo;
        } else {
            auto *edit = new QLineEdit(m_area);
            editorWidth = (w - kInputScrollAllowance) / n - 90;
            connect(edit, &QLineEdit::textEdited, this, [this, valueField](const QString &t) { putValue(valueField, t); });
            editor = edit;
        }
        break;
    case efNumber: {
        auto *edit = new QLineEdit(m_area);
        edit->setFont(numberFont);
        auto *validator = new QDoubleValidator(edit);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        editorWidth = 60;
        connect(edit, &QLineEdit::textEdited, this, [this, valueField](const QString &t) {
            putValue(valueField, t.trimmed().isEmpty() ? QVariant() : QVariant(t.toDouble()));
        });
        editor = edit;
        break;
    }
    case efDateTime: {
        auto *date = new QDateEdit(m_area);
        date->setFont(numberFont);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // A date edit shows its special text exactly when it holds the minimum date, which is how
        // the null date appears blank.
        date->setMinimumDate(kInputNullDate);
        date->setSpecialValueText(QStringLiteral(" "));
        editorWidth = 90;
        // Unlike textEdited, this signal also fires when fillEditors sets the date, hence the
        // check of m_filling. The memo and the check list need it for the same reason.
        connect(date, &QDateEdit::dateChanged, this, [this, valueField](const QDate &d) {
            if (!m_filling)
                putValue(valueField, d == kInputNullDate ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))));
        });
        editor = date;
        break;
    }
    case efLongString: {
        auto *memo = new QPlainTextEdit(m_area);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        editorWidth = w - kInputScrollAllowance - e - 10;
        height = 48;
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, valueField] {
            if (!m_filling)
                putValue(valueField, memo->toPlainText());
        });
        editor = memo;
        break;
    }
    case efCheckList: {
        auto *list = new QListWidget(m_area);
        for (const auto &item : ExtraFieldItems::Decode(efCheckList, items)) {
            auto *row = new QListWidgetItem(item.text, list);
            row->setData(Qt::UserRole, item.key);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
        // fillEditors reads the list from the column "F" plus this id, for example F12 for id 12,
        // while changes are written to valueField, so both must name the same column.
        list->setProperty("fieldId", fieldId);
        editorWidth = (w - kInputScrollAllowance) / n - 90;
        height = 48;
        // Connected after the rows are added, so setting their initial check state triggers no
        // write.
        connect(list, &QListWidget::itemChanged, this, [this, list, valueField] {
            if (m_filling)
                return;
            QString keys;
            Tvx_CtlTools::CheckListToEnumStr(keys, list);
            putValue(valueField, keys);
        });
        m_checkLists << list;
        editor = list;
        break;
    }
    case efImage: {
        // The position this field will have in m_images. The button handlers capture it, so
        // entries must not be removed or reordered later.
        const int index = int(m_images.size());
        auto *bar = new QFrame(m_area);
        bar->setFrameShape(QFrame::StyledPanel);
        bar->setGeometry(e, m_rowTop, imageWidth + 2, 22);
        const struct
        {
            const char *text;
            int left;
            std::function<void()> click;
        } buttons[] = {{"文件", 5, [this, index] { LoadPictureFile(index); }},
                       {"捕捉", 37, [this, index] { CapturePicture(index); }},
                       {"清除", 71, [this, index] { ClearPicture(index); }}};
        for (const auto &b : buttons) {
            auto *button = new QToolButton(bar);
            button->setText(QString::fromUtf8(b.text));
            button->setAutoRaise(true);
            button->setGeometry(b.left, 2, 32, 18);
            button->setProperty("imageIndex", index);
            connect(button, &QToolButton::clicked, this, b.click);
        }
        auto *box = new QFrame(m_area);
        box->setFrameShape(QFrame::StyledPanel);
        box->setGeometry(e, m_rowTop + 23, imageWidth + 2, imageHeight + 2);
        auto *image = new QLabel(box);
        image->setObjectName(QStringLiteral("Image_") + valueField);
        // Scales the picture to the label, which matters for captures because they keep their own
        // size.
        image->setScaledContents(true);
        image->setGeometry(1, 1, imageWidth, imageHeight);
        m_images << TImageFieldInfo{valueField, imageWidth, imageHeight, image};
        editorWidth = imageWidth + 2;
        // The bar and the frame end at 23 + imageHeight + 2, and 3 more pixels separate the next
        // row: an image 120 high ends at 145 and reserves 148.
        height = imageHeight + 28;
        editor = bar;
        break;
    }
    default:
        return;
    }
    editor->setObjectName(QStringLiteral("Editor_") + valueField);
    if (fieldType != efImage)
        editor->setGeometry(e, m_rowTop, editorWidth, fieldType == efLongString || fieldType == efCheckList ? 44 : 24);
    // Pictures and check lists are left out because they are filled by their own loops, in
    // ShowRecord and at the end of fillEditors.
    if (fieldType != efImage && fieldType != efCheckList)
        m_bound << Bound{valueField, fieldType, editor};
    if (!m_firstEditor)
        m_firstEditor = fieldType == efImage ? editor->findChild<QToolButton *>() : editor;
    used += editorWidth;
    m_rowHeight = std::max(m_rowHeight, height);
    if (!unit.trimmed().isEmpty()) {
        used += 5;
        auto *unitLabel = new QLabel(unit, m_area);
        unitLabel->adjustSize();
        unitLabel->move(e + editorWidth + 5, m_rowTop + 6);
        used += unitLabel->width();
    }
    // A wide field can claim several columns. With w = 600 and n = 2, cw is 294; an image 300 wide
    // uses 60 + 302 = 362, which rounded up comes to two columns and so fills the row.
    m_colsUsed += int(Tvx_Tools::CeilDiv(used, cw));
    if (m_colsUsed >= n || fieldType == efLongString) {
        m_rowTop += m_rowHeight;
        m_colsUsed = 0;
        m_rowHeight = 0;
        ++m_rowCount;
    }
    // Repeated for each field so the scroll range also covers a row that is still open.
    m_area->resize(m_areaWidth - kInputScrollAllowance, m_rowTop + m_rowHeight + 10);
}

bool Tfm_ExtraRecordInput::editing() const
{
    return m_table && m_table->isEditing();
}

// The button's enabled state doubles as the sign of unsaved changes that reject tests.
void Tfm_ExtraRecordInput::UpdateSaveButton()
{
    m_btnSave->setEnabled(editing());
}

// The single way from an editor to the table. The first change starts the edit, and a record
// already being edited or inserted is left in that state. Writes are ignored while the editors are
// being filled, otherwise merely opening a record would mark it as changed.
void Tfm_ExtraRecordInput::putValue(const QString &valueField, const QVariant &value)
{
    if (m_filling || !m_table)
        return;
    if (!m_table->isEditing())
        m_table->edit();
    m_table->setValue(valueField, value);
}

// Copies the record into the editors with m_filling set, so that the signals raised on the way do
// not reach the table.
void Tfm_ExtraRecordInput::fillEditors()
{
    m_filling = true;
    m_createTime->setText(ShownDateTime(m_table->asDateTime(QStringLiteral("dtmCreateTime")), QStringLiteral("yyyy-MM-dd HH:mm")));
    for (const Bound &b : std::as_const(m_bound)) {
        const QVariant value = m_table->value(b.valueField);
        if (auto *combo = qobject_cast<QComboBox *>(b.editor)) {
            const int at = combo->findText(value.toString());
            // A stored value that is not among the choices is appended, so that it is displayed
            // instead of appearing blank.
            if (at < 0 && !value.toString().isEmpty())
                combo->addItem(value.toString());
            combo->setCurrentIndex(std::max(0, combo->findText(value.toString())));
        } else if (auto *edit = qobject_cast<QLineEdit *>(b.editor)) {
            // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 is shown
            // as 0.3. A null value gives an empty text, not 0.
            edit->setText(b.type == efNumber && value.isValid() ? QString::number(value.toDouble(), 'g', 15) : value.toString());
        } else if (auto *date = qobject_cast<QDateEdit *>(b.editor)) {
            date->setDate(value.isValid() ? value.toDateTime().date() : kInputNullDate);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.editor)) {
            memo->setPlainText(value.toString());
        }
    }
    for (QListWidget *list : std::as_const(m_checkLists)) {
        const QString field = QStringLiteral("F") + list->property("fieldId").toString();
        Tvx_CtlTools::CheckListFromEnumStr(m_table->asString(field), list);
    }
    m_filling = false;
}

// Shows the stored picture called name, or hides the label when the name is empty. A failed fetch
// is only logged, so it does not stop the record from opening; showEmptyOnFailure then decides
// whether an empty label stays visible.
void Tfm_ExtraRecordInput::showPicture(int index, const QString &name, bool showEmptyOnFailure)
{
    QLabel *image = m_images.at(index).image;
    image->clear();
    if (name.isEmpty()) {
        image->setVisible(false);
        return;
    }
    try {
        const QString path = m_imageStore ? m_imageStore->GetImageFile(name) : QString();
        image->setPixmap(QPixmap(path));
        image->setVisible(true);
    } catch (const Exception &e) {
        if (m_services.run)
            m_services.run->Log(e.message(), 1);
        image->setVisible(showEmptyOnFailure);
    }
}

// Runs the dialog for the current record and returns true only after a successful save. Every
// picture name the record had on opening or gained during the session becomes a candidate for
// deletion, and names still in the record at the end are struck off. If a record opens with a.png,
// then b.png and c.png are loaded and it is saved, a.png and b.png are deleted; if it is
// cancelled, b.png and c.png go.
bool Tfm_ExtraRecordInput::ShowRecord(bool editRight)
{
    m_saved = false;
    m_cancelled = false;
    m_storeRefused = false;
    m_editRight = editRight;
    m_deleteCandidates.clear();
    m_openedNames.clear();
    fillEditors();
    for (int i = 0; i < m_images.size(); ++i) {
        const QString name = m_table->asString(m_images.at(i).valueField);
        showPicture(i, name, false);
        if (!name.isEmpty()) {
            m_deleteCandidates << name;
            m_openedNames << name;
        }
    }
    UpdateSaveButton();
    if (m_firstEditor)
        m_firstEditor->setFocus();
    exec();
    // Has to come before the names are compared: cancelling restores the old names, and without it
    // the abandoned pictures would count as in use and the original ones would be deleted.
    if (m_table->isEditing())
        m_table->cancel();
    for (const TImageFieldInfo &info : std::as_const(m_images))
        m_deleteCandidates.removeAll(m_table->asString(info.valueField));
    for (const QString &name : std::as_const(m_deleteCandidates)) {
        // The server refused the record: what it named on opening is still
        // what the server has, so those pictures stay.
        if (m_storeRefused && m_openedNames.contains(name))
            continue;
        if (m_imageStore)
            m_imageStore->DeleteImage(name);
    }
    m_deleteCandidates.clear();
    return m_saved;
}

// Stores the chosen file at once, with the field's width and height, and puts the resulting name
// into the record. The previous picture is not deleted here, because the user may still cancel.
void Tfm_ExtraRecordInput::LoadPictureFile(int index)
{
    const QString file = ChooseFile ? ChooseFile(this) : QString();
    if (file.isEmpty() || !m_imageStore)
        return;
    try {
        const TImageFieldInfo &info = m_images.at(index);
        const QString name = m_imageStore->SaveImageFile(file, info.width, info.height);
        putValue(info.valueField, name);
        m_deleteCandidates << name;
        showPicture(index, name, true);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

void Tfm_ExtraRecordInput::CapturePicture(int index)
{
    // The camera index is remembered as a run parameter. CaptureImage takes it by reference and
    // may change it, and it is written back even when no picture was taken.
    int camera = m_services.run ? m_services.run->GetRunParam(QStringLiteral("GetImageVideoIndex"), QStringLiteral("0")).toInt()
                                : 0;
    const QImage png = CaptureImage ? CaptureImage(camera, this) : QImage();
    if (m_services.run)
        m_services.run->SetRunParam(QStringLiteral("GetImageVideoIndex"), QString::number(camera));
    if (png.isNull() || !m_imageStore)
        return;
    try {
        // A capture keeps its own size; the field's size is not applied.
        const QString name = m_imageStore->SavePng(png);
        putValue(m_images.at(index).valueField, name);
        m_deleteCandidates << name;
        showPicture(index, name, true);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

// Only empties the field and the display; the file stays until ShowRecord cleans up, so cancelling
// brings the picture back. An already empty field returns early, which avoids starting an edit for
// nothing.
void Tfm_ExtraRecordInput::ClearPicture(int index)
{
    const TImageFieldInfo &info = m_images.at(index);
    if (m_table->asString(info.valueField).isEmpty())
        return;
    putValue(info.valueField, QVariant());
    info.image->clear();
}

// Posts the record and closes the dialog only if that succeeds. On failure the dialog stays open
// with the input intact, so the user can try again or leave.
void Tfm_ExtraRecordInput::Btn_SaveClick()
{
    if (!m_editRight) {
        MessageService::warning(ExtraRecordUi::RightDenied(), MessageService::hintCaption(), this);
        return;
    }
    // The focused editor hands its text over before the post.
    m_btnSave->setFocus();
    // Must be paired with enableControls on both the error path and the normal one.
    m_table->disableControls();
    try {
        m_table->post();
    } catch (const Exception &e) {
        m_table->enableControls();
        // The record reached the table but the server did not keep it.
        if (!m_table->isEditing())
            m_storeRefused = true;
        MessageService::error(e.message(), QString(), this);
        return;
    }
    m_table->enableControls();
    // Clears a refusal left by an earlier attempt, so that ShowRecord may delete replaced pictures
    // again.
    m_storeRefused = false;
    m_saved = true;
    accept();
}

// Escape and the window's close box arrive here. Answering yes leaves the closing to
// Btn_SaveClick, so a failed save keeps the dialog open; answering no closes it, and ShowRecord
// then cancels the edit.
void Tfm_ExtraRecordInput::reject()
{
    if (!m_cancelled && m_btnSave->isEnabled()) {
        if (MessageService::question(QStringLiteral("记录已被修改过是是否在关闭前进行保存 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this) ==
            MessageService::Answer::Yes) {
            Btn_SaveClick();
            return;
        }
    }
    QDialog::reject();
}

// Enter moves to the next control, except in a long text, where it belongs to the text. Other keys
// go to QDialog, which turns Escape into reject.
void Tfm_ExtraRecordInput::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quellix
