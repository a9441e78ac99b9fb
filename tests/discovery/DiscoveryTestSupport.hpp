/*
 * Wraps mkdtemp and posix_spawn in objects whose destructors undo them. If the folder cannot be
 * made the path stays empty, and if the program cannot be started the pid is -1, so a test can
 * check either before it goes on. Copying is deleted, because a second owner would remove the
 * folder or signal the pid again.
 */
#pragma once

// Temporary folders and child processes for the discovery tests, each removed or stopped when
// it goes out of scope, also when a test fails.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
        // mkdtemp writes the final name over the X's, hence the writable string. The canonical
        // path has links resolved, so it compares equal to what the kernel reports for a process
        // in this folder.
        if (mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern);
    }
    ~TempDir() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes `content` to `name` inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// A child process started directly (no shell), killed and reaped on destruction.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& arguments,
          const std::optional<std::string>& directory = std::nullopt, bool newSession = true) {
        // These pointers borrow from the arguments, which outlive the spawn call.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A new session has no controlling terminal; without it the child shares the test's.
        if (newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void stop() {
        // This also makes a second call harmless. kill with -1 would signal every process the user
        // may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        // A signal can interrupt the wait, and without the retry the child would stay a zombie.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

} // namespace tarnwick::testing
