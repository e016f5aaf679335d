/*
 * Paints the control's surface in layers from the bottom up: ground colour, picture, image of
 * persistent figures, then the figures meant for one repaint. draw puts a figure either into the
 * image or into a waiting list, and paintEvent empties that list. QtSurface passes the model's
 * changes on to the widget, converting design units to pixels through the environment.
 */
#include "hosts/qt/surface.h"

#include <QMouseEvent>
#include <QPainter>

#include "control/layout/design_layout.h"
#include "hosts/qt/qt_system.h"

namespace orlenta::qt {

namespace {
QColor colourOf(int32_t colour) {
  const runtime::Rgb c = runtime::rgb(colour);
  return QColor(c.red, c.green, c.blue);
}
}  // namespace

SurfaceWidget::SurfaceWidget(HostEnv& env, QWidget* parent) : QWidget(parent), env_(env) {
  // Qt then does not erase the widget before painting, so paintEvent must cover all of it, which
  // its first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(env.px(design::kDesignWidth), env.py(design::kDesignHeight));
}

void SurfaceWidget::reset() {
  picture_ = QImage();
  background_ = QImage();
  persistentFigures_.clear();
  pending_.clear();
  onScreen_.clear();
  persistent_ = false;
  resize(env_.px(design::kDesignWidth), env_.py(design::kDesignHeight));
  // Called directly because a resize to the same size sends no event; the emptied image would
  // otherwise stay without pixels.
  fitBackground();
  update();
}

void SurfaceWidget::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void SurfaceWidget::draw(const Figure& figure) {
  if (persistent_) {
    // Qt holds back the resize event of a hidden widget, so the image may not have the widget's
    // size yet when a figure is drawn.
    fitBackground();
    persistentFigures_.push_back(figure);
    QPainter painter(&background_);
    paintFigure(painter, figure);
  } else {
    pending_.push_back(figure);
  }
  update();
}

std::vector<Figure> SurfaceWidget::figures() const {
  std::vector<Figure> all = persistentFigures_;
  all.insert(all.end(), onScreen_.begin(), onScreen_.end());
  all.insert(all.end(), pending_.begin(), pending_.end());
  return all;
}

// Lines include both end points; a rectangle is its outline.
void SurfaceWidget::paintFigure(QPainter& painter, const Figure& f) const {
  painter.setPen(QPen(colourOf(f.colour), 0));
  const QPoint a(env_.px(f.x1), env_.py(f.y1));
  const QPoint b(env_.px(f.x2), env_.py(f.y2));
  if (!f.rectangle) {
    painter.drawLine(a, b);
    return;
  }
  // Four lines take the corners in either order and end exactly on both, as single lines do.
  painter.drawLine(a.x(), a.y(), b.x(), a.y());
  painter.drawLine(a.x(), b.y(), b.x(), b.y());
  painter.drawLine(a.x(), a.y(), a.x(), b.y());
  painter.drawLine(b.x(), a.y(), b.x(), b.y());
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colourOf(design::kSurfaceColour));
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
  painter.drawImage(0, 0, background_);
  onScreen_ = std::move(pending_);
  // A vector that was moved from has no guaranteed content, so it is emptied explicitly.
  pending_.clear();
  for (const Figure& f : onScreen_) paintFigure(painter, f);
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
  fitBackground();
}

void SurfaceWidget::fitBackground() {
  // On a new size the old image is copied unscaled to the top left; added area is transparent, and
  // what lies beyond a smaller size is cut off.
  if (background_.size() == size()) return;
  QImage grown(size(), QImage::Format_ARGB32_Premultiplied);
  grown.fill(Qt::transparent);
  QPainter painter(&grown);
  painter.drawImage(0, 0, background_);
  background_ = std::move(grown);
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) env_.raise(clicked);
}

// The widget is emptied first, so anything the model reports while resetting lands on a clean
// surface.
void QtSurface::reset() {
  widget_.reset();
  resetSurface();
}

// Changes one side and keeps the other as the widget has it; any name but "Height" counts as the
// width.
void QtSurface::sizeChanged(std::string_view which) {
  if (which == "Height")
    widget_.resize(widget_.width(), env_.py(height));
  else
    widget_.resize(env_.px(width), widget_.height());
}

void QtSurface::pictureChanged(const PicturePtr& p) {
  widget_.setPicture(imageOf(p));
}

}  // namespace orlenta::qt
