#pragma once
// The control object: what the container creates, shows, resizes, touches and destroys. It
// binds every hosted element's events to their handlers and offers the five operations of
// _Orlenta. No failure ever leaves one of its members.

#include <cstdint>
#include <vector>

#include "base/variant.h"
#include "control/instance/instance.h"
#include "control/shell/identity.h"

namespace orlenta {

class Orlenta {
 public:
  // Binds the elements' events; start-up runs with Initialize.
  Orlenta(Context& ctx, ContainerSite site);
  // Lets go of the elements' events: elements that outlive the control raise them to nobody.
  ~Orlenta();
  Orlenta(const Orlenta&) = delete;
  Orlenta& operator=(const Orlenta&) = delete;

  // Events of the control's own surface, raised by the container.
  void Initialize() noexcept;
  void Show() noexcept;
  void Resize() noexcept;
  void Click() noexcept;
  void Terminate() noexcept;

  // The operations of _Orlenta; all arguments by reference.
  void FußzeileFreigabe(int16_t& Freigabe) noexcept;
  void Rahmen(Variant& x1, Variant& y1, Variant& x2, int16_t& y2) noexcept;
  void WerteLesen() noexcept;
  void WerteSchreiben() noexcept;
  void KeyClick(int16_t& Index, int16_t& Kennung) noexcept;

  // A late-bound call by member id, as the container dispatches it. Arguments that do not
  // convert to the member's types are reported; an unknown id does nothing.
  void invoke(identity::MemberId member, std::vector<Variant>& args) noexcept;

  const InstanceState& state() const { return in_.s; }
  Instance& instance() { return in_; }

 private:
  Instance in_;
};

// The termination step: closes the error-message server when reports were sent.
void UserControl_Terminate(Instance& in);

}  // namespace orlenta
