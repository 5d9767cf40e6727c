// Drains the upload queue of a database against a server and, after the
// given number of rows the server took, stops dead before marking the last
// one: the parent kills it there.
// Use: upload_drain_child <database file> <server url> <rows>
#include "core/sys/DbLock.h"
#include "data_access/Tdm_UploadRecords.h"
#include "tests/upload/UploadRemote.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>
#include <cstring>

using namespace quellix;

int main(int argc, char **argv)
{
    const char *usage = "usage: upload_drain_child <database> <url> <stopAfter>\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int stopAfter = QString::fromLocal8Bit(argv[3]).toInt();
    auto svr = test::startRemote(QString::fromLocal8Bit(argv[2]));
    if (!svr)
        return 3;
    DbLock lock;
    Tdm_UploadRecords queue(DbSettings{file, 5000}, lock);
    int taken = 0;
    test::FakeUploadServer server;
    queue.SetServer(&server);
    // The server's copy of the key map agrees with ours: the worker's check
    // at its start changes nothing.
    server.keyCheckData = [&queue](int &count, int &word) { queue.GetKeyCorrCheckData(count, word); };
    server.upload = [&](const QString &tag, int action, const QDomDocument &doc, int &id, QString &error) {
        const bool ok = svr->TableRecordsUpload(tag, action, doc, id, error);
        if (ok) {
            std::printf("taken %d\n", id);
            std::fflush(stdout);
            // Past the rows it was to take, it idles mid-upload until the
            // parent kills it; it waits for nothing.
            if (++taken == stopAfter)
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return ok;
    };
    queue.SetWaits(0, 50);
    queue.Start(true);
    return app.exec();
}
