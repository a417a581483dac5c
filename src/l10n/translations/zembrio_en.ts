<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Zembrio</name>
    <message id="a11yCloseSheet">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="a11yDismissNotice">
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="a11yHidePassword">
        <source>Hide password</source>
        <translation>Hide password</translation>
    </message>
    <message id="a11yShowPassword">
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message id="aboutCopyright">
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message id="aboutCustomerService">
        <source>Customer Service</source>
        <translation>Customer Service</translation>
    </message>
    <message id="aboutLoading">
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message id="aboutNoEmailApp">
        <source>No email app is available.</source>
        <translation>No email app is available.</translation>
    </message>
    <message id="aboutPrivacyOpenFailed">
        <source>Unable to open privacy policy.</source>
        <translation>Unable to open privacy policy.</translation>
    </message>
    <message id="aboutPrivacyPolicy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="aboutSubtitle">
        <source>Zembrio app information</source>
        <translation>Zembrio app information</translation>
    </message>
    <message id="aboutSupportEmailSubject">
        <source>Zembrio support</source>
        <translation>Zembrio support</translation>
    </message>
    <message id="aboutTermsOfUse">
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message id="aboutTermsOpenFailed">
        <source>Unable to open terms of use.</source>
        <translation>Unable to open terms of use.</translation>
    </message>
    <message id="aboutUnavailable">
        <source>Unavailable</source>
        <translation>Unavailable</translation>
    </message>
    <message id="aboutVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="aboutViewOnline">
        <source>View online</source>
        <translation>View online</translation>
    </message>
    <message id="aiAssistantSubtitle">
        <source>Ask anything</source>
        <translation>Ask anything</translation>
    </message>
    <message id="aiAssistantTitle">
        <source>AI Assistant</source>
        <translation>AI Assistant</translation>
    </message>
    <message id="aiBackendDeleteButton">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="aiBackendDeleteFailed">
        <source>Delete failed: %1</source>
        <translation>Delete failed: %1</translation>
    </message>
    <message id="aiBackendDeleteMessage">
        <source>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</source>
        <translation>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</translation>
    </message>
    <message id="aiBackendDeleteTitle">
        <source>Delete AI Backend?</source>
        <translation>Delete AI Backend?</translation>
    </message>
    <message id="aiBackendReserveButton">
        <source>Reserve</source>
        <translation>Reserve</translation>
    </message>
    <message id="aiBackendReserveFailed">
        <source>Could not reserve AI backend. Please try again.</source>
        <translation>Could not reserve AI backend. Please try again.</translation>
    </message>
    <message id="aiBackendReserveSubtitle">
        <source>Get your own private AI on a dedicated server.</source>
        <translation>Get your own private AI on a dedicated server.</translation>
    </message>
    <message id="aiBackendReserveTitle">
        <source>Reserve AI Backend</source>
        <translation>Reserve AI Backend</translation>
    </message>
    <message id="aiBackendRestartButton">
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message id="aiBackendRestartFailed">
        <source>Restart failed: %1</source>
        <translation>Restart failed: %1</translation>
    </message>
    <message id="aiBackendRestartingSnack">
        <source>AI backend restarting…</source>
        <translation>AI backend restarting…</translation>
    </message>
    <message id="aiBackendSettingUpSubtitle">
        <source>Your private AI backend is being provisioned…</source>
        <translation>Your private AI backend is being provisioned…</translation>
    </message>
    <message id="aiBackendSettingUpTitle">
        <source>Setting Up Your AI</source>
        <translation>Setting Up Your AI</translation>
    </message>
    <message id="aiBackendUnavailableSubtitle">
        <source>Could not reach the AI backend. Tap to retry.</source>
        <translation>Could not reach the AI backend. Tap to retry.</translation>
    </message>
    <message id="aiBackendUnavailableTitle">
        <source>AI Backend Unavailable</source>
        <translation>AI Backend Unavailable</translation>
    </message>
    <message id="aiModel">
        <source>AI Model</source>
        <translation>AI Model</translation>
    </message>
    <message id="aiModelAdvanced">
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message id="aiModelAdvancedDescription">
        <source>For complex, challenging work</source>
        <translation>For complex, challenging work</translation>
    </message>
    <message id="aiModelApplyFailed">
        <source>Your AI server did not switch models; it keeps the one that is selected. Try again.</source>
        <translation>Your AI server did not switch models; it keeps the one that is selected. Try again.</translation>
    </message>
    <message id="aiModelLite">
        <source>Lite</source>
        <translation>Lite</translation>
    </message>
    <message id="aiModelLiteDescription">
        <source>Fast &amp; efficient for everyday chat</source>
        <translation>Fast &amp; efficient for everyday chat</translation>
    </message>
    <message id="aiModelSheetSubtitle">
        <source>Pick the model that answers your chats</source>
        <translation>Pick the model that answers your chats</translation>
    </message>
    <message id="aiModelStandard">
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message id="aiModelStandardDescription">
        <source>Balanced — great for most tasks</source>
        <translation>Balanced — great for most tasks</translation>
    </message>
    <message id="aiModelUpdateFailed">
        <source>Could not update the AI model. Try again.</source>
        <translation>Could not update the AI model. Try again.</translation>
    </message>
    <message id="aiUsageRequestsThisWeek">
        <source>%1 requests this week</source>
        <translation>%1 requests this week</translation>
    </message>
    <message id="aiUsageTitle">
        <source>AI Usage</source>
        <translation>AI Usage</translation>
    </message>
    <message id="aiUsageUnavailable">
        <source>Usage unavailable</source>
        <translation>Usage unavailable</translation>
    </message>
    <message id="aiUsageWeeklyLimit">
        <source>%1 of weekly limit</source>
        <translation>%1 of weekly limit</translation>
    </message>
    <message id="appTitle">
        <source>Zembrio</source>
        <translation>Zembrio</translation>
    </message>
    <message id="authConfirmPassword">
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message id="authConfirmRequired">
        <source>Please confirm your password</source>
        <translation>Please confirm your password</translation>
    </message>
    <message id="authDeviceFailed">
        <source>Device authentication failed. Restart the app.</source>
        <translation>Device authentication failed. Restart the app.</translation>
    </message>
    <message id="authDeviceNotReady">
        <source>Device not ready. Restart the app and try again.</source>
        <translation>Device not ready. Restart the app and try again.</translation>
    </message>
    <message id="authEmail">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="authEmailRequired">
        <source>Email is required</source>
        <translation>Email is required</translation>
    </message>
    <message id="authEmailSample">
        <source>name@example.com</source>
        <translation>name@example.com</translation>
    </message>
    <message id="authEnterEmailFirst">
        <source>Enter your email first.</source>
        <translation>Enter your email first.</translation>
    </message>
    <message id="authForgotPassword">
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message id="authGenericError">
        <source>Something went wrong. Please try again.</source>
        <translation>Something went wrong. Please try again.</translation>
    </message>
    <message id="authGo">
        <source>GO!</source>
        <translation>GO!</translation>
    </message>
    <message id="authHaveAccount">
        <source>Already have an account? </source>
        <translation>Already have an account? </translation>
    </message>
    <message id="authJoinUs">
        <source>Join us!</source>
        <translation>Join us!</translation>
    </message>
    <message id="authNetworkError">
        <source>Network connection issue. Please check your connection and try again later.</source>
        <translation>Network connection issue. Please check your connection and try again later.</translation>
    </message>
    <message id="authNoAccount">
        <source>Don’t have an account? </source>
        <translation>Don’t have an account? </translation>
    </message>
    <message id="authPassword">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="authPasswordMinimum">
        <source>Minimum 8 characters</source>
        <translation>Minimum 8 characters</translation>
    </message>
    <message id="authPasswordRequired">
        <source>Password is required</source>
        <translation>Password is required</translation>
    </message>
    <message id="authPasswordsMismatch">
        <source>Passwords do not match</source>
        <translation>Passwords do not match</translation>
    </message>
    <message id="authRegister">
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message id="authRegisterSubtitle">
        <source>Create a new account.</source>
        <translation>Create a new account.</translation>
    </message>
    <message id="authSignIn">
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message id="authSignInSubtitle">
        <source>Sign in to continue.</source>
        <translation>Sign in to continue.</translation>
    </message>
    <message id="authTermsNoticeConnector">
        <source> and </source>
        <translation> and </translation>
    </message>
    <message id="authTermsNoticePrefix">
        <source>By registering, you agree to Zembrio&apos;s </source>
        <translation>By registering, you agree to Zembrio&apos;s </translation>
    </message>
    <message id="authTermsNoticePrivacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="authTermsNoticeSuffix">
        <source>.</source>
        <translation>.</translation>
    </message>
    <message id="authTermsNoticeTerms">
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message id="authValidEmail">
        <source>Enter a valid email</source>
        <translation>Enter a valid email</translation>
    </message>
    <message id="authWelcome">
        <source>Welcome!</source>
        <translation>Welcome!</translation>
    </message>
    <message id="automatic">
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message id="badConnectionMessage">
        <source>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</source>
        <translation>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</translation>
    </message>
    <message id="badConnectionTitle">
        <source>No connection</source>
        <translation>No connection</translation>
    </message>
    <message id="browserBack">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="browserCloseTab">
        <source>Close tab</source>
        <translation>Close tab</translation>
    </message>
    <message id="browserDeviceLimit">
        <source>Device limit reached. Remove another device to use the browser proxy on this device.</source>
        <translation>Device limit reached. Remove another device to use the browser proxy on this device.</translation>
    </message>
    <message id="browserForward">
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message id="browserGo">
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message id="browserNewTab">
        <source>New tab</source>
        <translation>New tab</translation>
    </message>
    <message id="browserProxyFailed">
        <source>Browser proxy failed to start.</source>
        <translation>Browser proxy failed to start.</translation>
    </message>
    <message id="browserProxyUnsupported">
        <source>The private browser is not available on this device.</source>
        <translation>The private browser is not available on this device.</translation>
    </message>
    <message id="browserReload">
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message id="browserSearchHint">
        <source>Search or enter address</source>
        <translation>Search or enter address</translation>
    </message>
    <message id="browserSignInAgain">
        <source>Please sign in again before using the browser proxy.</source>
        <translation>Please sign in again before using the browser proxy.</translation>
    </message>
    <message id="browserStop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="browserTabs">
        <source>Tabs</source>
        <translation>Tabs</translation>
    </message>
    <message id="browserUnlockAgain">
        <source>Please unlock the app again before using the browser proxy.</source>
        <translation>Please unlock the app again before using the browser proxy.</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="changePasswordAtLeast8">
        <source>At least 8 characters</source>
        <translation>At least 8 characters</translation>
    </message>
    <message id="changePasswordConfirm">
        <source>Confirm new password</source>
        <translation>Confirm new password</translation>
    </message>
    <message id="changePasswordCurrent">
        <source>Current password</source>
        <translation>Current password</translation>
    </message>
    <message id="changePasswordMustDiffer">
        <source>Must differ from current password</source>
        <translation>Must differ from current password</translation>
    </message>
    <message id="changePasswordNew">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="changePasswordRequired">
        <source>Required</source>
        <translation>Required</translation>
    </message>
    <message id="changePasswordSubtitle">
        <source>Enter your current password and a new one.</source>
        <translation>Enter your current password and a new one.</translation>
    </message>
    <message id="changePasswordTitle">
        <source>Change Password</source>
        <translation>Change Password</translation>
    </message>
    <message id="changePasswordUpdate">
        <source>Update password</source>
        <translation>Update password</translation>
    </message>
    <message id="changePasswordUpdateFailed">
        <source>Failed to update password. Please try again.</source>
        <translation>Failed to update password. Please try again.</translation>
    </message>
    <message id="chatClearRecord">
        <source>Clear chat record</source>
        <translation>Clear chat record</translation>
    </message>
    <message id="chatConnected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="chatConnecting">
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message id="chatDisconnected">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="chatExport">
        <source>Export conversation…</source>
        <translation>Export conversation…</translation>
    </message>
    <message id="chatExportDialogTitle">
        <source>Export conversation</source>
        <translation>Export conversation</translation>
    </message>
    <message id="chatExportDone">
        <source>Conversation exported.</source>
        <translation>Conversation exported.</translation>
    </message>
    <message id="chatExportFailed">
        <source>Could not export the conversation.</source>
        <translation>Could not export the conversation.</translation>
    </message>
    <message id="chatFailureCertificate">
        <source>Your AI server could not prove who it is, so the chat was not opened.</source>
        <translation>Your AI server could not prove who it is, so the chat was not opened.</translation>
    </message>
    <message id="chatFailureLost">
        <source>The connection to your AI server was lost.</source>
        <translation>The connection to your AI server was lost.</translation>
    </message>
    <message id="chatFailureNotReady">
        <source>Your AI server is not ready yet.</source>
        <translation>Your AI server is not ready yet.</translation>
    </message>
    <message id="chatFailureOther">
        <source>Could not open the chat.</source>
        <translation>Could not open the chat.</translation>
    </message>
    <message id="chatFailureTimeout">
        <source>Your AI server did not answer in time.</source>
        <translation>Your AI server did not answer in time.</translation>
    </message>
    <message id="chatFailureUnreachable">
        <source>Could not reach your AI server.</source>
        <translation>Could not reach your AI server.</translation>
    </message>
    <message id="chatInputHint">
        <source>Type a message…</source>
        <translation>Type a message…</translation>
    </message>
    <message id="chatMessageCut">
        <source>The rest of this message was left out: it was too long.</source>
        <translation>The rest of this message was left out: it was too long.</translation>
    </message>
    <message id="chatNotificationNewReply">
        <source>New reply</source>
        <translation>New reply</translation>
    </message>
    <message id="chatOptions">
        <source>Chat options</source>
        <translation>Chat options</translation>
    </message>
    <message id="chatSearchClose">
        <source>Close search</source>
        <translation>Close search</translation>
    </message>
    <message id="chatSearchNewer">
        <source>Newer match</source>
        <translation>Newer match</translation>
    </message>
    <message id="chatSearchNoResults">
        <source>No messages found</source>
        <translation>No messages found</translation>
    </message>
    <message id="chatSearchOlder">
        <source>Older match</source>
        <translation>Older match</translation>
    </message>
    <message id="chatSearchOpen">
        <source>Search messages</source>
        <translation>Search messages</translation>
    </message>
    <message id="chatSearchPosition">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="chatSearchUnavailable">
        <source>Search is not available.</source>
        <translation>Search is not available.</translation>
    </message>
    <message id="chatSend">
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message id="chatTyping">
        <source>Assistant is typing</source>
        <translation>Assistant is typing</translation>
    </message>
    <message id="chooseLanguage">
        <source>Choose language</source>
        <translation>Choose language</translation>
    </message>
    <message id="deleteAccountConfirmBody">
        <source>This permanently deletes your account and all of its data. This cannot be undone.</source>
        <translation>This permanently deletes your account and all of its data. This cannot be undone.</translation>
    </message>
    <message id="deleteAccountConfirmButton">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="deleteAccountConfirmTitle">
        <source>Delete account?</source>
        <translation>Delete account?</translation>
    </message>
    <message id="deleteAccountEnterPassword">
        <source>Enter your password to confirm.</source>
        <translation>Enter your password to confirm.</translation>
    </message>
    <message id="deleteAccountFailed">
        <source>Failed to delete account. Please try again.</source>
        <translation>Failed to delete account. Please try again.</translation>
    </message>
    <message id="deleteAccountSubmit">
        <source>Delete my account</source>
        <translation>Delete my account</translation>
    </message>
    <message id="deleteAccountSubtitle">
        <source>Permanently remove your account and data.</source>
        <translation>Permanently remove your account and data.</translation>
    </message>
    <message id="deleteAccountWarning">
        <source>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</source>
        <translation>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</translation>
    </message>
    <message id="deviceLimitBody">
        <source>Your device slots are full. To use Zembrio on this device:</source>
        <translation>Your device slots are full. To use Zembrio on this device:</translation>
    </message>
    <message id="deviceLimitClose">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="deviceLimitFreeSlotBody">
        <source>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</source>
        <translation>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</translation>
    </message>
    <message id="deviceLimitFreeSlotTitle">
        <source>Free up a slot</source>
        <translation>Free up a slot</translation>
    </message>
    <message id="deviceLimitNewAccountBody">
        <source>Each Zembrio account comes with its own device slots.</source>
        <translation>Each Zembrio account comes with its own device slots.</translation>
    </message>
    <message id="deviceLimitNewAccountTitle">
        <source>Create a new account</source>
        <translation>Create a new account</translation>
    </message>
    <message id="deviceLimitTitle">
        <source>Device limit reached</source>
        <translation>Device limit reached</translation>
    </message>
    <message id="devicesCountUsed">
        <source>%1 of %2 devices used</source>
        <translation>%1 of %2 devices used</translation>
    </message>
    <message id="devicesEmpty">
        <source>No linked devices yet</source>
        <translation>No linked devices yet</translation>
    </message>
    <message id="devicesLinkedDate">
        <source>Linked %1</source>
        <translation>Linked %1</translation>
    </message>
    <message id="devicesLoadFailed">
        <source>Failed to load devices.</source>
        <translation>Failed to load devices.</translation>
    </message>
    <message id="devicesSubtitle">
        <source>Devices linked to your account</source>
        <translation>Devices linked to your account</translation>
    </message>
    <message id="devicesThisDevice">
        <source>This device</source>
        <translation>This device</translation>
    </message>
    <message id="devicesTitle">
        <source>Linked Devices</source>
        <translation>Linked Devices</translation>
    </message>
    <message id="devicesUnknownDevice">
        <source>Unknown Device</source>
        <translation>Unknown Device</translation>
    </message>
    <message id="devicesUnlinkButton">
        <source>Unlink this device</source>
        <translation>Unlink this device</translation>
    </message>
    <message id="devicesUnlinkConfirmAction">
        <source>Unlink</source>
        <translation>Unlink</translation>
    </message>
    <message id="devicesUnlinkConfirmBody">
        <source>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</source>
        <translation>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</translation>
    </message>
    <message id="devicesUnlinkConfirmTitle">
        <source>Unlink this device?</source>
        <translation>Unlink this device?</translation>
    </message>
    <message id="devicesUnlinkFailed">
        <source>Couldn&apos;t unlink this device. Please try again.</source>
        <translation>Couldn&apos;t unlink this device. Please try again.</translation>
    </message>
    <message id="devicesUnlinkLimitReached">
        <source>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</source>
        <translation>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</translation>
    </message>
    <message id="devicesUnlinkSuccess">
        <source>This device was unlinked.</source>
        <translation>This device was unlinked.</translation>
    </message>
    <message id="devicesUnlinksLeft">
        <source>%1 unlinks left this month</source>
        <translation>%1 unlinks left this month</translation>
    </message>
    <message id="english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="errorAlreadyEnrolled">
        <source>Two-factor is already enabled.</source>
        <translation>Two-factor is already enabled.</translation>
    </message>
    <message id="errorAlternativeEmailTooLong">
        <source>The alternative email address is too long.</source>
        <translation>The alternative email address is too long.</translation>
    </message>
    <message id="errorEmailAlreadyRegistered">
        <source>An account with this email already exists.</source>
        <translation>An account with this email already exists.</translation>
    </message>
    <message id="errorInvalidAlternativeEmail">
        <source>Enter a valid alternative email address.</source>
        <translation>Enter a valid alternative email address.</translation>
    </message>
    <message id="errorInvalidCode">
        <source>That code is incorrect or expired. Try again.</source>
        <translation>That code is incorrect or expired. Try again.</translation>
    </message>
    <message id="errorInvalidCredentials">
        <source>Incorrect email or password.</source>
        <translation>Incorrect email or password.</translation>
    </message>
    <message id="errorNoPendingEnrollment">
        <source>Start enrollment again — no pending setup found.</source>
        <translation>Start enrollment again — no pending setup found.</translation>
    </message>
    <message id="errorNotEnrolled">
        <source>Two-factor is not enabled.</source>
        <translation>Two-factor is not enabled.</translation>
    </message>
    <message id="errorOldPasswordIncorrect">
        <source>Old password is incorrect.</source>
        <translation>Old password is incorrect.</translation>
    </message>
    <message id="errorPasswordIncorrect">
        <source>Password is incorrect.</source>
        <translation>Password is incorrect.</translation>
    </message>
    <message id="errorPasswordTooLong">
        <source>Password is too long.</source>
        <translation>Password is too long.</translation>
    </message>
    <message id="errorPushUnavailable">
        <source>Push notifications are not available on this device.</source>
        <translation>Push notifications are not available on this device.</translation>
    </message>
    <message id="errorRequestFailed">
        <source>Request failed (%1).</source>
        <translation>Request failed (%1).</translation>
    </message>
    <message id="errorSessionExpired">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message id="errorSignInFirst">
        <source>Please sign in first.</source>
        <translation>Please sign in first.</translation>
    </message>
    <message id="farsi">
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message id="fieldLimitReached">
        <source>You have reached the maximum length for this field.</source>
        <translation>You have reached the maximum length for this field.</translation>
    </message>
    <message id="helpSupportAlternativeEmailLabel">
        <source>Alternative reply email</source>
        <translation>Alternative reply email</translation>
    </message>
    <message id="helpSupportAlternativeEmailRequired">
        <source>Enter an alternative reply email address.</source>
        <translation>Enter an alternative reply email address.</translation>
    </message>
    <message id="helpSupportContactTitle">
        <source>Contact support</source>
        <translation>Contact support</translation>
    </message>
    <message id="helpSupportDescriptionLabel">
        <source>Description of issue</source>
        <translation>Description of issue</translation>
    </message>
    <message id="helpSupportDescriptionRequired">
        <source>Enter a description of the issue.</source>
        <translation>Enter a description of the issue.</translation>
    </message>
    <message id="helpSupportDescriptionTooLong">
        <source>Keep the description under 4,000 characters.</source>
        <translation>Keep the description under 4,000 characters.</translation>
    </message>
    <message id="helpSupportDiagnosticsDialogTitle">
        <source>Save diagnostics</source>
        <translation>Save diagnostics</translation>
    </message>
    <message id="helpSupportDiagnosticsFailed">
        <source>Could not save the diagnostics file.</source>
        <translation>Could not save the diagnostics file.</translation>
    </message>
    <message id="helpSupportDiagnosticsRedactionNote">
        <source>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</source>
        <translation>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</translation>
    </message>
    <message id="helpSupportDiagnosticsSaved">
        <source>Diagnostics saved, with the private data listed above removed.</source>
        <translation>Diagnostics saved, with the private data listed above removed.</translation>
    </message>
    <message id="helpSupportDiagnosticsTitle">
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message id="helpSupportEmailDivider">
        <source>Email support request</source>
        <translation>Email support request</translation>
    </message>
    <message id="helpSupportExportDiagnostics">
        <source>Export diagnostics</source>
        <translation>Export diagnostics</translation>
    </message>
    <message id="helpSupportExportingDiagnostics">
        <source>Exporting...</source>
        <translation>Exporting...</translation>
    </message>
    <message id="helpSupportOpenTelegram">
        <source>Chat with Telegram support bot</source>
        <translation>Chat with Telegram support bot</translation>
    </message>
    <message id="helpSupportSendFailed">
        <source>Failed to send your support request.</source>
        <translation>Failed to send your support request.</translation>
    </message>
    <message id="helpSupportSendRequest">
        <source>Send request</source>
        <translation>Send request</translation>
    </message>
    <message id="helpSupportSending">
        <source>Sending...</source>
        <translation>Sending...</translation>
    </message>
    <message id="helpSupportSent">
        <source>Support request sent.</source>
        <translation>Support request sent.</translation>
    </message>
    <message id="helpSupportSignedInAccount">
        <source>Signed in account</source>
        <translation>Signed in account</translation>
    </message>
    <message id="helpSupportSignedInAs">
        <source>Signed in as %1</source>
        <translation>Signed in as %1</translation>
    </message>
    <message id="helpSupportTelegramOpenFailed">
        <source>Could not open Telegram support.</source>
        <translation>Could not open Telegram support.</translation>
    </message>
    <message id="homeBrowser">
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message id="homeBrowserUnavailable">
        <source>The private browser is not available on this device.</source>
        <translation>The private browser is not available on this device.</translation>
    </message>
    <message id="homeClosingTunnel">
        <source>Closing tunnel...</source>
        <translation>Closing tunnel...</translation>
    </message>
    <message id="homeConnecting">
        <source>CONNECTING...</source>
        <translation>CONNECTING...</translation>
    </message>
    <message id="notificationsReplyPreviewSubtitle">
        <source>Chat notifications show the first line of a reply</source>
        <translation>Chat notifications show the first line of a reply</translation>
    </message>
    <message id="notificationsReplyPreviewTitle">
        <source>Show reply text</source>
        <translation>Show reply text</translation>
    </message>
    <message id="tunnelTlsError">
        <source>The server's identity could not be verified, so nothing was sent. Please try again later.</source>
        <translation>The server's identity could not be verified, so nothing was sent. Please try again later.</translation>
    </message>
    <message id="tunnelCredentialRefused">
        <source>The server did not accept your access. Please try again.</source>
        <translation>The server did not accept your access. Please try again.</translation>
    </message>
    <message id="tunnelServerUnreachable">
        <source>No server could be reached. Please check your connection and try again.</source>
        <translation>No server could be reached. Please check your connection and try again.</translation>
    </message>
    <message id="homeConnectionFailed">
        <source>Connection failed. Please try again.</source>
        <translation>Connection failed. Please try again.</translation>
    </message>
    <message id="homeConnectionSecured">
        <source>CONNECTION SECURED</source>
        <translation>CONNECTION SECURED</translation>
    </message>
    <message id="homeDisconnecting">
        <source>DISCONNECTING...</source>
        <translation>DISCONNECTING...</translation>
    </message>
    <message id="homeEstablishingTunnel">
        <source>Establishing tunnel...</source>
        <translation>Establishing tunnel...</translation>
    </message>
    <message id="homeHiUser">
        <source>Hi, %1!</source>
        <translation>Hi, %1!</translation>
    </message>
    <message id="homeMacInstallRequired">
        <source>Move Zembrio to Applications, reopen it, then try VPN again.</source>
        <translation>Move Zembrio to Applications, reopen it, then try VPN again.</translation>
    </message>
    <message id="homeSecureConnection">
        <source>SECURE YOUR CONNECTION</source>
        <translation>SECURE YOUR CONNECTION</translation>
    </message>
    <message id="homeServiceNotRunning">
        <source>The VPN service is not running. Start it and try again.</source>
        <translation>The VPN service is not running. Start it and try again.</translation>
    </message>
    <message id="homeStateUnreadable">
        <source>Could not read the VPN state. Nothing was changed; please try again.</source>
        <translation>Could not read the VPN state. Nothing was changed; please try again.</translation>
    </message>
    <message id="homeStatusUnknown">
        <source>VPN STATE UNKNOWN</source>
        <translation>VPN STATE UNKNOWN</translation>
    </message>
    <message id="homeTapCheckStatus">
        <source>Tap to check again</source>
        <translation>Tap to check again</translation>
    </message>
    <message id="homeTapDisconnect">
        <source>Tap to disconnect</source>
        <translation>Tap to disconnect</translation>
    </message>
    <message id="homeTapSecure">
        <source>Tap to secure connection</source>
        <translation>Tap to secure connection</translation>
    </message>
    <message id="homeThere">
        <source>there</source>
        <translation>there</translation>
    </message>
    <message id="homeVpnServiceMissing">
        <source>The VPN service is not installed on this computer. Install it, then try again.</source>
        <translation>The VPN service is not installed on this computer. Install it, then try again.</translation>
    </message>
    <message id="homeVpnServiceRefused">
        <source>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</source>
        <translation>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</translation>
    </message>
    <message id="homeWelcomeBack">
        <source>Welcome back</source>
        <translation>Welcome back</translation>
    </message>
    <message id="introBulletAds">
        <source>Ads account tuning</source>
        <translation>Ads account tuning</translation>
    </message>
    <message id="introBulletAmazon">
        <source>Amazon store management</source>
        <translation>Amazon store management</translation>
    </message>
    <message id="introBulletLogistics">
        <source>Logistics monitoring</source>
        <translation>Logistics monitoring</translation>
    </message>
    <message id="introBulletStock">
        <source>Stock watching</source>
        <translation>Stock watching</translation>
    </message>
    <message id="introGetStarted">
        <source>Get started</source>
        <translation>Get started</translation>
    </message>
    <message id="introNext">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="introSkip">
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message id="introSlideAgentBody">
        <source>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</source>
        <translation>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</translation>
    </message>
    <message id="introSlideAgentTitle">
        <source>A private AI agent
