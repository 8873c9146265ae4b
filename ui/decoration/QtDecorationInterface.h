#pragma once

// The two classes of Qt's Wayland client library that a decoration plugin implements. Qt keeps
// them among its private headers, which Debian 12 does not install; where those headers are
// present they are used, and otherwise the classes are declared here as the library of Qt 6.4
// exports them (CMake builds the plugin this way only against Qt 6.4). The order of the virtual
// functions is the library's and must not change; Q_OBJECT names the meta-objects that the
// library defines, so this header must never go through moc.

#if QUORVANE_QT_DECORATION_HEADERS

#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>

#else

#include <QEventPoint>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QtPlugin>

class QPaintDevice;
class QWindow;

namespace QtWaylandClient {

class QWaylandWindow;
class QWaylandInputDevice;

class Q_DECL_IMPORT QWaylandAbstractDecoration : public QObject {
    Q_OBJECT
public:
    enum MarginsType { Full, ShadowsExcluded, ShadowsOnly };

    QWaylandAbstractDecoration();
    ~QWaylandAbstractDecoration() override;

    void setWaylandWindow(QWaylandWindow* window);
    QWaylandWindow* waylandWindow() const;
    void update();
    bool isDirty() const;
    virtual QMargins margins(MarginsType marginsType = Full) const = 0;
    QWindow* window() const;
    const QImage& contentImage();
    virtual bool handleMouse(QWaylandInputDevice* inputDevice, const QPointF& local,
                             const QPointF& global, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers) = 0;
    virtual bool handleTouch(QWaylandInputDevice* inputDevice, const QPointF& local,
                             const QPointF& global, QEventPoint::State state,
                             Qt::KeyboardModifiers modifiers) = 0;

protected:
    virtual void paint(QPaintDevice* device) = 0;
    void setMouseButtons(Qt::MouseButtons buttons);
    void startResize(QWaylandInputDevice* inputDevice, Qt::Edges edges, Qt::MouseButtons buttons);
    void startMove(QWaylandInputDevice* inputDevice, Qt::MouseButtons buttons);
    void showWindowMenu(QWaylandInputDevice* inputDevice);
    bool isLeftClicked(Qt::MouseButtons newMouseButtonState);
    bool isRightClicked(Qt::MouseButtons newMouseButtonState);
    bool isLeftReleased(Qt::MouseButtons newMouseButtonState);
};

class Q_DECL_IMPORT QWaylandDecorationPlugin : public QObject {
    Q_OBJECT
public:
    explicit QWaylandDecorationPlugin(QObject* parent = nullptr);
    ~QWaylandDecorationPlugin() override;
    virtual QWaylandAbstractDecoration* create(const QString& key,
                                               const QStringList& paramList) = 0;
};

} // namespace QtWaylandClient

#define QWaylandDecorationFactoryInterface_iid                                                     \
    "org.qt-project.Qt.WaylandClient.QWaylandDecorationFactoryInterface.5.4"

#endif
