/*
 * Redacts log text and writes it out as one diagnostics file. DiagnosticsRedactor::redact works on
 * a copy of the text in three passes. First it replaces the known secret values, longest first.
 * Then it replaces the home folder path. Last it applies each pattern of rules() in list order,
 * and each pass rewrites the text the next one sees. Each replacement puts a bracketed mark from
 * markOf in its place and is counted in Result, whose kinds field ors together the Kind bits
 * found. DiagnosticsExport::writeTo joins a version header and the existing log files, each under
 * a banner with its file name, redacts that whole text once, and writes it through QSaveFile, so
 * the destination changes only on commit.
 */
#include "services/diagnostics_export.h"

#include "base/log_file.h"
#include "platform/app_info.h"
#include "services/app_state.h"

#include <algorithm>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// The text put in place of a value of each kind. HomeFolder falls out of the switch to "~", so
// "/home/u/logs" becomes "~/logs" and the rest of the path stays readable.
QString markOf(DiagnosticsRedactor::Kind kind)
{
    switch (kind) {
    case DiagnosticsRedactor::Token:
        return QStringLiteral("[token]");
    case DiagnosticsRedactor::DeviceSecret:
        return QStringLiteral("[device-secret]");
    case DiagnosticsRedactor::Password:
        return QStringLiteral("[password]");
    case DiagnosticsRedactor::Code:
        return QStringLiteral("[code]");
    case DiagnosticsRedactor::Email:
        return QStringLiteral("[email]");
    case DiagnosticsRedactor::IpAddress:
        return QStringLiteral("[ip]");
    case DiagnosticsRedactor::HomeFolder:
        break;
    }
    return QStringLiteral("~");
}

struct Rule {
    QRegularExpression pattern;
    DiagnosticsRedactor::Kind kind;
    // The group that is replaced; 0 = the whole match. The text before it in the match stays.
    int group = 0;
};

// A value after "key=" or "key": — quoted (with escapes) or up to the next separator.
constexpr auto valueAfterKey =
    R"((["']?\s*[:=]\s*)("(?:[^"\\]|\\.)*"|'[^']*'|[^\s,;&}\])]+))";

// Builds a case-insensitive pattern: one of `keys` as a whole word, followed by valueAfterKey.
// Group 1 is the key, group 2 the separator (with any closing quote of the key) and group 3 the
// value, which is why the keyed rules replace group 3. Example: in `password="abc"` group 3 is
// `"abc"`, which becomes `"[password]"` with its quotes kept.
QRegularExpression keyed(const char* keys)
{
    return QRegularExpression(QStringLiteral(R"(\b(%1)\b)").arg(QLatin1String(keys)) +
                                  QLatin1String(valueAfterKey),
                              QRegularExpression::CaseInsensitiveOption);
}

