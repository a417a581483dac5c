#pragma once

#include "base/errors.h"
#include "services/ai_service.h"
#include "services/api_clients.h"
#include "services/droplet_client.h"

#include <functional>
#include <optional>
#include <QCoroTask>
#include <QList>
#include <QString>

// One catalogue entry.
struct Skill {
    QString skillId;
    QString name;
    QString description;
    QString installTarget; // `install_target`, else the id

    bool operator==(const Skill&) const = default;
};

struct SkillsCatalog {
    QList<Skill> featured;
    QList<Skill> all;
};

enum class InstalledSkillStatus { installed, installing, error };

// One skill on the user's server.
struct InstalledSkill {
    QString skillId;
    InstalledSkillStatus status = InstalledSkillStatus::installing;
    std::optional<QString> lastError;
};

// Text form: "SkillsException: {code}".
class SkillsException : public ZembrioError {
public:
    explicit SkillsException(const QString& errorCode)
        : ZembrioError(QStringLiteral("SkillsException: ") + errorCode)
        , code(errorCode)
    {}
    QString code;
};

// The skills catalogue and the installed skills at the backend; installing goes to the user's server's
// gateway with the credential from the AI status.
class SkillsService {
public:
    static inline const QString catalogPath = QStringLiteral("/api/v1/ai/skills/catalog");
    static inline const QString installedPath = QStringLiteral("/api/v1/ai/skills/installed");
    static constexpr int gatewayPort = 18800;

    // Null `status` and `post`: the backend's status through `client`, and the product's gateway call.
    explicit SkillsService(HTTPClient client = HTTPClient(), AiStatusSource status = {},
                           DropletPost post = {});

    QCoro::Task<SkillsCatalog> fetchCatalog();
    QCoro::Task<QList<InstalledSkill>> fetchInstalled();
    QCoro::Task<AiBackendStatus> aiBackendStatus();
    // Completes once the gateway has accepted the installation; it then runs on the server.
    QCoro::Task<> installSkill(QString skillId, QString installTarget);

    // Reply bodies; throw JsonFormatError for a member of the wrong type.
    static SkillsCatalog parseCatalog(const QByteArray& body);
    static QList<InstalledSkill> parseInstalled(const QByteArray& body);

private:
    HttpHeaders headers() const;

    HTTPClient m_client;
    AiStatusSource m_status;
    DropletPost m_post;
};
