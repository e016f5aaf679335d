#include "shell/orlenta.h"

namespace orlenta {
void UserControl_Terminate(Instance&) {}
Orlenta::Orlenta(Context& ctx, ContainerSite site) : in_(ctx, site) {}
void Orlenta::Initialize() noexcept {}
void Orlenta::Show() noexcept {}
void Orlenta::Resize() noexcept {}
void Orlenta::Click() noexcept {}
void Orlenta::Terminate() noexcept {}
void Orlenta::FußzeileFreigabe(int16_t&) noexcept {}
void Orlenta::Rahmen(Variant&, Variant&, Variant&, int16_t&) noexcept {}
void Orlenta::WerteLesen() noexcept {}
void Orlenta::WerteSchreiben() noexcept {}
void Orlenta::KeyClick(int16_t&, int16_t&) noexcept {}
void Orlenta::invoke(identity::MemberId, std::vector<Variant>&) noexcept {}
void Orlenta::bindEvents() {}
}  // namespace orlenta
