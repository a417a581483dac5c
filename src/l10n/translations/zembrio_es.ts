<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Zembrio</name>
    <message id="a11yCloseSheet">
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message id="a11yDismissNotice">
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
    <message id="a11yHidePassword">
        <source>Hide password</source>
        <translation>Ocultar contraseña</translation>
    </message>
    <message id="a11yShowPassword">
        <source>Show password</source>
        <translation>Mostrar contraseña</translation>
    </message>
    <message id="aboutCopyright">
        <source>Copyright</source>
        <translation>Derechos de autor</translation>
    </message>
    <message id="aboutCustomerService">
        <source>Customer Service</source>
        <translation>Atención al cliente</translation>
    </message>
    <message id="aboutLoading">
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
    <message id="aboutNoEmailApp">
        <source>No email app is available.</source>
        <translation>No hay ninguna app de correo disponible.</translation>
    </message>
    <message id="aboutPrivacyOpenFailed">
        <source>Unable to open privacy policy.</source>
        <translation>No se pudo abrir la política de privacidad.</translation>
    </message>
    <message id="aboutPrivacyPolicy">
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message id="aboutSubtitle">
        <source>Zembrio app information</source>
        <translation>Información de la app Zembrio</translation>
    </message>
    <message id="aboutSupportEmailSubject">
        <source>Zembrio support</source>
        <translation>Soporte de Zembrio</translation>
    </message>
    <message id="aboutTermsOfUse">
        <source>Terms of Use</source>
        <translation>Términos de uso</translation>
    </message>
    <message id="aboutTermsOpenFailed">
        <source>Unable to open terms of use.</source>
        <translation>No se pudieron abrir los términos de uso.</translation>
    </message>
    <message id="aboutUnavailable">
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message id="aboutVersion">
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message id="aboutViewOnline">
        <source>View online</source>
        <translation>Ver en línea</translation>
    </message>
    <message id="aiAssistantSubtitle">
        <source>Ask anything</source>
        <translation>Pregunta lo que quieras</translation>
    </message>
    <message id="aiAssistantTitle">
        <source>AI Assistant</source>
        <translation>Asistente de IA</translation>
    </message>
    <message id="aiBackendDeleteButton">
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message id="aiBackendDeleteFailed">
        <source>Delete failed: %1</source>
        <translation>No se pudo eliminar: %1</translation>
    </message>
    <message id="aiBackendDeleteMessage">
        <source>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</source>
        <translation>Se eliminará de forma permanente tu servidor de IA dedicado. Puedes reservar uno nuevo cuando quieras.</translation>
    </message>
    <message id="aiBackendDeleteTitle">
        <source>Delete AI Backend?</source>
        <translation>¿Eliminar el backend de IA?</translation>
    </message>
    <message id="aiBackendReserveButton">
        <source>Reserve</source>
        <translation>Reservar</translation>
    </message>
    <message id="aiBackendReserveFailed">
        <source>Could not reserve AI backend. Please try again.</source>
        <translation>No se pudo reservar el backend de IA. Inténtalo de nuevo.</translation>
    </message>
    <message id="aiBackendReserveSubtitle">
        <source>Get your own private AI on a dedicated server.</source>
        <translation>Ten tu propia IA privada en un servidor dedicado.</translation>
    </message>
    <message id="aiBackendReserveTitle">
        <source>Reserve AI Backend</source>
        <translation>Reservar backend de IA</translation>
    </message>
    <message id="aiBackendRestartButton">
        <source>Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message id="aiBackendRestartFailed">
        <source>Restart failed: %1</source>
        <translation>No se pudo reiniciar: %1</translation>
    </message>
    <message id="aiBackendRestartingSnack">
        <source>AI backend restarting…</source>
        <translation>Reiniciando el backend de IA…</translation>
    </message>
    <message id="aiBackendSettingUpSubtitle">
        <source>Your private AI backend is being provisioned…</source>
        <translation>Estamos preparando tu backend de IA privado…</translation>
    </message>
    <message id="aiBackendSettingUpTitle">
        <source>Setting Up Your AI</source>
        <translation>Configurando tu IA</translation>
    </message>
    <message id="aiBackendUnavailableSubtitle">
        <source>Could not reach the AI backend. Tap to retry.</source>
        <translation>No se pudo conectar con el backend de IA. Pulsa para reintentar.</translation>
    </message>
    <message id="aiBackendUnavailableTitle">
        <source>AI Backend Unavailable</source>
        <translation>Backend de IA no disponible</translation>
    </message>
    <message id="aiModel">
        <source>AI Model</source>
        <translation>Modelo de IA</translation>
    </message>
    <message id="aiModelAdvanced">
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message id="aiModelAdvancedDescription">
        <source>For complex, challenging work</source>
        <translation>Para trabajos complejos y exigentes</translation>
    </message>
    <message id="aiModelApplyFailed">
        <source>Your AI server did not switch models; it keeps the one that is selected. Try again.</source>
        <translation>Tu servidor de IA no cambió de modelo y sigue con el que está seleccionado. Inténtalo de nuevo.</translation>
    </message>
    <message id="aiModelLite">
        <source>Lite</source>
        <translation>Ligero</translation>
    </message>
    <message id="aiModelLiteDescription">
        <source>Fast &amp; efficient for everyday chat</source>
        <translation>Rápido y eficiente para conversar a diario</translation>
    </message>
    <message id="aiModelSheetSubtitle">
        <source>Pick the model that answers your chats</source>
        <translation>Elige el modelo que responde a tus chats</translation>
    </message>
    <message id="aiModelStandard">
        <source>Standard</source>
        <translation>Estándar</translation>
    </message>
    <message id="aiModelStandardDescription">
        <source>Balanced — great for most tasks</source>
        <translation>Equilibrado: ideal para la mayoría de las tareas</translation>
    </message>
    <message id="aiModelUpdateFailed">
        <source>Could not update the AI model. Try again.</source>
        <translation>No se pudo cambiar el modelo de IA. Inténtalo de nuevo.</translation>
    </message>
    <message id="aiUsageRequestsThisWeek">
        <source>%1 requests this week</source>
        <translation>%1 solicitudes esta semana</translation>
    </message>
    <message id="aiUsageTitle">
        <source>AI Usage</source>
        <translation>Uso de IA</translation>
    </message>
    <message id="aiUsageUnavailable">
        <source>Usage unavailable</source>
        <translation>Uso no disponible</translation>
    </message>
    <message id="aiUsageWeeklyLimit">
        <source>%1 of weekly limit</source>
        <translation>%1 del límite semanal</translation>
    </message>
    <message id="appTitle">
        <source>Zembrio</source>
        <translation>Zembrio</translation>
    </message>
    <message id="authConfirmPassword">
        <source>Confirm Password</source>
        <translation>Confirmar contraseña</translation>
    </message>
    <message id="authConfirmRequired">
        <source>Please confirm your password</source>
        <translation>Confirma tu contraseña</translation>
    </message>
    <message id="authDeviceFailed">
        <source>Device authentication failed. Restart the app.</source>
        <translation>No se pudo autenticar el dispositivo. Reinicia la app.</translation>
    </message>
    <message id="authDeviceNotReady">
        <source>Device not ready. Restart the app and try again.</source>
        <translation>El dispositivo no está listo. Reinicia la app e inténtalo de nuevo.</translation>
    </message>
    <message id="authEmail">
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message id="authEmailRequired">
        <source>Email is required</source>
        <translation>El correo electrónico es obligatorio</translation>
    </message>
    <message id="authEmailSample">
        <source>name@example.com</source>
        <translation>nombre@ejemplo.com</translation>
    </message>
    <message id="authEnterEmailFirst">
        <source>Enter your email first.</source>
        <translation>Primero introduce tu correo electrónico.</translation>
    </message>
    <message id="authForgotPassword">
        <source>Forgot password?</source>
        <translation>¿Olvidaste tu contraseña?</translation>
    </message>
    <message id="authGenericError">
        <source>Something went wrong. Please try again.</source>
        <translation>Algo salió mal. Inténtalo de nuevo.</translation>
    </message>
    <message id="authGo">
        <source>GO!</source>
        <translation>¡VAMOS!</translation>
    </message>
    <message id="authHaveAccount">
        <source>Already have an account? </source>
        <translation>¿Ya tienes una cuenta? </translation>
    </message>
    <message id="authJoinUs">
        <source>Join us!</source>
        <translation>¡Únete!</translation>
    </message>
    <message id="authNetworkError">
        <source>Network connection issue. Please check your connection and try again later.</source>
        <translation>Problema de conexión de red. Comprueba tu conexión e inténtalo de nuevo más tarde.</translation>
    </message>
    <message id="authNoAccount">
        <source>Don’t have an account? </source>
        <translation>¿No tienes una cuenta? </translation>
    </message>
    <message id="authPassword">
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message id="authPasswordMinimum">
        <source>Minimum 8 characters</source>
        <translation>Mínimo 8 caracteres</translation>
    </message>
    <message id="authPasswordRequired">
        <source>Password is required</source>
        <translation>La contraseña es obligatoria</translation>
    </message>
    <message id="authPasswordsMismatch">
        <source>Passwords do not match</source>
        <translation>Las contraseñas no coinciden</translation>
    </message>
    <message id="authRegister">
        <source>Register</source>
        <translation>Regístrate</translation>
    </message>
    <message id="authRegisterSubtitle">
        <source>Create a new account.</source>
        <translation>Crea una cuenta nueva.</translation>
    </message>
    <message id="authSignIn">
        <source>Sign in</source>
        <translation>Inicia sesión</translation>
    </message>
    <message id="authSignInSubtitle">
        <source>Sign in to continue.</source>
        <translation>Inicia sesión para continuar.</translation>
    </message>
    <message id="authTermsNoticeConnector">
        <source> and </source>
        <translation> y la </translation>
    </message>
    <message id="authTermsNoticePrefix">
        <source>By registering, you agree to Zembrio&apos;s </source>
        <translation>Al registrarte, aceptas los </translation>
    </message>
    <message id="authTermsNoticePrivacy">
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message id="authTermsNoticeSuffix">
        <source>.</source>
        <translation> de Zembrio.</translation>
    </message>
    <message id="authTermsNoticeTerms">
        <source>Terms of Use</source>
        <translation>Términos de uso</translation>
    </message>
    <message id="authValidEmail">
        <source>Enter a valid email</source>
        <translation>Introduce un correo electrónico válido</translation>
    </message>
    <message id="authWelcome">
        <source>Welcome!</source>
        <translation>¡Te damos la bienvenida!</translation>
    </message>
    <message id="automatic">
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message id="badConnectionMessage">
        <source>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</source>
        <translation>Zembrio no puede conectarse a la red en este momento. Comprueba tu conexión a internet y vuelve a intentarlo.</translation>
    </message>
    <message id="badConnectionTitle">
        <source>No connection</source>
        <translation>Sin conexión</translation>
    </message>
    <message id="browserBack">
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message id="browserCloseTab">
        <source>Close tab</source>
        <translation>Cerrar pestaña</translation>
    </message>
    <message id="browserDeviceLimit">
        <source>Device limit reached. Remove another device to use the browser proxy on this device.</source>
        <translation>Alcanzaste el límite de dispositivos. Quita otro dispositivo para usar el proxy del navegador en este.</translation>
    </message>
    <message id="browserForward">
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message id="browserGo">
        <source>Go</source>
        <translation>Ir</translation>
    </message>
    <message id="browserNewTab">
        <source>New tab</source>
        <translation>Nueva pestaña</translation>
    </message>
    <message id="browserProxyFailed">
        <source>Browser proxy failed to start.</source>
        <translation>No se pudo iniciar el proxy del navegador.</translation>
    </message>
    <message id="browserProxyUnsupported">
        <source>The private browser is not available on this device.</source>
        <translation>El navegador privado no está disponible en este dispositivo.</translation>
    </message>
    <message id="browserReload">
        <source>Reload</source>
        <translation>Recargar</translation>
    </message>
    <message id="browserSearchHint">
        <source>Search or enter address</source>
        <translation>Busca o escribe una dirección</translation>
    </message>
    <message id="browserSignInAgain">
        <source>Please sign in again before using the browser proxy.</source>
        <translation>Vuelve a iniciar sesión para usar el proxy del navegador.</translation>
    </message>
    <message id="browserStop">
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message id="browserTabs">
        <source>Tabs</source>
        <translation>Pestañas</translation>
    </message>
    <message id="browserUnlockAgain">
        <source>Please unlock the app again before using the browser proxy.</source>
        <translation>Vuelve a desbloquear la app para usar el proxy del navegador.</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="changePasswordAtLeast8">
        <source>At least 8 characters</source>
        <translation>Al menos 8 caracteres</translation>
    </message>
    <message id="changePasswordConfirm">
        <source>Confirm new password</source>
        <translation>Confirmar nueva contraseña</translation>
    </message>
    <message id="changePasswordCurrent">
        <source>Current password</source>
        <translation>Contraseña actual</translation>
    </message>
    <message id="changePasswordMustDiffer">
        <source>Must differ from current password</source>
        <translation>Debe ser distinta de la actual</translation>
    </message>
    <message id="changePasswordNew">
        <source>New password</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message id="changePasswordRequired">
        <source>Required</source>
        <translation>Obligatorio</translation>
    </message>
    <message id="changePasswordSubtitle">
        <source>Enter your current password and a new one.</source>
        <translation>Introduce tu contraseña actual y una nueva.</translation>
    </message>
    <message id="changePasswordTitle">
        <source>Change Password</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message id="changePasswordUpdate">
        <source>Update password</source>
        <translation>Actualizar contraseña</translation>
    </message>
    <message id="changePasswordUpdateFailed">
        <source>Failed to update password. Please try again.</source>
        <translation>No se pudo actualizar la contraseña. Inténtalo de nuevo.</translation>
    </message>
    <message id="chatClearRecord">
        <source>Clear chat record</source>
        <translation>Borrar historial del chat</translation>
    </message>
    <message id="chatConnected">
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message id="chatConnecting">
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message id="chatDisconnected">
        <source>Disconnected</source>
        <translation>Desconectado</translation>
    </message>
    <message id="chatExport">
        <source>Export conversation…</source>
        <translation>Exportar conversación…</translation>
    </message>
    <message id="chatExportDialogTitle">
        <source>Export conversation</source>
        <translation>Exportar conversación</translation>
    </message>
    <message id="chatExportDone">
        <source>Conversation exported.</source>
        <translation>Conversación exportada.</translation>
    </message>
    <message id="chatExportFailed">
        <source>Could not export the conversation.</source>
        <translation>No se pudo exportar la conversación.</translation>
    </message>
    <message id="chatFailureCertificate">
        <source>Your AI server could not prove who it is, so the chat was not opened.</source>
        <translation>Tu servidor de IA no pudo demostrar su identidad, así que el chat no se abrió.</translation>
    </message>
    <message id="chatFailureLost">
        <source>The connection to your AI server was lost.</source>
        <translation>Se perdió la conexión con tu servidor de IA.</translation>
    </message>
    <message id="chatFailureNotReady">
        <source>Your AI server is not ready yet.</source>
        <translation>Tu servidor de IA aún no está listo.</translation>
    </message>
    <message id="chatFailureOther">
        <source>Could not open the chat.</source>
        <translation>No se pudo abrir el chat.</translation>
    </message>
    <message id="chatFailureTimeout">
        <source>Your AI server did not answer in time.</source>
        <translation>Tu servidor de IA no respondió a tiempo.</translation>
    </message>
    <message id="chatFailureUnreachable">
        <source>Could not reach your AI server.</source>
        <translation>No se pudo conectar con tu servidor de IA.</translation>
    </message>
    <message id="chatInputHint">
        <source>Type a message…</source>
        <translation>Escribe un mensaje…</translation>
    </message>
    <message id="chatMessageCut">
        <source>The rest of this message was left out: it was too long.</source>
        <translation>El resto de este mensaje se omitió por ser demasiado largo.</translation>
    </message>
    <message id="chatNotificationNewReply">
        <source>New reply</source>
        <translation>Nueva respuesta</translation>
    </message>
    <message id="chatOptions">
        <source>Chat options</source>
        <translation>Opciones del chat</translation>
    </message>
    <message id="chatSearchClose">
        <source>Close search</source>
        <translation>Cerrar búsqueda</translation>
    </message>
    <message id="chatSearchNewer">
        <source>Newer match</source>
        <translation>Coincidencia siguiente</translation>
    </message>
    <message id="chatSearchNoResults">
        <source>No messages found</source>
        <translation>No se encontraron mensajes</translation>
    </message>
    <message id="chatSearchOlder">
        <source>Older match</source>
        <translation>Coincidencia anterior</translation>
    </message>
    <message id="chatSearchOpen">
        <source>Search messages</source>
        <translation>Buscar mensajes</translation>
    </message>
    <message id="chatSearchPosition">
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message id="chatSearchUnavailable">
        <source>Search is not available.</source>
        <translation>La búsqueda no está disponible.</translation>
    </message>
    <message id="chatSend">
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message id="chatTyping">
        <source>Assistant is typing</source>
        <translation>El asistente está escribiendo</translation>
    </message>
    <message id="chooseLanguage">
        <source>Choose language</source>
        <translation>Elegir idioma</translation>
    </message>
    <message id="deleteAccountConfirmBody">
        <source>This permanently deletes your account and all of its data. This cannot be undone.</source>
        <translation>Se eliminarán de forma permanente tu cuenta y todos sus datos. Esta acción no se puede deshacer.</translation>
    </message>
    <message id="deleteAccountConfirmButton">
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message id="deleteAccountConfirmTitle">
        <source>Delete account?</source>
        <translation>¿Eliminar la cuenta?</translation>
    </message>
    <message id="deleteAccountEnterPassword">
        <source>Enter your password to confirm.</source>
        <translation>Introduce tu contraseña para confirmar.</translation>
    </message>
    <message id="deleteAccountFailed">
        <source>Failed to delete account. Please try again.</source>
        <translation>No se pudo eliminar la cuenta. Inténtalo de nuevo.</translation>
    </message>
    <message id="deleteAccountSubmit">
        <source>Delete my account</source>
        <translation>Eliminar mi cuenta</translation>
    </message>
    <message id="deleteAccountSubtitle">
        <source>Permanently remove your account and data.</source>
        <translation>Elimina de forma permanente tu cuenta y tus datos.</translation>
    </message>
    <message id="deleteAccountWarning">
        <source>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</source>
        <translation>La eliminación de la cuenta es permanente. Con ella se eliminan tus dispositivos vinculados, tu servidor de IA con sus habilidades instaladas y tu historial. Esta acción no se puede deshacer.</translation>
    </message>
    <message id="deviceLimitBody">
        <source>Your device slots are full. To use Zembrio on this device:</source>
        <translation>Todas tus plazas de dispositivo están ocupadas. Para usar Zembrio en este dispositivo:</translation>
    </message>
    <message id="deviceLimitClose">
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message id="deviceLimitFreeSlotBody">
        <source>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</source>
        <translation>Abre Zembrio en un dispositivo que ya no uses y pulsa «Desvincular este dispositivo» en su página Dispositivos.</translation>
    </message>
    <message id="deviceLimitFreeSlotTitle">
        <source>Free up a slot</source>
        <translation>Libera una plaza</translation>
    </message>
    <message id="deviceLimitNewAccountBody">
        <source>Each Zembrio account comes with its own device slots.</source>
        <translation>Cada cuenta de Zembrio tiene sus propias plazas de dispositivo.</translation>
    </message>
    <message id="deviceLimitNewAccountTitle">
        <source>Create a new account</source>
        <translation>Crea una cuenta nueva</translation>
    </message>
    <message id="deviceLimitTitle">
        <source>Device limit reached</source>
        <translation>Límite de dispositivos alcanzado</translation>
    </message>
    <message id="devicesCountUsed">
        <source>%1 of %2 devices used</source>
        <translation>%1 de %2 dispositivos en uso</translation>
    </message>
    <message id="devicesEmpty">
        <source>No linked devices yet</source>
        <translation>Aún no hay dispositivos vinculados</translation>
    </message>
    <message id="devicesLinkedDate">
        <source>Linked %1</source>
        <translation>Vinculado el %1</translation>
    </message>
    <message id="devicesLoadFailed">
        <source>Failed to load devices.</source>
        <translation>No se pudieron cargar los dispositivos.</translation>
    </message>
    <message id="devicesSubtitle">
        <source>Devices linked to your account</source>
        <translation>Dispositivos vinculados a tu cuenta</translation>
    </message>
    <message id="devicesThisDevice">
        <source>This device</source>
        <translation>Este dispositivo</translation>
    </message>
    <message id="devicesTitle">
        <source>Linked Devices</source>
        <translation>Dispositivos vinculados</translation>
    </message>
    <message id="devicesUnknownDevice">
        <source>Unknown Device</source>
        <translation>Dispositivo desconocido</translation>
    </message>
    <message id="devicesUnlinkButton">
        <source>Unlink this device</source>
        <translation>Desvincular este dispositivo</translation>
    </message>
    <message id="devicesUnlinkConfirmAction">
        <source>Unlink</source>
        <translation>Desvincular</translation>
    </message>
    <message id="devicesUnlinkConfirmBody">
        <source>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</source>
        <translation>Se liberará una de tus %2 plazas de dispositivo y se desconectará la VPN en este dispositivo. Seguirás con la sesión iniciada y, al volver a conectarte, se vinculará de nuevo. Te quedan %1 desvinculaciones este mes.</translation>
    </message>
    <message id="devicesUnlinkConfirmTitle">
        <source>Unlink this device?</source>
        <translation>¿Desvincular este dispositivo?</translation>
    </message>
    <message id="devicesUnlinkFailed">
        <source>Couldn&apos;t unlink this device. Please try again.</source>
        <translation>No se pudo desvincular este dispositivo. Inténtalo de nuevo.</translation>
    </message>
    <message id="devicesUnlinkLimitReached">
        <source>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</source>
        <translation>Alcanzaste el límite de desvinculaciones de este mes. Inténtalo de nuevo el mes que viene.</translation>
    </message>
    <message id="devicesUnlinkSuccess">
        <source>This device was unlinked.</source>
        <translation>Este dispositivo se desvinculó.</translation>
    </message>
    <message id="devicesUnlinksLeft">
        <source>%1 unlinks left this month</source>
        <translation>Te quedan %1 desvinculaciones este mes</translation>
    </message>
    <message id="english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="errorAlreadyEnrolled">
        <source>Two-factor is already enabled.</source>
        <translation>La verificación en dos pasos ya está activada.</translation>
    </message>
    <message id="errorAlternativeEmailTooLong">
        <source>The alternative email address is too long.</source>
        <translation>El correo alternativo es demasiado largo.</translation>
    </message>
    <message id="errorEmailAlreadyRegistered">
        <source>An account with this email already exists.</source>
        <translation>Ya existe una cuenta con este correo electrónico.</translation>
    </message>
    <message id="errorInvalidAlternativeEmail">
        <source>Enter a valid alternative email address.</source>
        <translation>Introduce un correo alternativo válido.</translation>
    </message>
    <message id="errorInvalidCode">
        <source>That code is incorrect or expired. Try again.</source>
        <translation>Ese código es incorrecto o ha caducado. Inténtalo de nuevo.</translation>
    </message>
    <message id="errorInvalidCredentials">
        <source>Incorrect email or password.</source>
        <translation>Correo electrónico o contraseña incorrectos.</translation>
    </message>
    <message id="errorNoPendingEnrollment">
        <source>Start enrollment again — no pending setup found.</source>
        <translation>Vuelve a iniciar la configuración: no hay ninguna pendiente.</translation>
    </message>
    <message id="errorNotEnrolled">
        <source>Two-factor is not enabled.</source>
        <translation>La verificación en dos pasos no está activada.</translation>
    </message>
    <message id="errorOldPasswordIncorrect">
        <source>Old password is incorrect.</source>
        <translation>La contraseña actual es incorrecta.</translation>
    </message>
    <message id="errorPasswordIncorrect">
        <source>Password is incorrect.</source>
        <translation>La contraseña es incorrecta.</translation>
    </message>
    <message id="errorPasswordTooLong">
        <source>Password is too long.</source>
        <translation>La contraseña es demasiado larga.</translation>
    </message>
    <message id="errorPushUnavailable">
        <source>Push notifications are not available on this device.</source>
        <translation>Las notificaciones push no están disponibles en este dispositivo.</translation>
    </message>
    <message id="errorRequestFailed">
        <source>Request failed (%1).</source>
        <translation>La solicitud ha fallado (%1).</translation>
    </message>
    <message id="errorSessionExpired">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Tu sesión ha caducado. Vuelve a iniciar sesión.</translation>
    </message>
    <message id="errorSignInFirst">
        <source>Please sign in first.</source>
        <translation>Primero inicia sesión.</translation>
    </message>
    <message id="farsi">
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message id="fieldLimitReached">
        <source>You have reached the maximum length for this field.</source>
        <translation>Has alcanzado la longitud máxima de este campo.</translation>
    </message>
    <message id="helpSupportAlternativeEmailLabel">
        <source>Alternative reply email</source>
        <translation>Correo alternativo para la respuesta</translation>
    </message>
    <message id="helpSupportAlternativeEmailRequired">
        <source>Enter an alternative reply email address.</source>
        <translation>Introduce un correo alternativo para la respuesta.</translation>
    </message>
    <message id="helpSupportContactTitle">
        <source>Contact support</source>
        <translation>Contactar con soporte</translation>
    </message>
    <message id="helpSupportDescriptionLabel">
        <source>Description of issue</source>
        <translation>Descripción del problema</translation>
    </message>
    <message id="helpSupportDescriptionRequired">
        <source>Enter a description of the issue.</source>
        <translation>Describe el problema.</translation>
    </message>
    <message id="helpSupportDescriptionTooLong">
        <source>Keep the description under 4,000 characters.</source>
        <translation>La descripción debe tener menos de 4000 caracteres.</translation>
    </message>
    <message id="helpSupportDiagnosticsDialogTitle">
        <source>Save diagnostics</source>
        <translation>Guardar diagnóstico</translation>
    </message>
    <message id="helpSupportDiagnosticsFailed">
        <source>Could not save the diagnostics file.</source>
        <translation>No se pudo guardar el archivo de diagnóstico.</translation>
    </message>
    <message id="helpSupportDiagnosticsRedactionNote">
        <source>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</source>
        <translation>Guarda los registros de la app en un archivo que elijas, para el equipo de soporte. Antes se eliminan los tokens de inicio de sesión, los secretos del dispositivo, las contraseñas, los códigos, las direcciones de correo, las direcciones IP y la ruta de tu carpeta personal.</translation>
    </message>
    <message id="helpSupportDiagnosticsSaved">
        <source>Diagnostics saved, with the private data listed above removed.</source>
        <translation>Diagnóstico guardado, sin los datos privados indicados arriba.</translation>
    </message>
    <message id="helpSupportDiagnosticsTitle">
        <source>Diagnostics</source>
        <translation>Diagnóstico</translation>
    </message>
    <message id="helpSupportEmailDivider">
        <source>Email support request</source>
        <translation>Solicitud de soporte por correo</translation>
    </message>
    <message id="helpSupportExportDiagnostics">
        <source>Export diagnostics</source>
        <translation>Exportar diagnóstico</translation>
    </message>
    <message id="helpSupportExportingDiagnostics">
        <source>Exporting...</source>
        <translation>Exportando...</translation>
    </message>
    <message id="helpSupportOpenTelegram">
        <source>Chat with Telegram support bot</source>
        <translation>Chatear con el bot de soporte en Telegram</translation>
    </message>
    <message id="helpSupportSendFailed">
        <source>Failed to send your support request.</source>
        <translation>No se pudo enviar tu solicitud de soporte.</translation>
    </message>
    <message id="helpSupportSendRequest">
        <source>Send request</source>
        <translation>Enviar solicitud</translation>
    </message>
    <message id="helpSupportSending">
        <source>Sending...</source>
        <translation>Enviando...</translation>
    </message>
    <message id="helpSupportSent">
        <source>Support request sent.</source>
        <translation>Solicitud de soporte enviada.</translation>
    </message>
    <message id="helpSupportSignedInAccount">
        <source>Signed in account</source>
        <translation>Cuenta con sesión iniciada</translation>
    </message>
    <message id="helpSupportSignedInAs">
        <source>Signed in as %1</source>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message id="helpSupportTelegramOpenFailed">
        <source>Could not open Telegram support.</source>
        <translation>No se pudo abrir el soporte de Telegram.</translation>
    </message>
    <message id="homeBrowser">
        <source>Browser</source>
        <translation>Navegador</translation>
    </message>
    <message id="homeBrowserUnavailable">
        <source>The private browser is not available on this device.</source>
        <translation>El navegador privado no está disponible en este dispositivo.</translation>
    </message>
    <message id="homeClosingTunnel">
        <source>Closing tunnel...</source>
        <translation>Cerrando el túnel...</translation>
    </message>
    <message id="homeConnecting">
        <source>CONNECTING...</source>
        <translation>CONECTANDO...</translation>
    </message>
    <message id="notificationsReplyPreviewSubtitle">
        <source>Chat notifications show the first line of a reply</source>
        <translation>Las notificaciones del chat muestran la primera línea de una respuesta</translation>
    </message>
    <message id="notificationsReplyPreviewTitle">
        <source>Show reply text</source>
        <translation>Mostrar el texto de la respuesta</translation>
    </message>
    <message id="tunnelTlsError">
        <source>The server's identity could not be verified, so nothing was sent. Please try again later.</source>
        <translation>No se pudo verificar la identidad del servidor, así que no se envió nada. Inténtalo de nuevo más tarde.</translation>
    </message>
    <message id="tunnelCredentialRefused">
        <source>The server did not accept your access. Please try again.</source>
        <translation>El servidor no aceptó tu acceso. Inténtalo de nuevo.</translation>
    </message>
    <message id="tunnelServerUnreachable">
        <source>No server could be reached. Please check your connection and try again.</source>
        <translation>No se pudo contactar con ningún servidor. Comprueba tu conexión e inténtalo de nuevo.</translation>
    </message>
    <message id="homeConnectionFailed">
        <source>Connection failed. Please try again.</source>
        <translation>No se pudo conectar. Inténtalo de nuevo.</translation>
    </message>
    <message id="homeConnectionSecured">
        <source>CONNECTION SECURED</source>
        <translation>CONEXIÓN PROTEGIDA</translation>
    </message>
    <message id="homeDisconnecting">
        <source>DISCONNECTING...</source>
        <translation>DESCONECTANDO...</translation>
    </message>
    <message id="homeEstablishingTunnel">
        <source>Establishing tunnel...</source>
        <translation>Estableciendo el túnel...</translation>
    </message>
    <message id="homeHiUser">
        <source>Hi, %1!</source>
        <translation>¡Hola, %1!</translation>
    </message>
    <message id="homeMacInstallRequired">
        <source>Move Zembrio to Applications, reopen it, then try VPN again.</source>
        <translation>Mueve Zembrio a Aplicaciones, vuelve a abrirlo y prueba de nuevo la VPN.</translation>
    </message>
    <message id="homeSecureConnection">
        <source>SECURE YOUR CONNECTION</source>
        <translation>PROTEGE TU CONEXIÓN</translation>
    </message>
    <message id="homeServiceNotRunning">
        <source>The VPN service is not running. Start it and try again.</source>
        <translation>El servicio VPN no se está ejecutando. Inícialo e inténtalo de nuevo.</translation>
    </message>
    <message id="homeStateUnreadable">
        <source>Could not read the VPN state. Nothing was changed; please try again.</source>
        <translation>No se pudo leer el estado de la VPN. No se ha cambiado nada; inténtalo de nuevo.</translation>
    </message>
    <message id="homeStatusUnknown">
        <source>VPN STATE UNKNOWN</source>
        <translation>ESTADO DE LA VPN DESCONOCIDO</translation>
    </message>
    <message id="homeTapCheckStatus">
        <source>Tap to check again</source>
        <translation>Toca para comprobar de nuevo</translation>
    </message>
    <message id="homeTapDisconnect">
        <source>Tap to disconnect</source>
        <translation>Pulsa para desconectar</translation>
    </message>
    <message id="homeTapSecure">
        <source>Tap to secure connection</source>
        <translation>Pulsa para proteger la conexión</translation>
    </message>
    <message id="homeThere">
        <source>there</source>
        <translation>tú</translation>
    </message>
    <message id="homeVpnServiceMissing">
        <source>The VPN service is not installed on this computer. Install it, then try again.</source>
        <translation>El servicio VPN no está instalado en este ordenador. Instálalo e inténtalo de nuevo.</translation>
    </message>
    <message id="homeVpnServiceRefused">
        <source>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</source>
        <translation>Esta cuenta no puede usar el servicio VPN. Pide al administrador de este ordenador que la añada a los usuarios de VPN.</translation>
    </message>
    <message id="homeWelcomeBack">
        <source>Welcome back</source>
        <translation>Qué bueno verte de nuevo</translation>
    </message>
    <message id="introBulletAds">
        <source>Ads account tuning</source>
        <translation>Optimización de cuentas publicitarias</translation>
    </message>
    <message id="introBulletAmazon">
        <source>Amazon store management</source>
        <translation>Gestión de tiendas en Amazon</translation>
    </message>
    <message id="introBulletLogistics">
        <source>Logistics monitoring</source>
        <translation>Seguimiento logístico</translation>
    </message>
    <message id="introBulletStock">
        <source>Stock watching</source>
        <translation>Seguimiento de acciones</translation>
    </message>
    <message id="introGetStarted">
        <source>Get started</source>
        <translation>Empezar</translation>
    </message>
    <message id="introNext">
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message id="introSkip">
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message id="introSlideAgentBody">
        <source>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</source>
        <translation>Tu propio agente de IA personal, en un servidor que es solo tuyo, no en una nube compartida. Siempre disponible, siempre privado.</translation>
    </message>
    <message id="introSlideAgentTitle">
        <source>A private AI agent
