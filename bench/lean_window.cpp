// The reference the client's start-up and memory are measured against: an empty window of the same
// size and colour in the same style, and nothing else. It links Qt Quick and Quick Controls only, uses
// the Material style, and draws through whatever platform plugin and render loop the environment
// selects for the client too. With ZEMBRIO_FRAME_STAMPS=1 it marks its first frame as the client does.
//
//   bench-lean-window

#include "base/frame_stamps.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                    "ApplicationWindow { visible: true; width: 440; height: 860; color: \"#0A0E1A\"; "
                    "Material.theme: Material.Dark }");
    if (engine.rootObjects().isEmpty())
        return 1;
    FrameStamps::stampNextFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), "first-frame");
    return app.exec();
}
