#include "core/tools/Exceptions.h"
#include "core/common/GridExport.h"
#include "core/data/MemTable.h"
#include "core/common/TDMSysWeb.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/ZipEntry.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// The dialogs of an interactive send as the test answers them; what is
// shown is kept.
struct ScriptedSMSDialogs : ISMSSendDialogs
{
    // Called without a check, so a test that sends interactively has to assign it first; calling
    // an empty std::function throws std::bad_function_call. Its return value stands for the user
    // confirming or cancelling, and it may change the numbers and the content through the
    // references.
    std::function<bool(QStringList &, QString &, const QString &)> edit;
    // May stay unset: AskQuestion then answers no.
    std::function<bool(const QString &)> ask;
    QStringList shown;
    bool EditSMSContent(QStringList &mobiles, QString &content, const QString &help) override
    {
        return edit(mobiles, content, help);
    }
    void ShowMessage(const QString &text) override { shown << text; }
    bool AskQuestion(const QString &text) override { return ask && ask(text); }
};

} // namespace

// ------------------------------------------------------------------ addresses

TEST(WebHelpers, HttpSchemeOnlyWhenNoneIsGiven)
{
    struct Case
    {
        const char *in, *out;
    } cases[] = {
        {"shop.example.com/ws", "http://shop.example.com/ws"},
        {"http://a.b", "http://a.b"},
        {"https://a.b/x", "https://a.b/x"},
        {"HTTPS://a.b", "HTTPS://a.b"},
        {" 127.0.0.1:8080 ", "http://127.0.0.1:8080"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDMSysWeb::WithHttpScheme(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The first argument is a server address of its own and wins when given; when it is empty the host
// address in the second argument is used. The handler name is appended to whichever was chosen.
TEST(WebHelpers, UploadAndCommandAddresses)
{
    const QString host = QStringLiteral("http://h/VorlenWebService");
    EXPECT_EQ(TDMSysWeb::GetUploadUrl(QString(), host), host + QStringLiteral("/UpLoad.ashx"));
    EXPECT_EQ(TDMSysWeb::GetUploadUrl(QStringLiteral("http://s"), host), QStringLiteral("http://s/UpLoad.ashx"));
    EXPECT_EQ(TDMSysWeb::GetCommandUrl(QString(), host), host + QStringLiteral("/Command.ashx"));
}

// The category wraps like a single byte: 300 - 256 = 44, and 256 itself becomes 0.
TEST(WebHelpers, MessageCategoryIsTakenModulo256)
{
    EXPECT_EQ(TDMSysWeb::MakeMsgCateParam(2), QStringLiteral("MsgCate=2"));
    EXPECT_EQ(TDMSysWeb::MakeMsgCateParam(300), QStringLiteral("MsgCate=44"));
    EXPECT_EQ(TDMSysWeb::MakeMsgCateParam(256), QStringLiteral("MsgCate=0"));
}

// The sample mixes Chinese characters with digits, so the round trip also fails if the encoding
// loses text outside ASCII.
TEST(WebHelpers, ProtectedValuesRoundTrip)
{
    const QString scrambled = TDMSysWeb::EncodeProtected(QStringLiteral("密码123"));
    EXPECT_NE(scrambled, QStringLiteral("密码123"));
    EXPECT_EQ(TDMSysWeb::DecodeProtected(scrambled), QStringLiteral("密码123"));
}

TEST(WebHelpers, WeChatQRCodeAddressCarriesTheScrambledShopId)
{
    ScriptedSMSDialogs dialogs;
    TDMSysWeb web(dialogs);
    web.WeChatHostUrl = QStringLiteral("http://wx");
    const QString url = web.WeChatQRCodeUrl(42, QDate(2024, 1, 2));
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://wx/WeixinSample/WeiX/LogoEwm.aspx?E_ShopID=")));
    ASSERT_TRUE(url.endsWith(QStringLiteral("&Version=1")));
    // The first section keeps everything after the first '=', including later '=' signs, and the
    // second cuts at the first '&'. For "...E_ShopID=abc=&Version=1" this leaves "abc=", so a
    // value ending in '=' would survive whole.
    const QString e = url.section(QLatin1Char('='), 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_NE(e, QStringLiteral("42"));
    // The date is part of what is scrambled: the same shop one day later must give a different
    // address.
    EXPECT_NE(web.WeChatQRCodeUrl(42, QDate(2024, 1, 3)), url);
}

// Port 1 on the loopback address normally has no listener, so the request fails without leaving
// the machine. The failure has to stay inside GetWeChatShopQRCode: an exception leaving it would
// fail the test before the stream is looked at.
TEST(WebHelpers, UnreachableHostGivesAnEmptyStream)
{
    ScriptedSMSDialogs dialogs;
    TDMSysWeb web(dialogs);
    web.WeChatHostUrl = QStringLiteral("http://127.0.0.1:1");
    web.GetWeChatShopQRCode(1, QDate(2024, 1, 1));
    EXPECT_TRUE(web.WeChatQRCodeStream().isEmpty());
}

// ------------------------------------------------------------------------ SMS

namespace {

// Acts as the SMS service: it records what would be sent and lets a test choose the login state,
// the account status and whether sending fails.
struct FakeSMS : ISMSClient
{
    // RefreshAccountStatus does not change this flag, so a test that leaves it false sees one
    // refresh for each send that gets as far as the account check.
    bool loggedIn = false;
    int refreshed = 0;
    // 1 lets a send through. The tests expect 0 to be refused as not yet opened and 2 as not
    // usable.
    int status = 1;
    QStringList sent;
    bool fail = false;
    bool LoggedIn() override { return loggedIn; }
    void RefreshAccountStatus() override { ++refreshed; }
    int AccountStatus() override { return status; }
    // Reports one point and one message per number through the reference parameters. When fail is
    // set it throws before recording, so a failed send leaves no entry in sent.
    void SendSMS(const QString &cate, const QStringList &mobiles, double &points, int &count, const QString &content) override
    {
        if (fail)
            throw Exception(QStringLiteral("余额不足"));
        // Joins category, numbers and content into one line, for example "MsgCate=3|1,2|hi", so
        // one string comparison checks all three.
        sent << cate + QLatin1Char('|') + mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content;
        points = mobiles.size();
        count = int(mobiles.size());
    }
};

// The order of the members matters, because they are constructed from top to bottom and destroyed
// in reverse. The dialogs must exist before web and shown are bound to them, and sms and dialogs
// must outlive web.
struct SmsFixture : ::testing::Test
{
    FakeSMS sms;
    ScriptedSMSDialogs dialogs;
    TDMSysWeb web{dialogs};
    QStringList &shown = dialogs.shown;
    double points = 0;
    QString result;
    SmsFixture()
    {
        // web is given the address of a fixture member, so the fixture keeps ownership of the
        // fake.
        web.SMSClient = &sms;
    }
};

} // namespace

// The category follows the count of numbers: one number goes out as MsgCate=2, two as MsgCate=3,
// both in a single call to the service.
TEST_F(SmsFixture, OneNumberSendsCategoryTwoSeveralCategoryThree)
{
    EXPECT_TRUE(web.SendSMS({QStringLiteral("13800000001")}, QStringLiteral("hi"), points, result, false));
    EXPECT_TRUE(web.SendSMS({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("hi"), points, result, false));
    EXPECT_EQ(sms.sent, (QStringList{QStringLiteral("MsgCate=2|13800000001|hi"), QStringLiteral("MsgCate=3|1,2|hi")}));
    EXPECT_EQ(result, QStringLiteral("短信发送完成 !"));
    // The fake still reports not logged in after the first send, so the second refreshes again.
    EXPECT_EQ(sms.refreshed, 2);
    EXPECT_TRUE(shown.isEmpty());
}

// With the last argument false there is nobody to ask about an empty text, so it is refused
// outright. The zero refresh count shows that the content is checked before the account is.
TEST_F(SmsFixture, EmptyContentWithoutDialogNeverContactsTheService)
{
    EXPECT_FALSE(web.SendSMS({QStringLiteral("1")}, QString(), points, result, false));
    EXPECT_EQ(result, QStringLiteral("没有短信内容 !"));
    EXPECT_EQ(sms.refreshed, 0);
    EXPECT_TRUE(sms.sent.isEmpty());
}

TEST_F(SmsFixture, NoNumbersAndAccountStates)
{
    // A number made of blanks counts as no number. The client is still logged out here, so the
    // zero refresh count at the end also proves that this refusal comes before the account check.
    EXPECT_FALSE(web.SendSMS({QStringLiteral("  ")}, QStringLiteral("x"), points, result, false));
    EXPECT_EQ(result, QStringLiteral("没有发现电话号码 !"));
    // Being logged in skips the refresh, so the status set by the test is what decides the next
    // two sends.
    sms.loggedIn = true;
    sms.status = 0;
    EXPECT_FALSE(web.SendSMS({QStringLiteral("1")}, QStringLiteral("x"), points, result, false));
    EXPECT_EQ(result, QStringLiteral("短信账户尚未开通 !"));
    sms.status = 2;
    EXPECT_FALSE(web.SendSMS({QStringLiteral("1")}, QStringLiteral("x"), points, result, false));
    EXPECT_EQ(result, QStringLiteral("短信账户不可用 !"));
    EXPECT_EQ(sms.refreshed, 0);
}

// The caller passes no numbers and the dialog supplies "139", so the check for numbers has to run
// after the dialog. The dialog also empties the content, which in an interactive send leads to a
// question instead of a refusal.
TEST_F(SmsFixture, InteractiveShowsTheDialogAndTheResult)
{
    dialogs.edit = [](QStringList &mobiles, QString &content, const QString &help) {
        mobiles = {QStringLiteral("139")};
        content = QString();
        // Confirms only when the help text arrives unchanged, which makes the same script serve as
        // the cancelled dialog when another help text is passed.
        return help == QStringLiteral("帮助");
    };
    int asked = 0;
    dialogs.ask = [&](const QString &q) {
        ++asked;
        EXPECT_EQ(q, QStringLiteral("没有短信内容，是否继续发送？"));
        // Answers no the first time and yes the second, so the two sends that follow differ in
        // this answer alone.
        return asked == 2;
    };
    EXPECT_FALSE(web.SendSMS({}, QStringLiteral("x"), points, result, true, QStringLiteral("帮助")));
    EXPECT_TRUE(web.SendSMS({}, QStringLiteral("x"), points, result, true, QStringLiteral("帮助")));
    EXPECT_EQ(sms.sent, QStringList{QStringLiteral("MsgCate=2|139|")});
    // A single message after two sends: declining the question ends the first one without showing
    // anything.
    EXPECT_EQ(shown, QStringList{QStringLiteral("短信发送完成 !")});
    // Cancelled dialog: false, nothing shown.
    EXPECT_FALSE(web.SendSMS({}, QStringLiteral("x"), points, result, true, QStringLiteral("other")));
    EXPECT_EQ(shown.size(), 1);
}

// The caller's "1" is replaced by what the dialog leaves. Blanks around a number are trimmed and
// the empty entry is dropped, so sentTo reports "139" and not the list as edited.
TEST_F(SmsFixture, NumbersSentAreTheOnesLeftInTheDialog)
{
    dialogs.edit = [](QStringList &mobiles, QString &, const QString &) {
        mobiles = {QStringLiteral(" 139 "), QString()};
        return true;
    };
    QStringList sentTo;
    EXPECT_TRUE(web.SendSMS({QStringLiteral("1")}, QStringLiteral("x"), points, result, true, QString(), &sentTo));
    EXPECT_EQ(sentTo, QStringList{QStringLiteral("139")});
}

// Exceptions from the service or the dialog are turned into a false return with the exception's
// text in result; in the interactive case that text is also shown.
TEST_F(SmsFixture, FailuresNeverRaise)
{
    sms.fail = true;
    EXPECT_FALSE(web.SendSMS({QStringLiteral("1")}, QStringLiteral("x"), points, result, false));
    EXPECT_EQ(result, QStringLiteral("余额不足"));
    // Cleared so that the next check of result can only be met by text the second send wrote.
    result.clear();
    // A content dialog that fails refuses the send with the reason, not a bare false.
    dialogs.edit = [](QStringList &, QString &, const QString &) -> bool { throw Exception(QStringLiteral("无法显示短信窗口")); };
    // sms.fail is still set, yet the reason expected is the dialog's: the dialog runs before the
    // service is reached.
    EXPECT_FALSE(web.SendSMS({QStringLiteral("1")}, QStringLiteral("x"), points, result, true));
    EXPECT_EQ(result, QStringLiteral("无法显示短信窗口"));
    EXPECT_EQ(shown.last(), QStringLiteral("无法显示短信窗口"));
}

// ---------------------------------------------------------------- grid export

TEST(GridExportName, ExtensionIsAddedOnlyWhenMissing)
{
    // The extension is compared without regard to case and the name is kept as typed. An extension
    // of another format does not count as present, so "a.txt" saved as HTML becomes "a.txt.htm".
    EXPECT_EQ(GridExport::FileNameWithExtension(QStringLiteral("report.XLSX"), GridExport::Format::Xlsx),
              QStringLiteral("report.XLSX"));
    EXPECT_EQ(GridExport::FileNameWithExtension(QStringLiteral("report"), GridExport::Format::Csv),
              QStringLiteral("report.csv"));
    EXPECT_EQ(GridExport::FileNameWithExtension(QStringLiteral("a.txt"), GridExport::Format::Html),
              QStringLiteral("a.txt.htm"));
    EXPECT_EQ(GridExport::FormatOfFilterIndex(2), GridExport::Format::Csv);
    // An index as high as 9 falls back to Xlsx instead of failing.
    EXPECT_EQ(GridExport::FormatOfFilterIndex(9), GridExport::Format::Xlsx);
}

namespace {

// Supplies a table of three visible columns and one hidden one, whose two records hold the
// characters that the formats have to treat specially. The output directory is removed together
// with the fixture.
struct ExportFixture : ::testing::Test
{
    QTemporaryDir dir;
    MemTable table;
    ExportFixture()
    {
        MemField code;
        code.name = QStringLiteral("vhrCode");
        code.displayLabel = QStringLiteral("编号");
        MemField name;
        name.name = QStringLiteral("vhrName");
        name.displayLabel = QStringLiteral("名称");
        MemField money;
        money.name = QStringLiteral("curMoney");
        money.type = FieldType::Float;
        money.displayLabel = QStringLiteral("金额");
        MemField hidden;
        hidden.name = QStringLiteral("intHidden");
        hidden.type = FieldType::Integer;
        // The field still has values in both records, so leaving it out of a file must come from
        // this flag and not from missing data.
        hidden.visible = false;
        table.setFields({code, name, money, hidden});
        table.open();
        // The comma and quotes force quoting in CSV. The next record's angle brackets need
        // escaping in HTML, and its tab would split a column in the text format.
        table.appendRecord({QStringLiteral("001"), QStringLiteral("剪发, \"精\""), 35.5, 1});
        table.appendRecord({QStringLiteral("002"), QStringLiteral("<烫>\t染"), 120.0, 2});
    }
    // Gives an empty array when the file cannot be opened, so a file that was not written shows up
    // as a failed comparison.
    QByteArray read(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The worksheet of a workbook of one column of cells, each shown as its
    // text over its value.
    QString exportedColumn(const QList<QPair<QString, QVariant>> &cells, const QString &title, const QString &name)
    {
        // The titles take row 1 of the sheet, so the cell at index r is found at A(r + 2): the
        // first one is A2.
        QStandardItemModel model(int(cells.size()), 1);
        model.setHorizontalHeaderLabels({title});
        for (int r = 0; r < cells.size(); ++r) {
            auto *item = new QStandardItem(cells[r].first);
            // The display text and the value are kept side by side: the item's own text is what
            // the grid shows, while this role carries the underlying value, which may be null.
            item->setData(cells[r].second, GridExport::ValueRole);
            // The model takes ownership of the item.
            model.setItem(r, 0, item);
        }
        const QString file = dir.filePath(name);
        GridExport::Export(model, file, GridExport::Format::Xlsx);
        return QString::fromUtf8(test::ZipEntry(file, "xl/worksheets/sheet1.xml"));
    }
};

} // namespace

// The file starts with the three-byte UTF-8 mark, which is cut off before comparing. A field with
// a comma or quotes is quoted and its inner quotes doubled, a tab alone needs no quoting, and
// 120.0 is written as 120.
TEST_F(ExportFixture, CsvQuotesAndSkipsHiddenColumns)
{
    GridExport::Export(table, dir.filePath(QStringLiteral("a.csv")), GridExport::Format::Csv);
    const QByteArray bytes = read(QStringLiteral("a.csv"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // A code of digits is written as it is shown, nothing put inside it.
    EXPECT_EQ(text, QStringLiteral("编号,名称,金额\r\n001,\"剪发, \"\"精\"\"\",35.5\r\n002,<烫>\t染,120\r\n"));
}

// A typed text a spreadsheet would run as a formula stays text in the CSV and
// the text file; figures, signed ones too, stay figures.
TEST_F(ExportFixture, CsvAndTextKeepFormulaLikeTextsAsText)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("金额")});
    // A leading '=', '@', '+' or '-' gets an apostrophe unless the text is a figure: "-12.50"
    // passes even with no value behind it, while a lone "-" becomes "'-". In "a=b" the sign is not
    // at the start, so nothing is added. The apostrophe goes inside the CSV quotes.
    struct Case { QString name; QVariant value; QString moneyText; QString csvName, csvMoney; } cases[] = {
        {QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), -5.0, QStringLiteral("-5.00"),
         QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""), QStringLiteral("-5.00")},
        {QStringLiteral("@SUM(1)"), 3.0, QStringLiteral("+3"), QStringLiteral("'@SUM(1)"), QStringLiteral("+3")},
        {QStringLiteral("+1+cmd|' /C calc'!A0"), QVariant(), QStringLiteral("-12.50"), QStringLiteral("'+1+cmd|' /C calc'!A0"),
         QStringLiteral("-12.50")},
        {QStringLiteral("-2+3"), QVariant(), QStringLiteral("-"), QStringLiteral("'-2+3"), QStringLiteral("'-")},
        {QStringLiteral("a=b"), 0.0, QStringLiteral("0"), QStringLiteral("a=b"), QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        auto *name = new QStandardItem(c.name);
        auto *money = new QStandardItem(c.moneyText);
        money->setData(c.value, GridExport::ValueRole);
        model.appendRow({name, money});
    }
    GridExport::Export(model, dir.filePath(QStringLiteral("f.csv")), GridExport::Format::Csv);
    GridExport::Export(model, dir.filePath(QStringLiteral("f.txt")), GridExport::Format::Text);
    const QStringList csv = QString::fromUtf8(read(QStringLiteral("f.csv")).mid(3)).split(QStringLiteral("\r\n"));
    const QStringList txt = QString::fromUtf8(read(QStringLiteral("f.txt"))).split(QStringLiteral("\r\n"));
    // The title line, one line per case and the empty piece after the last line break make size +
    // 2. Stopping here on a mismatch keeps the indexing of csv below in range.
    ASSERT_EQ(csv.size(), int(std::size(cases)) + 2);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // i + 1 skips the title line.
        EXPECT_EQ(csv[i + 1], cases[i].csvName + QLatin1Char(',') + cases[i].csvMoney) << i;
        // Only the start of the line is checked, which is enough to tell whether the first column
        // received its apostrophe.
        EXPECT_TRUE(txt[i + 1].startsWith(cases[i].name.startsWith(QLatin1String("a=")) ? QStringLiteral("a=b") : QStringLiteral("'")))
            << txt[i + 1].toStdString();
    }
}

// A tab separates columns here and the format has no quoting, so the tab inside the second name is
// written as a blank. Commas and quotes have no special meaning and stay as they are.
TEST_F(ExportFixture, TextIsTabSeparated)
{
    GridExport::Export(table, dir.filePath(QStringLiteral("a.txt")), GridExport::Format::Text);
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("a.txt"))),
              QStringLiteral("编号\t名称\t金额\r\n001\t剪发, \"精\"\t35.5\r\n002\t<烫> 染\t120\r\n"));
}

// Angle brackets become entities while the tab is kept, and a numeric column is aligned to the
// right.
TEST_F(ExportFixture, HtmlEscapesCells)
{
    GridExport::Export(table, dir.filePath(QStringLiteral("a.htm")), GridExport::Format::Html);
    const QString html = QString::fromUtf8(read(QStringLiteral("a.htm")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>编号</th><th>名称</th><th>金额</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;烫&gt;\t染</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\">35.5</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("intHidden")));
}

// Numbers sit in the sheet itself, whereas texts are looked up in the shared string table. A quote
// inside XML text may be written plainly or as an entity, so either form is accepted.
TEST_F(ExportFixture, XlsxKeepsNumbersAsNumbers)
{
    const QString file = dir.filePath(QStringLiteral("a.xlsx"));
    GridExport::Export(table, file, GridExport::Format::Xlsx);
    const QByteArray sheet = test::ZipEntry(file, "xl/worksheets/sheet1.xml");
    const QByteArray strings = test::ZipEntry(file, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("<v>35.5</v>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<v>120</v>"));
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("剪发, &quot;精&quot;")) ||
                QString::fromUtf8(strings).contains(QStringLiteral("剪发, \"精\"")));
}

TEST_F(ExportFixture, AnyItemModelWithChosenColumnsAndUnwritableFileRaises)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("3")));
    // The list gives both the choice and the order of the columns: {2, 0} writes "c" before "a"
    // and leaves out "b", whose cell has no item. Comparing raw bytes also shows that the text
    // format starts without a UTF-8 mark.
    GridExport::Export(model, dir.filePath(QStringLiteral("m.txt")), GridExport::Format::Text, {2, 0});
    EXPECT_EQ(read(QStringLiteral("m.txt")), QByteArray("c\ta\r\n3\t1\r\n"));
    // The parent directories do not exist, so the file cannot be created. CSV and workbook are
    // tried separately, and both must report it as the program's own Exception.
    EXPECT_THROW(GridExport::Export(model, dir.filePath(QStringLiteral("no/such/dir/m.csv")), GridExport::Format::Csv),
                 Exception);
    EXPECT_THROW(GridExport::Export(model, dir.filePath(QStringLiteral("no/such/dir/m.xlsx")), GridExport::Format::Xlsx),
                 Exception);
}

