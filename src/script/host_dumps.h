#pragma once
// The dumps of what both hosts keep alike: an element's state, the footer's keys, the surface
// and the reports. Each driver only says where its host keeps them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/element_state.h"
#include "model/footer_model.h"
#include "script/dump_data.h"

namespace orlenta::script {

// A full path of the panel folder as the dumps show it ("Orlenta/Key_1280.gif"); nullopt for
// none.
using ShownPicture = std::function<std::optional<std::string>(const std::string& path)>;

ElementInspection inspectElement(const runtime::ElementState& element, std::optional<int> index,
                                 const ShownPicture& shownPicture);

FooterInspection inspectFooter(const runtime::FooterModel& footer);

// Figures of any host's surface: each with rectangle, x1, y1, x2, y2 and colour.
template <class Figures>
SurfaceInspection inspectSurface(float width, float height, std::optional<std::string> picture,
                                 const Figures& figures) {
  SurfaceInspection in{width, height, std::move(picture), {}};
  for (const auto& f : figures)
    in.figures.push_back({f.rectangle, f.x1, f.y1, f.x2, f.y2, f.colour});
  return in;
}

// Reports of any host's error-message server: each with number, description, source, text and
// created.
template <class Reports>
ReportsInspection inspectReports(const Reports& reports, int closed) {
  ReportsInspection in;
  for (const auto& r : reports)
    in.reports.push_back({r.number, r.description, r.source, r.text, r.created});
  in.closed = closed;
  return in;
}

}  // namespace orlenta::script
