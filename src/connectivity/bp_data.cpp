#include "connectivity/connectivity.h"

namespace qn {

void generateBPConnectivityData(Catalogue&) {}

}  // namespace qn
