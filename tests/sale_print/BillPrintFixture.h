/*
 * Gives each bill test its own temporary program home, a printing service over it, and helpers
 * that insert rows, print to PDF and read the result back. SetUp opens the home, then builds the
 * system object and the service on top of it, and TearDown takes them down in reverse. The PDF
 * helpers start pdftotext and pdfinfo as separate processes, so both tools must be found on the
 * path.
 */
#pragma once

#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "sale/print/TDMBillPrint.h"
#include "tests/testmain/TestText.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// A fresh home with the upgraded database, the printing service over it and
// a receipt printer that keeps what it was sent; run parameters in memory.
class BillPrintTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        // A failed assert returns from SetUp at once; gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(openProgramHome(m_dir.path()));
        m_sys = std::make_unique<TDMSys>();
        m_print = makePrint();
        m_print->LoadSettings();
    }
    void TearDown() override
    {
        // The service was built over the connection and profile of m_sys, so it goes before the
        // home is closed.
        m_print.reset();
        closeProgramHome(m_sys);
    }

    std::unique_ptr<TDMBillPrint> makePrint()
    {
        return std::make_unique<TDMBillPrint>(db(), m_sys->SystemProfile(), m_port, m_printHost);
    }

    DbConnection &db() { return m_sys->ADOConnSQL(); }
    // The id is the connection's last one, so it is read before another insert can replace it.
    int insert(const QString &sql, const QVariantList &values)
    {
        db().exec(sql, values);
        return int(db().lastInsertId());
    }
    void setProfile(int id, const QString &category, const QString &key, const QString &value)
    {
        m_sys->SystemProfile().SetValue(id, category, key, value);
    }
    // A failure comes back as text instead of raising, so a test that streams the text shows the
    // reason.
    QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("pdftotext failed: ") + p.errorString() + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pdfPages(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        if (!p.waitForFinished(60000))
            return -1;
        // The number follows the six characters of "Pages:", so a line "Pages:   3" yields 3;
        // without such a line the result is -1.
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("Pages:"));
        return at < 0 ? -1 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }
    QString pdfPath(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".pdf"); }
    // Prints the bill with the service's current settings and reads it back.
    QString receiptText(int billId, const QString &name = QStringLiteral("receipt"))
    {
        m_print->PrintSaleReceiptToPdf(billId, pdfPath(name));
        return pdfText(pdfPath(name));
    }
    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }

    QTemporaryDir m_dir;
    QHash<QString, QString> m_runParams;
    // The run parameters above, no log, and the one extra pay mode the
    // receipts name.
    struct PrintHost final : TDMBillPrint::Host
    {
        explicit PrintHost(QHash<QString, QString> &params) : params(params) {}
        QString GetRunParam(const QString &name, const QString &defaultValue) override
        {
            // The default applies only to a missing name; a stored empty value is returned as it
            // is.
            return params.value(name, defaultValue);
        }
        void SetRunParam(const QString &name, const QString &, const QString &value) override { params.insert(name, value); }
        void Log(const QString &) override {}
        QString PayModeName(int mode) override { return mode == 22 ? QStringLiteral("支付宝") : QString(); }
        QHash<QString, QString> &params;
    } m_printHost{m_runParams};
    SimulatedReceiptPrinterPort m_port;
    // Declared after the port and the host, so both outlive the service.
    std::unique_ptr<TDMSys> m_sys;
    std::unique_ptr<TDMBillPrint> m_print;
};

} // namespace quellix::test
