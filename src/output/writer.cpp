#include "driver/driver.h"
#include "output/output.h"

namespace qn {

void writeModel(RunContext& ctx) {
  ctx.f.open(ctx.settings.tempFileName, std::ios::binary | std::ios::trunc | std::ios::out);
  ctx.modelFileOpen = ctx.f.is_open();
  say(ctx, "\nWriting file\n");
}

void closeModel(RunContext& ctx) {
  if (ctx.modelFileOpen) ctx.f.close();
  ctx.modelFileOpen = false;
}

}  // namespace qn
