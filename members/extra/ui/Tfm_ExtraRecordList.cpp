/*
 * Shows one owner's records a page at a time: a category combo, a grid over the page and a button
 * row, all backed by one page store. A command changes the store first, through run, and then
 * calls LoadCate when the category or its fields may differ, or UpdateControls when only rows or
 * the page moved. The grid model and the record editor work on the store's same record table, so
 * the row selected in the grid is the record the editor opens. While m_quiet is set, changes the
 * code makes to the combo and the selection are not taken for the user's.
 */
#include "Tfm_ExtraRecordList.h"

#include "ExtraRecordUi.h"
#include "Tfm_ExtraRecordCateMgr.h"

#include "members/extra/ExtraFieldItems.h"
#include "members/extra/ExtraRecordPageStore.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/Tdm_ImageOperate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

// The store is built from m_context, not from the parameter, which has been moved from by then.
// This relies on m_context being declared before m_store in the class, since members are
// initialised in that order.
Tfm_ExtraRecordList::Tfm_ExtraRecordList(Context context, int kind, const QString &captionWord, int ownerId, bool manageRight,
                                         bool editRight, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)), m_kind(kind), m_manageRight(manageRight), m_editRight(editRight),
      m_store(std::make_unique<ExtraRecordPageStore>(*m_context.remote, kind, ownerId, m_context.now))
{
    setObjectName(QStringLiteral("fm_ExtraRecordList"));
    setWindowTitle(QStringLiteral("[") + captionWord + QStringLiteral("] 附属记录表"));
    m_cateSet = new QComboBox(this);
    m_cateSet->setObjectName(QStringLiteral("ComboBox_CateSet"));
    m_cateSet->setMinimumWidth(220);
    auto *cateMgr = ExtraRecordUi::Button(QStringLiteral("管理分类"), "Btn_CateMgr", this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当前附属记录分类"), this));
    top->addWidget(m_cateSet);
    top->addWidget(cateMgr);
    top->addStretch();

    m_pages = new QStackedWidget(this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("HasCate"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    // The model is set once and keeps pointing at the store's own table; changing category alters
    // that table and the column settings, not the model.
    m_model = new MemTableModel(&m_store->Record(), this);
    m_grid->setModel(m_model);
    auto *empty = new QLabel(QStringLiteral("当前尚未有可用的附属记录种类，可点击“管理分类”按钮定义一个新的附属记录的种类。"));
    empty->setObjectName(QStringLiteral("Empty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    // The order matters: UpdateControls picks index 0 for the grid and index 1 for the hint that
    // no category exists.
    m_pages->addWidget(m_grid);
    m_pages->addWidget(empty);

    m_btnAppend = ExtraRecordUi::Button(QStringLiteral("增加记录"), "Btn_AppendRecord", this);
    m_btnModify = ExtraRecordUi::Button(QStringLiteral("修改记录"), "Btn_ModifyRecord", this);
    m_btnDelete = ExtraRecordUi::Button(QStringLiteral("删除记录"), "Btn_DeleteRecord", this);
    m_btnFirst = ExtraRecordUi::Button(QStringLiteral("首页"), "Btn_First", this);
    m_btnPrior = ExtraRecordUi::Button(QStringLiteral("上页"), "Btn_Prior", this);
    m_btnNext = ExtraRecordUi::Button(QStringLiteral("下页"), "Btn_Next", this);
    m_btnLast = ExtraRecordUi::Button(QStringLiteral("尾页"), "Btn_Last", this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("Label_Page"));
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("Label_RecordCount"));
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {m_btnAppend, m_btnModify, m_btnDelete})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("记录数"), this));
    bottom->addWidget(m_countLabel);
    for (QPushButton *b : {m_btnFirst, m_btnPrior})
        bottom->addWidget(b);
    bottom->addWidget(m_pageLabel);
    for (QPushButton *b : {m_btnNext, m_btnLast})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(760, 520);

    connect(m_cateSet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_quiet)
            return;
        // LoadCate runs even when the selection failed, so the editor and the columns follow
        // whatever the store holds afterwards.
        run([&] { m_store->SelectCate(index); });
        LoadCate();
    });
    connect(cateMgr, &QPushButton::clicked, this, [this] { Btn_CateMgrClick(); });
    connect(m_btnAppend, &QPushButton::clicked, this, [this] { Btn_AppendRecordClick(); });
    connect(m_btnModify, &QPushButton::clicked, this, [this] { Btn_ModifyRecordClick(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { Btn_DeleteRecordClick(); });
    // Pages count from 0, so with 4 pages the last button asks for page 3. The range is kept by
    // disabling the buttons in UpdateControls, not by a check here.
    connect(m_btnFirst, &QPushButton::clicked, this, [this] { GoToPage(0); });
    connect(m_btnPrior, &QPushButton::clicked, this, [this] { GoToPage(m_store->Page() - 1); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { GoToPage(m_store->Page() + 1); });
    connect(m_btnLast, &QPushButton::clicked, this, [this] { GoToPage(m_store->PageCount() - 1); });
    // A double click obeys the modify button's state, so it cannot open a record when the button
    // would not.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_btnModify->isEnabled())
            Btn_ModifyRecordClick();
    });
    // Grid rows and table rows correspond one to one. The table stays put while a record is being
    // edited, so the edit keeps its row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        if (!m_quiet && index.isValid() && !m_store->Record().isEditing())
            m_store->Record().moveTo(index.row());
    });
}

