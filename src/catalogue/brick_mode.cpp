#include "catalogue/catalogue.h"

namespace qn {

void brickModeInstantiate(Catalogue&) {}

}  // namespace qn
