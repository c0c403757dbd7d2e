#include "catalogue/catalogue.h"
#include "driver/model.h"

namespace qn {

void colorValidateLoad(RunContext&) {}
void calculateCheapestColors(RunContext&) {}
bool colorValidate(const RunContext&, int64_t, int64_t) { return true; }

}  // namespace qn
