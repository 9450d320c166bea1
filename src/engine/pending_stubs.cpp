// TEMPORARY stand-ins for functions other layers own; each goes as soon as the
// owner's file lands (a duplicate-symbol link error says when).
#include "engine/pending_stubs.h"
