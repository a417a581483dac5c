#pragma once

#include <initializer_list>
#include <QString>

// What a user reads when the backend or a service refuses something. Every error code that can reach
// a screen (the backend's `error` member, or a service's own code such as "not_signed_in") maps to one
// catalogue text here, so the user reads it in their own language. A code missing from the table gives
// the generic sentence; the code itself goes to the log, never to the screen.
namespace ErrorTexts {

// A screen's own sentence for a code, ahead of the shared table (the reset screen says more about an
// expired code than the code screen does).
struct Override {
    const char* code;
    const char* id;
};
using Overrides = std::initializer_list<Override>;

// The sentence for an error that carries no code we know.
inline constexpr const char* genericId = "authGenericError";

// True when the shared table has a row for `code`.
bool isKnown(const QString& code);
// The catalogue id for `code`: the screen's override, else the table's row, else genericId (and a
// log line naming the code).
QString idFor(const QString& code, Overrides overrides = {});
// The text of idFor() in the language in effect.
QString textFor(const QString& code, Overrides overrides = {});
// A refused reply without a text code: "Request failed ({status})." in the language in effect.
QString requestFailed(int status);

} // namespace ErrorTexts
