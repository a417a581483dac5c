/*
 * Serves the account endpoints under /api/v1/auth: registration, e-mail verification, password
 * reset and change, login, TOTP two-factor and account deletion. Each handler reads its JSON body,
 * checks the device or signed-in user through the shared BackendContext, works on the store with
 * SQL, and reports refusals by throwing ApiError. E-mail codes follow one path: issueCode stores a
 * hash in email_codes and the plain code in the outbox, checkCode verifies it and counts misses,
 * and consumeCode deletes it once its action has succeeded. Two-factor enrolment needs
 * enroll-start before enroll-verify, which turns the pending secret into the live one.
 */
#include "account_endpoints.h"

#include "backend_request.h"
#include "backend_router.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

using namespace BackendCrypto;
using namespace Api;

namespace {

// The purpose is part of the email_codes key and of the code hash, so a registration code and a
// reset code for the same address are separate and cannot stand in for each other.
const QString kPurposeRegister = QStringLiteral("register");
const QString kPurposeReset = QStringLiteral("reset");
// Shared by unknown addresses, missing or expired codes and wrong codes, so the answer does not
// tell these cases apart.
const QString kInvalidCode = QStringLiteral("invalid or expired code");
const QString kPasswordTooShort = QStringLiteral("password must be at least 8 characters");

// Six decimal digits, uniformly drawn.
QString randomCode()
{
    // Draws until the value falls below the cutoff, so each of the 10^6 remainders is equally
    // likely. For example, 1234567 gives "234567", 42 gives "000042", and 4294000000 is drawn
    // again.
    for (;;) {
        const QByteArray bytes = randomBytes(4);
        const quint32 value = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                              (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
        if (value < 4294000000u) // largest multiple of 10^6 below 2^32
            return QStringLiteral("%1").arg(value % 1000000u, 6, 10, QLatin1Char('0'));
    }
}

// Only this hash of "purpose:email:code" is stored; the plain code lives only in the outbox, so a
// code counts only for the address and purpose it was issued for.
QString codeHash(const QString& email, const QString& purpose, const QString& code)
{
    return sha256Hex((purpose + QLatin1Char(':') + email + QLatin1Char(':') + code).toUtf8());
}

// Only exactly six ASCII digits pass: "12345", "1234567" and "12a456" fail. E-mail codes and TOTP
// codes are checked with it before any hashing or comparing.
bool isSixDigits(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{6}$"));
    return re.match(code).hasMatch();
}

} // namespace

// The dummy hash comes from a random password with the same iteration count, so login can spend a
// real hash check on an unknown address.
AccountEndpoints::AccountEndpoints(BackendContext& context)
    : m_ctx(context)
    , m_store(context.store())
    , m_dummyPasswordHash(hashPassword(randomHex(8), context.options().passwordIterations).toUtf8())
{}

// Each path is bound to a member handler; only 2fa/status and me are GET.
void AccountEndpoints::registerRoutes(BackendRouter& router)
{
    using A = AccountEndpoints;
    const QString api = QStringLiteral("/api/v1");
    router.add("POST", api + "/auth/login", this, &A::login);
    router.add("POST", api + "/auth/register", this, &A::registerAccount);
    router.add("POST", api + "/auth/verify-email", this, &A::verifyEmail);
    router.add("POST", api + "/auth/resend-code", this, &A::resendCode);
    router.add("POST", api + "/auth/forgot-password", this, &A::forgotPassword);
    router.add("POST", api + "/auth/verify-reset-code", this, &A::verifyResetCode);
    router.add("POST", api + "/auth/reset-password", this, &A::resetPassword);
    router.add("GET", api + "/auth/2fa/status", this, &A::twoFactorStatus);
    router.add("POST", api + "/auth/2fa/enroll-start", this, &A::twoFactorEnrollStart);
    router.add("POST", api + "/auth/2fa/enroll-verify", this, &A::twoFactorEnrollVerify);
    router.add("POST", api + "/auth/2fa/disable", this, &A::twoFactorDisable);
    router.add("POST", api + "/auth/change-password", this, &A::changePassword);
    router.add("POST", api + "/auth/delete-account", this, &A::deleteAccount);
    router.add("GET", api + "/auth/me", this, &A::me);
}

void AccountEndpoints::checkNewPassword(const QString& password)
{
    // The length is counted in QString UTF-16 units: seven characters are refused and eight pass.
    if (password.size() < 8)
        throw ApiError{400, kPasswordTooShort};
    if (password.size() > kMaxPasswordLength)
        throw ApiError{400, QStringLiteral("password_too_long")};
}

// ---- e-mail codes ----

void AccountEndpoints::issueCode(const QString& email, const QString& purpose)
{
    // Every caller shown wraps this in a Transaction, so the code row and its outbox row are
    // committed together or not at all. The replacing row also resets failed_attempts to 0 and
    // sets expiry to now plus codeSeconds.
    const QString code = randomCode();
    // One live code per address and purpose: a new one replaces the old.
    m_store.exec(QStringLiteral("INSERT OR REPLACE INTO email_codes (email, purpose, code_hash, expires_at, "
                                "failed_attempts) VALUES (?, ?, ?, ?, 0)"),
                 {email, purpose, codeHash(email, purpose, code), m_ctx.now() + m_ctx.options().codeSeconds});
    // The outbox is this stand-in's mail delivery; /dev/mail reads it.
    m_store.exec(QStringLiteral("INSERT INTO outbox (email, purpose, code, sent_at) VALUES (?, ?, ?, ?)"),
                 {email, purpose, code, m_ctx.now()});
}

void AccountEndpoints::checkCode(const QString& email, const QString& purpose, const QString& code)
{
    const auto row = m_store.one(
        QStringLiteral(
            "SELECT code_hash, expires_at, failed_attempts FROM email_codes WHERE email = ? AND purpose = ?"),
        {email, purpose});
    // A code whose expires_at equals now already counts as expired, and the caller gets the same
    // error as for a missing row.
    if (!row || row->value(QStringLiteral("expires_at")).toLongLong() <= m_ctx.now())
        throw ApiError{400, kInvalidCode};
    // A malformed code is refused before any hashing; a well-formed one is compared with the
    // stored hash in constant time.
    const bool match =
        isSixDigits(code) && equalConstantTime(codeHash(email, purpose, code).toLatin1(),
                                               row->value(QStringLiteral("code_hash")).toByteArray());
    if (!match) {
        // Count the miss in its own transaction (the caller's is rolled back by the error); a code that was
        // guessed at too often is void, so six digits cannot be searched through.
        Transaction tx(m_store);
        // The limit counts misses in a row since the code was issued. The miss that reaches
        // kMaxCodeAttempts deletes the row, so even the right code then fails until a new one is
        // issued.
        if (row->value(QStringLiteral("failed_attempts")).toInt() + 1 >= kMaxCodeAttempts)
            m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ? AND purpose = ?"),
                         {email, purpose});
        else
            m_store.exec(QStringLiteral("UPDATE email_codes SET failed_attempts = failed_attempts + 1 "
                                        "WHERE email = ? AND purpose = ?"),
                         {email, purpose});
        tx.commit();
        // The throw comes after the commit, so the recorded miss survives even though the request
        // fails.
        throw ApiError{400, kInvalidCode};
    }
}

