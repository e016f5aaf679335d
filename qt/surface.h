#pragma once
// The control's own surface: a widget of the control's size in pixels with the background
// colour, the surface picture and the figures drawn on it. While persistent drawing is on,
// figures go into the background image and survive repainting; otherwise they are painted
// once and the next repaint loses them.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/elements.h"
#include "qt/host_env.h"

namespace orlenta::qt {

struct Figure {
  bool rectangle = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t colour = 0;
};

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

class QtSurface : public Surface {
 public:
  QtSurface(HostEnv& env, SurfaceWidget& widget) : env_(env), widget_(widget) {}
  // Fault operations "surface.height", "surface.width", "surface.picture",
  // "surface.persistent", "surface.rectangle", "surface.line".
  void setHeight(float twips) override;
  void setWidth(float twips) override;
  void setPicture(PicturePtr picture) override;
  void setPersistentDrawing(bool on) override;
  void drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) override;
  void drawLine(float x1, float y1, float x2, float y2, int32_t colour) override;
  void reset();

  float width = 0, height = 0;  // twips, as last set
  std::string picture;          // full path of the picture shown, "" for none

 private:
  HostEnv& env_;
  SurfaceWidget& widget_;
};

}  // namespace orlenta::qt
