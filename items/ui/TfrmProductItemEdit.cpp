/*
 * Edits one sellable item, a product when the mode is 1 and a service with its operation steps
 * when it is 0. Prepare must run before use: it fills the combo boxes, shows the parts that suit
 * the mode and then starts a new row or loads an existing one into m_row. fromRow copies that row
 * into the widgets and toRow copies it back, so between the two the widgets hold the truth.
 * saveRow joins toRow, the store's check and the store's save, and the OK, apply and package
 * buttons go through it. m_itemId is 0 until the item is stored, while m_openedAs remembers how
 * the dialog was opened.
 */
#include "items/ui/TfrmProductItemEdit.h"

#include "core/data/MemTable.h"
#include "core/sys/IRunContext.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/PYIndexUnit.h"
#include "core/tools/TStrTools.h"
#include "items/IItemServerLink.h"
#include "items/ItemStores.h"
#include "items/BaseDataStore.h"
#include "items/ProductItemStore.h"
#include "items/SvrItemOperateStore.h"
#include "items/TDM_BaseData.h"
#include "items/ui/TFram_SvrItemOperate.h"
#include "items/ui/TfrmBaseData.h"
#include "items/ui/Tfm_PackageInnerItemsSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {


// Standard notation refuses exponents, so "1e5" cannot be typed. The validator is a child of its
// edit and goes with it.
QLineEdit *numberEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    auto *v = new QDoubleValidator(e);
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    return e;
}

// A null value gives an empty field, not 0, and numberOf turns an empty field back into null.
// Fifteen digits keep prices whole: 1234567.89 stays "1234567.89", where the default six digits
// would show 1.23457e+06.
void setNumber(QLineEdit *e, const QVariant &v) { e->setText(v.isValid() && !v.isNull() ? QString::number(v.toDouble(), 'g', 15) : QString()); }

// Blank means no value and comes back as an invalid QVariant, so "not entered" stays distinct from
// an entered 0.
QVariant numberOf(QLineEdit *e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.toDouble());
}

// Row 0 is a blank choice with id 0. chooseId and idOf rely on it to stand for no value, so it
// must stay first.
void fillIds(QComboBox *box, const QList<BaseDataStore::Entry> &entries)
{
    box->clear();
    box->addItem(QString(), 0);
    for (const BaseDataStore::Entry &e : entries)
        box->addItem(e.name, e.id);
}

// findData gives -1 for an id that is not in the list, and qMax turns that into the blank row 0. A
// null id converts to 0 and finds the same row. The box must be filled before this is called.
void chooseId(QComboBox *box, const QVariant &id) { box->setCurrentIndex(qMax(0, box->findData(id.toInt()))); }

// The reverse of chooseId: the blank row's 0, or a box without a selection, becomes a null value
// instead of a stored 0.
QVariant idOf(QComboBox *box)
{
    const int id = box->currentData().toInt();
    return id > 0 ? QVariant(id) : QVariant();
}

// Accepts "true" in any case, "1" and "-1". Other texts, the empty one included, count as off.
bool runParamOn(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1")
        || value == QLatin1String("-1");
}

} // namespace

