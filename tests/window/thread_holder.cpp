// Holds one thread of a running program while the others go on, for screenshots of what a
// window shows while its work waits: a rendering that has not finished, say.
//
//   thread_holder PID THREAD_NAME
//
// It stops the first thread of PID named THREAD_NAME (as /proc lists it) without stopping the
// process (ptrace's seize and interrupt), prints "held" and keeps it stopped until its
// standard input ends or gets a line, then lets it go on. It lets go after two minutes
// anyway, a bound that only ends a failing run. Exit status 0 when the thread was held and
// let go, 1 otherwise (no such thread, or the system refused).
// Built by the screenshot scenario that uses it (g++ thread_holder.cpp).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/select.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
pid_t findThread (const std::string& pid, const std::string& name)
{
    const auto tasks = "/proc/" + pid + "/task";
    DIR* dir = opendir (tasks.c_str());

    if (dir == nullptr)
        return -1;

    pid_t found = -1;

    while (const auto* entry = readdir (dir))
    {
        if (entry->d_name[0] == '.')
            continue;

        std::ifstream comm (tasks + "/" + entry->d_name + "/comm");
        std::string threadName;
        std::getline (comm, threadName);

        if (threadName == name)
        {
            found = (pid_t) std::atoi (entry->d_name);
            break;
        }
    }

    closedir (dir);
    return found;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: thread_holder PID THREAD_NAME\n");
        return 1;
    }

    const auto tid = findThread (argv[1], argv[2]);

    if (tid <= 0)
    {
        std::fprintf (stderr, "thread_holder: no thread \"%s\" in process %s\n", argv[2], argv[1]);
        return 1;
    }

    if (ptrace (PTRACE_SEIZE, tid, nullptr, nullptr) != 0 || ptrace (PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0)
    {
        std::fprintf (stderr, "thread_holder: cannot hold thread %d: %s\n", (int) tid, std::strerror (errno));
        return 1;
    }

    int status = 0;

    if (waitpid (tid, &status, __WALL) != tid)
    {
        std::fprintf (stderr, "thread_holder: thread %d did not stop: %s\n", (int) tid, std::strerror (errno));
        return 1;
    }

    std::printf ("held\n");
    std::fflush (stdout);

    fd_set input;
    FD_ZERO (&input);
    FD_SET (0, &input);
    timeval bound { 120, 0 };
    select (1, &input, nullptr, nullptr, &bound);

    if (ptrace (PTRACE_DETACH, tid, nullptr, nullptr) != 0)
    {
        std::fprintf (stderr, "thread_holder: cannot let thread %d go: %s\n", (int) tid, std::strerror (errno));
        return 1;
    }

    return 0;
}
