#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The smart tips page: example prompts for background work; one of them opens the chat with its
// prompt in the input, unsent.
class SmartTipsPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)

public:
    explicit SmartTipsPageController(QObject* parent = nullptr);

    int entryId() const { return m_entryId; }
    void setEntryId(int id);

    // Opens the chat with `prompt` in its input, when this page is the top one.
    Q_INVOKABLE void usePrompt(const QString& prompt);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void entryIdChanged();

private:
    int m_entryId = 0;
};
