#pragma once

#include <QString>

namespace quellix {

// The service host written for a home whose config.ini names none: no
// chain's server, so nothing a shop's account entry offers as its address.
QString BuiltInHostUrl();

} // namespace quellix
