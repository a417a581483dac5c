<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>Zembrio</name>
    <message id="a11yCloseSheet">
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message id="a11yDismissNotice">
        <source>Dismiss</source>
        <translation>Скрыть</translation>
    </message>
    <message id="a11yHidePassword">
        <source>Hide password</source>
        <translation>Скрыть пароль</translation>
    </message>
    <message id="a11yShowPassword">
        <source>Show password</source>
        <translation>Показать пароль</translation>
    </message>
    <message id="aboutCopyright">
        <source>Copyright</source>
        <translation>Авторские права</translation>
    </message>
    <message id="aboutCustomerService">
        <source>Customer Service</source>
        <translation>Служба поддержки</translation>
    </message>
    <message id="aboutLoading">
        <source>Loading...</source>
        <translation>Загрузка...</translation>
    </message>
    <message id="aboutNoEmailApp">
        <source>No email app is available.</source>
        <translation>Нет доступного почтового приложения.</translation>
    </message>
    <message id="aboutPrivacyOpenFailed">
        <source>Unable to open privacy policy.</source>
        <translation>Не удалось открыть политику конфиденциальности.</translation>
    </message>
    <message id="aboutPrivacyPolicy">
        <source>Privacy Policy</source>
        <translation>Политика конфиденциальности</translation>
    </message>
    <message id="aboutSubtitle">
        <source>Zembrio app information</source>
        <translation>Информация о приложении Zembrio</translation>
    </message>
    <message id="aboutSupportEmailSubject">
        <source>Zembrio support</source>
        <translation>Поддержка Zembrio</translation>
    </message>
    <message id="aboutTermsOfUse">
        <source>Terms of Use</source>
        <translation>Условия использования</translation>
    </message>
    <message id="aboutTermsOpenFailed">
        <source>Unable to open terms of use.</source>
        <translation>Не удалось открыть условия использования.</translation>
    </message>
    <message id="aboutUnavailable">
        <source>Unavailable</source>
        <translation>Недоступно</translation>
    </message>
    <message id="aboutVersion">
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message id="aboutViewOnline">
        <source>View online</source>
        <translation>Открыть в браузере</translation>
    </message>
    <message id="aiAssistantSubtitle">
        <source>Ask anything</source>
        <translation>Спросите что угодно</translation>
    </message>
    <message id="aiAssistantTitle">
        <source>AI Assistant</source>
        <translation>ИИ-ассистент</translation>
    </message>
    <message id="aiBackendDeleteButton">
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message id="aiBackendDeleteFailed">
        <source>Delete failed: %1</source>
        <translation>Не удалось удалить: %1</translation>
    </message>
    <message id="aiBackendDeleteMessage">
        <source>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</source>
        <translation>Ваш выделенный ИИ-сервер будет удалён безвозвратно. Новый можно зарезервировать в любой момент.</translation>
    </message>
    <message id="aiBackendDeleteTitle">
        <source>Delete AI Backend?</source>
        <translation>Удалить ИИ-сервер?</translation>
    </message>
    <message id="aiBackendReserveButton">
        <source>Reserve</source>
        <translation>Зарезервировать</translation>
    </message>
    <message id="aiBackendReserveFailed">
        <source>Could not reserve AI backend. Please try again.</source>
        <translation>Не удалось зарезервировать ИИ-сервер. Попробуйте ещё раз.</translation>
    </message>
    <message id="aiBackendReserveSubtitle">
        <source>Get your own private AI on a dedicated server.</source>
        <translation>Личный ИИ на выделенном сервере — только для вас.</translation>
    </message>
    <message id="aiBackendReserveTitle">
        <source>Reserve AI Backend</source>
        <translation>Зарезервировать ИИ-сервер</translation>
    </message>
    <message id="aiBackendRestartButton">
        <source>Restart</source>
        <translation>Перезапустить</translation>
    </message>
    <message id="aiBackendRestartFailed">
        <source>Restart failed: %1</source>
        <translation>Не удалось перезапустить: %1</translation>
    </message>
    <message id="aiBackendRestartingSnack">
        <source>AI backend restarting…</source>
        <translation>ИИ-сервер перезапускается…</translation>
    </message>
    <message id="aiBackendSettingUpSubtitle">
        <source>Your private AI backend is being provisioned…</source>
        <translation>Ваш личный ИИ-сервер готовится…</translation>
    </message>
    <message id="aiBackendSettingUpTitle">
        <source>Setting Up Your AI</source>
        <translation>Настраиваем ваш ИИ</translation>
    </message>
    <message id="aiBackendUnavailableSubtitle">
        <source>Could not reach the AI backend. Tap to retry.</source>
        <translation>Не удалось связаться с ИИ-сервером. Нажмите, чтобы повторить.</translation>
    </message>
    <message id="aiBackendUnavailableTitle">
        <source>AI Backend Unavailable</source>
        <translation>ИИ-сервер недоступен</translation>
    </message>
    <message id="aiModel">
        <source>AI Model</source>
        <translation>ИИ-модель</translation>
    </message>
    <message id="aiModelAdvanced">
        <source>Advanced</source>
        <translation>Продвинутая</translation>
    </message>
    <message id="aiModelAdvancedDescription">
        <source>For complex, challenging work</source>
        <translation>Для сложных и трудоёмких задач</translation>
    </message>
    <message id="aiModelApplyFailed">
        <source>Your AI server did not switch models; it keeps the one that is selected. Try again.</source>
        <translation>Ваш ИИ-сервер не сменил модель и продолжает работать с выбранной. Попробуйте ещё раз.</translation>
    </message>
    <message id="aiModelLite">
        <source>Lite</source>
        <translation>Лёгкая</translation>
    </message>
    <message id="aiModelLiteDescription">
        <source>Fast &amp; efficient for everyday chat</source>
        <translation>Быстрая и экономная для повседневного общения</translation>
    </message>
    <message id="aiModelSheetSubtitle">
        <source>Pick the model that answers your chats</source>
        <translation>Выберите модель, которая отвечает в ваших чатах</translation>
    </message>
    <message id="aiModelStandard">
        <source>Standard</source>
        <translation>Стандартная</translation>
    </message>
    <message id="aiModelStandardDescription">
        <source>Balanced — great for most tasks</source>
        <translation>Сбалансированная — подходит для большинства задач</translation>
    </message>
    <message id="aiModelUpdateFailed">
        <source>Could not update the AI model. Try again.</source>
        <translation>Не удалось изменить модель ИИ. Попробуйте ещё раз.</translation>
    </message>
    <message id="aiUsageRequestsThisWeek">
        <source>%1 requests this week</source>
        <translation>Запросов за неделю: %1</translation>
    </message>
    <message id="aiUsageTitle">
        <source>AI Usage</source>
        <translation>Использование ИИ</translation>
    </message>
    <message id="aiUsageUnavailable">
        <source>Usage unavailable</source>
        <translation>Данные об использовании недоступны</translation>
    </message>
    <message id="aiUsageWeeklyLimit">
        <source>%1 of weekly limit</source>
        <translation>%1 недельного лимита</translation>
    </message>
    <message id="appTitle">
        <source>Zembrio</source>
        <translation>Zembrio</translation>
    </message>
    <message id="authConfirmPassword">
        <source>Confirm Password</source>
        <translation>Подтверждение пароля</translation>
    </message>
    <message id="authConfirmRequired">
        <source>Please confirm your password</source>
        <translation>Пожалуйста, подтвердите пароль</translation>
    </message>
    <message id="authDeviceFailed">
        <source>Device authentication failed. Restart the app.</source>
        <translation>Не удалось аутентифицировать устройство. Перезапустите приложение.</translation>
    </message>
    <message id="authDeviceNotReady">
        <source>Device not ready. Restart the app and try again.</source>
        <translation>Устройство не готово. Перезапустите приложение и попробуйте снова.</translation>
    </message>
    <message id="authEmail">
        <source>Email</source>
        <translation>Эл. почта</translation>
    </message>
    <message id="authEmailRequired">
        <source>Email is required</source>
        <translation>Укажите адрес эл. почты</translation>
    </message>
    <message id="authEmailSample">
        <source>name@example.com</source>
        <translation>ivan@example.com</translation>
    </message>
    <message id="authEnterEmailFirst">
        <source>Enter your email first.</source>
        <translation>Сначала введите адрес эл. почты.</translation>
    </message>
    <message id="authForgotPassword">
        <source>Forgot password?</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message id="authGenericError">
        <source>Something went wrong. Please try again.</source>
        <translation>Что-то пошло не так. Попробуйте ещё раз.</translation>
    </message>
    <message id="authGo">
        <source>GO!</source>
        <translation>ВПЕРЁД!</translation>
    </message>
    <message id="authHaveAccount">
        <source>Already have an account? </source>
        <translation>Уже есть аккаунт? </translation>
    </message>
    <message id="authJoinUs">
        <source>Join us!</source>
        <translation>Присоединяйтесь!</translation>
    </message>
    <message id="authNetworkError">
        <source>Network connection issue. Please check your connection and try again later.</source>
        <translation>Проблема с подключением к сети. Проверьте соединение и повторите попытку позже.</translation>
    </message>
    <message id="authNoAccount">
        <source>Don’t have an account? </source>
        <translation>Нет аккаунта? </translation>
    </message>
    <message id="authPassword">
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message id="authPasswordMinimum">
        <source>Minimum 8 characters</source>
        <translation>Минимум 8 символов</translation>
    </message>
    <message id="authPasswordRequired">
        <source>Password is required</source>
        <translation>Введите пароль</translation>
    </message>
    <message id="authPasswordsMismatch">
        <source>Passwords do not match</source>
        <translation>Пароли не совпадают</translation>
    </message>
    <message id="authRegister">
        <source>Register</source>
        <translation>Зарегистрироваться</translation>
    </message>
    <message id="authRegisterSubtitle">
        <source>Create a new account.</source>
        <translation>Создайте новый аккаунт.</translation>
    </message>
    <message id="authSignIn">
        <source>Sign in</source>
        <translation>Войти</translation>
    </message>
    <message id="authSignInSubtitle">
        <source>Sign in to continue.</source>
        <translation>Войдите, чтобы продолжить.</translation>
    </message>
    <message id="authTermsNoticeConnector">
        <source> and </source>
        <translation> и </translation>
    </message>
    <message id="authTermsNoticePrefix">
        <source>By registering, you agree to Zembrio&apos;s </source>
        <translation>Регистрируясь, вы принимаете </translation>
    </message>
    <message id="authTermsNoticePrivacy">
        <source>Privacy Policy</source>
        <translation>Политику конфиденциальности</translation>
    </message>
    <message id="authTermsNoticeSuffix">
        <source>.</source>
        <translation> Zembrio.</translation>
    </message>
    <message id="authTermsNoticeTerms">
        <source>Terms of Use</source>
        <translation>Условия использования</translation>
    </message>
    <message id="authValidEmail">
        <source>Enter a valid email</source>
        <translation>Введите корректный адрес эл. почты</translation>
    </message>
    <message id="authWelcome">
        <source>Welcome!</source>
        <translation>Добро пожаловать!</translation>
    </message>
    <message id="automatic">
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message id="badConnectionMessage">
        <source>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</source>
        <translation>Zembrio сейчас не может подключиться к сети. Проверьте подключение к интернету и попробуйте снова.</translation>
    </message>
    <message id="badConnectionTitle">
        <source>No connection</source>
        <translation>Нет подключения</translation>
    </message>
    <message id="browserBack">
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message id="browserCloseTab">
        <source>Close tab</source>
        <translation>Закрыть вкладку</translation>
    </message>
    <message id="browserDeviceLimit">
        <source>Device limit reached. Remove another device to use the browser proxy on this device.</source>
        <translation>Достигнут лимит устройств. Чтобы использовать прокси браузера на этом устройстве, удалите другое устройство.</translation>
    </message>
    <message id="browserForward">
        <source>Forward</source>
        <translation>Вперёд</translation>
    </message>
    <message id="browserGo">
        <source>Go</source>
        <translation>Перейти</translation>
    </message>
    <message id="browserNewTab">
        <source>New tab</source>
        <translation>Новая вкладка</translation>
    </message>
    <message id="browserProxyFailed">
        <source>Browser proxy failed to start.</source>
        <translation>Не удалось запустить прокси браузера.</translation>
    </message>
    <message id="browserProxyUnsupported">
        <source>The private browser is not available on this device.</source>
        <translation>Частный браузер недоступен на этом устройстве.</translation>
    </message>
    <message id="browserReload">
        <source>Reload</source>
        <translation>Перезагрузить</translation>
    </message>
    <message id="browserSearchHint">
        <source>Search or enter address</source>
        <translation>Введите запрос или адрес</translation>
    </message>
    <message id="browserSignInAgain">
        <source>Please sign in again before using the browser proxy.</source>
        <translation>Войдите снова, чтобы пользоваться прокси браузера.</translation>
    </message>
    <message id="browserStop">
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message id="browserTabs">
        <source>Tabs</source>
        <translation>Вкладки</translation>
    </message>
    <message id="browserUnlockAgain">
        <source>Please unlock the app again before using the browser proxy.</source>
        <translation>Снова разблокируйте приложение, чтобы пользоваться прокси браузера.</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message id="changePasswordAtLeast8">
        <source>At least 8 characters</source>
        <translation>Не менее 8 символов</translation>
    </message>
    <message id="changePasswordConfirm">
        <source>Confirm new password</source>
        <translation>Подтвердите новый пароль</translation>
    </message>
    <message id="changePasswordCurrent">
        <source>Current password</source>
        <translation>Текущий пароль</translation>
    </message>
    <message id="changePasswordMustDiffer">
        <source>Must differ from current password</source>
        <translation>Должен отличаться от текущего</translation>
    </message>
    <message id="changePasswordNew">
        <source>New password</source>
        <translation>Новый пароль</translation>
    </message>
    <message id="changePasswordRequired">
        <source>Required</source>
        <translation>Обязательное поле</translation>
    </message>
    <message id="changePasswordSubtitle">
        <source>Enter your current password and a new one.</source>
        <translation>Введите текущий пароль и новый.</translation>
    </message>
    <message id="changePasswordTitle">
        <source>Change Password</source>
        <translation>Смена пароля</translation>
    </message>
    <message id="changePasswordUpdate">
        <source>Update password</source>
        <translation>Обновить пароль</translation>
    </message>
    <message id="changePasswordUpdateFailed">
        <source>Failed to update password. Please try again.</source>
        <translation>Не удалось обновить пароль. Попробуйте ещё раз.</translation>
    </message>
    <message id="chatClearRecord">
        <source>Clear chat record</source>
        <translation>Очистить историю чата</translation>
    </message>
    <message id="chatConnected">
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message id="chatConnecting">
        <source>Connecting...</source>
        <translation>Подключение...</translation>
    </message>
    <message id="chatDisconnected">
        <source>Disconnected</source>
        <translation>Отключено</translation>
    </message>
    <message id="chatExport">
        <source>Export conversation…</source>
        <translation>Экспортировать переписку…</translation>
    </message>
    <message id="chatExportDialogTitle">
        <source>Export conversation</source>
        <translation>Экспорт переписки</translation>
    </message>
    <message id="chatExportDone">
        <source>Conversation exported.</source>
        <translation>Переписка экспортирована.</translation>
    </message>
    <message id="chatExportFailed">
        <source>Could not export the conversation.</source>
        <translation>Не удалось экспортировать переписку.</translation>
    </message>
    <message id="chatFailureCertificate">
        <source>Your AI server could not prove who it is, so the chat was not opened.</source>
        <translation>Ваш ИИ-сервер не смог подтвердить свою подлинность, поэтому чат не открыт.</translation>
    </message>
    <message id="chatFailureLost">
        <source>The connection to your AI server was lost.</source>
        <translation>Соединение с вашим ИИ-сервером потеряно.</translation>
    </message>
    <message id="chatFailureNotReady">
        <source>Your AI server is not ready yet.</source>
        <translation>Ваш ИИ-сервер ещё не готов.</translation>
    </message>
    <message id="chatFailureOther">
        <source>Could not open the chat.</source>
        <translation>Не удалось открыть чат.</translation>
    </message>
    <message id="chatFailureTimeout">
        <source>Your AI server did not answer in time.</source>
        <translation>Ваш ИИ-сервер не ответил вовремя.</translation>
    </message>
    <message id="chatFailureUnreachable">
        <source>Could not reach your AI server.</source>
        <translation>Не удалось связаться с вашим ИИ-сервером.</translation>
    </message>
    <message id="chatInputHint">
        <source>Type a message…</source>
        <translation>Введите сообщение…</translation>
    </message>
    <message id="chatMessageCut">
        <source>The rest of this message was left out: it was too long.</source>
        <translation>Остаток этого сообщения опущен: оно слишком длинное.</translation>
    </message>
    <message id="chatNotificationNewReply">
        <source>New reply</source>
        <translation>Новый ответ</translation>
    </message>
    <message id="chatOptions">
        <source>Chat options</source>
        <translation>Параметры чата</translation>
    </message>
    <message id="chatSearchClose">
        <source>Close search</source>
        <translation>Закрыть поиск</translation>
    </message>
    <message id="chatSearchNewer">
        <source>Newer match</source>
        <translation>Следующее совпадение</translation>
    </message>
    <message id="chatSearchNoResults">
        <source>No messages found</source>
        <translation>Сообщения не найдены</translation>
    </message>
    <message id="chatSearchOlder">
        <source>Older match</source>
        <translation>Предыдущее совпадение</translation>
    </message>
    <message id="chatSearchOpen">
        <source>Search messages</source>
        <translation>Поиск сообщений</translation>
    </message>
    <message id="chatSearchPosition">
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message id="chatSearchUnavailable">
        <source>Search is not available.</source>
        <translation>Поиск недоступен.</translation>
    </message>
    <message id="chatSend">
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message id="chatTyping">
        <source>Assistant is typing</source>
        <translation>Ассистент печатает</translation>
    </message>
    <message id="chooseLanguage">
        <source>Choose language</source>
        <translation>Выберите язык</translation>
    </message>
    <message id="deleteAccountConfirmBody">
        <source>This permanently deletes your account and all of its data. This cannot be undone.</source>
        <translation>Аккаунт и все его данные будут удалены навсегда. Это действие нельзя отменить.</translation>
    </message>
    <message id="deleteAccountConfirmButton">
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message id="deleteAccountConfirmTitle">
        <source>Delete account?</source>
        <translation>Удалить аккаунт?</translation>
    </message>
    <message id="deleteAccountEnterPassword">
        <source>Enter your password to confirm.</source>
        <translation>Введите пароль для подтверждения.</translation>
    </message>
    <message id="deleteAccountFailed">
        <source>Failed to delete account. Please try again.</source>
        <translation>Не удалось удалить аккаунт. Попробуйте ещё раз.</translation>
    </message>
    <message id="deleteAccountSubmit">
        <source>Delete my account</source>
        <translation>Удалить мой аккаунт</translation>
    </message>
    <message id="deleteAccountSubtitle">
        <source>Permanently remove your account and data.</source>
        <translation>Безвозвратное удаление аккаунта и данных.</translation>
    </message>
    <message id="deleteAccountWarning">
        <source>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</source>
        <translation>Удаление аккаунта необратимо. Вместе с ним будут удалены привязанные устройства, ваш ИИ-сервер с установленными навыками и история. Это действие нельзя отменить.</translation>
    </message>
    <message id="deviceLimitBody">
        <source>Your device slots are full. To use Zembrio on this device:</source>
        <translation>Все места для устройств заняты. Чтобы пользоваться Zembrio на этом устройстве:</translation>
    </message>
    <message id="deviceLimitClose">
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message id="deviceLimitFreeSlotBody">
        <source>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</source>
        <translation>Откройте Zembrio на устройстве, которым больше не пользуетесь, и нажмите «Отвязать это устройство» на странице «Устройства».</translation>
    </message>
    <message id="deviceLimitFreeSlotTitle">
        <source>Free up a slot</source>
        <translation>Освободите место</translation>
    </message>
    <message id="deviceLimitNewAccountBody">
        <source>Each Zembrio account comes with its own device slots.</source>
        <translation>У каждого аккаунта Zembrio свои места для устройств.</translation>
    </message>
    <message id="deviceLimitNewAccountTitle">
        <source>Create a new account</source>
        <translation>Создайте новый аккаунт</translation>
    </message>
    <message id="deviceLimitTitle">
        <source>Device limit reached</source>
        <translation>Достигнут лимит устройств</translation>
    </message>
    <message id="devicesCountUsed">
        <source>%1 of %2 devices used</source>
        <translation>Использовано устройств: %1 из %2</translation>
    </message>
    <message id="devicesEmpty">
        <source>No linked devices yet</source>
        <translation>Привязанных устройств пока нет</translation>
    </message>
    <message id="devicesLinkedDate">
        <source>Linked %1</source>
        <translation>Привязано %1</translation>
    </message>
    <message id="devicesLoadFailed">
        <source>Failed to load devices.</source>
        <translation>Не удалось загрузить устройства.</translation>
    </message>
    <message id="devicesSubtitle">
        <source>Devices linked to your account</source>
        <translation>Устройства, привязанные к аккаунту</translation>
    </message>
    <message id="devicesThisDevice">
        <source>This device</source>
        <translation>Это устройство</translation>
    </message>
    <message id="devicesTitle">
        <source>Linked Devices</source>
        <translation>Привязанные устройства</translation>
    </message>
    <message id="devicesUnknownDevice">
        <source>Unknown Device</source>
        <translation>Неизвестное устройство</translation>
    </message>
    <message id="devicesUnlinkButton">
        <source>Unlink this device</source>
        <translation>Отвязать это устройство</translation>
    </message>
    <message id="devicesUnlinkConfirmAction">
        <source>Unlink</source>
        <translation>Отвязать</translation>
    </message>
    <message id="devicesUnlinkConfirmBody">
        <source>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</source>
        <translation>Это освободит одно из %2 мест для устройств и отключит VPN на этом устройстве. Вы останетесь в аккаунте, а при повторном подключении устройство снова привяжется. Осталось отвязок в этом месяце: %1.</translation>
    </message>
    <message id="devicesUnlinkConfirmTitle">
        <source>Unlink this device?</source>
        <translation>Отвязать это устройство?</translation>
    </message>
    <message id="devicesUnlinkFailed">
        <source>Couldn&apos;t unlink this device. Please try again.</source>
        <translation>Не удалось отвязать устройство. Попробуйте ещё раз.</translation>
    </message>
    <message id="devicesUnlinkLimitReached">
        <source>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</source>
        <translation>Вы исчерпали лимит отвязок устройств на этот месяц. Попробуйте в следующем месяце.</translation>
    </message>
    <message id="devicesUnlinkSuccess">
        <source>This device was unlinked.</source>
        <translation>Устройство отвязано.</translation>
    </message>
    <message id="devicesUnlinksLeft">
        <source>%1 unlinks left this month</source>
        <translation>Осталось отвязок в этом месяце: %1</translation>
    </message>
    <message id="english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="errorAlreadyEnrolled">
        <source>Two-factor is already enabled.</source>
        <translation>Двухфакторная аутентификация уже включена.</translation>
    </message>
    <message id="errorAlternativeEmailTooLong">
        <source>The alternative email address is too long.</source>
        <translation>Другой адрес эл. почты слишком длинный.</translation>
    </message>
    <message id="errorEmailAlreadyRegistered">
        <source>An account with this email already exists.</source>
        <translation>Аккаунт с этим адресом эл. почты уже существует.</translation>
    </message>
    <message id="errorInvalidAlternativeEmail">
        <source>Enter a valid alternative email address.</source>
        <translation>Введите корректный другой адрес эл. почты.</translation>
    </message>
    <message id="errorInvalidCode">
        <source>That code is incorrect or expired. Try again.</source>
        <translation>Код неверный или устарел. Попробуйте ещё раз.</translation>
    </message>
    <message id="errorInvalidCredentials">
        <source>Incorrect email or password.</source>
        <translation>Неверный адрес эл. почты или пароль.</translation>
    </message>
    <message id="errorNoPendingEnrollment">
        <source>Start enrollment again — no pending setup found.</source>
        <translation>Начните настройку заново — незавершённая настройка не найдена.</translation>
    </message>
    <message id="errorNotEnrolled">
        <source>Two-factor is not enabled.</source>
        <translation>Двухфакторная аутентификация не включена.</translation>
    </message>
    <message id="errorOldPasswordIncorrect">
        <source>Old password is incorrect.</source>
        <translation>Текущий пароль неверен.</translation>
    </message>
    <message id="errorPasswordIncorrect">
        <source>Password is incorrect.</source>
        <translation>Неверный пароль.</translation>
    </message>
    <message id="errorPasswordTooLong">
        <source>Password is too long.</source>
        <translation>Пароль слишком длинный.</translation>
    </message>
    <message id="errorPushUnavailable">
        <source>Push notifications are not available on this device.</source>
        <translation>Push-уведомления недоступны на этом устройстве.</translation>
    </message>
    <message id="errorRequestFailed">
        <source>Request failed (%1).</source>
        <translation>Запрос не выполнен (%1).</translation>
    </message>
    <message id="errorSessionExpired">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Сеанс истёк. Войдите снова.</translation>
    </message>
    <message id="errorSignInFirst">
        <source>Please sign in first.</source>
        <translation>Сначала войдите в аккаунт.</translation>
    </message>
    <message id="farsi">
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message id="fieldLimitReached">
        <source>You have reached the maximum length for this field.</source>
        <translation>Достигнута максимальная длина этого поля.</translation>
    </message>
    <message id="helpSupportAlternativeEmailLabel">
        <source>Alternative reply email</source>
        <translation>Другой адрес для ответа</translation>
    </message>
    <message id="helpSupportAlternativeEmailRequired">
        <source>Enter an alternative reply email address.</source>
        <translation>Укажите другой адрес эл. почты для ответа.</translation>
    </message>
    <message id="helpSupportContactTitle">
        <source>Contact support</source>
        <translation>Связаться с поддержкой</translation>
    </message>
    <message id="helpSupportDescriptionLabel">
        <source>Description of issue</source>
        <translation>Описание проблемы</translation>
    </message>
    <message id="helpSupportDescriptionRequired">
        <source>Enter a description of the issue.</source>
        <translation>Опишите проблему.</translation>
    </message>
    <message id="helpSupportDescriptionTooLong">
        <source>Keep the description under 4,000 characters.</source>
        <translation>Описание должно быть короче 4000 символов.</translation>
    </message>
    <message id="helpSupportDiagnosticsDialogTitle">
        <source>Save diagnostics</source>
        <translation>Сохранить диагностику</translation>
    </message>
    <message id="helpSupportDiagnosticsFailed">
        <source>Could not save the diagnostics file.</source>
        <translation>Не удалось сохранить файл диагностики.</translation>
    </message>
    <message id="helpSupportDiagnosticsRedactionNote">
        <source>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</source>
        <translation>Сохраняет журналы приложения в выбранный вами файл для службы поддержки. Перед этим удаляются токены входа, секреты устройства, пароли, коды, адреса электронной почты, IP-адреса и путь к вашей домашней папке.</translation>
    </message>
    <message id="helpSupportDiagnosticsSaved">
        <source>Diagnostics saved, with the private data listed above removed.</source>
        <translation>Диагностика сохранена без перечисленных выше личных данных.</translation>
    </message>
    <message id="helpSupportDiagnosticsTitle">
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
    <message id="helpSupportEmailDivider">
        <source>Email support request</source>
        <translation>Запрос в поддержку по эл. почте</translation>
    </message>
    <message id="helpSupportExportDiagnostics">
        <source>Export diagnostics</source>
        <translation>Экспортировать диагностику</translation>
    </message>
    <message id="helpSupportExportingDiagnostics">
        <source>Exporting...</source>
        <translation>Экспорт...</translation>
    </message>
    <message id="helpSupportOpenTelegram">
        <source>Chat with Telegram support bot</source>
        <translation>Написать боту поддержки в Telegram</translation>
    </message>
    <message id="helpSupportSendFailed">
        <source>Failed to send your support request.</source>
        <translation>Не удалось отправить запрос в поддержку.</translation>
    </message>
    <message id="helpSupportSendRequest">
        <source>Send request</source>
        <translation>Отправить запрос</translation>
    </message>
    <message id="helpSupportSending">
        <source>Sending...</source>
        <translation>Отправка...</translation>
    </message>
    <message id="helpSupportSent">
        <source>Support request sent.</source>
        <translation>Запрос в поддержку отправлен.</translation>
    </message>
    <message id="helpSupportSignedInAccount">
        <source>Signed in account</source>
        <translation>Текущий аккаунт</translation>
    </message>
    <message id="helpSupportSignedInAs">
        <source>Signed in as %1</source>
        <translation>Вы вошли как %1</translation>
    </message>
    <message id="helpSupportTelegramOpenFailed">
        <source>Could not open Telegram support.</source>
        <translation>Не удалось открыть поддержку в Telegram.</translation>
    </message>
    <message id="homeBrowser">
        <source>Browser</source>
        <translation>Браузер</translation>
    </message>
    <message id="homeBrowserUnavailable">
        <source>The private browser is not available on this device.</source>
        <translation>Частный браузер недоступен на этом устройстве.</translation>
    </message>
    <message id="homeClosingTunnel">
        <source>Closing tunnel...</source>
        <translation>Закрытие туннеля...</translation>
    </message>
    <message id="homeConnecting">
        <source>CONNECTING...</source>
        <translation>ПОДКЛЮЧЕНИЕ...</translation>
    </message>
    <message id="notificationsReplyPreviewSubtitle">
        <source>Chat notifications show the first line of a reply</source>
        <translation>Уведомления чата показывают первую строку ответа</translation>
    </message>
    <message id="notificationsReplyPreviewTitle">
        <source>Show reply text</source>
        <translation>Показывать текст ответа</translation>
    </message>
    <message id="tunnelTlsError">
        <source>The server's identity could not be verified, so nothing was sent. Please try again later.</source>
        <translation>Не удалось подтвердить подлинность сервера, поэтому ничего не отправлено. Попробуйте позже.</translation>
    </message>
    <message id="tunnelCredentialRefused">
        <source>The server did not accept your access. Please try again.</source>
        <translation>Сервер не принял ваш доступ. Попробуйте ещё раз.</translation>
    </message>
    <message id="tunnelServerUnreachable">
        <source>No server could be reached. Please check your connection and try again.</source>
        <translation>Не удалось связаться ни с одним сервером. Проверьте подключение и попробуйте ещё раз.</translation>
    </message>
    <message id="homeConnectionFailed">
        <source>Connection failed. Please try again.</source>
        <translation>Не удалось подключиться. Попробуйте ещё раз.</translation>
    </message>
    <message id="homeConnectionSecured">
        <source>CONNECTION SECURED</source>
        <translation>ПОДКЛЮЧЕНИЕ ЗАЩИЩЕНО</translation>
    </message>
    <message id="homeDisconnecting">
        <source>DISCONNECTING...</source>
        <translation>ОТКЛЮЧЕНИЕ...</translation>
    </message>
    <message id="homeEstablishingTunnel">
        <source>Establishing tunnel...</source>
        <translation>Создание туннеля...</translation>
    </message>
    <message id="homeHiUser">
        <source>Hi, %1!</source>
        <translation>Привет, %1!</translation>
    </message>
    <message id="homeMacInstallRequired">
        <source>Move Zembrio to Applications, reopen it, then try VPN again.</source>
        <translation>Переместите Zembrio в папку «Программы», откройте его заново и снова попробуйте VPN.</translation>
    </message>
    <message id="homeSecureConnection">
        <source>SECURE YOUR CONNECTION</source>
        <translation>ЗАЩИТИТЕ ПОДКЛЮЧЕНИЕ</translation>
    </message>
    <message id="homeServiceNotRunning">
        <source>The VPN service is not running. Start it and try again.</source>
        <translation>Служба VPN не запущена. Запустите её и попробуйте ещё раз.</translation>
    </message>
    <message id="homeStateUnreadable">
        <source>Could not read the VPN state. Nothing was changed; please try again.</source>
        <translation>Не удалось прочитать состояние VPN. Ничего не изменено; попробуйте ещё раз.</translation>
    </message>
    <message id="homeStatusUnknown">
        <source>VPN STATE UNKNOWN</source>
        <translation>СОСТОЯНИЕ VPN НЕИЗВЕСТНО</translation>
    </message>
    <message id="homeTapCheckStatus">
        <source>Tap to check again</source>
        <translation>Нажмите, чтобы проверить снова</translation>
    </message>
    <message id="homeTapDisconnect">
        <source>Tap to disconnect</source>
        <translation>Нажмите, чтобы отключиться</translation>
    </message>
    <message id="homeTapSecure">
        <source>Tap to secure connection</source>
        <translation>Нажмите, чтобы защитить подключение</translation>
    </message>
    <message id="homeThere">
        <source>there</source>
        <translation>друг</translation>
    </message>
    <message id="homeVpnServiceMissing">
        <source>The VPN service is not installed on this computer. Install it, then try again.</source>
        <translation>Служба VPN не установлена на этом компьютере. Установите её и попробуйте ещё раз.</translation>
    </message>
    <message id="homeVpnServiceRefused">
        <source>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</source>
        <translation>Этой учётной записи не разрешено пользоваться службой VPN. Попросите администратора этого компьютера добавить её в пользователи VPN.</translation>
    </message>
    <message id="homeWelcomeBack">
        <source>Welcome back</source>
        <translation>С возвращением</translation>
    </message>
    <message id="introBulletAds">
        <source>Ads account tuning</source>
        <translation>Настройка рекламных кабинетов</translation>
    </message>
    <message id="introBulletAmazon">
        <source>Amazon store management</source>
        <translation>Управление магазином на Amazon</translation>
    </message>
    <message id="introBulletLogistics">
        <source>Logistics monitoring</source>
        <translation>Мониторинг логистики</translation>
    </message>
    <message id="introBulletStock">
        <source>Stock watching</source>
        <translation>Отслеживание акций</translation>
    </message>
    <message id="introGetStarted">
        <source>Get started</source>
        <translation>Начать</translation>
    </message>
    <message id="introNext">
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message id="introSkip">
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message id="introSlideAgentBody">
        <source>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</source>
        <translation>Ваш личный ИИ-агент на сервере, который принадлежит только вам, а не в общем облаке. Всегда на связи, всегда конфиденциально.</translation>
    </message>
    <message id="introSlideAgentTitle">
        <source>A private AI agent
