#include "backend_service.h"

#include "backend_pages.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

using namespace BackendCrypto;

namespace {

const QString kPurposeRegister = QStringLiteral("register");
const QString kPurposeReset = QStringLiteral("reset");
const QString kInvalidCode = QStringLiteral("invalid or expired code");
const QString kPasswordTooShort = QStringLiteral("password must be at least 8 characters");

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpResponse ok(const QJsonObject& object)
{
    return HttpResponse::json(200, compact(object));
}

HttpResponse okTrue()
{
    return ok({{QStringLiteral("ok"), true}});
}

HttpResponse html(const QByteArray& body, int status = 200)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

// The skills the catalogue offers; `featured` marks the ones shown first.
struct CatalogSkill {
    const char* id;
    const char* name;
    const char* description;
    const char* category;
    bool featured;
};
const CatalogSkill kCatalog[] = {
    {"web-research", "Web research", "Search the web and summarise what it finds.", "research", true},
    {"price-watch", "Price watch", "Watch product pages and report price or stock changes.", "shopping",
     true},
    {"inbox-digest", "Inbox digest", "Turn recurring e-mails into a short daily brief.", "productivity",
     true},
    {"pdf-tools", "PDF tools", "Read, split and summarise PDF documents.", "documents", false},
    {"calendar-helper", "Calendar helper", "Plan meetings and remind you of deadlines.", "productivity",
     false},
    {"translator", "Translator", "Translate texts between many languages.", "language", false},
};

QJsonObject skillJson(const CatalogSkill& s)
{
    return {{QStringLiteral("skill_id"), QString::fromLatin1(s.id)},
            {QStringLiteral("name"), QString::fromLatin1(s.name)},
            {QStringLiteral("description"), QString::fromLatin1(s.description)},
            {QStringLiteral("install_target"), QStringLiteral("clawhub:%1").arg(QString::fromLatin1(s.id))},
            {QStringLiteral("category"), QString::fromLatin1(s.category)},
            {QStringLiteral("featured"), s.featured}};
}

const QStringList kModelLevels = {QStringLiteral("lite"), QStringLiteral("standard"),
                                  QStringLiteral("advanced")};
const QStringList kPushPlatforms = {QStringLiteral("windows"), QStringLiteral("linux"),
                                    QStringLiteral("macos"), QStringLiteral("android"),
                                    QStringLiteral("ios")};

// Six decimal digits, uniformly drawn.
QString randomCode()
{
    for (;;) {
        const QByteArray bytes = randomBytes(4);
        const quint32 value = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                              (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
        if (value < 4294000000u) // largest multiple of 10^6 below 2^32
            return QStringLiteral("%1").arg(value % 1000000u, 6, 10, QLatin1Char('0'));
    }
}

QString codeHash(const QString& email, const QString& purpose, const QString& code)
{
    return sha256Hex((purpose + QLatin1Char(':') + email + QLatin1Char(':') + code).toUtf8());
}

bool isSixDigits(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{6}$"));
    return re.match(code).hasMatch();
}

QString nicknameFor(const QString& email)
{
    QString local = email.section(QLatin1Char('@'), 0, 0);
    static const QRegularExpression re(QStringLiteral("[^a-zA-Z0-9_]"));
    local.replace(re, QStringLiteral("_"));
    return local.isEmpty() ? QStringLiteral("qimouser") : local.left(16);
}

} // namespace

BackendService::BackendService(BackendOptions options, BackendStore& store, const SigningKey& key)
    : m_options(std::move(options))
    , m_store(store)
    , m_key(key)
{
    using S = BackendService;
    const auto bind = [this](HttpResponse (S::*fn)(const HttpRequest&)) {
        return [this, fn](const HttpRequest& r) { return (this->*fn)(r); };
    };
    const QString api = QStringLiteral("/api/v1");
    addRoute("GET", api + "/health", [](const HttpRequest&) { return ok({{QStringLiteral("ok"), true}}); });
    addRoute("POST", api + "/device-secret", bind(&S::deviceSecret));
    addRoute("GET", api + "/user/dynamic-config", bind(&S::dynamicConfig));
    addRoute("POST", api + "/auth/login", bind(&S::login));
    addRoute("POST", api + "/auth/register", bind(&S::registerAccount));
    addRoute("POST", api + "/auth/verify-email", bind(&S::verifyEmail));
    addRoute("POST", api + "/auth/resend-code", bind(&S::resendCode));
    addRoute("POST", api + "/auth/forgot-password", bind(&S::forgotPassword));
    addRoute("POST", api + "/auth/verify-reset-code", bind(&S::verifyResetCode));
    addRoute("POST", api + "/auth/reset-password", bind(&S::resetPassword));
    addRoute("GET", api + "/auth/2fa/status", bind(&S::twoFactorStatus));
    addRoute("POST", api + "/auth/2fa/enroll-start", bind(&S::twoFactorEnrollStart));
    addRoute("POST", api + "/auth/2fa/enroll-verify", bind(&S::twoFactorEnrollVerify));
    addRoute("POST", api + "/auth/2fa/disable", bind(&S::twoFactorDisable));
    addRoute("POST", api + "/auth/change-password", bind(&S::changePassword));
    addRoute("POST", api + "/auth/delete-account", bind(&S::deleteAccount));
    addRoute("GET", api + "/auth/me", bind(&S::me));
    addRoute("GET", api + "/devices", bind(&S::devices));
    addRoute("POST", api + "/devices/unlink", bind(&S::unlinkDevice));
    addRoute("POST", api + "/devices/unlink-counter/reset", bind(&S::resetUnlinkCounter));
    addRoute("POST", api + "/vpn-auth/credential", bind(&S::vpnCredential));
    addRoute("GET", api + "/ai/status", bind(&S::aiStatus));
    addRoute("POST", api + "/ai/droplets", bind(&S::aiCreate));
    addRoute("POST", api + "/ai/droplets/delete", bind(&S::aiDelete));
    addRoute("POST", api + "/ai/droplets/restart", bind(&S::aiRestart));
    addRoute("GET", api + "/ai/usage/weekly", bind(&S::aiWeeklyUsage));
    addRoute("GET", api + "/ai/skills/catalog", bind(&S::skillsCatalog));
    addRoute("GET", api + "/ai/skills/installed", bind(&S::skillsInstalled));
    addRoute("GET", api + "/ai/model-level", bind(&S::modelLevelGet));
    addRoute("PUT", api + "/ai/model-level", bind(&S::modelLevelPut));
    addRoute("POST", api + "/push/sns/register", bind(&S::pushRegister));
    addRoute("POST", api + "/support", bind(&S::support));

    addRoute("GET", QStringLiteral("/"), [](const HttpRequest&) { return html(BackendPages::home()); });
    addRoute("GET", QStringLiteral("/terms.html"),
             [](const HttpRequest&) { return html(BackendPages::terms()); });
    addRoute("GET", QStringLiteral("/privacy.html"),
             [](const HttpRequest&) { return html(BackendPages::privacy()); });
    addRoute("GET", QStringLiteral("/search"), [](const HttpRequest& r) {
        return html(BackendPages::search(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)));
    });
    for (int i = 1; i <= 2; ++i) {
        addRoute("GET", QStringLiteral("/mirror%1/cfg.enc").arg(i),
                 [this, i](const HttpRequest&) { return mirror(i); });
        addRoute("PUT", QStringLiteral("/dev/mirror/%1").arg(i),
                 [this, i](const HttpRequest& r) { return devMirrorPut(i, r); });
        addRoute("DELETE", QStringLiteral("/dev/mirror/%1").arg(i),
                 [this, i](const HttpRequest&) { return devMirrorDelete(i); });
    }

