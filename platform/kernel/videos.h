// The user's video folders: host folders whose clips the library lists where they are,
// each mapped as a fixed drive of its own (V: first). They come from DATA/videos.ini,
//     [videos]
//     V=/home/ann/Videos
// which a start that finds no folder there fills with the desktop's video folder
// ($XDG_CONFIG_HOME/user-dirs.dirs' XDG_VIDEOS_DIR, else ~/Videos) when it exists, and
// from --videos (this run only). A folder dropped on a window joins the file.
#pragma once

#include "host/host.h"

#include <optional>
#include <string>
#include <vector>

namespace kernel {

// Mounts the video folders after every other drive is mapped (boot). A remembered letter
// that another mapping took moves to a free one for this run.
void mount_video_folders(const host::Options& options);

// The letters of the video folders mounted now, in the order they are listed.
const std::vector<char>& video_drives();

// The desktop's own video folder, "" when it has none that exists.
std::string desktop_video_folder();

// Makes `host_folder` a video folder (mounted now, remembered in videos.ini when
// `remember`): the letter it has, or a new one; std::nullopt when the folder does not
// exist or no letter is free. A folder that lies in a mapped drive already keeps it.
std::optional<char> add_video_folder(const std::string& host_folder, bool remember);

} // namespace kernel
