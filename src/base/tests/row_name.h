#pragma once
// The case names of a parameterised suite, taken from its rows, so that a failing case says
// which row failed and has the same name on every run (Suite/Row, CTest lists them so):
//
//   INSTANTIATE_TEST_SUITE_P(Reading, DiskFileLines, ::testing::ValuesIn(kLines),
//                            table_test::rowName);
//
// A row names itself in its `name` field; a row that is a text (a language code, a script's
// file name) is its own name. A character a test's name cannot hold ('-', '.') becomes '_'.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace orlenta::table_test {

struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name;
    if constexpr (requires { info.param.name; })
      name = info.param.name;
    else
      name = info.param;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

inline constexpr RowName rowName;

}  // namespace orlenta::table_test
