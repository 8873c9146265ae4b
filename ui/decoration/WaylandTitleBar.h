#pragma once

// The frame that Qt's Wayland platform puts around the program's windows when the program
// chooses it (app/Desktop.cpp): a title bar with the window's icon, its title and the buttons
// that TitleBar.h grants it, and a thin border. A drag on the title bar moves the window
// through the compositor; a button acts when it is released over itself, as a push button
// does.

#include "QtDecorationInterface.h"
#include "TitleBar.h"

#include <QElapsedTimer>

namespace quorvane::decoration {

class WaylandTitleBar final : public QtWaylandClient::QWaylandAbstractDecoration {
public:
    WaylandTitleBar();

    QMargins margins(MarginsType type = Full) const override;
    bool handleMouse(QtWaylandClient::QWaylandInputDevice* inputDevice, const QPointF& local,
                     const QPointF& global, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers) override;
    bool handleTouch(QtWaylandClient::QWaylandInputDevice* inputDevice, const QPointF& local,
                     const QPointF& global, QEventPoint::State state,
                     Qt::KeyboardModifiers modifiers) override;

protected:
    void paint(QPaintDevice* device) override;

private:
    FrameLayout layout(QSize surface) const;
    FrameLayout currentLayout() const;
    void press(TitleButton button);
    void titleBarPressed(QtWaylandClient::QWaylandInputDevice* inputDevice, QPointF global,
                         Qt::MouseButtons buttons);
    void showPressed(TitleButton button);
    void repaint();

    // The button under a press that has not been released yet, and whether the pointer is
    // still over it: the button looks pressed only then, and acts only when released there.
    TitleButton held_ = TitleButton::None;
    bool heldUnderPointer_ = false;
    // The last press on the title bar, for double-clicks.
    QElapsedTimer lastTitlePress_;
    QPointF lastTitlePressAt_;
    bool active_ = false;
};

class WaylandTitleBarPlugin final : public QtWaylandClient::QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "decoration.json")

public:
    QtWaylandClient::QWaylandAbstractDecoration* create(const QString& key,
                                                        const QStringList& parameters) override;
};

} // namespace quorvane::decoration
