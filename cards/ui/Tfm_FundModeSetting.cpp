/*
 * Edits the deposit modes of one card type: choosing, adding, deleting and saving a mode, with its
 * amounts and counted items. The values live in m_data; the widgets pass edits to its setters and
 * showTotals then writes the results back into the widgets. m_showing is set while code changes
 * the widgets, so that their signals are not taken for user edits. Calls on m_data that may throw
 * go through run, which turns an Exception into a message. Choosing a mode ends in loadSelected,
 * then showTotals and refreshStates, which sets what can be edited from the mode count and the
 * dirty state.
 */
#include "Tfm_FundModeSetting.h"

#include "CardGridColumns.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// True for an explicit Yes; any other answer counts as a refusal, so callers can stop on false.
bool fundModeYes(const QString &text, QWidget *parent)
{
    return MessageService::question(text, MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
        == MessageService::Answer::Yes;
}

} // namespace

Tfm_FundModeSetting::Tfm_FundModeSetting(const CardTypeServices &services, int cardTypeId, bool readOnly,
                                         const QString &cardTypeText, QWidget *parent)
    : QDialog(parent), m_data(services, cardTypeId), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("卡类型开卡套餐模式定制"));
    // The widgets must exist before the loads below, which resize the grid and fill the mode box.
    build(cardTypeText);
    // The item rows are loaded before the first mode is chosen. A failure shows its message and
    // the dialog still goes on to load the modes.
    run([this] {
        m_data.LoadTimeItems();
        m_grid->resizeColumnsToContents();
    });
    reloadModes(0);
}

