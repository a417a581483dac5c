#pragma once

#include "app/navigation_policy.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"

#include <memory>

// Where the process's Session and `tunnel` (none: the tunnel's failures are not watched) lead, as the
// application root installs it: for tests that drive a flow without the root and check where it ends.
inline std::unique_ptr<NavigationPolicy> navigationPolicy(TunnelController* tunnel = nullptr)
{
    return std::make_unique<NavigationPolicy>(&Session::instance(), tunnel, Navigator::instance(),
                                              Notices::instance());
}
