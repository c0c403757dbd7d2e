// Model output: the LDraw line writer, cell and instance output, building
// steps.
#pragma once

#include "driver/model.h"

namespace qn {

// The writing stage: opens the working model file, writes header, objects,
// placeholder cells and placed instances (or buffers them as building steps),
// reports the placeholders and prints "\nWriting file\n".
void writeModel(RunContext& ctx);
// Closes the working model file when it is open.
void closeModel(RunContext& ctx);

}  // namespace qn
