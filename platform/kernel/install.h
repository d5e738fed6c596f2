// The first-run installation: what a clean data folder receives the first time the
// platform starts on it (WIN.INI, SYSTEM.INI, CONTROL.INI, the movie folder, drives.ini).
// Every step only adds: an existing file is never overwritten and an existing key is
// never changed. Program code adds its own steps (sample clips, backdrops, settings)
// with add_install_step before kernel::boot runs.
//
// Several processes may start at once on a fresh data folder (one saver per monitor):
// boot holds the data folder's InstallLock from reading drives.ini to the end of the
// installation, so one of them installs and the others wait, then find it done.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kernel {

// An exclusive flock on DATA/install.lock for the object's lifetime (the file is made
// when missing and stays). The kernel drops the lock with the process, so a crash leaves
// no stale lock. Without a writable data folder there is nothing to install into and the
// object holds nothing.
class InstallLock {
public:
    explicit InstallLock(const std::string& data_dir);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    int fd_ = -1;
};

// Runs the built-in steps, then the registered ones, in registration order. Called by
// boot when DATA/c/WINDOWS/WIN.INI is missing; the drives must be mounted.
void install_first_run();

// Adds the [mci extensions] entries of today's clip formats and of the short aliases
// extensions that an existing WIN.INI lacks, keeping every entry it has. Called by boot.
void add_missing_extensions();

// Removes what writers of new files that were killed left in the installation's folders
// (NAME.part<pid> of a process that is gone). Called by boot.
void sweep_installation();

// Registers a step to run at the end of every first-run installation.
void add_install_step(std::function<void()> step);
// Removes the registered steps (tests).
void clear_install_steps();

// Helpers for steps. All take DOS paths and never overwrite.
// Creates the directory and any missing parents. False when it cannot.
bool install_directory(std::string_view dos_path);
// Writes `bytes` to a new file (parents created); false when it exists or fails.
bool install_file(std::string_view dos_path, std::string_view bytes);
// Copies a host file into a new DOS file (parents created); false when it exists or fails.
bool install_copy(const std::string& host_source, std::string_view dos_path);
// Sets a profile key only when the key does not exist yet (`file` as for
// WritePrivateProfileString). True when the key exists afterwards.
bool install_profile(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value);

} // namespace kernel
