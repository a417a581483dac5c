/*
 * Names each view the root stack can show as a string constant, grouped as full-window pages,
 * sheets and dialogs. Each value is spelled exactly like its constant, and that spelling is what
 * PageStack.qml looks the view up by, so renaming a view means changing both. The constants are
 * inline variables, so every translation unit shares one object for each.
 */
#pragma once

#include <QString>

// The pages, sheets and dialogs the stack shows, by the name of their view (PageStack.qml finds the
// view by it). Code that opens one names it through here.
namespace Route {
// Full-window pages.
inline const QString StartupGate = QStringLiteral("StartupGate");
inline const QString IntroPage = QStringLiteral("IntroPage");
inline const QString LockScreen = QStringLiteral("LockScreen");
inline const QString AuthPage = QStringLiteral("AuthPage");
// The auth page opens this with "email", "purpose" ("register" or "reset") and "sendCodeOnOpen"
// properties.
inline const QString EmailVerifyPage = QStringLiteral("EmailVerifyPage");
inline const QString TwoFactorLoginPage = QStringLiteral("TwoFactorLoginPage");
inline const QString ResetPasswordPage = QStringLiteral("ResetPasswordPage");
inline const QString VpnHomePage = QStringLiteral("VpnHomePage");
inline const QString VpnSessionRenewPage = QStringLiteral("VpnSessionRenewPage");
inline const QString BrowserPage = QStringLiteral("BrowserPage");
inline const QString ChatPage = QStringLiteral("ChatPage");
inline const QString SmartTipsPage = QStringLiteral("SmartTipsPage");
inline const QString HelpSupportPage = QStringLiteral("HelpSupportPage");

// Sheets. The name does not set the kind: the caller still passes Navigator::Kind::Sheet, as the
// browser page does for BrowserTabSheet.
inline const QString ProfileSheet = QStringLiteral("ProfileSheet");
inline const QString SecuritySheet = QStringLiteral("SecuritySheet");
inline const QString TwoFactorSheet = QStringLiteral("TwoFactorSheet");
inline const QString ChangePasswordSheet = QStringLiteral("ChangePasswordSheet");
inline const QString DevicesSheet = QStringLiteral("DevicesSheet");
inline const QString DeleteAccountSheet = QStringLiteral("DeleteAccountSheet");
inline const QString LanguageSheet = QStringLiteral("LanguageSheet");
inline const QString NotificationSettingsSheet = QStringLiteral("NotificationSettingsSheet");
inline const QString AboutSheet = QStringLiteral("AboutSheet");
inline const QString AiModelSheet = QStringLiteral("AiModelSheet");
inline const QString TweaksSheet = QStringLiteral("TweaksSheet");
inline const QString BrowserTabSheet = QStringLiteral("BrowserTabSheet");
inline const QString TweaksLanguageSheet = QStringLiteral("TweaksLanguageSheet");

// Dialogs, shown above the page that opened them.
inline const QString ConfirmDialog = QStringLiteral("ConfirmDialog");
inline const QString DeviceLimitDialog = QStringLiteral("DeviceLimitDialog");
inline const QString AiDeleteDialog = QStringLiteral("AiDeleteDialog");
} // namespace Route