// A grid that shows its figures and dates as formatted text still writes
// them to the workbook as numbers and dates; codes and words stay text.
TEST_F(ExportFixture, XlsxWritesFiguresAsNumbersAndDatesAsDates)
{
    // The six columns land in A2 to F2, one for each kind of cell that has to be told apart.
    QStandardItemModel model(1, 6);
    model.setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("数值"), QStringLiteral("时间"),
                                     QStringLiteral("日期"), QStringLiteral("类别"), QStringLiteral("空")});
    const auto cell = [](const QString &shown, const QVariant &value) {
        auto *item = new QStandardItem(shown);
        if (value.isValid())
            item->setData(value, GridExport::ValueRole);
        return item;
    };
    // Both the text and the value are strings of digits; writing a number would lose the leading
    // zeros.
    model.setItem(0, 0, cell(QStringLiteral("000001"), QStringLiteral("000001")));
    model.setItem(0, 1, cell(QStringLiteral("1,398.00"), 1398.0));
    // The value is a string holding a moment, and the text shown leaves out its seconds. The
    // workbook must take the moment from the value, seconds included.
    model.setItem(0, 2, cell(QStringLiteral("26-03-09 10:15"), QStringLiteral("2026-03-09 10:15:30")));
    model.setItem(0, 3, cell(QStringLiteral("2026-03-10"), QDate(2026, 3, 10)));
    // The value is a number but the text shown is a name, so the text wins.
    model.setItem(0, 4, cell(QStringLiteral("1.办卡提成"), 1));
    // A zero the grid shows as blank must not turn up as 0 in the workbook.
    model.setItem(0, 5, cell(QString(), 0.0));
    const QString file = dir.filePath(QStringLiteral("typed.xlsx"));
    GridExport::Export(model, file, GridExport::Format::Xlsx);
    const QString sheet = QString::fromUtf8(test::ZipEntry(file, "xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(test::ZipEntry(file, "xl/sharedStrings.xml"));
    const QString styles = QString::fromUtf8(test::ZipEntry(file, "xl/styles.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // Returns the whole element of one cell, with content or self-closed, or an empty string when
    // the sheet has no such cell. arg() replaces both occurrences of %1 with the reference.
    const auto cellXml = [&sheet](const QString &ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*>.*?</c>|<c r=\"%1\"[^>]*/>").arg(ref));
        return re.match(sheet).captured(0);
    };
    // A number cell has no type ("t"), holds the value and the format shown.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<c r=\"B2\" s=\"\\d+\"><v>1398</v></c>$")).match(cellXml(QStringLiteral("B2"))).hasMatch())
        << sheet.toStdString();
    // The format #,##0.00 is number 4 of the built-in formats of the workbook standard, so it may
    // appear by that number or be spelled out.
    EXPECT_TRUE(styles.contains(QStringLiteral("#,##0.00")) || styles.contains(QStringLiteral("numFmtId=\"4\"")))
        << styles.toStdString();
    // Dates are numbers of days since 1899-12-30 with a date format.
    EXPECT_TRUE(cellXml(QStringLiteral("C2")).contains(QStringLiteral("<v>46090.42743055")) &&
                !cellXml(QStringLiteral("C2")).contains(QStringLiteral("t=\"")))
        << cellXml(QStringLiteral("C2")).toStdString();
    // 2026-03-10 is day 46091. The moment in C2 is the day before, and its fraction is 10:15:30,
    // that is 36930 / 86400 = 0.42743055.
    EXPECT_TRUE(cellXml(QStringLiteral("D2")).contains(QStringLiteral("<v>46091</v>")) &&
                cellXml(QStringLiteral("D2")).contains(QStringLiteral(" s=\"")))
        << cellXml(QStringLiteral("D2")).toStdString();
    // The moment gets the full format with a four-digit year and seconds, although the grid showed
    // a shorter one.
    EXPECT_TRUE(styles.contains(QStringLiteral("yyyy-mm-dd hh:mm:ss")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
    // The code and the kind's name stay text; the empty cell stays empty.
    EXPECT_TRUE(cellXml(QStringLiteral("A2")).contains(QStringLiteral("t=\"s\"")));
    EXPECT_TRUE(cellXml(QStringLiteral("E2")).contains(QStringLiteral("t=\"s\"")));
    EXPECT_TRUE(strings.contains(QStringLiteral("000001")));
    EXPECT_TRUE(strings.contains(QStringLiteral("1.办卡提成")));
    EXPECT_TRUE(cellXml(QStringLiteral("F2")).isEmpty()) << cellXml(QStringLiteral("F2")).toStdString();
}

// A moment the grid shows without its time is written as the day the screen
// shows, in whatever form the grid shows the day; one shown with its time
// keeps it.
TEST_F(ExportFixture, XlsxWritesAMomentShownAsItsDayAsThatDay)
{
    const QDateTime at(QDate(2026, 12, 16), QTime(22, 56, 33));
    // Day 46372. The time is 82593 / 86400, about 0.956 of a day, so a day obtained by rounding
    // instead of dropping the time would come out as 46373.
    const qint64 day = QDate(1899, 12, 30).daysTo(at.date());
    const struct
    {
        QString shown;
        QVariant value;
        // Tells whether the time must be dropped. It follows the text shown and not the type of
        // the value: moments held as a string and as a QDateTime appear with both outcomes.
        bool dayOnly;
    } cases[] = {
        {QStringLiteral("2026-12-16"), QStringLiteral("2026-12-16 22:56:33"), true},
        {QStringLiteral("2026-12-16"), at, true},
        {QStringLiteral("2026年12月16日"), at, true},
        {QStringLiteral("2026-12-16 22:56:33"), at, false},
        {QStringLiteral("26-12-16 22:56"), QStringLiteral("2026-12-16 22:56:33"), false},
    };
    QList<QPair<QString, QVariant>> cells;
    for (const auto &c : cases)
        cells.append({c.shown, c.value});
    const QString sheet = exportedColumn(cells, QStringLiteral("日期"), QStringLiteral("days.xlsx"));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const QRegularExpression re(QStringLiteral("<c r=\"A%1\"[^>]*><v>([0-9.]+)</v></c>").arg(r + 2));
        const QString v = re.match(sheet).captured(1);
        ASSERT_FALSE(v.isEmpty()) << cases[r].shown.toStdString() << sheet.toStdString();
        // A day alone must equal the whole number exactly, "46372"; a moment with its time must
        // continue with a decimal point after it.
        if (cases[r].dayOnly)
            EXPECT_EQ(v, QString::number(day)) << cases[r].shown.toStdString();
        else
            EXPECT_TRUE(v.startsWith(QString::number(day) + QLatin1Char('.'))) << cases[r].shown.toStdString() << " " << v.toStdString();
    }
}

// A date the grid shows only in part, as a month's sheet shows the day of
// the month, is written as the part shown, not as a whole date the screen
// never showed.
TEST_F(ExportFixture, XlsxWritesADateShownInPartAsTheTextShown)
{
    // The texts show a day, a month, or month and day without the year. The values cover a date, a
    // date held as a string and a moment, so the rule cannot depend on one value type.
    const QList<QPair<QString, QVariant>> cells{{QStringLiteral("01"), QDate(2026, 12, 1)},
                                                {QStringLiteral("22"), QDate(2026, 12, 22)},
                                                {QStringLiteral("12月"), QStringLiteral("2026-12-01")},
                                                {QStringLiteral("12-22"), QDateTime(QDate(2026, 12, 22), QTime(9, 0))}};
    const QString sheet = exportedColumn(cells, QStringLiteral("日期|日"), QStringLiteral("parts.xlsx"));
    const QString strings = QString::fromUtf8(test::ZipEntry(dir.filePath(QStringLiteral("parts.xlsx")), "xl/sharedStrings.xml"));
    for (int r = 0; r < cells.size(); ++r) {
        // A text cell, not a number of days.
        const QRegularExpression text(QStringLiteral("<c r=\"A%1\"[^>]*t=\"(s|inlineStr)\"").arg(r + 2));
        // A text cell may point into the shared strings or carry its text inline, so both the type
        // here and the search for the text below allow either way.
        EXPECT_TRUE(text.match(sheet).hasMatch()) << cells[r].first.toStdString() << " " << sheet.toStdString();
        EXPECT_TRUE(strings.contains(QStringLiteral(">%1<").arg(cells[r].first)) || sheet.contains(QStringLiteral(">%1<").arg(cells[r].first)))
            << cells[r].first.toStdString();
    }
}

// A money total as the report formats show it, with the full-width yuan sign
// before or after the minus, is a number in the workbook; a word stays text.
TEST_F(ExportFixture, XlsxWritesMoneyTextsWithEitherYuanSignAsNumbers)
{
    struct Case
    {
        QString shown;
        QVariant value;
        QString xml; // the cell's value, empty for a text cell
    };
    // The sign may be the full-width or the half-width yuan and the minus may stand on either side
    // of it; the thousands comma is ignored. The last case has the value 0.0 behind a word, which
    // must not turn the word into a number.
    const QList<Case> cases{{QStringLiteral("￥388.00"), 388.0, QStringLiteral("<v>388</v>")},
                            {QStringLiteral("￥1,398.50"), 1398.5, QStringLiteral("<v>1398.5</v>")},
                            {QStringLiteral("￥-5.00"), -5.0, QStringLiteral("<v>-5</v>")},
                            {QStringLiteral("-￥5.00"), -5.0, QStringLiteral("<v>-5</v>")},
                            {QStringLiteral("¥13.80"), 13.8, QStringLiteral("<v>13.8</v>")},
                            {QStringLiteral("合计"), 0.0, QString()}};
    QList<QPair<QString, QVariant>> cells;
    for (const Case &c : cases)
        cells.append({c.shown, c.value});
    const QString sheet = exportedColumn(cells, QStringLiteral("金额"), QStringLiteral("money.xlsx"));
    ASSERT_FALSE(sheet.isEmpty());
    for (int r = 0; r < cases.size(); ++r) {
        SCOPED_TRACE(cases[r].shown.toStdString());
        const QRegularExpression re(QStringLiteral("<c r=\"A%1\"[^>]*>.*?</c>").arg(r + 2));
        const QString cell = re.match(sheet).captured(0);
        // Without expected XML the cell must be of the shared text type. Otherwise the pattern
        // requires a style and leaves no room for a type attribute, so a number without a format
        // of its own fails too.
        if (cases[r].xml.isEmpty())
            EXPECT_TRUE(cell.contains(QStringLiteral("t=\"s\""))) << cell.toStdString();
        else
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^<c r=\"A%1\" s=\"\\d+\">%2</c>$").arg(r + 2).arg(cases[r].xml))
                            .match(cell)
                            .hasMatch())
                << cell.toStdString();
    }
}

