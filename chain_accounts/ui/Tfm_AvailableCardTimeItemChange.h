#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;

namespace quellix {

// "更改计次项目": the service item a time-item account counts from now on.
class Tfm_AvailableCardTimeItemChange : public QDialog
{
    Q_OBJECT
public:
    Tfm_AvailableCardTimeItemChange(const QString &currentItem, const QStringList &names, const QList<int> &ids,
                                    QWidget *parent = nullptr);
    // The chosen item's id; 0 when cancelled.
    static int SelectNewItem(const QString &currentItem, const QStringList &names, const QList<int> &ids,
                             QWidget *parent = nullptr);
    QComboBox *NewItem() const { return m_new; }

private:
    QComboBox *m_new = nullptr;
};

} // namespace quellix
