// Hands-on disks: dragging a disk with the mouse and pinning disks in place.
//
// A pinned disk keeps its place under every method: molecular dynamics does
// not move it and holds its velocity at 0, Monte Carlo proposes no move for
// it; a box that changes its size (NPT) scales it with the box, so it keeps
// its place relative to the walls. Its two coordinates are no degrees of
// freedom, Nf = 2 (N - npinned), and with a pin the total momentum is no
// longer conserved (the pin takes up forces).
//
// A disk held by the hand is pinned while it is held: before every frame it
// is put where the hand is (molecular dynamics: with velocity 0, so it is
// let go at rest; Monte Carlo: a forced trial move, accepted whatever it
// costs). The energy the hand puts in, the change of the disk's potential
// energy at each move minus the kinetic energy it takes away, is summed in
// `handwork`: the total energy of NVE changes by exactly that much, so the
// conserved quantity is Etot - handwork and the integrator is not blamed.
#pragma once

namespace partikum {

// Energy put in by the hand during the current or last drag (shown to the
// user); the sum over all drags is handwork (model/state.h).
extern double dragwork;

// Index of the disk whose centre is nearest to (x, y) (box units, nearest
// periodic image) and closer than `reach`, or -1.
int disk_at(double x, double y, double reach);

// Pins a free disk, frees a pinned one.
void toggle_pin(int i);

// The hand takes disk i; hand_move sets where it is to be put (box units,
// folded into the box in periodic directions, kept inside walled sides);
// hand_release lets it go (at rest). hand_held() is the disk held, or -1.
void hand_grab(int i);
void hand_move(double x, double y);
void hand_release();
int hand_held();

// Called by the frame after the control values and before the steps: puts
// the held disk in place (adding its energy change to the hand's work),
// keeps the flags of the particle slots beyond N clear and the count of
// pinned disks (and so the degrees of freedom) current.
void hand_apply();

// Potential energy of disk i if it stood at (x, y): pairs (nearest image,
// the smoothed potential), walls and gravity.
double disk_energy(int i, double x, double y);

// No pins, nothing held, no hand work (a new configuration).
void clear_pins();

}  // namespace partikum