TfrmProductItemEdit::TfrmProductItemEdit(const ItemsServices &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_row(std::make_unique<MemTable>())
{
    // The stores come before the widgets, because frmSteps below is built on *m_steps.
    m_tree = services.stores->CodeTree(*services.uploads);
    m_store = services.stores->Item(*services.baseData, services.server);
    m_steps = services.stores->ServerSteps();

    auto *title = new QLabel(this);
    // Prepare finds this label by its object name, as no member points to it. The name here and
    // the one there must stay the same.
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    title->setFont(f);

    auto *common = new QWidget(this);
    auto *g = new QGridLayout(common);
    g->setContentsMargins(0, 0, 0, 0);
    edtCode = new QLineEdit(common);
    edtName = new QLineEdit(common);
    edtShortCode = new QLineEdit(common);
    lblShortCodeWrong = new QLabel(QStringLiteral("简码有误"), common);
    lblShortCodeWrong->setStyleSheet(QStringLiteral("color: red"));
    lblShortCodeWrong->hide();
    cbCategory = new QComboBox(common);
    cbUnit = new QComboBox(common);
    auto *btnSetUnit = new QPushButton(QStringLiteral("设置单位"), common);
    edtOutPrice = numberEdit(common);
    lblCost = new QLabel(QStringLiteral("成本价"), common);
    edtCost = numberEdit(common);
    chkCostPercent = new QCheckBox(QStringLiteral("%"), common);
    edtGainRate = numberEdit(common);
    edtBarCode = new QLineEdit(common);
    edtRemark = new QLineEdit(common);
    edtGlobalCode = new QLineEdit(common);
    btnNewGlobalCode = new QPushButton(QStringLiteral("新编号"), common);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("编码*"), common), r, 0);
    g->addWidget(edtCode, r, 1);
    g->addWidget(new QLabel(QStringLiteral("名称*"), common), r, 2);
    g->addWidget(edtName, r, 3, 1, 2);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("简码"), common), r, 0);
    g->addWidget(edtShortCode, r, 1);
    g->addWidget(lblShortCodeWrong, r, 2);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("分类"), common), r, 0);
    g->addWidget(cbCategory, r, 1);
    g->addWidget(new QLabel(QStringLiteral("基本单位"), common), r, 2);
    g->addWidget(cbUnit, r, 3);
    g->addWidget(btnSetUnit, r, 4);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("零售价"), common), r, 0);
    g->addWidget(edtOutPrice, r, 1);
    g->addWidget(lblCost, r, 2);
    auto *costRow = new QHBoxLayout;
    costRow->addWidget(edtCost, 1);
    costRow->addWidget(chkCostPercent);
    g->addLayout(costRow, r, 3);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("提成率"), common), r, 0);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(edtGainRate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), common));
    g->addLayout(rateRow, r, 1);
    g->addWidget(new QLabel(QStringLiteral("条码"), common), r, 2);
    g->addWidget(edtBarCode, r, 3);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("说明"), common), r, 0);
    g->addWidget(edtRemark, r, 1, 1, 4);
    ++r;
    g->addWidget(new QLabel(QStringLiteral("全局编号"), common), r, 0);
    g->addWidget(edtGlobalCode, r, 1);
    g->addWidget(btnNewGlobalCode, r, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The product fields share one panel, so Prepare can show or hide them with a single call.
    pnlProduct = new QWidget(this);
    auto *p = new QGridLayout(pnlProduct);
    p->setContentsMargins(0, 0, 0, 0);
    cbSpec = new QComboBox(pnlProduct);
    cbSpec->setEditable(true);
    cbModel = new QComboBox(pnlProduct);
    cbModel->setEditable(true);
    edtLowerLimit = numberEdit(pnlProduct);
    edtUpperLimit = numberEdit(pnlProduct);
    cbProducer = new QComboBox(pnlProduct);
    cbProvider = new QComboBox(pnlProduct);
    edtProducingArea = new QLineEdit(pnlProduct);
    cbUnitUp = new QComboBox(pnlProduct);
    auto *btnSetUnitUp = new QPushButton(QStringLiteral("设置单位"), pnlProduct);
    edtUnitChangeRate = numberEdit(pnlProduct);
    // validator() returns a const pointer to the base class. The casts hold because numberEdit
    // gives its edit a QDoubleValidator. The bottom of 1 does not stop a smaller number from being
    // typed, as the validator takes it for unfinished input, so toRow raises it.
    static_cast<QDoubleValidator *>(const_cast<QValidator *>(edtUnitChangeRate->validator()))->setBottom(1);
    r = 0;
    p->addWidget(new QLabel(QStringLiteral("规格"), pnlProduct), r, 0);
    p->addWidget(cbSpec, r, 1);
    p->addWidget(new QLabel(QStringLiteral("型号"), pnlProduct), r, 2);
    p->addWidget(cbModel, r, 3);
    ++r;
    p->addWidget(new QLabel(QStringLiteral("下限"), pnlProduct), r, 0);
    p->addWidget(edtLowerLimit, r, 1);
    p->addWidget(new QLabel(QStringLiteral("上限"), pnlProduct), r, 2);
    p->addWidget(edtUpperLimit, r, 3);
    ++r;
    p->addWidget(new QLabel(QStringLiteral("生产商"), pnlProduct), r, 0);
    p->addWidget(cbProducer, r, 1);
    p->addWidget(new QLabel(QStringLiteral("供应商"), pnlProduct), r, 2);
    p->addWidget(cbProvider, r, 3);
    ++r;
    p->addWidget(new QLabel(QStringLiteral("产地"), pnlProduct), r, 0);
    p->addWidget(edtProducingArea, r, 1);
    p->addWidget(new QLabel(QStringLiteral("采购单位"), pnlProduct), r, 2);
    auto *upRow = new QHBoxLayout;
    upRow->addWidget(cbUnitUp, 1);
    upRow->addWidget(btnSetUnitUp);
    p->addLayout(upRow, r, 3);
    ++r;
    p->addWidget(new QLabel(QStringLiteral("与基本单位的换算率是"), pnlProduct), r, 0, 1, 2);
    p->addWidget(edtUnitChangeRate, r, 2);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);

    chkNotSell = new QCheckBox(QStringLiteral("禁止外卖"), this);
    pnlNotes = new QWidget(this);
    auto *notes = new QVBoxLayout(pnlNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->addWidget(new QLabel(QStringLiteral("零售价与入库价无关"), pnlNotes));
    notes->addWidget(new QLabel(QStringLiteral("采购单位－－在采购入库或退货供应商出库时使用，"), pnlNotes));
    notes->addWidget(new QLabel(QStringLiteral("并通过换算率与基本单位自动进行换算。"), pnlNotes));

    grpSteps = new QGroupBox(QStringLiteral("操作明细"), this);
    frmSteps = new TFram_SvrItemOperate(*m_steps, grpSteps);
    auto *stepsLayout = new QVBoxLayout(grpSteps);
    stepsLayout->addWidget(frmSteps);
    grpSteps->setMinimumHeight(160);

    btnMore = new QToolButton(this);
    btnMore->setToolTip(QStringLiteral("更多"));
    btnMore->setCheckable(true);
    pnlGain = new QWidget(this);
    auto *gain = new QHBoxLayout(pnlGain);
    gain->setContentsMargins(0, 0, 0, 0);
    // The last three parameters are references to the member pointers, so one lambda builds both
    // groups and leaves their widgets in the members passed in.
    auto gainGroup = [this, gain](const QString &caption, QComboBox *&mode, QLineEdit *&value, QLabel *&unit) {
        auto *box = new QGroupBox(caption, pnlGain);
        auto *l = new QGridLayout(box);
        mode = new QComboBox(box);
        value = numberEdit(box);
        unit = new QLabel(QStringLiteral("元"), box);
        l->addWidget(new QLabel(QStringLiteral("提成方式"), box), 0, 0);
        l->addWidget(mode, 0, 1, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("提成参数"), box), 1, 0);
        l->addWidget(value, 1, 1);
        l->addWidget(unit, 1, 2);
        gain->addWidget(box);
    };
    gainGroup(QStringLiteral("非指定客"), cbGainType, edtGainValue, lblGainUnit);
    gainGroup(QStringLiteral("指定客"), cbGainType_A, edtGainValue_A, lblGainUnit_A);

    btnPackage = new QPushButton(QStringLiteral("定制套内项目"), this);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPackage);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto *moreRow = new QHBoxLayout;
    moreRow->addWidget(btnMore);
    moreRow->addWidget(chkNotSell);
    moreRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(common);
    layout->addWidget(pnlProduct);
    layout->addWidget(grpSteps, 1);
    layout->addWidget(pnlNotes);
    layout->addLayout(moreRow);
    layout->addWidget(pnlGain);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(edtName, &QLineEdit::editingFinished, this, &TfrmProductItemEdit::updateShortCode);
    // textChanged also fires for setText, so the warning follows a short code computed from the
    // name or loaded from the row, not just a typed one.
    connect(edtShortCode, &QLineEdit::textChanged, this,
            [this](const QString &text) { lblShortCodeWrong->setVisible(TStrTools::HasWildcard(text)); });
    // textEdited fires for the user's typing and not for setText, so setting the text here does
    // not call the slot again. For the same reason a text set from code passes by unchanged, and
    // toRow converts to upper case once more.
    connect(edtBarCode, &QLineEdit::textEdited, this, [this](const QString &t) { edtBarCode->setText(t.toUpper()); });
    connect(edtGlobalCode, &QLineEdit::textEdited, this, [this](const QString &t) { edtGlobalCode->setText(t.toUpper()); });
    // activated reports the user's choice alone. Selections made from code by chooseId do not
    // reach it, so fromRow sets the unit labels itself.
    connect(cbGainType, &QComboBox::activated, this, [this] { setUnitLabel(cbGainType, lblGainUnit); });
    connect(cbGainType_A, &QComboBox::activated, this, [this] { setUnitLabel(cbGainType_A, lblGainUnit_A); });
    connect(btnSetUnit, &QPushButton::clicked, this, &TfrmProductItemEdit::setUnits);
    connect(btnSetUnitUp, &QPushButton::clicked, this, &TfrmProductItemEdit::setUnits);
    connect(btnNewGlobalCode, &QPushButton::clicked, this, &TfrmProductItemEdit::NewGlobalCode);
    // clicked does not fire for setChecked, so Prepare can restore the stored state without
    // writing it back.
    connect(btnMore, &QToolButton::clicked, this, [this](bool on) {
        SetShowMore(on);
        m_services.baseData->SetItemInfoShowMore(on);
    });
    connect(btnPackage, &QPushButton::clicked, this, &TfrmProductItemEdit::PackageItems);
    // The dialog closes only after a successful save. A refused or failed one leaves it open with
    // the input in place.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnApply, &QPushButton::clicked, this, &TfrmProductItemEdit::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The search also finds the line edits inside the editable boxes cbSpec and cbModel, so Enter
    // and the arrows work there too. It sees what exists now: an edit created later needs its own
    // filter.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
    // Installing a filter again on the same object does not make it run twice.
    edtName->installEventFilter(this);
}

