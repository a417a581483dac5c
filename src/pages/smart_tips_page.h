#pragma once

#include "pages/page_controller.h"

#include <QQmlEngine>
#include <QStringList>

// The smart tips page: example prompts for background work; one of them opens the chat with its
// prompt in the input, unsent.
class SmartTipsPageController : public PageController {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SmartTipsPageController(QObject* parent = nullptr);

    // Opens the chat with `prompt` in its input, when this page is the top one.
    Q_INVOKABLE void usePrompt(const QString& prompt);
    Q_INVOKABLE void close();

Q_SIGNALS:

private:
};
