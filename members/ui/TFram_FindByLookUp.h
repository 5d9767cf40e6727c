#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include "core/tools/Hook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quellix {

// The look-up bar of the customer and member-card lists: a field, a value
// and, for card lists where the server allows it, "所有连锁店". It turns
// what is typed into the look-up parameter string the member service takes.
class TFram_FindByLookUp : public QWidget
{
    Q_OBJECT
public:
    enum Kind { None = 0, Members = 1, MemberCards = 2 };

    explicit TFram_FindByLookUp(QWidget *parent = nullptr);

    // Fills the field list of the kind; the all-shops box shows only for
    // member cards and only when the server allows looking across shops.
    void Init(int kind, bool multipleShopAllowed = false);
    // Replaces the field list when lists are given, forgets the last look-up
    // and marks the bar ready.
    void SetFields(std::optional<QStringList> captions = std::nullopt, std::optional<QStringList> keys = std::nullopt);
    QString GetLookUp();
    QString LastLookUp() const { return m_lastLookUp; }
    void SetFieldIndex(int index);
    QString GetFieldText() const;
    void SetFieldText(const QString &caption);
    int Kind() const { return m_kind; }

    // Called when Enter is pressed in the value; none: Enter moves on.
    Hook<void()> OnFind{"TFram_FindByLookUp::OnFind"};

    QComboBox *FieldCombo() const { return m_field; }
    QLineEdit *ValueEdit() const { return m_value; }
    QCheckBox *AllShopsBox() const { return m_allShops; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_kind = None;
    bool m_ready = false;
    QString m_lastLookUp;
    QLabel *m_label = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_value = nullptr;
    QCheckBox *m_allShops = nullptr;
};

} // namespace quellix
