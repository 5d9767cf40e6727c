#pragma once

#include "PayFormServices.h"
#include "core/data/MemTable.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "会员挂帐选择会员": finds the member whose credit pays a pay line, searching
// the member service twelve to a page by pinyin code, mobile number or name,
// or by fingerprint.
class Tfm_MemberCreditSelectMember : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PageSize = 12;

    explicit Tfm_MemberCreditSelectMember(const PayFormServices &services, QWidget *parent = nullptr);

    // The chosen member, 0 when none.
    static int Execute(const PayFormServices &services, QWidget *parent = nullptr);

    void Start();
    void Search();
    void LoadPage(int pageIndex);
    void SetSearchKind(int kind);
    void ChooseMember();
    void ShowAccount();
    // The look-up the service is asked with for the kind and text now set.
    QString LookUp() const;

    int Chosen() const { return m_chosen; }
    int PageIndex() const { return m_pageIndex; }
    int PageCount() const { return m_pageCount; }
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *SearchEdit() const { return m_search; }
    QLabel *PageLabel() const { return m_pageLabel; }
    QPushButton *ChooseButton() const { return m_choose; }
    QPushButton *NextButton() const { return m_next; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runStep(const std::function<void()> &step);

    PayFormServices m_s;
    MemTable m_page;
    int m_pageIndex = 0;
    int m_pageCount = 0;
    int m_chosen = 0;
    bool m_started = false;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_account = nullptr;
    QPushButton *m_fingerprint = nullptr;
};

} // namespace quellix