TfrmProductItemEdit::~TfrmProductItemEdit()
{
    // An editor closed while shown is hidden here, while it is whole: the
    // focus leaving the name runs its slot, which reads the stores below.
    hide();
}

// Refills both unit boxes without losing the choices. They are read first because clearing a box
// drops its selection. A unit that is no longer listed ends on the blank row.
void TfrmProductItemEdit::fillUnits()
{
    const QVariant unit = idOf(cbUnit);
    const QVariant unitUp = idOf(cbUnitUp);
    const QList<BaseDataStore::Entry> units = m_tree->EntriesOfTopName(QStringLiteral("单位"));
    fillIds(cbUnit, units);
    fillIds(cbUnitUp, units);
    chooseId(cbUnit, unit);
    chooseId(cbUnitUp, unitUp);
}

// Must run before fromRow, since chooseId can select only what is already in a box. The category
// list depends on m_mode, so Prepare sets the mode first.
void TfrmProductItemEdit::fillLists()
{
    fillUnits();
    const QList<BaseDataStore::Entry> modes = m_tree->EntriesOfTopName(QStringLiteral("提成方式"));
    fillIds(cbGainType, modes);
    fillIds(cbGainType_A, modes);
    fillIds(cbCategory, m_tree->EntriesOfTopName(m_mode == 1 ? QStringLiteral("产品项目分类") : QStringLiteral("服务项目分类")));
    if (m_mode == 1) {
        cbProducer->clear();
        cbProvider->clear();
        cbProducer->addItem(QString(), 0);
        cbProvider->addItem(QString(), 0);
        // Producer and provider are chosen from the same companies, so one pass fills both boxes.
        for (const auto &[id, name] : m_store->Companies()) {
            cbProducer->addItem(name, id);
            cbProvider->addItem(name, id);
        }
        // These boxes are editable and carry plain texts without ids. The list is a set of
        // suggestions, and toRow takes the current text whether it was picked or typed.
        cbSpec->clear();
        cbSpec->addItems(m_store->UsedTexts(QStringLiteral("vhrSpec")));
        cbModel->clear();
        cbModel->addItems(m_store->UsedTexts(QStringLiteral("vhrModel")));
    }
}

