#include "import/import.h"

namespace qn {

void parseQNVS(RunContext&) {}
void createQNVSStructure(RunContext&) {}

}  // namespace qn