void AccountEndpoints::consumeCode(const QString& email, const QString& purpose)
{
    // Run only after checkCode has passed, inside the caller's transaction together with the
    // change the code allows.
    m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ? AND purpose = ?"), {email, purpose});
}

// ---- authentication ----

HttpResponse AccountEndpoints::login(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString password = text(body, "password");
    const QString totpCode = optText(body, "totp_code").trimmed();
    m_ctx.requireDevice(r);
    // Oversized passwords get the same 401 as a wrong password, before any hashing is done.
    if (password.size() > kMaxPasswordLength)
        throw ApiError{401, QStringLiteral("invalid email or password")};
    const auto account = m_ctx.accountByEmail(email);
    if (!account) {
        verifyPassword(password, QString::fromUtf8(m_dummyPasswordHash)); // same work as a real check
        throw ApiError{401, QStringLiteral("invalid email or password")};
    }
    if (!verifyPassword(password, account->str("password_hash")))
        throw ApiError{401, QStringLiteral("invalid email or password")};
    // Checked after the password, so only someone who knows the password learns that the address
    // is unverified.
    if (!account->num("verified"))
        throw ApiError{403, QStringLiteral("email_not_verified")};
    const QString totpSecret = account->str("totp_secret");
    if (!totpSecret.isEmpty()) {
        if (totpCode.isEmpty())
            throw ApiError{401, QStringLiteral("totp_required")};
        // checkTotp writes totp_last_step, so the write needs a transaction; when the code is
        // refused, the throw leaves it uncommitted.
        Transaction tx(m_store);
        if (!checkTotp(*account, totpSecret, totpCode))
            throw ApiError{401, QStringLiteral("totp_invalid")};
        tx.commit();
    }
    return ok({{QStringLiteral("token"), m_ctx.issueToken(*account)}});
}

