#pragma once

#include <QString>

// The core's diagnostic lines go to standard error, one per line, prefixed with where they come from.
// Nothing secret is ever passed in: callers log lengths, never credentials.
void coreLog(const QString& line);
// The tag before each line ("core" unless a program sets another, as the tunnel helper does).
void setCoreLogTag(const QString& tag);

// `text` with anything that looks like a tunnel identity (a UUID, dashed or as 32 hex digits)
// replaced by "<id>": for lines copied from the engine's own log.
QString redactIdentities(const QString& text);