// A cell with no value that the list's format shows as a figure ("0.00" for
// a month without bills) is that figure in the workbook, as on the screen; a
// code with a value of its own stays text.
TEST_F(ExportFixture, XlsxWritesAFigureShownForNoValueAsThatFigure)
{
    // The first two values are null but carry a type, one double and one string, so the figure can
    // only come from the text shown. The third text consists of digits as well, but its own string
    // value marks it as a code.
    const QList<QPair<QString, QVariant>> cells{
        {QStringLiteral("0.00"), QVariant(QMetaType::fromType<double>())},
        {QStringLiteral("12.50"), QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("000123"), QStringLiteral("000123")},
    };
    const QString sheet = exportedColumn(cells, QStringLiteral("上月结存数"), QStringLiteral("none.xlsx"));
    // Group 1 is the optional style, so the figure is group 2. With no match the result is empty,
    // which is how the check of row 4 recognises that no number was written.
    const auto number = [&sheet](int row) {
        // A number cell carries no type; a text cell says t="s".
        return QRegularExpression(QStringLiteral("<c r=\"A%1\"( s=\"\\d+\")?><v>([-0-9.]+)</v></c>").arg(row)).match(sheet).captured(2);
    };
    EXPECT_EQ(number(2), QStringLiteral("0")) << sheet.toStdString();
    EXPECT_EQ(number(3), QStringLiteral("12.5")) << sheet.toStdString();
    EXPECT_TRUE(number(4).isEmpty()) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A4\" t=\"s\">"))) << sheet.toStdString();
}
