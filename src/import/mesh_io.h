// File access shared by the mesh readers, so that every file they cannot
// read ends the run the same way, naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/core.h"

namespace qn::meshio {

// Ends the run naming the file: "<path>: <what>".
[[noreturn]] void fileFatal(RunContext& ctx, const std::string& path, const std::string& what);

// Ends the run with the reason when the file could not be opened for reading.
void requireOpen(RunContext& ctx, const InputFile& in, const std::string& path);

// The whole file as bytes.
std::string readWholeFile(RunContext& ctx, const std::string& path);

// Calls fn(line, lineNumber) for every line (numbers from 1), of any length,
// with a carriage return at its end dropped, and a UTF-8 byte-order mark at
// the start of the file too: some editors write one, and it would hide the
// first line's keyword. A read error ends the run.
template <class F>
void forEachLine(RunContext& ctx, const std::string& path, F fn) {
  InputFile in(path);
  requireOpen(ctx, in, path);
  std::string line;
  int64_t n = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n == 0 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    fn(static_cast<const std::string&>(line), ++n);
  }
  if (in.bad()) fileFatal(ctx, path, "read error");
}

inline bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace qn::meshio