// Opens the dialog for one item. The caller sets the window title beforehand, as the heading is
// built from it. The order matters: mode and state first, then the lists, then the row. A failure
// on the way is shown as a warning and leaves the dialog without a complete load.
void TfrmProductItemEdit::Prepare(int mode, State state, int itemId, int defaultCategory)
{
    m_mode = mode;
    m_state = state;
    // Kept apart from m_state, which turns to stSaved on the first save, because Apply must still
    // know that the dialog was opened for new items.
    m_openedAs = state;
    // An id passed along with stNew is ignored, so a new item cannot overwrite an existing one
    // through it.
    m_itemId = state == stNew ? 0 : itemId;
    m_defaultCategory = defaultCategory;
    if (auto *title = findChild<QLabel *>(QStringLiteral("lblTitle")))
        title->setText(windowTitle() + QStringLiteral("设置"));
    try {
        fillLists();
        const bool product = mode == 1;
        grpSteps->setVisible(!product);
        pnlProduct->setVisible(product);
        pnlNotes->setVisible(product);
        chkNotSell->setVisible(product);
        // Hidden cost fields are still filled by fromRow and read by toRow, so saving without the
        // right to see the cost writes back the loaded cost instead of clearing it.
        const bool showCost = m_services.UserShowCost();
        lblCost->setVisible(showCost);
        edtCost->setVisible(showCost);
        chkCostPercent->setVisible(showCost);
        const bool more = m_services.baseData->GetItemInfoShowMore();
        btnMore->setChecked(more);
        SetShowMore(more);
        if (state == stNew)
            startNew();
        else
            loadItem();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmProductItemEdit::SetShowMore(bool on)
{
    pnlGain->setVisible(on);
    btnMore->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
}

// Serves both the first opening and the next item after Apply, so it resets the id and the state
// itself. With the id at 0, the next save is again one of a new item.
void TfrmProductItemEdit::startNew()
{
    m_store->NewItem(*m_row, m_mode, m_defaultCategory);
    m_itemId = 0;
    m_state = stNew;
    // Item 0 goes to the steps frame as well, so that it stops working on the item before.
    // Products have no steps, and their frame is hidden.
    if (m_mode == 0)
        frmSteps->SetItem(0);
    fromRow();
    edtName->setFocus();
}

void TfrmProductItemEdit::loadItem()
{
    // An id of 0 is refused without asking the store. On failure the widgets are not filled from
    // the row, and the dialog is left as it was after the message.
    if (m_itemId == 0 || !m_store->OpenItem(*m_row, m_itemId)) {
        MessageService::information(QStringLiteral("编辑时，未找到相应的数据对象！"), MessageService::hintCaption(), this);
        return;
    }
    if (m_mode == 0)
        frmSteps->SetItem(m_itemId);
    fromRow();
}

// Fills the product widgets in both modes. For a service they are hidden, and toRow does not write
// them back.
void TfrmProductItemEdit::fromRow()
{
    MemTable &t = *m_row;
    edtCode->setText(t.asString(QStringLiteral("vhrCode")));
    edtName->setText(t.asString(QStringLiteral("vhrName")));
    edtShortCode->setText(t.asString(QStringLiteral("vhrShortCode")));
    chooseId(cbCategory, t.value(QStringLiteral("intProItemType")));
    chooseId(cbUnit, t.value(QStringLiteral("intUnit")));
    chooseId(cbUnitUp, t.value(QStringLiteral("intUnitUp")));
    setNumber(edtOutPrice, t.value(QStringLiteral("decOutPrice")));
    setNumber(edtCost, t.value(QStringLiteral("decCost")));
    // Any nonzero value counts as a percentage, while the not-for-sale flag below needs exactly 1.
    // toRow writes 1 or 0 for both.
    chkCostPercent->setChecked(t.asInteger(QStringLiteral("bitCostPercent")) != 0);
    setNumber(edtGainRate, t.value(QStringLiteral("decGainRate")));
    edtBarCode->setText(t.asString(QStringLiteral("vhrBarCode")));
    edtRemark->setText(t.asString(QStringLiteral("vhrRemark")));
    edtGlobalCode->setText(t.asString(QStringLiteral("vhrGlobalCode")));
    cbSpec->setCurrentText(t.asString(QStringLiteral("vhrSpec")));
    cbModel->setCurrentText(t.asString(QStringLiteral("vhrModel")));
    setNumber(edtLowerLimit, t.value(QStringLiteral("decLowerLimit")));
    setNumber(edtUpperLimit, t.value(QStringLiteral("decUpperLimit")));
    chooseId(cbProducer, t.value(QStringLiteral("intProducerID")));
    chooseId(cbProvider, t.value(QStringLiteral("intProviderID")));
    edtProducingArea->setText(t.asString(QStringLiteral("vhrProducingArea")));
    setNumber(edtUnitChangeRate, t.value(QStringLiteral("decUnitChangeRate")));
    chkNotSell->setChecked(t.asInteger(QStringLiteral("intNotSell")) == 1);
    chooseId(cbGainType, t.value(QStringLiteral("intGainType")));
    chooseId(cbGainType_A, t.value(QStringLiteral("intGainType_A")));
    setNumber(edtGainValue, t.value(QStringLiteral("decGainValue")));
    setNumber(edtGainValue_A, t.value(QStringLiteral("decGainValue_A")));
    // The choices above were made from code, which does not trigger the boxes' activated signal,
    // so the labels are brought up to date here.
    setUnitLabel(cbGainType, lblGainUnit);
    setUnitLabel(cbGainType_A, lblGainUnit_A);
}

void TfrmProductItemEdit::toRow()
{
    MemTable &t = *m_row;
    // The row may already be in editing when a save is tried again, so edit() is called only when
    // it is not.
    if (!t.isEditing())
        t.edit();
    t.setValue(QStringLiteral("vhrCode"), edtCode->text());
    t.setValue(QStringLiteral("vhrName"), edtName->text());
    t.setValue(QStringLiteral("vhrShortCode"), edtShortCode->text());
    t.setValue(QStringLiteral("intProItemType"), idOf(cbCategory));
    t.setValue(QStringLiteral("intUnit"), idOf(cbUnit));
    t.setValue(QStringLiteral("decOutPrice"), numberOf(edtOutPrice));
    t.setValue(QStringLiteral("decCost"), numberOf(edtCost));
    t.setValue(QStringLiteral("bitCostPercent"), chkCostPercent->isChecked() ? 1 : 0);
    t.setValue(QStringLiteral("decGainRate"), numberOf(edtGainRate));
    t.setValue(QStringLiteral("vhrBarCode"), edtBarCode->text().toUpper());
    t.setValue(QStringLiteral("vhrRemark"), edtRemark->text());
    // A blank chain code is stored as none, as an untouched one is.
    const QString globalCode = edtGlobalCode->text().trimmed().toUpper();
    t.setValue(QStringLiteral("vhrGlobalCode"), globalCode.isEmpty() ? QVariant() : QVariant(globalCode));
    t.setValue(QStringLiteral("intGainType"), idOf(cbGainType));
    t.setValue(QStringLiteral("decGainValue"), numberOf(edtGainValue));
    t.setValue(QStringLiteral("intGainType_A"), idOf(cbGainType_A));
    t.setValue(QStringLiteral("decGainValue_A"), numberOf(edtGainValue_A));
    // A service leaves the product columns of its row as they were loaded or created.
    if (m_mode == 1) {
        t.setValue(QStringLiteral("vhrSpec"), cbSpec->currentText());
        t.setValue(QStringLiteral("vhrModel"), cbModel->currentText());
        t.setValue(QStringLiteral("decLowerLimit"), numberOf(edtLowerLimit));
        t.setValue(QStringLiteral("decUpperLimit"), numberOf(edtUpperLimit));
        t.setValue(QStringLiteral("intProducerID"), idOf(cbProducer));
        t.setValue(QStringLiteral("intProviderID"), idOf(cbProvider));
        t.setValue(QStringLiteral("vhrProducingArea"), edtProducingArea->text());
        t.setValue(QStringLiteral("intUnitUp"), idOf(cbUnitUp));
        // A rate below 1 is raised to 1, so 0.5 is stored as 1 and 12 stays 12. An empty rate
        // stays null: the isValid test comes first, as a null would otherwise convert to 0 and be
        // raised as well.
        const QVariant rate = numberOf(edtUnitChangeRate);
        t.setValue(QStringLiteral("decUnitChangeRate"), rate.isValid() && rate.toDouble() < 1 ? QVariant(1.0) : rate);
        t.setValue(QStringLiteral("intNotSell"), chkNotSell->isChecked() ? 1 : 0);
    }
}

void TfrmProductItemEdit::updateShortCode() { edtShortCode->setText(PYIndexUnit::GetPYIndexStr(edtName->text())); }

// The unit of the gain value depends on the chosen mode: its entry in the code tree supplies the
// text. Without a mode the label falls back to the currency.
void TfrmProductItemEdit::setUnitLabel(QComboBox *mode, QLabel *label)
{
    const int id = mode->currentData().toInt();
    if (id <= 0) {
        label->setText(QStringLiteral("元"));
        return;
    }
    label->setText(m_tree->RowValue(id));
}

void TfrmProductItemEdit::setUnits()
{
    // The list editor works on the same m_tree, so units added there are found by fillUnits right
    // after it closes. The refill happens however the editor was closed.
    TfrmBaseData form(*m_tree, QStringLiteral("单位"), this);
    form.exec();
    fillUnits();
}

// Stores the row and lets exceptions through, so that each caller reports them in its own way:
// Save as a warning, PackageItems as an error. False means that nothing was stored.
bool TfrmProductItemEdit::saveRow()
{
    // A row without fields was never started or loaded, for example after a failed Prepare, so
    // there is nothing to save.
    if (m_row->fieldCount() == 0)
        return false;
    toRow();
    // The check needs the widgets' values in the row, hence toRow before it. m_itemId tells it
    // which item is being checked, 0 for a new one. An empty message means it passed; otherwise
    // the focus goes to the named field, with the short code taking whatever is neither code nor
    // name.
    const ProductItemStore::CheckFailure failure = m_store->Check(*m_row, m_mode, m_itemId);
    if (!failure.message.isEmpty()) {
        MessageService::information(failure.message, QString(), this);
        if (failure.field == QLatin1String("vhrCode"))
            edtCode->setFocus();
        else if (failure.field == QLatin1String("vhrName"))
            edtName->setFocus();
        else
            edtShortCode->setFocus();
        return false;
    }
    // A service hands over its steps and their store along with the row, a product passes null for
    // both. The returned id is kept, so a later save or the package settings work on the stored
    // item.
    m_itemId = m_store->Save(*m_row, m_mode == 0 ? m_steps.get() : nullptr, m_mode == 0 ? &frmSteps->Steps() : nullptr);
    m_state = stSaved;
    return true;
}

// The form of saveRow for the buttons: an exception becomes a warning and false, so callers need
// no try of their own.
bool TfrmProductItemEdit::Save()
{
    try {
        return saveRow();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

void TfrmProductItemEdit::Apply()
{
    if (!Save())
        return;
    try {
        // Tests m_openedAs because m_state is stSaved by now. An item opened for editing stays in
        // the dialog after it is stored.
        if (m_openedAs == stNew)
            startNew();
    } catch (const Exception &e) {
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
    }
}

void TfrmProductItemEdit::NewGlobalCode()
{
    try {
        // Without a server link the button does nothing and the present code stays.
        if (m_services.server)
            edtGlobalCode->setText(m_services.server->NewItemGlobalCode());
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

// Opens the settings of the items inside a package. An exception raised here, including the one
// for a feature that is switched off, ends in the error box below. EAbort has its own handler
// ahead of that one, so an abort ends quietly.
void TfrmProductItemEdit::PackageItems()
{
    try {
        // Without a run context the parameter counts as "false", and the feature is refused.
        const QString flag = m_services.runContext ? m_services.runContext->GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false"))
                                                    : QStringLiteral("false");
        if (!runParamOn(flag))
            throw Exception(QStringLiteral("要使用该功能需要在“系统运行参数-会员”中设置启用套餐卡新特性参数"));
        // The settings are opened by item id, which a new item gets only when stored. So it is
        // saved first, with the user's consent, and a refusal or a failed check ends the command.
        if (m_itemId <= 0) {
            if (MessageService::question(QStringLiteral("新增项目需要保存之后才能设置套内项目，保存项目吗 ?"), MessageService::hintCaption(),
                                         MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
            // saveRow is used instead of Save so that a failure reaches this method's own handler
            // and is reported once.
            if (!saveRow())
                return;
        }
        Tfm_PackageInnerItemsSetting::Execute(m_services, m_itemId, this);
        m_store->OpenItem(*m_row, m_itemId);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

// Keeps the short code in step with the name and moves the focus by keyboard. Watched objects
// other than line edits give a null edit and pass through to QDialog.
bool TfrmProductItemEdit::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Entering the short code computes it again from the name, replacing what the field held.
    if (edit && event->type() == QEvent::FocusIn && edit == edtShortCode)
        updateShortCode();
    if (edit && event->type() == QEvent::KeyRelease && edit == edtName)
        updateShortCode();
    if (edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter is consumed even when the focus stays, since QDialog would otherwise answer it by
        // pressing the default button. On a blank name the focus does not move on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool move = true;
            if (edit == edtCode || edit == edtGlobalCode || edit == edtBarCode)
                move = !edtCode->text().trimmed().isEmpty();
            else if (edit == edtName)
                move = !edtName->text().trimmed().isEmpty();
            if (move)
                focusNextPrevChild(true);
            return true;
        }
        // Left at position 0 goes back one field, and Right behind the last character goes
        // forward: in "ABC" that is position 3. With text selected the edit handles the key
        // itself, so the first press merely drops the selection.
        if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            focusNextPrevChild(false);
            return true;
        }
        if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            focusNextPrevChild(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