// Defined here because the header only forward-declares ExtraRecordPageStore, and the unique_ptr
// needs the complete type to delete it.
Tfm_ExtraRecordList::~Tfm_ExtraRecordList() = default;

void Tfm_ExtraRecordList::Execute(Context context, int kind, const QString &captionWord, int ownerId, bool manageRight,
                                  bool editRight, int &cate, QWidget *parent)
{
    Tfm_ExtraRecordList list(std::move(context), kind, captionWord, ownerId, manageRight, editRight, parent);
    list.Init(cate);
    // The category is read after the window closes but while the list still exists, however the
    // user closed it.
    list.exec();
    cate = list.m_store->SelectedCateId();
}

// Callers that must not go on after a failure test the result; the others ignore it and refresh
// from the store's state.
bool Tfm_ExtraRecordList::run(const std::function<void()> &work)
{
    return ExtraRecordUi::Run(this, work);
}

void Tfm_ExtraRecordList::Init(int startCate)
{
    LoadCateSet(startCate);
    // LoadCateSet fills the combo quietly, so its change handler does not select the category and
    // it has to be done here.
    run([&] { m_store->SelectCate(m_store->Selected()); });
    LoadCate();
}

void Tfm_ExtraRecordList::LoadCateSet(int startCate)
{
    run([&] { m_store->LoadCateSet(startCate); });
    // Clearing, adding the first item and setting the index can each emit currentIndexChanged,
    // which would load records for a half-filled combo. Items go in entry order, so a combo index
    // is also the store's entry index.
    m_quiet = true;
    m_cateSet->clear();
    for (const auto &entry : m_store->Entries())
        m_cateSet->addItem(entry.text, entry.id);
    m_cateSet->setCurrentIndex(m_store->Selected());
    m_quiet = false;
}