// Built once, on the first call. Each pass sees the marks of the passes before it. redact skips a
// match that starts with "[", so a mark is never redacted a second time. The keyed values and the
// bearer rule run before the bare shapes, so a value that sits behind a key is marked by its key's
// kind.
const QList<Rule>& rules()
{
    using R = DiagnosticsRedactor;
    // The base64 rule's lookaheads require at least one digit and one capital letter in the run,
    // and the base32 rule requires at least one digit from 2 to 7. Long runs of plain letters,
    // such as ordinary words or capitals only, therefore stay.
    static const QList<Rule> list = {
        // Two-factor enrolment links carry the shared secret.
        {QRegularExpression(QStringLiteral(R"(otpauth://\S+)"), QRegularExpression::CaseInsensitiveOption),
         R::Code},
        // Before the keyed values: "Authorization: Bearer X" must lose X, not the word "Bearer".
        {QRegularExpression(QStringLiteral(R"(\bbearer\s+[A-Za-z0-9._~+/=-]+)"),
                            QRegularExpression::CaseInsensitiveOption),
         R::Token},
        {keyed("password|passwd|old_password|new_password|current_password|pwd"), R::Password, 3},
        {keyed("totp_code|totp_secret|otp|code|secret|pin"), R::Code, 3},
        {keyed("device_secret|x-device-auth|device_auth"), R::DeviceSecret, 3},
        {keyed("token|auth_token|access_token|refresh_token|gateway_admin_token|authorization|uuid_hex|"
               "credential|api_key|apikey"),
         R::Token, 3},
        // Signed tokens: three base64url parts (sign-in tokens), then two (device secrets).
        {QRegularExpression(QStringLiteral(R"([A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})")),
         R::Token},
        {QRegularExpression(QStringLiteral(R"([A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,})")), R::DeviceSecret},
        // Credentials and gateway tokens written as long hexadecimal or base64 runs.
        {QRegularExpression(QStringLiteral(R"(\b[A-Fa-f0-9]{32,}\b)")), R::Token},
        {QRegularExpression(QStringLiteral(R"(\b(?=[A-Za-z0-9+/]*[0-9])(?=[A-Za-z0-9+/]*[A-Z])[A-Za-z0-9+/]{32,}={0,2})")),
         R::Token},
        // Two-factor secrets (base32).
        {QRegularExpression(QStringLiteral(R"(\b(?=[A-Z2-7]*[2-7])[A-Z2-7]{16,}\b)")), R::Code},
        {QRegularExpression(QStringLiteral(R"([^\s@"'<>(),;:/\[\]]+@[^\s@"'<>(),;:/\[\]]+)")), R::Email},
        {QRegularExpression(QStringLiteral(R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)")), R::IpAddress},
        {QRegularExpression(QStringLiteral(R"(\b[0-9A-Fa-f]{1,4}(?::[0-9A-Fa-f]{0,4}){3,7}\b)")), R::IpAddress},
        {QRegularExpression(QStringLiteral(R"(\[[0-9A-Fa-f:]*::[0-9A-Fa-f:]*\])")), R::IpAddress},
        // E-mail codes and two-factor codes.
        {QRegularExpression(QStringLiteral(R"(\b\d{6}\b)")), R::Code},
    };
    return list;
}
} // namespace

// The sort runs longest first. With the secrets "abcd" and "abcdef", "abcdef" is replaced whole,
// so no "[token]ef" is left behind.
DiagnosticsRedactor::DiagnosticsRedactor(QList<Secret> knownSecrets, QString homePath)
    : m_secrets(std::move(knownSecrets))
    , m_home(std::move(homePath))
{
    // Longest first, so a secret that contains another goes whole.
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const Secret& a, const Secret& b) { return a.value.size() > b.value.size(); });
    // Trailing slashes are dropped, so a home given as "/home/u/" still matches text that has
    // "/home/u" with nothing after it. A lone "/" is kept, and redact ignores a home one character
    // long.
    while (m_home.size() > 1 && m_home.endsWith(QLatin1Char('/')))
        m_home.chop(1);
}

// Collects the trimmed sign-in token, the unlinked token and the device secret held by AppState. A
// member that is unset or blank is left out, so the list can be empty.
QList<DiagnosticsRedactor::Secret> DiagnosticsRedactor::currentSecrets()
{
    QList<Secret> out;
    const AppState& state = AppState::instance();
    if (state.authToken && !state.authToken->trimmed().isEmpty())
        out.append({state.authToken->trimmed(), Token});
    if (state.unlinkedToken && !state.unlinkedToken->trimmed().isEmpty())
        out.append({state.unlinkedToken->trimmed(), Token});
    if (state.deviceAuth && !state.deviceAuth->trimmed().isEmpty())
        out.append({state.deviceAuth->trimmed(), DeviceSecret});
    return out;
}

