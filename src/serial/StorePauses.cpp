#include "serial/StorePauses.h"

#include <cstdlib>
#include <cstring>

namespace pavo {

StorePauses StorePausesFromEnvironment() {
    const char* value = std::getenv("PAVO_SHORT_PAUSES");
    if (value && std::strcmp(value, "1") == 0) return {20, 60};
    return {};
}

}  // namespace pavo
