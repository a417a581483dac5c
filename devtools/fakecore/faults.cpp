/*
 * Holds the per-method fault table and turns command-line fault rules into entries. addFromRule
 * splits a rule at its first '=', maps the kind with kindFromText and, for an error, reads the
 * code and message from the colon-separated rest before calling set, so a later rule for the same
 * method replaces an earlier one.
 */
#include "faults.h"

std::optional<Fault> FaultTable::find(const QString& method) const
{
    const auto it = m_faults.constFind(method);
    if (it == m_faults.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Fault::Kind> FaultTable::kindFromText(const QString& text)
{
    if (text == QLatin1String("error"))
        return Fault::Kind::Error;
    if (text == QLatin1String("null"))
        return Fault::Kind::Null;
    if (text == QLatin1String("hang"))
        return Fault::Kind::Hang;
    if (text == QLatin1String("drop"))
        return Fault::Kind::Drop;
    return std::nullopt;
}

QString FaultTable::addFromRule(const QString& rule)
{
    const qsizetype eq = rule.indexOf(QLatin1Char('='));
    // -1 (no '=') and 0 (an empty method name) are both refused.
    if (eq <= 0)
        return QStringLiteral("--fault %1: expected METHOD=KIND").arg(rule);
    const QString method = rule.left(eq);
    const QString rest = rule.mid(eq + 1);
    const QString kindText = rest.section(QLatin1Char(':'), 0, 0);
    const auto kind = kindFromText(kindText);
    if (!kind)
        return QStringLiteral("--fault %1: unknown kind '%2'").arg(rule, kindText);
    Fault fault;
    fault.kind = *kind;
    if (*kind == Fault::Kind::Error) {
        fault.code = rest.section(QLatin1Char(':'), 1, 1);
        // section(':', 2) with no end keeps every later field, so "m=error:E1:a:b" gives code E1
        // and message "a:b".
        fault.message = rest.section(QLatin1Char(':'), 2);
        if (fault.code.isEmpty())
            return QStringLiteral("--fault %1: an error needs a code (error:CODE[:MESSAGE])").arg(rule);
    }
    set(method, fault);
    return {};
}
