// The command language of the "cmd:" field and of option -P.
//
// One command is either a query "name" or an assignment "name=number"; the
// result is appended as "name=value " to the print line `printcmd`, which
// keeps the most recent results that fit its 220 pixels and 64 bytes. Names
// are compared without regard to ASCII case (t and T are the temperature);
// "τ", "ρ", "qτ" are compared byte for byte. Parameters with a slider are set
// through the slider; the frame takes them over at the next frame.
#pragma once

#include <string>

namespace partikum {

constexpr int PRINTCMD_SIZE = 64;
extern char printcmd[PRINTCMD_SIZE];  // the print line shown by the expert panel
extern char* printcmd0;               // its end

// Parses and performs one command; text is modified in place.
void parse_cmd(char* text);

// What the most recent parse_cmd appended to the print line, at full
// precision (the print line rounds to six digits): one result, two for
// "speed" (stride and timer), or an error word with error set.
struct cmdresult_s {
    int n;                    // results appended
    const char* name[2];      // their names as printed ("τ" for tau)
    double value[2];
    bool error;               // "Error:syntax" or "Error:variable"
    // An assignment whose value was not taken as given (held at the end of
    // its range, cut to a whole number, or replaced by the default a value
    // outside its choices stands for): the value asked for and the one taken.
    bool clamped;
    double asked, taken;
};
extern cmdresult_s lastcmd;

// Called after every assignment whose value was not taken as given, with a
// line that names the command, the value asked for and the value taken
// ("T=-3: 1e-09 taken (T is held within 1e-09 ... 100)"). Nothing is told
// when it is null (the "cmd:" field of the window shows the value taken on
// its print line); partikum-batch prints the line on standard error, the
// Python module raises a warning with it.
extern void (*on_clamp)(const char* line);

// Appends "name=value " (or "name " for value <= -9e99, the error words) to
// the print line, dropping its leading words while it is wider than 220
// pixels or would not fit its buffer.
void append(const char* name, double value);

// Time reversal, for the command "reverse" and the menu entry alike: the
// velocities are turned round (engine/mdstep.h) and "reversed at t=<t>" is
// appended to the print line, so that the user sees when it happened.
void reverse_command();

// Compares two strings byte by byte after ASCII toupper; the difference of
// the first differing pair, 0 when equal.
int nocasecmp(const char* s1, const char* s2);

// The "cmd:" field: its text with decimal commas read as points, echoed to
// standard error, then parse_cmd.
void cb_cmd();

// Option -P: a comma-separated list of commands, performed one by one in
// order (a comma here always separates commands). Returns the number of
// commands that were refused ("Error:syntax", "Error:variable"); the first
// of them as given goes to *first_failed when asked for.
int run_commands(const char* list, std::string* first_failed = nullptr);

// The empty print line (tests, headless start).
void reset_command_state();

}  // namespace partikum