in your pocket</source>
        <translation>Личный ИИ-агент
в вашем кармане</translation>
    </message>
    <message id="introSlideBrowserBody">
        <source>Browse the open web anonymously and push back against surveillance, with no trail left behind.</source>
        <translation>Анонимно пользуйтесь открытым интернетом и противостойте слежке, не оставляя следов.</translation>
    </message>
    <message id="introSlideBrowserTitle">
        <source>Anonymous web browser</source>
        <translation>Анонимный браузер</translation>
    </message>
    <message id="introSlideSecureBody">
        <source>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</source>
        <translation>Зашифрованный туннель, устойчивый к цензуре, защищает ваш ИИ и веб-сёрфинг — где бы вы ни были.</translation>
    </message>
    <message id="introSlideSecureTitle">
        <source>Secure connection</source>
        <translation>Защищённое подключение</translation>
    </message>
    <message id="introSlideSkillsBody">
        <source>Put your agent to work on real tasks:</source>
        <translation>Поручите агенту реальные задачи:</translation>
    </message>
    <message id="introSlideSkillsTitle">
        <source>Hundreds of AI skills</source>
        <translation>Сотни ИИ-навыков</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message id="lockBiometricFailed">
        <source>Biometric authentication failed. Please try again.</source>
        <translation>Биометрическая аутентификация не пройдена. Попробуйте ещё раз.</translation>
    </message>
    <message id="lockDeviceUnauthorized">
        <source>This device is no longer authorized. Please contact support.</source>
        <translation>Это устройство больше не авторизовано. Обратитесь в поддержку.</translation>
    </message>
    <message id="lockServerUnreachable">
        <source>Could not reach the server. Check your connection and retry.</source>
        <translation>Не удалось связаться с сервером. Проверьте подключение и повторите попытку.</translation>
    </message>
    <message id="lockTagline">
        <source>Your private VPN</source>
        <translation>Ваш личный VPN</translation>
    </message>
    <message id="lockUnexpectedError">
        <source>An unexpected error occurred. Please try again.</source>
        <translation>Произошла непредвиденная ошибка. Попробуйте ещё раз.</translation>
    </message>
    <message id="lockVerifyingDevice">
        <source>Verifying device…</source>
        <translation>Проверка устройства…</translation>
    </message>
    <message id="metricsAverage10s">
        <source>10s avg %1</source>
        <translation>Сред. за 10 с: %1</translation>
    </message>
    <message id="metricsDownload">
        <source>Download</source>
        <translation>Входящий</translation>
    </message>
    <message id="metricsLatency">
        <source>Latency</source>
        <translation>Задержка</translation>
    </message>
    <message id="metricsLatencyAverage10s">
        <source>10s avg %1ms</source>
        <translation>Сред. за 10 с: %1 мс</translation>
    </message>
    <message id="metricsUpload">
        <source>Upload</source>
        <translation>Исходящий</translation>
    </message>
    <message id="navAi">
        <source>AI</source>
        <translation>ИИ</translation>
    </message>
    <message id="navMetrics">
        <source>Metrics</source>
        <translation>Статистика</translation>
    </message>
    <message id="navSettings">
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message id="navSkills">
        <source>Skills</source>
        <translation>Навыки</translation>
    </message>
    <message id="notificationOpen">
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message id="notificationsAllowed">
        <source>Allowed</source>
        <translation>Разрешены</translation>
    </message>
    <message id="notificationsAsk">
        <source>Ask</source>
        <translation>Спрашивать</translation>
    </message>
    <message id="notificationsBlocked">
        <source>Blocked</source>
        <translation>Заблокированы</translation>
    </message>
    <message id="notificationsLoadFailed">
        <source>Failed to load notification settings.</source>
        <translation>Не удалось загрузить настройки уведомлений.</translation>
    </message>
    <message id="notificationsOff">
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message id="notificationsOffPermissionBlocked">
        <source>Off · permission blocked</source>
        <translation>Выкл. · разрешение заблокировано</translation>
    </message>
    <message id="notificationsOffPermissionNotRequested">
        <source>Off · permission not requested</source>
        <translation>Выкл. · разрешение не запрашивалось</translation>
    </message>
    <message id="notificationsOn">
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message id="notificationsPermissionDenied">
        <source>App notification permission is not granted</source>
        <translation>Приложению не разрешено показывать уведомления</translation>
    </message>
    <message id="notificationsPermissionEnabled">
        <source>App notification permission is enabled</source>
        <translation>Приложению разрешено показывать уведомления</translation>
    </message>
    <message id="notificationsPermissionNotGranted">
        <source>Notification permission was not granted.</source>
        <translation>Разрешение на уведомления не получено.</translation>
    </message>
    <message id="notificationsPermissionUnsupported">
        <source>Push permission is not available on this platform</source>
        <translation>Разрешение на push-уведомления недоступно на этой платформе</translation>
    </message>
    <message id="notificationsPermissionWillAsk">
        <source>Permission will be requested before turning on</source>
        <translation>Разрешение будет запрошено перед включением</translation>
    </message>
    <message id="notificationsPushTitle">
        <source>Push Notifications</source>
        <translation>Push-уведомления</translation>
    </message>
    <message id="notificationsSubtitle">
        <source>Push alerts from Zembrio</source>
        <translation>Push-оповещения от Zembrio</translation>
    </message>
    <message id="notificationsSystemPermissionTitle">
        <source>System Permission</source>
        <translation>Системное разрешение</translation>
    </message>
    <message id="notificationsUpdateFailed">
        <source>Failed to update notification settings.</source>
        <translation>Не удалось обновить настройки уведомлений.</translation>
    </message>
    <message id="passwordHide">
        <source>Hide password</source>
        <translation>Скрыть пароль</translation>
    </message>
    <message id="passwordShow">
        <source>Show password</source>
        <translation>Показать пароль</translation>
    </message>
    <message id="profileAbout">
        <source>About</source>
        <translation>О приложении</translation>
    </message>
    <message id="profileAccount">
        <source>Account</source>
        <translation>Аккаунт</translation>
    </message>
    <message id="profileDeleteAccount">
        <source>Delete Account</source>
        <translation>Удалить аккаунт</translation>
    </message>
    <message id="profileDevices">
        <source>Devices</source>
        <translation>Устройства</translation>
    </message>
    <message id="profileHelpSupport">
        <source>Help &amp; Support</source>
        <translation>Помощь и поддержка</translation>
    </message>
    <message id="profileNotifications">
        <source>Notifications</source>
        <translation>Уведомления</translation>
    </message>
    <message id="profileSecurityPrivacy">
        <source>Security &amp; Privacy</source>
        <translation>Безопасность и конфиденциальность</translation>
    </message>
    <message id="profileSignOut">
        <source>Sign Out</source>
        <translation>Выйти</translation>
    </message>
    <message id="profileTweaks">
        <source>Tweaks</source>
        <translation>Отладка</translation>
    </message>
    <message id="refresh">
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message id="resetCodeExpired">
        <source>That code is no longer valid. Request a new one.</source>
        <translation>Этот код больше не действует. Запросите новый.</translation>
    </message>
    <message id="resetConfirmPassword">
        <source>Confirm new password</source>
        <translation>Подтвердите новый пароль</translation>
    </message>
    <message id="resetNewPassword">
        <source>New password</source>
        <translation>Новый пароль</translation>
    </message>
    <message id="resetPasswordTooShort">
        <source>Password must be at least 8 characters.</source>
        <translation>Пароль должен содержать не менее 8 символов.</translation>
    </message>
    <message id="resetPasswordUpdated">
        <source>Password updated. Please sign in.</source>
        <translation>Пароль обновлён. Войдите в аккаунт.</translation>
    </message>
    <message id="resetSubmit">
        <source>UPDATE</source>
        <translation>ОБНОВИТЬ</translation>
    </message>
    <message id="resetText">
        <source>Choose a strong password for %1.</source>
        <translation>Придумайте надёжный пароль для %1.</translation>
    </message>
    <message id="resetTitle">
        <source>Set a new password</source>
        <translation>Задайте новый пароль</translation>
    </message>
    <message id="retry">
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
    <message id="russian">
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message id="securityChangePasswordSubtitle">
        <source>Requires your current password</source>
        <translation>Потребуется текущий пароль</translation>
    </message>
    <message id="securityCheckingStatus">
        <source>Checking status...</source>
        <translation>Проверка статуса...</translation>
    </message>
    <message id="securityLoad2faFailed">
        <source>Failed to load 2FA status.</source>
        <translation>Не удалось загрузить статус 2FA.</translation>
    </message>
    <message id="securityOn">
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message id="securitySubtitle">
        <source>Keep your account safe</source>
        <translation>Защитите свой аккаунт</translation>
    </message>
    <message id="securityTwoFactorEnabledManage">
        <source>Enabled · tap to manage</source>
        <translation>Включена · нажмите для управления</translation>
    </message>
    <message id="securityTwoFactorOffProtect">
        <source>Off · protect your account with an authenticator app</source>
        <translation>Выключена · защитите аккаунт приложением-аутентификатором</translation>
    </message>
    <message id="settingsSectionTitle">
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message id="settingsStartAtLogin">
        <source>Start at login</source>
        <translation>Запускать при входе в систему</translation>
    </message>
    <message id="settingsConnectOnStart">
        <source>Connect on start</source>
        <translation>Подключаться при запуске</translation>
    </message>
    <message id="settingsSwitchFailed">
        <source>This setting could not be changed.</source>
        <translation>Не удалось изменить этот параметр.</translation>
    </message>
    <message id="simplifiedChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="skillInstall">
        <source>Install</source>
        <translation>Установить</translation>
    </message>
    <message id="skillInstalled">
        <source>Installed</source>
        <translation>Установлен</translation>
    </message>
    <message id="skillInstalling">
        <source>Installing…</source>
        <translation>Установка…</translation>
    </message>
    <message id="skillsAllHeader">
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message id="skillsEmpty">
        <source>No skills found</source>
        <translation>Навыки не найдены</translation>
    </message>
    <message id="skillsFeaturedHeader">
        <source>Featured</source>
        <translation>Рекомендуемые</translation>
    </message>
    <message id="skillsInstallFailed">
        <source>Install failed</source>
        <translation>Не удалось установить</translation>
    </message>
    <message id="skillsInstalledHeader">
        <source>Installed Skills</source>
        <translation>Установленные навыки</translation>
    </message>
    <message id="skillsLoadError">
        <source>Could not load skills</source>
        <translation>Не удалось загрузить навыки</translation>
    </message>
    <message id="skillsReserveButton">
        <source>Reserve AI Backend</source>
        <translation>Зарезервировать ИИ-сервер</translation>
    </message>
    <message id="skillsReserveFirstSubtitle">
        <source>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</source>
        <translation>Навыки устанавливаются на ваш личный ИИ-сервер. Зарезервируйте сервер, а затем возвращайтесь за навыками.</translation>
    </message>
    <message id="skillsReserveFirstTitle">
        <source>Reserve an AI backend first</source>
        <translation>Сначала зарезервируйте ИИ-сервер</translation>
    </message>
    <message id="skillsSearchHint">
        <source>Search skills</source>
        <translation>Поиск навыков</translation>
    </message>
    <message id="skillsSettingUpAiSubtitle">
        <source>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</source>
        <translation>Ваш личный ИИ-сервер готовится. Навыки можно будет установить, как только он будет готов.</translation>
    </message>
    <message id="skillsSettingUpAiTitle">
        <source>Setting up your AI</source>
        <translation>Настраиваем ваш ИИ</translation>
    </message>
    <message id="skillsViewAiBackend">
        <source>View AI Backend</source>
        <translation>Открыть ИИ-сервер</translation>
    </message>
    <message id="smartTipsExample">
        <source>Example</source>
        <translation>Пример</translation>
    </message>
    <message id="smartTipsNote">
        <source>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</source>
        <translation>Выберите отправную точку, проверьте запрос и отправьте его ИИ-ассистенту. Пока работа не началась, всё под вашим контролем.</translation>
    </message>
    <message id="smartTipsPageSubtitle">
        <source>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</source>
        <translation>Идеи фоновых задач, которые ваш ИИ-сервер Zembrio может выполнять с помощью OpenClaw.</translation>
    </message>
    <message id="smartTipsSubtitle">
        <source>Meet Zembrio AI Assistant</source>
        <translation>Познакомьтесь с ИИ-ассистентом Zembrio</translation>
    </message>
    <message id="smartTipsTitle">
        <source>Smart Tips</source>
        <translation>Полезные советы</translation>
    </message>
    <message id="smartTipsUsePrompt">
        <source>Use Prompt</source>
        <translation>Использовать запрос</translation>
    </message>
    <message id="spanish">
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message id="statsMilliseconds">
        <source>%1ms</source>
        <translation>%1 мс</translation>
    </message>
    <message id="tipAmazonDescription">
        <source>Track return windows, refund updates, and next actions.</source>
        <translation>Следите за сроками возврата, возмещением и следующими шагами.</translation>
    </message>
    <message id="tipAmazonPrompt">
        <source>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</source>
        <translation>Следи за моими возвратами на Amazon и статусом возмещения. Проверяй раз в день, кратко сообщай об изменениях и говори, если мне нужно что-то сделать.</translation>
    </message>
    <message id="tipAmazonTitle">
        <source>Amazon returns</source>
        <translation>Возвраты на Amazon</translation>
    </message>
    <message id="tipInboxDescription">
        <source>Turn recurring emails into a focused daily brief.</source>
        <translation>Превратите повторяющиеся письма в краткую ежедневную сводку.</translation>
    </message>
    <message id="tipInboxPrompt">
        <source>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</source>
        <translation>Просматривай подключённые мной почтовые ящики на предмет новостей о заказах, счетах и поддержке. Присылай ежедневную сводку, срочное — в начале.</translation>
    </message>
    <message id="tipInboxTitle">
        <source>Inbox triage</source>
        <translation>Разбор входящих</translation>
    </message>
    <message id="tipPriceDescription">
        <source>Monitor product pages and report meaningful changes.</source>
        <translation>Отслеживайте страницы товаров и узнавайте о важных изменениях.</translation>
    </message>
    <message id="tipPricePrompt">
        <source>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</source>
        <translation>Следи за страницами товаров, которые я тебе пришлю. Проверяй их раз в день, кратко сообщай об изменениях цены или наличия и отмечай то, на что стоит отреагировать.</translation>
    </message>
    <message id="tipPriceTitle">
        <source>Price watch</source>
        <translation>Отслеживание цен</translation>
    </message>
    <message id="tipRenewalDescription">
        <source>Keep subscriptions and trial deadlines from slipping by.</source>
        <translation>Не пропускайте продления подписок и окончания пробных периодов.</translation>
    </message>
    <message id="tipRenewalPrompt">
        <source>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</source>
        <translation>Отслеживай предстоящие продления и окончания пробных периодов по источникам, которыми я поделюсь. Присылай еженедельную сводку и отдельно отмечай всё, что наступает в ближайшие 7 дней.</translation>
    </message>
    <message id="tipRenewalTitle">
        <source>Renewal reminders</source>
        <translation>Напоминания о продлении</translation>
    </message>
    <message id="tipResearchDescription">
        <source>Follow a topic and summarize changes on a schedule.</source>
        <translation>Следите за темой и получайте сводку изменений по расписанию.</translation>
    </message>
    <message id="tipResearchPrompt">
        <source>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</source>
        <translation>Следи за темой и источниками, которые я укажу. Проверяй обновления каждый будний день и присылай краткую сводку: что изменилось и почему это важно.</translation>
    </message>
    <message id="tipResearchTitle">
        <source>Research digest</source>
        <translation>Дайджест исследований</translation>
    </message>
    <message id="trayConnect">
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message id="trayDisconnect">
        <source>Disconnect</source>
        <translation>Отключить</translation>
    </message>
    <message id="trayOpen">
        <source>Open Zembrio</source>
        <translation>Открыть Zembrio</translation>
    </message>
    <message id="trayQuit">
        <source>Quit</source>
        <translation>Выйти</translation>
    </message>
    <message id="tweaksCarrierFollowServer">
        <source>Follow server</source>
        <translation>Как на сервере</translation>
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
        <translation>Локальная диагностическая настройка для трафика API, браузера и VPN.</translation>
    </message>
    <message id="tweaksCarrierTitle">
        <source>VLESS carrier override</source>
        <translation>Переопределение транспорта VLESS</translation>
    </message>
    <message id="tweaksCopy">
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message id="tweaksCurrentGroup">
        <source>Current group: #%1</source>
        <translation>Текущая группа: №%1</translation>
    </message>
    <message id="tweaksCurrentGroupUnavailable">
        <source>Current group: unavailable</source>
        <translation>Текущая группа: недоступна</translation>
    </message>
    <message id="tweaksFirstTimeUse">
        <source>First Time Use</source>
        <translation>Первый запуск</translation>
    </message>
    <message id="tweaksHideServerGroups">
        <source>Hide Server Groups</source>
        <translation>Скрыть группы серверов</translation>
    </message>
    <message id="tweaksNoServersForGroup">
        <source>No servers found for active group</source>
        <translation>Для активной группы серверы не найдены</translation>
    </message>
    <message id="tweaksNoTunnelContext">
        <source>No active tunnel context</source>
        <translation>Нет активного туннеля</translation>
    </message>
    <message id="tweaksReset">
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
    <message id="tweaksResetAppStateBody">
        <source>This clears local login, device, cache, and chat data.</source>
        <translation>Будут удалены локальные данные входа, устройства, кэша и чатов.</translation>
    </message>
    <message id="tweaksResetAppStateTitle">
        <source>Reset app state?</source>
        <translation>Сбросить состояние приложения?</translation>
    </message>
    <message id="tweaksResetFailed">
        <source>Reset failed: %1</source>
        <translation>Не удалось сбросить: %1</translation>
    </message>
    <message id="tweaksResetIntroPages">
        <source>Reset Intro Pages</source>
        <translation>Сбросить вводные экраны</translation>
    </message>
    <message id="tweaksResetMonthlyUnlinks">
        <source>Reset Monthly Unlinks</source>
        <translation>Сбросить ежемесячные отвязки</translation>
    </message>
    <message id="tweaksResetUnlinksBody">
        <source>This clears the server-side device unlink counter for this account. Device verification is required.</source>
        <translation>Счётчик отвязок устройств этой учётной записи на сервере будет обнулён. Требуется проверка устройства.</translation>
    </message>
    <message id="tweaksResetUnlinksTitle">
        <source>Reset monthly unlink count?</source>
        <translation>Сбросить счётчик отвязок за месяц?</translation>
    </message>
    <message id="tweaksSendTestNotification">
        <source>Send Test Expiry Notification</source>
        <translation>Отправить тестовое уведомление об истечении</translation>
    </message>
    <message id="tweaksServerGroupsCopied">
        <source>Server groups copied.</source>
        <translation>Группы серверов скопированы.</translation>
    </message>
    <message id="tweaksShowServerGroups">
        <source>Show Server Groups</source>
        <translation>Показать группы серверов</translation>
    </message>
    <message id="tweaksTestLanguage">
        <source>Test Language</source>
        <translation>Язык для теста</translation>
    </message>
    <message id="tweaksTestLanguageWithValue">
        <source>Test Language: %1</source>
        <translation>Язык для теста: %1</translation>
    </message>
    <message id="tweaksTestNotificationScheduled">
        <source>Test notification fires in 5 seconds</source>
        <translation>Тестовое уведомление появится через 5 секунд</translation>
    </message>
    <message id="tweaksUnlinksReset">
        <source>Monthly unlink count reset.</source>
        <translation>Счётчик отвязок за месяц сброшен.</translation>
    </message>
    <message id="twoFactorAuthenticatorStatus">
        <source>Authenticator: %1</source>
        <translation>Аутентификатор: %1</translation>
    </message>
    <message id="twoFactorCopySecret">
        <source>Copy the key</source>
        <translation>Скопировать ключ</translation>
    </message>
    <message id="twoFactorDisableConfirm">
        <source>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</source>
        <translation>Введите 6-значный код из приложения-аутентификатора, чтобы подтвердить отключение двухфакторной аутентификации.</translation>
    </message>
    <message id="twoFactorDisableFailed">
        <source>Disable failed.</source>
        <translation>Не удалось отключить.</translation>
    </message>
    <message id="twoFactorDisabledSnack">
        <source>Two-factor authentication disabled.</source>
        <translation>Двухфакторная аутентификация отключена.</translation>
    </message>
    <message id="twoFactorEnabledSnack">
        <source>Two-factor authentication enabled.</source>
        <translation>Двухфакторная аутентификация включена.</translation>
    </message>
    <message id="twoFactorEnrollmentStartFailed">
        <source>Failed to start enrollment.</source>
        <translation>Не удалось начать настройку.</translation>
    </message>
    <message id="twoFactorEnterCode">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Введите 6-значный код из приложения.</translation>
    </message>
    <message id="twoFactorEnterCodeStep">
        <source>2. Enter the 6-digit code from the app</source>
        <translation>2. Введите 6-значный код из приложения</translation>
    </message>
    <message id="twoFactorLoginCodeLabel">
        <source>Authentication code</source>
        <translation>Код подтверждения</translation>
    </message>
    <message id="twoFactorLoginCodeLength">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Введите 6-значный код из приложения.</translation>
    </message>
    <message id="twoFactorLoginCodeRequired">
        <source>Enter the 6-digit code from your authenticator app.</source>
        <translation>Введите 6-значный код из приложения-аутентификатора.</translation>
    </message>
    <message id="twoFactorLoginInvalidCode">
        <source>Invalid or expired code. Try again.</source>
        <translation>Неверный или просроченный код. Попробуйте ещё раз.</translation>
    </message>
    <message id="twoFactorLoginSubmit">
        <source>Verify and sign in</source>
        <translation>Подтвердить и войти</translation>
    </message>
    <message id="twoFactorLoginText">
        <source>Enter the 6-digit code from your authenticator app to finish signing in as %1.</source>
        <translation>Введите 6-значный код из приложения-аутентификатора, чтобы завершить вход как %1.</translation>
    </message>
    <message id="twoFactorLoginTitle">
        <source>Two-factor required</source>
        <translation>Требуется двухфакторная проверка</translation>
    </message>
    <message id="twoFactorManualKeyPrompt">
        <source>Can&apos;t scan? Enter this key manually:</source>
        <translation>Не получается отсканировать? Введите ключ вручную:</translation>
    </message>
    <message id="twoFactorOffDescription">
        <source>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</source>
        <translation>Используйте приложение вроде Google Authenticator, Authy или 1Password, чтобы получать одноразовые коды при входе.</translation>
    </message>
    <message id="twoFactorOnDescription">
        <source>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</source>
        <translation>Двухфакторная аутентификация включена. При каждом входе потребуется код из приложения-аутентификатора.</translation>
    </message>
    <message id="twoFactorQrCode">
        <source>QR code for your authenticator app</source>
        <translation>QR-код для приложения-аутентификатора</translation>
    </message>
    <message id="twoFactorScanCodeStep">
        <source>1. Scan this code with your authenticator app</source>
        <translation>1. Отсканируйте этот код в приложении-аутентификаторе</translation>
    </message>
    <message id="twoFactorSecretCopied">
        <source>Secret copied to clipboard.</source>
        <translation>Секретный ключ скопирован в буфер обмена.</translation>
    </message>
    <message id="twoFactorSetup">
        <source>Set up authenticator</source>
        <translation>Настроить аутентификатор</translation>
    </message>
    <message id="twoFactorSubtitle">
        <source>Adds a one-time code to every sign-in.</source>
        <translation>Добавляет одноразовый код к каждому входу.</translation>
    </message>
    <message id="twoFactorTitle">
        <source>Authenticator (2FA)</source>
        <translation>Аутентификатор (2FA)</translation>
    </message>
    <message id="twoFactorTurnOff">
        <source>Turn off</source>
        <translation>Отключить</translation>
    </message>
    <message id="twoFactorTurnOffButton">
        <source>Turn off two-factor</source>
        <translation>Отключить 2FA</translation>
    </message>
    <message id="twoFactorVerificationFailed">
        <source>Verification failed.</source>
        <translation>Проверка не пройдена.</translation>
    </message>
    <message id="twoFactorVerifyEnable">
        <source>Verify and enable</source>
        <translation>Подтвердить и включить</translation>
    </message>
    <message id="verifyAlreadyVerified">
        <source>This account is already verified — please sign in.</source>
        <translation>Этот аккаунт уже подтверждён — просто войдите.</translation>
    </message>
    <message id="verifyBack">
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message id="verifyCodeLabel">
        <source>Verification code</source>
        <translation>Код из письма</translation>
    </message>
    <message id="verifyCodeResent">
        <source>Code resent to %1</source>
        <translation>Код повторно отправлен на %1</translation>
    </message>
    <message id="verifyEmailSubtitle">
        <source>Enter the 6-digit code we sent to %1.</source>
        <translation>Введите 6-значный код, который мы отправили на %1.</translation>
    </message>
    <message id="verifyEmailTitle">
        <source>Verify your email</source>
        <translation>Подтвердите эл. почту</translation>
    </message>
    <message id="verifyInvalidCode">
        <source>That code is invalid or has expired.</source>
        <translation>Код неверный или срок его действия истёк.</translation>
    </message>
    <message id="verifyResendCode">
        <source>Resend code</source>
        <translation>Отправить код повторно</translation>
    </message>
    <message id="verifyResendError">
        <source>Could not resend code. Try again later.</source>
        <translation>Не удалось отправить код повторно. Попробуйте позже.</translation>
    </message>
    <message id="verifyResendIn">
        <source>Resend code in %1s</source>
        <translation>Повторная отправка через %1 с</translation>
    </message>
    <message id="verifyResetSubtitle">
        <source>Enter the 6-digit code we sent to %1 to continue.</source>
        <translation>Чтобы продолжить, введите 6-значный код, который мы отправили на %1.</translation>
    </message>
    <message id="verifyResetTitle">
        <source>Reset your password</source>
        <translation>Сброс пароля</translation>
    </message>
    <message id="vpnExpiryNotif10min">
        <source>Tap to renew — expires in 10 minutes</source>
        <translation>Истекает через 10 минут. Нажмите, чтобы продлить.</translation>
    </message>
    <message id="vpnExpiryNotif1min">
        <source>Tap to renew — expires in 1 minute</source>
        <translation>Истекает через 1 минуту. Нажмите, чтобы продлить.</translation>
    </message>
    <message id="vpnExpiryNotif5min">
        <source>Tap to renew — expires in 5 minutes</source>
        <translation>Истекает через 5 минут. Нажмите, чтобы продлить.</translation>
    </message>
    <message id="vpnExpiryNotifTitle">
        <source>VPN session expiring</source>
        <translation>Сеанс VPN скоро истечёт</translation>
    </message>
    <message id="vpnRenewDone">
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message id="vpnRenewError">
        <source>Renewal failed. Tap to retry.</source>
        <translation>Не удалось продлить. Нажмите, чтобы повторить.</translation>
    </message>
    <message id="vpnRenewExpiresIn">
        <source>Expires in %1</source>
        <translation>Истекает через %1</translation>
    </message>
    <message id="vpnRenewRenewing">
        <source>Renewing your session…</source>
        <translation>Продление сеанса…</translation>
    </message>
    <message id="vpnRenewSuccess">
        <source>Connected — session renewed</source>
        <translation>Подключено — сеанс продлён</translation>
    </message>
    <message id="vpnRenewTitle">
        <source>Renew Session</source>
        <translation>Продление сеанса</translation>
    </message>

</context>
</TS>
