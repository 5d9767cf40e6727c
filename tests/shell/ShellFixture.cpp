#include "ShellFixture.h"

#include "GbkCodec.h"

namespace quellix::test {

QByteArray ShellHome::toGbk(const QByteArray &utf8) { return GbkCodec::encode(QString::fromUtf8(utf8)); }

} // namespace quellix::test
