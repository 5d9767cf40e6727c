#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace quellix {

// A grid column edited by choosing from a list: it shows the texts and stores
// the keys when keys are given (the text itself otherwise).
class PickListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PickListDelegate(QObject *parent = nullptr);

    void clear();
    void add(const QString &text, const QString &key = QString());
    const QStringList &pickList() const { return m_texts; }
    const QStringList &keyList() const { return m_keys; }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    bool hasKeys() const { return !m_keys.isEmpty(); }

    QStringList m_texts;
    QStringList m_keys;
};

} // namespace quellix
