// The program's part of the first-run installation: the supplied backdrop pictures as
// files, the settings that name them and pick the theatre, and the sample disc as drive
// D: with the library's CD-ROM directory on it.
//
// The steps register themselves with the platform's installation before it boots; they
// only add (no existing file or key is changed).
#pragma once

#include <string>

// The host folder of the sample disc (a folder holding CLIPS): $VANTLE_SAMPLEDISC when
// set (else "" when it holds no disc); otherwise the first of the installed data beside
// the program (bin/vantle -> share/vantle/sampledisc), the build tree's disc
// (build/app/vantle -> build/sampledisc), and vantle/sampledisc in each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share); "" when none holds one.
std::string SampleDiscFolder();

// A data folder remembers the sample disc where the program that made it found it: a
// build tree, an older installation. When that folder (one named sampledisc, mapped as
// a CD-ROM) has gone, the disc this program finds takes over its letter, in drives.ini
// too. Any other mapping, or one whose folder is still there, is left as it is.
void FollowSampleDisc();

// Registers the steps (done once at program load; calling again does nothing).
void RegisterInstallSteps();