in your pocket</source>
        <translation>A private AI agent
in your pocket</translation>
    </message>
    <message id="introSlideBrowserBody">
        <source>Browse the open web anonymously and push back against surveillance, with no trail left behind.</source>
        <translation>Browse the open web anonymously and push back against surveillance, with no trail left behind.</translation>
    </message>
    <message id="introSlideBrowserTitle">
        <source>Anonymous web browser</source>
        <translation>Anonymous web browser</translation>
    </message>
    <message id="introSlideSecureBody">
        <source>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</source>
        <translation>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</translation>
    </message>
    <message id="introSlideSecureTitle">
        <source>Secure connection</source>
        <translation>Secure connection</translation>
    </message>
    <message id="introSlideSkillsBody">
        <source>Put your agent to work on real tasks:</source>
        <translation>Put your agent to work on real tasks:</translation>
    </message>
    <message id="introSlideSkillsTitle">
        <source>Hundreds of AI skills</source>
        <translation>Hundreds of AI skills</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="lockBiometricFailed">
        <source>Biometric authentication failed. Please try again.</source>
        <translation>Biometric authentication failed. Please try again.</translation>
    </message>
    <message id="lockDeviceUnauthorized">
        <source>This device is no longer authorized. Please contact support.</source>
        <translation>This device is no longer authorized. Please contact support.</translation>
    </message>
    <message id="lockServerUnreachable">
        <source>Could not reach the server. Check your connection and retry.</source>
        <translation>Could not reach the server. Check your connection and retry.</translation>
    </message>
    <message id="lockTagline">
        <source>Your private VPN</source>
        <translation>Your private VPN</translation>
    </message>
    <message id="lockUnexpectedError">
        <source>An unexpected error occurred. Please try again.</source>
        <translation>An unexpected error occurred. Please try again.</translation>
    </message>
    <message id="lockVerifyingDevice">
        <source>Verifying device…</source>
        <translation>Verifying device…</translation>
    </message>
    <message id="metricsAverage10s">
        <source>10s avg %1</source>
        <translation>10s avg %1</translation>
    </message>
    <message id="metricsDownload">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="metricsLatency">
        <source>Latency</source>
        <translation>Latency</translation>
    </message>
    <message id="metricsLatencyAverage10s">
        <source>10s avg %1ms</source>
        <translation>10s avg %1ms</translation>
    </message>
    <message id="metricsUpload">
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message id="navAi">
        <source>AI</source>
        <translation>AI</translation>
    </message>
    <message id="navMetrics">
        <source>Metrics</source>
        <translation>Metrics</translation>
    </message>
    <message id="navSettings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="navSkills">
        <source>Skills</source>
        <translation>Skills</translation>
    </message>
    <message id="notificationOpen">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="notificationsAllowed">
        <source>Allowed</source>
        <translation>Allowed</translation>
    </message>
    <message id="notificationsAsk">
        <source>Ask</source>
        <translation>Ask</translation>
    </message>
    <message id="notificationsBlocked">
        <source>Blocked</source>
        <translation>Blocked</translation>
    </message>
    <message id="notificationsLoadFailed">
        <source>Failed to load notification settings.</source>
        <translation>Failed to load notification settings.</translation>
    </message>
    <message id="notificationsOff">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="notificationsOffPermissionBlocked">
        <source>Off · permission blocked</source>
        <translation>Off · permission blocked</translation>
    </message>
    <message id="notificationsOffPermissionNotRequested">
        <source>Off · permission not requested</source>
        <translation>Off · permission not requested</translation>
    </message>
    <message id="notificationsOn">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="notificationsPermissionDenied">
        <source>App notification permission is not granted</source>
        <translation>App notification permission is not granted</translation>
    </message>
    <message id="notificationsPermissionEnabled">
        <source>App notification permission is enabled</source>
        <translation>App notification permission is enabled</translation>
    </message>
    <message id="notificationsPermissionNotGranted">
        <source>Notification permission was not granted.</source>
        <translation>Notification permission was not granted.</translation>
    </message>
    <message id="notificationsPermissionUnsupported">
        <source>Push permission is not available on this platform</source>
        <translation>Push permission is not available on this platform</translation>
    </message>
    <message id="notificationsPermissionWillAsk">
        <source>Permission will be requested before turning on</source>
        <translation>Permission will be requested before turning on</translation>
    </message>
    <message id="notificationsPushTitle">
        <source>Push Notifications</source>
        <translation>Push Notifications</translation>
    </message>
    <message id="notificationsSubtitle">
        <source>Push alerts from Zembrio</source>
        <translation>Push alerts from Zembrio</translation>
    </message>
    <message id="notificationsSystemPermissionTitle">
        <source>System Permission</source>
        <translation>System Permission</translation>
    </message>
    <message id="notificationsUpdateFailed">
        <source>Failed to update notification settings.</source>
        <translation>Failed to update notification settings.</translation>
    </message>
    <message id="passwordHide">
        <source>Hide password</source>
        <translation>Hide password</translation>
    </message>
    <message id="passwordShow">
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message id="profileAbout">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="profileAccount">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="profileDeleteAccount">
        <source>Delete Account</source>
        <translation>Delete Account</translation>
    </message>
    <message id="profileDevices">
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message id="profileHelpSupport">
        <source>Help &amp; Support</source>
        <translation>Help &amp; Support</translation>
    </message>
    <message id="profileNotifications">
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message id="profileSecurityPrivacy">
        <source>Security &amp; Privacy</source>
        <translation>Security &amp; Privacy</translation>
    </message>
    <message id="profileSignOut">
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
    <message id="profileTweaks">
        <source>Tweaks</source>
        <translation>Tweaks</translation>
    </message>
    <message id="refresh">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="resetCodeExpired">
        <source>That code is no longer valid. Request a new one.</source>
        <translation>That code is no longer valid. Request a new one.</translation>
    </message>
    <message id="resetConfirmPassword">
        <source>Confirm new password</source>
        <translation>Confirm new password</translation>
    </message>
    <message id="resetNewPassword">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="resetPasswordTooShort">
        <source>Password must be at least 8 characters.</source>
        <translation>Password must be at least 8 characters.</translation>
    </message>
    <message id="resetPasswordUpdated">
        <source>Password updated. Please sign in.</source>
        <translation>Password updated. Please sign in.</translation>
    </message>
    <message id="resetSubmit">
        <source>UPDATE</source>
        <translation>UPDATE</translation>
    </message>
    <message id="resetText">
        <source>Choose a strong password for %1.</source>
        <translation>Choose a strong password for %1.</translation>
    </message>
    <message id="resetTitle">
        <source>Set a new password</source>
        <translation>Set a new password</translation>
    </message>
    <message id="retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="russian">
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message id="securityChangePasswordSubtitle">
        <source>Requires your current password</source>
        <translation>Requires your current password</translation>
    </message>
    <message id="securityCheckingStatus">
        <source>Checking status...</source>
        <translation>Checking status...</translation>
    </message>
    <message id="securityLoad2faFailed">
        <source>Failed to load 2FA status.</source>
        <translation>Failed to load 2FA status.</translation>
    </message>
    <message id="securityOn">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="securitySubtitle">
        <source>Keep your account safe</source>
        <translation>Keep your account safe</translation>
    </message>
    <message id="securityTwoFactorEnabledManage">
        <source>Enabled · tap to manage</source>
        <translation>Enabled · tap to manage</translation>
    </message>
    <message id="securityTwoFactorOffProtect">
        <source>Off · protect your account with an authenticator app</source>
        <translation>Off · protect your account with an authenticator app</translation>
    </message>
    <message id="settingsSectionTitle">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="settingsStartAtLogin">
        <source>Start at login</source>
        <translation>Start at login</translation>
    </message>
    <message id="settingsConnectOnStart">
        <source>Connect on start</source>
        <translation>Connect on start</translation>
    </message>
    <message id="settingsSwitchFailed">
        <source>This setting could not be changed.</source>
        <translation>This setting could not be changed.</translation>
    </message>
    <message id="simplifiedChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="skillInstall">
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message id="skillInstalled">
        <source>Installed</source>
        <translation>Installed</translation>
    </message>
    <message id="skillInstalling">
        <source>Installing…</source>
        <translation>Installing…</translation>
    </message>
    <message id="skillsAllHeader">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="skillsEmpty">
        <source>No skills found</source>
        <translation>No skills found</translation>
    </message>
    <message id="skillsFeaturedHeader">
        <source>Featured</source>
        <translation>Featured</translation>
    </message>
    <message id="skillsInstallFailed">
        <source>Install failed</source>
        <translation>Install failed</translation>
    </message>
    <message id="skillsInstalledHeader">
        <source>Installed Skills</source>
        <translation>Installed Skills</translation>
    </message>
    <message id="skillsLoadError">
        <source>Could not load skills</source>
        <translation>Could not load skills</translation>
    </message>
    <message id="skillsReserveButton">
        <source>Reserve AI Backend</source>
        <translation>Reserve AI Backend</translation>
    </message>
    <message id="skillsReserveFirstSubtitle">
        <source>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</source>
        <translation>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</translation>
    </message>
    <message id="skillsReserveFirstTitle">
        <source>Reserve an AI backend first</source>
        <translation>Reserve an AI backend first</translation>
    </message>
    <message id="skillsSearchHint">
        <source>Search skills</source>
        <translation>Search skills</translation>
    </message>
    <message id="skillsSettingUpAiSubtitle">
        <source>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</source>
        <translation>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</translation>
    </message>
    <message id="skillsSettingUpAiTitle">
        <source>Setting up your AI</source>
        <translation>Setting up your AI</translation>
    </message>
    <message id="skillsViewAiBackend">
        <source>View AI Backend</source>
        <translation>View AI Backend</translation>
    </message>
    <message id="smartTipsExample">
        <source>Example</source>
        <translation>Example</translation>
    </message>
    <message id="smartTipsNote">
        <source>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</source>
        <translation>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</translation>
    </message>
    <message id="smartTipsPageSubtitle">
        <source>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</source>
        <translation>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</translation>
    </message>
    <message id="smartTipsSubtitle">
        <source>Meet Zembrio AI Assistant</source>
        <translation>Meet Zembrio AI Assistant</translation>
    </message>
    <message id="smartTipsTitle">
        <source>Smart Tips</source>
        <translation>Smart Tips</translation>
    </message>
    <message id="smartTipsUsePrompt">
        <source>Use Prompt</source>
        <translation>Use Prompt</translation>
    </message>
    <message id="spanish">
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message id="statsMilliseconds">
        <source>%1ms</source>
        <translation>%1ms</translation>
    </message>
    <message id="tipAmazonDescription">
        <source>Track return windows, refund updates, and next actions.</source>
        <translation>Track return windows, refund updates, and next actions.</translation>
    </message>
    <message id="tipAmazonPrompt">
        <source>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</source>
        <translation>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</translation>
    </message>
    <message id="tipAmazonTitle">
        <source>Amazon returns</source>
        <translation>Amazon returns</translation>
    </message>
    <message id="tipInboxDescription">
        <source>Turn recurring emails into a focused daily brief.</source>
        <translation>Turn recurring emails into a focused daily brief.</translation>
    </message>
    <message id="tipInboxPrompt">
        <source>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</source>
        <translation>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</translation>
    </message>
    <message id="tipInboxTitle">
        <source>Inbox triage</source>
        <translation>Inbox triage</translation>
    </message>
    <message id="tipPriceDescription">
        <source>Monitor product pages and report meaningful changes.</source>
        <translation>Monitor product pages and report meaningful changes.</translation>
    </message>
    <message id="tipPricePrompt">
        <source>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</source>
        <translation>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</translation>
    </message>
    <message id="tipPriceTitle">
        <source>Price watch</source>
        <translation>Price watch</translation>
    </message>
    <message id="tipRenewalDescription">
        <source>Keep subscriptions and trial deadlines from slipping by.</source>
        <translation>Keep subscriptions and trial deadlines from slipping by.</translation>
    </message>
    <message id="tipRenewalPrompt">
        <source>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</source>
        <translation>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</translation>
    </message>
    <message id="tipRenewalTitle">
        <source>Renewal reminders</source>
        <translation>Renewal reminders</translation>
    </message>
    <message id="tipResearchDescription">
        <source>Follow a topic and summarize changes on a schedule.</source>
        <translation>Follow a topic and summarize changes on a schedule.</translation>
    </message>
    <message id="tipResearchPrompt">
        <source>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</source>
        <translation>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</translation>
    </message>
    <message id="tipResearchTitle">
        <source>Research digest</source>
        <translation>Research digest</translation>
    </message>
    <message id="trayConnect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="trayDisconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="trayOpen">
        <source>Open Zembrio</source>
        <translation>Open Zembrio</translation>
    </message>
    <message id="trayQuit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="tweaksCarrierFollowServer">
        <source>Follow server</source>
        <translation>Follow server</translation>
    </message>
    <message id="tweaksCarrierHttp2">
        <source>HTTP/2</source>
        <translation>HTTP/2</translation>
    </message>
    <message id="tweaksCarrierQuic">
        <source>QUIC</source>
        <translation>QUIC</translation>
    </message>
    <message id="tweaksCarrierSubtitle">
        <source>Local diagnostic override for API, browser, and VPN traffic.</source>
        <translation>Local diagnostic override for API, browser, and VPN traffic.</translation>
    </message>
    <message id="tweaksCarrierTitle">
        <source>VLESS carrier override</source>
        <translation>VLESS carrier override</translation>
    </message>
    <message id="tweaksCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="tweaksCurrentGroup">
        <source>Current group: #%1</source>
        <translation>Current group: #%1</translation>
    </message>
    <message id="tweaksCurrentGroupUnavailable">
        <source>Current group: unavailable</source>
        <translation>Current group: unavailable</translation>
    </message>
    <message id="tweaksFirstTimeUse">
        <source>First Time Use</source>
        <translation>First Time Use</translation>
    </message>
    <message id="tweaksHideServerGroups">
        <source>Hide Server Groups</source>
        <translation>Hide Server Groups</translation>
    </message>
    <message id="tweaksNoServersForGroup">
        <source>No servers found for active group</source>
        <translation>No servers found for active group</translation>
    </message>
    <message id="tweaksNoTunnelContext">
        <source>No active tunnel context</source>
        <translation>No active tunnel context</translation>
    </message>
    <message id="tweaksReset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="tweaksResetAppStateBody">
        <source>This clears local login, device, cache, and chat data.</source>
        <translation>This clears local login, device, cache, and chat data.</translation>
    </message>
    <message id="tweaksResetAppStateTitle">
        <source>Reset app state?</source>
        <translation>Reset app state?</translation>
    </message>
    <message id="tweaksResetFailed">
        <source>Reset failed: %1</source>
        <translation>Reset failed: %1</translation>
    </message>
    <message id="tweaksResetIntroPages">
        <source>Reset Intro Pages</source>
        <translation>Reset Intro Pages</translation>
    </message>
    <message id="tweaksResetMonthlyUnlinks">
        <source>Reset Monthly Unlinks</source>
        <translation>Reset Monthly Unlinks</translation>
    </message>
    <message id="tweaksResetUnlinksBody">
        <source>This clears the server-side device unlink counter for this account. Device verification is required.</source>
        <translation>This clears the server-side device unlink counter for this account. Device verification is required.</translation>
    </message>
    <message id="tweaksResetUnlinksTitle">
        <source>Reset monthly unlink count?</source>
        <translation>Reset monthly unlink count?</translation>
    </message>
    <message id="tweaksSendTestNotification">
        <source>Send Test Expiry Notification</source>
        <translation>Send Test Expiry Notification</translation>
    </message>
    <message id="tweaksServerGroupsCopied">
        <source>Server groups copied.</source>
        <translation>Server groups copied.</translation>
    </message>
    <message id="tweaksShowServerGroups">
        <source>Show Server Groups</source>
        <translation>Show Server Groups</translation>
    </message>
    <message id="tweaksTestLanguage">
        <source>Test Language</source>
        <translation>Test Language</translation>
    </message>
    <message id="tweaksTestLanguageWithValue">
        <source>Test Language: %1</source>
        <translation>Test Language: %1</translation>
    </message>
    <message id="tweaksTestNotificationScheduled">
        <source>Test notification fires in 5 seconds</source>
        <translation>Test notification fires in 5 seconds</translation>
    </message>
    <message id="tweaksUnlinksReset">
        <source>Monthly unlink count reset.</source>
        <translation>Monthly unlink count reset.</translation>
    </message>
    <message id="twoFactorAuthenticatorStatus">
        <source>Authenticator: %1</source>
        <translation>Authenticator: %1</translation>
    </message>
    <message id="twoFactorCopySecret">
        <source>Copy the key</source>
        <translation>Copy the key</translation>
    </message>
    <message id="twoFactorDisableConfirm">
        <source>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</source>
        <translation>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</translation>
    </message>
    <message id="twoFactorDisableFailed">
        <source>Disable failed.</source>
        <translation>Disable failed.</translation>
    </message>
    <message id="twoFactorDisabledSnack">
        <source>Two-factor authentication disabled.</source>
        <translation>Two-factor authentication disabled.</translation>
    </message>
    <message id="twoFactorEnabledSnack">
        <source>Two-factor authentication enabled.</source>
        <translation>Two-factor authentication enabled.</translation>
    </message>
    <message id="twoFactorEnrollmentStartFailed">
        <source>Failed to start enrollment.</source>
        <translation>Failed to start enrollment.</translation>
    </message>
    <message id="twoFactorEnterCode">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Enter the 6-digit code from your app.</translation>
    </message>
    <message id="twoFactorEnterCodeStep">
        <source>2. Enter the 6-digit code from the app</source>
        <translation>2. Enter the 6-digit code from the app</translation>
    </message>
    <message id="twoFactorLoginCodeLabel">
        <source>Authentication code</source>
        <translation>Authentication code</translation>
    </message>
    <message id="twoFactorLoginCodeLength">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Enter the 6-digit code from your app.</translation>
    </message>
    <message id="twoFactorLoginCodeRequired">
        <source>Enter the 6-digit code from your authenticator app.</source>
        <translation>Enter the 6-digit code from your authenticator app.</translation>
    </message>
    <message id="twoFactorLoginInvalidCode">
        <source>Invalid or expired code. Try again.</source>
        <translation>Invalid or expired code. Try again.</translation>
    </message>
    <message id="twoFactorLoginSubmit">
        <source>Verify and sign in</source>
        <translation>Verify and sign in</translation>
    </message>
    <message id="twoFactorLoginText">
        <source>Enter the 6-digit code from your authenticator app to finish signing in as %1.</source>
        <translation>Enter the 6-digit code from your authenticator app to finish signing in as %1.</translation>
    </message>
    <message id="twoFactorLoginTitle">
        <source>Two-factor required</source>
        <translation>Two-factor required</translation>
    </message>
    <message id="twoFactorManualKeyPrompt">
        <source>Can&apos;t scan? Enter this key manually:</source>
        <translation>Can&apos;t scan? Enter this key manually:</translation>
    </message>
    <message id="twoFactorOffDescription">
        <source>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</source>
        <translation>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</translation>
    </message>
    <message id="twoFactorOnDescription">
        <source>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</source>
        <translation>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</translation>
    </message>
    <message id="twoFactorQrCode">
        <source>QR code for your authenticator app</source>
        <translation>QR code for your authenticator app</translation>
    </message>
    <message id="twoFactorScanCodeStep">
        <source>1. Scan this code with your authenticator app</source>
        <translation>1. Scan this code with your authenticator app</translation>
    </message>
    <message id="twoFactorSecretCopied">
        <source>Secret copied to clipboard.</source>
        <translation>Secret copied to clipboard.</translation>
    </message>
    <message id="twoFactorSetup">
        <source>Set up authenticator</source>
        <translation>Set up authenticator</translation>
    </message>
    <message id="twoFactorSubtitle">
        <source>Adds a one-time code to every sign-in.</source>
        <translation>Adds a one-time code to every sign-in.</translation>
    </message>
    <message id="twoFactorTitle">
        <source>Authenticator (2FA)</source>
        <translation>Authenticator (2FA)</translation>
    </message>
    <message id="twoFactorTurnOff">
        <source>Turn off</source>
        <translation>Turn off</translation>
    </message>
    <message id="twoFactorTurnOffButton">
        <source>Turn off two-factor</source>
        <translation>Turn off two-factor</translation>
    </message>
    <message id="twoFactorVerificationFailed">
        <source>Verification failed.</source>
        <translation>Verification failed.</translation>
    </message>
    <message id="twoFactorVerifyEnable">
        <source>Verify and enable</source>
        <translation>Verify and enable</translation>
    </message>
    <message id="verifyAlreadyVerified">
        <source>This account is already verified — please sign in.</source>
        <translation>This account is already verified — please sign in.</translation>
    </message>
    <message id="verifyBack">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="verifyCodeLabel">
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message id="verifyCodeResent">
        <source>Code resent to %1</source>
        <translation>Code resent to %1</translation>
    </message>
    <message id="verifyEmailSubtitle">
        <source>Enter the 6-digit code we sent to %1.</source>
        <translation>Enter the 6-digit code we sent to %1.</translation>
    </message>
    <message id="verifyEmailTitle">
        <source>Verify your email</source>
        <translation>Verify your email</translation>
    </message>
    <message id="verifyInvalidCode">
        <source>That code is invalid or has expired.</source>
        <translation>That code is invalid or has expired.</translation>
    </message>
    <message id="verifyResendCode">
        <source>Resend code</source>
        <translation>Resend code</translation>
    </message>
    <message id="verifyResendError">
        <source>Could not resend code. Try again later.</source>
        <translation>Could not resend code. Try again later.</translation>
    </message>
    <message id="verifyResendIn">
        <source>Resend code in %1s</source>
        <translation>Resend code in %1s</translation>
    </message>
    <message id="verifyResetSubtitle">
        <source>Enter the 6-digit code we sent to %1 to continue.</source>
        <translation>Enter the 6-digit code we sent to %1 to continue.</translation>
    </message>
    <message id="verifyResetTitle">
        <source>Reset your password</source>
        <translation>Reset your password</translation>
    </message>
    <message id="vpnExpiryNotif10min">
        <source>Tap to renew — expires in 10 minutes</source>
        <translation>Tap to renew — expires in 10 minutes</translation>
    </message>
    <message id="vpnExpiryNotif1min">
        <source>Tap to renew — expires in 1 minute</source>
        <translation>Tap to renew — expires in 1 minute</translation>
    </message>
    <message id="vpnExpiryNotif5min">
        <source>Tap to renew — expires in 5 minutes</source>
        <translation>Tap to renew — expires in 5 minutes</translation>
    </message>
    <message id="vpnExpiryNotifTitle">
        <source>VPN session expiring</source>
        <translation>VPN session expiring</translation>
    </message>
    <message id="vpnRenewDone">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="vpnRenewError">
        <source>Renewal failed. Tap to retry.</source>
        <translation>Renewal failed. Tap to retry.</translation>
    </message>
    <message id="vpnRenewExpiresIn">
        <source>Expires in %1</source>
        <translation>Expires in %1</translation>
    </message>
    <message id="vpnRenewRenewing">
        <source>Renewing your session…</source>
        <translation>Renewing your session…</translation>
    </message>
    <message id="vpnRenewSuccess">
        <source>Connected — session renewed</source>
        <translation>Connected — session renewed</translation>
    </message>
    <message id="vpnRenewTitle">
        <source>Renew Session</source>
        <translation>Renew Session</translation>
    </message>

</context>
</TS>