    addRoute("GET", QStringLiteral("/dev/mail"), bind(&S::devMail));
    addRoute("POST", QStringLiteral("/dev/account"), bind(&S::devAccount));
    addRoute("POST", QStringLiteral("/dev/fault"), bind(&S::devFault));
    addRoute("POST", QStringLiteral("/dev/faults/clear"), bind(&S::devFaultsClear));
    addRoute("GET", QStringLiteral("/dev/lifetimes"), bind(&S::devLifetimes));
    addRoute("POST", QStringLiteral("/dev/lifetimes"), bind(&S::devLifetimes));
    addRoute("GET", QStringLiteral("/dev/clock"), bind(&S::devClock));
    addRoute("POST", QStringLiteral("/dev/clock"), bind(&S::devClock));
    addRoute("POST", QStringLiteral("/dev/device-secret"), bind(&S::devDeviceSecret));
    addRoute("GET", QStringLiteral("/dev/ai/server"), bind(&S::devAiServer));
    addRoute("POST", QStringLiteral("/dev/ai/usage"), bind(&S::devAiUsage));
    addRoute("POST", QStringLiteral("/dev/ai/skill"), bind(&S::devAiSkill));
}

void BackendService::addRoute(const char* method, const QString& path, Route route)
{
    m_routes[path].insert(QByteArray(method), std::move(route));
}

bool BackendService::init(QString* error)
{
    try {
        Transaction tx(m_store);
        if (auto row = m_store.one(QStringLiteral("SELECT value FROM meta WHERE key = ?"),
                                   {QStringLiteral("jwt_secret")})) {
            m_jwtSecret = row->value(QStringLiteral("value")).toByteArray();
        } else {
            m_jwtSecret = randomBytes(32);
            m_store.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"),
                         {QStringLiteral("jwt_secret"), m_jwtSecret});
        }
        tx.commit();
    } catch (const StoreError& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (m_jwtSecret.size() < 32) {
        *error = QStringLiteral("the stored token secret is unusable");
        return false;
    }
    m_dummyPasswordHash = hashPassword(randomHex(8), m_options.passwordIterations).toUtf8();
    return true;
}

qint64 BackendService::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockOffset;
}

// ---- dispatch and faults ----

HttpResponse BackendService::handle(const HttpRequest& request)
{
    const bool dev = request.path.startsWith(QLatin1String("/dev/"));
    if (dev && !request.peer.isLoopback())
        return HttpResponse::error(403, QStringLiteral("forbidden"));
    if (!dev) {
        HttpResponse faulted;
        int delayMs = 0;
        if (applyFault(request, &faulted, &delayMs))
            return faulted;
        HttpResponse response = dispatch(request);
        response.delayMs = delayMs;
        return response;
    }
    return dispatch(request);
}

bool BackendService::applyFault(const HttpRequest& request, HttpResponse* response, int* delayMs)
{
    auto it = m_faults.find(request.path);
    if (it == m_faults.end() || (!it->method.isEmpty() && it->method != request.method))
        return false;
    const Fault fault = *it;
    if (it->remaining > 0 && --it->remaining == 0)
        m_faults.erase(it);
    if (fault.drop) {
        response->dropConnection = true;
        response->delayMs = fault.delayMs;
        return true;
    }
    if (fault.status > 0) {
        response->status = fault.status;
        response->body = fault.body;
        response->contentType = fault.contentType;
        response->delayMs = fault.delayMs;
        return true;
    }
    *delayMs = fault.delayMs;
    return false;
}

HttpResponse BackendService::dispatch(const HttpRequest& request)
{
    const auto routes = m_routes.constFind(request.path);
    if (routes == m_routes.constEnd())
        return HttpResponse::error(404, QStringLiteral("not_found"));
    const auto route = routes->constFind(request.method);
    if (route == routes->constEnd())
        return HttpResponse::error(405, QStringLiteral("method_not_allowed"));
    try {
        return (*route)(request);
    } catch (const ApiError& e) {
        QJsonObject body = e.extra;
        body.insert(QStringLiteral("error"), e.code);
        return HttpResponse::json(e.status, compact(body));
    } catch (const StoreError& e) {
        qWarning("[backend] database error on %s: %s", qPrintable(request.path), e.what());
        return HttpResponse::error(500, QStringLiteral("internal_error"));
    }
}

// ---- request helpers ----

QJsonObject BackendService::jsonBody(const HttpRequest& request)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError{400, QStringLiteral("invalid_json")};
    return doc.object();
}

QString BackendService::text(const QJsonObject& body, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        throw ApiError{400, QStringLiteral("missing_field"), {{QStringLiteral("field"), key}}};
    if (!value.isString())
        throw ApiError{400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), key}}};
    return value.toString();
}

QString BackendService::optText(const QJsonObject& body, const char* name)
{
    const QString key = QString::fromLatin1(name);
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw ApiError{400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), key}}};
    return value.toString();
}

QString BackendService::normalizedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

bool BackendService::isValidEmail(const QString& email)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return !email.isEmpty() && email.size() <= kEmailMax && at > 0 && at < email.size() - 1 &&
           !email.contains(space);
}

void BackendService::checkNewPassword(const QString& password)
{
    if (password.size() < 8)
        throw ApiError{400, kPasswordTooShort};
    if (password.size() > kMaxPasswordLength)
        throw ApiError{400, QStringLiteral("password_too_long")};
}

std::optional<BackendService::Account> BackendService::accountByEmail(const QString& email)
{
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE email = ?"), {email});
    if (!row)
        return std::nullopt;
    return Account{row->value(QStringLiteral("id")).toLongLong(), *row};
}

std::optional<BackendService::Account> BackendService::accountById(qint64 id)
{
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return Account{id, *row};
}

