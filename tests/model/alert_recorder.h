// Records the alerts of the core instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "model/frontend.h"

namespace partikum_test {

inline std::vector<std::string>& alerts() {
    static std::vector<std::string> a;
    return a;
}

inline void record_alert(const char* s) { alerts().push_back(s); }

// Call after reset_state(): alerts go to alerts(), which starts empty.
inline void install_alert_recorder() {
    alerts().clear();
    partikum::frontend.alert = record_alert;
}

}  // namespace partikum_test
