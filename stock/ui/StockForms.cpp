/*
 * Opens the stock windows by function number and holds the helpers those windows share. Register
 * binds each number to a handler that later opens a form on the modules captured at registration,
 * or runs UploadAllStock for 429. The list reports come from one table: GetListReport turns a row
 * into title, statement, condition and columns, and ShowListReport hands these to a TfQueryList.
 * The helpers keep no state between calls; they work on the list, tool bar or field they are
 * given.
 */
#include "StockForms.h"

#include "IStockFormServices.h"
#include "TfrmMaterialAmt.h"
#include "TfrmMaterialAmtAlert.h"
#include "TfrmMaterialAmtTotal.h"
#include "TfrmMaterialBill.h"
#include "TfrmMaterialCompanyList.h"
#include "TfrmMaterialTotal.h"
#include "TfrmTakeStock.h"
#include "core/gui/MessageService.h"
#include "items/TDM_BaseData.h"
#include "core/gui/FunctionRegistry.h"
#include "stock/TDM_Material.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// `billType` uses the same numbers as BillTypeOfFunction: reports 411 and 412 list type 1, the
// type function 403 opens. The two must stay in step, or a report would show the bills of another
// form.
struct StockListReportKind
{
    int functionId;
    const char *title;
    bool lines;          // one row per bill line, else one per bill with sums
    int billType;
    const char *owner;   // captions of the counter-party and the employee
    const char *employee;
};

// Each bill type here has two rows, first its lines and then its sums. Register loops over this
// table, so a new row gets its opener without further code, but its number is declared separately
// in StockFunctions.
const StockListReportKind kStockListReports[] = {
    {411, "采购入库明细表", true, 1, "供货商", "采购员"},
    {412, "采购入库统计表", false, 1, "供货商", "采购员"},
    {413, "盘盈入库明细表", true, 3, "盘点人", "经办人"},
    {414, "盘盈入库统计表", false, 3, "盘点人", "经办人"},
    {415, "顾客退货入库明细表", true, 5, "顾客", "经办人"},
    {416, "顾客退货入库统计表", false, 5, "顾客", "经办人"},
    {417, "销售出库明细表", true, 2, "顾客", "销售员"},
    {418, "销售出库统计表", false, 2, "顾客", "销售员"},
    {419, "盘亏出库明细表", true, 4, "盘点人", "经办人"},
    {420, "盘亏出库统计表", false, 4, "盘点人", "经办人"},
    {421, "退货供应商出库明细表", true, 6, "供应商", "经办人"},
    {422, "退货供应商出库统计表", false, 6, "供应商", "经办人"},
    {426, "领用出库明细表", true, 7, "领用人", "经办人"},
    {427, "领用出库统计表", false, 7, "领用人", "经办人"},
};

} // namespace

// `sum` is kept in the column's tag. The reports pass 1 for quantities and money that can be added
// up and leave it 0 for prices; some of them also pick the columns to format by this tag, so
// changing it can change the number format too.
TQueryField StockForms::Field(const char *name, FieldType type, const char *title, bool visible, int sum)
{
    TQueryField f;
    f.field.name = QString::fromUtf8(name);
    f.field.type = type;
    f.field.displayLabel = QString::fromUtf8(title);
    f.field.visible = visible;
    f.tag = sum;
    if (type == FieldType::Float)
        f.alignment = Qt::AlignRight;
    return f;
}

