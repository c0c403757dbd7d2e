// The README's QNE example, run as a user would paste it from the repository
// root: the command must name a shipped model and print the line shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support.h"

namespace qne {
namespace {

TEST(ReadmeExample, QneCommandPrintsTheLineShown) {
  const std::string root = std::string(QN_TEST_DATA) + "../../";
  std::vector<std::string> lines = qntest::fileLines(root + "README.md");
  for (std::string& l : lines) l.erase(0, l.find_first_not_of(' '));
  // One command with its settings in single quotes and no other shell
  // syntax, so that the argument below is what a shell would pass; its
  // output on the next line.
  const std::string head = "build/release/qne '";
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  ASSERT_NE(it, lines.end()) << "no qne example in README.md";
  ASSERT_NE(it + 1, lines.end());
  const std::string& command = *it;
  ASSERT_EQ(command.back(), '\'') << command;
  const std::string argument = command.substr(head.size(), command.size() - head.size() - 1);
  ASSERT_EQ(argument.find('\''), std::string::npos) << command;
  const std::string& shown = it[1];

  const qntest::RunResult r = qntest::runProgram(QN_BIN_QNE, {argument}, root);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, shown + "\n");
}

}  // namespace
}  // namespace qne
