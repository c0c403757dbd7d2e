#include "import/mesh_io.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace qn::meshio {

void fileFatal(RunContext& ctx, const std::string& path, const std::string& what) {
  fatal(ctx, oneLine(path) + ": " + what);
}

std::ifstream openModelFile(RunContext& ctx, const std::string& path) {
  // A folder opens like a file on some systems and then reads as empty; a
  // device or a pipe may never end.
  const std::string refused = unreadableFileReason(path);
  if (!refused.empty()) fileFatal(ctx, path, refused);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    const int e = errno;
    fileFatal(ctx, path, e != 0 ? std::strerror(e) : "cannot be opened");
  }
  return in;
}

std::string readWholeFile(RunContext& ctx, const std::string& path) {
  std::ifstream in = openModelFile(ctx, path);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fileFatal(ctx, path, "read error");
  return data;
}

bool parseInteger(std::string_view field, int64_t& value) {
  std::string_view t = field;
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (t.empty() || t[0] == '-') return false;
  }
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  auto r = std::from_chars(t.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace qn::meshio
