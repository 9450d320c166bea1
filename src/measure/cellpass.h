// The measurement pass over the linked cells (engine/linkcell.h).
#pragma once

namespace partikum {

// Rebuilds the grid and scans it with R = ss.rlc (the caller sets it: ss.c,
// or the RDF's range RDFMAX when the RDF is counted). terms: pairterms() of
// every pair within the cutoff into En (measure/profiles.h); rdf: rdfcount()
// of every pair within RDFMAX into hist. At least one of the two.
void measure_cells(bool terms, bool rdf);

}  // namespace partikum
