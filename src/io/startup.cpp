#include "io/startup.h"

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/simfile.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"

namespace partikum {

void apply_options(const startup_s& s) {
    debug = s.debug;
    failure_snapshot = debug_snapshot;  // the engine's record of a failed run
    if (s.fps_set) speed.fps = s.fps;
    if (s.timeout_set) speed.timeout = s.timeout;
    if (s.delay_set) speed.delay = s.delay;
    N = s.N;
    if (!s.protocol.empty()) set_protocol_name(s.protocol.c_str());
    rndinit(0, s.seed);
}

int start_configuration(const startup_s& s, std::string* refused) {
    // Configuration before force field: a .sim file may choose the force field.
    // A file read whole keeps its cutoff; otherwise the cutoff is 4. A
    // start-up file that is missing or rejected has been reported by loadsim,
    // which leaves the state untouched: the static defaults hold no
    // configuration (no positions, no box), so the default start follows.
    int status = START_OK;
    bool loaded = false;
    if (file_extension(s.file) == ".sim") {
        loaded = loadsim(s.file.c_str()) == 0;
        if (!loaded) {
            initcfg(static_cast<cfg_t>(s.init));  // the default start instead
            status = START_BAD_FILE;
        }
    } else {
        initcfg(static_cast<cfg_t>(s.init));
    }

    if (ss.ff == FF_NONE) ss.ff = FF_LJ;
    setss(ss.ff, loaded ? ss.c : 4.0);  // the loader held c in the range of the command c
    if (s.have_commands && run_commands(s.commands.c_str(), refused) > 0 && status == START_OK)
        status = START_BAD_OPTION;
    setss(ss.ff, ss.c);
    return status;
}

int start_headless(const startup_s& s, std::string* refused) {
    apply_options(s);
    slider2speed(sliders[SL_SPEED]->value());
    return start_configuration(s, refused);
}

}  // namespace partikum
