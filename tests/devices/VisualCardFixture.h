/*
 * Puts a fresh copy of a shared template database and a set of simulated printers into a temporary
 * folder for each test. SetUp builds everything except the facade under test, which open() creates
 * once the device number is in config.ini. A test therefore writes its other settings with
 * setIni() first and steers the hardware through card and rcpv11.
 */
#pragma once

#include "devices/TDM_VisualCard.h"
#include "devices/TRCPV11_VCDL.h"
#include "devices/TSMJVisualCard.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "platform/MifareCardSimulator.h"
#include "platform/SimulatedCardLibraries.h"
#include "platform/SimulatedSmjControl.h"
#include "platform/VisualCardSimulator.h"

#include "../testmain/UpgradedDatabase.h"

#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

inline const TemplateDatabase &visualCardTemplate()
{
    // Built on first use and kept for the whole process, so tests pay for the template once and
    // then only copy it.
    static const TemplateDatabase database;
    return database;
}

// A visual-card facade over a fresh database, a config.ini and both simulated
// printers sharing one simulated card.
class VisualCardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp early and the test body is not run, so tests may use the
        // pointers without null checks.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(visualCardTemplate().failure().isEmpty()) << visualCardTemplate().failure().toStdString();
        dbFile = dir.path() + QStringLiteral("/db.db");
        ASSERT_TRUE(visualCardTemplate().copyTo(dbFile));
        db = std::make_unique<DbConnection>(DbSettings{dbFile}, QStringLiteral("visualcard"));
        db->open();
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        card = std::make_unique<VisualCardSimulator>(dir.path() + QStringLiteral("/Face"));
        field = std::make_unique<MifareCardSimulator>(dir.path() + QStringLiteral("/Field"));
        rcpv11 = std::make_unique<SimulatedRcpv11Library>(*field);
        rcpv11->AttachVisualCard(card.get());
        smj = std::make_unique<SimulatedSmjControl>(*card);
    }

    void TearDown() override
    {
        // The facade was given a reference to the connection, so it goes first.
        visual.reset();
        db.reset();
    }

    void setIni(const QString &key, const QString &value)
    {
        IniFile(config()).write(QStringLiteral("VisualCard"), key, value);
    }

    QString config() const { return dir.path() + QStringLiteral("/config.ini"); }

    TDM_VisualCard &open(int device)
    {
        setIni(QStringLiteral("Device"), QString::number(device));
        // The new facade is built before the assignment destroys the old one, and references from
        // an earlier open() are then dangling.
        visual = std::make_unique<TDM_VisualCard>(config(), *db, *profile, rcpv11.get(), smj.get());
        visual->Open();
        return *visual;
    }

    QStringList formatRows()
    {
        QStringList rows;
        QSqlQuery q = db->query(QStringLiteral("select intIndex, vhrFieldName, vhrValue from VisualCard_PrintFmt "
                                               "order by intIndex, intID"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + q.value(2).toString();
        return rows;
    }

    // Dark dots in the face's rectangle.
    static int inkIn(const QImage &image, const QRect &rect)
    {
        // QRect's bottom and right are inclusive, hence <=. The rectangle must lie inside the
        // image.
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    }

    // Declared first so that it is destroyed last, after the members that work in this folder.
    QTemporaryDir dir;
    QString dbFile;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    std::unique_ptr<VisualCardSimulator> card;
    std::unique_ptr<MifareCardSimulator> field;
    std::unique_ptr<SimulatedRcpv11Library> rcpv11;
    std::unique_ptr<SimulatedSmjControl> smj;
    std::unique_ptr<TDM_VisualCard> visual;
};

} // namespace quellix::test