// Call this after SelectCate, as it reads the chosen category's fields and form size. With no
// category selected m_editor stays null, which the append and modify commands test for.
void Tfm_ExtraRecordList::LoadCate()
{
    // The editor is laid out anew for each category's fields.
    m_editor.reset();
    if (m_store->Selected() >= 0) {
        m_editor = std::make_unique<Tfm_ExtraRecordInput>(m_context.images, m_context.input, this);
        m_editor->Init(m_store->Record(), m_store->FormWidth(), m_store->FormHeight(), m_store->ColNumber());
        for (const auto &f : m_store->Fields())
            m_editor->BuildEditors(f.id, f.dataType, f.imageHeight, f.imageWidth, f.items, f.unit, f.valueField(), f.name);
    }
    const MemTable &record = m_store->Record();
    for (int c = 0; c < record.fieldCount(); ++c)
        m_grid->setColumnHidden(c, !record.field(c).visible);
    // Columns as wide as the characters the fields ask for; dates fit their text.
    const int charWidth = m_grid->fontMetrics().averageCharWidth();
    m_grid->setColumnWidth(record.fieldIndex(QStringLiteral("dtmCreateTime")),
                           m_grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    for (const auto &f : m_store->Fields()) {
        // Dates take 10 characters whatever their listWidth; for other fields a listWidth of 0 or
        // less leaves the column as it is. With characters 7 pixels wide, a listWidth of 10 gives
        // 82 pixels, while 3 gives 33 and is raised to 48.
        const int width = f.dataType == efDateTime ? 10 : f.listWidth;
        if (width > 0)
            m_grid->setColumnWidth(record.fieldIndex(f.valueField()), std::max(width * charWidth + 12, 48));
    }
    UpdateControls();
}

void Tfm_ExtraRecordList::GoToPage(int page)
{
    run([&] { m_store->GoToPage(page); });
    UpdateControls();
}

// The store decides what is allowed and this only copies it to the widgets, so call it after
// anything that changes rows, page or category.
void Tfm_ExtraRecordList::UpdateControls()
{
    const ExtraRecordPageStore::Controls c = m_store->UpdateControls();
    m_cateSet->setEnabled(c.cateCombo);
    m_pages->setCurrentIndex(c.hasCatePage ? 0 : 1);
    m_btnAppend->setEnabled(c.append);
    m_btnModify->setEnabled(c.modifyDelete);
    m_btnDelete->setEnabled(c.modifyDelete);
    m_btnFirst->setEnabled(c.firstPrior);
    m_btnPrior->setEnabled(c.firstPrior);
    m_btnNext->setEnabled(c.nextLast);
    m_btnLast->setEnabled(c.nextLast);
    m_pageLabel->setText(c.pageText);
    m_countLabel->setText(c.countText);
    // Selecting the row would otherwise come back through the selection handler and move the table
    // again. An empty table has no row to select.
    m_quiet = true;
    if (!m_store->Record().isEmpty())
        m_grid->selectRow(m_store->Record().currentRow());
    m_quiet = false;
}

void Tfm_ExtraRecordList::Btn_AppendRecordClick()
{
    if (!m_editRight) {
        MessageService::warning(ExtraRecordUi::RightDenied(), MessageService::hintCaption(), this);
        return;
    }
    if (!run([&] { m_store->AppendRecord(); }) || !m_editor)
        return;
    // The store is told of the new record only when the editor saved it. The controls are
    // refreshed after a cancel too.
    if (m_editor->ShowRecord(true))
        run([&] { m_store->RecordAppended(); });
    UpdateControls();
}

void Tfm_ExtraRecordList::Btn_ModifyRecordClick()
{
    if (!run([&] { m_store->CheckHasFields(); }) || !m_editor || m_store->Record().isEmpty())
        return;
    // A user without the edit right is not turned away as in append and delete: the editor opens
    // with that right passed as false.
    m_editor->ShowRecord(m_editRight);
    UpdateControls();
}

void Tfm_ExtraRecordList::Btn_DeleteRecordClick()
{
    if (!m_editRight) {
        MessageService::warning(QStringLiteral("当前操作这没有该操作权限"), MessageService::hintCaption(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定删除当前记录 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo,
                                 this) != MessageService::Answer::Yes)
        return;
    QStringList pictures;
    // The record goes first and hands back its picture names. If that fails, the pictures are left
    // alone, so a record that still exists keeps its images.
    if (!run([&] { pictures = m_store->DeleteRecord(); }))
        return;
    // Each picture has its own run call with the result ignored, so the loop does not depend on
    // one deletion succeeding. Without an image store the names are simply dropped.
    for (const QString &name : std::as_const(pictures))
        run([&] {
            if (m_context.images)
                m_context.images->DeleteImage(name);
        });
    UpdateControls();
}

void Tfm_ExtraRecordList::Btn_CateMgrClick()
{
    if (!m_manageRight) {
        MessageService::warning(ExtraRecordUi::RightDenied(), MessageService::hintCaption(), this);
        return;
    }
    // The id is remembered because the manager may add, remove or reorder categories, which makes
    // the old index meaningless. When Execute returns false the list stays as it was.
    const int previous = m_store->SelectedCateId();
    if (!Tfm_ExtraRecordCateMgr::Execute(this, previous, m_kind, *m_context.remote, m_context.now, m_context.types))
        return;
    LoadCateSet(previous);
    // The previous category is gone: the first one takes its place.
    if (m_store->Selected() < 0 && !m_store->Entries().isEmpty())
        LoadCateSet(0);
    run([&] { m_store->SelectCate(m_store->Selected()); });
    LoadCate();
}

} // namespace quellix
