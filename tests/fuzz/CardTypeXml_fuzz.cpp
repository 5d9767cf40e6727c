// Card types come from the member services as XML, and members and cards
// with them: any reply is taken into the module's tables or refused with the
// conversion error, never a crash, and never a value that is not a number.
// fuzz-links: quellix_members quellix_remote quellix_core_data quellix_core_tools

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "members/CardPasswordGuard.h"
#include "members/TDM_Member.h"
#include "remote/Tdm_RemoteSvr.h"

#include "FuzzQtApp.h"

#include <QCoreApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quellix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Tdm_RemoteSvr remote;
    // No shop, user or screens: only the card-type documents are read.
    struct Quiet : IMemberSession, IMemberProgress
    {
        int ShopID() override { return 0; }
        QString UserName() override { return QString(); }
        QDateTime Now() override { return QDateTime::currentDateTime(); }
        int CodeLength(const QString &) override { return 1; }
        QString RunParam(const QString &) override { return QString(); }
        void SetRunParam(const QString &, const QString &) override {}
        bool HasRight(const QString &) override { return false; }
        void Log(const QString &) override {}
        void WaitShow(const QString &) override {}
        void WaitText(const QString &) override {}
        void WaitClose() override {}
        void ShowMessage(const QString &, const QString &) override {}
    };
    static Quiet quiet;
    // No card password is checked: the guard's database is never opened.
    static DbConnection guardDb(DbSettings{}, QStringLiteral("fuzz-guard"));
    static CardPasswordGuard guard(guardDb, [] { return QDateTime(); }, [](const QString &) {});
    static TDM_Member member(remote, quiet, quiet, guard);
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MemTable table;
    try {
        switch (data[0] % 3) {
        case 0:
            table.setFields(TDM_Member::CardTypeFields());
            table.open();
            member.XmlToCardType(table, text);
            break;
        case 1:
            table.setFields(TDM_Member::MemberFields());
            table.open();
            member.XmlToMember(table, text);
            break;
        default:
            table.setFields(TDM_Member::MemberEnrollFields());
            table.open();
            member.XmlToMemberEnroll(table, text);
            break;
        }
    } catch (const Exception &) {
        return 0;
    }
    // Whatever was taken holds numbers, not "nan" or "inf".
    for (table.first(); !table.eof(); table.next())
        for (int f = 0; f < table.fieldCount(); ++f) {
            const QVariant v = table.value(f);
            if ((v.typeId() == QMetaType::Double) && !std::isfinite(v.toDouble()))
                std::abort();
        }
    return 0;
}
