#include "driver/driver.h"

namespace qn {

void mosaicSetup(RunContext& ctx) {
  Settings& s = ctx.settings;
  s.doSupportGrid = false;
  s.doSNOT = false;
  s.doVoid = false;
  s.brickMode = false;
  s.doQNVS = false;
  s.rx = 0;
  s.ry = 0;
  s.rz = 0;
  s.fileFormat = "obj";
  s.doMTL = false;
  s.doColor = true;
  s.tileSurface = false;
  s.useCheapest = false;
  s.connectivity = false;
  s.cullVoid = false;
  s.maxHeightMode = false;
  s.objScale = false;
  s.instructions = false;
  s.doColorPreSmooth = false;
}

}  // namespace qn
