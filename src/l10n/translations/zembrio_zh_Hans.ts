<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="en">
<context>
    <name>Zembrio</name>
    <message id="a11yCloseSheet">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="a11yDismissNotice">
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
    <message id="a11yHidePassword">
        <source>Hide password</source>
        <translation>隐藏密码</translation>
    </message>
    <message id="a11yShowPassword">
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message id="aboutCopyright">
        <source>Copyright</source>
        <translation>版权</translation>
    </message>
    <message id="aboutCustomerService">
        <source>Customer Service</source>
        <translation>客户服务</translation>
    </message>
    <message id="aboutLoading">
        <source>Loading...</source>
        <translation>正在加载...</translation>
    </message>
    <message id="aboutNoEmailApp">
        <source>No email app is available.</source>
        <translation>没有可用的邮件应用。</translation>
    </message>
    <message id="aboutPrivacyOpenFailed">
        <source>Unable to open privacy policy.</source>
        <translation>无法打开隐私政策。</translation>
    </message>
    <message id="aboutPrivacyPolicy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="aboutSubtitle">
        <source>Zembrio app information</source>
        <translation>Zembrio 应用信息</translation>
    </message>
    <message id="aboutSupportEmailSubject">
        <source>Zembrio support</source>
        <translation>Zembrio 客户支持</translation>
    </message>
    <message id="aboutTermsOfUse">
        <source>Terms of Use</source>
        <translation>使用条款</translation>
    </message>
    <message id="aboutTermsOpenFailed">
        <source>Unable to open terms of use.</source>
        <translation>无法打开使用条款。</translation>
    </message>
    <message id="aboutUnavailable">
        <source>Unavailable</source>
        <translation>不可用</translation>
    </message>
    <message id="aboutVersion">
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message id="aboutViewOnline">
        <source>View online</source>
        <translation>在线查看</translation>
    </message>
    <message id="aiAssistantSubtitle">
        <source>Ask anything</source>
        <translation>有问必答</translation>
    </message>
    <message id="aiAssistantTitle">
        <source>AI Assistant</source>
        <translation>AI 助手</translation>
    </message>
    <message id="aiBackendDeleteButton">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="aiBackendDeleteFailed">
        <source>Delete failed: %1</source>
        <translation>删除失败：%1</translation>
    </message>
    <message id="aiBackendDeleteMessage">
        <source>This will permanently remove your dedicated AI server. You can reserve a new one at any time.</source>
        <translation>这将永久删除您的专属 AI 服务器。您可以随时重新预留一台。</translation>
    </message>
    <message id="aiBackendDeleteTitle">
        <source>Delete AI Backend?</source>
        <translation>删除 AI 后端？</translation>
    </message>
    <message id="aiBackendReserveButton">
        <source>Reserve</source>
        <translation>预留</translation>
    </message>
    <message id="aiBackendReserveFailed">
        <source>Could not reserve AI backend. Please try again.</source>
        <translation>无法预留 AI 后端，请重试。</translation>
    </message>
    <message id="aiBackendReserveSubtitle">
        <source>Get your own private AI on a dedicated server.</source>
        <translation>在专属服务器上拥有您自己的私人 AI。</translation>
    </message>
    <message id="aiBackendReserveTitle">
        <source>Reserve AI Backend</source>
        <translation>预留 AI 后端</translation>
    </message>
    <message id="aiBackendRestartButton">
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message id="aiBackendRestartFailed">
        <source>Restart failed: %1</source>
        <translation>重启失败：%1</translation>
    </message>
    <message id="aiBackendRestartingSnack">
        <source>AI backend restarting…</source>
        <translation>AI 后端正在重启…</translation>
    </message>
    <message id="aiBackendSettingUpSubtitle">
        <source>Your private AI backend is being provisioned…</source>
        <translation>正在为您部署私人 AI 后端…</translation>
    </message>
    <message id="aiBackendSettingUpTitle">
        <source>Setting Up Your AI</source>
        <translation>正在设置您的 AI</translation>
    </message>
    <message id="aiBackendUnavailableSubtitle">
        <source>Could not reach the AI backend. Tap to retry.</source>
        <translation>无法连接 AI 后端，点击重试。</translation>
    </message>
    <message id="aiBackendUnavailableTitle">
        <source>AI Backend Unavailable</source>
        <translation>AI 后端不可用</translation>
    </message>
    <message id="aiModel">
        <source>AI Model</source>
        <translation>AI 模型</translation>
    </message>
    <message id="aiModelAdvanced">
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message id="aiModelAdvancedDescription">
        <source>For complex, challenging work</source>
        <translation>适合复杂、有挑战性的工作</translation>
    </message>
    <message id="aiModelApplyFailed">
        <source>Your AI server did not switch models; it keeps the one that is selected. Try again.</source>
        <translation>你的 AI 服务器未切换模型，仍在使用当前选中的模型。请重试。</translation>
    </message>
    <message id="aiModelLite">
        <source>Lite</source>
        <translation>轻量</translation>
    </message>
    <message id="aiModelLiteDescription">
        <source>Fast &amp; efficient for everyday chat</source>
        <translation>快速高效，适合日常聊天</translation>
    </message>
    <message id="aiModelSheetSubtitle">
        <source>Pick the model that answers your chats</source>
        <translation>选择回答您聊天的模型</translation>
    </message>
    <message id="aiModelStandard">
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message id="aiModelStandardDescription">
        <source>Balanced — great for most tasks</source>
        <translation>均衡之选，适合大多数任务</translation>
    </message>
    <message id="aiModelUpdateFailed">
        <source>Could not update the AI model. Try again.</source>
        <translation>无法更新 AI 模型，请重试。</translation>
    </message>
    <message id="aiUsageRequestsThisWeek">
        <source>%1 requests this week</source>
        <translation>本周 %1 次请求</translation>
    </message>
    <message id="aiUsageTitle">
        <source>AI Usage</source>
        <translation>AI 用量</translation>
    </message>
    <message id="aiUsageUnavailable">
        <source>Usage unavailable</source>
        <translation>用量信息不可用</translation>
    </message>
    <message id="aiUsageWeeklyLimit">
        <source>%1 of weekly limit</source>
        <translation>已用每周额度的 %1</translation>
    </message>
    <message id="appTitle">
        <source>Zembrio</source>
        <translation>Zembrio</translation>
    </message>
    <message id="authConfirmPassword">
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message id="authConfirmRequired">
        <source>Please confirm your password</source>
        <translation>请确认密码</translation>
    </message>
    <message id="authDeviceFailed">
        <source>Device authentication failed. Restart the app.</source>
        <translation>设备验证失败。请重新启动应用。</translation>
    </message>
    <message id="authDeviceNotReady">
        <source>Device not ready. Restart the app and try again.</source>
        <translation>设备尚未就绪。请重新启动应用后重试。</translation>
    </message>
    <message id="authEmail">
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message id="authEmailRequired">
        <source>Email is required</source>
        <translation>请输入邮箱</translation>
    </message>
    <message id="authEmailSample">
        <source>name@example.com</source>
        <translation>zhangsan@example.com</translation>
    </message>
    <message id="authEnterEmailFirst">
        <source>Enter your email first.</source>
        <translation>请先输入邮箱。</translation>
    </message>
    <message id="authForgotPassword">
        <source>Forgot password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message id="authGenericError">
        <source>Something went wrong. Please try again.</source>
        <translation>出了点问题，请重试。</translation>
    </message>
    <message id="authGo">
        <source>GO!</source>
        <translation>出发！</translation>
    </message>
    <message id="authHaveAccount">
        <source>Already have an account? </source>
        <translation>已有账号？</translation>
    </message>
    <message id="authJoinUs">
        <source>Join us!</source>
        <translation>加入我们！</translation>
    </message>
    <message id="authNetworkError">
        <source>Network connection issue. Please check your connection and try again later.</source>
        <translation>网络连接出现问题。请检查网络连接，稍后再试。</translation>
    </message>
    <message id="authNoAccount">
        <source>Don’t have an account? </source>
        <translation>还没有账号？</translation>
    </message>
    <message id="authPassword">
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message id="authPasswordMinimum">
        <source>Minimum 8 characters</source>
        <translation>至少 8 个字符</translation>
    </message>
    <message id="authPasswordRequired">
        <source>Password is required</source>
        <translation>请输入密码</translation>
    </message>
    <message id="authPasswordsMismatch">
        <source>Passwords do not match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message id="authRegister">
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message id="authRegisterSubtitle">
        <source>Create a new account.</source>
        <translation>创建新账号。</translation>
    </message>
    <message id="authSignIn">
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message id="authSignInSubtitle">
        <source>Sign in to continue.</source>
        <translation>登录以继续。</translation>
    </message>
    <message id="authTermsNoticeConnector">
        <source> and </source>
        <translation>和</translation>
    </message>
    <message id="authTermsNoticePrefix">
        <source>By registering, you agree to Zembrio&apos;s </source>
        <translation>注册即表示您同意 Zembrio 的</translation>
    </message>
    <message id="authTermsNoticePrivacy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="authTermsNoticeSuffix">
        <source>.</source>
        <translation>。</translation>
    </message>
    <message id="authTermsNoticeTerms">
        <source>Terms of Use</source>
        <translation>使用条款</translation>
    </message>
    <message id="authValidEmail">
        <source>Enter a valid email</source>
        <translation>请输入有效的邮箱</translation>
    </message>
    <message id="authWelcome">
        <source>Welcome!</source>
        <translation>欢迎！</translation>
    </message>
    <message id="automatic">
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message id="badConnectionMessage">
        <source>Zembrio can&apos;t reach the network right now. Check your internet connection and try again.</source>
        <translation>Zembrio 目前无法连接网络。请检查您的网络连接后重试。</translation>
    </message>
    <message id="badConnectionTitle">
        <source>No connection</source>
        <translation>无网络连接</translation>
    </message>
    <message id="browserBack">
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message id="browserCloseTab">
        <source>Close tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message id="browserDeviceLimit">
        <source>Device limit reached. Remove another device to use the browser proxy on this device.</source>
        <translation>已达到设备数量上限。请先移除其他设备，才能在此设备上使用浏览器代理。</translation>
    </message>
    <message id="browserForward">
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message id="browserGo">
        <source>Go</source>
        <translation>前往</translation>
    </message>
    <message id="browserNewTab">
        <source>New tab</source>
        <translation>新建标签页</translation>
    </message>
    <message id="browserProxyFailed">
        <source>Browser proxy failed to start.</source>
        <translation>浏览器代理启动失败。</translation>
    </message>
    <message id="browserProxyUnsupported">
        <source>The private browser is not available on this device.</source>
        <translation>此设备无法使用私密浏览器。</translation>
    </message>
    <message id="browserReload">
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message id="browserSearchHint">
        <source>Search or enter address</source>
        <translation>搜索或输入网址</translation>
    </message>
    <message id="browserSignInAgain">
        <source>Please sign in again before using the browser proxy.</source>
        <translation>请重新登录后再使用浏览器代理。</translation>
    </message>
    <message id="browserStop">
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message id="browserTabs">
        <source>Tabs</source>
        <translation>标签页</translation>
    </message>
    <message id="browserUnlockAgain">
        <source>Please unlock the app again before using the browser proxy.</source>
        <translation>请重新解锁应用后再使用浏览器代理。</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="changePasswordAtLeast8">
        <source>At least 8 characters</source>
        <translation>至少 8 个字符</translation>
    </message>
    <message id="changePasswordConfirm">
        <source>Confirm new password</source>
        <translation>确认新密码</translation>
    </message>
    <message id="changePasswordCurrent">
        <source>Current password</source>
        <translation>当前密码</translation>
    </message>
    <message id="changePasswordMustDiffer">
        <source>Must differ from current password</source>
        <translation>不能与当前密码相同</translation>
    </message>
    <message id="changePasswordNew">
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message id="changePasswordRequired">
        <source>Required</source>
        <translation>必填</translation>
    </message>
    <message id="changePasswordSubtitle">
        <source>Enter your current password and a new one.</source>
        <translation>请输入当前密码和新密码。</translation>
    </message>
    <message id="changePasswordTitle">
        <source>Change Password</source>
        <translation>修改密码</translation>
    </message>
    <message id="changePasswordUpdate">
        <source>Update password</source>
        <translation>更新密码</translation>
    </message>
    <message id="changePasswordUpdateFailed">
        <source>Failed to update password. Please try again.</source>
        <translation>密码更新失败，请重试。</translation>
    </message>
    <message id="chatClearRecord">
        <source>Clear chat record</source>
        <translation>清除聊天记录</translation>
    </message>
    <message id="chatConnected">
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message id="chatConnecting">
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message id="chatDisconnected">
        <source>Disconnected</source>
        <translation>已断开连接</translation>
    </message>
    <message id="chatExport">
        <source>Export conversation…</source>
        <translation>导出对话…</translation>
    </message>
    <message id="chatExportDialogTitle">
        <source>Export conversation</source>
        <translation>导出对话</translation>
    </message>
    <message id="chatExportDone">
        <source>Conversation exported.</source>
        <translation>对话已导出。</translation>
    </message>
    <message id="chatExportFailed">
        <source>Could not export the conversation.</source>
        <translation>无法导出对话。</translation>
    </message>
    <message id="chatFailureCertificate">
        <source>Your AI server could not prove who it is, so the chat was not opened.</source>
        <translation>你的 AI 服务器无法证明其身份，因此未打开聊天。</translation>
    </message>
    <message id="chatFailureLost">
        <source>The connection to your AI server was lost.</source>
        <translation>与你的 AI 服务器的连接已断开。</translation>
    </message>
    <message id="chatFailureNotReady">
        <source>Your AI server is not ready yet.</source>
        <translation>你的 AI 服务器尚未就绪。</translation>
    </message>
    <message id="chatFailureOther">
        <source>Could not open the chat.</source>
        <translation>无法打开聊天。</translation>
    </message>
    <message id="chatFailureTimeout">
        <source>Your AI server did not answer in time.</source>
        <translation>你的 AI 服务器未及时响应。</translation>
    </message>
    <message id="chatFailureUnreachable">
        <source>Could not reach your AI server.</source>
        <translation>无法连接到你的 AI 服务器。</translation>
    </message>
    <message id="chatInputHint">
        <source>Type a message…</source>
        <translation>输入消息…</translation>
    </message>
    <message id="chatMessageCut">
        <source>The rest of this message was left out: it was too long.</source>
        <translation>此消息过长，其余部分已省略。</translation>
    </message>
    <message id="chatNotificationNewReply">
        <source>New reply</source>
        <translation>新回复</translation>
    </message>
    <message id="chatOptions">
        <source>Chat options</source>
        <translation>聊天选项</translation>
    </message>
    <message id="chatSearchClose">
        <source>Close search</source>
        <translation>关闭搜索</translation>
    </message>
    <message id="chatSearchNewer">
        <source>Newer match</source>
        <translation>下一个结果</translation>
    </message>
    <message id="chatSearchNoResults">
        <source>No messages found</source>
        <translation>未找到消息</translation>
    </message>
    <message id="chatSearchOlder">
        <source>Older match</source>
        <translation>上一个结果</translation>
    </message>
    <message id="chatSearchOpen">
        <source>Search messages</source>
        <translation>搜索消息</translation>
    </message>
    <message id="chatSearchPosition">
        <source>%1 of %2</source>
        <translation>第 %1 个，共 %2 个</translation>
    </message>
    <message id="chatSearchUnavailable">
        <source>Search is not available.</source>
        <translation>搜索不可用。</translation>
    </message>
    <message id="chatSend">
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message id="chatTyping">
        <source>Assistant is typing</source>
        <translation>助手正在输入</translation>
    </message>
    <message id="chooseLanguage">
        <source>Choose language</source>
        <translation>选择语言</translation>
    </message>
    <message id="deleteAccountConfirmBody">
        <source>This permanently deletes your account and all of its data. This cannot be undone.</source>
        <translation>这将永久删除您的账号及其所有数据，且无法撤销。</translation>
    </message>
    <message id="deleteAccountConfirmButton">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="deleteAccountConfirmTitle">
        <source>Delete account?</source>
        <translation>删除账号？</translation>
    </message>
    <message id="deleteAccountEnterPassword">
        <source>Enter your password to confirm.</source>
        <translation>请输入密码以确认。</translation>
    </message>
    <message id="deleteAccountFailed">
        <source>Failed to delete account. Please try again.</source>
        <translation>删除账号失败，请重试。</translation>
    </message>
    <message id="deleteAccountSubmit">
        <source>Delete my account</source>
        <translation>删除我的账号</translation>
    </message>
    <message id="deleteAccountSubtitle">
        <source>Permanently remove your account and data.</source>
        <translation>永久删除您的账号和数据。</translation>
    </message>
    <message id="deleteAccountWarning">
        <source>Deleting your account is permanent. Your linked devices, your AI server with its installed skills, and your history are removed with it. This cannot be undone.</source>
        <translation>删除账号是永久性的。您的已关联设备、AI 服务器及其已安装的技能以及历史记录都将一并删除。此操作无法撤销。</translation>
    </message>
    <message id="deviceLimitBody">
        <source>Your device slots are full. To use Zembrio on this device:</source>
        <translation>您的设备名额已满。要在此设备上使用 Zembrio：</translation>
    </message>
    <message id="deviceLimitClose">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="deviceLimitFreeSlotBody">
        <source>Open Zembrio on a device you no longer use and tap “Unlink this device” on its Devices page.</source>
        <translation>在您不再使用的设备上打开 Zembrio，然后在其“设备”页面点击“解除关联此设备”。</translation>
    </message>
    <message id="deviceLimitFreeSlotTitle">
        <source>Free up a slot</source>
        <translation>释放一个名额</translation>
    </message>
    <message id="deviceLimitNewAccountBody">
        <source>Each Zembrio account comes with its own device slots.</source>
        <translation>每个 Zembrio 账号都有各自的设备名额。</translation>
    </message>
    <message id="deviceLimitNewAccountTitle">
        <source>Create a new account</source>
        <translation>创建新账号</translation>
    </message>
    <message id="deviceLimitTitle">
        <source>Device limit reached</source>
        <translation>已达到设备上限</translation>
    </message>
    <message id="devicesCountUsed">
        <source>%1 of %2 devices used</source>
        <translation>已使用 %1/%2 台设备</translation>
    </message>
    <message id="devicesEmpty">
        <source>No linked devices yet</source>
        <translation>暂无已关联的设备</translation>
    </message>
    <message id="devicesLinkedDate">
        <source>Linked %1</source>
        <translation>关联于 %1</translation>
    </message>
    <message id="devicesLoadFailed">
        <source>Failed to load devices.</source>
        <translation>无法加载设备。</translation>
    </message>
    <message id="devicesSubtitle">
        <source>Devices linked to your account</source>
        <translation>已关联到您账号的设备</translation>
    </message>
    <message id="devicesThisDevice">
        <source>This device</source>
        <translation>本设备</translation>
    </message>
    <message id="devicesTitle">
        <source>Linked Devices</source>
        <translation>已关联设备</translation>
    </message>
    <message id="devicesUnknownDevice">
        <source>Unknown Device</source>
        <translation>未知设备</translation>
    </message>
    <message id="devicesUnlinkButton">
        <source>Unlink this device</source>
        <translation>解除关联此设备</translation>
    </message>
    <message id="devicesUnlinkConfirmAction">
        <source>Unlink</source>
        <translation>解除关联</translation>
    </message>
    <message id="devicesUnlinkConfirmBody">
        <source>This frees one of your %2 device slots and disconnects the VPN on this device. You&apos;ll stay signed in, and connecting again will re-link it. You have %1 unlinks left this month.</source>
        <translation>这将释放您 %2 个设备名额中的一个，并断开此设备上的 VPN。您将保持登录状态，再次连接时会重新关联此设备。本月您还可以解除关联 %1 次。</translation>
    </message>
    <message id="devicesUnlinkConfirmTitle">
        <source>Unlink this device?</source>
        <translation>解除关联此设备？</translation>
    </message>
    <message id="devicesUnlinkFailed">
        <source>Couldn&apos;t unlink this device. Please try again.</source>
        <translation>无法解除关联此设备，请重试。</translation>
    </message>
    <message id="devicesUnlinkLimitReached">
        <source>You&apos;ve reached the device-unlink limit for this month. Please try again next month.</source>
        <translation>您已达到本月解除关联设备的次数上限，请下个月再试。</translation>
    </message>
    <message id="devicesUnlinkSuccess">
        <source>This device was unlinked.</source>
        <translation>此设备已解除关联。</translation>
    </message>
    <message id="devicesUnlinksLeft">
        <source>%1 unlinks left this month</source>
        <translation>本月剩余 %1 次解除关联</translation>
    </message>
    <message id="english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="errorAlreadyEnrolled">
        <source>Two-factor is already enabled.</source>
        <translation>双重验证已开启。</translation>
    </message>
    <message id="errorAlternativeEmailTooLong">
        <source>The alternative email address is too long.</source>
        <translation>备用邮箱地址过长。</translation>
    </message>
    <message id="errorEmailAlreadyRegistered">
        <source>An account with this email already exists.</source>
        <translation>该邮箱已注册账号。</translation>
    </message>
    <message id="errorInvalidAlternativeEmail">
        <source>Enter a valid alternative email address.</source>
        <translation>请输入有效的备用邮箱地址。</translation>
    </message>
    <message id="errorInvalidCode">
        <source>That code is incorrect or expired. Try again.</source>
        <translation>验证码不正确或已过期，请重试。</translation>
    </message>
    <message id="errorInvalidCredentials">
        <source>Incorrect email or password.</source>
        <translation>邮箱或密码不正确。</translation>
    </message>
    <message id="errorNoPendingEnrollment">
        <source>Start enrollment again — no pending setup found.</source>
        <translation>请重新开始设置，未找到待完成的设置。</translation>
    </message>
    <message id="errorNotEnrolled">
        <source>Two-factor is not enabled.</source>
        <translation>双重验证未开启。</translation>
    </message>
    <message id="errorOldPasswordIncorrect">
        <source>Old password is incorrect.</source>
        <translation>当前密码不正确。</translation>
    </message>
    <message id="errorPasswordIncorrect">
        <source>Password is incorrect.</source>
        <translation>密码不正确。</translation>
    </message>
    <message id="errorPasswordTooLong">
        <source>Password is too long.</source>
        <translation>密码过长。</translation>
    </message>
    <message id="errorPushUnavailable">
        <source>Push notifications are not available on this device.</source>
        <translation>此设备不支持推送通知。</translation>
    </message>
    <message id="errorRequestFailed">
        <source>Request failed (%1).</source>
        <translation>请求失败（%1）。</translation>
    </message>
    <message id="errorSessionExpired">
        <source>Your session has expired. Please sign in again.</source>
        <translation>会话已过期，请重新登录。</translation>
    </message>
    <message id="errorSignInFirst">
        <source>Please sign in first.</source>
        <translation>请先登录。</translation>
    </message>
    <message id="farsi">
        <source>فارسی</source>
        <translation>فارسی</translation>
    </message>
    <message id="fieldLimitReached">
        <source>You have reached the maximum length for this field.</source>
        <translation>已达到此字段的最大长度。</translation>
    </message>
    <message id="helpSupportAlternativeEmailLabel">
        <source>Alternative reply email</source>
        <translation>备用回复邮箱</translation>
    </message>
    <message id="helpSupportAlternativeEmailRequired">
        <source>Enter an alternative reply email address.</source>
        <translation>请输入备用回复邮箱地址。</translation>
    </message>
    <message id="helpSupportContactTitle">
        <source>Contact support</source>
        <translation>联系客服</translation>
    </message>
    <message id="helpSupportDescriptionLabel">
        <source>Description of issue</source>
        <translation>问题描述</translation>
    </message>
    <message id="helpSupportDescriptionRequired">
        <source>Enter a description of the issue.</source>
        <translation>请输入问题描述。</translation>
    </message>
    <message id="helpSupportDescriptionTooLong">
        <source>Keep the description under 4,000 characters.</source>
        <translation>描述请勿超过 4000 个字符。</translation>
    </message>
    <message id="helpSupportDiagnosticsDialogTitle">
        <source>Save diagnostics</source>
        <translation>保存诊断信息</translation>
    </message>
    <message id="helpSupportDiagnosticsFailed">
        <source>Could not save the diagnostics file.</source>
        <translation>无法保存诊断文件。</translation>
    </message>
    <message id="helpSupportDiagnosticsRedactionNote">
        <source>Saves the app&apos;s logs to a file you choose, for the support team. Sign-in tokens, device secrets, passwords, codes, email addresses, IP addresses and your home folder path are removed first.</source>
        <translation>将应用日志保存到您选择的文件中，供支持团队使用。保存前会移除登录令牌、设备密钥、密码、验证码、电子邮件地址、IP 地址以及您的主文件夹路径。</translation>
    </message>
    <message id="helpSupportDiagnosticsSaved">
        <source>Diagnostics saved, with the private data listed above removed.</source>
        <translation>诊断信息已保存，上述隐私数据均已移除。</translation>
    </message>
    <message id="helpSupportDiagnosticsTitle">
        <source>Diagnostics</source>
        <translation>诊断信息</translation>
    </message>
    <message id="helpSupportEmailDivider">
        <source>Email support request</source>
        <translation>邮件支持请求</translation>
    </message>
    <message id="helpSupportExportDiagnostics">
        <source>Export diagnostics</source>
        <translation>导出诊断信息</translation>
    </message>
    <message id="helpSupportExportingDiagnostics">
        <source>Exporting...</source>
        <translation>正在导出...</translation>
    </message>
    <message id="helpSupportOpenTelegram">
        <source>Chat with Telegram support bot</source>
        <translation>与 Telegram 客服机器人聊天</translation>
    </message>
    <message id="helpSupportSendFailed">
        <source>Failed to send your support request.</source>
        <translation>支持请求发送失败。</translation>
    </message>
    <message id="helpSupportSendRequest">
        <source>Send request</source>
        <translation>发送请求</translation>
    </message>
    <message id="helpSupportSending">
        <source>Sending...</source>
        <translation>正在发送...</translation>
    </message>
    <message id="helpSupportSent">
        <source>Support request sent.</source>
        <translation>支持请求已发送。</translation>
    </message>
    <message id="helpSupportSignedInAccount">
        <source>Signed in account</source>
        <translation>当前登录账号</translation>
    </message>
    <message id="helpSupportSignedInAs">
        <source>Signed in as %1</source>
        <translation>已登录：%1</translation>
    </message>
    <message id="helpSupportTelegramOpenFailed">
        <source>Could not open Telegram support.</source>
        <translation>无法打开 Telegram 客服。</translation>
    </message>
    <message id="homeBrowser">
        <source>Browser</source>
        <translation>浏览器</translation>
    </message>
    <message id="homeBrowserUnavailable">
        <source>The private browser is not available on this device.</source>
        <translation>此设备无法使用私密浏览器。</translation>
    </message>
    <message id="homeClosingTunnel">
        <source>Closing tunnel...</source>
        <translation>正在关闭隧道...</translation>
    </message>
    <message id="homeConnecting">
        <source>CONNECTING...</source>
        <translation>正在连接...</translation>
    </message>
    <message id="notificationsReplyPreviewSubtitle">
        <source>Chat notifications show the first line of a reply</source>
        <translation>聊天通知显示回复的第一行</translation>
    </message>
    <message id="notificationsReplyPreviewTitle">
        <source>Show reply text</source>
        <translation>显示回复内容</translation>
    </message>
    <message id="tunnelTlsError">
        <source>The server's identity could not be verified, so nothing was sent. Please try again later.</source>
        <translation>无法验证服务器的身份，因此未发送任何内容。请稍后重试。</translation>
    </message>
    <message id="tunnelCredentialRefused">
        <source>The server did not accept your access. Please try again.</source>
        <translation>服务器未接受你的访问。请重试。</translation>
    </message>
    <message id="tunnelServerUnreachable">
        <source>No server could be reached. Please check your connection and try again.</source>
        <translation>无法连接到任何服务器。请检查网络连接后重试。</translation>
    </message>
    <message id="homeConnectionFailed">
        <source>Connection failed. Please try again.</source>
        <translation>连接失败，请重试。</translation>
    </message>
    <message id="homeConnectionSecured">
        <source>CONNECTION SECURED</source>
        <translation>连接已受保护</translation>
    </message>
    <message id="homeDisconnecting">
        <source>DISCONNECTING...</source>
        <translation>正在断开...</translation>
    </message>
    <message id="homeEstablishingTunnel">
        <source>Establishing tunnel...</source>
        <translation>正在建立隧道...</translation>
    </message>
    <message id="homeHiUser">
        <source>Hi, %1!</source>
        <translation>你好，%1！</translation>
    </message>
    <message id="homeMacInstallRequired">
        <source>Move Zembrio to Applications, reopen it, then try VPN again.</source>
        <translation>请将 Zembrio 移到“应用程序”文件夹，重新打开后再试一次 VPN。</translation>
    </message>
    <message id="homeSecureConnection">
        <source>SECURE YOUR CONNECTION</source>
        <translation>保护您的连接</translation>
    </message>
    <message id="homeServiceNotRunning">
        <source>The VPN service is not running. Start it and try again.</source>
        <translation>VPN 服务未运行。请启动后重试。</translation>
    </message>
    <message id="homeStateUnreadable">
        <source>Could not read the VPN state. Nothing was changed; please try again.</source>
        <translation>无法读取 VPN 状态。未做任何更改，请重试。</translation>
    </message>
    <message id="homeStatusUnknown">
        <source>VPN STATE UNKNOWN</source>
        <translation>VPN 状态未知</translation>
    </message>
    <message id="homeTapCheckStatus">
        <source>Tap to check again</source>
        <translation>点按以重新检查</translation>
    </message>
    <message id="homeTapDisconnect">
        <source>Tap to disconnect</source>
        <translation>点击断开连接</translation>
    </message>
    <message id="homeTapSecure">
        <source>Tap to secure connection</source>
        <translation>点击保护连接</translation>
    </message>
    <message id="homeThere">
        <source>there</source>
        <translation>朋友</translation>
    </message>
    <message id="homeVpnServiceMissing">
        <source>The VPN service is not installed on this computer. Install it, then try again.</source>
        <translation>此电脑未安装 VPN 服务。请先安装，然后重试。</translation>
    </message>
    <message id="homeVpnServiceRefused">
        <source>This account may not use the VPN service. Ask this computer&apos;s administrator to add it to the VPN users.</source>
        <translation>此帐户无权使用 VPN 服务。请让这台电脑的管理员将其加入 VPN 用户。</translation>
    </message>
    <message id="homeWelcomeBack">
        <source>Welcome back</source>
        <translation>欢迎回来</translation>
    </message>
    <message id="introBulletAds">
        <source>Ads account tuning</source>
        <translation>广告账户优化</translation>
    </message>
    <message id="introBulletAmazon">
        <source>Amazon store management</source>
        <translation>亚马逊店铺管理</translation>
    </message>
    <message id="introBulletLogistics">
        <source>Logistics monitoring</source>
        <translation>物流监控</translation>
    </message>
    <message id="introBulletStock">
        <source>Stock watching</source>
        <translation>股票盯盘</translation>
    </message>
    <message id="introGetStarted">
        <source>Get started</source>
        <translation>开始使用</translation>
    </message>
    <message id="introNext">
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message id="introSkip">
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message id="introSlideAgentBody">
        <source>Your own personal AI agent, running on a server that belongs to you alone — not a shared cloud. Always available, always private.</source>
        <translation>专属于您的个人 AI 智能体，运行在只属于您的服务器上，而不是共享云。随时可用，始终私密。</translation>
    </message>
    <message id="introSlideAgentTitle">
        <source>A private AI agent
