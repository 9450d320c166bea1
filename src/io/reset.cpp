#include "io/reset.h"

#include "cycle/frame.h"
#include "engine/methods.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/question.h"
#include "model/state.h"
#include "prepare/initcfg.h"

namespace partikum {

void reset_state() {
    // Model first: the controls take their initial rho slider from L and N.
    reset_model_state();
    install_headless_frontend();
    clear_core_stop();
    reset_question_state();
    install_value_controls();
    reset_engine_state();
    reset_prepare_state();
    reset_measure_state();
    reset_frame_state();
    reset_io_state();
}

}  // namespace partikum
