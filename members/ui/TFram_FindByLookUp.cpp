/*
 * Lets the user pick a field and type a value, and turns both into a parameter string. Init
 * chooses the field list by kind and passes it to SetFields, which also marks the bar ready; until
 * then GetLookUp returns an empty string. The key of each field travels as the data of its combo
 * item, so captions can change without touching the parameters.
 */
#include "TFram_FindByLookUp.h"

#include "core/tools/Tvx_StrTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quellix {

namespace {

struct LookUpField
{
    const char *caption;
    const char *key;
};

const LookUpField kMemberLookUpFields[] = {
    {"拼音简码", "PYCode"},
    {"顾客编码", "MemberCode"},
    {"顾客姓名", "MemberName"},
    {"移动电话", "MobilePhone"},
};

const LookUpField kCardLookUpFields[] = {
    {"会员卡号", "CardNO"},     {"拼音简码", "PYCode"},   {"顾客编码", "MemberCode"},
    {"顾客姓名", "MemberName"}, {"移动电话", "MobilePhone"}, {"身份证号", "IDCard"},
    {"卡类型", "CardType"},     {"主卡卡号", "ParentCardNo"},
};

} // namespace

TFram_FindByLookUp::TFram_FindByLookUp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fram_FindByLookUp"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("选择条件"), this);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cbField"));
    m_field->setMinimumWidth(90);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edtValue"));
    m_value->installEventFilter(this);
    m_allShops = new QCheckBox(QStringLiteral("所有连锁店"), this);
    m_allShops->setObjectName(QStringLiteral("chkAllShops"));
    m_allShops->setVisible(false);
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    layout->addWidget(m_value, 1);
    layout->addWidget(m_allShops);
    // After a field is picked the user can type at once; a hidden or disabled edit is not given
    // the focus.
    connect(m_field, &QComboBox::activated, this, [this] {
        if (m_value->isEnabled() && m_value->isVisible())
            m_value->setFocus();
    });
}

void TFram_FindByLookUp::Init(int kind, bool multipleShopAllowed)
{
    QStringList captions, keys;
    auto take = [&](const auto &list) {
        for (const LookUpField &f : list) {
            captions << QString::fromUtf8(f.caption);
            keys << QString::fromLatin1(f.key);
        }
    };
    if (kind == Members)
        take(kMemberLookUpFields);
    else if (kind == MemberCards)
        take(kCardLookUpFields);
    // Any other kind passes two empty lists, which still count as given and so clear the combo.
    SetFields(captions, keys);
    m_allShops->setVisible(kind == MemberCards && multipleShopAllowed);
    m_kind = kind;
    // isVisibleTo answers for the box's own setting even while the window is not shown yet;
    // isVisible would be false then and always pick the narrow width.
    setFixedWidth(m_allShops->isVisibleTo(this) ? 335 : 251);
}

void TFram_FindByLookUp::SetFields(std::optional<QStringList> captions, std::optional<QStringList> keys)
{
    // Both lists are needed to replace the fields; called with none, the present fields stay. A
    // caption without a matching key gets an empty one.
    if (captions && keys) {
        m_field->clear();
        for (int i = 0; i < captions->size(); ++i)
            m_field->addItem(captions->at(i), keys->value(i));
    }
    m_lastLookUp.clear();
    m_ready = true;
}

QString TFram_FindByLookUp::GetLookUp()
{
    QString lookUp;
    if (m_ready) {
        // While the box is offered its choice is sent as 1 or 0, even when no value is typed.
        if (m_allShops->isVisibleTo(this))
            Tvx_StrTools::SetParamValue(lookUp, QStringLiteral("MultipleShopRange"),
                                        m_allShops->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // With the field 移动电话 and the value 138, the parameter MobilePhone is set to 138. An empty
        // value adds no condition.
        if (m_field->currentIndex() >= 0 && !m_value->text().isEmpty())
            Tvx_StrTools::SetParamValue(lookUp, m_field->currentData().toString(), m_value->text());
    }
    m_lastLookUp = lookUp;
    return lookUp;
}

void TFram_FindByLookUp::SetFieldIndex(int index) { m_field->setCurrentIndex(index); }

QString TFram_FindByLookUp::GetFieldText() const { return m_field->currentText(); }

// An unknown caption gives index -1, which deselects the field, so GetLookUp then leaves the value
// out.
void TFram_FindByLookUp::SetFieldText(const QString &caption) { m_field->setCurrentIndex(m_field->findText(caption)); }

bool TFram_FindByLookUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_value && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (OnFind)
                OnFind();
            else
                focusNextChild();
            // Enter is consumed here, so it does not also press a dialog's default button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellix
