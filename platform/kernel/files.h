// The kernel's open-file table behind HFILE, for platform layers that work on files the
// program opened (file expansion copies between two HFILEs).
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace kernel {

// The host descriptor of an open HFILE, or -1.
int file_descriptor(HFILE hf);
// The full DOS path an HFILE was opened with, or "".
std::string file_dos_path(HFILE hf);
// Closes every open file (boot does this when it runs again).
void close_all_files();
// Deletes a file by DOS path, writing the "delete" trace line on success.
bool delete_file(std::string_view dos_path);

} // namespace kernel
