/*
 * Three import stages with empty bodies: each accepts the run context and leaves it unchanged.
 */
#include "import/import.h"

namespace qn {

void importModel(RunContext&) {}
void interpolateFaces(RunContext&) {}
void releaseMeshTables(RunContext&) {}

}  // namespace qn
