/*
 * Returns the home page and update addresses set by the build macros.
 */
#include "ProductInfo.h"

namespace velmor {

const char* productHomePage() { return VELMOR_HOMEPAGE; }
const char* productUpdateAddress1() { return VELMOR_UPDATE_ADDRESS1; }
const char* productUpdateAddress2() { return VELMOR_UPDATE_ADDRESS2; }

} // namespace velmor
