// Recording, the measurement protocol <name>.txt and its CSV companions.
//
// A recording runs while the record button is on. Stopping it asks (a
// pending question, model/question.h) whether to continue, save or clear; saving
// appends measurement number files.num + 1 to the protocol, a line to
// <name>.csv and, as selected in `incl`, <name>-CP<k>.csv and
// <name>-<tag><k>.csv. The first measurement under a name overwrites.
#pragma once

#include <cstdio>

namespace partikum {

struct archive_s;  // model/archive.h

struct files_s {
    int on = 0;            // record button, copied at every tick
    int was = 0;           // its state at the previous tick
    int num = 0;           // last measurement written under this name
    bool cont = false;     // the next save continues the protocol on the disk (--append)
    char sep = ',';        // CSV separator (";" in comma mode)
    std::FILE* csv = nullptr;  // summary file while a measurement is written
    char name[256] = "partikum";  // protocol name without extension
    char* ext = nullptr;   // end of the name: extensions are written here
    char stats[4096] = ""; // statistics text of the measurement being finished
    int waiting = 0;       // a save answer waits for the folder (save_waiting)
    double waiting_since = 0;  // since when (mytime)
};
extern files_s files;

// Start of a recording (first tick with the button on): MSD references, t = 0,
// the block in progress dropped (clear_block).
void start_recording();

// The end-of-recording question (model/question.h), posted when the record
// button has gone off with blocks recorded: "continue" (the button goes back
// on, nothing reset), save and clear, or clear; with a single block
// "Stop recording" (save) or "Continue". Returns 1 when it was posted, 0
// when nothing was recorded. The answer does the rest.
int showclearM();

// Before the program ends: with recorded blocks not yet saved, posts the
// question whether to save them, discard them or not quit ("cancel", also
// the answer of Escape); `then` runs once they are saved or discarded.
// Returns 1 (and has run `then`) when nothing was recorded, else 0.
int quit_recording(void (*then)());

// What a save did. SAVE_BUSY: another run holds the lock of the folder
// (model/outfile.h out_lock); nothing was written or changed, and the core
// does not wait: the front end tries again, with a bound of its own, and
// says so with busy_alert when it gives up.
enum save_e { SAVE_DONE = 0, SAVE_FAILED = 1, SAVE_BUSY = 2 };

// Ends the recording exactly as the "save" answer of the dialog would (the
// headless runner). Returns SAVE_DONE when saved (the recording is cleared),
// SAVE_FAILED when the protocol could not be written (nothing is lost: the
// recording stays), SAVE_BUSY (see above; the recording stays).
int save_recording();

// The alert of a save given up after `waited` seconds of a busy folder:
// "cannot write the protocol: "<name>.txt" is being written by another run
// (waited 30 s)".
void busy_alert(double waited);

// A save answer of a question (end of the recording, Quit) that found the
// folder busy waits: the recording stays as the question showed it, the
// frame does not advance, no question is asked. Each retry_save() tries once
// more: SAVE_DONE (written; cleared, or Quit granted), SAVE_FAILED (the
// failure's alert; the recording goes on, Quit stays), SAVE_BUSY (still
// waiting). give_up_save() ends the wait with busy_alert: the recording goes
// on (Quit stays), nothing lost. save_waited() counts the seconds.
bool save_waiting();
double save_waited();
int retry_save();
void give_up_save();

// The statistics text of the recording so far, as the end-of-recording
// dialog shows it and the protocol will hold it (into files.stats).
const char* recording_stats();

// Sets the protocol name (as chosen in the file chooser or given with -O):
// a final ".txt" is cut off, numbering restarts. Returns 0, or 1 with
// "filename too long" shown when the name (without ".txt") has more than
// PROTOCOL_NAME_MAX bytes: then every file written under an accepted name,
// its longest suffix included, has a name the file system takes.
int set_protocol_name(const char* name);
// Whether a protocol name is within that limit (no message).
bool protocol_name_fits(const char* name);

// Continues the protocol under the current name instead of starting it anew
// (the headless runner's --append): files.num becomes the number of the
// last measurement in <name>.txt, so that the next save appends measurement
// files.num + 1 to it, one line to <name>.csv, and writes the next numbers
// of the profile and table files. A protocol that does not exist yet is
// begun (files.num = 0). Returns 0, or 1 with an alert when <name>.txt
// cannot be read or is no protocol, or when <name>.csv separates its fields
// otherwise than this run would (the comma button).
//
// Every save that continues a protocol (this one, or a later save of the
// same program) takes the number again from the files under the lock of
// their folder (out_lock), so runs sharing the protocol queue and number on
// from each other. The renaming of the protocol commits a measurement: a
// summary row, profile or table with a higher number than the protocol's
// last (left by a run killed between its renames) is not committed and is
// replaced by the next save.
int continue_protocol();

// The menu entry: posts the question for a name (a path to write), whose
// answer goes to set_protocol_name, then the notice about numbering and
// overwriting.
void cb_protocol();

// Comma mode of the comma button.
bool comma_mode();

// What the protocol keeps of a recording in progress (the recoveries before
// it), for a checkpoint.
void protocol_archive(archive_s& a);

}  // namespace partikum
