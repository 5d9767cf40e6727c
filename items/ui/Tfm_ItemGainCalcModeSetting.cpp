/*
 * Builds a dialog that edits calculation modes on the left and, through an ItemDefaultsPanel,
 * offers the same modes as defaults on the right. Adding, deleting and initialising change the
 * store and then reload through fillModes, which refills the mode box, passes the list to the
 * panel and ends in showParams. showParams loads one mode's switches into the widgets, and
 * ShownParams reads them back for saving. m_showing keeps that loading from counting as a user's
 * change, while m_editing goes with the state of the save and cancel buttons. LoadForm comes last
 * in construction because it needs the widgets of both halves.
 */
#include "items/ui/Tfm_ItemGainCalcModeSetting.h"

#include "commission/GainCalcModeLists.h"
#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "items/ui/ItemDefaultsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace quellix {

namespace {


// Keeps the id of an entry as its item data, so the form can work with ids instead of positions;
// choose and ShownParams rely on it.
void fillBox(QComboBox *box, const PickList &list)
{
    for (const PickItem &item : list)
        box->addItem(item.text, item.id);
}

// Selects the entry with this id, or the first one if the id is not in the list. With ids 1, 2, 3
// the key 3 gives index 2, while the key 9 gives -1 from findData, which qMax raises to 0.
void choose(QComboBox *box, int key) { box->setCurrentIndex(qMax(0, box->findData(key))); }

} // namespace