QString BackendService::issueToken(const Account& account)
{
    const qint64 t = now();
    const QJsonObject claims{{QStringLiteral("sub"), account.str("email")},
                             {QStringLiteral("uuid"), account.str("uuid")},
                             {QStringLiteral("iat"), t},
                             {QStringLiteral("exp"), t + m_options.tokenSeconds},
                             {QStringLiteral("sv"), account.num("session_epoch")}};
    return QString::fromLatin1(jwtSign(compact(claims), m_jwtSecret));
}

BackendService::Account BackendService::userFromToken(const QString& token)
{
    if (token.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    QByteArray claimsJson;
    if (!jwtVerify(token.toLatin1(), m_jwtSecret, &claimsJson))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    const QJsonObject claims = QJsonDocument::fromJson(claimsJson).object();
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    if (!exp.isDouble() || qint64(exp.toDouble()) <= now())
        throw ApiError{401, QStringLiteral("invalid_auth")};
    auto row = m_store.one(QStringLiteral("SELECT * FROM accounts WHERE uuid = ?"),
                           {claims.value(QStringLiteral("uuid")).toString()});
    // A deleted account, or a session ended by a password change, no longer signs in.
    if (!row || row->value(QStringLiteral("session_epoch")).toLongLong() !=
                    qint64(claims.value(QStringLiteral("sv")).toDouble(-1)))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    return Account{row->value(QStringLiteral("id")).toLongLong(), *row};
}

BackendService::Account BackendService::requireUser(const HttpRequest& request)
{
    const QByteArray header = request.header("authorization");
    if (header.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    if (!header.startsWith("Bearer "))
        throw ApiError{401, QStringLiteral("invalid_auth")};
    const QString token = QString::fromLatin1(header.mid(7).trimmed());
    if (token.isEmpty())
        throw ApiError{401, QStringLiteral("missing_auth")};
    return userFromToken(token);
}

QString BackendService::deviceFromSecret(const QString& secret)
{
    if (secret.isEmpty())
        throw ApiError{401, QStringLiteral("missing_device")};
    const ApiError invalid{401, QStringLiteral("invalid_device")};
    const QByteArray bytes = secret.toLatin1();
    if (QString::fromLatin1(bytes) != secret)
        throw invalid; // not ASCII
    const qsizetype dot = bytes.lastIndexOf('.');
    if (dot <= 0)
        throw invalid;
    const QByteArray payloadPart = bytes.left(dot);
    QByteArray payload, signature;
    if (!base64UrlDecode(payloadPart, &payload) || !base64UrlDecode(bytes.mid(dot + 1), &signature) ||
        !m_key.verify(payloadPart, signature))
        throw invalid;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
    if (!doc.isObject() || !exp.isDouble() || qint64(exp.toDouble()) <= now())
        throw invalid;
    return sha256Hex(bytes);
}

QString BackendService::requireDevice(const HttpRequest& request)
{
    return deviceFromSecret(QString::fromLatin1(request.header("x-device-auth")));
}

QString BackendService::mintDeviceSecret(qint64 expiresAt, const QString& deviceId)
{
    const QJsonObject claims{{QStringLiteral("exp"), expiresAt},
                             {QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("iat"), now()}};
    const QByteArray payloadPart = base64UrlEncode(compact(claims));
    return QString::fromLatin1(payloadPart + '.' + base64UrlEncode(m_key.sign(payloadPart)));
}

// ---- e-mail codes ----

void BackendService::issueCode(const QString& email, const QString& purpose)
{
    const QString code = randomCode();
    // One live code per address and purpose: a new one replaces the old.
    m_store.exec(QStringLiteral("INSERT OR REPLACE INTO email_codes (email, purpose, code_hash, expires_at, "
                                "failed_attempts) VALUES (?, ?, ?, ?, 0)"),
                 {email, purpose, codeHash(email, purpose, code), now() + m_options.codeSeconds});
    // The outbox is this stand-in's mail delivery; /dev/mail reads it.
    m_store.exec(QStringLiteral("INSERT INTO outbox (email, purpose, code, sent_at) VALUES (?, ?, ?, ?)"),
                 {email, purpose, code, now()});
}

void BackendService::checkCode(const QString& email, const QString& purpose, const QString& code)
{
    const auto row = m_store.one(
        QStringLiteral(
            "SELECT code_hash, expires_at, failed_attempts FROM email_codes WHERE email = ? AND purpose = ?"),
        {email, purpose});
    if (!row || row->value(QStringLiteral("expires_at")).toLongLong() <= now())
        throw ApiError{400, kInvalidCode};
    const bool match =
        isSixDigits(code) && equalConstantTime(codeHash(email, purpose, code).toLatin1(),
                                               row->value(QStringLiteral("code_hash")).toByteArray());
    if (!match) {
        // Count the miss in its own transaction (the caller's is rolled back by the error); a code that was
        // guessed at too often is void, so six digits cannot be searched through.
        Transaction tx(m_store);
        if (row->value(QStringLiteral("failed_attempts")).toInt() + 1 >= kMaxCodeAttempts)
            m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ? AND purpose = ?"),
                         {email, purpose});
        else
            m_store.exec(QStringLiteral("UPDATE email_codes SET failed_attempts = failed_attempts + 1 "
                                        "WHERE email = ? AND purpose = ?"),
                         {email, purpose});
        tx.commit();
        throw ApiError{400, kInvalidCode};
    }
}

void BackendService::consumeCode(const QString& email, const QString& purpose)
{
    m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ? AND purpose = ?"), {email, purpose});
}

// ---- device secret, dynamic config ----

HttpResponse BackendService::deviceSecret(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    optText(body, "device_id"); // type check; a new id is always made here
    const QString userAgent = optText(body, "user_agent").left(512);
    const QString deviceId = randomHex(16);
    const qint64 expiresAt = now() + m_options.deviceSecretSeconds;
    const QString secret = mintDeviceSecret(expiresAt, deviceId);
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("INSERT INTO issued_devices (device_id, user_agent, issued_at, expires_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {deviceId, userAgent, now(), expiresAt});
    tx.commit();
    return ok({{QStringLiteral("token"), secret}});
}

HttpResponse BackendService::dynamicConfig(const HttpRequest& r)
{
    const Account account = requireUser(r);
    requireDevice(r);
    return ok({{QStringLiteral("vless_carrier"), account.str("vless_carrier")},
               {QStringLiteral("expires_at"), now() + m_options.dynamicConfigSeconds}});
}

// ---- authentication ----

HttpResponse BackendService::login(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString password = text(body, "password");
    const QString totpCode = optText(body, "totp_code").trimmed();
    requireDevice(r);
    if (password.size() > kMaxPasswordLength)
        throw ApiError{401, QStringLiteral("invalid email or password")};
    const auto account = accountByEmail(email);
    if (!account) {
        verifyPassword(password, QString::fromUtf8(m_dummyPasswordHash)); // same work as a real check
        throw ApiError{401, QStringLiteral("invalid email or password")};
    }
    if (!verifyPassword(password, account->str("password_hash")))
        throw ApiError{401, QStringLiteral("invalid email or password")};
    if (!account->num("verified"))
        throw ApiError{403, QStringLiteral("email_not_verified")};
    const QString totpSecret = account->str("totp_secret");
    if (!totpSecret.isEmpty()) {
        if (totpCode.isEmpty())
            throw ApiError{401, QStringLiteral("totp_required")};
        Transaction tx(m_store);
        if (!checkTotp(*account, totpSecret, totpCode))
            throw ApiError{401, QStringLiteral("totp_invalid")};
        tx.commit();
    }
    return ok({{QStringLiteral("token"), issueToken(*account)}});
}

HttpResponse BackendService::registerAccount(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString password = text(body, "password");
    requireDevice(r);
    if (!isValidEmail(email))
        throw ApiError{400, QStringLiteral("invalid_email")};
    checkNewPassword(password);
    if (accountByEmail(email))
        throw ApiError{409, QStringLiteral("email_already_registered")};
    const QString hash = hashPassword(password, m_options.passwordIterations);
    // The hash took a while; the address may have been taken meanwhile, and the UNIQUE column decides.
    Transaction tx(m_store);
    if (accountByEmail(email))
        throw ApiError{409, QStringLiteral("email_already_registered")};
    m_store.exec(
        QStringLiteral("INSERT INTO accounts (uuid, email, password_hash, created_at) VALUES (?, ?, ?, ?)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces), email, hash, now()});
    issueCode(email, kPurposeRegister);
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::verifyEmail(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    requireDevice(r);
    const auto account = accountByEmail(email);
    if (!account)
        throw ApiError{400, kInvalidCode};
    if (account->num("verified"))
        throw ApiError{409, QStringLiteral("already_verified")};
    checkCode(email, kPurposeRegister, code);
    Transaction tx(m_store);
    consumeCode(email, kPurposeRegister);
    m_store.exec(QStringLiteral("UPDATE accounts SET verified = 1 WHERE id = ?"), {account->id});
    tx.commit();
    return ok({{QStringLiteral("token"), issueToken(*account)}});
}

HttpResponse BackendService::resendCode(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString purpose = text(body, "purpose");
    if (purpose != kPurposeRegister && purpose != kPurposeReset)
        throw ApiError{400, QStringLiteral("invalid_purpose")};
    requireDevice(r);
    const auto account = accountByEmail(email);
    if (!account)
        return okTrue(); // says nothing about which addresses have accounts
    if (purpose == kPurposeRegister && account->num("verified"))
        throw ApiError{409, QStringLiteral("already_verified")};
    Transaction tx(m_store);
    issueCode(email, purpose);
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::forgotPassword(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    requireDevice(r);
    if (accountByEmail(email)) {
        Transaction tx(m_store);
        issueCode(email, kPurposeReset);
        tx.commit();
    }
    return okTrue();
}

HttpResponse BackendService::verifyResetCode(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    requireDevice(r);
    if (!accountByEmail(email))
        throw ApiError{400, kInvalidCode};
    checkCode(email, kPurposeReset, code); // the reset itself spends it
    return okTrue();
}

HttpResponse BackendService::resetPassword(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    const QString password = text(body, "new_password");
    requireDevice(r);
    checkNewPassword(password);
    const auto account = accountByEmail(email);
    if (!account)
        throw ApiError{400, kInvalidCode};
    const QString hash = hashPassword(password, m_options.passwordIterations);
    checkCode(email, kPurposeReset, code);
    Transaction tx(m_store);
    consumeCode(email, kPurposeReset);
    // The code proves the address; earlier sessions end with the old password.
    m_store.exec(QStringLiteral("UPDATE accounts SET password_hash = ?, verified = 1, "
                                "session_epoch = session_epoch + 1 WHERE id = ?"),
                 {hash, account->id});
    tx.commit();
    return okTrue();
}

// ---- two-factor ----

bool BackendService::checkTotp(const Account& account, const QString& secret, const QString& code)
{
    QByteArray key;
    if (!isSixDigits(code) || !base32Decode(secret, &key))
        return false;
    const qint64 step = now() / 30;
    const qint64 lastUsed = account.num("totp_last_step");
    for (qint64 s = step - 1; s <= step + 1; ++s) {
        // A code is good once: a step at or before the last accepted one is a replay.
        if (s <= lastUsed)
            continue;
        if (equalConstantTime(hotp(key, quint64(s), 6, Digest::Sha1).toLatin1(), code.toLatin1())) {
            m_store.exec(QStringLiteral("UPDATE accounts SET totp_last_step = ? WHERE id = ?"),
                         {s, account.id});
            return true;
        }
    }
    return false;
}

HttpResponse BackendService::twoFactorStatus(const HttpRequest& r)
{
    const Account account = requireUser(r);
    return ok({{QStringLiteral("enabled"), !account.str("totp_secret").isEmpty()}});
}

HttpResponse BackendService::twoFactorEnrollStart(const HttpRequest& r)
{
    const Account account = requireUser(r);
    if (!account.str("totp_secret").isEmpty())
        throw ApiError{409, QStringLiteral("already_enrolled")};
    const QString secret = base32Encode(randomBytes(20));
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("UPDATE accounts SET totp_pending_secret = ? WHERE id = ?"),
                 {secret, account.id});
    tx.commit();
    const QString label =
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Zembrio:") + account.str("email"), "@"));
    const QString uri =
        QStringLiteral("otpauth://totp/%1?secret=%2&issuer=Zembrio&algorithm=SHA1&digits=6&period=30")
            .arg(label, secret);
    return ok({{QStringLiteral("secret"), secret}, {QStringLiteral("otpauth_uri"), uri}});
}

HttpResponse BackendService::twoFactorEnrollVerify(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QString code = text(jsonBody(r), "code").trimmed();
    if (!account.str("totp_secret").isEmpty())
        throw ApiError{409, QStringLiteral("already_enrolled")};
    const QString pending = account.str("totp_pending_secret");
    if (pending.isEmpty())
        throw ApiError{400, QStringLiteral("no_pending_enrollment")};
    Transaction tx(m_store);
    if (!checkTotp(account, pending, code))
        throw ApiError{400, QStringLiteral("invalid_code")};
    m_store.exec(
        QStringLiteral("UPDATE accounts SET totp_secret = ?, totp_pending_secret = NULL WHERE id = ?"),
        {pending, account.id});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::twoFactorDisable(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QString code = text(jsonBody(r), "code").trimmed();
    const QString secret = account.str("totp_secret");
    if (secret.isEmpty())
        throw ApiError{400, QStringLiteral("not_enrolled")};
    Transaction tx(m_store);
    if (!checkTotp(account, secret, code))
        throw ApiError{400, QStringLiteral("invalid_code")};
    m_store.exec(
        QStringLiteral("UPDATE accounts SET totp_secret = NULL, totp_pending_secret = NULL WHERE id = ?"),
        {account.id});
    tx.commit();
    return okTrue();
}

// ---- account ----

HttpResponse BackendService::changePassword(const HttpRequest& r)
{
    const Account account = requireUser(r);
    requireDevice(r);
    const QJsonObject body = jsonBody(r);
    const QString oldPassword = text(body, "old_password");
    const QString newPassword = text(body, "new_password");
    if (oldPassword.size() > kMaxPasswordLength || !verifyPassword(oldPassword, account.str("password_hash")))
        throw ApiError{400, QStringLiteral("old password is incorrect")};
    checkNewPassword(newPassword);
    const QString hash = hashPassword(newPassword, m_options.passwordIterations);
    Transaction tx(m_store);
    // Every session ends with the old password, this one included (the client signs out).
    m_store.exec(QStringLiteral(
                     "UPDATE accounts SET password_hash = ?, session_epoch = session_epoch + 1 WHERE id = ?"),
                 {hash, account.id});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::deleteAccount(const HttpRequest& r)
{
    const Account account = requireUser(r);
    requireDevice(r);
    const QString password = text(jsonBody(r), "password");
    if (password.size() > kMaxPasswordLength || !verifyPassword(password, account.str("password_hash")))
        throw ApiError{400, QStringLiteral("invalid_password")};
    const QString email = account.str("email");
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ?"), {email});
    m_store.exec(QStringLiteral("DELETE FROM outbox WHERE email = ?"), {email});
    m_store.exec(QStringLiteral("DELETE FROM accounts WHERE id = ?"), {account.id}); // cascades to owned rows
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::me(const HttpRequest& r)
{
    const Account account = requireUser(r);
    return ok({{QStringLiteral("email"), account.str("email")},
               {QStringLiteral("uuid"), account.str("uuid")},
               {QStringLiteral("is_test_user"), account.num("is_test_user") != 0},
               {QStringLiteral("email_verified"), account.num("verified") != 0},
               {QStringLiteral("two_factor_enabled"), !account.str("totp_secret").isEmpty()},
               {QStringLiteral("created_at"), account.num("created_at")}});
}

// ---- devices ----

QString BackendService::currentMonth() const
{
    return QDateTime::fromSecsSinceEpoch(now(), Qt::UTC).toString(QStringLiteral("yyyy-MM"));
}

int BackendService::unlinksUsed(const Account& account) const
{
    return account.str("unlink_month") == currentMonth() ? int(account.num("unlinks_used")) : 0;
}

HttpResponse BackendService::devices(const HttpRequest& r)
{
    const Account account = requireUser(r);
    QJsonArray list;
    const auto rows =
        m_store.all(QStringLiteral("SELECT device_id, user_agent, linked_at FROM linked_devices "
                                   "WHERE account_id = ? ORDER BY linked_at, device_id"),
                    {account.id});
    for (const QVariantMap& row : rows)
        list.append(
            QJsonObject{{QStringLiteral("device_id"), row.value(QStringLiteral("device_id")).toString()},
                        {QStringLiteral("linked_at"), row.value(QStringLiteral("linked_at")).toLongLong()},
                        {QStringLiteral("user_agent"), row.value(QStringLiteral("user_agent")).toString()}});
    return ok({{QStringLiteral("devices"), list},
               {QStringLiteral("count"), list.size()},
               {QStringLiteral("max_devices"), account.num("max_devices")},
               {QStringLiteral("unlink_limit"), kUnlinkLimit},
               {QStringLiteral("unlinks_used_this_month"), unlinksUsed(account)}});
}

HttpResponse BackendService::unlinkDevice(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QString deviceId = requireDevice(r);
    const int used = unlinksUsed(account);
    if (used >= kUnlinkLimit)
        throw ApiError{429,
                       QStringLiteral("unlink_limit_reached"),
                       {{QStringLiteral("limit"), kUnlinkLimit}, {QStringLiteral("remaining"), 0}}};
    Transaction tx(m_store);
    const int removed =
        m_store.exec(QStringLiteral("DELETE FROM linked_devices WHERE account_id = ? AND device_id = ?"),
                     {account.id, deviceId});
    int nowUsed = used;
    if (removed > 0) {
        nowUsed = used + 1;
        m_store.exec(QStringLiteral("DELETE FROM vpn_credentials WHERE account_id = ? AND device_id = ?"),
                     {account.id, deviceId});
        m_store.exec(QStringLiteral("UPDATE accounts SET unlink_month = ?, unlinks_used = ? WHERE id = ?"),
                     {currentMonth(), nowUsed, account.id});
    }
    tx.commit();
    return ok({{QStringLiteral("unlinked"), removed > 0},
               {QStringLiteral("already_unlinked"), removed == 0},
               {QStringLiteral("limit"), kUnlinkLimit},
               {QStringLiteral("remaining"), kUnlinkLimit - nowUsed}});
}

HttpResponse BackendService::resetUnlinkCounter(const HttpRequest& r)
{
    const Account account = requireUser(r);
    requireDevice(r);
    if (!account.num("is_test_user"))
        throw ApiError{403, QStringLiteral("not_test_user")};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("UPDATE accounts SET unlinks_used = 0 WHERE id = ?"), {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::vpnCredential(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString token = optText(body, "auth_token");
    const QString secret = optText(body, "device_secret");
    const QString userAgent = optText(body, "user_agent").left(512);
    const Account account = userFromToken(token);
    const QString deviceId = deviceFromSecret(secret);
    Transaction tx(m_store);
    const bool linked =
        m_store
            .one(QStringLiteral("SELECT 1 FROM linked_devices WHERE account_id = ? AND device_id = ?"),
                 {account.id, deviceId})
            .has_value();
    if (linked) {
        m_store.exec(
            QStringLiteral("UPDATE linked_devices SET user_agent = ? WHERE account_id = ? AND device_id = ?"),
            {userAgent, account.id, deviceId});
    } else {
        const auto count = m_store.one(
            QStringLiteral("SELECT COUNT(*) AS n FROM linked_devices WHERE account_id = ?"), {account.id});
        if (count->value(QStringLiteral("n")).toLongLong() >= account.num("max_devices"))
            throw ApiError{403,
                           QStringLiteral("device_limit_exceeded"),
                           {{QStringLiteral("max_devices"), account.num("max_devices")}}};
        m_store.exec(
            QStringLiteral("INSERT INTO linked_devices (account_id, device_id, user_agent, linked_at) "
                           "VALUES (?, ?, ?, ?)"),
            {account.id, deviceId, userAgent, now()});
    }
    const QString uuidHex = randomHex(16);
    const qint64 expiresAt = now() + m_options.credentialSeconds;
    m_store.exec(QStringLiteral("DELETE FROM vpn_credentials WHERE account_id = ? AND expires_at <= ?"),
                 {account.id, now()});
    m_store.exec(QStringLiteral("INSERT INTO vpn_credentials (uuid_hex, account_id, device_id, expires_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {uuidHex, account.id, deviceId, expiresAt});
    tx.commit();
    return ok({{QStringLiteral("uuid_hex"), uuidHex},
               {QStringLiteral("expires_at"), expiresAt},
               {QStringLiteral("speed_limit_kbps"), account.num("speed_limit_kbps")}});
}

// ---- AI server ----

QJsonObject BackendService::aiStatusJson(const Account& account)
{
    const auto server =
        m_store.one(QStringLiteral("SELECT * FROM ai_servers WHERE account_id = ?"), {account.id});
    if (!server)
        return {{QStringLiteral("status"), QStringLiteral("missing")}};
    const qint64 createdAt = server->value(QStringLiteral("created_at")).toLongLong();
    if (now() < server->value(QStringLiteral("ready_at")).toLongLong())
        return {{QStringLiteral("status"), QStringLiteral("provisioning")},
                {QStringLiteral("created_at"), createdAt}};
    const QString ip = server->value(QStringLiteral("public_ipv4")).toString();
    return {{QStringLiteral("status"), QStringLiteral("ready")},
            {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("public_ipv4"), ip},
            {QStringLiteral("gateway_admin_token"),
             server->value(QStringLiteral("gateway_admin_token")).toString()},
            {QStringLiteral("irc"),
             QJsonObject{{QStringLiteral("host"), ip},
                         {QStringLiteral("port"), server->value(QStringLiteral("irc_port")).toInt()},
                         {QStringLiteral("channel"), server->value(QStringLiteral("irc_channel")).toString()},
                         {QStringLiteral("nickname"), nicknameFor(account.str("email"))}}}};
}

HttpResponse BackendService::aiStatus(const HttpRequest& r)
{
    return ok(aiStatusJson(requireUser(r)));
}

HttpResponse BackendService::aiCreate(const HttpRequest& r)
{
    const Account account = requireUser(r);
    Transaction tx(m_store);
    // Creating is idempotent: an existing server answers with its state.
    if (!m_store.one(QStringLiteral("SELECT 1 FROM ai_servers WHERE account_id = ?"), {account.id})) {
        const qint64 t = now();
        m_store.exec(
            QStringLiteral("INSERT INTO ai_servers (account_id, created_at, ready_at, public_ipv4, "
                           "gateway_admin_token, irc_port, irc_channel) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {account.id, t, t + m_options.provisioningSeconds, m_options.aiHost, randomHex(24),
             m_options.ircPort, QStringLiteral("#openclaw")});
    }
    tx.commit();
    return ok(aiStatusJson(account));
}

HttpResponse BackendService::aiDelete(const HttpRequest& r)
{
    const Account account = requireUser(r);
    Transaction tx(m_store);
    if (m_store.exec(QStringLiteral("DELETE FROM ai_servers WHERE account_id = ?"), {account.id}) == 0)
        throw ApiError{404, QStringLiteral("no_ai_server")};
    m_store.exec(QStringLiteral("DELETE FROM ai_skills WHERE account_id = ?"), {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::aiRestart(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const auto server =
        m_store.one(QStringLiteral("SELECT ready_at FROM ai_servers WHERE account_id = ?"), {account.id});
    if (!server)
        throw ApiError{404, QStringLiteral("no_ai_server")};
    if (now() < server->value(QStringLiteral("ready_at")).toLongLong())
        throw ApiError{409, QStringLiteral("not_ready")};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("UPDATE ai_servers SET restarts = restarts + 1 WHERE account_id = ?"),
                 {account.id});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::aiWeeklyUsage(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QDate start = QDate::fromString(r.query.queryItemValue(QStringLiteral("start")), Qt::ISODate);
    const QDate end = QDate::fromString(r.query.queryItemValue(QStringLiteral("end")), Qt::ISODate);
    if (!start.isValid() || !end.isValid() || end <= start || start.daysTo(end) > 31)
        throw ApiError{400, QStringLiteral("invalid_range")};
    const QString plan = account.str("user_plan");
    const QDate today = QDateTime::fromSecsSinceEpoch(now(), Qt::UTC).date();
    QJsonArray buckets;
    for (QDate day = start; day < end; day = day.addDays(1)) {
        const QString key = day.toString(Qt::ISODate);
        const auto row = m_store.one(
            QStringLiteral("SELECT cost, request_count FROM ai_usage WHERE account_id = ? AND day = ?"),
            {account.id, key});
        buckets.append(
            QJsonObject{{QStringLiteral("day"), key},
                        {QStringLiteral("cost"), row ? row->value(QStringLiteral("cost")).toDouble() : 0.0},
                        {QStringLiteral("request_count"),
                         row ? row->value(QStringLiteral("request_count")).toLongLong() : 0},
                        {QStringLiteral("user_plan"), plan}});
    }
    return ok({{QStringLiteral("start"), start.toString(Qt::ISODate)},
               {QStringLiteral("end"), end.toString(Qt::ISODate)},
               {QStringLiteral("user_plan"), plan},
               {QStringLiteral("partial"), today >= start && today < end},
               {QStringLiteral("buckets"), buckets}});
}

HttpResponse BackendService::skillsCatalog(const HttpRequest& r)
{
    requireUser(r);
    QJsonArray featured, all;
    for (const CatalogSkill& s : kCatalog) {
        if (s.featured)
            featured.append(skillJson(s));
        all.append(skillJson(s));
    }
    return ok({{QStringLiteral("featured"), featured}, {QStringLiteral("all"), all}});
}

HttpResponse BackendService::skillsInstalled(const HttpRequest& r)
{
    const Account account = requireUser(r);
    QJsonArray skills;
    const auto rows = m_store.all(
        QStringLiteral(
            "SELECT skill_id, status, last_error FROM ai_skills WHERE account_id = ? ORDER BY skill_id"),
        {account.id});
    for (const QVariantMap& row : rows) {
        QJsonObject entry{{QStringLiteral("skill_id"), row.value(QStringLiteral("skill_id")).toString()},
                          {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()}};
        if (!row.value(QStringLiteral("last_error")).isNull())
            entry.insert(QStringLiteral("last_error"), row.value(QStringLiteral("last_error")).toString());
        skills.append(entry);
    }
    return ok({{QStringLiteral("skills"), skills}});
}

HttpResponse BackendService::modelLevelGet(const HttpRequest& r)
{
    return ok({{QStringLiteral("level"), requireUser(r).str("model_level")}});
}

HttpResponse BackendService::modelLevelPut(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QString level = text(jsonBody(r), "level");
    if (!kModelLevels.contains(level))
        throw ApiError{400, QStringLiteral("invalid_level")};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("UPDATE accounts SET model_level = ? WHERE id = ?"), {level, account.id});
    tx.commit();
    return ok({{QStringLiteral("level"), level}});
}

// ---- push, support ----

HttpResponse BackendService::pushRegister(const HttpRequest& r)
{
    const QString deviceId = requireDevice(r);
    const QJsonObject body = jsonBody(r);
    const QString platform = text(body, "platform");
    const QString token = text(body, "token").trimmed();
    if (!kPushPlatforms.contains(platform))
        throw ApiError{400, QStringLiteral("invalid_platform")};
    if (token.isEmpty() || token.size() > 4096)
        throw ApiError{400, QStringLiteral("invalid_token")};
    Transaction tx(m_store);
    m_store.exec(
        QStringLiteral("INSERT OR REPLACE INTO push_registrations (device_id, platform, token, updated_at) "
                       "VALUES (?, ?, ?, ?)"),
        {deviceId, platform, token, now()});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::support(const HttpRequest& r)
{
    const Account account = requireUser(r);
    const QJsonObject body = jsonBody(r);
    const QString description = optText(body, "description").trimmed();
    const QString email = optText(body, "alternative_email").trimmed();
    if (description.isEmpty())
        throw ApiError{400, QStringLiteral("description_required")};
    if (description.size() > kSupportDescriptionMax)
        throw ApiError{400, QStringLiteral("description_too_long")};
    if (email.isEmpty())
        throw ApiError{400, QStringLiteral("alternative_email_required")};
    if (email.size() > kEmailMax)
        throw ApiError{400, QStringLiteral("alternative_email_too_long")};
    if (!isValidEmail(email))
        throw ApiError{400, QStringLiteral("invalid_alternative_email")};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral(
                     "INSERT INTO support_requests (account_id, description, alternative_email, created_at) "
                     "VALUES (?, ?, ?, ?)"),
                 {account.id, description, email, now()});
    const auto id = m_store.one(QStringLiteral("SELECT last_insert_rowid() AS id"));
    tx.commit();
    return ok(
        {{QStringLiteral("ok"), true}, {QStringLiteral("id"), id->value(QStringLiteral("id")).toLongLong()}});
}

// ---- mirrors ----

static QString mirrorPath(const QString& dataDir, int index)
{
    return QDir(dataDir).filePath(QStringLiteral("mirror%1/cfg.enc").arg(index));
}

HttpResponse BackendService::mirror(int index)
{
    QFile file(mirrorPath(m_options.dataDir, index));
    if (!file.open(QIODevice::ReadOnly))
        return HttpResponse::error(404, QStringLiteral("not_found"));
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = file.readAll();
    return response;
}

// ---- development endpoints ----

HttpResponse BackendService::devMirrorPut(int index, const HttpRequest& r)
{
    const QString path = mirrorPath(m_options.dataDir, index);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path); // replaced whole or not at all
    if (!file.open(QIODevice::WriteOnly) || file.write(r.body) != r.body.size() || !file.commit())
        throw ApiError{500, QStringLiteral("write_failed")};
    return ok({{QStringLiteral("ok"), true}, {QStringLiteral("bytes"), r.body.size()}});
}

HttpResponse BackendService::devMirrorDelete(int index)
{
    QFile::remove(mirrorPath(m_options.dataDir, index));
    return okTrue();
}

HttpResponse BackendService::devMail(const HttpRequest& r)
{
    const QString email =
        normalizedEmail(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    const auto row = m_store.one(
        QStringLiteral("SELECT code, purpose, sent_at FROM outbox WHERE email = ? ORDER BY id DESC LIMIT 1"),
        {email});
    if (!row)
        return HttpResponse::error(404, QStringLiteral("no_mail"));
    return ok({{QStringLiteral("code"), row->value(QStringLiteral("code")).toString()},
               {QStringLiteral("purpose"), row->value(QStringLiteral("purpose")).toString()},
               {QStringLiteral("sent_at"), row->value(QStringLiteral("sent_at")).toLongLong()}});
}

HttpResponse BackendService::devAccount(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const auto account = accountByEmail(normalizedEmail(text(body, "email")));
    if (!account)
        throw ApiError{404, QStringLiteral("no_account")};
    Transaction tx(m_store);
    const auto setInt = [&](const char* key, const char* column) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (v.isUndefined())
            return;
        if (!v.isBool() && !v.isDouble())
            throw ApiError{
                400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QString::fromLatin1(key)}}};
        const qint64 value = v.isBool() ? (v.toBool() ? 1 : 0) : qint64(v.toDouble());
        m_store.exec(
            QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(column)),
            {value, account->id});
    };
    const auto setText = [&](const char* key, const QStringList& allowed) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (v.isUndefined())
            return;
        if (!v.isString() || !allowed.contains(v.toString()))
            throw ApiError{
                400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QString::fromLatin1(key)}}};
        m_store.exec(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(key)),
                     {v.toString(), account->id});
    };
    // Column names come from these fixed literals only; every value is bound.
    setInt("is_test_user", "is_test_user");
    setInt("verified", "verified");
    setInt("speed_limit_kbps", "speed_limit_kbps");
    setInt("max_devices", "max_devices");
    setInt("unlinks_used", "unlinks_used");
    setText("user_plan", {QStringLiteral("pro"), QStringLiteral("max")});
    setText("vless_carrier", {QStringLiteral("http2"), QStringLiteral("quic")});
    if (body.contains(QStringLiteral("unlinks_used")))
        m_store.exec(QStringLiteral("UPDATE accounts SET unlink_month = ? WHERE id = ?"),
                     {currentMonth(), account->id});
    tx.commit();
    const auto updated = accountById(account->id);
    QJsonObject out = QJsonObject::fromVariantMap(updated->row);
    out.remove(QStringLiteral("password_hash"));
    out.remove(QStringLiteral("totp_secret"));
    out.remove(QStringLiteral("totp_pending_secret"));
    return ok(out);
}

HttpResponse BackendService::devFault(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString path = text(body, "path");
    Fault fault;
    fault.method = optText(body, "method").toUpper().toLatin1();
    fault.status = body.value(QStringLiteral("status")).toInt(0);
    fault.delayMs = body.value(QStringLiteral("delay_ms")).toInt(0);
    fault.drop = body.value(QStringLiteral("drop")).toBool(false);
    fault.remaining = body.value(QStringLiteral("times")).toInt(-1);
    if (fault.status < 0 || fault.status > 599 || fault.delayMs < 0 || fault.delayMs > 600000 ||
        fault.remaining == 0)
        throw ApiError{400, QStringLiteral("invalid_fault")};
    if (body.value(QStringLiteral("html")).toBool(false)) {
        fault.contentType = "text/html; charset=utf-8";
        fault.body = body.contains(QStringLiteral("body")) ? optText(body, "body").toUtf8()
                                                           : BackendPages::errorPage(fault.status);
    } else {
        fault.contentType = optText(body, "content_type").toLatin1();
        if (fault.contentType.isEmpty())
            fault.contentType = "application/json";
        const QJsonValue b = body.value(QStringLiteral("body"));
        fault.body = b.isString()   ? b.toString().toUtf8()
                     : b.isObject() ? compact(b.toObject())
                                    : QByteArray();
    }
    m_faults.insert(path, fault);
    return okTrue();
}

HttpResponse BackendService::devFaultsClear(const HttpRequest& r)
{
    const QString path = r.body.isEmpty() ? QString() : optText(jsonBody(r), "path");
    if (path.isEmpty())
        m_faults.clear();
    else
        m_faults.remove(path);
    return okTrue();
}

HttpResponse BackendService::devLifetimes(const HttpRequest& r)
{
    if (r.method == "POST") {
        const QJsonObject body = jsonBody(r);
        const std::pair<const char*, qint64*> fields[] = {
            {"credential_seconds", &m_options.credentialSeconds},
            {"provisioning_seconds", &m_options.provisioningSeconds},
            {"token_seconds", &m_options.tokenSeconds},
            {"code_seconds", &m_options.codeSeconds},
            {"device_secret_seconds", &m_options.deviceSecretSeconds},
            {"dynamic_config_seconds", &m_options.dynamicConfigSeconds}};
        for (const auto& [key, target] : fields) {
            const QJsonValue v = body.value(QString::fromLatin1(key));
            if (v.isUndefined())
                continue;
            if (!v.isDouble() || v.toDouble() < 0)
                throw ApiError{400,
                               QStringLiteral("invalid_field"),
                               {{QStringLiteral("field"), QString::fromLatin1(key)}}};
            *target = qint64(v.toDouble());
        }
    }
    return ok({{QStringLiteral("credential_seconds"), m_options.credentialSeconds},
               {QStringLiteral("provisioning_seconds"), m_options.provisioningSeconds},
               {QStringLiteral("token_seconds"), m_options.tokenSeconds},
               {QStringLiteral("code_seconds"), m_options.codeSeconds},
               {QStringLiteral("device_secret_seconds"), m_options.deviceSecretSeconds},
               {QStringLiteral("dynamic_config_seconds"), m_options.dynamicConfigSeconds}});
}

HttpResponse BackendService::devClock(const HttpRequest& r)
{
    if (r.method == "POST") {
        const QJsonObject body = jsonBody(r);
        const QJsonValue advance = body.value(QStringLiteral("advance_seconds"));
        const QJsonValue offset = body.value(QStringLiteral("offset_seconds"));
        if (advance.isDouble())
            m_clockOffset += qint64(advance.toDouble());
        else if (offset.isDouble())
            m_clockOffset = qint64(offset.toDouble());
        else
            throw ApiError{400,
                           QStringLiteral("missing_field"),
                           {{QStringLiteral("field"), QStringLiteral("advance_seconds")}}};
    }
    return ok({{QStringLiteral("now"), now()}, {QStringLiteral("offset_seconds"), m_clockOffset}});
}

HttpResponse BackendService::devDeviceSecret(const HttpRequest& r)
{
    const QJsonObject body = r.body.isEmpty() ? QJsonObject() : jsonBody(r);
    const QJsonValue exp = body.value(QStringLiteral("exp"));
    const qint64 expiresAt = exp.isDouble() ? qint64(exp.toDouble()) : now() + m_options.deviceSecretSeconds;
    return ok({{QStringLiteral("token"), mintDeviceSecret(expiresAt, randomHex(16))}});
}

HttpResponse BackendService::devAiServer(const HttpRequest& r)
{
    const auto account =
        accountByEmail(normalizedEmail(r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded)));
    if (!account)
        throw ApiError{404, QStringLiteral("no_account")};
    QJsonObject out = aiStatusJson(*account);
    if (const auto server =
            m_store.one(QStringLiteral("SELECT * FROM ai_servers WHERE account_id = ?"), {account->id})) {
        out.insert(QStringLiteral("gateway_admin_token"),
                   server->value(QStringLiteral("gateway_admin_token")).toString());
        out.insert(QStringLiteral("restarts"), server->value(QStringLiteral("restarts")).toLongLong());
        out.insert(QStringLiteral("ready_at"), server->value(QStringLiteral("ready_at")).toLongLong());
    }
    out.insert(QStringLiteral("model_level"), account->str("model_level"));
    return ok(out);
}

HttpResponse BackendService::devAiUsage(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const auto account = accountByEmail(normalizedEmail(text(body, "email")));
    if (!account)
        throw ApiError{404, QStringLiteral("no_account")};
    const QString day = text(body, "day");
    if (!QDate::fromString(day, Qt::ISODate).isValid())
        throw ApiError{
            400, QStringLiteral("invalid_field"), {{QStringLiteral("field"), QStringLiteral("day")}}};
    Transaction tx(m_store);
    m_store.exec(QStringLiteral("INSERT OR REPLACE INTO ai_usage (account_id, day, cost, request_count) "
                                "VALUES (?, ?, ?, ?)"),
                 {account->id, day, body.value(QStringLiteral("cost")).toDouble(0),
                  qint64(body.value(QStringLiteral("request_count")).toDouble(0))});
    tx.commit();
    return okTrue();
}

HttpResponse BackendService::devAiSkill(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const auto account = accountByEmail(normalizedEmail(text(body, "email")));
    if (!account)
        throw ApiError{404, QStringLiteral("no_account")};
    const QString skillId = text(body, "skill_id");
    const QString status = optText(body, "status");
    const QString lastError = optText(body, "last_error");
    Transaction tx(m_store);
    if (status.isEmpty() || status == QLatin1String("removed")) {
        m_store.exec(QStringLiteral("DELETE FROM ai_skills WHERE account_id = ? AND skill_id = ?"),
                     {account->id, skillId});
    } else {
        m_store.exec(
            QStringLiteral("INSERT OR REPLACE INTO ai_skills (account_id, skill_id, status, last_error, "
                           "updated_at) VALUES (?, ?, ?, ?, ?)"),
            {account->id, skillId, status, lastError.isEmpty() ? QVariant() : QVariant(lastError), now()});
    }
    tx.commit();
    return okTrue();
}
