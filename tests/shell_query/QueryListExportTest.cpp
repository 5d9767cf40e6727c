// The list's export holds what the screen shows: its rows, then the totals
// row with the caption and each total as a number.
#include "QueryFixture.h"

#include "core/commonui/TGridExportDlg.h"
#include "core/widgets/TfQueryList.h"
#include "tests/testmain/XlsxSheet.h"

#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace quellix::test {
namespace {

class QueryListExportTest : public QueryDb
{
protected:
    // Exports through the list's own button to `name` in the temporary folder.
    QString exportList(TfQueryList &list, const QString &name, int filterIndex)
    {
        const QString file = m_dir.filePath(name);
        const auto saved = TGridExportDlg::ChooseExportFile;
        TGridExportDlg::ChooseExportFile = [file, filterIndex](QWidget *, int &index) {
            index = filterIndex;
            return file;
        };
        list.btnExport->click();
        TGridExportDlg::ChooseExportFile = saved;
        return file;
    }
};

TEST_F(QueryListExportTest, TheExportEndsWithTheTotalsRowTheScreenShows)
{
    QList<TQueryField> fields{QueryField("vhrCode", FieldType::String, "单号"), QueryField("decMoney", FieldType::Float, "金额", 1),
                              QueryField("dtmDate", FieldType::DateTime, "日期"),
                              QueryField("intBillType", FieldType::SmallInt, "类型", 0, false)};
    fields[1].displayFormat = QStringLiteral("#,##0.00");
    TfQueryList list(*source);
    list.Prepare(QStringLiteral("单据查询"), QStringLiteral("select vhrCode, decMoney, dtmDate, intBillType from Bill"),
                 QStringLiteral(" (intBillType=1) "), fields, false, true);
    list.show();
    list.FirstActivation();
    ASSERT_EQ(list.Data().rowCount(), 3);
    ASSERT_EQ(list.FooterTexts().value(1), QStringLiteral("35.00"));

    const XlsxSheet sheet(exportList(list, QStringLiteral("bills.xlsx"), 4));
    ASSERT_TRUE(sheet.isValid());
    ASSERT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.cell(1, 1).kind, XlsxSheet::Number);
    EXPECT_EQ(sheet.cell(1, 2).kind, XlsxSheet::Date);
    EXPECT_EQ(sheet.cell(1, 2).moment(), QDateTime(QDate(2024, 1, 31), QTime(9, 30)));
    EXPECT_EQ(sheet.cell(4, 0).text, QStringLiteral("合计"));
    EXPECT_EQ(sheet.cell(4, 1).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(4, 1).number, 35);
    EXPECT_EQ(sheet.cell(4, 2).kind, XlsxSheet::Empty);

    // The text formats end with the same row as shown.
    QFile csv(exportList(list, QStringLiteral("bills.csv"), 2));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).endsWith(QStringLiteral("合计,35.00,\r\n")));
}

// A text that looks like a figure (a bill number "000001", an 附加号
// "202612170001") stays text in the CSV as in the workbook; the workbook's
// figures carry the format the grid shows them in.
TEST_F(QueryListExportTest, TextsThatLookLikeFiguresStayTextAndFiguresKeepTheirFormat)
{
    QList<TQueryField> fields{QueryField("vhrBillNo", FieldType::String, "单号"), QueryField("vhrAddCode", FieldType::String, "附加号"),
                              QueryField("decMoney", FieldType::Float, "金额", 1), QueryField("decThird", FieldType::Float, "均价"),
                              QueryField("vhrCode", FieldType::String, "编码"),
                              QueryField("intBillType", FieldType::SmallInt, "类型", 0, false)};
    fields[2].displayFormat = QStringLiteral("#,##0.00");
    fields[3].displayFormat = QStringLiteral("0.00");
    TfQueryList list(*source);
    list.Prepare(QStringLiteral("单据查询"),
                 QStringLiteral("select '00000' || intID as vhrBillNo, '20261217000' || intID as vhrAddCode, "
                                "decMoney * 100 as decMoney, decMoney / 3.0 as decThird, vhrCode, intBillType from Bill"),
                 QStringLiteral(" (intBillType=1) "), fields, false, true);
    list.show();
    list.FirstActivation();
    ASSERT_EQ(list.Data().rowCount(), 3);

    const XlsxSheet sheet(exportList(list, QStringLiteral("codes.xlsx"), 4));
    ASSERT_TRUE(sheet.isValid());
    EXPECT_EQ(sheet.cell(1, 0).kind, XlsxSheet::Text);
    EXPECT_EQ(sheet.cell(1, 0).text, QStringLiteral("000001"));
    EXPECT_EQ(sheet.cell(1, 1).text, QStringLiteral("202612170001"));
    ASSERT_EQ(sheet.cell(1, 2).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, 2).number, 1050);
    EXPECT_EQ(sheet.cell(1, 2).format, QStringLiteral("#,##0.00"));
    ASSERT_EQ(sheet.cell(2, 3).kind, XlsxSheet::Number);
    EXPECT_NEAR(sheet.cell(2, 3).number, 20.0 / 3, 1e-9);
    EXPECT_EQ(sheet.cell(2, 3).format, QStringLiteral("0.00"));
    // The totals row too.
    EXPECT_EQ(sheet.cell(4, 2).format, QStringLiteral("#,##0.00"));

    QFile csv(exportList(list, QStringLiteral("codes.csv"), 2));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    // The codes exactly as shown, with nothing put inside the value (a
    // look-up of 000001 in the file finds it); the figures stay figures.
    EXPECT_EQ(lines.at(1), QStringLiteral("000001,202612170001,\"1,050.00\",3.50,A001")) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\t'))) << text.toStdString();
}

