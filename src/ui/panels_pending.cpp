// TEMPORARY stand-ins for io/command.h (see panels_pending.h).
#if !__has_include("io/command.h")
#include <cstdio>

#include "model/controls.h"
#include "ui/panels_pending.h"

namespace partikum {

char printcmd[64];
void cb_cmd() {
    std::snprintf(printcmd, sizeof printcmd, "%s ", buttons[BT_CMD]->text());
    buttons[BT_CMD]->text("");
}

}  // namespace partikum
#endif
