/*
 * Edits a grid cell through a combo box whose rows are the added texts. Texts and keys are two
 * lists matched by index: the model holds the key, and painting and editing look up its position
 * to find the text. Without keys the text itself is stored.
 */
#include "PickListDelegate.h"

#include <QComboBox>

namespace quellix {

PickListDelegate::PickListDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void PickListDelegate::clear()
{
    m_texts.clear();
    m_keys.clear();
}

void PickListDelegate::add(const QString &text, const QString &key)
{
    m_texts << text;
    // Only a null key is left out; an empty one counts. Give keys to all entries or to none, or
    // the positions drift apart.
    if (!key.isNull())
        m_keys << key;
}

QString PickListDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (hasKeys()) {
        const qsizetype i = m_keys.indexOf(value.toString());
        if (i >= 0 && i < m_texts.size())
            return m_texts[i];
    }
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget *PickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    box->addItems(m_texts);
    return box;
}

void PickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    const QString v = index.data(Qt::EditRole).toString();
    const qsizetype i = hasKeys() ? m_keys.indexOf(v) : m_texts.indexOf(v);
    // A value not in the list gives -1, an empty selection, which setModelData then leaves
    // unwritten, so the old value survives.
    box->setCurrentIndex(int(i));
}

void PickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    const int i = box->currentIndex();
    if (i < 0)
        return;
    model->setData(index, hasKeys() && i < m_keys.size() ? m_keys[i] : m_texts[i], Qt::EditRole);
}

} // namespace quellix
