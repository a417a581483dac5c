#pragma once

#include "backend_context.h"

class BackendRouter;

// Accounts and e-mail codes: registration, verification, sign-in (with two-factor), password reset and
// change, two-factor enrolment, the account record and its deletion.
class AccountEndpoints {
public:
    static constexpr int kMaxCodeAttempts = 5;
    static constexpr int kMaxPasswordLength = 1024;

    explicit AccountEndpoints(BackendContext& context);
    void registerRoutes(BackendRouter& router);

private:
    static void checkNewPassword(const QString& password);
    void issueCode(const QString& email, const QString& purpose);
    // Throws "invalid or expired code" (counting the miss); a match leaves the code in place.
    void checkCode(const QString& email, const QString& purpose, const QString& code);
    void consumeCode(const QString& email, const QString& purpose);
    bool checkTotp(const Account& account, const QString& secret, const QString& code);

    HttpResponse login(const HttpRequest& r);
    HttpResponse registerAccount(const HttpRequest& r);
    HttpResponse verifyEmail(const HttpRequest& r);
    HttpResponse resendCode(const HttpRequest& r);
    HttpResponse forgotPassword(const HttpRequest& r);
    HttpResponse verifyResetCode(const HttpRequest& r);
    HttpResponse resetPassword(const HttpRequest& r);
    HttpResponse twoFactorStatus(const HttpRequest& r);
    HttpResponse twoFactorEnrollStart(const HttpRequest& r);
    HttpResponse twoFactorEnrollVerify(const HttpRequest& r);
    HttpResponse twoFactorDisable(const HttpRequest& r);
    HttpResponse changePassword(const HttpRequest& r);
    HttpResponse deleteAccount(const HttpRequest& r);
    HttpResponse me(const HttpRequest& r);

    BackendContext& m_ctx;
    BackendStore& m_store;
    QByteArray m_dummyPasswordHash; // checked against when no account matches, so both take as long
};
