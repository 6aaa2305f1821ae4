// Runs two programs alternately, N times each, with standard output to
// /dev/null, and prints the median wall time of each and their ratio.
// Alternating keeps drift in the machine's load from favouring either one.
//
//   alternate_runs N PROGRAM_A PROGRAM_B

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, const char* program, int error)
{
    static_cast<void>(std::fprintf(stderr, "alternate_runs: %s %s: %s\n", what, program, std::strerror(error)));
    std::exit(1);
}

double run_once(const char* program, const posix_spawn_file_actions_t& actions)
{
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program, &actions, nullptr, argv, environ); error != 0) {
        fail("cannot run", program, error);
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Without a successful wait there is no status to judge and no time.
    if (waited != pid) {
        fail("cannot wait for", program, errno);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        static_cast<void>(std::fprintf(stderr, "alternate_runs: %s did not exit with status 0\n", program));
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        static_cast<void>(std::fprintf(stderr, "usage: alternate_runs N PROGRAM_A PROGRAM_B\n"));
        return 2;
    }
    // The whole word must be the count: "10x" is refused, not read as 10.
    char* end = nullptr;
    errno = 0;
    const long runs = std::strtol(argv[1], &end, 10);
    if (std::isdigit(static_cast<unsigned char>(argv[1][0])) == 0 || *end != '\0' || errno == ERANGE || runs < 1) {
        static_cast<void>(std::fprintf(stderr, "alternate_runs: N must be a positive integer, not '%s'\n", argv[1]));
        return 2;
    }

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
        fail("cannot prepare to run", argv[2], error);
    }
    if (const int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        error != 0) {
        fail("cannot redirect the input of", argv[2], error);
    }
    if (const int error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        error != 0) {
        fail("cannot redirect the output of", argv[2], error);
    }

    std::vector<double> a;
    std::vector<double> b;
    for (long i = 0; i < runs; ++i) {
        a.push_back(run_once(argv[2], actions));
        b.push_back(run_once(argv[3], actions));
    }
    posix_spawn_file_actions_destroy(&actions);

    const double ma = median(a);
    const double mb = median(b);
    std::printf("%-40s median %8.1f us over %ld runs\n", argv[2], ma, runs);
    std::printf("%-40s median %8.1f us over %ld runs\n", argv[3], mb, runs);
    std::printf("ratio %.3f\n", ma / mb);
    return 0;
}