in your pocket</source>
        <translation>Un agente de IA privado
en tu bolsillo</translation>
    </message>
    <message id="introSlideBrowserBody">
        <source>Browse the open web anonymously and push back against surveillance, with no trail left behind.</source>
        <translation>Navega por la web abierta de forma anónima y plántale cara a la vigilancia, sin dejar rastro.</translation>
    </message>
    <message id="introSlideBrowserTitle">
        <source>Anonymous web browser</source>
        <translation>Navegador web anónimo</translation>
    </message>
    <message id="introSlideSecureBody">
        <source>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</source>
        <translation>Un túnel cifrado y resistente a la censura mantiene tu IA y tu navegación seguras y privadas, estés donde estés.</translation>
    </message>
    <message id="introSlideSecureTitle">
        <source>Secure connection</source>
        <translation>Conexión segura</translation>
    </message>
    <message id="introSlideSkillsBody">
        <source>Put your agent to work on real tasks:</source>
        <translation>Pon a tu agente a trabajar en tareas reales:</translation>
    </message>
    <message id="introSlideSkillsTitle">
        <source>Hundreds of AI skills</source>
        <translation>Cientos de habilidades de IA</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message id="lockBiometricFailed">
        <source>Biometric authentication failed. Please try again.</source>
        <translation>Falló la autenticación biométrica. Inténtalo de nuevo.</translation>
    </message>
    <message id="lockDeviceUnauthorized">
        <source>This device is no longer authorized. Please contact support.</source>
        <translation>Este dispositivo ya no está autorizado. Contacta con el soporte.</translation>
    </message>
    <message id="lockServerUnreachable">
        <source>Could not reach the server. Check your connection and retry.</source>
        <translation>No se pudo conectar con el servidor. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message id="lockTagline">
        <source>Your private VPN</source>
        <translation>Tu VPN privada</translation>
    </message>
    <message id="lockUnexpectedError">
        <source>An unexpected error occurred. Please try again.</source>
        <translation>Se produjo un error inesperado. Inténtalo de nuevo.</translation>
    </message>
    <message id="lockVerifyingDevice">
        <source>Verifying device…</source>
        <translation>Verificando el dispositivo…</translation>
    </message>
    <message id="metricsAverage10s">
        <source>10s avg %1</source>
        <translation>Media 10 s: %1</translation>
    </message>
    <message id="metricsDownload">
        <source>Download</source>
        <translation>Descarga</translation>
    </message>
    <message id="metricsLatency">
        <source>Latency</source>
        <translation>Latencia</translation>
    </message>
    <message id="metricsLatencyAverage10s">
        <source>10s avg %1ms</source>
        <translation>Media 10 s: %1 ms</translation>
    </message>
    <message id="metricsUpload">
        <source>Upload</source>
        <translation>Subida</translation>
    </message>
    <message id="navAi">
        <source>AI</source>
        <translation>IA</translation>
    </message>
    <message id="navMetrics">
        <source>Metrics</source>
        <translation>Métricas</translation>
    </message>
    <message id="navSettings">
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message id="navSkills">
        <source>Skills</source>
        <translation>Habilidades</translation>
    </message>
    <message id="notificationOpen">
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message id="notificationsAllowed">
        <source>Allowed</source>
        <translation>Permitidas</translation>
    </message>
    <message id="notificationsAsk">
        <source>Ask</source>
        <translation>Preguntar</translation>
    </message>
    <message id="notificationsBlocked">
        <source>Blocked</source>
        <translation>Bloqueadas</translation>
    </message>
    <message id="notificationsLoadFailed">
        <source>Failed to load notification settings.</source>
        <translation>No se pudieron cargar los ajustes de notificaciones.</translation>
    </message>
    <message id="notificationsOff">
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message id="notificationsOffPermissionBlocked">
        <source>Off · permission blocked</source>
        <translation>Desactivado · permiso bloqueado</translation>
    </message>
    <message id="notificationsOffPermissionNotRequested">
        <source>Off · permission not requested</source>
        <translation>Desactivado · permiso no solicitado</translation>
    </message>
    <message id="notificationsOn">
        <source>On</source>
        <translation>Activado</translation>
    </message>
    <message id="notificationsPermissionDenied">
        <source>App notification permission is not granted</source>
        <translation>La app no tiene permiso para mostrar notificaciones</translation>
    </message>
    <message id="notificationsPermissionEnabled">
        <source>App notification permission is enabled</source>
        <translation>La app tiene permiso para mostrar notificaciones</translation>
    </message>
    <message id="notificationsPermissionNotGranted">
        <source>Notification permission was not granted.</source>
        <translation>No se concedió el permiso de notificaciones.</translation>
    </message>
    <message id="notificationsPermissionUnsupported">
        <source>Push permission is not available on this platform</source>
        <translation>El permiso de notificaciones push no está disponible en esta plataforma</translation>
    </message>
    <message id="notificationsPermissionWillAsk">
        <source>Permission will be requested before turning on</source>
        <translation>Se pedirá permiso antes de activarlas</translation>
    </message>
    <message id="notificationsPushTitle">
        <source>Push Notifications</source>
        <translation>Notificaciones push</translation>
    </message>
    <message id="notificationsSubtitle">
        <source>Push alerts from Zembrio</source>
        <translation>Avisos push de Zembrio</translation>
    </message>
    <message id="notificationsSystemPermissionTitle">
        <source>System Permission</source>
        <translation>Permiso del sistema</translation>
    </message>
    <message id="notificationsUpdateFailed">
        <source>Failed to update notification settings.</source>
        <translation>No se pudieron actualizar los ajustes de notificaciones.</translation>
    </message>
    <message id="passwordHide">
        <source>Hide password</source>
        <translation>Ocultar contraseña</translation>
    </message>
    <message id="passwordShow">
        <source>Show password</source>
        <translation>Mostrar contraseña</translation>
    </message>
    <message id="profileAbout">
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message id="profileAccount">
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message id="profileDeleteAccount">
        <source>Delete Account</source>
        <translation>Eliminar cuenta</translation>
    </message>
    <message id="profileDevices">
        <source>Devices</source>
        <translation>Dispositivos</translation>
    </message>
    <message id="profileHelpSupport">
        <source>Help &amp; Support</source>
        <translation>Ayuda y soporte</translation>
    </message>
    <message id="profileNotifications">
        <source>Notifications</source>
        <translation>Notificaciones</translation>
    </message>
    <message id="profileSecurityPrivacy">
        <source>Security &amp; Privacy</source>
        <translation>Seguridad y privacidad</translation>
    </message>
    <message id="profileSignOut">
        <source>Sign Out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message id="profileTweaks">
        <source>Tweaks</source>
        <translation>Ajustes de prueba</translation>
    </message>
    <message id="refresh">
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message id="resetCodeExpired">
        <source>That code is no longer valid. Request a new one.</source>
        <translation>Ese código ya no es válido. Solicita uno nuevo.</translation>
    </message>
    <message id="resetConfirmPassword">
        <source>Confirm new password</source>
        <translation>Confirmar nueva contraseña</translation>
    </message>
    <message id="resetNewPassword">
        <source>New password</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message id="resetPasswordTooShort">
        <source>Password must be at least 8 characters.</source>
        <translation>La contraseña debe tener al menos 8 caracteres.</translation>
    </message>
    <message id="resetPasswordUpdated">
        <source>Password updated. Please sign in.</source>
        <translation>Contraseña actualizada. Inicia sesión.</translation>
    </message>
    <message id="resetSubmit">
        <source>UPDATE</source>
        <translation>ACTUALIZAR</translation>
    </message>
    <message id="resetText">
        <source>Choose a strong password for %1.</source>
        <translation>Elige una contraseña segura para %1.</translation>
    </message>
    <message id="resetTitle">
        <source>Set a new password</source>
        <translation>Establece una nueva contraseña</translation>
    </message>
    <message id="retry">
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message id="russian">
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message id="securityChangePasswordSubtitle">
        <source>Requires your current password</source>
        <translation>Requiere tu contraseña actual</translation>
    </message>
    <message id="securityCheckingStatus">
        <source>Checking status...</source>
        <translation>Comprobando el estado...</translation>
    </message>
    <message id="securityLoad2faFailed">
        <source>Failed to load 2FA status.</source>
        <translation>No se pudo cargar el estado de la verificación en dos pasos.</translation>
    </message>
    <message id="securityOn">
        <source>On</source>
        <translation>Activado</translation>
    </message>
    <message id="securitySubtitle">
        <source>Keep your account safe</source>
        <translation>Mantén tu cuenta segura</translation>
    </message>
    <message id="securityTwoFactorEnabledManage">
        <source>Enabled · tap to manage</source>
        <translation>Activada · pulsa para gestionar</translation>
    </message>
    <message id="securityTwoFactorOffProtect">
        <source>Off · protect your account with an authenticator app</source>
        <translation>Desactivada · protege tu cuenta con una app de autenticación</translation>
    </message>
    <message id="settingsSectionTitle">
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message id="settingsStartAtLogin">
        <source>Start at login</source>
        <translation>Iniciar al abrir sesión</translation>
    </message>
    <message id="settingsConnectOnStart">
        <source>Connect on start</source>
        <translation>Conectar al iniciar</translation>
    </message>
    <message id="settingsSwitchFailed">
        <source>This setting could not be changed.</source>
        <translation>No se pudo cambiar este ajuste.</translation>
    </message>
    <message id="simplifiedChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="skillInstall">
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message id="skillInstalled">
        <source>Installed</source>
        <translation>Instalada</translation>
    </message>
    <message id="skillInstalling">
        <source>Installing…</source>
        <translation>Instalando…</translation>
    </message>
    <message id="skillsAllHeader">
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message id="skillsEmpty">
        <source>No skills found</source>
        <translation>No se encontraron habilidades</translation>
    </message>
    <message id="skillsFeaturedHeader">
        <source>Featured</source>
        <translation>Destacadas</translation>
    </message>
    <message id="skillsInstallFailed">
        <source>Install failed</source>
        <translation>Error al instalar</translation>
    </message>
    <message id="skillsInstalledHeader">
        <source>Installed Skills</source>
        <translation>Habilidades instaladas</translation>
    </message>
    <message id="skillsLoadError">
        <source>Could not load skills</source>
        <translation>No se pudieron cargar las habilidades</translation>
    </message>
    <message id="skillsReserveButton">
        <source>Reserve AI Backend</source>
        <translation>Reservar backend de IA</translation>
    </message>
    <message id="skillsReserveFirstSubtitle">
        <source>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</source>
        <translation>Las habilidades se instalan en tu propio servidor de IA privado. Reserva un backend y vuelve para instalarlas.</translation>
    </message>
    <message id="skillsReserveFirstTitle">
        <source>Reserve an AI backend first</source>
        <translation>Primero reserva un backend de IA</translation>
    </message>
    <message id="skillsSearchHint">
        <source>Search skills</source>
        <translation>Buscar habilidades</translation>
    </message>
    <message id="skillsSettingUpAiSubtitle">
        <source>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</source>
        <translation>Estamos preparando tu backend de IA privado. Podrás instalar habilidades cuando esté listo.</translation>
    </message>
    <message id="skillsSettingUpAiTitle">
        <source>Setting up your AI</source>
        <translation>Configurando tu IA</translation>
    </message>
    <message id="skillsViewAiBackend">
        <source>View AI Backend</source>
        <translation>Ver backend de IA</translation>
    </message>
    <message id="smartTipsExample">
        <source>Example</source>
        <translation>Ejemplo</translation>
    </message>
    <message id="smartTipsNote">
        <source>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</source>
        <translation>Elige un punto de partida, revisa la instrucción y envíala al Asistente de IA. Tú decides antes de que empiece cualquier trabajo.</translation>
    </message>
    <message id="smartTipsPageSubtitle">
        <source>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</source>
        <translation>Ideas de tareas en segundo plano que tu backend de IA de Zembrio puede hacer con OpenClaw.</translation>
    </message>
    <message id="smartTipsSubtitle">
        <source>Meet Zembrio AI Assistant</source>
        <translation>Conoce al asistente de IA de Zembrio</translation>
    </message>
    <message id="smartTipsTitle">
        <source>Smart Tips</source>
        <translation>Consejos útiles</translation>
    </message>
    <message id="smartTipsUsePrompt">
        <source>Use Prompt</source>
        <translation>Usar instrucción</translation>
    </message>
    <message id="spanish">
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message id="statsMilliseconds">
        <source>%1ms</source>
        <translation>%1 ms</translation>
    </message>
    <message id="tipAmazonDescription">
        <source>Track return windows, refund updates, and next actions.</source>
        <translation>Sigue los plazos de devolución, los reembolsos y los próximos pasos.</translation>
    </message>
    <message id="tipAmazonPrompt">
        <source>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</source>
        <translation>Vigila mis devoluciones de Amazon y el estado de los reembolsos. Revísalo una vez al día, resume lo que haya cambiado y avísame si tengo que hacer algo.</translation>
    </message>
    <message id="tipAmazonTitle">
        <source>Amazon returns</source>
        <translation>Devoluciones de Amazon</translation>
    </message>
    <message id="tipInboxDescription">
        <source>Turn recurring emails into a focused daily brief.</source>
        <translation>Convierte los correos recurrentes en un resumen diario claro.</translation>
    </message>
    <message id="tipInboxPrompt">
        <source>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</source>
        <translation>Revisa las bandejas de entrada que conecte en busca de novedades de pedidos, facturación y soporte. Envíame un resumen diario con lo urgente primero.</translation>
    </message>
    <message id="tipInboxTitle">
        <source>Inbox triage</source>
        <translation>Ordenar la bandeja de entrada</translation>
    </message>
    <message id="tipPriceDescription">
        <source>Monitor product pages and report meaningful changes.</source>
        <translation>Supervisa páginas de productos e informa de los cambios importantes.</translation>
    </message>
    <message id="tipPricePrompt">
        <source>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</source>
        <translation>Vigila las páginas de productos que te comparta. Revísalas una vez al día, resume los cambios de precio o de existencias y señala lo que merezca una acción.</translation>
    </message>
    <message id="tipPriceTitle">
        <source>Price watch</source>
        <translation>Vigilancia de precios</translation>
    </message>
    <message id="tipRenewalDescription">
        <source>Keep subscriptions and trial deadlines from slipping by.</source>
        <translation>Que no se te pasen las suscripciones ni los periodos de prueba.</translation>
    </message>
    <message id="tipRenewalPrompt">
        <source>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</source>
        <translation>Sigue las próximas renovaciones y los fines de periodos de prueba en las fuentes que comparta. Dame un resumen semanal y destaca lo que venza en los próximos 7 días.</translation>
    </message>
    <message id="tipRenewalTitle">
        <source>Renewal reminders</source>
        <translation>Recordatorios de renovación</translation>
    </message>
    <message id="tipResearchDescription">
        <source>Follow a topic and summarize changes on a schedule.</source>
        <translation>Sigue un tema y resume los cambios de forma periódica.</translation>
    </message>
    <message id="tipResearchPrompt">
        <source>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</source>
        <translation>Sigue el tema y las fuentes que te indique. Busca novedades cada día laborable y envíame un resumen breve de lo que cambió y por qué importa.</translation>
    </message>
    <message id="tipResearchTitle">
        <source>Research digest</source>
        <translation>Resumen de investigación</translation>
    </message>
    <message id="trayConnect">
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message id="trayDisconnect">
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message id="trayOpen">
        <source>Open Zembrio</source>
        <translation>Abrir Zembrio</translation>
    </message>
    <message id="trayQuit">
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message id="tweaksCarrierFollowServer">
        <source>Follow server</source>
        <translation>Según el servidor</translation>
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
        <translation>Ajuste local de diagnóstico para el tráfico de la API, el navegador y la VPN.</translation>
    </message>
    <message id="tweaksCarrierTitle">
        <source>VLESS carrier override</source>
        <translation>Forzar transporte VLESS</translation>
    </message>
    <message id="tweaksCopy">
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message id="tweaksCurrentGroup">
        <source>Current group: #%1</source>
        <translation>Grupo actual: n.º %1</translation>
    </message>
    <message id="tweaksCurrentGroupUnavailable">
        <source>Current group: unavailable</source>
        <translation>Grupo actual: no disponible</translation>
    </message>
    <message id="tweaksFirstTimeUse">
        <source>First Time Use</source>
        <translation>Primer uso</translation>
    </message>
    <message id="tweaksHideServerGroups">
        <source>Hide Server Groups</source>
        <translation>Ocultar grupos de servidores</translation>
    </message>
    <message id="tweaksNoServersForGroup">
        <source>No servers found for active group</source>
        <translation>No se encontraron servidores para el grupo activo</translation>
    </message>
    <message id="tweaksNoTunnelContext">
        <source>No active tunnel context</source>
        <translation>No hay un túnel activo</translation>
    </message>
    <message id="tweaksReset">
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
    <message id="tweaksResetAppStateBody">
        <source>This clears local login, device, cache, and chat data.</source>
        <translation>Se borrarán los datos locales de inicio de sesión, dispositivo, caché y chat.</translation>
    </message>
    <message id="tweaksResetAppStateTitle">
        <source>Reset app state?</source>
        <translation>¿Restablecer el estado de la app?</translation>
    </message>
    <message id="tweaksResetFailed">
        <source>Reset failed: %1</source>
        <translation>No se pudo restablecer: %1</translation>
    </message>
    <message id="tweaksResetIntroPages">
        <source>Reset Intro Pages</source>
        <translation>Restablecer introducción</translation>
    </message>
    <message id="tweaksResetMonthlyUnlinks">
        <source>Reset Monthly Unlinks</source>
        <translation>Restablecer desvinculaciones mensuales</translation>
    </message>
    <message id="tweaksResetUnlinksBody">
        <source>This clears the server-side device unlink counter for this account. Device verification is required.</source>
        <translation>Esto borra en el servidor el contador de desvinculaciones de dispositivos de esta cuenta. Se requiere la verificación del dispositivo.</translation>
    </message>
    <message id="tweaksResetUnlinksTitle">
        <source>Reset monthly unlink count?</source>
        <translation>¿Restablecer el contador mensual de desvinculaciones?</translation>
    </message>
    <message id="tweaksSendTestNotification">
        <source>Send Test Expiry Notification</source>
        <translation>Enviar aviso de caducidad de prueba</translation>
    </message>
    <message id="tweaksServerGroupsCopied">
        <source>Server groups copied.</source>
        <translation>Grupos de servidores copiados.</translation>
    </message>
    <message id="tweaksShowServerGroups">
        <source>Show Server Groups</source>
        <translation>Mostrar grupos de servidores</translation>
    </message>
    <message id="tweaksTestLanguage">
        <source>Test Language</source>
        <translation>Idioma de prueba</translation>
    </message>
    <message id="tweaksTestLanguageWithValue">
        <source>Test Language: %1</source>
        <translation>Idioma de prueba: %1</translation>
    </message>
    <message id="tweaksTestNotificationScheduled">
        <source>Test notification fires in 5 seconds</source>
        <translation>La notificación de prueba llegará en 5 segundos</translation>
    </message>
    <message id="tweaksUnlinksReset">
        <source>Monthly unlink count reset.</source>
        <translation>Contador mensual de desvinculaciones restablecido.</translation>
    </message>
    <message id="twoFactorAuthenticatorStatus">
        <source>Authenticator: %1</source>
        <translation>Autenticador: %1</translation>
    </message>
    <message id="twoFactorCopySecret">
        <source>Copy the key</source>
        <translation>Copiar la clave</translation>
    </message>
    <message id="twoFactorDisableConfirm">
        <source>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</source>
        <translation>Introduce un código de 6 dígitos de tu app de autenticación para confirmar que quieres desactivar la verificación en dos pasos.</translation>
    </message>
    <message id="twoFactorDisableFailed">
        <source>Disable failed.</source>
        <translation>No se pudo desactivar.</translation>
    </message>
    <message id="twoFactorDisabledSnack">
        <source>Two-factor authentication disabled.</source>
        <translation>Verificación en dos pasos desactivada.</translation>
    </message>
    <message id="twoFactorEnabledSnack">
        <source>Two-factor authentication enabled.</source>
        <translation>Verificación en dos pasos activada.</translation>
    </message>
    <message id="twoFactorEnrollmentStartFailed">
        <source>Failed to start enrollment.</source>
        <translation>No se pudo iniciar la configuración.</translation>
    </message>
    <message id="twoFactorEnterCode">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Introduce el código de 6 dígitos de tu app.</translation>
    </message>
    <message id="twoFactorEnterCodeStep">
        <source>2. Enter the 6-digit code from the app</source>
        <translation>2. Introduce el código de 6 dígitos de la app</translation>
    </message>
    <message id="twoFactorLoginCodeLabel">
        <source>Authentication code</source>
        <translation>Código de autenticación</translation>
    </message>
    <message id="twoFactorLoginCodeLength">
        <source>Enter the 6-digit code from your app.</source>
        <translation>Introduce el código de 6 dígitos de tu aplicación.</translation>
    </message>
    <message id="twoFactorLoginCodeRequired">
        <source>Enter the 6-digit code from your authenticator app.</source>
        <translation>Introduce el código de 6 dígitos de tu aplicación de autenticación.</translation>
    </message>
    <message id="twoFactorLoginInvalidCode">
        <source>Invalid or expired code. Try again.</source>
        <translation>Código no válido o caducado. Inténtalo de nuevo.</translation>
    </message>
    <message id="twoFactorLoginSubmit">
        <source>Verify and sign in</source>
        <translation>Verificar e iniciar sesión</translation>
    </message>
    <message id="twoFactorLoginText">
        <source>Enter the 6-digit code from your authenticator app to finish signing in as %1.</source>
        <translation>Introduce el código de 6 dígitos de tu aplicación de autenticación para terminar de iniciar sesión como %1.</translation>
    </message>
    <message id="twoFactorLoginTitle">
        <source>Two-factor required</source>
        <translation>Se requiere verificación en dos pasos</translation>
    </message>
    <message id="twoFactorManualKeyPrompt">
        <source>Can&apos;t scan? Enter this key manually:</source>
        <translation>¿No puedes escanearlo? Introduce esta clave manualmente:</translation>
    </message>
    <message id="twoFactorOffDescription">
        <source>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</source>
        <translation>Usa una app como Google Authenticator, Authy o 1Password para generar códigos de un solo uso al iniciar sesión.</translation>
    </message>
    <message id="twoFactorOnDescription">
        <source>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</source>
        <translation>La verificación en dos pasos está activa en tu cuenta. Cada vez que inicies sesión, te pediremos un código de tu app de autenticación.</translation>
    </message>
    <message id="twoFactorQrCode">
        <source>QR code for your authenticator app</source>
        <translation>Código QR para tu app de autenticación</translation>
    </message>
    <message id="twoFactorScanCodeStep">
        <source>1. Scan this code with your authenticator app</source>
        <translation>1. Escanea este código con tu app de autenticación</translation>
    </message>
    <message id="twoFactorSecretCopied">
        <source>Secret copied to clipboard.</source>
        <translation>Clave secreta copiada al portapapeles.</translation>
    </message>
    <message id="twoFactorSetup">
        <source>Set up authenticator</source>
        <translation>Configurar autenticador</translation>
    </message>
    <message id="twoFactorSubtitle">
        <source>Adds a one-time code to every sign-in.</source>
        <translation>Añade un código de un solo uso a cada inicio de sesión.</translation>
    </message>
    <message id="twoFactorTitle">
        <source>Authenticator (2FA)</source>
        <translation>Autenticador (2FA)</translation>
    </message>
    <message id="twoFactorTurnOff">
        <source>Turn off</source>
        <translation>Desactivar</translation>
    </message>
    <message id="twoFactorTurnOffButton">
        <source>Turn off two-factor</source>
        <translation>Desactivar la verificación en dos pasos</translation>
    </message>
    <message id="twoFactorVerificationFailed">
        <source>Verification failed.</source>
        <translation>No se pudo verificar.</translation>
    </message>
    <message id="twoFactorVerifyEnable">
        <source>Verify and enable</source>
        <translation>Verificar y activar</translation>
    </message>
    <message id="verifyAlreadyVerified">
        <source>This account is already verified — please sign in.</source>
        <translation>Esta cuenta ya está verificada. Inicia sesión.</translation>
    </message>
    <message id="verifyBack">
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message id="verifyCodeLabel">
        <source>Verification code</source>
        <translation>Código de verificación</translation>
    </message>
    <message id="verifyCodeResent">
        <source>Code resent to %1</source>
        <translation>Código reenviado a %1</translation>
    </message>
    <message id="verifyEmailSubtitle">
        <source>Enter the 6-digit code we sent to %1.</source>
        <translation>Introduce el código de 6 dígitos que enviamos a %1.</translation>
    </message>
    <message id="verifyEmailTitle">
        <source>Verify your email</source>
        <translation>Verifica tu correo electrónico</translation>
    </message>
    <message id="verifyInvalidCode">
        <source>That code is invalid or has expired.</source>
        <translation>El código no es válido o ha caducado.</translation>
    </message>
    <message id="verifyResendCode">
        <source>Resend code</source>
        <translation>Reenviar código</translation>
    </message>
    <message id="verifyResendError">
        <source>Could not resend code. Try again later.</source>
        <translation>No se pudo reenviar el código. Inténtalo más tarde.</translation>
    </message>
    <message id="verifyResendIn">
        <source>Resend code in %1s</source>
        <translation>Reenviar código en %1 s</translation>
    </message>
    <message id="verifyResetSubtitle">
        <source>Enter the 6-digit code we sent to %1 to continue.</source>
        <translation>Introduce el código de 6 dígitos que enviamos a %1 para continuar.</translation>
    </message>
    <message id="verifyResetTitle">
        <source>Reset your password</source>
        <translation>Restablece tu contraseña</translation>
    </message>
    <message id="vpnExpiryNotif10min">
        <source>Tap to renew — expires in 10 minutes</source>
        <translation>Pulsa para renovar: caduca en 10 minutos</translation>
    </message>
    <message id="vpnExpiryNotif1min">
        <source>Tap to renew — expires in 1 minute</source>
        <translation>Pulsa para renovar: caduca en 1 minuto</translation>
    </message>
    <message id="vpnExpiryNotif5min">
        <source>Tap to renew — expires in 5 minutes</source>
        <translation>Pulsa para renovar: caduca en 5 minutos</translation>
    </message>
    <message id="vpnExpiryNotifTitle">
        <source>VPN session expiring</source>
        <translation>La sesión VPN está a punto de caducar</translation>
    </message>
    <message id="vpnRenewDone">
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message id="vpnRenewError">
        <source>Renewal failed. Tap to retry.</source>
        <translation>No se pudo renovar. Pulsa para reintentar.</translation>
    </message>
    <message id="vpnRenewExpiresIn">
        <source>Expires in %1</source>
        <translation>Caduca en %1</translation>
    </message>
    <message id="vpnRenewRenewing">
        <source>Renewing your session…</source>
        <translation>Renovando tu sesión…</translation>
    </message>
    <message id="vpnRenewSuccess">
        <source>Connected — session renewed</source>
        <translation>Conectado: sesión renovada</translation>
    </message>
    <message id="vpnRenewTitle">
        <source>Renew Session</source>
        <translation>Renovar sesión</translation>
    </message>

</context>
</TS>
