<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>Zembrio</name>
    <message id="a11yCloseSheet">
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message id="a11yDismissNotice">
        <source>Dismiss</source>
        <translation>بستن</translation>
    </message>
    <message id="a11yHidePassword">
        <source>Hide password</source>
        <translation>پنهان کردن رمز عبور</translation>
    </message>
    <message id="a11yShowPassword">
        <source>Show password</source>
        <translation>نمایش رمز عبور</translation>
    </message>
    <message id="aboutCopyright">
        <source>Copyright</source>
        <translation>حق نشر</translation>
    </message>
    <message id="aboutCustomerService">
        <source>Customer Service</source>
        <translation>خدمات مشتریان</translation>
    </message>
    <message id="aboutLoading">
        <source>Loading...</source>
        <translation>در حال بارگیری...</translation>
    </message>
    <message id="aboutNoEmailApp">
        <source>No email app is available.</source>
        <translation>هیچ برنامهٔ ایمیلی در دسترس نیست.</translation>
    </message>
    <message id="aboutPrivacyOpenFailed">
        <source>Unable to open privacy policy.</source>
        <translation>باز کردن سیاست حریم خصوصی ممکن نشد.</translation>
    </message>
    <message id="aboutPrivacyPolicy">
        <source>Privacy Policy</source>
        <translation>سیاست حریم خصوصی</translation>
    </message>
    <message id="aboutSubtitle">
        <source>Zembrio app information</source>
        <translation>اطلاعات برنامهٔ Zembrio</translation>
    </message>
    <message id="aboutSupportEmailSubject">
        <source>Zembrio support</source>
        <translation>پشتیبانی Zembrio</translation>
    </message>
    <message id="aboutTermsOfUse">
        <source>Terms of Use</source>
        <translation>شرایط استفاده</translation>
    </message>
    <message id="aboutTermsOpenFailed">
        <source>Unable to open terms of use.</source>
        <translation>باز کردن شرایط استفاده ممکن نشد.</translation>
    </message>
    <message id="aboutUnavailable">
        <source>Unavailable</source>
        <translation>در دسترس نیست</translation>
    </message>
    <message id="aboutVersion">
        <source>Version</source>
        <translation>نسخه</translation>
    </message>
    <message id="aboutViewOnline">
        <source>View online</source>
        <translation>مشاهدهٔ آنلاین</translation>
    </message>
    <message id="aiAssistantSubtitle">
        <source>Ask anything</source>
        <translation>هر چه می‌خواهید بپرسید</translation>
    </message>
    <message id="aiAssistantTitle">
        <source>AI Assistant</source>
        <translation>دستیار هوش مصنوعی</translation>
    </message>
    <message id="aiBackendDeleteButton">
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message id="aiBackendDeleteFailed">
        <source>Delete failed: %1</source>
        <translation>حذف ناموفق بود: %1</translation>
    </message>
    <message id="aiBackendDeleteMessage">
        <source>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</source>
        <translation>سرور اختصاصی هوش مصنوعی شما برای همیشه حذف می‌شود. هر زمان بخواهید می‌توانید سرور جدیدی رزرو کنید.</translation>
    </message>
    <message id="aiBackendDeleteTitle">
        <source>Delete AI Backend?</source>
        <translation>سرور هوش مصنوعی حذف شود؟</translation>
    </message>
    <message id="aiBackendReserveButton">
        <source>Reserve</source>
        <translation>رزرو</translation>
    </message>
    <message id="aiBackendReserveFailed">
        <source>Could not reserve AI backend. Please try again.</source>
        <translation>رزرو سرور هوش مصنوعی ممکن نشد. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="aiBackendReserveSubtitle">
        <source>Get your own private AI on a dedicated server.</source>
        <translation>هوش مصنوعی خصوصی خودتان را روی یک سرور اختصاصی داشته باشید.</translation>
    </message>
    <message id="aiBackendReserveTitle">
        <source>Reserve AI Backend</source>
        <translation>رزرو سرور هوش مصنوعی</translation>
    </message>
    <message id="aiBackendRestartButton">
        <source>Restart</source>
        <translation>راه‌اندازی مجدد</translation>
    </message>
    <message id="aiBackendRestartFailed">
        <source>Restart failed: %1</source>
        <translation>راه‌اندازی مجدد ناموفق بود: %1</translation>
    </message>
    <message id="aiBackendRestartingSnack">
        <source>AI backend restarting…</source>
        <translation>سرور هوش مصنوعی در حال راه‌اندازی مجدد است…</translation>
    </message>
    <message id="aiBackendSettingUpSubtitle">
        <source>Your private AI backend is being provisioned…</source>
        <translation>سرور خصوصی هوش مصنوعی شما در حال آماده‌سازی است…</translation>
    </message>
    <message id="aiBackendSettingUpTitle">
        <source>Setting Up Your AI</source>
        <translation>در حال راه‌اندازی هوش مصنوعی شما</translation>
    </message>
    <message id="aiBackendUnavailableSubtitle">
        <source>Could not reach the AI backend. Tap to retry.</source>
        <translation>دسترسی به سرور هوش مصنوعی ممکن نشد. برای تلاش دوباره کلیک کنید.</translation>
    </message>
    <message id="aiBackendUnavailableTitle">
        <source>AI Backend Unavailable</source>
        <translation>سرور هوش مصنوعی در دسترس نیست</translation>
    </message>
    <message id="aiModel">
        <source>AI Model</source>
        <translation>مدل هوش مصنوعی</translation>
    </message>
    <message id="aiModelAdvanced">
        <source>Advanced</source>
        <translation>پیشرفته</translation>
    </message>
    <message id="aiModelAdvancedDescription">
        <source>For complex, challenging work</source>
        <translation>برای کارهای پیچیده و دشوار</translation>
    </message>
    <message id="aiModelApplyFailed">
        <source>Your AI server did not switch models; it keeps the one that is selected. Try again.</source>
        <translation>سرور هوش مصنوعی شما مدل را تغییر نداد و همان مدلِ انتخاب‌شده را نگه داشت. دوباره تلاش کنید.</translation>
    </message>
    <message id="aiModelLite">
        <source>Lite</source>
        <translation>سبک</translation>
    </message>
    <message id="aiModelLiteDescription">
        <source>Fast &amp; efficient for everyday chat</source>
        <translation>سریع و کارآمد برای گفتگوی روزمره</translation>
    </message>
    <message id="aiModelSheetSubtitle">
        <source>Pick the model that answers your chats</source>
        <translation>مدلی را که به گفتگوهای شما پاسخ می‌دهد انتخاب کنید</translation>
    </message>
    <message id="aiModelStandard">
        <source>Standard</source>
        <translation>استاندارد</translation>
    </message>
    <message id="aiModelStandardDescription">
        <source>Balanced — great for most tasks</source>
        <translation>متعادل؛ مناسب برای بیشتر کارها</translation>
    </message>
    <message id="aiModelUpdateFailed">
        <source>Could not update the AI model. Try again.</source>
        <translation>مدل هوش مصنوعی به‌روز نشد. دوباره تلاش کنید.</translation>
    </message>
    <message id="aiUsageRequestsThisWeek">
        <source>%1 requests this week</source>
        <translation>%1 درخواست در این هفته</translation>
    </message>
    <message id="aiUsageTitle">
        <source>AI Usage</source>
        <translation>مصرف هوش مصنوعی</translation>
    </message>
    <message id="aiUsageUnavailable">
        <source>Usage unavailable</source>
        <translation>اطلاعات مصرف در دسترس نیست</translation>
    </message>
    <message id="aiUsageWeeklyLimit">
        <source>%1 of weekly limit</source>
        <translation>%1 از سقف هفتگی</translation>
    </message>
    <message id="appTitle">
        <source>Zembrio</source>
        <translation>Zembrio</translation>
    </message>
    <message id="authConfirmPassword">
        <source>Confirm Password</source>
        <translation>تکرار رمز عبور</translation>
    </message>
    <message id="authConfirmRequired">
        <source>Please confirm your password</source>
        <translation>لطفاً رمز عبور را تکرار کنید</translation>
    </message>
    <message id="authDeviceFailed">
        <source>Device authentication failed. Restart the app.</source>
        <translation>احراز هویت دستگاه ناموفق بود. برنامه را دوباره باز کنید.</translation>
    </message>
    <message id="authDeviceNotReady">
        <source>Device not ready. Restart the app and try again.</source>
        <translation>دستگاه آماده نیست. برنامه را دوباره باز کنید و دوباره امتحان کنید.</translation>
    </message>
    <message id="authEmail">
        <source>Email</source>
        <translation>ایمیل</translation>
    </message>
    <message id="authEmailRequired">
        <source>Email is required</source>
        <translation>ایمیل الزامی است</translation>
    </message>
    <message id="authEmailSample">
        <source>name@example.com</source>
        <translation>ali@example.com</translation>
    </message>
    <message id="authEnterEmailFirst">
        <source>Enter your email first.</source>
        <translation>ابتدا ایمیل خود را وارد کنید.</translation>
    </message>
    <message id="authForgotPassword">
        <source>Forgot password?</source>
        <translation>رمز عبور را فراموش کرده‌اید؟</translation>
    </message>
    <message id="authGenericError">
        <source>Something went wrong. Please try again.</source>
        <translation>مشکلی پیش آمد. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="authGo">
        <source>GO!</source>
        <translation>بزن بریم!</translation>
    </message>
    <message id="authHaveAccount">
        <source>Already have an account? </source>
        <translation>حساب کاربری دارید؟ </translation>
    </message>
    <message id="authJoinUs">
        <source>Join us!</source>
        <translation>به ما بپیوندید!</translation>
    </message>
    <message id="authNetworkError">
        <source>Network connection issue. Please check your connection and try again later.</source>
        <translation>مشکل در اتصال به شبکه. لطفاً اتصال خود را بررسی کنید و بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="authNoAccount">
        <source>Don’t have an account? </source>
        <translation>حساب کاربری ندارید؟ </translation>
    </message>
    <message id="authPassword">
        <source>Password</source>
        <translation>رمز عبور</translation>
    </message>
    <message id="authPasswordMinimum">
        <source>Minimum 8 characters</source>
        <translation>حداقل ۸ نویسه</translation>
    </message>
    <message id="authPasswordRequired">
        <source>Password is required</source>
        <translation>رمز عبور الزامی است</translation>
    </message>
    <message id="authPasswordsMismatch">
        <source>Passwords do not match</source>
        <translation>رمزهای عبور یکسان نیستند</translation>
    </message>
    <message id="authRegister">
        <source>Register</source>
        <translation>ثبت‌نام</translation>
    </message>
    <message id="authRegisterSubtitle">
        <source>Create a new account.</source>
        <translation>یک حساب کاربری جدید بسازید.</translation>
    </message>
    <message id="authSignIn">
        <source>Sign in</source>
        <translation>ورود</translation>
    </message>
    <message id="authSignInSubtitle">
        <source>Sign in to continue.</source>
        <translation>برای ادامه وارد شوید.</translation>
    </message>
    <message id="authTermsNoticeConnector">
        <source> and </source>
        <translation> و </translation>
    </message>
    <message id="authTermsNoticePrefix">
        <source>By registering, you agree to Zembrio&apos;s </source>
        <translation>با ثبت‌نام، </translation>
    </message>
    <message id="authTermsNoticePrivacy">
        <source>Privacy Policy</source>
        <translation>سیاست حریم خصوصی</translation>
    </message>
    <message id="authTermsNoticeSuffix">
        <source>.</source>
        <translation> Zembrio را می‌پذیرید.</translation>
    </message>
    <message id="authTermsNoticeTerms">
        <source>Terms of Use</source>
        <translation>شرایط استفاده</translation>
    </message>
    <message id="authValidEmail">
        <source>Enter a valid email</source>
        <translation>یک ایمیل معتبر وارد کنید</translation>
    </message>
    <message id="authWelcome">
        <source>Welcome!</source>
        <translation>خوش آمدید!</translation>
    </message>
    <message id="automatic">
        <source>Automatic</source>
        <translation>خودکار</translation>
    </message>
    <message id="badConnectionMessage">
        <source>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</source>
        <translation>Zembrio در حال حاضر به شبکه دسترسی ندارد. اتصال اینترنت خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="badConnectionTitle">
        <source>No connection</source>
        <translation>اتصال برقرار نیست</translation>
    </message>
    <message id="browserBack">
        <source>Back</source>
        <translation>عقب</translation>
    </message>
    <message id="browserCloseTab">
        <source>Close tab</source>
        <translation>بستن زبانه</translation>
    </message>
    <message id="browserDeviceLimit">
        <source>Device limit reached. Remove another device to use the browser proxy on this device.</source>
        <translation>به سقف تعداد دستگاه‌ها رسیده‌اید. برای استفاده از پروکسی مرورگر روی این دستگاه، یک دستگاه دیگر را حذف کنید.</translation>
    </message>
    <message id="browserForward">
        <source>Forward</source>
        <translation>جلو</translation>
    </message>
    <message id="browserGo">
        <source>Go</source>
        <translation>برو</translation>
    </message>
    <message id="browserNewTab">
        <source>New tab</source>
        <translation>زبانهٔ جدید</translation>
    </message>
    <message id="browserProxyFailed">
        <source>Browser proxy failed to start.</source>
        <translation>پروکسی مرورگر راه‌اندازی نشد.</translation>
    </message>
    <message id="browserProxyUnsupported">
        <source>The private browser is not available on this device.</source>
        <translation>مرورگر خصوصی در این دستگاه در دسترس نیست.</translation>
    </message>
    <message id="browserReload">
        <source>Reload</source>
        <translation>بارگذاری دوباره</translation>
    </message>
    <message id="browserSearchHint">
        <source>Search or enter address</source>
        <translation>جستجو یا وارد کردن نشانی</translation>
    </message>
    <message id="browserSignInAgain">
        <source>Please sign in again before using the browser proxy.</source>
        <translation>لطفاً پیش از استفاده از پروکسی مرورگر دوباره وارد شوید.</translation>
    </message>
    <message id="browserStop">
        <source>Stop</source>
        <translation>توقف</translation>
    </message>
    <message id="browserTabs">
        <source>Tabs</source>
        <translation>زبانه‌ها</translation>
    </message>
    <message id="browserUnlockAgain">
        <source>Please unlock the app again before using the browser proxy.</source>
        <translation>لطفاً پیش از استفاده از پروکسی مرورگر، قفل برنامه را دوباره باز کنید.</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>لغو</translation>
    </message>
    <message id="changePasswordAtLeast8">
        <source>At least 8 characters</source>
        <translation>دست‌کم ۸ نویسه</translation>
    </message>
    <message id="changePasswordConfirm">
        <source>Confirm new password</source>
        <translation>تکرار رمز عبور جدید</translation>
    </message>
    <message id="changePasswordCurrent">
        <source>Current password</source>
        <translation>رمز عبور فعلی</translation>
    </message>
    <message id="changePasswordMustDiffer">
        <source>Must differ from current password</source>
        <translation>باید با رمز عبور فعلی متفاوت باشد</translation>
    </message>
    <message id="changePasswordNew">
        <source>New password</source>
        <translation>رمز عبور جدید</translation>
    </message>
    <message id="changePasswordRequired">
        <source>Required</source>
        <translation>الزامی</translation>
    </message>
    <message id="changePasswordSubtitle">
        <source>Enter your current password and a new one.</source>
        <translation>رمز عبور فعلی و یک رمز عبور جدید وارد کنید.</translation>
    </message>
    <message id="changePasswordTitle">
        <source>Change Password</source>
        <translation>تغییر رمز عبور</translation>
    </message>
    <message id="changePasswordUpdate">
        <source>Update password</source>
        <translation>به‌روزرسانی رمز عبور</translation>
    </message>
    <message id="changePasswordUpdateFailed">
        <source>Failed to update password. Please try again.</source>
        <translation>به‌روزرسانی رمز عبور ناموفق بود. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="chatClearRecord">
        <source>Clear chat record</source>
        <translation>پاک کردن سابقهٔ گفتگو</translation>
    </message>
    <message id="chatConnected">
        <source>Connected</source>
        <translation>متصل</translation>
    </message>
    <message id="chatConnecting">
        <source>Connecting...</source>
        <translation>در حال اتصال...</translation>
    </message>
    <message id="chatDisconnected">
        <source>Disconnected</source>
        <translation>قطع شده</translation>
    </message>
    <message id="chatExport">
        <source>Export conversation…</source>
        <translation>خروجی گرفتن از گفتگو…</translation>
    </message>
    <message id="chatExportDialogTitle">
        <source>Export conversation</source>
        <translation>خروجی گرفتن از گفتگو</translation>
    </message>
    <message id="chatExportDone">
        <source>Conversation exported.</source>
        <translation>از گفتگو خروجی گرفته شد.</translation>
    </message>
    <message id="chatExportFailed">
        <source>Could not export the conversation.</source>
        <translation>خروجی گرفتن از گفتگو ممکن نشد.</translation>
    </message>
    <message id="chatFailureCertificate">
        <source>Your AI server could not prove who it is, so the chat was not opened.</source>
        <translation>سرور هوش مصنوعی شما نتوانست هویت خود را ثابت کند، به همین دلیل گفتگو باز نشد.</translation>
    </message>
    <message id="chatFailureLost">
        <source>The connection to your AI server was lost.</source>
        <translation>اتصال به سرور هوش مصنوعی شما قطع شد.</translation>
    </message>
    <message id="chatFailureNotReady">
        <source>Your AI server is not ready yet.</source>
        <translation>سرور هوش مصنوعی شما هنوز آماده نیست.</translation>
    </message>
    <message id="chatFailureOther">
        <source>Could not open the chat.</source>
        <translation>گفتگو باز نشد.</translation>
    </message>
    <message id="chatFailureTimeout">
        <source>Your AI server did not answer in time.</source>
        <translation>سرور هوش مصنوعی شما به‌موقع پاسخ نداد.</translation>
    </message>
    <message id="chatFailureUnreachable">
        <source>Could not reach your AI server.</source>
        <translation>دسترسی به سرور هوش مصنوعی شما ممکن نشد.</translation>
    </message>
    <message id="chatInputHint">
        <source>Type a message…</source>
        <translation>پیامی بنویسید…</translation>
    </message>
    <message id="chatMessageCut">
        <source>The rest of this message was left out: it was too long.</source>
        <translation>بقیهٔ این پیام حذف شد، چون بیش از حد طولانی بود.</translation>
    </message>
    <message id="chatNotificationNewReply">
        <source>New reply</source>
        <translation>پاسخ جدید</translation>
    </message>
    <message id="chatOptions">
        <source>Chat options</source>
        <translation>گزینه‌های گفتگو</translation>
    </message>
    <message id="chatSearchClose">
        <source>Close search</source>
        <translation>بستن جستجو</translation>
    </message>
    <message id="chatSearchNewer">
        <source>Newer match</source>
        <translation>نتیجهٔ جدیدتر</translation>
    </message>
    <message id="chatSearchNoResults">
        <source>No messages found</source>
        <translation>پیامی پیدا نشد</translation>
    </message>
    <message id="chatSearchOlder">
        <source>Older match</source>
        <translation>نتیجهٔ قدیمی‌تر</translation>
    </message>
    <message id="chatSearchOpen">
        <source>Search messages</source>
        <translation>جستجوی پیام‌ها</translation>
    </message>
    <message id="chatSearchPosition">
        <source>%1 of %2</source>
        <translation>%1 از %2</translation>
    </message>
    <message id="chatSearchUnavailable">
        <source>Search is not available.</source>
        <translation>جستجو در دسترس نیست.</translation>
    </message>
    <message id="chatSend">
        <source>Send</source>
        <translation>ارسال</translation>
    </message>
    <message id="chatTyping">
        <source>Assistant is typing</source>
        <translation>دستیار در حال نوشتن است</translation>
    </message>
    <message id="chooseLanguage">
        <source>Choose language</source>
        <translation>انتخاب زبان</translation>
    </message>
    <message id="deleteAccountConfirmBody">
        <source>This permanently deletes your account and all of its data. This cannot be undone.</source>
        <translation>حساب شما و همهٔ داده‌های آن برای همیشه حذف می‌شود. این کار برگشت‌پذیر نیست.</translation>
    </message>
    <message id="deleteAccountConfirmButton">
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message id="deleteAccountConfirmTitle">
        <source>Delete account?</source>
        <translation>حساب حذف شود؟</translation>
    </message>
    <message id="deleteAccountEnterPassword">
        <source>Enter your password to confirm.</source>
        <translation>برای تأیید، رمز عبور خود را وارد کنید.</translation>
    </message>
    <message id="deleteAccountFailed">
        <source>Failed to delete account. Please try again.</source>
        <translation>حذف حساب ناموفق بود. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="deleteAccountSubmit">
        <source>Delete my account</source>
        <translation>حذف حساب من</translation>
    </message>
    <message id="deleteAccountSubtitle">
        <source>Permanently remove your account and data.</source>
        <translation>حساب و داده‌های خود را برای همیشه حذف کنید.</translation>
    </message>
    <message id="deleteAccountWarning">
        <source>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</source>
        <translation>حذف حساب دائمی است. دستگاه‌های پیوندشده، سرور هوش مصنوعی شما با مهارت‌های نصب‌شده‌اش و سابقهٔ شما نیز همراه آن حذف می‌شوند. این کار برگشت‌پذیر نیست.</translation>
    </message>
    <message id="deviceLimitBody">
        <source>Your device slots are full. To use Zembrio on this device:</source>
        <translation>همهٔ جایگاه‌های دستگاه شما پر است. برای استفاده از Zembrio روی این دستگاه:</translation>
    </message>
    <message id="deviceLimitClose">
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message id="deviceLimitFreeSlotBody">
        <source>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</source>
        <translation>Zembrio را روی دستگاهی که دیگر از آن استفاده نمی‌کنید باز کنید و در صفحهٔ «دستگاه‌ها» روی «لغو پیوند این دستگاه» کلیک کنید.</translation>
    </message>
    <message id="deviceLimitFreeSlotTitle">
        <source>Free up a slot</source>
        <translation>یک جایگاه آزاد کنید</translation>
    </message>
    <message id="deviceLimitNewAccountBody">
        <source>Each Zembrio account comes with its own device slots.</source>
        <translation>هر حساب Zembrio جایگاه‌های دستگاه مخصوص به خود را دارد.</translation>
    </message>
    <message id="deviceLimitNewAccountTitle">
        <source>Create a new account</source>
        <translation>یک حساب جدید بسازید</translation>
    </message>
    <message id="deviceLimitTitle">
        <source>Device limit reached</source>
        <translation>به سقف دستگاه‌ها رسیده‌اید</translation>
    </message>
    <message id="devicesCountUsed">
        <source>%1 of %2 devices used</source>
        <translation>%1 از %2 دستگاه استفاده شده است</translation>
    </message>
    <message id="devicesEmpty">
        <source>No linked devices yet</source>
        <translation>هنوز دستگاهی پیوند نشده است</translation>
    </message>
    <message id="devicesLinkedDate">
        <source>Linked %1</source>
        <translation>پیوندشده در %1</translation>
    </message>
    <message id="devicesLoadFailed">
        <source>Failed to load devices.</source>
        <translation>بارگیری دستگاه‌ها ممکن نشد.</translation>
    </message>
    <message id="devicesSubtitle">
        <source>Devices linked to your account</source>
        <translation>دستگاه‌های پیوندشده به حساب شما</translation>
    </message>
    <message id="devicesThisDevice">
        <source>This device</source>
        <translation>این دستگاه</translation>
    </message>
    <message id="devicesTitle">
        <source>Linked Devices</source>
        <translation>دستگاه‌های پیوندشده</translation>
    </message>
    <message id="devicesUnknownDevice">
        <source>Unknown Device</source>
        <translation>دستگاه ناشناخته</translation>
    </message>
    <message id="devicesUnlinkButton">
        <source>Unlink this device</source>
        <translation>لغو پیوند این دستگاه</translation>
    </message>
    <message id="devicesUnlinkConfirmAction">
        <source>Unlink</source>
        <translation>لغو پیوند</translation>
    </message>
    <message id="devicesUnlinkConfirmBody">
        <source>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</source>
        <translation>با این کار یکی از %2 جایگاه دستگاه شما آزاد و VPN روی این دستگاه قطع می‌شود. همچنان وارد حساب خود می‌مانید و با اتصال دوباره، این دستگاه دوباره پیوند می‌خورد. این ماه %1 بار دیگر می‌توانید پیوند دستگاه را لغو کنید.</translation>
    </message>
    <message id="devicesUnlinkConfirmTitle">
        <source>Unlink this device?</source>
        <translation>پیوند این دستگاه لغو شود؟</translation>
    </message>
    <message id="devicesUnlinkFailed">
        <source>Couldn&apos;t unlink this device. Please try again.</source>
        <translation>لغو پیوند این دستگاه ممکن نشد. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="devicesUnlinkLimitReached">
        <source>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</source>
        <translation>به سقف لغو پیوند دستگاه در این ماه رسیده‌اید. لطفاً ماه آینده دوباره تلاش کنید.</translation>
    </message>
    <message id="devicesUnlinkSuccess">
        <source>This device was unlinked.</source>
        <translation>پیوند این دستگاه لغو شد.</translation>
    </message>
    <message id="devicesUnlinksLeft">
        <source>%1 unlinks left this month</source>
        <translation>%1 بار لغو پیوند در این ماه باقی مانده است</translation>
    </message>
    <message id="english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="errorAlreadyEnrolled">
        <source>Two-factor is already enabled.</source>
        <translation>تأیید دومرحله‌ای از قبل فعال است.</translation>
    </message>
    <message id="errorAlternativeEmailTooLong">
        <source>The alternative email address is too long.</source>
        <translation>ایمیل جایگزین بیش از حد طولانی است.</translation>
    </message>
    <message id="errorEmailAlreadyRegistered">
        <source>An account with this email already exists.</source>
        <translation>حسابی با این ایمیل از قبل وجود دارد.</translation>
    </message>
    <message id="errorInvalidAlternativeEmail">
        <source>Enter a valid alternative email address.</source>
        <translation>یک ایمیل جایگزین معتبر وارد کنید.</translation>
    </message>
    <message id="errorInvalidCode">
        <source>That code is incorrect or expired. Try again.</source>
        <translation>این کد نادرست است یا منقضی شده است. دوباره تلاش کنید.</translation>
    </message>
    <message id="errorInvalidCredentials">
        <source>Incorrect email or password.</source>
        <translation>ایمیل یا رمز عبور نادرست است.</translation>
    </message>
    <message id="errorNoPendingEnrollment">
        <source>Start enrollment again — no pending setup found.</source>
        <translation>راه‌اندازی را دوباره شروع کنید؛ هیچ راه‌اندازی نیمه‌تمامی پیدا نشد.</translation>
    </message>
    <message id="errorNotEnrolled">
        <source>Two-factor is not enabled.</source>
        <translation>تأیید دومرحله‌ای فعال نیست.</translation>
    </message>
    <message id="errorOldPasswordIncorrect">
        <source>Old password is incorrect.</source>
        <translation>رمز عبور فعلی نادرست است.</translation>
    </message>
    <message id="errorPasswordIncorrect">
        <source>Password is incorrect.</source>
        <translation>رمز عبور نادرست است.</translation>
    </message>
    <message id="errorPasswordTooLong">
        <source>Password is too long.</source>
        <translation>رمز عبور بیش از حد طولانی است.</translation>
    </message>
    <message id="errorPushUnavailable">
        <source>Push notifications are not available on this device.</source>
        <translation>اعلان‌های فوری در این دستگاه در دسترس نیستند.</translation>
    </message>
    <message id="errorRequestFailed">
        <source>Request failed (%1).</source>
        <translation>درخواست ناموفق بود (%1).</translation>
    </message>
    <message id="errorSessionExpired">
        <source>Your session has expired. Please sign in again.</source>
        <translation>نشست شما منقضی شده است. لطفاً دوباره وارد شوید.</translation>
    </message>
    <message id="errorSignInFirst">
        <source>Please sign in first.</source>
        <translation>لطفاً ابتدا وارد شوید.</translation>
    </message>
    <message id="farsi">
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message id="fieldLimitReached">
        <source>You have reached the maximum length for this field.</source>
        <translation>به حداکثر طول مجاز این فیلد رسیده‌اید.</translation>
    </message>
    <message id="helpSupportAlternativeEmailLabel">
        <source>Alternative reply email</source>
        <translation>ایمیل جایگزین برای پاسخ</translation>
    </message>
    <message id="helpSupportAlternativeEmailRequired">
        <source>Enter an alternative reply email address.</source>
        <translation>یک ایمیل جایگزین برای پاسخ وارد کنید.</translation>
    </message>
    <message id="helpSupportContactTitle">
        <source>Contact support</source>
        <translation>تماس با پشتیبانی</translation>
    </message>
    <message id="helpSupportDescriptionLabel">
        <source>Description of issue</source>
        <translation>شرح مشکل</translation>
    </message>
    <message id="helpSupportDescriptionRequired">
        <source>Enter a description of the issue.</source>
        <translation>مشکل را شرح دهید.</translation>
    </message>
    <message id="helpSupportDescriptionTooLong">
        <source>Keep the description under 4,000 characters.</source>
        <translation>شرح مشکل باید کمتر از ۴٬۰۰۰ نویسه باشد.</translation>
    </message>
    <message id="helpSupportDiagnosticsDialogTitle">
        <source>Save diagnostics</source>
        <translation>ذخیرهٔ اطلاعات عیب‌یابی</translation>
    </message>
    <message id="helpSupportDiagnosticsFailed">
        <source>Could not save the diagnostics file.</source>
        <translation>ذخیرهٔ فایل عیب‌یابی ممکن نشد.</translation>
    </message>
    <message id="helpSupportDiagnosticsRedactionNote">
        <source>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</source>
        <translation>گزارش‌های برنامه را برای تیم پشتیبانی در فایلی که انتخاب می‌کنید ذخیره می‌کند. پیش از آن توکن‌های ورود، رمزهای دستگاه، گذرواژه‌ها، کدها، نشانی‌های ایمیل، نشانی‌های IP و مسیر پوشهٔ خانگی شما حذف می‌شوند.</translation>
    </message>
    <message id="helpSupportDiagnosticsSaved">
        <source>Diagnostics saved, with the private data listed above removed.</source>
        <translation>اطلاعات عیب‌یابی بدون داده‌های خصوصی فهرست‌شده در بالا ذخیره شد.</translation>
    </message>
    <message id="helpSupportDiagnosticsTitle">
        <source>Diagnostics</source>
        <translation>عیب‌یابی</translation>
    </message>
    <message id="helpSupportEmailDivider">
        <source>Email support request</source>
        <translation>درخواست پشتیبانی از طریق ایمیل</translation>
    </message>
    <message id="helpSupportExportDiagnostics">
        <source>Export diagnostics</source>
        <translation>خروجی گرفتن از اطلاعات عیب‌یابی</translation>
    </message>
    <message id="helpSupportExportingDiagnostics">
        <source>Exporting...</source>
        <translation>در حال خروجی گرفتن...</translation>
    </message>
    <message id="helpSupportOpenTelegram">
        <source>Chat with Telegram support bot</source>
        <translation>گفتگو با ربات پشتیبانی در تلگرام</translation>
    </message>
    <message id="helpSupportSendFailed">
        <source>Failed to send your support request.</source>
        <translation>ارسال درخواست پشتیبانی ممکن نشد.</translation>
    </message>
    <message id="helpSupportSendRequest">
        <source>Send request</source>
        <translation>ارسال درخواست</translation>
    </message>
    <message id="helpSupportSending">
        <source>Sending...</source>
        <translation>در حال ارسال...</translation>
    </message>
    <message id="helpSupportSent">
        <source>Support request sent.</source>
        <translation>درخواست پشتیبانی ارسال شد.</translation>
    </message>
    <message id="helpSupportSignedInAccount">
        <source>Signed in account</source>
        <translation>حساب فعلی</translation>
    </message>
    <message id="helpSupportSignedInAs">
        <source>Signed in as %1</source>
        <translation>با %1 وارد شده‌اید</translation>
    </message>
    <message id="helpSupportTelegramOpenFailed">
        <source>Could not open Telegram support.</source>
        <translation>باز کردن پشتیبانی تلگرام ممکن نشد.</translation>
    </message>
    <message id="homeBrowser">
        <source>Browser</source>
        <translation>مرورگر</translation>
    </message>
    <message id="homeBrowserUnavailable">
        <source>The private browser is not available on this device.</source>
        <translation>مرورگر خصوصی در این دستگاه در دسترس نیست.</translation>
    </message>
    <message id="homeClosingTunnel">
        <source>Closing tunnel...</source>
        <translation>در حال بستن تونل...</translation>
    </message>
    <message id="homeConnecting">
        <source>CONNECTING...</source>
        <translation>در حال اتصال...</translation>
    </message>
    <message id="notificationsReplyPreviewSubtitle">
        <source>Chat notifications show the first line of a reply</source>
        <translation>اعلان‌های گفتگو نخستین خط پاسخ را نشان می‌دهند</translation>
    </message>
    <message id="notificationsReplyPreviewTitle">
        <source>Show reply text</source>
        <translation>نمایش متن پاسخ</translation>
    </message>
    <message id="tunnelTlsError">
        <source>The server's identity could not be verified, so nothing was sent. Please try again later.</source>
        <translation>هویت سرور تأیید نشد، بنابراین چیزی ارسال نشد. لطفاً بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="tunnelCredentialRefused">
        <source>The server did not accept your access. Please try again.</source>
        <translation>سرور دسترسی شما را نپذیرفت. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="tunnelServerUnreachable">
        <source>No server could be reached. Please check your connection and try again.</source>
        <translation>به هیچ سروری دسترسی نبود. لطفاً اتصال خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="homeConnectionFailed">
        <source>Connection failed. Please try again.</source>
        <translation>اتصال ناموفق بود. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="homeConnectionSecured">
        <source>CONNECTION SECURED</source>
        <translation>اتصال امن است</translation>
    </message>
    <message id="homeDisconnecting">
        <source>DISCONNECTING...</source>
        <translation>در حال قطع اتصال...</translation>
    </message>
    <message id="homeEstablishingTunnel">
        <source>Establishing tunnel...</source>
        <translation>در حال برقراری تونل...</translation>
    </message>
    <message id="homeHiUser">
        <source>Hi, %1!</source>
        <translation>سلام %1!</translation>
    </message>
    <message id="homeMacInstallRequired">
        <source>Move Zembrio to Applications, reopen it, then try VPN again.</source>
        <translation>Zembrio را به پوشهٔ Applications منتقل کنید، دوباره بازش کنید و سپس VPN را دوباره امتحان کنید.</translation>
    </message>
    <message id="homeSecureConnection">
        <source>SECURE YOUR CONNECTION</source>
        <translation>اتصال خود را امن کنید</translation>
    </message>
    <message id="homeServiceNotRunning">
        <source>The VPN service is not running. Start it and try again.</source>
        <translation>سرویس VPN در حال اجرا نیست. آن را اجرا کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="homeStateUnreadable">
        <source>Could not read the VPN state. Nothing was changed; please try again.</source>
        <translation>وضعیت VPN خوانده نشد. چیزی تغییر نکرد؛ لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="homeStatusUnknown">
        <source>VPN STATE UNKNOWN</source>
        <translation>وضعیت VPN نامشخص است</translation>
    </message>
    <message id="homeTapCheckStatus">
        <source>Tap to check again</source>
        <translation>برای بررسی دوباره کلیک کنید</translation>
    </message>
    <message id="homeTapDisconnect">
        <source>Tap to disconnect</source>
        <translation>برای قطع اتصال کلیک کنید</translation>
    </message>
    <message id="homeTapSecure">
        <source>Tap to secure connection</source>
        <translation>برای امن کردن اتصال کلیک کنید</translation>
    </message>
    <message id="homeThere">
        <source>there</source>
        <translation>دوست من</translation>
    </message>
    <message id="homeVpnServiceMissing">
        <source>The VPN service is not installed on this computer. Install it, then try again.</source>
        <translation>سرویس VPN روی این رایانه نصب نشده است. آن را نصب کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="homeVpnServiceRefused">
        <source>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</source>
        <translation>این حساب اجازهٔ استفاده از سرویس VPN را ندارد. از مدیر این رایانه بخواهید آن را به کاربران VPN اضافه کند.</translation>
    </message>
    <message id="homeWelcomeBack">
        <source>Welcome back</source>
        <translation>خوش برگشتید</translation>
    </message>
    <message id="introBulletAds">
        <source>Ads account tuning</source>
        <translation>بهینه‌سازی حساب‌های تبلیغاتی</translation>
    </message>
    <message id="introBulletAmazon">
        <source>Amazon store management</source>
        <translation>مدیریت فروشگاه آمازون</translation>
    </message>
    <message id="introBulletLogistics">
        <source>Logistics monitoring</source>
        <translation>پایش لجستیک</translation>
    </message>
    <message id="introBulletStock">
        <source>Stock watching</source>
        <translation>رصد بازار سهام</translation>
    </message>
    <message id="introGetStarted">
        <source>Get started</source>
        <translation>شروع کنید</translation>
    </message>
    <message id="introNext">
        <source>Next</source>
        <translation>بعدی</translation>
    </message>
    <message id="introSkip">
        <source>Skip</source>
        <translation>رد شدن</translation>
    </message>
    <message id="introSlideAgentBody">
        <source>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</source>
        <translation>عامل هوش مصنوعی شخصی خودتان، روی سروری که فقط به شما تعلق دارد — نه یک فضای ابری مشترک. همیشه در دسترس، همیشه خصوصی.</translation>
    </message>
    <message id="introSlideAgentTitle">
        <source>A private AI agent