in your pocket</source>
        <translation>口袋里的
私人 AI 智能体</translation>
    </message>
    <message id="introSlideBrowserBody">
        <source>Browse the open web anonymously and push back against surveillance, with no trail left behind.</source>
        <translation>匿名浏览开放网络，抵御监控，不留任何痕迹。</translation>
    </message>
    <message id="introSlideBrowserTitle">
        <source>Anonymous web browser</source>
        <translation>匿名浏览器</translation>
    </message>
    <message id="introSlideSecureBody">
        <source>An encrypted, censorship-resistant tunnel keeps your AI and your web browsing safe and private — wherever you are.</source>
        <translation>加密且抗审查的隧道，让您的 AI 和网页浏览安全又私密——无论身在何处。</translation>
    </message>
    <message id="introSlideSecureTitle">
        <source>Secure connection</source>
        <translation>安全连接</translation>
    </message>
    <message id="introSlideSkillsBody">
        <source>Put your agent to work on real tasks:</source>
        <translation>让您的智能体处理真实任务：</translation>
    </message>
    <message id="introSlideSkillsTitle">
        <source>Hundreds of AI skills</source>
        <translation>数百种 AI 技能</translation>
    </message>
    <message id="language">
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message id="lockBiometricFailed">
        <source>Biometric authentication failed. Please try again.</source>
        <translation>生物识别验证失败，请重试。</translation>
    </message>
    <message id="lockDeviceUnauthorized">
        <source>This device is no longer authorized. Please contact support.</source>
        <translation>此设备已不再获得授权，请联系客服。</translation>
    </message>
    <message id="lockServerUnreachable">
        <source>Could not reach the server. Check your connection and retry.</source>
        <translation>无法连接服务器。请检查网络连接后重试。</translation>
    </message>
    <message id="lockTagline">
        <source>Your private VPN</source>
        <translation>您的私人 VPN</translation>
    </message>
    <message id="lockUnexpectedError">
        <source>An unexpected error occurred. Please try again.</source>
        <translation>发生意外错误，请重试。</translation>
    </message>
    <message id="lockVerifyingDevice">
        <source>Verifying device…</source>
        <translation>正在验证设备…</translation>
    </message>
    <message id="metricsAverage10s">
        <source>10s avg %1</source>
        <translation>10 秒平均 %1</translation>
    </message>
    <message id="metricsDownload">
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message id="metricsLatency">
        <source>Latency</source>
        <translation>延迟</translation>
    </message>
    <message id="metricsLatencyAverage10s">
        <source>10s avg %1ms</source>
        <translation>10 秒平均 %1 毫秒</translation>
    </message>
    <message id="metricsUpload">
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message id="navAi">
        <source>AI</source>
        <translation>AI 助手</translation>
    </message>
    <message id="navMetrics">
        <source>Metrics</source>
        <translation>统计</translation>
    </message>
    <message id="navSettings">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="navSkills">
        <source>Skills</source>
        <translation>技能</translation>
    </message>
    <message id="notificationOpen">
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message id="notificationsAllowed">
        <source>Allowed</source>
        <translation>已允许</translation>
    </message>
    <message id="notificationsAsk">
        <source>Ask</source>
        <translation>询问</translation>
    </message>
    <message id="notificationsBlocked">
        <source>Blocked</source>
        <translation>已阻止</translation>
    </message>
    <message id="notificationsLoadFailed">
        <source>Failed to load notification settings.</source>
        <translation>无法加载通知设置。</translation>
    </message>
    <message id="notificationsOff">
        <source>Off</source>
        <translation>已关闭</translation>
    </message>
    <message id="notificationsOffPermissionBlocked">
        <source>Off · permission blocked</source>
        <translation>已关闭 · 权限被阻止</translation>
    </message>
    <message id="notificationsOffPermissionNotRequested">
        <source>Off · permission not requested</source>
        <translation>已关闭 · 尚未请求权限</translation>
    </message>
    <message id="notificationsOn">
        <source>On</source>
        <translation>已开启</translation>
    </message>
    <message id="notificationsPermissionDenied">
        <source>App notification permission is not granted</source>
        <translation>应用未获得通知权限</translation>
    </message>
    <message id="notificationsPermissionEnabled">
        <source>App notification permission is enabled</source>
        <translation>应用通知权限已开启</translation>
    </message>
    <message id="notificationsPermissionNotGranted">
        <source>Notification permission was not granted.</source>
        <translation>未获得通知权限。</translation>
    </message>
    <message id="notificationsPermissionUnsupported">
        <source>Push permission is not available on this platform</source>
        <translation>此平台不支持推送权限</translation>
    </message>
    <message id="notificationsPermissionWillAsk">
        <source>Permission will be requested before turning on</source>
        <translation>开启前将请求权限</translation>
    </message>
    <message id="notificationsPushTitle">
        <source>Push Notifications</source>
        <translation>推送通知</translation>
    </message>
    <message id="notificationsSubtitle">
        <source>Push alerts from Zembrio</source>
        <translation>来自 Zembrio 的推送提醒</translation>
    </message>
    <message id="notificationsSystemPermissionTitle">
        <source>System Permission</source>
        <translation>系统权限</translation>
    </message>
    <message id="notificationsUpdateFailed">
        <source>Failed to update notification settings.</source>
        <translation>无法更新通知设置。</translation>
    </message>
    <message id="passwordHide">
        <source>Hide password</source>
        <translation>隐藏密码</translation>
    </message>
    <message id="passwordShow">
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message id="profileAbout">
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message id="profileAccount">
        <source>Account</source>
        <translation>账号</translation>
    </message>
    <message id="profileDeleteAccount">
        <source>Delete Account</source>
        <translation>删除账号</translation>
    </message>
    <message id="profileDevices">
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message id="profileHelpSupport">
        <source>Help &amp; Support</source>
        <translation>帮助与支持</translation>
    </message>
    <message id="profileNotifications">
        <source>Notifications</source>
        <translation>通知</translation>
    </message>
    <message id="profileSecurityPrivacy">
        <source>Security &amp; Privacy</source>
        <translation>安全与隐私</translation>
    </message>
    <message id="profileSignOut">
        <source>Sign Out</source>
        <translation>退出登录</translation>
    </message>
    <message id="profileTweaks">
        <source>Tweaks</source>
        <translation>调试选项</translation>
    </message>
    <message id="refresh">
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message id="resetCodeExpired">
        <source>That code is no longer valid. Request a new one.</source>
        <translation>该验证码已失效，请重新获取。</translation>
    </message>
    <message id="resetConfirmPassword">
        <source>Confirm new password</source>
        <translation>确认新密码</translation>
    </message>
    <message id="resetNewPassword">
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message id="resetPasswordTooShort">
        <source>Password must be at least 8 characters.</source>
        <translation>密码至少需要 8 个字符。</translation>
    </message>
    <message id="resetPasswordUpdated">
        <source>Password updated. Please sign in.</source>
        <translation>密码已更新，请重新登录。</translation>
    </message>
    <message id="resetSubmit">
        <source>UPDATE</source>
        <translation>更新</translation>
    </message>
    <message id="resetText">
        <source>Choose a strong password for %1.</source>
        <translation>请为 %1 设置一个安全的密码。</translation>
    </message>
    <message id="resetTitle">
        <source>Set a new password</source>
        <translation>设置新密码</translation>
    </message>
    <message id="retry">
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message id="russian">
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message id="securityChangePasswordSubtitle">
        <source>Requires your current password</source>
        <translation>需要输入当前密码</translation>
    </message>
    <message id="securityCheckingStatus">
        <source>Checking status...</source>
        <translation>正在检查状态...</translation>
    </message>
    <message id="securityLoad2faFailed">
        <source>Failed to load 2FA status.</source>
        <translation>无法加载双重验证状态。</translation>
    </message>
    <message id="securityOn">
        <source>On</source>
        <translation>已开启</translation>
    </message>
    <message id="securitySubtitle">
        <source>Keep your account safe</source>
        <translation>保障您的账号安全</translation>
    </message>
    <message id="securityTwoFactorEnabledManage">
        <source>Enabled · tap to manage</source>
        <translation>已开启 · 点击管理</translation>
    </message>
    <message id="securityTwoFactorOffProtect">
        <source>Off · protect your account with an authenticator app</source>
        <translation>未开启 · 使用身份验证器应用保护您的账号</translation>
    </message>
    <message id="settingsSectionTitle">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="settingsStartAtLogin">
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message id="settingsConnectOnStart">
        <source>Connect on start</source>
        <translation>启动时连接</translation>
    </message>
    <message id="settingsSwitchFailed">
        <source>This setting could not be changed.</source>
        <translation>无法更改此设置。</translation>
    </message>
    <message id="simplifiedChinese">
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message id="skillInstall">
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message id="skillInstalled">
        <source>Installed</source>
        <translation>已安装</translation>
    </message>
    <message id="skillInstalling">
        <source>Installing…</source>
        <translation>正在安装…</translation>
    </message>
    <message id="skillsAllHeader">
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message id="skillsEmpty">
        <source>No skills found</source>
        <translation>未找到技能</translation>
    </message>
    <message id="skillsFeaturedHeader">
        <source>Featured</source>
        <translation>精选</translation>
    </message>
    <message id="skillsInstallFailed">
        <source>Install failed</source>
        <translation>安装失败</translation>
    </message>
    <message id="skillsInstalledHeader">
        <source>Installed Skills</source>
        <translation>已安装的技能</translation>
    </message>
    <message id="skillsLoadError">
        <source>Could not load skills</source>
        <translation>无法加载技能</translation>
    </message>
    <message id="skillsReserveButton">
        <source>Reserve AI Backend</source>
        <translation>预留 AI 后端</translation>
    </message>
    <message id="skillsReserveFirstSubtitle">
        <source>Skills install onto your own private AI server. Reserve a backend, then come back to install skills.</source>
        <translation>技能会安装到您自己的私人 AI 服务器上。请先预留一个后端，再回来安装技能。</translation>
    </message>
    <message id="skillsReserveFirstTitle">
        <source>Reserve an AI backend first</source>
        <translation>请先预留 AI 后端</translation>
    </message>
    <message id="skillsSearchHint">
        <source>Search skills</source>
        <translation>搜索技能</translation>
    </message>
    <message id="skillsSettingUpAiSubtitle">
        <source>Your private AI backend is being provisioned. Skills can be installed once it’s ready.</source>
        <translation>正在为您部署私人 AI 后端，就绪后即可安装技能。</translation>
    </message>
    <message id="skillsSettingUpAiTitle">
        <source>Setting up your AI</source>
        <translation>正在设置您的 AI</translation>
    </message>
    <message id="skillsViewAiBackend">
        <source>View AI Backend</source>
        <translation>查看 AI 后端</translation>
    </message>
    <message id="smartTipsExample">
        <source>Example</source>
        <translation>示例</translation>
    </message>
    <message id="smartTipsNote">
        <source>Pick a starting point, review the prompt, then send it to AI Assistant. You stay in control before any work begins.</source>
        <translation>选择一个起点，检查提示词，然后发送给 AI 助手。在任何工作开始之前，一切由您掌控。</translation>
    </message>
    <message id="smartTipsPageSubtitle">
        <source>Ideas for background work your Zembrio AI Backend can handle through OpenClaw.</source>
        <translation>您的 Zembrio AI 后端可通过 OpenClaw 在后台完成的工作创意。</translation>
    </message>
    <message id="smartTipsSubtitle">
        <source>Meet Zembrio AI Assistant</source>
        <translation>认识 Zembrio AI 助手</translation>
    </message>
    <message id="smartTipsTitle">
        <source>Smart Tips</source>
        <translation>智能提示</translation>
    </message>
    <message id="smartTipsUsePrompt">
        <source>Use Prompt</source>
        <translation>使用提示词</translation>
    </message>
    <message id="spanish">
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message id="statsMilliseconds">
        <source>%1ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message id="tipAmazonDescription">
        <source>Track return windows, refund updates, and next actions.</source>
        <translation>跟踪退货期限、退款进度和后续操作。</translation>
    </message>
    <message id="tipAmazonPrompt">
        <source>Watch my Amazon returns and refund updates. Check once a day, summarize anything that changed, and tell me if I need to take action.</source>
        <translation>关注我的 Amazon 退货和退款进度。每天检查一次，汇总所有变化，并在我需要采取行动时告诉我。</translation>
    </message>
    <message id="tipAmazonTitle">
        <source>Amazon returns</source>
        <translation>Amazon 退货</translation>
    </message>
    <message id="tipInboxDescription">
        <source>Turn recurring emails into a focused daily brief.</source>
        <translation>将重复出现的邮件整理成重点突出的每日简报。</translation>
    </message>
    <message id="tipInboxPrompt">
        <source>Review the inbox sources I connect for order, billing, and support updates. Send me a daily summary with urgent items first.</source>
        <translation>查看我关联的收件箱中关于订单、账单和客服的更新。每天给我发送一份摘要，紧急事项放在最前面。</translation>
    </message>
    <message id="tipInboxTitle">
        <source>Inbox triage</source>
        <translation>收件箱分拣</translation>
    </message>
    <message id="tipPriceDescription">
        <source>Monitor product pages and report meaningful changes.</source>
        <translation>监控商品页面并报告重要变化。</translation>
    </message>
    <message id="tipPricePrompt">
        <source>Watch the product pages I share with you. Check them once a day, summarize price or stock changes, and flag anything worth acting on.</source>
        <translation>关注我分享给你的商品页面。每天检查一次，汇总价格或库存变化，并标出值得行动的内容。</translation>
    </message>
    <message id="tipPriceTitle">
        <source>Price watch</source>
        <translation>价格监控</translation>
    </message>
    <message id="tipRenewalDescription">
        <source>Keep subscriptions and trial deadlines from slipping by.</source>
        <translation>不再错过订阅续费和试用截止日期。</translation>
    </message>
    <message id="tipRenewalPrompt">
        <source>Track upcoming renewals and trial expirations from the sources I share. Give me a weekly summary and call out anything due in the next 7 days.</source>
        <translation>从我分享的来源中跟踪即将到来的续费和试用到期。每周给我一份摘要，并特别指出未来 7 天内到期的事项。</translation>
    </message>
    <message id="tipRenewalTitle">
        <source>Renewal reminders</source>
        <translation>续费提醒</translation>
    </message>
    <message id="tipResearchDescription">
        <source>Follow a topic and summarize changes on a schedule.</source>
        <translation>追踪一个主题，并定期汇总变化。</translation>
    </message>
    <message id="tipResearchPrompt">
        <source>Follow the topic and sources I give you. Check for updates each weekday and send a concise summary of what changed and why it matters.</source>
        <translation>追踪我给你的主题和来源。每个工作日检查更新，并发送一份简明摘要，说明发生了什么变化以及为什么重要。</translation>
    </message>
    <message id="tipResearchTitle">
        <source>Research digest</source>
        <translation>研究摘要</translation>
    </message>
    <message id="trayConnect">
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message id="trayDisconnect">
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message id="trayOpen">
        <source>Open Zembrio</source>
        <translation>打开 Zembrio</translation>
    </message>
    <message id="trayQuit">
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message id="tweaksCarrierFollowServer">
        <source>Follow server</source>
        <translation>跟随服务器</translation>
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
        <translation>用于 API、浏览器和 VPN 流量的本地诊断覆盖。</translation>
    </message>
    <message id="tweaksCarrierTitle">
        <source>VLESS carrier override</source>
        <translation>VLESS 传输方式覆盖</translation>
    </message>
    <message id="tweaksCopy">
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message id="tweaksCurrentGroup">
        <source>Current group: #%1</source>
        <translation>当前组：#%1</translation>
    </message>
    <message id="tweaksCurrentGroupUnavailable">
        <source>Current group: unavailable</source>
        <translation>当前组：不可用</translation>
    </message>
    <message id="tweaksFirstTimeUse">
        <source>First Time Use</source>
        <translation>首次使用</translation>
    </message>
    <message id="tweaksHideServerGroups">
        <source>Hide Server Groups</source>
        <translation>隐藏服务器组</translation>
    </message>
    <message id="tweaksNoServersForGroup">
        <source>No servers found for active group</source>
        <translation>当前组中未找到服务器</translation>
    </message>
    <message id="tweaksNoTunnelContext">
        <source>No active tunnel context</source>
        <translation>没有活动的隧道</translation>
    </message>
    <message id="tweaksReset">
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message id="tweaksResetAppStateBody">
        <source>This clears local login, device, cache, and chat data.</source>
        <translation>这将清除本地的登录、设备、缓存和聊天数据。</translation>
    </message>
    <message id="tweaksResetAppStateTitle">
        <source>Reset app state?</source>
        <translation>重置应用状态？</translation>
    </message>
    <message id="tweaksResetFailed">
        <source>Reset failed: %1</source>
        <translation>重置失败：%1</translation>
    </message>
    <message id="tweaksResetIntroPages">
        <source>Reset Intro Pages</source>
        <translation>重置引导页</translation>
    </message>
    <message id="tweaksResetMonthlyUnlinks">
        <source>Reset Monthly Unlinks</source>
        <translation>重置每月解绑次数</translation>
    </message>
    <message id="tweaksResetUnlinksBody">
        <source>This clears the server-side device unlink counter for this account. Device verification is required.</source>
        <translation>这将清除服务器上此账户的设备解绑计数。需要验证设备。</translation>
    </message>
    <message id="tweaksResetUnlinksTitle">
        <source>Reset monthly unlink count?</source>
        <translation>重置每月解绑计数？</translation>
    </message>
    <message id="tweaksSendTestNotification">
        <source>Send Test Expiry Notification</source>
        <translation>发送测试到期通知</translation>
    </message>
    <message id="tweaksServerGroupsCopied">
        <source>Server groups copied.</source>
        <translation>服务器组已复制。</translation>
    </message>
    <message id="tweaksShowServerGroups">
        <source>Show Server Groups</source>
        <translation>显示服务器组</translation>
    </message>
    <message id="tweaksTestLanguage">
        <source>Test Language</source>
        <translation>测试语言</translation>
    </message>
    <message id="tweaksTestLanguageWithValue">
        <source>Test Language: %1</source>
        <translation>测试语言：%1</translation>
    </message>
    <message id="tweaksTestNotificationScheduled">
        <source>Test notification fires in 5 seconds</source>
        <translation>测试通知将在 5 秒后触发</translation>
    </message>
    <message id="tweaksUnlinksReset">
        <source>Monthly unlink count reset.</source>
        <translation>每月解绑计数已重置。</translation>
    </message>
    <message id="twoFactorAuthenticatorStatus">
        <source>Authenticator: %1</source>
        <translation>身份验证器：%1</translation>
    </message>
    <message id="twoFactorCopySecret">
        <source>Copy the key</source>
        <translation>复制密钥</translation>
    </message>
    <message id="twoFactorDisableConfirm">
        <source>Enter a 6-digit code from your authenticator app to confirm turning off two-factor authentication.</source>
        <translation>请输入身份验证器应用中的 6 位验证码，以确认关闭双重验证。</translation>
    </message>
    <message id="twoFactorDisableFailed">
        <source>Disable failed.</source>
        <translation>关闭失败。</translation>
    </message>
    <message id="twoFactorDisabledSnack">
        <source>Two-factor authentication disabled.</source>
        <translation>双重验证已关闭。</translation>
    </message>
    <message id="twoFactorEnabledSnack">
        <source>Two-factor authentication enabled.</source>
        <translation>双重验证已开启。</translation>
    </message>
    <message id="twoFactorEnrollmentStartFailed">
        <source>Failed to start enrollment.</source>
        <translation>无法开始设置。</translation>
    </message>
    <message id="twoFactorEnterCode">
        <source>Enter the 6-digit code from your app.</source>
        <translation>请输入应用中的 6 位验证码。</translation>
    </message>
    <message id="twoFactorEnterCodeStep">
        <source>2. Enter the 6-digit code from the app</source>
        <translation>2. 输入应用中的 6 位验证码</translation>
    </message>
    <message id="twoFactorLoginCodeLabel">
        <source>Authentication code</source>
        <translation>验证码</translation>
    </message>
    <message id="twoFactorLoginCodeLength">
        <source>Enter the 6-digit code from your app.</source>
        <translation>请输入应用中的 6 位验证码。</translation>
    </message>
    <message id="twoFactorLoginCodeRequired">
        <source>Enter the 6-digit code from your authenticator app.</source>
        <translation>请输入身份验证器应用中的 6 位验证码。</translation>
    </message>
    <message id="twoFactorLoginInvalidCode">
        <source>Invalid or expired code. Try again.</source>
        <translation>验证码无效或已过期，请重试。</translation>
    </message>
    <message id="twoFactorLoginSubmit">
        <source>Verify and sign in</source>
        <translation>验证并登录</translation>
    </message>
    <message id="twoFactorLoginText">
        <source>Enter the 6-digit code from your authenticator app to finish signing in as %1.</source>
        <translation>请输入身份验证器应用中的 6 位验证码，以完成 %1 的登录。</translation>
    </message>
    <message id="twoFactorLoginTitle">
        <source>Two-factor required</source>
        <translation>需要双重验证</translation>
    </message>
    <message id="twoFactorManualKeyPrompt">
        <source>Can&apos;t scan? Enter this key manually:</source>
        <translation>无法扫描？请手动输入此密钥：</translation>
    </message>
    <message id="twoFactorOffDescription">
        <source>Use an app like Google Authenticator, Authy, or 1Password to generate one-time codes when signing in.</source>
        <translation>使用 Google Authenticator、Authy 或 1Password 等应用，在登录时生成一次性验证码。</translation>
    </message>
    <message id="twoFactorOnDescription">
        <source>Two-factor is active on your account. You&apos;ll be asked for a code from your authenticator app on each sign-in.</source>
        <translation>您的账号已开启双重验证。每次登录时都需要输入身份验证器应用中的验证码。</translation>
    </message>
    <message id="twoFactorQrCode">
        <source>QR code for your authenticator app</source>
        <translation>用于身份验证器应用的二维码</translation>
    </message>
    <message id="twoFactorScanCodeStep">
        <source>1. Scan this code with your authenticator app</source>
        <translation>1. 使用身份验证器应用扫描此二维码</translation>
    </message>
    <message id="twoFactorSecretCopied">
        <source>Secret copied to clipboard.</source>
        <translation>密钥已复制到剪贴板。</translation>
    </message>
    <message id="twoFactorSetup">
        <source>Set up authenticator</source>
        <translation>设置身份验证器</translation>
    </message>
    <message id="twoFactorSubtitle">
        <source>Adds a one-time code to every sign-in.</source>
        <translation>每次登录时额外验证一次性验证码。</translation>
    </message>
    <message id="twoFactorTitle">
        <source>Authenticator (2FA)</source>
        <translation>身份验证器（2FA）</translation>
    </message>
    <message id="twoFactorTurnOff">
        <source>Turn off</source>
        <translation>关闭</translation>
    </message>
    <message id="twoFactorTurnOffButton">
        <source>Turn off two-factor</source>
        <translation>关闭双重验证</translation>
    </message>
    <message id="twoFactorVerificationFailed">
        <source>Verification failed.</source>
        <translation>验证失败。</translation>
    </message>
    <message id="twoFactorVerifyEnable">
        <source>Verify and enable</source>
        <translation>验证并开启</translation>
    </message>
    <message id="verifyAlreadyVerified">
        <source>This account is already verified — please sign in.</source>
        <translation>该账号已验证，请直接登录。</translation>
    </message>
    <message id="verifyBack">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="verifyCodeLabel">
        <source>Verification code</source>
        <translation>邮箱验证码</translation>
    </message>
    <message id="verifyCodeResent">
        <source>Code resent to %1</source>
        <translation>验证码已重新发送至 %1</translation>
    </message>
    <message id="verifyEmailSubtitle">
        <source>Enter the 6-digit code we sent to %1.</source>
        <translation>请输入我们发送至 %1 的 6 位验证码。</translation>
    </message>
    <message id="verifyEmailTitle">
        <source>Verify your email</source>
        <translation>验证您的邮箱</translation>
    </message>
    <message id="verifyInvalidCode">
        <source>That code is invalid or has expired.</source>
        <translation>验证码无效或已过期。</translation>
    </message>
    <message id="verifyResendCode">
        <source>Resend code</source>
        <translation>重新发送验证码</translation>
    </message>
    <message id="verifyResendError">
        <source>Could not resend code. Try again later.</source>
        <translation>无法重新发送验证码，请稍后再试。</translation>
    </message>
    <message id="verifyResendIn">
        <source>Resend code in %1s</source>
        <translation>%1 秒后可重新发送验证码</translation>
    </message>
    <message id="verifyResetSubtitle">
        <source>Enter the 6-digit code we sent to %1 to continue.</source>
        <translation>请输入我们发送至 %1 的 6 位验证码以继续。</translation>
    </message>
    <message id="verifyResetTitle">
        <source>Reset your password</source>
        <translation>重置密码</translation>
    </message>
    <message id="vpnExpiryNotif10min">
        <source>Tap to renew — expires in 10 minutes</source>
        <translation>点击续期——10 分钟后到期</translation>
    </message>
    <message id="vpnExpiryNotif1min">
        <source>Tap to renew — expires in 1 minute</source>
        <translation>点击续期——1 分钟后到期</translation>
    </message>
    <message id="vpnExpiryNotif5min">
        <source>Tap to renew — expires in 5 minutes</source>
        <translation>点击续期——5 分钟后到期</translation>
    </message>
    <message id="vpnExpiryNotifTitle">
        <source>VPN session expiring</source>
        <translation>VPN 会话即将到期</translation>
    </message>
    <message id="vpnRenewDone">
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message id="vpnRenewError">
        <source>Renewal failed. Tap to retry.</source>
        <translation>续期失败，点击重试。</translation>
    </message>
    <message id="vpnRenewExpiresIn">
        <source>Expires in %1</source>
        <translation>%1 后到期</translation>
    </message>
    <message id="vpnRenewRenewing">
        <source>Renewing your session…</source>
        <translation>正在续期会话…</translation>
    </message>
    <message id="vpnRenewSuccess">
        <source>Connected — session renewed</source>
        <translation>已连接——会话已续期</translation>
    </message>
    <message id="vpnRenewTitle">
        <source>Renew Session</source>
        <translation>续期会话</translation>
    </message>

</context>
</TS>
