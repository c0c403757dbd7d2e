#include "import/import.h"

namespace qn {

void importModel(RunContext&) {}
void loadSingleTexture(RunContext&) {}
void parseQNVS(RunContext&) {}
void createQNVSStructure(RunContext&) {}
void interpolateFaces(RunContext&) {}
void releaseMeshTables(RunContext&) {}

}  // namespace qn