Tfm_ItemGainCalcModeSetting::Tfm_ItemGainCalcModeSetting(ItemGainCalcModeStore &store, PickList categoriesOf3,
                                                         PickList categoriesOf4, IRunContext *runParams, bool readOnly,
                                                         QWidget *parent)
    : QDialog(parent), m_store(store), m_runParams(runParams), m_readOnly(readOnly)
{
    resize(1000, 620);
    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特殊操作"));
    QAction *actInit = special->addAction(QStringLiteral("初始化项目(或项目种类)项目提成(或业绩)计算模式设置"));

    auto *grpLeft = new QGroupBox(QStringLiteral("管理项目提成(或业绩)计算模式"), this);
    auto *grpNew = new QGroupBox(QStringLiteral("新增计算模式"), grpLeft);
    edtNewCode = new QLineEdit(grpNew);
    edtNewCode->setReadOnly(true);
    edtNewCode->setMaximumWidth(60);
    edtNewName = new QLineEdit(grpNew);
    edtNewName->setMaxLength(50);
    btnAppendMode = new QPushButton(QStringLiteral("新增计算模式"), grpNew);
    btnDeleteMode = new QPushButton(QStringLiteral("删除当前模式"), grpNew);
    auto *newRow = new QHBoxLayout(grpNew);
    newRow->addWidget(new QLabel(QStringLiteral("编号"), grpNew));
    newRow->addWidget(edtNewCode);
    newRow->addWidget(new QLabel(QStringLiteral("名称"), grpNew));
    newRow->addWidget(edtNewName, 1);
    newRow->addWidget(btnAppendMode);
    newRow->addWidget(btnDeleteMode);

    cbMode = new QComboBox(grpLeft);
    // Holds everything that belongs to one mode, so showParams can lock it with a single call. The
    // row for a new mode stays outside, which keeps adding possible while there is no mode yet.
    grpParams = new QGroupBox(grpLeft);
    grpParams->setFlat(true);
    auto *grpCate = new QGroupBox(QStringLiteral("计算项目提成分类"), grpParams);
    rbCalcGainCate1 = new QRadioButton(QStringLiteral("1.按提成参数分别计算提成"), grpCate);
    rbCalcGainCate2 = new QRadioButton(QStringLiteral("2.按提成参数所占等份计算提成"), grpCate);
    chkUseItemOperateRate = new QCheckBox(QStringLiteral("是否使用项目操作的原始操作率"), grpCate);
    chkFixGainBeforeCost = new QCheckBox(QStringLiteral("固定提成是否在成本前提"), grpCate);
    chkBeforeCostGainInCost = new QCheckBox(QStringLiteral("成本前提成金额计入成本"), grpCate);
    auto *cate = new QVBoxLayout(grpCate);
    // The casts give the list one element type; radio button and check box pointers mixed would
    // not let the loop deduce it.
    for (QWidget *w : {static_cast<QWidget *>(rbCalcGainCate1), static_cast<QWidget *>(rbCalcGainCate2),
                       static_cast<QWidget *>(chkUseItemOperateRate), static_cast<QWidget *>(chkFixGainBeforeCost),
                       static_cast<QWidget *>(chkBeforeCostGainInCost)})
        cate->addWidget(w);
    chkCalcTurnoverHasItemCost = new QCheckBox(QStringLiteral("项目成本参与计算业绩"), grpParams);
    auto *grpBase = new QGroupBox(QStringLiteral("项目提成相关计算基础金额模式"), grpParams);
    cbGainCalcBaseMode = new QComboBox(grpBase);
    cbCostCalcBaseMode = new QComboBox(grpBase);
    cbTurnoverCalcBaseMode = new QComboBox(grpBase);
    PickList gainBase;
    GainCalcModeLists::GetGainBaseList(gainBase);
    PickList turnoverBase;
    GainCalcModeLists::GetTurnoverBaseList(turnoverBase);
    PickList factor;
    GainCalcModeLists::GetFixGainTimingList(factor);
    // Gain and cost choose from one list and therefore share their ids; turnover has a list of its
    // own.
    fillBox(cbGainCalcBaseMode, gainBase);
    fillBox(cbCostCalcBaseMode, gainBase);
    fillBox(cbTurnoverCalcBaseMode, turnoverBase);
    auto *base = new QFormLayout(grpBase);
    base->addRow(QStringLiteral("提成计算基础金额模式"), cbGainCalcBaseMode);
    base->addRow(QStringLiteral("成本计算基础金额模式"), cbCostCalcBaseMode);
    base->addRow(QStringLiteral("业绩计算基础金额模式"), cbTurnoverCalcBaseMode);
    auto *grpFactor = new QGroupBox(QStringLiteral("提成系数作用模式"), grpParams);
    cbGainFactorMode = new QComboBox(grpFactor);
    fillBox(cbGainFactorMode, factor);
    auto *factorLayout = new QVBoxLayout(grpFactor);
    factorLayout->addWidget(cbGainFactorMode);
    chkFixGainNotMultiAmount = new QCheckBox(QStringLiteral("固定提成不和项目数量相乘，直接为提成额"), grpParams);
    btnSaveParams = new QPushButton(QStringLiteral("保存修改"), grpParams);
    btnCancelParams = new QPushButton(QStringLiteral("取消修改"), grpParams);
    auto *paramButtons = new QHBoxLayout;
    paramButtons->addStretch();
    paramButtons->addWidget(btnSaveParams);
    paramButtons->addWidget(btnCancelParams);
    auto *params = new QVBoxLayout(grpParams);
    params->setContentsMargins(0, 0, 0, 0);
    params->addWidget(grpCate);
    params->addWidget(chkCalcTurnoverHasItemCost);
    params->addWidget(grpBase);
    params->addWidget(grpFactor);
    params->addWidget(chkFixGainNotMultiAmount);
    params->addLayout(paramButtons);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("计算模式"), grpLeft));
    modeRow->addWidget(cbMode, 1);
    auto *left = new QVBoxLayout(grpLeft);
    left->addWidget(grpNew);
    left->addLayout(modeRow);
    left->addWidget(grpParams);
    left->addStretch();

    ItemDefaultsPanel::Texts texts;
    texts.tabCategories = QStringLiteral("1.项目种类缺省模式");
    texts.tabItems = QStringLiteral("2.项目缺省模式");
    texts.titleCategories = QStringLiteral("设置项目种类缺省提成(或业绩)计算模式");
    texts.titleItems = QStringLiteral("设置项目缺省提成(或业绩)计算模式");
    texts.columnCategoryValue = QStringLiteral("项目类别缺省计算模式");
    texts.columnItemValue = QStringLiteral("项目缺省计算模式");
    texts.noneText = QStringLiteral("无缺省计算模式");
    texts.inheritText = QStringLiteral("项目类别缺省计算模式变更后，该类别所属项目与类别统一设置");
    texts.countPrefix = QStringLiteral(" 记录数：");
    // Both category lists are moved into the panel here and must not be read afterwards.
    panel = new ItemDefaultsPanel(m_store.Defaults(), std::move(categoriesOf3), std::move(categoriesOf4), texts, this);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(grpLeft);
    splitter->addWidget(panel);
    splitter->setSizes({500, 540});
    auto *layout = new QVBoxLayout(this);
    // A QDialog has no menu bar of its own, so the layout is told to keep this one above the
    // splitter.
    layout->setMenuBar(menuBar);
    layout->addWidget(splitter);

    // Commands that can throw are wrapped in guarded, because an exception must not leave a slot
    // and run into Qt's event loop. The menu action needs no wrapper: its method guards the store
    // calls itself.
    connect(actInit, &QAction::triggered, this, [this] { InitialiseDefaultsClick(); });
    connect(btnAppendMode, &QPushButton::clicked, this, [this] { guarded([this] { AppendModeClick(); }); });
    connect(btnDeleteMode, &QPushButton::clicked, this, [this] { guarded([this] { DeleteModeClick(); }); });
    connect(btnSaveParams, &QPushButton::clicked, this, [this] { guarded([this] { SaveParamsClick(); }); });
    connect(btnCancelParams, &QPushButton::clicked, this, [this] { guarded([this] { CancelParamsClick(); }); });
    // activated comes only from a choice by the user, so refilling the box in fillModes does not
    // load a mode's switches halfway through.
    connect(cbMode, &QComboBox::activated, this, [this] { guarded([this] { showParams(); }); });
    // Any change of a switch puts the shown mode into editing.
    const auto changed = [this] {
        if (!m_showing)
            setEditing(true);
    };
    for (QCheckBox *c : {chkUseItemOperateRate, chkFixGainBeforeCost, chkBeforeCostGainInCost,
                         chkCalcTurnoverHasItemCost, chkFixGainNotMultiAmount})
        connect(c, &QCheckBox::toggled, this, changed);
    // The two radio buttons exclude each other, so every switch between them also toggles the
    // first one, and one connection covers both.
    connect(rbCalcGainCate1, &QRadioButton::toggled, this, changed);
    // currentIndexChanged also fires when code changes the box. These connections therefore come
    // after the boxes are filled, and later loading is covered by m_showing.
    for (QComboBox *b : {cbGainCalcBaseMode, cbCostCalcBaseMode, cbTurnoverCalcBaseMode, cbGainFactorMode})
        connect(b, &QComboBox::currentIndexChanged, this, changed);
    // clicked, unlike toggled, stays silent when LoadForm sets the box, so loading the parameter
    // does not write it back.
    connect(panel->chkInherit, &QCheckBox::clicked, this, [this](bool on) {
        guarded([this, on] {
            if (m_runParams)
                m_runParams->SetRunParam(InheritParamName(), on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    });
    LoadForm();
}

Tfm_ItemGainCalcModeSetting::~Tfm_ItemGainCalcModeSetting() = default;

// Runs the dialog modally and returns when it closes. The form keeps only a reference to the store
// and a plain pointer to runParams, so both must outlive the call.
void Tfm_ItemGainCalcModeSetting::ShowSetting(ItemGainCalcModeStore &store, PickList categoriesOf3,
                                              PickList categoriesOf4, IRunContext *runParams, bool readOnly, QWidget *parent)
{
    Tfm_ItemGainCalcModeSetting form(store, std::move(categoriesOf3), std::move(categoriesOf4), runParams,
                                     readOnly, parent);
    form.exec();
}

// Runs a command and turns its failure into a message. EAbort ends the command silently, and an
// Exception shows its text, which is why the handlers below can refuse simply by throwing.
// Exceptions of other types are not caught here.
void Tfm_ItemGainCalcModeSetting::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

// Brings the whole form in line with the store. It runs at the end of construction and again after
// initialising, so it must not depend on being called only once.
void Tfm_ItemGainCalcModeSetting::LoadForm()
{
    QString caption = QStringLiteral("定制项目缺审提成(或业绩)计算模式");
    if (m_readOnly)
        caption += QStringLiteral("(仅查看)");
    setWindowTitle(caption);
    guarded([this] {
        // Without run parameters the text is empty, which compares unequal to "1" and leaves the
        // box unchecked.
        const QString inherit = m_runParams ? m_runParams->GetRunParam(InheritParamName(), QStringLiteral("0")) : QString();
        panel->chkInherit->setChecked(inherit.trimmed() == QLatin1String("1"));
        edtNewCode->setText(m_store.NextModeCode());
        panel->SetReadOnly(m_readOnly);
        fillModes(-1);
    });
}

// Returns 0 when nothing is chosen; callers treat an id of 0 or less as no mode.
int Tfm_ItemGainCalcModeSetting::SelectedModeId() const
{
    return cbMode->currentIndex() >= 0 ? cbMode->currentData().toInt() : 0;
}

// Reloads the modes and selects selectId, or the first mode for -1. The switches on the left are
// reloaded too, which ends any editing in progress.
void Tfm_ItemGainCalcModeSetting::fillModes(int selectId)
{
    PickList modes;
    m_store.Modes(modes);
    cbMode->clear();
    for (const PickItem &m : modes)
        cbMode->addItem(m.text, m.id);
    // With ids 3, 7, 9 in the box, asking for 7 gives index 1. An id that is gone gives -1, which
    // becomes 0 below; an empty list keeps -1, so SelectedModeId then returns 0.
    const int index = selectId > 0 ? cbMode->findData(selectId) : 0;
    cbMode->setCurrentIndex(modes.isEmpty() ? -1 : qMax(index, 0));
    // The panel offers the modes as defaults, so it needs the new list after every addition or
    // deletion.
    panel->SetChoices(modes);
    showParams();
}

// Loads the chosen mode into the widgets. If there is no mode or LoadParams fails, the values of p
// are shown in a locked group.
void Tfm_ItemGainCalcModeSetting::showParams()
{
    ItemGainCalcModeStore::Params p;
    const bool exists = SelectedModeId() > 0 && m_store.LoadParams(SelectedModeId(), p);
    // Setting the widgets fires the same signals as a user's change. Without this flag, showing a
    // mode would put it into editing.
    m_showing = true;
    // Any value but 2 shows as the first way. Qt will not uncheck the checked button of an
    // exclusive pair, so it is the call with true that moves the choice, whichever of the two it
    // is.
    rbCalcGainCate1->setChecked(p.calcGainCate != 2);
    rbCalcGainCate2->setChecked(p.calcGainCate == 2);
    chkUseItemOperateRate->setChecked(p.useItemOperateRate);
    chkFixGainBeforeCost->setChecked(p.fixGainBeforeCost);
    chkBeforeCostGainInCost->setChecked(p.beforeCostGainInCost);
    chkCalcTurnoverHasItemCost->setChecked(p.calcTurnoverHasItemCost);
    choose(cbGainCalcBaseMode, p.gainCalcBaseMode);
    choose(cbCostCalcBaseMode, p.costCalcBaseMode);
    choose(cbTurnoverCalcBaseMode, p.turnoverCalcBaseMode);
    choose(cbGainFactorMode, p.gainFactorMode);
    chkFixGainNotMultiAmount->setChecked(p.fixGainNotMultiAmount);
    m_showing = false;
    // Without a mode there is nothing to set.
    grpParams->setEnabled(exists);
    cbMode->setEnabled(exists);
    btnDeleteMode->setEnabled(exists);
    setEditing(false);
}

// The counterpart of showParams: a switch added to one has to be added to the other, or saving
// would lose it.
ItemGainCalcModeStore::Params Tfm_ItemGainCalcModeSetting::ShownParams() const
{
    ItemGainCalcModeStore::Params p;
    p.calcGainCate = rbCalcGainCate2->isChecked() ? 2 : 1;
    p.useItemOperateRate = chkUseItemOperateRate->isChecked();
    p.fixGainBeforeCost = chkFixGainBeforeCost->isChecked();
    p.beforeCostGainInCost = chkBeforeCostGainInCost->isChecked();
    p.calcTurnoverHasItemCost = chkCalcTurnoverHasItemCost->isChecked();
    p.gainCalcBaseMode = cbGainCalcBaseMode->currentData().toInt();
    p.costCalcBaseMode = cbCostCalcBaseMode->currentData().toInt();
    p.turnoverCalcBaseMode = cbTurnoverCalcBaseMode->currentData().toInt();
    p.gainFactorMode = cbGainFactorMode->currentData().toInt();
    p.fixGainNotMultiAmount = chkFixGainNotMultiAmount->isChecked();
    return p;
}

void Tfm_ItemGainCalcModeSetting::setEditing(bool editing)
{
    m_editing = editing;
    btnSaveParams->setEnabled(editing);
    btnCancelParams->setEnabled(editing);
}

void Tfm_ItemGainCalcModeSetting::AppendModeClick()
{
    // A refused name throws here, so the typed text stays for correction and the list is left
    // alone. On success the returned id makes the new mode the selected one.
    const int id = m_store.AppendMode(edtNewName->text(), m_readOnly);
    edtNewCode->setText(m_store.NextModeCode());
    edtNewName->clear();
    fillModes(id);
}

void Tfm_ItemGainCalcModeSetting::DeleteModeClick()
{
    // Throwing is enough to refuse, as guarded shows the text; this happens before the user is
    // asked to confirm.
    if (m_readOnly)
        throw Exception(QStringLiteral("不能删除当前计算模式，可能是没有操作权限"));
    const int id = SelectedModeId();
    if (id <= 0)
        return;
    if (MessageService::question(QStringLiteral("确定删除当前计算模式 ?"), MessageService::hintCaption()) != MessageService::Answer::Yes)
        return;
    m_store.DeleteMode(id, m_readOnly);
    // The proposed code is fetched again, since it may depend on which modes exist.
    edtNewCode->setText(m_store.NextModeCode());
    fillModes(-1);
}

void Tfm_ItemGainCalcModeSetting::SaveParamsClick()
{
    if (SelectedModeId() <= 0)
        return;
    // If the store throws, the next line is skipped, so the form stays in editing with the user's
    // values and can be saved again.
    m_store.SaveParams(SelectedModeId(), ShownParams());
    setEditing(false);
}

// Reloading from the store is the whole undo, because changed switches live only in the widgets
// until they are saved.
void Tfm_ItemGainCalcModeSetting::CancelParamsClick() { showParams(); }

void Tfm_ItemGainCalcModeSetting::InitialiseDefaultsClick()
{
    if (m_readOnly) {
        MessageService::information(QStringLiteral("不能进行该操作，可能是没有操作权限"), MessageService::hintCaption(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定初始化项目(或项目种类)项目提成(或业绩)计算模式设置 ?"), MessageService::hintCaption())
        != MessageService::Answer::Yes)
        return;
    // The question is asked outside the guard; only the store call, the reload and the closing
    // message run inside it. If the store throws, its text appears instead of the success message.
    guarded([this] {
        m_store.InitialiseDefaults(m_readOnly);
        LoadForm();
        MessageService::information(QStringLiteral("项目(或项目种类)项目提成(或业绩)计算模式设置已初始化"), MessageService::hintCaption(), this);
    });
}

} // namespace quellix
