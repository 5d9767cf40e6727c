/*
 * Edits how the money paid for a new card is split between its money account, its present account
 * and accounts for counted items. The figures live in m_split; the widgets only display them.
 * Execute() builds the dialog, lets Init() load the split, and copies the results to the caller's
 * variables once the user has confirmed. An edit is handed to a setter of m_split, after which
 * showSplit() rewrites the whole window, because one amount can change others. m_showing keeps
 * that rewriting from being taken for another edit.
 */
#include "Tfm_AvailableCardSufficientSetting.h"

#include "cards/CardStores.h"
#include "cards/CardTypeTimeRates.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

QDoubleSpinBox *amountBox(QWidget *parent, const char *name)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    // A QDoubleSpinBox starts with a range of 0 to 99.99 and clamps what it is given, so without
    // this an amount of 1000 would become 99.99.
    b->setRange(-1e9, 1e9);
    b->setDecimals(2);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// Fixed to two decimals like the amount boxes: 12.5 gives 12.50.
QString shown(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

Tfm_AvailableCardSufficientSetting::Tfm_AvailableCardSufficientSetting(const CardTypeServices &services, bool newStyle,
                                                                       QWidget *parent)
    : QDialog(parent), m_s(services), m_split(newStyle)
{
    setObjectName(QStringLiteral("fmAvailableCardSufficientSetting"));
    setWindowTitle(QStringLiteral("开卡充值设置"));
    resize(820, 520);

    auto *totals = new QFormLayout;
    edtTotalFundMoney = amountBox(this, "edtTotalFundMoney");
    totals->addRow(QStringLiteral("实收总金额"), edtTotalFundMoney);
    edtPresentMoney = amountBox(this, "edtPresentMoney");
    totals->addRow(QStringLiteral("赠送金额"), edtPresentMoney);
    // Created in both styles, because showSplit() and the connections below use it without asking
    // for the style; the old style merely hides it. The present account label is handled the same
    // way.
    edtPresentCent = amountBox(this, "edtPresentCent");
    if (newStyle)
        totals->addRow(QStringLiteral("赠送积分"), edtPresentCent);
    else
        edtPresentCent->hide();
    lblMoneyAccount = new QLabel(this);
    lblMoneyAccount->setObjectName(QStringLiteral("lblMoneyAccount"));
    totals->addRow(newStyle ? QStringLiteral("卡金账户 充值账户额") : QStringLiteral("储值账户 充值账户额"), lblMoneyAccount);
    lblPresentAccount = new QLabel(this);
    lblPresentAccount->setObjectName(QStringLiteral("lblPresentAccount"));
    if (newStyle)
        totals->addRow(QStringLiteral("赠送账户（对赠送金额单独管理） 赠送账户额"), lblPresentAccount);
    else
        lblPresentAccount->hide();
    lblLastTotal = new QLabel(this);
    lblLastTotal->setObjectName(QStringLiteral("lblLastTotal"));
    totals->addRow(QStringLiteral("充值账户总额"), lblLastTotal);

    grdAccount = new QTableWidget(0, ColCount, this);
    grdAccount->setObjectName(QStringLiteral("grdAccount"));
    grdAccount->setHorizontalHeaderLabels({QStringLiteral("No. "), QStringLiteral("编号"), QStringLiteral("名称"),
                                           QStringLiteral("金额"), QStringLiteral("次数"), QStringLiteral("实收金额"),
                                           QStringLiteral("账户金额"), QStringLiteral("充值次数")});
    grdAccount->verticalHeader()->hide();
    grdAccount->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // cellChanged also fires when the program sets a cell, which is why showSplit() blocks the
    // grid's signals while it fills the rows.
    connect(grdAccount, &QTableWidget::cellChanged, this, &Tfm_AvailableCardSufficientSetting::cellEdited);

    cbItem = new QComboBox(this);
    cbItem->setObjectName(QStringLiteral("cbItem"));
    btnAddItem = new QPushButton(QStringLiteral("加入新计次项目"), this);
    btnAddItem->setObjectName(QStringLiteral("btnAddItem"));
    btnAddItem->setAutoDefault(false);
    connect(btnAddItem, &QPushButton::clicked, this, [this] {
        try {
            AddItem(cbItem->currentData().toInt());
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
    });
    lblTimeTotal = new QLabel(this);
    lblTimeTotal->setObjectName(QStringLiteral("lblTimeTotal"));
    lblRowCount = new QLabel(this);
    lblRowCount->setObjectName(QStringLiteral("lblRowCount"));
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    btnSave = new QPushButton(QStringLiteral("保存设置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Buttons in a QDialog are auto-default, so Enter in an amount field could press one of them.
    // With this off, as for the add button above, Enter just finishes the field.
    for (QPushButton *b : {btnSave, btnCancel})
        b->setAutoDefault(false);
    // A failed check or a declined question keeps the dialog open with the input intact.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (SaveSettings())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Shared by the three amount boxes: whichever was left, the values are handed over again. If a
    // setter raises, the ones after it are skipped, and showSplit() then puts back what m_split
    // really holds. The present cents are passed on in the new style only, as their box is hidden
    // otherwise.
    const auto edited = [this] {
        if (m_showing)
            return;
        try {
            m_split.SetTotalFundMoney(edtTotalFundMoney->value());
            m_split.SetPresentMoney(edtPresentMoney->value());
            if (m_split.NewStyle())
                m_split.SetPresentCent(edtPresentCent->value());
        } catch (const Exception &e) {
            MessageService::error(e.message(), MessageService::hintCaption(), this);
        }
        showSplit();
    };
    connect(edtTotalFundMoney, &QDoubleSpinBox::editingFinished, this, edited);
    connect(edtPresentMoney, &QDoubleSpinBox::editingFinished, this, edited);
    connect(edtPresentCent, &QDoubleSpinBox::editingFinished, this, edited);

    auto *items = new QHBoxLayout;
    items->addWidget(new QLabel(QStringLiteral("计次项目账户"), this));
    items->addStretch();
    items->addWidget(cbItem, 1);
    items->addWidget(btnAddItem);
    auto *footer = new QHBoxLayout;
    footer->addWidget(lblTimeTotal);
    footer->addWidget(lblRowCount);
    footer->addStretch();
    footer->addWidget(btnSave);
    footer->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(totals);
    layout->addWidget(lblNote);
    layout->addLayout(items);
    layout->addWidget(grdAccount, 1);
    layout->addLayout(footer);
}

Tfm_AvailableCardSufficientSetting::~Tfm_AvailableCardSufficientSetting()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

void Tfm_AvailableCardSufficientSetting::Init(int cardTypeId, const QStringList &fundLines, bool accountEditable,
                                              double presentMoney, double fundTotal)
{
    // Set before showSplit() runs, which reads it to decide whether the account money cells can be
    // edited.
    m_accountEditable = accountEditable;
    PickList list;
    // The new style buys no package item's uses.
    m_s.dao.GetItemList(list, 1, 0, 0, false, !m_split.NewStyle());
    cbItem->clear();
    for (const PickItem &i : list)
        cbItem->addItem(i.text, i.id);
    // The card type's rows come first, then the totals, then the lines saved earlier. The totals
    // are assigned directly, without the setters, and a single Recalc() follows once everything is
    // in place.
    m_split.Rows = CardTypeTimeRates::Load(m_s, cardTypeId);
    m_split.TotalFundMoney = fundTotal;
    m_split.OpenCardPresentMoney = presentMoney;
    // Fund lines carry the server's item ids while the rows use local ones, so each id is
    // translated on the way in; FundLines() translates back on the way out.
    m_split.LoadFundLines(fundLines, [this](int serverItem) {
        return m_s.dao.LocalKeyOfGlobal(46, serverItem);
    });
    m_split.Recalc();
    lblNote->setText(!m_split.NewStyle()       ? QString()
                     : m_split.AlonePresent ? QStringLiteral("注：根据卡类型上的设置，赠送金额进入独立的赠送账户。")
                                            : QStringLiteral("注：根据卡类型上的设置，赠送金额将进入卡金账户。"));
    showSplit();
}

void Tfm_AvailableCardSufficientSetting::showSplit()
{
    // The flag makes both edit slots return at once, and the blocker silences the grid itself.
    // Without them, filling a cell would call cellEdited(), which calls this method again.
    m_showing = true;
    const QSignalBlocker block(grdAccount);
    edtTotalFundMoney->setValue(m_split.TotalFundMoney);
    edtPresentMoney->setValue(m_split.OpenCardPresentMoney);
    edtPresentCent->setValue(m_split.OpenCardPresentCent);
    lblMoneyAccount->setText(shown(m_split.MoneyAccountMoney()));
    lblPresentAccount->setText(shown(m_split.PresentAccountMoney()));
    lblLastTotal->setText(shown(m_split.LastTotalMoney()));
    grdAccount->setRowCount(int(m_split.Rows.size()));
    for (int row = 0; row < m_split.Rows.size(); ++row) {
        const OpenCardFundSplit::TimeRow &r = m_split.Rows[row];
        QString code, name;
        m_s.stores.ItemLabel(r.ItemID, code, name);
        // The order must match the column titles, since each cell is placed by its position in
        // this list.
        const QStringList cells{QString::number(row + 1), code, name, shown(r.RateMoney), QString::number(r.RateTime),
                                shown(r.FundMoney), shown(r.AccountMoney), QString::number(r.FundTime)};
        for (int c = 0; c < ColCount; ++c) {
            auto *item = new QTableWidgetItem(cells.value(c));
            // The recharge count can be edited in any row, the account money only when the caller
            // allowed it; other columns are derived or descriptive.
            const bool editable = c == ColFundTime || (c == ColAccountMoney && m_accountEditable);
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The tint marks the account money column as locked.
            if (c == ColAccountMoney && !m_accountEditable)
                item->setBackground(QColor(0xff, 0xff, 0xe1));
            grdAccount->setItem(row, c, item);
        }
    }
    lblTimeTotal->setText(QStringLiteral("计次项目充值汇总:") + shown(m_split.TimeAccountsAccountMoney()));
    lblRowCount->setText(QStringLiteral("计次项目数：") + QString::number(m_split.Rows.size()));
    m_showing = false;
}

void Tfm_AvailableCardSufficientSetting::cellEdited(int row, int column)
{
    if (m_showing || row < 0 || row >= m_split.Rows.size())
        return;
    bool ok = false;
    const double value = grdAccount->item(row, column)->text().trimmed().toDouble(&ok);
    if (ok && column == ColFundTime)
        m_split.SetFundTime(row, value);
    else if (ok && column == ColAccountMoney)
        m_split.SetAccountMoney(row, value);
    showSplit();
}

void Tfm_AvailableCardSufficientSetting::AddItem(int itemId)
{
    // Starts at 0, so the new row gets a defined price even if the lookup leaves the variable
    // alone. An exception from here or from the split goes to the add button's slot, which shows
    // it.
    double price = 0;
    m_s.dao.GetItemOutPrice(itemId, price);
    m_split.AddItem(itemId, price);
    showSplit();
}

// Stores nothing itself: true only means that the split passed its check and the user answered
// Yes. The values are collected by Execute() after the dialog is accepted.
bool Tfm_AvailableCardSufficientSetting::SaveSettings()
{
    try {
        m_split.Validate();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    return MessageService::question(QStringLiteral("确定保存本次设置 ?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
        == MessageService::Answer::Yes;
}

QStringList Tfm_AvailableCardSufficientSetting::FundLines() const
{
    return m_split.BuildFundLines([this](int itemId) { return CardTypeTimeRates::ServerItem(m_s, itemId); });
}

// The reference parameters are written only after acceptance, so cancelling leaves the caller's
// values untouched. fundLines, accountTotal and fundTotal are read on entry too; the other three
// only carry results.
bool Tfm_AvailableCardSufficientSetting::Execute(const CardTypeServices &services, bool newStyle, int cardTypeId,
                                                 QStringList &fundLines, bool accountEditable, double &accountTotal,
                                                 double &fundTotal, double &timesTotal, double &presentMoney,
                                                 double &presentCent, QWidget *parent)
{
    Tfm_AvailableCardSufficientSetting dialog(services, newStyle, parent);
    // The present money is not passed in but worked out as the part of the account total that was
    // not paid: a total of 1200 with 1000 paid opens with 200.
    dialog.Init(cardTypeId, fundLines, accountEditable, accountTotal - fundTotal, fundTotal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A reference into the dialog, valid only until this function returns, so the results are
    // copied out before that.
    OpenCardFundSplit &s = dialog.Split();
    fundLines = dialog.FundLines();
    accountTotal = s.LastTotalMoney();
    fundTotal = s.TotalFundMoney;
    timesTotal = s.TimeAccountsAccountTime();
    // In the old style presentMoney and presentCent keep the caller's values. In the new style
    // presentMoney receives the present account's amount, which is not necessarily the figure
    // typed into the present money box.
    if (newStyle) {
        presentMoney = s.PresentAccountMoney();
        presentCent = s.OpenCardPresentCent;
    }
    return true;
}

} // namespace quellix