in your pocket</source>
        <translation>یک عامل هوش مصنوعی خصوصی
در جیب شما</translation>
    </message>
    <message id="introSlideBrowserBody">
        <source>Browse the open web anonymously and push back against surveillance, with no trail left behind.</source>
        <translation>در وب آزاد به‌صورت ناشناس بگردید و بی‌آنکه ردی به جا بگذارید، در برابر نظارت بایستید.</translation>
    </message>
    <message id="introSlideBrowserTitle">
        <source>Anonymous web browser</source>
        <translation>مرورگر وب ناشناس</translation>
    </message>
    <message id="introSlideSecureBody">
        <source>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</source>
        <translation>یک تونل رمزگذاری‌شده و مقاوم در برابر سانسور، هوش مصنوعی و وب‌گردی شما را امن و خصوصی نگه می‌دارد — هر جا که باشید.</translation>
    </message>
    <message id="introSlideSecureTitle">
        <source>Secure connection</source>
        <translation>اتصال امن</translation>
    </message>
    <message id="introSlideSkillsBody">
        <source>Put your agent to work on real tasks:</source>
        <translation>عامل خود را برای کارهای واقعی به کار بگیرید:</translation>
    </message>
    <message id="introSlideSkillsTitle">
        <source>Hundreds of AI skills</source>
        <translation>صدها مهارت هوش مصنوعی</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>زبان</translation>
    </message>
    <message id="lockBiometricFailed">
        <source>Biometric authentication failed. Please try again.</source>
        <translation>احراز هویت بیومتریک ناموفق بود. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="lockDeviceUnauthorized">
        <source>This device is no longer authorized. Please contact support.</source>
        <translation>این دستگاه دیگر مجاز نیست. لطفاً با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message id="lockServerUnreachable">
        <source>Could not reach the server. Check your connection and retry.</source>
        <translation>دسترسی به سرور ممکن نشد. اتصال خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="lockTagline">
        <source>Your private VPN</source>
        <translation>VPN شخصی شما</translation>
    </message>
    <message id="lockUnexpectedError">
        <source>An unexpected error occurred. Please try again.</source>
        <translation>خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="lockVerifyingDevice">
        <source>Verifying device…</source>
        <translation>در حال تأیید دستگاه…</translation>
    </message>
    <message id="metricsAverage10s">
        <source>10s avg %1</source>
        <translation>میانگین ۱۰ ثانیه: %1</translation>
    </message>
    <message id="metricsDownload">
        <source>Download</source>
        <translation>دانلود</translation>
    </message>
    <message id="metricsLatency">
        <source>Latency</source>
        <translation>تأخیر</translation>
    </message>
    <message id="metricsLatencyAverage10s">
        <source>10s avg %1ms</source>
        <translation>میانگین ۱۰ ثانیه: %1 میلی‌ثانیه</translation>
    </message>
    <message id="metricsUpload">
        <source>Upload</source>
        <translation>آپلود</translation>
    </message>
    <message id="navAi">
        <source>AI</source>
        <translation>هوش مصنوعی</translation>
    </message>
    <message id="navMetrics">
        <source>Metrics</source>
        <translation>آمار</translation>
    </message>
    <message id="navSettings">
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message id="navSkills">
        <source>Skills</source>
        <translation>مهارت‌ها</translation>
    </message>
    <message id="notificationOpen">
        <source>Open</source>
        <translation>باز کردن</translation>
    </message>
    <message id="notificationsAllowed">
        <source>Allowed</source>
        <translation>مجاز</translation>
    </message>
    <message id="notificationsAsk">
        <source>Ask</source>
        <translation>پرسیدن</translation>
    </message>
    <message id="notificationsBlocked">
        <source>Blocked</source>
        <translation>مسدود</translation>
    </message>
    <message id="notificationsLoadFailed">
        <source>Failed to load notification settings.</source>
        <translation>بارگیری تنظیمات اعلان ممکن نشد.</translation>
    </message>
    <message id="notificationsOff">
        <source>Off</source>
        <translation>خاموش</translation>
    </message>
    <message id="notificationsOffPermissionBlocked">
        <source>Off · permission blocked</source>
        <translation>خاموش · مجوز مسدود است</translation>
    </message>
    <message id="notificationsOffPermissionNotRequested">
        <source>Off · permission not requested</source>
        <translation>خاموش · مجوز درخواست نشده است</translation>
    </message>
    <message id="notificationsOn">
        <source>On</source>
        <translation>روشن</translation>
    </message>
    <message id="notificationsPermissionDenied">
        <source>App notification permission is not granted</source>
        <translation>مجوز اعلان به برنامه داده نشده است</translation>
    </message>
    <message id="notificationsPermissionEnabled">
        <source>App notification permission is enabled</source>
        <translation>مجوز اعلان برنامه فعال است</translation>
    </message>
    <message id="notificationsPermissionNotGranted">
        <source>Notification permission was not granted.</source>
        <translation>مجوز اعلان داده نشد.</translation>
    </message>
    <message id="notificationsPermissionUnsupported">
        <source>Push permission is not available on this platform</source>
        <translation>مجوز اعلان فوری در این پلتفرم در دسترس نیست</translation>
    </message>
    <message id="notificationsPermissionWillAsk">
        <source>Permission will be requested before turning on</source>
        <translation>پیش از روشن شدن، مجوز درخواست می‌شود</translation>
    </message>
    <message id="notificationsPushTitle">
        <source>Push Notifications</source>
        <translation>اعلان‌های فوری</translation>
    </message>
    <message id="notificationsSubtitle">
        <source>Push alerts from Zembrio</source>
        <translation>اعلان‌های فوری از Zembrio</translation>
    </message>
    <message id="notificationsSystemPermissionTitle">
        <source>System Permission</source>
        <translation>مجوز سیستم</translation>
    </message>
    <message id="notificationsUpdateFailed">
        <source>Failed to update notification settings.</source>
        <translation>به‌روزرسانی تنظیمات اعلان ممکن نشد.</translation>
    </message>
    <message id="passwordHide">
        <source>Hide password</source>
        <translation>پنهان کردن رمز عبور</translation>
    </message>
    <message id="passwordShow">
        <source>Show password</source>
        <translation>نمایش رمز عبور</translation>
    </message>
    <message id="profileAbout">
        <source>About</source>
        <translation>درباره</translation>
    </message>
    <message id="profileAccount">
        <source>Account</source>
        <translation>حساب کاربری</translation>
    </message>
    <message id="profileDeleteAccount">
        <source>Delete Account</source>
        <translation>حذف حساب کاربری</translation>
    </message>
    <message id="profileDevices">
        <source>Devices</source>
        <translation>دستگاه‌ها</translation>
    </message>
    <message id="profileHelpSupport">
        <source>Help &amp; Support</source>
        <translation>راهنما و پشتیبانی</translation>
    </message>
    <message id="profileNotifications">
        <source>Notifications</source>
        <translation>اعلان‌ها</translation>
    </message>
    <message id="profileSecurityPrivacy">
        <source>Security &amp; Privacy</source>
        <translation>امنیت و حریم خصوصی</translation>
    </message>
    <message id="profileSignOut">
        <source>Sign Out</source>
        <translation>خروج از حساب</translation>
    </message>
    <message id="profileTweaks">
        <source>Tweaks</source>
        <translation>تنظیمات آزمایشی</translation>
    </message>
    <message id="refresh">
        <source>Refresh</source>
        <translation>تازه‌سازی</translation>
    </message>
    <message id="resetCodeExpired">
        <source>That code is no longer valid. Request a new one.</source>
        <translation>این کد دیگر معتبر نیست. یک کد جدید درخواست کنید.</translation>
    </message>
    <message id="resetConfirmPassword">
        <source>Confirm new password</source>
        <translation>تکرار رمز عبور جدید</translation>
    </message>
    <message id="resetNewPassword">
        <source>New password</source>
        <translation>رمز عبور جدید</translation>
    </message>
    <message id="resetPasswordTooShort">
        <source>Password must be at least 8 characters.</source>
        <translation>رمز عبور باید دست‌کم ۸ نویسه باشد.</translation>
    </message>
    <message id="resetPasswordUpdated">
        <source>Password updated. Please sign in.</source>
        <translation>رمز عبور به‌روز شد. لطفاً وارد شوید.</translation>
    </message>
    <message id="resetSubmit">
        <source>UPDATE</source>
        <translation>به‌روزرسانی</translation>
    </message>
    <message id="resetText">
        <source>Choose a strong password for %1.</source>
        <translation>یک رمز عبور قوی برای %1 انتخاب کنید.</translation>
    </message>
    <message id="resetTitle">
        <source>Set a new password</source>
        <translation>تعیین رمز عبور جدید</translation>
    </message>
    <message id="retry">
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message id="russian">
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message id="securityChangePasswordSubtitle">
        <source>Requires your current password</source>
        <translation>به رمز عبور فعلی نیاز دارد</translation>
    </message>
    <message id="securityCheckingStatus">
        <source>Checking status...</source>
        <translation>در حال بررسی وضعیت...</translation>
    </message>
    <message id="securityLoad2faFailed">
        <source>Failed to load 2FA status.</source>
        <translation>بارگیری وضعیت تأیید دومرحله‌ای ممکن نشد.</translation>
    </message>
    <message id="securityOn">
        <source>On</source>
        <translation>روشن</translation>
    </message>
    <message id="securitySubtitle">
        <source>Keep your account safe</source>
        <translation>حساب خود را امن نگه دارید</translation>
    </message>
    <message id="securityTwoFactorEnabledManage">
        <source>Enabled · tap to manage</source>
        <translation>فعال · برای مدیریت کلیک کنید</translation>
    </message>
    <message id="securityTwoFactorOffProtect">
        <source>Off · protect your account with an authenticator app</source>
        <translation>خاموش · از حساب خود با یک برنامهٔ احراز هویت محافظت کنید</translation>
    </message>
    <message id="settingsSectionTitle">
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message id="settingsStartAtLogin">
        <source>Start at login</source>
        <translation>اجرا هنگام ورود به سیستم</translation>
    </message>
    <message id="settingsConnectOnStart">
        <source>Connect on start</source>
        <translation>اتصال هنگام اجرا</translation>
    </message>
    <message id="settingsSwitchFailed">
        <source>This setting could not be changed.</source>
        <translation>تغییر این تنظیم ممکن نشد.</translation>
    </message>
    <message id="simplifiedChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="skillInstall">
        <source>Install</source>
        <translation>نصب</translation>
    </message>
    <message id="skillInstalled">
        <source>Installed</source>
        <translation>نصب شد</translation>
    </message>
    <message id="skillInstalling">
        <source>Installing…</source>
        <translation>در حال نصب…</translation>
    </message>
    <message id="skillsAllHeader">
        <source>All</source>
        <translation>همه</translation>
    </message>
    <message id="skillsEmpty">
        <source>No skills found</source>
        <translation>مهارتی پیدا نشد</translation>
    </message>
    <message id="skillsFeaturedHeader">
        <source>Featured</source>
        <translation>برگزیده</translation>
    </message>
    <message id="skillsInstallFailed">
        <source>Install failed</source>
        <translation>نصب ناموفق بود</translation>
    </message>
    <message id="skillsInstalledHeader">
        <source>Installed Skills</source>
        <translation>مهارت‌های نصب‌شده</translation>
    </message>
    <message id="skillsLoadError">
        <source>Could not load skills</source>
        <translation>بارگیری مهارت‌ها ممکن نشد</translation>
    </message>
    <message id="skillsReserveButton">
        <source>Reserve AI Backend</source>
        <translation>رزرو سرور هوش مصنوعی</translation>
    </message>
    <message id="skillsReserveFirstSubtitle">
        <source>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</source>
        <translation>مهارت‌ها روی سرور خصوصی هوش مصنوعی خودتان نصب می‌شوند. ابتدا یک سرور رزرو کنید، سپس برای نصب مهارت‌ها برگردید.</translation>
    </message>
    <message id="skillsReserveFirstTitle">
        <source>Reserve an AI backend first</source>
        <translation>ابتدا یک سرور هوش مصنوعی رزرو کنید</translation>
    </message>
    <message id="skillsSearchHint">
        <source>Search skills</source>
        <translation>جستجوی مهارت‌ها</translation>
    </message>
    <message id="skillsSettingUpAiSubtitle">
        <source>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</source>
        <translation>سرور خصوصی هوش مصنوعی شما در حال آماده‌سازی است. وقتی آماده شد، می‌توانید مهارت‌ها را نصب کنید.</translation>
    </message>
    <message id="skillsSettingUpAiTitle">
        <source>Setting up your AI</source>
        <translation>در حال راه‌اندازی هوش مصنوعی شما</translation>
    </message>
    <message id="skillsViewAiBackend">
        <source>View AI Backend</source>
        <translation>مشاهدهٔ سرور هوش مصنوعی</translation>
    </message>
    <message id="smartTipsExample">
        <source>Example</source>
        <translation>نمونه</translation>
    </message>
    <message id="smartTipsNote">
        <source>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</source>
        <translation>یک نقطهٔ شروع انتخاب کنید، دستور را بازبینی کنید و سپس آن را برای دستیار هوش مصنوعی بفرستید. پیش از شروع هر کاری، کنترل در دست شماست.</translation>
    </message>
    <message id="smartTipsPageSubtitle">
        <source>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</source>
        <translation>ایده‌هایی برای کارهای پس‌زمینه که سرور هوش مصنوعی Zembrio شما می‌تواند با OpenClaw انجام دهد.</translation>
    </message>
    <message id="smartTipsSubtitle">
        <source>Meet Zembrio AI Assistant</source>
        <translation>با دستیار هوش مصنوعی Zembrio آشنا شوید</translation>
    </message>
    <message id="smartTipsTitle">
        <source>Smart Tips</source>
        <translation>نکته‌های هوشمند</translation>
    </message>
    <message id="smartTipsUsePrompt">
        <source>Use Prompt</source>
        <translation>استفاده از این دستور</translation>
    </message>
    <message id="spanish">
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message id="statsMilliseconds">
        <source>%1ms</source>
        <translation>%1 میلی‌ثانیه</translation>
    </message>
    <message id="tipAmazonDescription">
        <source>Track return windows, refund updates, and next actions.</source>
        <translation>مهلت‌های مرجوعی، وضعیت بازپرداخت و کارهای بعدی را دنبال کنید.</translation>
    </message>
    <message id="tipAmazonPrompt">
        <source>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</source>
        <translation>مرجوعی‌های Amazon و وضعیت بازپرداخت‌هایم را زیر نظر بگیر. روزی یک بار بررسی کن، هر تغییری را خلاصه کن و اگر لازم است کاری انجام دهم به من بگو.</translation>
    </message>
    <message id="tipAmazonTitle">
        <source>Amazon returns</source>
        <translation>مرجوعی‌های Amazon</translation>
    </message>
    <message id="tipInboxDescription">
        <source>Turn recurring emails into a focused daily brief.</source>
        <translation>ایمیل‌های تکراری را به یک خلاصهٔ روزانهٔ متمرکز تبدیل کنید.</translation>
    </message>
    <message id="tipInboxPrompt">
        <source>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</source>
        <translation>صندوق‌های ایمیلی را که وصل می‌کنم برای خبرهای سفارش، صورت‌حساب و پشتیبانی بررسی کن. هر روز خلاصه‌ای برایم بفرست و موارد فوری را اول بیاور.</translation>
    </message>
    <message id="tipInboxTitle">
        <source>Inbox triage</source>
        <translation>مرتب‌سازی صندوق ورودی</translation>
    </message>
    <message id="tipPriceDescription">
        <source>Monitor product pages and report meaningful changes.</source>
        <translation>صفحه‌های محصول را زیر نظر بگیرید و از تغییرات مهم باخبر شوید.</translation>
    </message>
    <message id="tipPricePrompt">
        <source>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</source>
        <translation>صفحه‌های محصولی را که برایت می‌فرستم زیر نظر بگیر. روزی یک بار بررسی‌شان کن، تغییرات قیمت یا موجودی را خلاصه کن و هر چیزی را که ارزش اقدام دارد مشخص کن.</translation>
    </message>
    <message id="tipPriceTitle">
        <source>Price watch</source>
        <translation>پایش قیمت</translation>
    </message>
    <message id="tipRenewalDescription">
        <source>Keep subscriptions and trial deadlines from slipping by.</source>
        <translation>نگذارید مهلت اشتراک‌ها و دوره‌های آزمایشی از دستتان برود.</translation>
    </message>
    <message id="tipRenewalPrompt">
        <source>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</source>
        <translation>تمدیدهای پیش رو و پایان دوره‌های آزمایشی را از منابعی که در اختیارت می‌گذارم دنبال کن. هر هفته خلاصه‌ای به من بده و هر چیزی را که در ۷ روز آینده سررسید دارد جداگانه گوشزد کن.</translation>
    </message>
    <message id="tipRenewalTitle">
        <source>Renewal reminders</source>
        <translation>یادآوری تمدید</translation>
    </message>
    <message id="tipResearchDescription">
        <source>Follow a topic and summarize changes on a schedule.</source>
        <translation>یک موضوع را دنبال کنید و تغییراتش را طبق برنامه خلاصه کنید.</translation>
    </message>
    <message id="tipResearchPrompt">
        <source>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</source>
        <translation>موضوع و منابعی را که به تو می‌دهم دنبال کن. هر روز کاری به‌روزرسانی‌ها را بررسی کن و خلاصه‌ای کوتاه بفرست از اینکه چه چیزی تغییر کرده و چرا مهم است.</translation>
    </message>
    <message id="tipResearchTitle">
        <source>Research digest</source>
        <translation>خلاصهٔ پژوهش</translation>
    </message>
    <message id="trayConnect">
        <source>Connect</source>
        <translation>اتصال</translation>
    </message>
    <message id="trayDisconnect">
        <source>Disconnect</source>
        <translation>قطع اتصال</translation>
    </message>
    <message id="trayOpen">
        <source>Open Zembrio</source>
        <translation>باز کردن Zembrio</translation>
    </message>
    <message id="trayQuit">
        <source>Quit</source>
        <translation>خروج</translation>
    </message>
    <message id="tweaksCarrierFollowServer">
        <source>Follow server</source>
        <translation>پیروی از سرور</translation>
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
        <translation>جایگزینی محلی برای عیب‌یابی ترافیک API، مرورگر و VPN.</translation>
    </message>
    <message id="tweaksCarrierTitle">
        <source>VLESS carrier override</source>
        <translation>جایگزینی حامل VLESS</translation>
    </message>
    <message id="tweaksCopy">
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message id="tweaksCurrentGroup">
        <source>Current group: #%1</source>
        <translation>گروه فعلی: #%1</translation>
    </message>
    <message id="tweaksCurrentGroupUnavailable">
        <source>Current group: unavailable</source>
        <translation>گروه فعلی: نامشخص</translation>
    </message>
    <message id="tweaksFirstTimeUse">
        <source>First Time Use</source>
        <translation>اولین استفاده</translation>
    </message>
    <message id="tweaksHideServerGroups">
        <source>Hide Server Groups</source>
        <translation>پنهان کردن گروه‌های سرور</translation>
    </message>
    <message id="tweaksNoServersForGroup">
        <source>No servers found for active group</source>
        <translation>سروری برای گروه فعال یافت نشد</translation>
    </message>
    <message id="tweaksNoTunnelContext">
        <source>No active tunnel context</source>
        <translation>تونل فعالی وجود ندارد</translation>
    </message>
    <message id="tweaksReset">
        <source>Reset</source>
        <translation>بازنشانی</translation>
    </message>
    <message id="tweaksResetAppStateBody">
        <source>This clears local login, device, cache, and chat data.</source>
        <translation>داده‌های محلی ورود، دستگاه، حافظهٔ پنهان و گفتگو پاک می‌شود.</translation>
    </message>
    <message id="tweaksResetAppStateTitle">
        <source>Reset app state?</source>
        <translation>وضعیت برنامه بازنشانی شود؟</translation>
    </message>
    <message id="tweaksResetFailed">
        <source>Reset failed: %1</source>
        <translation>بازنشانی ناموفق بود: %1</translation>
    </message>
    <message id="tweaksResetIntroPages">
        <source>Reset Intro Pages</source>
        <translation>بازنشانی صفحه‌های معرفی</translation>
    </message>
    <message id="tweaksResetMonthlyUnlinks">
        <source>Reset Monthly Unlinks</source>
        <translation>بازنشانی لغو پیوندهای ماهانه</translation>
    </message>
    <message id="tweaksResetUnlinksBody">
        <source>This clears the server-side device unlink counter for this account. Device verification is required.</source>
        <translation>این کار شمارندهٔ لغو پیوند دستگاه این حساب را در سرور پاک می‌کند. تأیید دستگاه لازم است.</translation>
    </message>
    <message id="tweaksResetUnlinksTitle">
        <source>Reset monthly unlink count?</source>
        <translation>شمارندهٔ لغو پیوند ماهانه بازنشانی شود؟</translation>
    </message>
    <message id="tweaksSendTestNotification">
        <source>Send Test Expiry Notification</source>
        <translation>ارسال اعلان آزمایشی انقضا</translation>
    </message>
    <message id="tweaksServerGroupsCopied">
        <source>Server groups copied.</source>
        <translation>گروه‌های سرور کپی شد.</translation>
    </message>
    <message id="tweaksShowServerGroups">
        <source>Show Server Groups</source>
        <translation>نمایش گروه‌های سرور</translation>
    </message>
    <message id="tweaksTestLanguage">
        <source>Test Language</source>
        <translation>زبان آزمایشی</translation>
    </message>
    <message id="tweaksTestLanguageWithValue">
        <source>Test Language: %1</source>
        <translation>زبان آزمایشی: %1</translation>
    </message>
    <message id="tweaksTestNotificationScheduled">
        <source>Test notification fires in 5 seconds</source>
        <translation>اعلان آزمایشی تا 5 ثانیهٔ دیگر نمایش داده می‌شود</translation>
    </message>
    <message id="tweaksUnlinksReset">
        <source>Monthly unlink count reset.</source>
        <translation>شمارندهٔ لغو پیوند ماهانه بازنشانی شد.</translation>
    </message>
    <message id="twoFactorAuthenticatorStatus">
        <source>Authenticator: %1</source>
        <translation>برنامهٔ احراز هویت: %1</translation>
    </message>
    <message id="twoFactorCopySecret">
        <source>Copy the key</source>
        <translation>کپی کردن کلید</translation>
    </message>
    <message id="twoFactorDisableConfirm">
        <source>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</source>
        <translation>برای تأیید خاموش کردن تأیید دومرحله‌ای، یک کد ۶ رقمی از برنامهٔ احراز هویت خود وارد کنید.</translation>
    </message>
    <message id="twoFactorDisableFailed">
        <source>Disable failed.</source>
        <translation>غیرفعال‌سازی ناموفق بود.</translation>
    </message>
    <message id="twoFactorDisabledSnack">
        <source>Two-factor authentication disabled.</source>
        <translation>تأیید دومرحله‌ای غیرفعال شد.</translation>
    </message>
    <message id="twoFactorEnabledSnack">
        <source>Two-factor authentication enabled.</source>
        <translation>تأیید دومرحله‌ای فعال شد.</translation>
    </message>
    <message id="twoFactorEnrollmentStartFailed">
        <source>Failed to start enrollment.</source>
        <translation>شروع راه‌اندازی ممکن نشد.</translation>
    </message>
    <message id="twoFactorEnterCode">
        <source>Enter the 6-digit code from your app.</source>
        <translation>کد ۶ رقمی برنامهٔ خود را وارد کنید.</translation>
    </message>
    <message id="twoFactorEnterCodeStep">
        <source>2. Enter the 6-digit code from the app</source>
        <translation>۲. کد ۶ رقمی برنامه را وارد کنید</translation>
    </message>
    <message id="twoFactorLoginCodeLabel">
        <source>Authentication code</source>
        <translation>کد احراز هویت</translation>
    </message>
    <message id="twoFactorLoginCodeLength">
        <source>Enter the 6-digit code from your app.</source>
        <translation>کد ۶ رقمی برنامه‌تان را وارد کنید.</translation>
    </message>
    <message id="twoFactorLoginCodeRequired">
        <source>Enter the 6-digit code from your authenticator app.</source>
        <translation>کد ۶ رقمی برنامهٔ احراز هویت خود را وارد کنید.</translation>
    </message>
    <message id="twoFactorLoginInvalidCode">
        <source>Invalid or expired code. Try again.</source>
        <translation>کد نامعتبر است یا منقضی شده است. دوباره تلاش کنید.</translation>
    </message>
    <message id="twoFactorLoginSubmit">
        <source>Verify and sign in</source>
        <translation>تأیید و ورود</translation>
    </message>
    <message id="twoFactorLoginText">
        <source>Enter the 6-digit code from your authenticator app to finish signing in as %1.</source>
        <translation>برای تکمیل ورود با %1، کد ۶ رقمی برنامهٔ احراز هویت خود را وارد کنید.</translation>
    </message>
    <message id="twoFactorLoginTitle">
        <source>Two-factor required</source>
        <translation>تأیید دومرحله‌ای لازم است</translation>
    </message>
    <message id="twoFactorManualKeyPrompt">
        <source>Can&apos;t scan? Enter this key manually:</source>
        <translation>نمی‌توانید اسکن کنید؟ این کلید را دستی وارد کنید:</translation>
    </message>
    <message id="twoFactorOffDescription">
        <source>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</source>
        <translation>از برنامه‌ای مانند Google Authenticator، Authy یا 1Password برای ساختن کدهای یک‌بارمصرف هنگام ورود استفاده کنید.</translation>
    </message>
    <message id="twoFactorOnDescription">
        <source>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</source>
        <translation>تأیید دومرحله‌ای روی حساب شما فعال است. هنگام هر ورود، کدی از برنامهٔ احراز هویت از شما خواسته می‌شود.</translation>
    </message>
    <message id="twoFactorQrCode">
        <source>QR code for your authenticator app</source>
        <translation>کد QR برای برنامهٔ احراز هویت شما</translation>
    </message>
    <message id="twoFactorScanCodeStep">
        <source>1. Scan this code with your authenticator app</source>
        <translation>۱. این کد را با برنامهٔ احراز هویت خود اسکن کنید</translation>
    </message>
    <message id="twoFactorSecretCopied">
        <source>Secret copied to clipboard.</source>
        <translation>کلید مخفی در کلیپ‌بورد کپی شد.</translation>
    </message>
    <message id="twoFactorSetup">
        <source>Set up authenticator</source>
        <translation>راه‌اندازی برنامهٔ احراز هویت</translation>
    </message>
    <message id="twoFactorSubtitle">
        <source>Adds a one-time code to every sign-in.</source>
        <translation>به هر ورود، یک کد یک‌بارمصرف اضافه می‌کند.</translation>
    </message>
    <message id="twoFactorTitle">
        <source>Authenticator (2FA)</source>
        <translation>برنامهٔ احراز هویت (2FA)</translation>
    </message>
    <message id="twoFactorTurnOff">
        <source>Turn off</source>
        <translation>خاموش کردن</translation>
    </message>
    <message id="twoFactorTurnOffButton">
        <source>Turn off two-factor</source>
        <translation>خاموش کردن تأیید دومرحله‌ای</translation>
    </message>
    <message id="twoFactorVerificationFailed">
        <source>Verification failed.</source>
        <translation>تأیید ناموفق بود.</translation>
    </message>
    <message id="twoFactorVerifyEnable">
        <source>Verify and enable</source>
        <translation>تأیید و فعال‌سازی</translation>
    </message>
    <message id="verifyAlreadyVerified">
        <source>This account is already verified — please sign in.</source>
        <translation>این حساب قبلاً تأیید شده است؛ لطفاً وارد شوید.</translation>
    </message>
    <message id="verifyBack">
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message id="verifyCodeLabel">
        <source>Verification code</source>
        <translation>کد تأیید</translation>
    </message>
    <message id="verifyCodeResent">
        <source>Code resent to %1</source>
        <translation>کد دوباره به %1 ارسال شد</translation>
    </message>
    <message id="verifyEmailSubtitle">
        <source>Enter the 6-digit code we sent to %1.</source>
        <translation>کد ۶ رقمی ارسال‌شده به %1 را وارد کنید.</translation>
    </message>
    <message id="verifyEmailTitle">
        <source>Verify your email</source>
        <translation>ایمیل خود را تأیید کنید</translation>
    </message>
    <message id="verifyInvalidCode">
        <source>That code is invalid or has expired.</source>
        <translation>این کد نامعتبر است یا منقضی شده است.</translation>
    </message>
    <message id="verifyResendCode">
        <source>Resend code</source>
        <translation>ارسال دوباره کد</translation>
    </message>
    <message id="verifyResendError">
        <source>Could not resend code. Try again later.</source>
        <translation>ارسال دوباره کد ممکن نشد. بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="verifyResendIn">
        <source>Resend code in %1s</source>
        <translation>ارسال دوباره کد تا %1 ثانیه دیگر</translation>
    </message>
    <message id="verifyResetSubtitle">
        <source>Enter the 6-digit code we sent to %1 to continue.</source>
        <translation>برای ادامه، کد ۶ رقمی ارسال‌شده به %1 را وارد کنید.</translation>
    </message>
    <message id="verifyResetTitle">
        <source>Reset your password</source>
        <translation>بازنشانی رمز عبور</translation>
    </message>
    <message id="vpnExpiryNotif10min">
        <source>Tap to renew — expires in 10 minutes</source>
        <translation>برای تمدید کلیک کنید — ۱۰ دقیقهٔ دیگر منقضی می‌شود</translation>
    </message>
    <message id="vpnExpiryNotif1min">
        <source>Tap to renew — expires in 1 minute</source>
        <translation>برای تمدید کلیک کنید — ۱ دقیقهٔ دیگر منقضی می‌شود</translation>
    </message>
    <message id="vpnExpiryNotif5min">
        <source>Tap to renew — expires in 5 minutes</source>
        <translation>برای تمدید کلیک کنید — ۵ دقیقهٔ دیگر منقضی می‌شود</translation>
    </message>
    <message id="vpnExpiryNotifTitle">
        <source>VPN session expiring</source>
        <translation>نشست VPN در حال پایان است</translation>
    </message>
    <message id="vpnRenewDone">
        <source>Done</source>
        <translation>تمام</translation>
    </message>
    <message id="vpnRenewError">
        <source>Renewal failed. Tap to retry.</source>
        <translation>تمدید ناموفق بود. برای تلاش دوباره کلیک کنید.</translation>
    </message>
    <message id="vpnRenewExpiresIn">
        <source>Expires in %1</source>
        <translation>%1 دیگر منقضی می‌شود</translation>
    </message>
    <message id="vpnRenewRenewing">
        <source>Renewing your session…</source>
        <translation>در حال تمدید نشست…</translation>
    </message>
    <message id="vpnRenewSuccess">
        <source>Connected — session renewed</source>
        <translation>متصل — نشست تمدید شد</translation>
    </message>
    <message id="vpnRenewTitle">
        <source>Renew Session</source>
        <translation>تمدید نشست</translation>
    </message>

</context>
</TS>
