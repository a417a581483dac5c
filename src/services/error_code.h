#pragma once

#include <exception>
#include <QString>

// The code a service failure carries: the backend's `error` or the service's own code
// ("state_not_initialized", "network_connection_issue"); empty for a failure without one (a format
// error, a programming error).
QString errorCodeOf(const std::exception& error);

// What a user reads for a failure: the sentence the security and support services already chose,
// else the text for its code, else the generic sentence. Never the error's text form.
QString userTextFor(const std::exception& error);
