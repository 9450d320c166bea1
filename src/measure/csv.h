// Small output helpers of the CSV exports and the decimal comma.
//
// With the comma button on, numbers use "," as decimal separator and the CSV
// separator files.sep is ";" so that the two do not clash; the header lines
// of the CSV files use the same separator as their data lines, and every
// line has as many fields as its header.
#pragma once

namespace partikum {

// Every "." of s becomes "," when the comma button is on.
void comma(char* s);
// Every tab of s becomes files.sep.
void csvline(char* s);
// Write one field (separator first) to files.csv, if it is open.
void prtcsv(int i);
void prtcsv(double x);
void prtcsv(const char* s);
// The two fields of quantity `name` taken from the statistics text
// files.stats: average and standard error (or time for "MSD..."); "n.a."
// for what is missing.
void info2csv(const char* name);
// Short names (< 16 bytes) with blanks replaced by "_" (static buffer);
// longer names are returned unchanged.
const char* space2_(const char* s);

// The header line of the summary file and the two parts of its line.
void csv_header();
void csv_parameters();
void csv_quantities();

}  // namespace partikum