DiagnosticsRedactor::Result DiagnosticsRedactor::redact(const QString& text) const
{
    Result result;
    result.text = text;
    // Records a kind only when it was found at least once, adding its count to replaced.
    const auto note = [&result](Kind kind, int count) {
        if (count > 0) {
            result.kinds |= kind;
            result.replaced += count;
        }
    };

    for (const Secret& secret : m_secrets) {
        if (secret.value.size() < 4)
            continue; // too short to tell apart from ordinary text
        // Counted before replacing, because replace reports no count; each occurrence adds one to
        // replaced.
        const int count = int(result.text.count(secret.value));
        result.text.replace(secret.value, markOf(secret.kind));
        note(secret.kind, count);
    }
    // The home folder before the patterns: its path may hold the user's name or an address.
    if (m_home.size() > 1) {
        const int count = int(result.text.count(m_home));
        result.text.replace(m_home, markOf(HomeFolder));
        note(HomeFolder, count);
    }

    // Each rule rebuilds the text. The pieces between matches are copied and each chosen group
    // becomes a mark. The rest after the last match is appended only when something was replaced,
    // so a rule with no match leaves result.text as it was.
    for (const Rule& rule : rules()) {
        QString out;
        qsizetype last = 0;
        int count = 0;
        for (auto it = rule.pattern.globalMatch(result.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A group that took no part in the match starts at -1, and that match is passed over.
            const qsizetype start = m.capturedStart(rule.group);
            if (start < 0)
                continue;
            const QString captured = m.captured(rule.group);
            // A value that is already a mark (or empty) stays.
            if (captured.isEmpty() || captured.startsWith(QLatin1Char('[')) ||
                captured.startsWith(QLatin1String("\"[")))
                continue;
            out += QStringView(result.text).mid(last, start - last);
            // A quoted value keeps its quotes around the mark. Its first character is used at both
            // ends, so `'abc'` becomes `'[code]'`.
            const bool quoted = captured.size() >= 2 &&
                                (captured.front() == QLatin1Char('"') || captured.front() == QLatin1Char('\''));
            out += quoted ? captured.front() + markOf(rule.kind) + captured.front() : markOf(rule.kind);
            // Copying resumes after the group, so any text of the match after the group stays.
            last = m.capturedEnd(rule.group);
            ++count;
        }
        if (count > 0) {
            out += QStringView(result.text).mid(last);
            result.text = out;
            note(rule.kind, count);
        }
    }
    return result;
}

DiagnosticsExport::DiagnosticsExport(QStringList logFiles, DiagnosticsRedactor redactor)
    : m_logFiles(std::move(logFiles))
    , m_redactor(std::move(redactor))
{}

QStringList DiagnosticsExport::currentLogFiles()
{
    return LogFile::pathsOldestFirst();
}

// A local time stamp to the second, so two exports in the same second get the same name.
QString DiagnosticsExport::suggestedFileName()
{
    return QStringLiteral("zembrio-diagnostics-%1.txt")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// A missing log is skipped. A log that exists but cannot be opened throws before anything is
// written.
DiagnosticsExport::Outcome DiagnosticsExport::writeTo(const QString& destination) const
{
    Outcome outcome;
    QString text = QStringLiteral("Zembrio %1 (%2) on %3 %4\n")
                       .arg(AppInfo::version(), AppInfo::buildNumber(), AppInfo::osName(), AppInfo::osVersion());
    for (const QString& path : m_logFiles) {
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw DiagnosticsExportException(QStringLiteral("cannot read the log: ") + file.errorString());
        // Only the part after the last "/" goes into the banner. With no slash, lastIndexOf gives
        // -1 and the whole path is used.
        const int slash = int(path.lastIndexOf(QLatin1Char('/')));
        text += QStringLiteral("\n===== %1 =====\n").arg(path.mid(slash + 1));
        text += QString::fromUtf8(file.readAll());
    }
    // Redaction runs once over the joined text, so the header and the banners are redacted too.
    const DiagnosticsRedactor::Result redacted = m_redactor.redact(text);
    outcome.replaced = redacted.replaced;
    outcome.kinds = redacted.kinds;

    QSaveFile out(destination);
    const QByteArray bytes = redacted.text.toUtf8();
    // A failed open, a short write and a failed commit all throw. QSaveFile drops its temporary
    // file when it is destroyed without a commit, so the destination keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw DiagnosticsExportException(out.errorString());
    return outcome;
}
