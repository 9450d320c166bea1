// TEMPORARY: the command line of the expert panel (io/command.h, model
// helper) until that header is on main; panels.cpp includes the real header
// as soon as it exists, and panels_pending.cpp then compiles to nothing.
// Delete both files then.
#pragma once

namespace partikum {

extern char printcmd[64];
void cb_cmd();

}  // namespace partikum
