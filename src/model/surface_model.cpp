/*
 * Keeps the surface's size, picture and persistence, and hands drawn figures to the host without
 * storing them. Setters and drawing calls run their fault check first, so one that throws changes
 * nothing and the host hears nothing. After that the value is stored and the matching hook is
 * called.
 */
#include "model/surface_model.h"

namespace orlenta::runtime {

void SurfaceModel::setHeight(float twips) {
  faults_.check("surface.height");
  height = twips;
  sizeChanged("Height");
}

void SurfaceModel::setWidth(float twips) {
  faults_.check("surface.width");
  width = twips;
  sizeChanged("Width");
}

void SurfaceModel::setPicture(PicturePtr p) {
  faults_.check("surface.picture");
  picture = p ? p->path() : "";
  pictureChanged(p);
}

void SurfaceModel::setPersistentDrawing(bool on) {
  faults_.check("surface.persistent");
  persistent = on;
  persistenceChanged();
}

void SurfaceModel::drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) {
  faults_.check("surface.rectangle");
  drawn({true, x1, y1, x2, y2, colour});
}

void SurfaceModel::drawLine(float x1, float y1, float x2, float y2, int32_t colour) {
  faults_.check("surface.line");
  drawn({false, x1, y1, x2, y2, colour});
}

// Writes the fields directly, without fault checks, and sets all four before the first hook runs,
// so a hook sees the finished state.
void SurfaceModel::resetSurface() {
  width = design::kDesignWidth;
  height = design::kDesignHeight;
  picture.clear();
  persistent = false;
  sizeChanged("Width");
  sizeChanged("Height");
  pictureChanged(nullptr);
  persistenceChanged();
}

}  // namespace orlenta::runtime
