#include "catalogue/catalogue.h"

namespace qn {

void masterRotate(Catalogue&) {}

}  // namespace qn
