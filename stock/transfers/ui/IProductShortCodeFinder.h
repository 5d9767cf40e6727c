#pragma once

#include <QChar>

class QWidget;

namespace quellix {

// The item finder a new transfer bill's short-code entry opens: the cashier's
// picker of products by their pinyin short code, offered by the sale windows
// and handed over by start-up.
class IProductShortCodeFinder
{
public:
    virtual ~IProductShortCodeFinder() = default;

    // Opens the finder on the letter typed; the chosen product's id, 0 when none.
    virtual int FindProduct(QWidget *parent, QChar letter) = 0;
};

} // namespace quellix
