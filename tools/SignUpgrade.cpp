// quellix-sign-upgrade: the makers' side of the signed online upgrade.
//
//   quellix-sign-upgrade keygen <secret-key-file>
//       makes a new Ed25519 key pair, writes the secret key (base64, mode
//       0600, never over an existing file) and prints the public key, which
//       goes into [Online] UpgradePublicKey or the program's default.
//   quellix-sign-upgrade sign <secret-key-file> <package.zip> <version> <number> [<upgrade.inf>]
//       writes the signed information file of the package (by default
//       upgrade.inf beside it), naming the package relative to it.
//   quellix-sign-upgrade verify <public-key> <upgrade.inf> <package.zip>
//       checks a signed information file and its package as the program does.
#include "Exceptions.h"
#include "OnlineUpgrader.h"
#include "ReplacingFile.h"
#include "UpgradeInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

using namespace quellix;

namespace {

const char kUsage[] =
    "usage: quellix-sign-upgrade keygen <secret-key-file>\n"
    "       quellix-sign-upgrade sign <secret-key-file> <package.zip> <version> <number> [<upgrade.inf>]\n"
    "       quellix-sign-upgrade verify <public-key> <upgrade.inf> <package.zip>\n"
    "A version is four whole numbers joined by dots, such as 1.0.0.1.\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// The program compares versions part by part as numbers: anything else
// would be read as 0 and never, or always, look newer.
bool isVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}$"));
    return pattern.match(text).hasMatch();
}

QByteArray readSecretKey(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read the secret key %1: %2").arg(file, in.errorString()));
    const auto key = QByteArray::fromBase64Encoding(in.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || (*key).size() != 64)
        throw Exception(QStringLiteral("%1 is not a secret key made by keygen (base64 of 64 bytes expected)").arg(file));
    return *key;
}

int keygen(const QString &file)
{
    // Never over an existing key; private before the key is in it, and
    // whole or not at all: a key the disk cut short would sign nothing.
    if (QFileInfo::exists(file))
        throw Exception(QStringLiteral("%1 exists already: a signing key is never replaced").arg(file));
    const QByteArray secret = UpgradeInfo::NewSecretKey();
    const QByteArray text = secret.toBase64() + '\n';
    try {
        ReplacingFile::Replace(file, text, true);
    } catch (const EFileWrite &e) {
        throw Exception(QStringLiteral("cannot write %1: %2").arg(file, e.detail()));
    }
    std::printf("%s\n", UpgradeInfo::PublicKeyOf(secret).toBase64().constData());
    return 0;
}

int sign(const QStringList &args)
{
    if (!isVersion(args[2]))
        throw Exception(QStringLiteral("not a version: %1 (four whole numbers joined by dots, such as 1.0.0.1)").arg(args[2]));
    const QByteArray secret = readSecretKey(args[0]);
    const QString package = args[1];
    if (!QFileInfo(package).isFile())
        throw Exception(QStringLiteral("no such package: %1").arg(package));
    UpgradeInfo info;
    info.version = args[2];
    bool ok = false;
    info.number = args[3].toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("the number must be a whole number: %1").arg(args[3]));
    info.package = QFileInfo(package).fileName();
    info.DescribePackage(package);
    info.Sign(secret);
    const QString target =
        args.size() > 4 ? args[4] : QFileInfo(package).absolutePath() + QStringLiteral("/upgrade.inf");
    // An earlier signature stays unless the new one is wholly written.
    try {
        ReplacingFile::Replace(target, info.ToText());
    } catch (const EFileWrite &e) {
        throw Exception(QStringLiteral("cannot write %1: %2").arg(target, e.detail()));
    }
    std::printf("%s\n", qPrintable(target));
    return 0;
}

int verify(const QStringList &args)
{
    const auto key = QByteArray::fromBase64Encoding(args[0].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || (*key).size() != 32)
        throw Exception(QStringLiteral("not a public key: %1 (base64 of 32 bytes, as keygen prints it)").arg(args[0]));
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1: %2").arg(args[1], in.errorString()));
    const UpgradeInfo info = UpgradeInfo::Parse(in.readAll());
    info.Verify(*key);
    OnlineUpgrader::VerifyPackage(args[2], info);
    std::printf("OK %s %d\n", qPrintable(info.version), info.number);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QString verb = args.takeFirst();
    try {
        if (verb == QLatin1String("keygen") && args.size() == 1)
            return keygen(args[0]);
        if (verb == QLatin1String("sign") && (args.size() == 4 || args.size() == 5))
            return sign(args);
        if (verb == QLatin1String("verify") && args.size() == 3)
            return verify(args);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return usage();
}
