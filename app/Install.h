// The program's part of the first-run installation: the supplied backdrop pictures as
// files, the settings that name them and pick the theatre, and the sample disc as drive
// D: with the library's CD-ROM directory on it.
//
// The steps register themselves with the platform's installation before it boots; they
// only add (no existing file or key is changed).
#pragma once

#include <string>

// The host folder of the sample disc: $VANTLE_SAMPLEDISC when set, else "sampledisc"
// beside the folder of the running program (build/app/vantle -> build/sampledisc), else
// "" when that folder does not exist.
std::string SampleDiscFolder();

// Registers the steps (done once at program load; calling again does nothing).
void RegisterInstallSteps();
