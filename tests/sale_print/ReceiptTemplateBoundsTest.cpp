// A template past the filler's bounds prints one error line at once instead
// of keeping the cashier waiting on a receipt that would never end.
#include "sale/print/ReceiptTemplate.h"

#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quellix::test {

namespace {

// Blocks of "each 行" nested `depth` deep around one field.
QString nestedEach(int depth, const QString &inner = QStringLiteral("{名}"))
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += u("<!--each 行-->");
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<!--end-->");
    return text;
}

// The work the filler did on this thread: the bound holds for the work
// itself, however busy the machine is with other programs.
qint64 threadCpuMSec()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

ReceiptTemplate::Data rows(int count)
{
    ReceiptTemplate::Data d;
    QList<QVariantMap> list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{u("名"), u("剪发")}};
    d.sets.insert(u("行"), list);
    return d;
}

} // namespace

TEST(ReceiptTemplateBounds, PastTheBoundsPrintsOneErrorLineQuickly)
{
    const struct
    {
        QString text;
        int rows;
        const char *reason;
    } cases[] = {
        // Twelve blocks deep over three rows once took seconds and half a gigabyte.
        {nestedEach(12), 3, "块嵌套超过 8 层"},
        {nestedEach(ReceiptTemplate::MaxNesting + 1), 1, "块嵌套超过 8 层"},
        // Within the nesting, but 40^8 rows of nothing is still too much work.
        {nestedEach(ReceiptTemplate::MaxNesting, QString()), 40, "内容过多"},
        // A line a hundred thousand characters long, repeated 40*40 times.
        {nestedEach(2, QString(100000, u'x')), 40, "内容超过"},
    };
    for (const auto &c : cases) {
        const qint64 before = threadCpuMSec();
        const QString out = ReceiptTemplate::Expand(c.text, rows(c.rows));
        // Three seconds of one core in the plain build; the sanitizers
        // stretch every step alike.
        EXPECT_LT(threadCpuMSec() - before, 3000 * kSanitizerSlowdown) << c.reason;
        EXPECT_TRUE(out.startsWith(u("<p>单据格式错误："))) << out.left(80).toStdString();
        EXPECT_TRUE(out.contains(u(c.reason))) << out.left(80).toStdString();
        EXPECT_LT(out.size(), 200);
    }
}

TEST(ReceiptTemplateBounds, TemplatesWithinTheBoundsFillAsBefore)
{
    EXPECT_EQ(ReceiptTemplate::Expand(nestedEach(ReceiptTemplate::MaxNesting), rows(2)).size(), 256 * 2);
    // Names of a template past the nesting are not looked up.
    EXPECT_TRUE(ReceiptTemplate::Names(nestedEach(12)).isEmpty());
    EXPECT_EQ(ReceiptTemplate::Names(nestedEach(3)), QStringList{u("名")});
}

} // namespace quellix::test
