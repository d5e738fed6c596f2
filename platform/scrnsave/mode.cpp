// The run's kind as the module may ask for it: a hack draws into a window another program
// owns. Apart from the saver procedure, so that code which only asks links nothing else.
#include <scrnsave.h>

#include "host/host.h"

namespace scrnsave {

bool hack_mode() {
    return host::options().hack;
}

} // namespace scrnsave
