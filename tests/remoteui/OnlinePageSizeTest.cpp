// A page larger than any page of the online services is cut off as it comes,
// and the window says why instead of holding it all in memory.
#include "core/tools/InputLimits.h"
#include "remoteui/TfrmOnlinePage.h"

#include <QTest>
#include <QTextBrowser>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quellix;

TEST(TfrmOnlinePage, APagePastTheCapIsCutOffWithItsReason)
{
    httplib::Server server;
    std::atomic<bool> stopped{false};
    server.Get(".*", [&](const httplib::Request &, httplib::Response &res) {
        const size_t size = size_t(InputLimits::MaxPageBytes) * 4;
        res.set_content_provider(size, "text/html", [&](size_t, size_t, httplib::DataSink &sink) {
            const std::string chunk(64 * 1024, 'x');
            // The page's pace, not a wait for anything: a slow sender.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return !stopped && sink.write(chunk.data(), chunk.size());
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    {
        struct Shop : IOnlinePageShop
        {
            int ShopId() override { return 10001; }
            QDate BusinessDate() override { return QDate(2026, 6, 1); }
            bool OnlineVisible() override { return true; }
        } shop;
        OnlinePageServices s;
        s.shop = &shop;
        s.zelvaneBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        s.pageKey = QStringLiteral("k");
        TfrmOnlinePage page(TfrmOnlinePage::ZVSCOnline, s);
        page.Navigate();
        const QString reason = InputLimits::replyTooLargeText(InputLimits::MaxPageBytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.Browser()->toPlainText() == reason; }, 10000))
            << page.Browser()->toPlainText().left(80).toStdString();
    }
    stopped = true;
    server.stop();
    serving.join();
}
