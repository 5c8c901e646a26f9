// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times a GUI program from the moment it is started to its first painted window, then reads what
// it holds in memory and what CPU it uses while it sits idle:
//   slydra_window_timer TITLE IDLE_SECONDS PROGRAM [ARGS...]
// prints one line "startup_ms=... peak_rss_kib=... idle_cpu_pct=...". The window counts as
// painted once a pixel of its own grey background is on the screen: Qt flushes a window's first
// frame whole, so by then every control has been drawn.
//
// Runs against a bare X server (Xvfb, no window manager), where a top-level window is a child of
// the root window and its mapping is seen with SubstructureNotify on the root.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int ignoreXErrors(Display*, XErrorEvent*) {
    // A window can go away or not be viewable yet while it is polled.
    return 0;
}

bool hasTitle(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return false;
    }
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

bool showsBackground(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 2, 2, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel == 0x808080;
}

// CPU time of every thread of the process, in nanoseconds, from the scheduler's own counters,
// which are far finer than the clock ticks of /proc/PID/stat.
long long cpuNanoseconds(pid_t pid) {
    long long total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        long long onCpu = 0;
        if (in >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}

long peakRssKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE IDLE_SECONDS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int idleSeconds = std::atoi(argv[2]);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror("exec");
        _exit(127);
    }

    const auto deadline = start + std::chrono::seconds(30);
    Window window = 0;
    bool painted = false;
    while (!painted && Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == 0 &&
                hasTitle(display, event.xmap.window, title)) {
                window = event.xmap.window;
            }
        }
        if (window != 0 && showsBackground(display, window)) {
            painted = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    const double startupMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    double idlePercent = -1;
    if (painted && idleSeconds > 0) {
        const long long before = cpuNanoseconds(child);
        const auto idleStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const long long used = cpuNanoseconds(child) - before;
        const double wall =
            std::chrono::duration<double, std::nano>(Clock::now() - idleStart).count();
        idlePercent = 100.0 * double(used) / wall;
    }
    const long rss = peakRssKib(child);

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "no painted window titled %s within 30 s\n", title);
        return 1;
    }
    std::printf("startup_ms=%.1f peak_rss_kib=%ld idle_cpu_pct=%.4f\n", startupMs, rss,
                idlePercent);
    return 0;
}
