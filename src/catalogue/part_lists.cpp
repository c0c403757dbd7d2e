#include "catalogue/catalogue.h"

namespace qn {

void instantiatePartLists(Catalogue& cat) {
  cat.pdp.clear();
  cat.pdpi.clear();
  cat.cd.clear();
  cat.cdi.clear();
}

}  // namespace qn
