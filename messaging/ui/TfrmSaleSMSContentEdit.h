#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace quellix {

// The editor of the checkout SMS the cashier may send a member after a card
// payment: the shop writes the text with numbered placeholders [1]..[7]
// instead of the format codes the cashier fills.
class TfrmSaleSMSContentEdit : public QDialog
{
    Q_OBJECT

public:
    // Where the template is kept: the stored (format) form in and out.
    struct Store
    {
        std::function<QString()> Load;
        std::function<void(const QString &stored)> Save;
    };

    static constexpr int MaxLength = 100;
    static QString DefaultContent();
    // "[1]".."[7]" to "%0:s".."%6:s", every occurrence, case ignored.
    static QString ToStoredForm(const QString &text);
    // "%0:s".."%6:s" to "[1]".."[7]", every occurrence, case ignored.
    static QString ToEditForm(const QString &text);

    TfrmSaleSMSContentEdit(Store store, QWidget *parent = nullptr);
    static void ShowSaleSMSContentEdit(const Store &store, QWidget *parent = nullptr);

    QPlainTextEdit *Memo() const { return m_memo; }
    QPushButton *PlaceholderButton(int n) const { return m_placeholders[n - 1]; }
    QPushButton *DefaultButton() const { return m_default; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void insertPlaceholder(int n);
    void limitLength();
    void save();

    Store m_store;
    QPlainTextEdit *m_memo;
    QPushButton *m_placeholders[7];
    QPushButton *m_default;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace quellix
