#pragma once

#include <QCoreApplication>
#include <QTranslator>

// Installs the compiled English catalogue, so qtTrId() gives texts (with their placeholders) rather
// than bare ids. False when it cannot be loaded.
inline bool installEnglishCatalogue()
{
    static QTranslator english;
    if (!english.isEmpty())
        return true;
    return english.load(QStringLiteral(":/i18n/zembrio_en.qm")) && QCoreApplication::installTranslator(&english);
}
