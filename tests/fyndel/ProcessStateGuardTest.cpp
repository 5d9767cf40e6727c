/*
 * Checks that ProcessStateGuard undoes changes to the locale and the environment when its scope
 * ends, and that TfrmFyndel::windowCaption() shortens long captions without splitting a character.
 */
#include "fyndel/ProcessStateGuard.h"
#include "fyndel/TfrmFyndel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace quellix::fyndel;

TEST(ProcessStateGuard, PutsBackLocaleAndEnvironment)
{
    ::setenv("FYNDEL_KEPT", "before", 1);
    ::setenv("FYNDEL_REMOVED", "here", 1);
    ::unsetenv("FYNDEL_ADDED");
    // Copied into a QByteArray because later setlocale() calls may overwrite the returned buffer.
    const QByteArray locale = std::setlocale(LC_ALL, nullptr);
    {
        ProcessStateGuard guard;
        std::setlocale(LC_ALL, "C.UTF-8");
        std::setlocale(LC_NUMERIC, "C.UTF-8");
        ::setenv("FYNDEL_KEPT", "after", 1);
        ::unsetenv("FYNDEL_REMOVED");
        ::setenv("FYNDEL_ADDED", "new", 1);
    }
    EXPECT_EQ(QByteArray(std::setlocale(LC_ALL, nullptr)), locale);
    EXPECT_STREQ(std::getenv("FYNDEL_KEPT"), "before");
    EXPECT_STREQ(std::getenv("FYNDEL_REMOVED"), "here");
    EXPECT_EQ(std::getenv("FYNDEL_ADDED"), nullptr);
    ::unsetenv("FYNDEL_KEPT");
    ::unsetenv("FYNDEL_REMOVED");
}

TEST(TfrmFyndel, LongCaptionsAreCutWholeCharacters)
{
    const QString emoji = QString::fromUtf8("😀");
    // Lengths are UTF-16 units. In the last case room for the "…" leaves kMaxCaption - 1 units,
    // which would end on half of the first emoji; that half is dropped too, so the title is one
    // unit short of the limit.
    struct Case { QString caption; qsizetype length; } cases[] = {
        {QStringLiteral("选择客户"), 4},
        {QString(TfrmFyndel::kMaxCaption, u'a'), TfrmFyndel::kMaxCaption},
        {QString(20 * 1024 * 1024, u'长'), TfrmFyndel::kMaxCaption},
        {QString(TfrmFyndel::kMaxCaption - 2, u'a') + emoji + emoji, TfrmFyndel::kMaxCaption - 1},
    };
    for (const auto &c : cases) {
        const QString title = TfrmFyndel::windowCaption(c.caption);
        EXPECT_EQ(title.size(), c.length);
        EXPECT_FALSE(title.isEmpty() || title.back().isHighSurrogate());
        if (c.caption.size() > TfrmFyndel::kMaxCaption)
            EXPECT_TRUE(title.endsWith(u'…'));
    }
}
