#pragma once
// Every language text the panel shows, with what it says where the panel folder's language
// file has none. The hosts, the control and the panel check take their texts and fallbacks
// from this one table, so that no screen ever shows a raw key and both hosts say the same.
//
// A key is "Group.N", the [Group] section of Language\CODE.ini and its entry N; the screen's
// captions name theirs with an "@" ("@Orlenta.0"), as its design layout does.

#include <string>
#include <string_view>

namespace orlenta::texts {

// What makes the panel show a text, for the panel check: the screen itself, or a feature the
// panel folder configures.
enum class Use {
  Screen,      // every panel
  Controller,  // Parameter\Modbus.ini
  Keypad,      // the on-screen keypad
  MinLength,   // [Passwords] MinLength above 0
  Distinct,    // [Passwords] Distinct=TRUE
  Confirm,     // [Passwords] Confirm=TRUE
};

struct TextKey {
  const char* key;
  const char* where;    // where it shows, as the panel check and the README name it
  const char* builtIn;  // English, where the language file has no text for the key
  Use use;
  bool required = false;  // a caption of the screen: a language file without it is a finding
};

inline constexpr const char* kEditingRefused = "Standard.15000";
inline constexpr const char* kNotSaved = "Standard.15001";
inline constexpr const char* kNotRead = "Standard.15002";  // "%1": the levels left out
inline constexpr const char* kHeaderTitle = "Header.1";
inline constexpr const char* kHeaderMachine = "Header.2";
inline constexpr const char* kControllerNotSaved = "Controller.1";
inline constexpr const char* kControllerOverwrote = "Controller.2";
inline constexpr const char* kControllerOffline = "Controller.3";
inline constexpr const char* kControllerReading = "Controller.4";
inline constexpr const char* kControllerMoved = "Controller.5";
inline constexpr const char* kControllerUnread = "Controller.6";
inline constexpr const char* kKeypadTitle = "Keypad.1";        // "%1": the level
inline constexpr const char* kPolicyTooShort = "Passwords.1";  // "%1": the least length
inline constexpr const char* kPolicyNotDistinct = "Passwords.2";
inline constexpr const char* kPolicyRepeat = "Passwords.3";
inline constexpr const char* kPolicyMismatch = "Passwords.4";

inline constexpr TextKey kTextKeys[] = {
    {"@Orlenta.0", "the screen's title", "Passwords and access rights", Use::Screen, true},
    {"@Orlenta.1", "the heading of the password row", "Password", Use::Screen, true},
    {"@Brevane.1", "the heading of the keyboard row", "Keyboard", Use::Screen, true},
    {"@Brevane.2", "the heading of key switch 1's row", "Key switch 1", Use::Screen, true},
    {"@Brevane.3", "the heading of key switch 2's row", "Key switch 2", Use::Screen, true},
    {"@Brevane.4", "the heading of key switch 3's row", "Key switch 3", Use::Screen, true},
    {kEditingRefused, "the box when editing is not permitted", "Editing is not permitted",
     Use::Screen, true},
    {kNotSaved, "the failed-save box", "The settings were not saved.", Use::Screen},
    {kNotRead, "the box naming the levels a save left out",
     "The settings of these levels were not saved because they could not be read: %1", Use::Screen},
    {kHeaderTitle, "the header's title", "Orlenta operator panel", Use::Screen},
    {kHeaderMachine, "the header, before the machine's number", "Machine", Use::Screen},
    {kControllerNotSaved, "the box when the controller did not take a save",
     "The settings are not saved in the controller: it cannot be reached or did not take them.",
     Use::Controller},
    {kControllerOverwrote, "the box when a save overwrote a change made elsewhere",
     "A value was changed elsewhere in the meantime; that change is now overwritten.",
     Use::Controller},
    {kControllerOffline, "the header while the controller is offline", "Controller offline",
     Use::Controller},
    {kControllerReading, "the header until the controller's values are read",
     "Reading the controller", Use::Controller},
    {kControllerMoved, "the mark of a level changed in the controller", "Changed in the controller",
     Use::Controller},
    {kControllerUnread, "the mark of a level not read yet", "Not read yet", Use::Controller},
    {kKeypadTitle, "the keypad's title", "Password of level %1", Use::Keypad},
    {kPolicyTooShort, "the box when a password is too short",
     "The password is too short: it needs at least %1 characters. The old password stays.",
     Use::MinLength},
    {kPolicyNotDistinct, "the box when another level has the password",
     "Another level already has this password. The old password stays.", Use::Distinct},
    {kPolicyRepeat, "the input line's prompt to repeat a password", "Repeat the password",
     Use::Confirm},
    {kPolicyMismatch, "the box when the repeated password differs",
     "The passwords do not match. The old password stays.", Use::Confirm},
};

// The row of a key ("Standard.15001", "@Orlenta.0" or "orlenta.0": the group without regard
// to case, the "@" optional); nullptr for a key the panel does not show.
const TextKey* findTextKey(std::string_view key);

// The built-in text of a key; a text that is no key of the table stays as it is.
std::string builtInText(std::string_view key);

}  // namespace orlenta::texts