HttpResponse AccountEndpoints::registerAccount(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString password = text(body, "password");
    m_ctx.requireDevice(r);
    if (!isValidEmail(email))
        throw ApiError{400, QStringLiteral("invalid_email")};
    checkNewPassword(password);
    // A cheap duplicate check before the slow hash; the check inside the transaction below repeats
    // it.
    if (m_ctx.accountByEmail(email))
        throw ApiError{409, QStringLiteral("email_already_registered")};
    const QString hash = hashPassword(password, m_ctx.options().passwordIterations);
    // The hash took a while; the address may have been taken meanwhile, and the UNIQUE column decides.
    Transaction tx(m_store);
    if (m_ctx.accountByEmail(email))
        throw ApiError{409, QStringLiteral("email_already_registered")};
    m_store.exec(
        QStringLiteral("INSERT INTO accounts (uuid, email, password_hash, created_at) VALUES (?, ?, ?, ?)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces), email, hash, m_ctx.now()});
    // Issued in the same transaction as the account insert, so an account is never committed
    // without its registration code.
    issueCode(email, kPurposeRegister);
    tx.commit();
    return okTrue();
}

HttpResponse AccountEndpoints::verifyEmail(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    m_ctx.requireDevice(r);
    const auto account = m_ctx.accountByEmail(email);
    // An unknown address gets the invalid-code answer, so this endpoint does not reveal which
    // addresses are registered.
    if (!account)
        throw ApiError{400, kInvalidCode};
    if (account->num("verified"))
        throw ApiError{409, QStringLiteral("already_verified")};
    // Run outside the transaction below, so a miss is counted in checkCode's own transaction and
    // not undone.
    checkCode(email, kPurposeRegister, code);
    Transaction tx(m_store);
    consumeCode(email, kPurposeRegister);
    m_store.exec(QStringLiteral("UPDATE accounts SET verified = 1 WHERE id = ?"), {account->id});
    tx.commit();
    // Verifying returns a token, so the client is signed in without a separate login.
    return ok({{QStringLiteral("token"), m_ctx.issueToken(*account)}});
}

HttpResponse AccountEndpoints::resendCode(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString purpose = text(body, "purpose");
    // The purpose is validated before the device check, so a bad purpose is refused whatever the
    // device.
    if (purpose != kPurposeRegister && purpose != kPurposeReset)
        throw ApiError{400, QStringLiteral("invalid_purpose")};
    m_ctx.requireDevice(r);
    const auto account = m_ctx.accountByEmail(email);
    if (!account)
        return okTrue(); // says nothing about which addresses have accounts
    // A reset code may be resent for any account, but a registration code only while the address
    // is still unverified.
    if (purpose == kPurposeRegister && account->num("verified"))
        throw ApiError{409, QStringLiteral("already_verified")};
    Transaction tx(m_store);
    issueCode(email, purpose);
    tx.commit();
    return okTrue();
}

HttpResponse AccountEndpoints::forgotPassword(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    m_ctx.requireDevice(r);
    // Every caller gets the same answer whether or not an account exists; a code is only issued
    // when one does.
    if (m_ctx.accountByEmail(email)) {
        Transaction tx(m_store);
        issueCode(email, kPurposeReset);
        tx.commit();
    }
    return okTrue();
}

HttpResponse AccountEndpoints::verifyResetCode(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    m_ctx.requireDevice(r);
    if (!m_ctx.accountByEmail(email))
        throw ApiError{400, kInvalidCode};
    // A miss here still counts toward the attempt limit, because checkCode commits it on its own.
    checkCode(email, kPurposeReset, code); // the reset itself spends it
    return okTrue();
}

HttpResponse AccountEndpoints::resetPassword(const HttpRequest& r)
{
    const QJsonObject body = jsonBody(r);
    const QString email = normalizedEmail(text(body, "email"));
    const QString code = text(body, "code").trimmed();
    const QString password = text(body, "new_password");
    m_ctx.requireDevice(r);
    checkNewPassword(password);
    const auto account = m_ctx.accountByEmail(email);
    if (!account)
        throw ApiError{400, kInvalidCode};
    // The new password is hashed before the code is checked, so a request with a correct code does
    // not hold the code row during the slow hash.
    const QString hash = hashPassword(password, m_ctx.options().passwordIterations);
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

bool AccountEndpoints::checkTotp(const Account& account, const QString& secret, const QString& code)
{
    QByteArray key;
    // A malformed code or a secret that does not decode as base32 is refused before any HOTP is
    // computed.
    if (!isSixDigits(code) || !base32Decode(secret, &key))
        return false;
    // Thirty-second steps with one step of tolerance each way: at now = 1000, step is 33 and steps
    // 32 to 34 are tried. If totp_last_step is 33, only 34 can still match.
    const qint64 step = m_ctx.now() / 30;
    const qint64 lastUsed = account.num("totp_last_step");
    for (qint64 s = step - 1; s <= step + 1; ++s) {
        // A code is good once: a step at or before the last accepted one is a replay.
        if (s <= lastUsed)
            continue;
        if (equalConstantTime(hotp(key, quint64(s), 6, Digest::Sha1).toLatin1(), code.toLatin1())) {
            // Records the matched step so that the same code cannot be used again; it only lasts
            // if the caller commits its transaction.
            m_store.exec(QStringLiteral("UPDATE accounts SET totp_last_step = ? WHERE id = ?"),
                         {s, account.id});
            return true;
        }
    }
    return false;
}

HttpResponse AccountEndpoints::twoFactorStatus(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    return ok({{QStringLiteral("enabled"), !account.str("totp_secret").isEmpty()}});
}

HttpResponse AccountEndpoints::twoFactorEnrollStart(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    if (!account.str("totp_secret").isEmpty())
        throw ApiError{409, QStringLiteral("already_enrolled")};
    // Twenty random bytes make a 32-character base32 secret (160 bits at 5 bits per character). A
    // repeated enroll-start replaces any pending secret and restarts its expiry.
    const QString secret = base32Encode(randomBytes(20));
    Transaction tx(m_store);
    // An enrolment that is never confirmed lapses as a mailed code does.
    m_store.exec(QStringLiteral("UPDATE accounts SET totp_pending_secret = ?, totp_pending_expires_at = ? WHERE id = ?"),
                 {secret, m_ctx.now() + m_ctx.options().codeSeconds, account.id});
    tx.commit();
    // The issuer and address are percent-encoded for the otpauth label, with '@' left as it is.
    const QString label =
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Zembrio:") + account.str("email"), "@"));
    const QString uri =
        QStringLiteral("otpauth://totp/%1?secret=%2&issuer=Zembrio&algorithm=SHA1&digits=6&period=30")
            .arg(label, secret);
    return ok({{QStringLiteral("secret"), secret}, {QStringLiteral("otpauth_uri"), uri}});
}

HttpResponse AccountEndpoints::twoFactorEnrollVerify(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    const QString code = text(jsonBody(r), "code").trimmed();
    if (!account.str("totp_secret").isEmpty())
        throw ApiError{409, QStringLiteral("already_enrolled")};
    const QString pending = account.str("totp_pending_secret");
    if (pending.isEmpty() || account.num("totp_pending_expires_at") <= m_ctx.now())
        throw ApiError{400, QStringLiteral("no_pending_enrollment")};
    Transaction tx(m_store);
    // The code is checked against the pending secret, and its step is stored in totp_last_step, so
    // it cannot be replayed against the new live secret.
    if (!checkTotp(account, pending, code))
        throw ApiError{400, QStringLiteral("invalid_code")};
    m_store.exec(
        QStringLiteral("UPDATE accounts SET totp_secret = ?, totp_pending_secret = NULL WHERE id = ?"),
        {pending, account.id});
    tx.commit();
    return okTrue();
}

HttpResponse AccountEndpoints::twoFactorDisable(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    const QString code = text(jsonBody(r), "code").trimmed();
    const QString secret = account.str("totp_secret");
    if (secret.isEmpty())
        throw ApiError{400, QStringLiteral("not_enrolled")};
    Transaction tx(m_store);
    // Turning two-factor off needs a current code from the live secret, not only a session.
    if (!checkTotp(account, secret, code))
        throw ApiError{400, QStringLiteral("invalid_code")};
    m_store.exec(
        QStringLiteral("UPDATE accounts SET totp_secret = NULL, totp_pending_secret = NULL WHERE id = ?"),
        {account.id});
    tx.commit();
    return okTrue();
}

// ---- account ----

HttpResponse AccountEndpoints::changePassword(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    m_ctx.requireDevice(r);
    const QJsonObject body = jsonBody(r);
    const QString oldPassword = text(body, "old_password");
    const QString newPassword = text(body, "new_password");
    // The length check runs first, so an oversized old password is refused without hashing and
    // gets the same message as a wrong one.
    if (oldPassword.size() > kMaxPasswordLength || !verifyPassword(oldPassword, account.str("password_hash")))
        throw ApiError{400, QStringLiteral("old password is incorrect")};
    checkNewPassword(newPassword);
    const QString hash = hashPassword(newPassword, m_ctx.options().passwordIterations);
    Transaction tx(m_store);
    // Every session ends with the old password, this one included (the client signs out).
    m_store.exec(QStringLiteral(
                     "UPDATE accounts SET password_hash = ?, session_epoch = session_epoch + 1 WHERE id = ?"),
                 {hash, account.id});
    tx.commit();
    return okTrue();
}

HttpResponse AccountEndpoints::deleteAccount(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    m_ctx.requireDevice(r);
    const QString password = text(jsonBody(r), "password");
    if (password.size() > kMaxPasswordLength || !verifyPassword(password, account.str("password_hash")))
        throw ApiError{400, QStringLiteral("invalid_password")};
    const QString email = account.str("email");
    Transaction tx(m_store);
    // Codes and outbox rows are keyed by e-mail address rather than account id, so they are
    // deleted here by address.
    m_store.exec(QStringLiteral("DELETE FROM email_codes WHERE email = ?"), {email});
    m_store.exec(QStringLiteral("DELETE FROM outbox WHERE email = ?"), {email});
    m_store.exec(QStringLiteral("DELETE FROM accounts WHERE id = ?"), {account.id}); // cascades to owned rows
    tx.commit();
    return okTrue();
}

HttpResponse AccountEndpoints::me(const HttpRequest& r)
{
    const Account account = m_ctx.requireUser(r);
    // The numeric flags are turned into JSON booleans; two_factor_enabled depends only on a live
    // secret, not on a pending one.
    return ok({{QStringLiteral("email"), account.str("email")},
               {QStringLiteral("uuid"), account.str("uuid")},
               {QStringLiteral("is_test_user"), account.num("is_test_user") != 0},
               {QStringLiteral("email_verified"), account.num("verified") != 0},
               {QStringLiteral("two_factor_enabled"), !account.str("totp_secret").isEmpty()},
               {QStringLiteral("created_at"), account.num("created_at")}});
}