void Tfm_FundModeSetting::build(const QString &cardTypeText)
{
    // Widgets below are created without a parent; adding them to a layout that belongs to the
    // dialog or a group box hands over ownership.
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    {
        auto *box = new QGroupBox(QStringLiteral("开卡套餐模式"));
        auto *g = new QGridLayout(box);
        // One disabled entry: it tells the user which card type is being edited and offers no
        // choice.
        auto *type = new QComboBox;
        type->addItem(cardTypeText);
        type->setEnabled(false);
        g->addWidget(new QLabel(QStringLiteral("会员卡类型")), 0, 0);
        g->addWidget(type, 0, 1);
        m_mode = new QComboBox;
        m_mode->setMinimumWidth(180);
        g->addWidget(new QLabel(QStringLiteral("当前套餐模式")), 1, 0);
        g->addWidget(m_mode, 1, 1);
        m_delete = new QPushButton(QStringLiteral("删除当前套餐模式"));
        g->addWidget(m_delete, 2, 1);
        top->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("新增模式"));
        auto *g = new QGridLayout(box);
        m_newName = new QLineEdit;
        g->addWidget(new QLabel(QStringLiteral("新套餐模式名")), 0, 0);
        g->addWidget(m_newName, 0, 1);
        m_new = new QPushButton(QStringLiteral("新增模式"));
        g->addWidget(m_new, 1, 1);
        top->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("开卡充值属性"));
        auto *g = new QGridLayout(box);
        // A QDoubleSpinBox starts with a range of 0 to 99.99 and setValue clamps to the range, so
        // larger or negative amounts would be cut when showTotals writes them without this wide
        // range.
        const auto spin = [] {
            auto *s = new QDoubleSpinBox;
            s->setRange(-99999999, 99999999);
            s->setDecimals(2);
            return s;
        };
        m_totalFund = spin();
        m_present = spin();
        m_account = spin();
        // Shows a result computed by m_data from the other amounts; it has no change handler.
        m_account->setReadOnly(true);
        g->addWidget(new QLabel(QStringLiteral("开卡存款总额")), 0, 0);
        g->addWidget(m_totalFund, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("充值赠送金额")), 1, 0);
        g->addWidget(m_present, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("储值账户金额")), 2, 0);
        g->addWidget(m_account, 2, 1);
        top->addWidget(box);
    }
    {
        auto *box = new QGroupBox(QStringLiteral("计次项目充值设置"));
        auto *v = new QVBoxLayout(box);
        m_grid = new QTableView;
        // The model works on m_data's own table through a pointer, so a typed cell can be read
        // from m_data.Items() in the dataChanged handler below.
        m_model = new MemTableModel(&m_data.Items(), this);
        m_grid->setModel(m_model);
        showVisibleFieldsOnly(m_grid, m_model);
        m_grid->setMinimumHeight(200);
        v->addWidget(m_grid);
        auto *status = new QHBoxLayout;
        m_modeCount = new QLabel;
        m_itemCount = new QLabel;
        m_sum = new QLabel;
        status->addWidget(m_modeCount);
        status->addWidget(m_itemCount);
        status->addStretch();
        status->addWidget(m_sum);
        v->addLayout(status);
        outer->addWidget(box, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("保存修改"));
    m_undo = new QPushButton(QStringLiteral("取消修改"));
    m_quit = new QPushButton(QStringLiteral("取消退出"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_undo);
    buttons->addWidget(m_quit);
    outer->addLayout(buttons);

    // Spin boxes report while typing by default, so entering 500 arrives as 5, 50 and 500, each
    // updating the totals. The m_showing check drops values written by showTotals.
    connect(m_totalFund, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_showing) {
            m_data.SetTotalFund(v);
            showTotals();
        }
    });
    connect(m_present, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_showing) {
            m_data.SetPresentMoney(v);
            showTotals();
        }
    });
    // A typed count or value is run through the rules of the setting.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (m_showing)
            return;
        // The setters may write cells of the same table; the flag stops the resulting dataChanged
        // from entering this handler again.
        m_showing = true;
        const MemTable &t = m_data.Items();
        // The changed column is a model column, which need not equal the field's index in the
        // table, so it is matched by field name. A column other than decFundTime is handled as
        // decAccountMoney.
        const QString field = t.field(m_model->columnOfField(QStringLiteral("decFundTime")) == from.column()
                                          ? t.fieldIndex(QStringLiteral("decFundTime"))
                                          : t.fieldIndex(QStringLiteral("decAccountMoney")))
                                  .name;
        const QVariant value = t.valueAt(from.row(), t.fieldIndex(field));
        run([&] {
            if (field == QLatin1String("decFundTime"))
                m_data.SetFundTime(from.row(), value);
            else
                m_data.SetItemAccountMoney(from.row(), value);
        });
        // Always reached after a refused value, since run catches the Exception; otherwise the
        // flag would stay set and later edits would be ignored.
        m_showing = false;
        showTotals();
    });
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        // The box already shows the new choice while m_data still holds the former mode. After
        // editing A and picking B, Yes saves A and then loads B; No loads B straight away.
        if (m_data.Dirty() && fundModeYes(QStringLiteral("当前模式已经被修改，是否要保存 ?"), this))
            run([this] { m_data.SaveFundMode(); });
        loadSelected();
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        if (m_newName->text().trimmed().isEmpty()) {
            MessageService::information(QStringLiteral("未设置新增存款模式名称"), MessageService::hintCaption(), this);
            return;
        }
        if (m_readOnly) {
            MessageService::information(QStringLiteral("卡类型不是本店创建的，充值模式不能被修改"), MessageService::hintCaption(), this);
            return;
        }
        if (!fundModeYes(QStringLiteral("确定新增存款模式 ?"), this))
            return;
        int id = 0;
        // On failure the typed name stays in the field for another try. On success id holds the
        // new mode, which reloadModes then selects.
        if (!run([&] { id = m_data.NewFundMode(m_newName->text()); }))
            return;
        m_newName->clear();
        reloadModes(id);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_mode->currentIndex() < 0 || !fundModeYes(QStringLiteral("确定删除当前存款模式 ?"), this))
            return;
        // The deleted id can no longer be selected, so 0 is passed to fall back to the first
        // remaining mode.
        if (run([this] { m_data.DeleteFundMode(m_mode->currentData().toInt()); }))
            reloadModes(0);
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_readOnly) {
            MessageService::information(QStringLiteral("该卡类型不是本店创建的，充值模式不能被修改"), MessageService::hintCaption(), this);
            return;
        }
        if (!fundModeYes(QStringLiteral("确定保存对当前模式的设置吗 ?"), this))
            return;
        // Loads the mode again after a successful save; after a failed one the edits stay on
        // screen.
        if (run([this] { m_data.SaveFundMode(); }))
            loadSelected();
    });
    // Undo keeps no copy of the old values: it simply loads the selected mode again over the
    // edits.
    connect(m_undo, &QPushButton::clicked, this, [this] {
        if (fundModeYes(QStringLiteral("确定放弃对当前模式的修改恢复为修改前的状态吗 ?"), this))
            loadSelected();
    });
    // reject is virtual, so this reaches the override below with its question about unsaved
    // changes, as Esc and closing the window do.
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns whether the work finished, so callers can skip follow-up steps. Other exception types
// are not caught here.
bool Tfm_FundModeSetting::run(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

void Tfm_FundModeSetting::reloadModes(int select)
{
    run([this] { m_data.LoadModes(); });
    // clear and addItem move the current index; the flag keeps the handler from loading a mode for
    // each move and from asking about unsaved changes.
    m_showing = true;
    m_mode->clear();
    for (int i = 0; i < m_data.Modes().size(); ++i)
        m_mode->addItem(m_data.Modes()[i], m_data.ModeIds()[i]);
    // With ids 4, 7 and 9, select 7 gives index 1; select 0 has no match and gives index 0. An
    // empty list gives -1.
    const int at = m_mode->findData(select);
    m_mode->setCurrentIndex(at >= 0 ? at : (m_mode->count() > 0 ? 0 : -1));
    m_showing = false;
    loadSelected();
}

void Tfm_FundModeSetting::loadSelected()
{
    // 0 is passed when no mode is selected, so m_data and the totals are still brought up to date.
    const int modeId = m_mode->currentIndex() >= 0 ? m_mode->currentData().toInt() : 0;
    m_showing = true;
    run([&] { m_data.LoadMode(modeId); });
    m_showing = false;
    showTotals();
}

void Tfm_FundModeSetting::showTotals()
{
    // setValue emits valueChanged at once, hence the guard. The former state is put back rather
    // than cleared, so a caller that already holds the guard keeps it.
    const bool was = m_showing;
    m_showing = true;
    m_totalFund->setValue(m_data.TotalFund());
    m_present->setValue(m_data.PresentMoney());
    m_account->setValue(m_data.MoneyAccount());
    m_showing = was;
    m_sum->setText(QStringLiteral("计次项目充值汇总:") + QString::number(m_data.TimeFund(), 'f', 2));
    m_modeCount->setText(QStringLiteral("存款模式数: %1").arg(m_data.Modes().size()));
    m_itemCount->setText(QStringLiteral("项目数: %1").arg(m_data.Items().rowCount()));
    refreshStates();
}

void Tfm_FundModeSetting::refreshStates()
{
    // Without a mode there is nothing the amounts could belong to, so the fields turn read-only
    // and take the tooltip colour; an empty style sheet restores the normal look.
    const bool hasMode = m_mode->count() > 0;
    m_mode->setEnabled(hasMode);
    m_delete->setEnabled(hasMode);
    m_totalFund->setReadOnly(!hasMode);
    m_present->setReadOnly(!hasMode);
    m_grid->setEditTriggers(hasMode ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    const QString info = QStringLiteral("background: palette(tooltip-base)");
    for (QWidget *w : QList<QWidget *>{m_totalFund, m_present})
        w->setStyleSheet(hasMode ? QString() : info);
    m_account->setStyleSheet(info);
    m_grid->setStyleSheet(hasMode ? QString() : info);
    // Saving and undoing make sense while there are unsaved changes; this is refreshed through
    // showTotals after each edit and load.
    m_save->setEnabled(m_data.Dirty());
    m_undo->setEnabled(m_data.Dirty());
}

void Tfm_FundModeSetting::reject()
{
    // Yes here means leaving without saving; any other answer keeps the dialog open with the edits
    // intact.
    if (m_data.Dirty() && !fundModeYes(QStringLiteral("当前模式已被修改过，确定不保存退出吗 ?"), this))
        return;
    QDialog::reject();
}

void Tfm_FundModeSetting::ShowFundModeSetting(const CardTypeServices &services, int cardTypeId, bool readOnly,
                                              const QString &cardTypeText, QWidget *parent)
{
    Tfm_FundModeSetting form(services, cardTypeId, readOnly, cardTypeText, parent);
    form.exec();
}

} // namespace quellix
