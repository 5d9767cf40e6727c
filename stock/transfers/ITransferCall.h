#pragma once

#include "core/tools/Exceptions.h"

#include <QDomDocument>
#include <QString>

namespace quellix {

// How a transfer call waits: behind the processing wait dialog with its
// text, shown after `visibleAfterSec`, or (no dialog) at once; `endedText`
// is what the screen says when the user ends the wait.
struct TransferWait
{
    bool dialog = false;
    QString text;
    int visibleAfterSec = 2;
    QString endedText;

    static TransferWait none() { return {}; }
    static TransferWait behind(const QString &text, int visibleAfterSec, const QString &endedText)
    {
        return {true, text, visibleAfterSec, endedText};
    }
};

// No reply document came back (the connection failed, the call timed out,
// or the user ended the wait): the server may have done the step or may do
// it later, so the caller must not take it as refused.
class TransferNoAnswer : public Exception
{
public:
    using Exception::Exception;
};

// The generic remote call as the transfers need it: the reply document is
// handed back whatever its Succeed says, so a refusal (the server answered)
// and a lost answer (TransferNoAnswer) stay apart. Start-up implements it
// over the remote module; tests over a started remote module.
class ITransferCall
{
public:
    virtual ~ITransferCall() = default;

    virtual QDomDocument Call(const QString &verb, const QString &params, const TransferWait &wait) = 0;
};

} // namespace quellix
