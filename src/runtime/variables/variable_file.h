#pragma once
// The text form of the process-variable file: one variable a line, "TYPE NAME = VALUE", in
// UTF-8, so that a panel builder can read and edit it; every value keeps its type.
//
//   # comment
//   Integer Ch-1.intern<.passwort> = 3
//   String parameter<.pass_1> = "1111"
//   Boolean parameter<.pass_1_tast> = True
//   Null Ch-1.param_client<.hintergrundgrafik>
//
// A name holding a blank, a quote, a backslash, "=" or a control character is written in
// quotes, as string values always are ("\"", "\\", "\t", "\r", "\n", "\xHH"). Names and texts
// are bytes of the panel's code page inside the program and UTF-8 in the file.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/variant.h"

namespace orlenta::runtime {

using VariableMap = std::map<std::string, Variant>;

// Throws Failure 13 for a value the file cannot hold (an object).
std::string writeVariableFile(const VariableMap& variables);
// One line of the file, "TYPE NAME = VALUE\n", added to `out`.
void appendVariableLine(std::string& out, std::string_view name, const Variant& value);
// The comment lines the file starts with.
std::string_view variableFileHeader();

// Throws Failure 13 naming the line and what is wrong with it; never a value from the file.
VariableMap parseVariableFile(std::string_view text);
// The same text laid over `onto`: a variable given again takes its later value.
void overlayVariableFile(std::string_view text, VariableMap& onto);

// The pieces of the parser, for a reader that keeps variables its own way.
struct ParsedName {
  // The name as it stands in the line, where it needs no decoding; else empty...
  std::string_view view;
  // ...and the name decoded from a quoted or non-ASCII form.
  std::string decoded;
  bool isView() const { return !view.empty(); }
};
// One line: false for a blank line or a comment. Throws Failure 13 for a malformed line.
bool parseVariableLine(std::string_view raw, int line, ParsedName& name, Variant& value);
// The same checks of a line, every one, without converting its value.
bool checkVariableLine(std::string_view raw, int line, ParsedName& name);
Failure malformed(int line, const std::string& reason);

// The type's name as the file writes it ("Integer"), and back; VarType::Object for none.
std::string_view typeName(VarType type);
VarType typeByName(std::string_view name);
// Every type's name, in the order of the file's header.
std::vector<std::string> typeNames();

}  // namespace orlenta::runtime
