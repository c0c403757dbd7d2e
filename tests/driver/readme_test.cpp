// The README's settings table and example commands against the settings
// reader: a key the reader gains or loses, or an example settings file that
// falls behind, shows up here instead of in a user's failed run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "support.h"

namespace qn {
namespace {

using nlohmann::json;

const std::string kRoot = std::string(QN_TEST_DATA) + "../../";

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      const size_t b = cur.find_first_not_of(' '), e = cur.find_last_not_of(' ');
      out.push_back(b == std::string::npos ? "" : cur.substr(b, e - b + 1));
      cur.clear();
    } else {
      cur += row[i];
    }
  }
  return out;
}

// The rows of the README table whose header is "| key | type | default |
// meaning |", as their four cells.
std::vector<std::vector<std::string>> settingsTable() {
  const std::vector<std::string> lines = qntest::fileLines(kRoot + "README.md");
  std::vector<std::vector<std::string>> rows;
  auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return cells(l) == std::vector<std::string>{"key", "type", "default", "meaning"};
  });
  if (it == lines.end()) return rows;
  for (it += 2; it != lines.end() && !it->empty() && (*it)[0] == '|'; ++it) rows.push_back(cells(*it));
  return rows;
}

// The keys the reader's source asks for, in reading order.
std::vector<std::string> keysInReaderSource() {
  const std::string text = qntest::readFile(kRoot + "src/driver/settings.cpp");
  std::vector<std::string> keys;
  // Every read goes through one of the typed helpers with the settings
  // object `j` and the key as a literal: bEv(j, "mosaic"), need(j, ...).
  const std::string call = "(j, \"";
  for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    size_t name = at;
    while (name > 0 && std::isalpha(static_cast<unsigned char>(text[name - 1]))) --name;
    const std::string helper = text.substr(name, at - name);
    if (helper != "bEv" && helper != "num" && helper != "str" && helper != "arr" && helper != "intKey" &&
        helper != "need")
      continue;
    const size_t b = at + call.size(), e = text.find('"', b);
    if (e == std::string::npos || text.compare(e, 2, "\")") != 0) continue;
    const std::string key = text.substr(b, e - b);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

// The settings loader alone on a fresh context: "" when it accepts the text,
// else its refusal line.
std::string refusal(const std::string& text) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  try {
    readJSON(ctx, {text});
  } catch (const RunAbort& a) {
    return a.line;
  }
  return "";
}

TEST(Readme, SettingsTableListsEveryKeyTheReaderReads) {
  const std::vector<std::string> source = keysInReaderSource();
  // The source is read by its look; what the loader refuses when a key is
  // missing proves the list is the reader's own.
  qntest::TempDir dir;
  json all = qntest::baseSettings(dir.path());
  all["material"] = true;  // "image_map" is read only for a textured OBJ
  ASSERT_EQ(refusal(all.dump()), "");
  std::vector<std::string> required;
  for (const auto& [key, value] : all.items()) {
    json j = all;
    j.erase(key);
    if (refusal(j.dump()) == "Invalid generation preferences: key \"" + key + "\" is missing") required.push_back(key);
  }
  EXPECT_EQ(std::set<std::string>(source.begin(), source.end()),
            std::set<std::string>(required.begin(), required.end()));
  ASSERT_GE(source.size(), 46u);

  const auto rows = settingsTable();
  ASSERT_FALSE(rows.empty()) << "no settings table in README.md";
  std::vector<std::string> documented;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u) << (row.empty() ? "" : row[0]);
    for (const std::string& cell : row) EXPECT_FALSE(cell.empty()) << row[0];
    std::string key = row[0];
    if (key.size() > 2 && key.front() == '`' && key.back() == '`') key = key.substr(1, key.size() - 2);
    documented.push_back(key);
  }
  for (const std::string& key : source)
    EXPECT_EQ(std::count(documented.begin(), documented.end(), key), 1) << "README settings table: " << key;
  for (const std::string& key : documented)
    EXPECT_NE(std::find(source.begin(), source.end(), key), source.end()) << "README names an unread key: " << key;
}

// Every `build/release/qn "$(cat assets/...)"` of the README names a shipped
// settings file that holds every key and loads (a user's own copy, made by
// the command before it, is not shipped).
TEST(Readme, ExampleSettingsFilesLoad) {
  const std::string head = "build/release/qn \"$(cat ", tail = ")\"";
  std::vector<std::string> files;
  for (std::string line : qntest::fileLines(kRoot + "README.md")) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      files.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
  }
  std::erase_if(files, [](const std::string& f) { return f.rfind("assets/", 0) != 0; });
  EXPECT_GE(files.size(), 6u);
  for (const std::string& file : files) {
    std::ifstream in(kRoot + file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(refusal(text.str()), "") << file;
    const json j = json::parse(text.str());
    // Paths are relative to the repository root, where the README runs them.
    for (const char* key : {"filepath", "image"}) {
      const std::string path = j.at(key).get<std::string>();
      if (!path.empty()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kRoot + path)) << file << ": " << key;
      }
    }
    for (const auto& [name, path] : j.at("image_map").items())
      EXPECT_TRUE(std::filesystem::is_regular_file(kRoot + path.get<std::string>())) << file << ": " << name;
  }
}

}  // namespace
}  // namespace qn
