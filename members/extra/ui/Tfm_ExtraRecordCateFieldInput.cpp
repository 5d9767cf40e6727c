/*
 * Edits one field row of a category in place: what the user changes goes into the store's row at
 * once, and readRow copies the row back to the controls with m_quiet raised. The store must
 * already have put the row in insert or edit state before Init, which fills the controls and runs
 * the dialog. The pick-list items live in the list widget, and StoreItems encodes them into the
 * row after each change. SaveClick posts the row, while reject cancels it if it is still open.
 */
#include "Tfm_ExtraRecordCateFieldInput.h"

#include "members/extra/ExtraFieldItems.h"
#include "members/extra/ExtraRecordCateStore.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quellix {
namespace {

// The item sources in the order of their buttons; 0 is the own items.
const QString &fieldSource(int index)
{
    // Static, so the returned reference stays valid after the call. The index is not checked and
    // must be 0 to 3, the ids of the source buttons.
    static const QString sources[] = {QString(), ExtraFieldItems::ServiceItemsSource(), ExtraFieldItems::ProductItemsSource(),
                                      ExtraFieldItems::EmployeeSource()};
    return sources[index];
}

} // namespace

Tfm_ExtraRecordCateFieldInput::Tfm_ExtraRecordCateFieldInput(ExtraRecordCateStore &store, const PickList &types, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("fm_ExtraRecordCateFieldInput"));
    setWindowTitle(QStringLiteral("附属记录种类字段"));
    auto *box = new QGroupBox(QStringLiteral("字段属性"), this);
    auto *form = new QFormLayout(box);
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    m_name->setMaxLength(50);
    m_label = new QLineEdit(box);
    m_label->setObjectName(QStringLiteral("Edit_Label"));
    m_label->setMaxLength(50);
    m_type = new QComboBox(box);
    m_type->setObjectName(QStringLiteral("Combo_Type"));
    m_listWidth = new QSpinBox(box);
    m_listWidth->setObjectName(QStringLiteral("Edit_ListWidth"));
    m_listWidth->setRange(0, 255);
    m_unit = new QLineEdit(box);
    m_unit->setObjectName(QStringLiteral("Edit_Unit"));
    m_unit->setMaxLength(10);
    m_listShow = new QCheckBox(QStringLiteral("在列表上显示该字段"), box);
    m_listShow->setObjectName(QStringLiteral("Check_ListShow"));
    form->addRow(QStringLiteral("字段名称"), m_name);
    form->addRow(QStringLiteral("字段标签"), m_label);
    form->addRow(QStringLiteral("字段类型"), m_type);
    form->addRow(QStringLiteral("列表宽度"), m_listWidth);
    form->addRow(QStringLiteral("单位"), m_unit);
    form->addRow(QString(), m_listShow);

    m_pages = new QStackedWidget(this);
    auto *shortPage = new QWidget;
    shortPage->setObjectName(QStringLiteral("ShortString"));
    auto *shortLayout = new QVBoxLayout(shortPage);
    m_sourceBox = new QWidget(shortPage);
    auto *sourceLayout = new QHBoxLayout(m_sourceBox);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    m_sources = new QButtonGroup(this);
    const char *sourceNames[] = {"自定义", "服务项目", "产品项目", "员工"};
    // The loop counter becomes the button id, and fieldSource is indexed by that id, so captions
    // and sources must keep the same order.
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(sourceNames[i]), m_sourceBox);
        radio->setObjectName(QStringLiteral("Radio_Source%1").arg(i));
        m_sources->addButton(radio, i);
        sourceLayout->addWidget(radio);
    }
    m_items = new QListWidget(shortPage);
    m_items->setObjectName(QStringLiteral("List_Items"));
    m_newItem = new QLineEdit(shortPage);
    m_newItem->setObjectName(QStringLiteral("Edit_NewItem"));
    m_addItem = new QPushButton(QStringLiteral("添加项目"), shortPage);
    m_addItem->setObjectName(QStringLiteral("Btn_AddItem"));
    m_deleteItem = new QPushButton(QStringLiteral("删除当前项"), shortPage);
    m_deleteItem->setObjectName(QStringLiteral("Btn_DeleteItem"));
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(new QLabel(QStringLiteral("新项目"), shortPage));
    newRow->addWidget(m_newItem, 1);
    newRow->addWidget(m_addItem);
    shortLayout->addWidget(m_sourceBox);
    shortLayout->addWidget(new QLabel(QStringLiteral("项目选择"), shortPage));
    shortLayout->addWidget(m_items, 1);
    shortLayout->addLayout(newRow);
    shortLayout->addWidget(m_deleteItem, 0, Qt::AlignRight);
    auto *imagePage = new QWidget;
    imagePage->setObjectName(QStringLiteral("Image"));
    auto *imageLayout = new QFormLayout(imagePage);
    m_imageWidth = new QSpinBox(imagePage);
    m_imageWidth->setObjectName(QStringLiteral("Edit_ImageWidth"));
    m_imageWidth->setRange(0, 9999);
    m_imageWidth->setSuffix(QStringLiteral(" 像素"));
    m_imageHeight = new QSpinBox(imagePage);
    m_imageHeight->setObjectName(QStringLiteral("Edit_ImageHeight"));
    m_imageHeight->setRange(0, 9999);
    m_imageHeight->setSuffix(QStringLiteral(" 像素"));
    imageLayout->addRow(QStringLiteral("图片宽度"), m_imageWidth);
    imageLayout->addRow(QStringLiteral("图片高度"), m_imageHeight);
    // UpdateControls picks the page by number: 0 is this blank one, 1 the items, 2 the picture
    // size. Adding a page in between would shift them.
    m_pages->addWidget(new QWidget);
    m_pages->addWidget(shortPage);
    m_pages->addWidget(imagePage);

    auto *save = new QPushButton(QStringLiteral("保存修改"), this);
    save->setObjectName(QStringLiteral("Btn_Save"));
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Without this, Enter in one of the edits could press Save or Cancel.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(420, 520);

    FillTypes(types);
    // textEdited comes from typing alone, so readRow can call setText without a write back. For
    // the same reason the label's own handler does not run here: the row is written through
    // SetFieldName only, and a label typed earlier is replaced in its box.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_store.SetFieldName(text);
        m_label->setText(text);
    });
    connect(m_label, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.Fields().setValue(QStringLiteral("vhrLabelName"), text); });
    // The store changes the type first; FieldTypeChanged then reads the row again, so the controls
    // show whatever SetFieldType left in it.
    connect(m_type, &QComboBox::activated, this, [this] {
        if (m_quiet)
            return;
        m_store.SetFieldType(dataType());
        FieldTypeChanged();
    });
    // Unlike textEdited, valueChanged and toggled also fire when code sets the value, so these
    // handlers need m_quiet to keep readRow from writing to the row it is reading.
    connect(m_listWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_quiet)
            m_store.Fields().setValue(QStringLiteral("intListWidth"), v);
    });
    connect(m_unit, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.Fields().setValue(QStringLiteral("vhrUnit"), text); });
    connect(m_listShow, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_quiet)
            m_store.Fields().setValue(QStringLiteral("bitListShow"), on);
    });
    connect(m_imageWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_quiet)
            m_store.Fields().setValue(QStringLiteral("intImageWidth"), v);
    });
    connect(m_imageHeight, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_quiet)
            m_store.Fields().setValue(QStringLiteral("intImageHeight"), v);
    });
    // idClicked follows a click, not setChecked, so Init can preselect a source without
    // sourceChosen emptying the items.
    connect(m_sources, &QButtonGroup::idClicked, this, [this] { sourceChosen(); });
    connect(m_addItem, &QPushButton::clicked, this, [this] { AddItem(); });
    connect(m_deleteItem, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void Tfm_ExtraRecordCateFieldInput::FillTypes(const PickList &types)
{
    m_type->clear();
    // The id travels as item data and dataType() reads it from there; the number in front of the
    // text is for display only.
    for (const PickItem &item : types)
        m_type->addItem(QStringLiteral("%1.%2").arg(item.id).arg(item.text), item.id);
}

int Tfm_ExtraRecordCateFieldInput::dataType() const
{
    // With nothing selected the data is invalid and this gives 0, as happens when readRow does not
    // find the row's type among the choices.
    return m_type->currentData().toInt();
}

void Tfm_ExtraRecordCateFieldInput::readRow()
{
    // Covers the whole copy, since each setValue or setChecked may fire its handler. A spin box
    // clamps what it is given: a stored list width of 300 shows as 255, and the row keeps 300
    // until the user changes the box.
    m_quiet = true;
    const MemTable &row = m_store.Fields();
    m_name->setText(row.asString(QStringLiteral("vhrName")));
    m_label->setText(row.asString(QStringLiteral("vhrLabelName")));
    m_type->setCurrentIndex(m_type->findData(row.asInteger(QStringLiteral("intDataType"))));
    m_listWidth->setValue(row.asInteger(QStringLiteral("intListWidth")));
    m_unit->setText(row.asString(QStringLiteral("vhrUnit")));
    m_listShow->setChecked(row.asBoolean(QStringLiteral("bitListShow")));
    m_imageWidth->setValue(row.asInteger(QStringLiteral("intImageWidth")));
    m_imageHeight->setValue(row.asInteger(QStringLiteral("intImageHeight")));
    m_quiet = false;
}

bool Tfm_ExtraRecordCateFieldInput::Init()
{
    // Taken from the row's state at the start; UpdateControls lets the type be chosen only for a
    // row being inserted.
    m_isNew = m_store.Fields().state() == MemTable::State::Insert;
    m_posted = false;
    readRow();
    const QString items = m_store.Fields().asString(QStringLiteral("vhrItems"));
    const QSignalBlocker quiet(m_sources);
    m_items->clear();
    // An exact match with one of the three source markers selects its button, and the item list
    // stays empty. If vhrItems equals EmployeeSource(), source becomes 3; any other text, an empty
    // one included, leaves 0 and is decoded as own items.
    int source = 0;
    for (int i = 1; i < 4; ++i)
        if (items == fieldSource(i))
            source = i;
    m_sources->button(source)->setChecked(true);
    // Decoding depends on the type in the combo, so readRow has to come first. Each key is kept in
    // UserRole, from where StoreItems writes it back unchanged.
    if (source == 0)
        for (const auto &item : ExtraFieldItems::Decode(dataType(), items)) {
            auto *row = new QListWidgetItem(item.text, m_items);
            row->setData(Qt::UserRole, item.key);
        }
    if (m_items->count() > 0)
        m_items->setCurrentRow(0);
    m_newItem->clear();
    UpdateControls();
    exec();
    // The result of exec() is not used: m_posted turns true only after a successful post.
    return m_posted;
}

void Tfm_ExtraRecordCateFieldInput::FieldTypeChanged()
{
    readRow();
    UpdateControls();
}

void Tfm_ExtraRecordCateFieldInput::UpdateControls()
{
    const int type = dataType();
    // checkedId() is -1 when no button is checked, which counts as own items just like id 0.
    const bool own = m_sources->checkedId() <= 0;
    // A range test, so it relies on the order of the type constants: a type placed between these
    // two would get a list column as well.
    m_listWidth->setEnabled(type >= efShortString && type <= efLongString);
    m_listShow->setEnabled(type >= efShortString && type <= efLongString);
    m_unit->setEnabled(type == efNumber);
    m_type->setEnabled(m_isNew);
    // Short strings and check lists share the items page, but the source buttons show for short
    // strings only.
    m_pages->setCurrentIndex(type == efShortString || type == efCheckList ? 1 : type == efImage ? 2 : 0);
    m_sourceBox->setVisible(type == efShortString);
    m_items->setEnabled(own && m_items->count() > 0);
    m_deleteItem->setEnabled(own && m_items->count() > 0);
    m_newItem->setEnabled(own);
    m_addItem->setEnabled(own);
}

void Tfm_ExtraRecordCateFieldInput::StoreItems()
{
    // A chosen source is stored as its marker in place of any items, for short strings only. With
    // button 2 checked vhrItems becomes fieldSource(2); for another type the list itself is
    // encoded, whatever button is checked.
    const int source = std::max(0, m_sources->checkedId());
    if (source > 0 && dataType() == efShortString) {
        m_store.Fields().setValue(QStringLiteral("vhrItems"), fieldSource(source));
        return;
    }
    QList<ExtraFieldItems::Item> items;
    for (int i = 0; i < m_items->count(); ++i)
        items << ExtraFieldItems::Item{m_items->item(i)->data(Qt::UserRole).toInt(), m_items->item(i)->text()};
    m_store.Fields().setValue(QStringLiteral("vhrItems"), ExtraFieldItems::Encode(dataType(), items));
}

void Tfm_ExtraRecordCateFieldInput::sourceChosen()
{
    // Own items do not survive a change of source: the list is emptied before StoreItems reads it,
    // so coming back to button 0 starts with no items.
    m_items->clear();
    StoreItems();
    UpdateControls();
}

void Tfm_ExtraRecordCateFieldInput::AddItem()
{
    const QString text = m_newItem->text();
    // Blanks are trimmed for this test only. The text is stored as typed and compared exactly
    // below, so "A" and "A " are two different items.
    if (text.trimmed().isEmpty()) {
        MessageService::warning(QStringLiteral("未设置新项目的内容"), MessageService::hintCaption(), this);
        return;
    }
    for (int i = 0; i < m_items->count(); ++i)
        if (m_items->item(i)->text() == text) {
            MessageService::warning(QStringLiteral("相同的项目已经存在"), MessageService::hintCaption(), this);
            return;
        }
    // Keys are never given twice, so ticks stored on records keep their meaning.
    const int key = m_store.Fields().asInteger(QStringLiteral("intKeyMax")) + 1;
    // The highest key is kept in the row, not derived from the list. With intKeyMax 4 the new item
    // gets 5; if it is deleted, intKeyMax stays 5 and the next item gets 6.
    m_store.Fields().setValue(QStringLiteral("intKeyMax"), key);
    auto *row = new QListWidgetItem(text, m_items);
    row->setData(Qt::UserRole, key);
    m_items->setCurrentItem(row);
    // StoreItems reads the widget, so the new row must be in the list with its key before this
    // call.
    StoreItems();
    m_newItem->clear();
    UpdateControls();
}

void Tfm_ExtraRecordCateFieldInput::DeleteItem()
{
    if (m_items->count() == 0 || !m_items->currentItem()) {
        MessageService::warning(QStringLiteral("已无可删除的项目"), MessageService::hintCaption(), this);
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_items->takeItem(m_items->currentRow());
    if (m_items->count() > 0)
        m_items->setCurrentRow(0);
    StoreItems();
    UpdateControls();
}

void Tfm_ExtraRecordCateFieldInput::SaveClick()
{
    try {
        // If the post raises, its message is shown and the dialog stays open with m_posted still
        // false.
        m_store.Fields().post();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return;
    }
    m_posted = true;
    accept();
}

// Escape and the window's close button end here too, not just Cancel. The row must not stay open
// in the store after the dialog has gone, so a pending insert or edit is cancelled first.
void Tfm_ExtraRecordCateFieldInput::reject()
{
    if (m_store.Fields().isEditing())
        m_store.CancelField();
    QDialog::reject();
}

} // namespace quellix
