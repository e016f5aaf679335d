#pragma once
// The control's own surface: a widget of the control's size in pixels with the background
// colour, the surface picture and the figures drawn on it. While persistent drawing is on,
// figures go into the background image and survive repainting; otherwise they are painted
// once and the next repaint loses them.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "hosts/qt/host_env.h"
#include "model/surface_model.h"
#include "platform/elements.h"

namespace orlenta::qt {

using runtime::Figure;

class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(HostEnv& env, QWidget* parent);
  std::function<void()> clicked;

  void setPicture(const QImage& picture);
  void setPersistent(bool on) { persistent_ = on; }
  void draw(const Figure& figure);
  // The figures still on the surface, in the order drawn.
  std::vector<Figure> figures() const;
  // Empty and of the design size, as the container creates it.
  void reset();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintFigure(QPainter& painter, const Figure& figure) const;
  void fitBackground();

  HostEnv& env_;
  QImage picture_;
  QImage background_;  // persistent figures, transparent elsewhere
  std::vector<Figure> persistentFigures_;
  std::vector<Figure> pending_;   // drawn, not painted yet
  std::vector<Figure> onScreen_;  // painted by the last repaint, lost by the next
  bool persistent_ = false;
  bool pressed_ = false;
};

// The surface's state and checks are runtime::SurfaceModel's; this shows them on the widget.
class QtSurface : public runtime::SurfaceModel {
 public:
  QtSurface(HostEnv& env, SurfaceWidget& widget)
      : SurfaceModel(env.rt.faults), env_(env), widget_(widget) {}
  void reset();

 protected:
  void sizeChanged(std::string_view which) override;
  void pictureChanged(const PicturePtr& picture) override;
  void persistenceChanged() override { widget_.setPersistent(persistent); }
  void drawn(const Figure& figure) override { widget_.draw(figure); }

 private:
  HostEnv& env_;
  SurfaceWidget& widget_;
};

}  // namespace orlenta::qt
