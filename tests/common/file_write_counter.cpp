// Watches a file's folder with inotify and counts the events that change the file's contents.
#include "common/file_write_counter.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

// Counts finished writes to one path through inotify. Events queue on the descriptor until Count
// drains them into the running total. If the set-up fails, fd_ stays -1 and Count returns -1.
FileWriteCounter::FileWriteCounter(const std::string& path)
{
    const std::filesystem::path file(path);
    name_ = file.filename().string();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched because a rename brings in a new file, which a watch on the old one
    // would miss.
    if (fd_ >= 0 && inotify_add_watch(fd_, file.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileWriteCounter::~FileWriteCounter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileWriteCounter::Count()
{
    if (fd_ < 0)
        return -1;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof(buffer));
        // The descriptor does not block, so an empty queue ends the loop.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name_ == event->name)
                ++count_;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return count_;
}
