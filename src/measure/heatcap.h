// Heat capacity from the fluctuations of a recording.
//
// In the canonical ensemble (k = 1) Cv = Var(E) / T^2, so one recording at
// one temperature gives what otherwise needs two runs and a difference
// quotient. Which energy fluctuates depends on the method:
//   canonical MD (Nose-Hoover, Andersen, Maxwell-Boltzmann, Langevin, Bussi):
//       Cv/N = Var(Etot) / (N T^2)
//   Metropolis MC (no velocities): Cv/N = Var(Epot) / (N T^2) + 1, the kinetic
//       part of 2D disks being exactly 1 (two quadratic degrees of freedom)
//   NVE MD (microcanonical, Lebowitz, Percus and Verlet 1967): with K the
//       kinetic energy and Nf the degrees of freedom,
//       Var(K) / <K>^2 = (2/Nf) (1 - Nf/(2 Cv)),  so
//       Cv = (Nf/2) / (1 - Nf Var(K) / (2 <K>^2))
//   NPT (MTK MD; Metropolis NPT plus its kinetic 1): Cp/N = Var(H) / (N T^2)
// The Berendsen thermostat (and barostat) suppresses the energy fluctuations
// without sampling any ensemble, so no fluctuation formula holds there;
// neither for the Creutz demon (fixed energy) nor for the Vicsek model.
//
// The energy of every frame of the recording is kept; the error of the
// variance is the blocking error (blocking.h) of the mean of the squared
// deviations, so correlation between frames is accounted for. A value is
// given only when that blocking analysis reached its plateau, the test the
// errors of the protocol pass as well: before, a recording shorter than a
// few correlation times of the energy gives a variance far too small with an
// error that looks trustworthy, so the panel and the protocol say "recording
// too short" instead.
#pragma once

namespace partikum {

struct archive_s;  // model/archive.h

enum heatcap_kind_e {
    HC_NONE = 0,        // not enough frames recorded
    HC_CV = 1,          // value is Cv/N
    HC_CP = 2,          // value is Cp/N
    HC_NOTCANONICAL = 3,  // Berendsen: not a canonical ensemble
    HC_UNAVAILABLE = 4,   // Creutz, Vicsek, or the method changed during the recording
    HC_UNSTABLE = 5,      // NVE: kinetic fluctuations too large for the formula
    HC_SHORT = 6          // too few frames, or no blocking plateau yet: no value
};

struct heatcap_s {
    int kind = HC_NONE;
    double value = 0, error = 0;  // the estimate so far; shown only for HC_CV, HC_CP
    bool plateau = false;  // the error reached its blocking plateau
    bool cp = false;       // an NPT method: the quantity is Cp/N
    int frames = 0;        // frames recorded
};

// Called by the frame sums for every recorded frame (the first one starts a
// new series).
void heatcap_sample(bool first);

// Forgets the series (end of a recording).
void heatcap_clear();

// The heat capacity per particle of the recording so far.
heatcap_s heat_capacity();

// The variance of the fluctuating energy of the recording's frames (the
// one its heat capacity comes from) and that energy's name ("Etot",
// "Epot", "Ekin" or "H"); false when there is none (fewer than two frames,
// or the method changed during the recording).
bool fluctuation_variance(double* var, const char** name);

// The protocol line without its newline, e.g. "Cv/N = 1.57 ± 0.05", or the
// sentence that says why there is no number; returns what snprintf returns.
int heatcap_text(char* buf, int size, const heatcap_s& h);

// The same for the information panel, short: "Cv/N=1.57±0.05",
// "Cv/N: recording too short (400 frames)", "Cv/N: not canonical", or ""
// where the panel shows nothing (no recording, no formula for the method).
int heatcap_brief(char* buf, int size, const heatcap_s& h);

// The recorded energies of the frames, for an exact checkpoint.
void heatcap_archive(archive_s& a);

}  // namespace partikum
