// Peak memory of the headless host over a long session: a stress script (three materials,
// input edits, time changes, graph choice, outputs switched off and on around reloads of
// their archive, reloads on another graph than the first, duplicate and delete, engine
// switch, bakes) run N and 4 N times, each in a host process of its own, and the ratio of
// the two peaks. A session that keeps what it no longer needs (image-map layers among
// them) grows with the repetitions.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kRepetitions = 250;

// The identity the host gives the n-th item of a type.
std::string identity(const char* type, int n)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return std::string(type) + digits;
}

// Writes the stress script with that many repetitions.
void writeScript(const fs::path& path, const fs::path& bakeFolder, int repetitions)
{
    std::ofstream script(path);
    script << "host.scene.new\n";
    const char* archives[] = {"bricks.pvxar", "showcase.pvxar", "bricks.pvxar"};
    for (int m = 0; m < 3; ++m) {
        script << "host.select defaultShader001\nparvex.create\n";
        script << "parvex.load " << identity("Parvex", m + 1) << " " << archives[m] << "\n";
    }
    script << "parvex.activate Parvex001 basecolor\nparvex.activate Parvex001 height\n";
    script << "parvex.activate Parvex002 noise\nparvex.activate Parvex003 normal\n";
    int items = 3;
    for (int i = 0; i < repetitions; ++i) {
        script << "host.channel.set Parvex001 brick_color.G 0." << (i % 9 + 1) << "\n";
        script << "host.channel.set Parvex003 brick_color.R 0." << ((i + 4) % 9 + 1) << "\n";
        script << "host.time.set " << (i % 4) << "\n";
        script << "parvex.selectgraph Parvex002 " << (i % 2) << "\n";
        // An output switched off, its archive reloaded, the output on again.
        script << "parvex.activate Parvex001 height false\nparvex.load Parvex001 bricks.pvxar\n";
        script << "parvex.activate Parvex001 height true\n";
        // An output of the second graph on, a reload (which shows the first graph again)
        // and an output of the first graph on.
        script << "parvex.selectgraph Parvex002 1\nparvex.activate Parvex002 ramp true\n";
        script << "parvex.load Parvex002 showcase.pvxar\nparvex.activate Parvex002 noise true\n";
        script << "host.item.duplicate Parvex003\n";
        script << "host.item.delete " << identity("Parvex", ++items) << "\n";
        script << "parvex.switch " << (i % 2) << "\n";
        script << "host.answer folder {" << bakeFolder.string() << "}\nparvex.bake Parvex001\n";
    }
}

// Runs the host on the script in the folder of the sample archives, its output dropped and
// its temporary files in the bench's folder; its peak resident memory in bytes, or -1 when
// it did not run through.
double peakOfRun(const fs::path& script, const fs::path& config, const fs::path& temporary)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
        ::setenv("TMPDIR", temporary.c_str(), 1);
        if (::chdir(PARVEX_SAMPLE_MATERIALS_DIR) != 0)
            ::_exit(127);
        ::execl(ZOLT_PATH, ZOLT_PATH, "--kit", PARVEX_KIT_DIR, "--config", config.c_str(), script.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_host_memory: %s: the host did not run through (status %d)\n", script.c_str(),
                     status);
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "bench-host-memory-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench_host_memory: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const fs::path bakes = folder / "bakes";
    fs::create_directory(bakes);
    const fs::path config = folder / "user-values.cfg";
    std::ofstream(config) << "";

    const fs::path shortScript = folder / "short.zolt";
    const fs::path longScript = folder / "long.zolt";
    writeScript(shortScript, bakes, kRepetitions);
    writeScript(longScript, bakes, 4 * kRepetitions);
    const double shortPeak = peakOfRun(shortScript, config, folder);
    const double longPeak = shortPeak > 0 ? peakOfRun(longScript, config, folder) : -1;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (shortPeak <= 0 || longPeak <= 0)
        return 1;

    std::printf("peak memory at %d repetitions: %.1f MB\n", kRepetitions, shortPeak / 1e6);
    std::printf("peak memory at %d repetitions: %.1f MB\n", 4 * kRepetitions, longPeak / 1e6);
    std::printf("peak memory ratio at 4x the repetitions: %.3f (target: at most 1.2)\n", longPeak / shortPeak);
    return 0;
}