// An unknown number returns before `report` is touched, so the caller's struct keeps what it held.
// For 418 the row gives the statistics statement, the condition " (intBillType=2) " and the
// captions for customer and salesperson.
bool StockForms::GetListReport(int functionId, ListReport &report)
{
    const StockListReportKind *kind = nullptr;
    for (const StockListReportKind &k : kStockListReports)
        if (k.functionId == functionId)
            kind = &k;
    if (!kind)
        return false;
    using T = FieldType;
    report.title = QString::fromUtf8(kind->title);
    report.condition = QStringLiteral(" (intBillType=%1) ").arg(kind->billType);
    QList<TQueryField> &f = report.fields;
    // The struct may have been filled before; without this the new columns would be added behind
    // the old ones.
    f.clear();
    f << Field("intID", T::Integer, "", false) << Field("intBillType", T::Integer, "", false)
      << Field("vhrBillCode", T::String, "单据号") << Field("dtmBillDate", T::DateTime, "单据日期");
    // last() is the bill date only because that column was appended just above; a column added
    // after it would take over the format and width.
    f.last().displayFormat = QStringLiteral("yyyy年mm月dd日");
    f.last().displayWidth = 120;
    if (kind->lines) {
        report.sql = TDM_Material::EntryFindSql();
        f << Field("vhrMaterialCode", T::String, "产品编码") << Field("vhrMaterialName", T::String, "产品名称")
          << Field("vhrMaterialType", T::String, "分类") << Field("vhrUnitName", T::String, "单位")
          << Field("decAmount", T::Float, "数量", true, 1) << Field("decPrice", T::Float, "单价")
          << Field("decTotal", T::Float, "金额", true, 1) << Field("vhrSpec", T::String, "规格")
          << Field("vhrModel", T::String, "型号");
    } else {
        report.sql = TDM_Material::TotalFindSql();
        // Cost and profit only on the sales' statistics.
        const bool costs = functionId == 418;
        // On the other statistics both columns stay in the list but invisible, so the column order
        // is the same for each of them.
        f << Field("decAmount", T::Float, "数量", true, 1) << Field("decTotal", T::Float, "金额", true, 1)
          << Field("CostMoney", T::Float, "成本", costs, 1) << Field("ProfitMoney", T::Float, "利润", costs, 1);
    }
    f << Field("vhrCustomOwnerName", T::String, kind->owner)
      << Field("vhrCustomEmployeeName", T::String, kind->employee)
      << Field("intAccountYear", T::Integer, "年份") << Field("intAccountPeriod", T::Integer, "月份")
      << Field("vhrCreateMan", T::String, "制单人") << Field("vhrEditMan", T::String, "修改人")
      << Field("dtmEditDT", T::DateTime, "修改日期") << Field("vhrAuditMan", T::String, "审核人");
    // The second column from the end is the edit date, in both layouts: index 14 of 16 for the
    // statistics, 19 of 21 for the lines. Appending a column after the auditor would move this
    // width to the wrong one.
    f[f.size() - 2].displayWidth = 140;
    return true;
}

void StockForms::ShowListReport(IQuerySource &source, int functionId, QWidget *parent)
{
    ListReport report;
    if (!GetListReport(functionId, report))
        return;
    TfQueryList list(source, parent);
    list.ShowQuery(report.title, report.sql, report.condition, report.fields, true, false);
}

void StockForms::AsReport(TfQueryList &list)
{
    // A tool bar shows its widgets through their actions.
    if (auto *bar = list.findChild<QToolBar *>()) {
        // The buttons are hidden, not deleted, so the list's pointers to them stay valid for code
        // that still uses them.
        const QList<QAction *> actions = bar->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QWidget *w = bar->widgetForAction(actions.at(i));
            if (w == list.btnAdd || w == list.btnView || w == list.btnDelete)
                actions.at(i)->setVisible(false);
            // The separator after the delete button goes with it.
            if (w == list.btnDelete && i + 1 < actions.size() && actions.at(i + 1)->isSeparator())
                actions.at(i + 1)->setVisible(false);
        }
    }
    list.btnFind->setText(QStringLiteral("查询"));
}

void StockForms::InsertFilterPanel(TfQueryList &list, QWidget *panel)
{
    // Index 2 places the panel behind the first two items of the list's layout, so it depends on
    // the order in which the list builds its parts.
    if (auto *layout = qobject_cast<QVBoxLayout *>(list.layout()))
        layout->insertWidget(2, panel);
}

QToolButton *StockForms::AddButton(QToolBar *bar, const QString &text, QObject *receiver, const std::function<void()> &run)
{
    auto *b = new QToolButton(bar);
    b->setText(text);
    bar->addWidget(b);
    // `receiver` is the context of the connection: when it is destroyed the connection goes too,
    // and `run` can't be called on a dead window.
    QObject::connect(b, &QToolButton::clicked, receiver, run);
    return b;
}

bool StockForms::WalkByArrows(QObject *watched, QEvent *event, QWidget *form)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // With a selection the arrow is left to the edit, which uses it to drop the selection.
    if (!edit || event->type() != QEvent::KeyPress || edit->hasSelectedText())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // With "12" in the field, Right moves on from cursor position 2 but only moves the cursor at
    // 1. In an empty field position 0 is both start and end, so either arrow leaves it.
    const bool back = key == Qt::Key_Left && edit->cursorPosition() == 0;
    const bool on = key == Qt::Key_Right && edit->cursorPosition() == edit->text().size();
    if (!back && !on)
        return false;
    // The next field in the tab order that takes the focus.
    QWidget *w = edit;
    // The focus chain is a ring through the whole window, so fields outside `form` are skipped.
    // Coming back to `edit` means no other field fits; the loop ends there, the focus stays and
    // the key still counts as used.
    do {
        w = back ? w->previousInFocusChain() : w->nextInFocusChain();
    } while (w && w != edit && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || !form->isAncestorOf(w)));
    if (w && w != edit)
        w->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

QLabel *StockForms::TitleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

