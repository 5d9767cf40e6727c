// Column titles of several lines printed to PDF, the page turned into a
// picture (pdftoppm) and looked at: every line of every title stays inside
// its header cell, nothing runs over the line above or below it.
#include "core/widgets/GridPrint.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

// Page 1 of a PDF as a grey picture at `dpi`.
QImage pagePicture(const QString &pdf, int dpi)
{
    const QString stem = pdf + QStringLiteral(".page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftoppm: " << p.errorString().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (const QString shots = qEnvironmentVariable("QUELLIX_SHOTS"); !shots.isEmpty())
        QFile::copy(stem + QStringLiteral(".png"), shots + QLatin1Char('/') + QFileInfo(pdf).completeBaseName() + QStringLiteral(".png"));
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The horizontal rules of the table in the picture, as their first and last
// rows: dark over most of the table's width.
QList<std::pair<int, int>> rules(const QImage &image, int left, int right)
{
    QList<std::pair<int, int>> ys;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = left; x < right; ++x)
            count += dark(image, x, y);
        if (count <= (right - left) * 9 / 10)
            continue;
        if (!ys.isEmpty() && ys.last().second == y - 1)
            ys.last().second = y;
        else
            ys << std::pair{y, y};
    }
    return ys;
}

// The words of page 1 as the PDF places them: text and box in points.
struct Word
{
    QString text;
    double top, bottom;
};
QList<Word> wordsOf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext: " << p.errorString().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    return out;
}

} // namespace

TEST(HeaderPicturePrint, EveryLineOfAPrintedTitleStaysInsideItsHeaderCell)
{
    QTemporaryDir dir;
    GridPrint::Sheet sheet;
    sheet.titles = {QStringLiteral("编号"), QStringLiteral("会员卡\n充值\n充值存款\n账户额"),
                    QStringLiteral("会员卡\n充值\n充值存款\n账户额\n合计"), QStringLiteral("员工\n业绩\n点客\n男\n女"),
                    QStringLiteral("项目\n提成"),
                    // A narrow column's title written down, a character a line.
                    QStringLiteral("会\n员\n卡\n充\n值\n存\n款\n账\n户\n额\n合\n计")};
    sheet.leadingColumns = 1;
    for (int r = 0; r < 3; ++r) {
        sheet.rows << QStringList{QStringLiteral("00000%1").arg(r + 1), QStringLiteral("1,398.00"), QStringLiteral("2,796.00"),
                                  QStringLiteral("12"), QStringLiteral("38.50"), QStringLiteral("9")};
        sheet.right << QList<bool>{false, true, true, true, true, true};
        sheet.bold << false;
    }
    // A printer of its own resolution and one of the screen's, as the print
    // dialogs and the preview use: the font's line height is rounded apart
    // from the spacing its lines are drawn at in the latter.
    for (const auto &[mode, file] : {std::pair{QPrinter::HighResolution, "header-lines"},
                                     std::pair{QPrinter::ScreenResolution, "header-lines-screen"}}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file) + QStringLiteral(".pdf");
        const QString pdf = dir.filePath(name);
        QPrinter printer(mode);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // No title over the sheet: above the header there is white paper only.
        const GridPrint::Layout layout = GridPrint::PrintSheet(sheet, QString(), printer);
        ASSERT_EQ(layout.pages, 1);

        const QImage page = pagePicture(pdf, 300);
        ASSERT_FALSE(page.isNull());
        // The table's left and right edges: the ends of the longest dark run
        // of any picture row, one of its rules.
        int top = -1, left = -1, right = -1, longest = 0;
        for (int y = 0; y < page.height(); ++y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < page.width(); ++x)
                if (dark(page, x, y)) {
                    if (top < 0)
                        top = y;
                    if (first < 0)
                        first = x;
                    last = x;
                    ++count;
                }
            if (count > longest) {
                longest = count;
                left = first;
                right = last;
            }
        }
        ASSERT_GE(top, 0);
        ASSERT_GT(right - left, 100);
        const QList<std::pair<int, int>> ys = rules(page, left, right + 1);
        // The header's top and bottom rules, then each data row's bottom one.
        ASSERT_GE(ys.size(), 2 + 3) << ys.size();
        const auto [headerTop, headerTopEnd] = ys[0];
        const auto [headerBottom, headerBottomEnd] = ys[1];
        EXPECT_LE(headerTop, top) << "something is drawn above the header's top rule";
        // Every line of every title lies inside its header cell as the PDF
        // places it (the painter clips what does not fit, so a title too tall
        // for its cell loses the tops and bottoms of its first and last lines).
        const double dots = 72.0 / 300.0, slack = 0.25;
        QStringList lines;
        for (const QString &title : sheet.titles)
            lines << title.split(QLatin1Char('\n'));
        int placed = 0;
        for (const Word &w : wordsOf(pdf)) {
            if (!lines.contains(w.text) || w.top > headerBottomEnd * dots)
                continue;
            ++placed;
            EXPECT_GE(w.top, headerTop * dots - slack) << w.text.toStdString() << " runs over the header's top";
            EXPECT_LE(w.bottom, headerBottomEnd * dots + slack) << w.text.toStdString() << " runs over the header's bottom";
        }
        EXPECT_GE(placed, 12 + 5 + 5 + 4);
    }
}
