// The settings this run's command-line switches give the module, in saver mode.
#include "host/host.h"
#include "internal.h"

namespace scrnsave {

namespace {
bool g_saver_mode = false; // run_setting answers from here on
} // namespace

void enter_saver_mode() {
    g_saver_mode = true;
}

const char* run_setting(const char* key) {
    if (!g_saver_mode || !key)
        return nullptr;
    const auto& settings = host::options().settings;
    for (auto it = settings.rbegin(); it != settings.rend(); ++it)
        if (lstrcmpi(it->first.c_str(), key) == 0)
            return it->second.c_str();
    return nullptr;
}

} // namespace scrnsave
