#pragma once

#include "core/common/ICommonRemoteCall.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QStringList>

namespace quellix::test {

// The generic remote call of the extra-record windows, made straight through
// a started remote module; it keeps the verbs it was asked.
struct ExtraRemoteCall : ICommonRemoteCall
{
    explicit ExtraRemoteCall(Tdm_RemoteSvr &svr) : svr(svr) {}
    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &) override
    {
        verbs << verb;
        return svr.CommonRemoteCallSync(verb, params);
    }
    Tdm_RemoteSvr &svr;
    QStringList verbs;
};

} // namespace quellix::test
