// Programs the tests run in the background, and the output of shell commands.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vtest {

// Runs a shell command and returns what it wrote to its standard output.
std::string capture(const std::string& command);

// A program running in the background from construction; killed with the object unless
// it has ended.
class Child {
public:
    struct Options {
        // Where the program's standard output goes ("" keeps the test's own).
        std::string stdout_file = "/dev/null";
        // Where its standard error goes ("" keeps the test's own).
        std::string stderr_file;
        // Variables of the test's environment that the program does not inherit.
        std::vector<std::string> unset_env;
    };
    Child(const std::vector<std::string>& argv, const Options& options);
    explicit Child(const std::vector<std::string>& argv) : Child(argv, Options{}) {}
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit status once the program ended within `limit`, else -1 (also when a
    // signal ended it).
    int wait_exit(std::chrono::milliseconds limit);
    // Sends the signal and waits for the program to end.
    void stop(int signal);
    pid_t pid() const { return pid_; } // -1 when it could not be started

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

} // namespace vtest
