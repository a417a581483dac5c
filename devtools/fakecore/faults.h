#pragma once

#include <optional>
#include <QHash>
#include <QString>

// Faults injected per method for tests: answer a platform error, answer null, never answer, or
// drop the client's connection. Set from the command line (--fault) or the `_control` method.
struct Fault {
    enum class Kind { Error, Null, Hang, Drop };
    Kind kind = Kind::Error;
    QString code;    // Error only
    QString message; // Error only, may be empty
};

class FaultTable {
public:
    void set(const QString& method, const Fault& fault) { m_faults.insert(method, fault); }
    void clear(const QString& method) { m_faults.remove(method); }
    std::optional<Fault> find(const QString& method) const;

    // "error", "null", "hang", "drop" → a fault; anything else → nullopt.
    static std::optional<Fault::Kind> kindFromText(const QString& text);
    // Command-line form: METHOD=error:CODE[:MESSAGE] | METHOD=null | METHOD=hang | METHOD=drop.
    // Returns an empty text on success, else what was wrong.
    QString addFromRule(const QString& rule);

private:
    QHash<QString, Fault> m_faults;
};