int StockForms::ChooseBill(TfQueryList &list, const QString &caption, const QString &sql, const QString &condition,
                           const QList<TQueryField> &fields, bool &startNew)
{
    int chosen = 0;
    startNew = false;
    // Both handlers write to variables of this call and its caller, so they are valid only while
    // it runs; chooseBill therefore makes a new list each time. Viewing with no row does nothing
    // and leaves the list open.
    list.OnView = [&list, &chosen] {
        if (list.Data().isActive() && !list.Data().isEmpty()) {
            chosen = list.Data().asInteger(QStringLiteral("intID"));
            list.close();
        }
    };
    list.OnAdd = [&list, &startNew] {
        startNew = true;
        list.close();
    };
    // The result is read right after this call, so it has to last until the list is closed.
    // Closing the list without either button leaves 0 and false.
    list.ShowQuery(caption, sql, condition, fields, true, false);
    return chosen;
}

int StockForms::BillTypeOfFunction(int functionId)
{
    switch (functionId) {
    case 403: return 1;
    case 404: return 3;
    case 405: return 5;
    case 406: return 2;
    case 407: return 4;
    case 408: return 6;
    case 425: return 7;
    case 431: return 8;
    case 434: return 9;
    default: return 0;
    }
}

// The return value and `message` are read together: false with a text is the refusal, true with a
// text is a queued upload, and true with an empty message means the user cancelled.
bool StockForms::UploadAllStock(TDM_Material &material, const std::function<void()> &queueAllStock, QString &message,
                                QWidget *parent)
{
    message.clear();
    // Checked before the question, so the user isn't asked to confirm an upload that would be
    // refused anyway.
    if (!material.GetIsUpdateProductStock()) {
        message = QStringLiteral("没有在系统运行参数中设置");
        return false;
    }
    if (MessageService::question(QStringLiteral("确定要上传本地所有库存吗?"), MessageService::hintCaption(),
                                 MessageService::Buttons::OkCancel, parent)
        != MessageService::Answer::Ok)
        return true;
    queueAllStock();
    message = QStringLiteral("所有库存上传完成");
    return true;
}

void StockForms::Register(FunctionRegistry &systemWin, const StockFormModules &m)
{
    // The handlers run long after Register has returned, so they copy `m` and the number instead
    // of referring to them. Only the pointers are copied: the modules must outlive the registry's
    // handlers.
    for (const StockListReportKind &k : kStockListReports)
        systemWin.RegisterFunction(k.functionId, [m, id = k.functionId](FunctionCall &call) {
            ShowListReport(m.material->QuerySource(), id, call.parent);
            return true;
        });
    // Each number here needs a case in BillTypeOfFunction, or the form would open with type 0.
    // Function 406, for example, opens it with type 2.
    for (int id : {403, 404, 405, 406, 407, 408, 425, 431, 434})
        systemWin.RegisterFunction(id, [m, id](FunctionCall &call) {
            TfrmMaterialBill::Modules modules{m.material, m.baseData, m.services};
            TfrmMaterialBill::Execute(modules, BillTypeOfFunction(id), 0, call.parent);
            return true;
        });
    // Registered as a command because it opens no form of its own. Its outcome goes back through
    // the return value and call.message, where the other handlers just answer true.
    systemWin.RegisterFunction(
        429,
        [m](FunctionCall &call) {
            IStockFormServices *services = m.services;
            return UploadAllStock(*m.material, [services] { services->QueueAllProductShopStock(); }, call.message,
                                  call.parent);
        },
        FunctionKind::Command);
    systemWin.RegisterFunction(401, [m](FunctionCall &call) {
        TfrmMaterialCompanyList::Execute(*m.companies, call.parent);
        return true;
    });
    systemWin.RegisterFunction(433, [m](FunctionCall &call) {
        TfrmTakeStock::Execute(*m.takeStock, *m.baseData, m.services, call.parent);
        return true;
    });
    // The two flags are openFind and loadAtOnce: the report loads its rows straight away without
    // asking for a search first. The alert and month reports are opened the same way.
    systemWin.RegisterFunction(409, [m](FunctionCall &call) {
        TfrmMaterialAmt::Execute(m.material->QuerySource(), m.baseData->ProductItemSql(), false, true, call.parent);
        return true;
    });
    systemWin.RegisterFunction(410, [m](FunctionCall &call) {
        // The phone number is read at each opening, not at registration, so a changed setting
        // counts from the next time the window is opened.
        TfrmMaterialAmtAlert::Execute(m.material->QuerySource(), m.services, m.material->GetAmtAlertSMSTel(), false, true, call.parent);
        return true;
    });
    systemWin.RegisterFunction(428, [m](FunctionCall &call) {
        TfrmMaterialTotal::Execute(*m.material, m.material->BusinessNow().date(), true, call.parent);
        return true;
    });
    systemWin.RegisterFunction(424, [m](FunctionCall &call) {
        // The starting month comes from the module's business date, not directly from the
        // computer's clock.
        TfrmMaterialAmtTotal::Execute(m.material->QuerySource(), m.material->BusinessNow().date(), false, true, call.parent);
        return true;
    });
}

} // namespace quellix
