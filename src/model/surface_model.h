#pragma once
// The control's own surface without any toolkit: its size, its picture and whether drawing
// is persistent, with the checks every host's surface makes. A host's surface derives from
// it, shows what changed and keeps the figures drawn the way its screen keeps them.

#include <cstdint>
#include <string>
#include <string_view>

#include "control/layout/design_layout.h"
#include "model/faults.h"
#include "platform/elements.h"

namespace orlenta::runtime {

// A figure drawn on the surface: a rectangle's outline, or a line; twips.
struct Figure {
  bool rectangle = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t colour = 0;
};

class SurfaceModel : public Surface {
 public:
  explicit SurfaceModel(Faults& faults) : faults_(faults) {}

  // Fault operations "surface.height", "surface.width", "surface.picture",
  // "surface.persistent", "surface.rectangle", "surface.line".
  void setHeight(float twips) override;
  void setWidth(float twips) override;
  void setPicture(PicturePtr picture) override;
  void setPersistentDrawing(bool on) override;
  void drawRectangle(float x1, float y1, float x2, float y2, int32_t colour) override;
  void drawLine(float x1, float y1, float x2, float y2, int32_t colour) override;

  // Of the design size, without a picture, drawing not persistent: as the container
  // creates it. Tells the host of each.
  void resetSurface();

  float width = design::kDesignWidth, height = design::kDesignHeight;  // twips
  std::string picture;  // the full path of the picture shown, "" for none
  bool persistent = false;

 protected:
  // "Width" or "Height" changed.
  virtual void sizeChanged(std::string_view /*which*/) {}
  virtual void pictureChanged(const PicturePtr& /*picture*/) {}
  virtual void persistenceChanged() {}
  virtual void drawn(const Figure& /*figure*/) {}

 private:
  Faults& faults_;
};

}  // namespace orlenta::runtime