// A list that shows a moment as its day (its display format has no time)
// exports that day, in the workbook and in the text formats, as the screen
// and the print show it; its figures stay numbers.
TEST_F(QueryListExportTest, AMomentShownAsItsDayIsExportedAsThatDay)
{
    QList<TQueryField> fields{QueryField("vhrCode", FieldType::String, "单号"), QueryField("decMoney", FieldType::Float, "金额", 1),
                              QueryField("dtmDate", FieldType::DateTime, "日期"),
                              QueryField("intBillType", FieldType::SmallInt, "类型", 0, false)};
    fields[1].displayFormat = QStringLiteral("#,##0.00");
    fields[2].displayFormat = QStringLiteral("yyyy-mm-dd");
    TfQueryList list(*source);
    list.Prepare(QStringLiteral("单据查询"), QStringLiteral("select vhrCode, decMoney, dtmDate, intBillType from Bill"),
                 QStringLiteral(" (intBillType=1) "), fields, false, true);
    list.show();
    list.FirstActivation();
    ASSERT_EQ(list.Data().rowCount(), 3);

    const XlsxSheet sheet(exportList(list, QStringLiteral("days.xlsx"), 4));
    ASSERT_TRUE(sheet.isValid());
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(sheet.cell(row, 1).kind, XlsxSheet::Number) << row;
        ASSERT_EQ(sheet.cell(row, 2).kind, XlsxSheet::Date) << row;
        EXPECT_EQ(sheet.cell(row, 2).moment().time(), QTime(0, 0)) << row;
    }
    EXPECT_EQ(sheet.cell(1, 2).moment(), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    QFile csv(exportList(list, QStringLiteral("days.csv"), 2));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(",2024-01-31\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("09:30"))) << text.toStdString();
}

// Input queued while the rows came (an export or a print clicked meanwhile)
// runs when the wait form closes: it must meet the totals of those rows.
TEST_F(QueryListExportTest, InputQueuedWhileTheRowsComeMeetsTheirTotals)
{
    struct QueueingSource : DbQuerySource
    {
        using DbQuerySource::DbQuerySource;
        void FillRowsWatched(const QString &sql, const QVariantList &params, MemTable &rows,
                             const std::function<void()> &tick) override
        {
            DbQuerySource::FillRowsWatched(sql, params, rows, tick);
            QTimer::singleShot(0, [this] { seen << list->FooterTexts().value(1); });
        }
        TfQueryList *list = nullptr;
        QStringList seen;
    } queueing(*db);
    QList<TQueryField> fields{QueryField("vhrCode", FieldType::String, "单号"), QueryField("decMoney", FieldType::Float, "金额", 1)};
    fields[1].displayFormat = QStringLiteral("#,##0.00");
    TfQueryList list(queueing);
    queueing.list = &list;
    list.Prepare(QStringLiteral("单据查询"), QStringLiteral("select vhrCode, decMoney, intBillType from Bill"),
                 QStringLiteral(" (intBillType=1) "), fields, false, true);
    list.show();
    list.FirstActivation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queueing.seen.isEmpty(); }, 5000));
    EXPECT_EQ(queueing.seen, QStringList{QStringLiteral("35.00")});
}

} // namespace
} // namespace quellix::test
