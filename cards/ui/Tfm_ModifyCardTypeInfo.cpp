/*
 * Edits one package card type: its base row, the service or product items it includes, and the
 * amounts computed from them. The constructor builds the widgets, then load fills them from
 * m_data, which holds the tables and does the loading, computing and saving. Edits flow back
 * through writeBase or SetBoolTwin, and refreshComputed brings the totals and button states up to
 * date. m_showing marks the time when code fills the widgets, so that those changes are not taken
 * for the user's. Leaving goes through reject, which asks first unless the data was saved or is
 * read-only.
 */
#include "Tfm_ModifyCardTypeInfo.h"

#include "CardGridColumns.h"
#include "Tfm_FundModeSetting.h"
#include "cards/CardTypeServices.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The range is symmetric, so negative amounts can be entered: moneySpin(100) takes -100.00 to
// 100.00. The spin box has no parent until a layout adopts it.
QDoubleSpinBox *moneySpin(double max = 99999999)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(-max, max);
    s->setDecimals(2);
    return s;
}

// Red marks the fields that must be filled in as well as the hints, which is why it is the default
// colour.
QLabel *packageNote(const QString &text, const char *colour = "red")
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    return l;
}

} // namespace

Tfm_ModifyCardTypeInfo::Tfm_ModifyCardTypeInfo(const CardTypeServices &services, int cardTypeId, bool newStyle,
                                               bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(services), m_data(services, newStyle), m_readOnly(readOnly)
{
    // build must come first, since load writes into the widgets it creates.
    build();
    load(cardTypeId);
}

void Tfm_ModifyCardTypeInfo::build()
{
    // The style changes captions, which opening amounts are shown and whether the fund modes
    // button is visible; the fields behind them are the same.
    const bool newStyle = m_data.NewStyle();
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    {
        auto *box = new QGroupBox(QStringLiteral("基本信息"));
        auto *g = new QGridLayout(box);
        auto *codeLabel = packageNote(QStringLiteral("类型编号"));
        m_code = new QLineEdit;
        m_code->setMaxLength(10);
        g->addWidget(codeLabel, 0, 0);
        g->addWidget(m_code, 0, 1);
        m_name = new QLineEdit;
        m_name->setMaxLength(50);
        g->addWidget(packageNote(QStringLiteral("类型名称")), 1, 0);
        g->addWidget(m_name, 1, 1);
        m_discount = new QDoubleSpinBox;
        // A factor, not a percentage: 0.8 charges 80 % of the price. A stored value outside 0 to 1
        // is clamped for display.
        m_discount->setRange(0, 1);
        m_discount->setSingleStep(0.01);
        g->addWidget(new QLabel(QStringLiteral("折 扣 率")), 2, 0);
        g->addWidget(m_discount, 2, 1);
        g->addWidget(packageNote(QStringLiteral("注：0.8表示打8折依此类推")), 3, 0, 1, 2);
        m_jfRate = moneySpin(100000);
        auto *jf = new QHBoxLayout;
        jf->addWidget(m_jfRate);
        jf->addWidget(new QLabel(QStringLiteral("％")));
        g->addWidget(new QLabel(QStringLiteral("积 分 比")), 4, 0);
        g->addLayout(jf, 4, 1);
        m_minimum = moneySpin();
        g->addWidget(new QLabel(QStringLiteral("最小余额")), 5, 0);
        g->addWidget(m_minimum, 5, 1);
        m_gainRote = moneySpin(100);
        g->addWidget(new QLabel(QStringLiteral("提成系数")), 6, 0);
        g->addWidget(m_gainRote, 6, 1);
        m_showNo = new QSpinBox;
        m_showNo->setRange(0, 999999);
        g->addWidget(new QLabel(QStringLiteral("序    号")), 7, 0);
        g->addWidget(m_showNo, 7, 1);
        m_remark = new QLineEdit;
        g->addWidget(new QLabel(QStringLiteral("说    明")), 8, 0);
        g->addWidget(m_remark, 8, 1);
        g->addWidget(packageNote(QStringLiteral("注：被标注为红色的栏目是必须填写的栏目")), 9, 0, 1, 2);
        left->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("类型属性"));
        auto *v = new QVBoxLayout(box);
        m_toParent = new QCheckBox(QStringLiteral("作为子卡时，卡积分到主卡"));
        m_fundAgain = new QCheckBox(QStringLiteral("允许续卡存款"));
        m_withdrawal = new QCheckBox(QStringLiteral("卡类型允许取款"));
        m_stopped = new QCheckBox(newStyle ? QStringLiteral("类型已禁用") : QStringLiteral("卡类型禁用"));
        // Shown as the server reports them; stopping goes through the list.
        m_withdrawal->setEnabled(false);
        m_stopped->setEnabled(false);
        for (QCheckBox *c : {m_toParent, m_fundAgain, m_withdrawal, m_stopped})
            v->addWidget(c);
        left->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("卡寿命"));
        auto *v = new QVBoxLayout(box);
        auto *h = new QHBoxLayout;
        m_lifeDays = new QSpinBox;
        m_lifeDays->setRange(0, 99999);
        h->addWidget(new QLabel(QStringLiteral("本卡类型卡寿命")));
        h->addWidget(m_lifeDays);
        h->addWidget(new QLabel(QStringLiteral("天")));
        v->addLayout(h);
        v->addWidget(packageNote(QStringLiteral("注：设置为 0 表示卡寿命没有具体限制")));
        left->addWidget(box);
    }
    left->addStretch();

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    {
        auto *box = new QGroupBox(newStyle ? QStringLiteral("普通计次项目设置") : QStringLiteral("服务项目计次设置"));
        auto *g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("当前卡类型可进行次数消费的服务项目")), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("当前卡类型未加入的服务(或产品)项目")), 0, 2);
        m_items = new QTableView;
        // The model works on the item table inside m_data itself, so what is typed in the grid
        // lands there without a copy step.
        m_itemsModel = new MemTableModel(&m_data.Items(), this);
        m_items->setModel(m_itemsModel);
        showVisibleFieldsOnly(m_items, m_itemsModel);
        m_items->verticalHeader()->hide();
        // With the left column and the candidates beside it the editor fits
        // a 1024-wide screen, its buttons whole.
        m_items->setMinimumWidth(320);
        g->addWidget(m_items, 1, 0, 5, 1);
        m_add = new QPushButton(QStringLiteral("<-加入"));
        m_remove = new QPushButton(QStringLiteral("排除->"));
        m_postItem = new QPushButton(QStringLiteral("保存"));
        m_cancelItem = new QPushButton(QStringLiteral("取消"));
        g->addWidget(m_add, 1, 1);
        g->addWidget(m_remove, 2, 1);
        g->addWidget(m_postItem, 3, 1);
        g->addWidget(m_cancelItem, 4, 1);
        auto *cat = new QHBoxLayout;
        cat->addWidget(new QLabel(QStringLiteral("项目类别")));
        // Each entry carries a category id as its data, with 0 for all; load fills the box and
        // refreshCandidates reads the id.
        m_category = new QComboBox;
        cat->addWidget(m_category, 1);
        g->addLayout(cat, 1, 2);
        m_candidates = new QListWidget;
        m_candidates->setMinimumWidth(200);
        g->addWidget(m_candidates, 2, 2, 4, 1);
        m_itemCount = new QLabel;
        m_itemSum = new QLabel;
        m_itemSum->setStyleSheet(QStringLiteral("color: red"));
        auto *status = new QHBoxLayout;
        status->addWidget(m_itemCount);
        status->addStretch();
        status->addWidget(m_itemSum);
        g->addLayout(status, 6, 0);
        m_candidateCount = new QLabel;
        g->addWidget(m_candidateCount, 6, 2);
        right->addWidget(box, 1);
    }
    auto *bottom = new QHBoxLayout;
    right->addLayout(bottom);
    {
        auto *box = new QGroupBox(QStringLiteral("开卡充值属性(缺省模式)"));
        auto *g = new QGridLayout(box);
        m_paid = moneySpin();
        g->addWidget(new QLabel(QStringLiteral("开卡充值实收总额")), 0, 0);
        g->addWidget(m_paid, 0, 1);
        m_present = moneySpin();
        g->addWidget(new QLabel(newStyle ? QStringLiteral("开卡赠送额") : QStringLiteral("开卡充值赠送额")), 1, 0);
        g->addWidget(m_present, 1, 1);
        m_alonePresent = new QCheckBox(QStringLiteral("赠送的金额不进入卡金账户而是进入独立的赠送账户"));
        // A label, not an input: its amount comes out of Compute, as does the one in
        // m_moneyAccount.
        m_presentAccount = new QLabel;
        m_presentCent = moneySpin();
        // Counts the grid rows so that the money account line follows directly: the new style uses
        // rows 2 to 4 and puts it in row 5, the old style puts it in row 2.
        int row = 2;
        if (newStyle) {
            g->addWidget(m_alonePresent, row++, 0, 1, 2);
            g->addWidget(new QLabel(QStringLiteral("独立赠送账户充值额")), row, 0);
            g->addWidget(m_presentAccount, row++, 1);
            g->addWidget(new QLabel(QStringLiteral("开卡送积分")), row, 0);
            g->addWidget(m_presentCent, row++, 1);
        } else {
            // The old style reads them but never shows them: the box owns them,
            // so they go with the form.
            for (QWidget *w : std::initializer_list<QWidget *>{m_alonePresent, m_presentAccount, m_presentCent}) {
                w->setParent(box);
                w->hide();
            }
        }
        m_moneyAccount = new QLabel;
        g->addWidget(new QLabel(QStringLiteral("储值账户充值账户额")), row, 0);
        g->addWidget(m_moneyAccount, row++, 1);
        bottom->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("收取会员卡服务费"));
        auto *g = new QGridLayout(box);
        // The button ids 0 to 3 are the very values stored in intServiceChargeCycle, so the order
        // of the captions must not change. 0 means no charge.
        m_cycle = new QButtonGroup(this);
        const QStringList cycles{QStringLiteral("不收取"), QStringLiteral("每月收取"), QStringLiteral("每季收取"),
                                 QStringLiteral("每年收取")};
        for (int i = 0; i < cycles.size(); ++i) {
            auto *r = new QRadioButton(cycles[i]);
            m_cycle->addButton(r, i);
            // Two per line: id 2 goes to row 1, column 0, and id 3 to row 1, column 1. The price
            // starts in row 2 below them.
            g->addWidget(r, i / 2, i % 2);
        }
        m_chargePrice = moneySpin();
        g->addWidget(new QLabel(QStringLiteral("每次收取")), 2, 0);
        auto *price = new QHBoxLayout;
        price->addWidget(m_chargePrice);
        price->addWidget(new QLabel(QStringLiteral("元")));
        g->addLayout(price, 2, 1);
        m_chargeMode = new QComboBox;
        // The index 0 to 2 is stored as intDeductSChargeMode, so new entries may only be added at
        // the end, and the bound in showBase must then grow too.
        m_chargeMode->addItems({QStringLiteral("收费周期首日为收费基准日"), QStringLiteral("新开卡当日为收费基准日"),
                                QStringLiteral("新开卡后过一周期当日为基准日")});
        g->addWidget(new QLabel(QStringLiteral("基准模式")), 3, 0);
        g->addWidget(m_chargeMode, 3, 1);
        bottom->addWidget(box);
    }

    auto *buttons = new QHBoxLayout;
    m_fundModes = new QPushButton(QStringLiteral("设置本类型存款套餐模式"));
    m_fundModes->setVisible(!newStyle);
    buttons->addWidget(m_fundModes);
    buttons->addStretch();
    m_submit = new QPushButton(QStringLiteral("提交保存"));
    m_saveExit = new QPushButton(QStringLiteral("保存退出"));
    m_leave = new QPushButton(QStringLiteral("放弃退出"));
    buttons->addWidget(m_submit);
    buttons->addWidget(m_saveExit);
    buttons->addWidget(m_leave);
    outer->addLayout(buttons);

    // Every edit goes into the base row at once; the amounts follow.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) { writeBase(QStringLiteral("vhrCode"), t); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &t) { writeBase(QStringLiteral("vhrName"), t); });
    connect(m_remark, &QLineEdit::textChanged, this, [this](const QString &t) { writeBase(QStringLiteral("vhrRemark"), t); });
    // Pairs each spin box with its field in the base row. A wrong name here would send the amount
    // to another field, as one shared handler serves them all.
    const std::pair<QDoubleSpinBox *, const char *> spins[] = {
        {m_discount, "decDiscount"}, {m_jfRate, "decJFRate"},     {m_minimum, "decAccountMinimumMoney"},
        {m_gainRote, "decGainMoneyRote"}, {m_paid, "decOpenCardSaveingMoney"}, {m_present, "decOpenCardPresentMoney"},
        {m_presentCent, "decOpenCardPresentCent"}, {m_chargePrice, "decServiceChargePrice"}};
    for (const auto &[spin, field] : spins)
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, f = QString::fromLatin1(field)](double v) { writeBase(f, v); });
    connect(m_showNo, &QSpinBox::valueChanged, this, [this](int v) { writeBase(QStringLiteral("intShowNO"), v); });
    connect(m_lifeDays, &QSpinBox::valueChanged, this, [this](int v) { writeBase(QStringLiteral("intLifeDays"), v); });
    connect(m_chargeMode, &QComboBox::currentIndexChanged, this,
            [this](int v) { writeBase(QStringLiteral("intDeductSChargeMode"), v); });
    // idClicked comes from a click and not from setChecked, so loading does not trigger it. The
    // states are refreshed because price and mode can be edited just for a charged cycle.
    connect(m_cycle, &QButtonGroup::idClicked, this, [this](int id) {
        writeBase(QStringLiteral("intServiceChargeCycle"), id);
        refreshStates();
    });
    // These flags go through SetBoolTwin instead of writeBase, so the handler needs its own
    // m_showing check: toggled also fires when showBase sets the boxes.
    const std::pair<QCheckBox *, const char *> twins[] = {
        {m_toParent, "bitAddCentToParentCard"}, {m_fundAgain, "bitCanFundAgain"}, {m_alonePresent, "bitAlonePresent"}};
    for (const auto &[box, field] : twins)
        connect(box, &QCheckBox::toggled, this, [this, f = QString::fromLatin1(field)](bool on) {
            if (m_showing)
                return;
            m_data.SetBoolTwin(f, on);
            refreshComputed();
        });
    // This also fires while load refills the box, before the new data is there; load therefore
    // refreshes the candidates again at its end.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { refreshCandidates(); });
    // Shared by the button and the double click. The list may be filtered by category, so its row
    // is not the index AddItem expects; the item id stored with the entry leads back to it. The
    // first row shown may well be the eighth candidate.
    const auto addCurrent = [this] {
        QListWidgetItem *item = m_candidates->currentItem();
        if (!item)
            return;
        const int itemId = item->data(Qt::UserRole).toInt();
        const auto &all = m_data.Candidates();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].itemId == itemId) {
                try {
                    // A refusal is reported as a message, and the refreshes below run either way.
                    m_data.AddItem(i);
                } catch (const Exception &e) {
                    MessageService::information(e.message(), MessageService::hintCaption(), this);
                }
                // Leaves the loop right after the match, so the candidates are not read on after
                // AddItem may have changed them.
                break;
            }
        refreshCandidates();
        refreshComputed();
    };
    connect(m_add, &QPushButton::clicked, this, addCurrent);
    connect(m_candidates, &QListWidget::itemDoubleClicked, this, addCurrent);
    // RemoveCurrentItem works on the table's own current record, which need not be the row
    // selected in the grid. moveTo brings the two together first.
    const auto removeCurrent = [this] {
        const QModelIndex current = m_items->currentIndex();
        if (current.isValid())
            m_data.Items().moveTo(current.row());
        m_data.RemoveCurrentItem();
        refreshCandidates();
        refreshComputed();
    };
    connect(m_remove, &QPushButton::clicked, this, removeCurrent);
    connect(m_items, &QTableView::doubleClicked, this, removeCurrent);
    connect(m_postItem, &QPushButton::clicked, this, [this] {
        try {
            // If post raises and the row stays in edit, refreshComputed returns early, so the
            // former totals remain on screen while the user corrects the entry.
            m_data.Items().post();
        } catch (const Exception &e) {
            MessageService::information(e.message(), MessageService::hintCaption(), this);
        }
        refreshComputed();
    });
    connect(m_cancelItem, &QPushButton::clicked, this, [this] {
        // Drops the open edit first; the recalculation would otherwise be skipped.
        m_data.Items().cancel();
        refreshComputed();
    });
    // Starting or ending an edit switches the item buttons at once, while the totals wait for
    // rowChanged.
    connect(&m_data.Items(), &MemTable::stateChanged, this, [this] { refreshStates(); });
    connect(&m_data.Items(), &MemTable::rowChanged, this, [this] { refreshComputed(); });
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (MessageService::question(QStringLiteral("确定保存套餐卡类型的设置吗 ?"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        if (save())
            load(m_data.CardTypeID());
    });
    connect(m_saveExit, &QPushButton::clicked, this, [this] {
        if (MessageService::question(QStringLiteral("确定保存套餐卡类型的设置并退出吗 ?"), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
            return;
        if (!save())
            return;
        // Set before accept, so that neither reject nor closeEvent asks about giving up the
        // changes.
        m_saved = true;
        accept();
    });
    connect(m_leave, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fundModes, &QPushButton::clicked, this, [this] {
        const MemTable &b = m_data.Base();
        // Opens the fund modes for this type under a caption of code and name: code 01 and name
        // Gold give "01:Gold".
        Tfm_FundModeSetting::ShowFundModeSetting(m_s, m_data.CardTypeID(), m_data.ReadOnly(),
                                                 b.asString(QStringLiteral("vhrCode")) + QLatin1Char(':')
                                                     + b.asString(QStringLiteral("vhrName")),
                                                 this);
    });
}

// Serves both the constructor and the reload after a save. An id of 0 stands for a new type. The
// order matters: the data is loaded first, then the base fields, the candidates and the totals are
// shown from it.
void Tfm_ModifyCardTypeInfo::load(int cardTypeId)
{
    setWindowTitle(cardTypeId == 0 ? QStringLiteral("新增套餐卡类型") : QStringLiteral("修改套餐卡类型属性"));
    m_showing = true;
    m_category->clear();
    // The id 0 is the mark refreshCandidates takes for no filter.
    m_category->addItem(QStringLiteral("全部"), 0);
    // Services and products share one box; the prefix in front of the text tells the user which
    // list an entry comes from.
    PickList services;
    PickList products;
    m_s.dao.GetServiceCategoryList(services);
    m_s.dao.GetProductCategoryList(products);
    for (int i = 0; i < services.count(); ++i)
        m_category->addItem(QStringLiteral("服务) ") + services.text(i), services.id(i));
    for (int i = 0; i < products.count(); ++i)
        m_category->addItem(QStringLiteral("产品) ") + products.text(i), products.id(i));
    m_category->setCurrentIndex(0);
    m_showing = false;
    // A failed load is reported and the form still opens, showing what m_data holds at that point.
    try {
        m_data.Load(cardTypeId);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
    m_items->resizeColumnsToContents();
    showBase();
    refreshCandidates();
    refreshComputed();
}

// Copies the base row into the widgets. The two computed amounts are left to refreshComputed.
void Tfm_ModifyCardTypeInfo::showBase()
{
    // Without this flag each setter below would come back through writeBase and put the base row
    // into edit mode before the user has changed anything.
    m_showing = true;
    const MemTable &b = m_data.Base();
    m_code->setText(b.asString(QStringLiteral("vhrCode")));
    m_name->setText(b.asString(QStringLiteral("vhrName")));
    m_discount->setValue(b.asFloat(QStringLiteral("decDiscount")));
    m_showNo->setValue(b.asInteger(QStringLiteral("intShowNO")));
    m_remark->setText(b.asString(QStringLiteral("vhrRemark")));
    m_jfRate->setValue(b.asFloat(QStringLiteral("decJFRate")));
    m_minimum->setValue(b.asFloat(QStringLiteral("decAccountMinimumMoney")));
    m_gainRote->setValue(b.asFloat(QStringLiteral("decGainMoneyRote")));
    m_lifeDays->setValue(b.asInteger(QStringLiteral("intLifeDays")));
    m_paid->setValue(b.asFloat(QStringLiteral("decOpenCardSaveingMoney")));
    m_present->setValue(b.asFloat(QStringLiteral("decOpenCardPresentMoney")));
    m_presentCent->setValue(b.asFloat(QStringLiteral("decOpenCardPresentCent")));
    m_chargePrice->setValue(b.asFloat(QStringLiteral("decServiceChargePrice")));
    // Brings a stored value into the range of the box: 5 becomes 2 and -1 becomes 0. This affects
    // the display, the row keeps its value.
    m_chargeMode->setCurrentIndex(qBound(0, b.asInteger(QStringLiteral("intDeductSChargeMode")), 2));
    // The same for the cycle, where 3 is the highest id; the bound makes sure that a button is
    // found.
    if (QAbstractButton *r = m_cycle->button(qBound(0, b.asInteger(QStringLiteral("intServiceChargeCycle")), 3)))
        r->setChecked(true);
    m_toParent->setChecked(b.asBoolean(QStringLiteral("bitAddCentToParentCard")));
    m_fundAgain->setChecked(b.asBoolean(QStringLiteral("bitCanFundAgain")));
    m_alonePresent->setChecked(b.asBoolean(QStringLiteral("bitAlonePresent")));
    m_withdrawal->setChecked(b.asInteger(QStringLiteral("bitIsWithdrawal")) != 0);
    m_stopped->setChecked(b.asInteger(QStringLiteral("bitIsStop")) != 0);
    // Must be cleared at the end, or later edits would be dropped by writeBase without a word.
    m_showing = false;
}

// The one way from the text, number, mode and cycle inputs into the base row. It opens an edit on
// the first change and leaves it open, so later changes join the same edit.
void Tfm_ModifyCardTypeInfo::writeBase(const QString &field, const QVariant &value)
{
    if (m_showing)
        return;
    MemTable &b = m_data.Base();
    if (!b.isEditing())
        b.edit();
    b.setValue(field, value);
    // The paid amount, the present amount and the present points share this prefix and lead to a
    // new calculation; a name or decServiceChargePrice does not.
    if (field.startsWith(QLatin1String("decOpenCard")))
        refreshComputed();
}

// Recalculates through m_data and shows the results. It can be called at any time, as it does
// nothing while an item row is being edited.
void Tfm_ModifyCardTypeInfo::refreshComputed()
{
    // The totals wait until the row is posted or cancelled; both handlers call this method again.
    if (m_data.Items().isEditing())
        return;
    m_data.Compute();
    const MemTable &b = m_data.Base();
    m_presentAccount->setText(QString::number(b.asFloat(QStringLiteral("decPresentMoney")), 'f', 2));
    m_moneyAccount->setText(QString::number(b.asFloat(QStringLiteral("decOpenCardSaveingMoney2")), 'f', 2));
    // Adds up the rows of the item table: 100 and 50.5 show as 150.50. An empty table shows 0.00.
    double sum = 0;
    const MemTable &items = m_data.Items();
    for (int r = 0; r < items.rowCount(); ++r)
        sum += items.valueAt(r, items.fieldIndex(QStringLiteral("decAccountMoney"))).toDouble();
    m_itemSum->setText(QStringLiteral("项目开卡充值汇总:") + QString::number(sum, 'f', 2));
    m_itemCount->setText(QStringLiteral("项目数：") + QString::number(items.rowCount()));
    refreshStates();
}

// Rebuilds the list from m_data, so it must run after each change of the items or the category.
// The selection is lost, because the entries are created anew.
void Tfm_ModifyCardTypeInfo::refreshCandidates()
{
    // An empty box has no current data, which converts to 0 and so means all categories.
    const int category = m_category->currentData().toInt();
    m_candidates->clear();
    for (const PackageCardType::Candidate &c : m_data.Candidates()) {
        if (category != 0 && c.categoryId != category)
            continue;
        auto *item = new QListWidgetItem(c.Text());
        // The id addCurrent uses to find the candidate again; the position in this list would not
        // do.
        item->setData(Qt::UserRole, c.itemId);
        m_candidates->addItem(item);
    }
    // Counts the entries left after the filter, not all candidates.
    m_candidateCount->setText(QStringLiteral("项目数：") + QString::number(m_candidates->count()));
}

// Derives the enabled states from the data and the chosen cycle, so it can be called repeatedly
// and in any order with the other refreshes.
void Tfm_ModifyCardTypeInfo::refreshStates()
{
    const bool editingItem = m_data.Items().isEditing();
    m_postItem->setEnabled(editingItem && !m_readOnly);
    m_cancelItem->setEnabled(editingItem && !m_readOnly);
    // checkedId is -1 with no button checked and 0 for no charge, so 1 to 3 remain as charged
    // cycles.
    const bool charged = m_cycle->checkedId() > 0;
    m_chargePrice->setEnabled(charged);
    m_chargeMode->setEnabled(charged);
    // A new type has the id 0 until it is saved, and fund modes need an existing type to belong
    // to.
    m_fundModes->setEnabled(m_data.CardTypeID() > 0);
    // Comes last so that it overrides what was enabled above. These buttons are not enabled again
    // elsewhere, since the form stays read-only for its whole life.
    if (m_readOnly) {
        for (QPushButton *b : {m_add, m_remove, m_submit, m_saveExit})
            b->setEnabled(false);
        m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

// Turns a failed save into a message and false, so the callers keep the form open with the entries
// still in it.
bool Tfm_ModifyCardTypeInfo::save()
{
    try {
        m_data.SaveCardType();
        return true;
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

// Escape, the leave button and closeEvent all end up here, so the question is asked in one place.
// Answering anything but yes keeps the form open.
void Tfm_ModifyCardTypeInfo::reject()
{
    if (!m_saved && !m_readOnly
        && MessageService::question(QStringLiteral("确定放弃修改吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes)
        return;
    // Set before the base call, so that a close event arriving from then on passes without a
    // second question.
    m_leaving = true;
    QDialog::reject();
}

// Sends the window's close button through reject. After a save or a confirmed leave the event goes
// straight to QDialog.
void Tfm_ModifyCardTypeInfo::closeEvent(QCloseEvent *event)
{
    if (m_saved || m_leaving) {
        QDialog::closeEvent(event);
        return;
    }
    // The event is refused first, because the user may still say no; reject then hides the form
    // itself if the answer is yes.
    event->ignore();
    reject();
}

// Runs the editor modally and answers the id of the card type, or 0 when the form does not count
// as saved. Pass 0 as cardTypeId to create a type.
int Tfm_ModifyCardTypeInfo::ShowPackageCardTypeEditor(const CardTypeServices &services, int cardTypeId, bool readOnly,
                                                      QWidget *parent)
{
    Tfm_ModifyCardTypeInfo form(services, cardTypeId, services.NewStyle(), readOnly, parent);
    form.exec();
    // The form is a local and still exists after exec, so its data can be read here for the id.
    return form.Saved() ? form.Data().CardTypeID() : 0;
}

} // namespace quellix
