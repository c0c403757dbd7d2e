#include "catalogue/table/table.h"

namespace qn {

void instantiatePartData(Catalogue&) {}

}  // namespace qn
