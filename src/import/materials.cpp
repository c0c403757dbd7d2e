#include "import/import.h"

namespace qn {

void importMaterials(RunContext&) {}
void loadSingleTexture(RunContext&) {}

}  // namespace qn
