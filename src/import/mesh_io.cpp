#include "import/mesh_io.h"

namespace qn::meshio {

void fileFatal(RunContext& ctx, const std::string& path, const std::string& what) {
  fatal(ctx, oneLine(path) + ": " + what);
}

void requireOpen(RunContext& ctx, const InputFile& in, const std::string& path) {
  // A folder, a device or a pipe is refused before anything is read.
  if (!in.is_open()) fileFatal(ctx, path, in.reason().empty() ? "cannot be opened" : in.reason());
}

std::string readWholeFile(RunContext& ctx, const std::string& path) {
  InputFile in(path);
  requireOpen(ctx, in, path);
  std::string data;
  if (!in.readAll(data)) fileFatal(ctx, path, "read error");
  return data;
}

}  // namespace qn::meshio
