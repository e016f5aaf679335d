#pragma once
// The application's own say over whether the operator may edit the levels' settings, for an
// application that keeps its operators and their rights itself (a login page, its own user
// database), in place of the panel folder's variable Ch-1.intern<.bearbeitung_erlaubt>:
//
//   struct LoggedIn : orlenta::EditingPermission {
//     bool editingPermitted() override { return session.user().mayAdminister(); }
//   };
//   options.permission = std::make_shared<LoggedIn>();
//
// The screen asks each time it starts (a new level restarts it too), on the thread it runs on;
// a refusal shows the operator the panel's text for it at each touch, as ever. What the call
// throws counts as no permission, and its text goes to the screen's report.

namespace orlenta {

class EditingPermission {
 public:
  virtual ~EditingPermission() = default;
  // True when the operator now at the panel may change the levels' settings.
  virtual bool editingPermitted() = 0;
};

}  // namespace orlenta
